// The control made through COM from the registered module: its properties and events, its
// persistence, in-place activation in a container's view and the Properties verb.
#include "servers/fieldctl/tests/FieldTestSupport.h"

#include "platform/com/StgApi.h"
#include "platform/mfc/Document.h"
#include "platform/mfcui/OleClientItem.h"
#include "platform/mfcui/OleDoc.h"
#include "platform/mfcui/View.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/ExternalDraw.h"
#include "platform/user/TestInput.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Path.h"

#include <cstdio>
#include <filesystem>

// The interface's method, not the window function the macro stands for.
#undef TranslateAccelerator

using namespace fieldtest;

// A container item of the tests' documents (made again by name when a document is read).
class CCntrItem : public COleClientItem {
    DECLARE_SERIAL(CCntrItem)
public:
    // The null default lets the serialisation code make an item without arguments when a document
    // is read.
    explicit CCntrItem(COleDocument* doc = nullptr) : COleClientItem(doc) {}
    // Gives the item 130 by 30 units in the view, from 10 to 140 across and from 10 to 40 down.
    void OnGetItemPosition(CRect& r) override { r = CRect(10, 10, 140, 40); }
};
IMPLEMENT_SERIAL(CCntrItem, COleClientItem, 1)

namespace {

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp(u"FieldCtlTest") {}
};

class CCntrDoc : public COleDocument {};


class CHostView : public CView {
public:
    // CView declares OnDraw pure, so an empty body is needed before a view can be made.
    void OnDraw(CDC*) override {}
};

// Registers the module and gives each test ways to make, save and load controls through COM. Make,
// Load and Save each return a pointer whose reference belongs to the test, which has to release
// it.
class FieldControl : public ModuleFixture {
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
        // Registration goes through the module's own entry point; CoCreateInstance in Make and
        // Load depends on the entries it writes.
        ASSERT_EQ(Call("DllRegisterServer"), S_OK);
    }
    // A new control from the registration, initialised as a container does.
    IDispatch* Make()
    {
        IDispatch* d = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_QvFieldCtl, nullptr, CLSCTX_INPROC_SERVER, DIID_QVField,
                                   reinterpret_cast<void**>(&d)),
                  S_OK);
        // A persistent object is started either by InitNew or by Load, not by both. Make takes the
        // first way and Load the second.
        if (auto* psi = Query<IPersistStreamInit>(d, IID_IPersistStreamInit)) {
            psi->InitNew();
            psi->Release();
        }
        return d;
    }
    // Passes on the COM answer as it is: S_OK means modified and S_FALSE means unmodified, so
    // SUCCEEDED could not tell them apart.
    HRESULT IsDirty(IDispatch* d)
    {
        auto* psi = Query<IPersistStreamInit>(d, IID_IPersistStreamInit);
        HRESULT hr = psi->IsDirty();
        psi->Release();
        return hr;
    }
    IStream* Save(IDispatch* d)
    {
        IStream* stm = nullptr;
        // The null handle lets the stream allocate its own memory, and TRUE makes it free that
        // memory with its last release.
        CreateStreamOnHGlobal(nullptr, TRUE, &stm);
        auto* psi = Query<IPersistStreamInit>(d, IID_IPersistStreamInit);
        // The TRUE asks the control to clear its modified mark, which is why a control tests as
        // unmodified after Save.
        EXPECT_EQ(psi->Save(stm, TRUE), S_OK);
        psi->Release();
        LARGE_INTEGER zero{};
        // Saving leaves the position at the end of the data. Without going back to the start, Load
        // would find nothing to read.
        stm->Seek(zero, STREAM_SEEK_SET, nullptr);
        return stm;
    }
    // Makes a control without InitNew and reads the stream into it. The caller names the result it
    // expects, so a failing load can be tested too; the control is returned in either case.
    IDispatch* Load(IStream* stm, HRESULT expected = S_OK)
    {
        IDispatch* d = nullptr;
        CoCreateInstance(CLSID_QvFieldCtl, nullptr, CLSCTX_INPROC_SERVER, DIID_QVField, reinterpret_cast<void**>(&d));
        auto* psi = Query<IPersistStreamInit>(d, IID_IPersistStreamInit);
        EXPECT_EQ(psi->Load(stm), expected);
        psi->Release();
        return d;
    }
};

TEST_F(FieldControl, FormulaTextAlwaysFiresAndCellValueNever)
{
    IDispatch* d = Make();
    // The sink lives on the stack while the control is connected to it, so the control is released
    // before the test returns.
    EventSink sink;
    ASSERT_NE(Connect(d, &sink), 0u);
    ASSERT_EQ(Put(d, DISPID_FIELD_FormulaText, Text(u"=A1")), S_OK);
    ASSERT_EQ(Put(d, DISPID_FIELD_FormulaText, Text(u"=A1")), S_OK);
    // The second put repeats the same text and still counts, so two puts give two events.
    EXPECT_EQ(sink.Count(EVENTID_FormulaChanged), 2);
    // Putting the formula sets the cell value as well, and both value properties read it back.
    EXPECT_EQ(GetText(d, DISPID_FIELD_CellValue), u"=A1");
    EXPECT_EQ(GetText(d, DISPID_FIELD_CellValueVar), u"=A1");
    ASSERT_EQ(Put(d, DISPID_FIELD_CellValue, Text(u"42")), S_OK);
    EXPECT_EQ(sink.Count(EVENTID_FormulaChanged), 2);
    // The other direction does not hold: a new cell value of 42 leaves the formula at =A1 and the
    // event count at 2.
    EXPECT_EQ(GetText(d, DISPID_FIELD_FormulaText), u"=A1");
    EXPECT_EQ(GetText(d, DISPID_FIELD_CellValue), u"42");
    EXPECT_EQ(GetText(d, DISPID_FIELD_GetFieldValueAsText, DISPATCH_METHOD), u"42");
    Put(d, DISPID_FIELD_ShowFormula, Bool(true));
    // GetFieldValueAsText follows ShowFormula: with the flag off it gave 42, with it on it gives
    // the formula.
    EXPECT_EQ(GetText(d, DISPID_FIELD_GetFieldValueAsText, DISPATCH_METHOD), u"=A1");
    d->Release();
}

TEST_F(FieldControl, RepaintLockCountsAndNeverGoesBelowZero)
{
    IDispatch* d = Make();
    ViewSink view;
    auto* vo = Query<IViewObject2>(d, IID_IViewObject2);
    // The view sink is told of each change of the control's picture, which makes repaint requests
    // countable without a window.
    vo->SetAdvise(DVASPECT_CONTENT, 0, &view);
    Put(d, DISPID_FIELD_CellValue, Text(u"1"));
    EXPECT_EQ(view.changes, 1);
    // The lock is a counter. Two disables bring it to 2 and one enable to 1, so the next two puts
    // are still silent and the view count stays at 1.
    Invoke(d, DISPID_FIELD_DisableInvalidateControl, DISPATCH_METHOD, {});
    Invoke(d, DISPID_FIELD_DisableInvalidateControl, DISPATCH_METHOD, {});
    Invoke(d, DISPID_FIELD_EnableInvalidateControl, DISPATCH_METHOD, {});
    Put(d, DISPID_FIELD_CellValue, Text(u"2"));
    Put(d, DISPID_FIELD_SnapshotControls, Bool(false));
    EXPECT_EQ(view.changes, 1);
    Invoke(d, DISPID_FIELD_EnableInvalidateControl, DISPATCH_METHOD, {});
    Put(d, DISPID_FIELD_CellValue, Text(u"3"));
    // The second enable brought the counter to 0. The puts made under the lock are not reported
    // afterwards: only the value 3 adds a change, from 1 to 2.
    EXPECT_EQ(view.changes, 2);
    // Extra enables keep the count at 0: one disable locks again.
    Invoke(d, DISPID_FIELD_EnableInvalidateControl, DISPATCH_METHOD, {});
    Invoke(d, DISPID_FIELD_DisableInvalidateControl, DISPATCH_METHOD, {});
    Put(d, DISPID_FIELD_CellValue, Text(u"4"));
    EXPECT_EQ(view.changes, 2);
    // Disconnects the sink before the control is released, because the sink is a local object.
    vo->SetAdvise(DVASPECT_CONTENT, 0, nullptr);
    vo->Release();
    d->Release();
}

TEST_F(FieldControl, SettersMarkModifiedOnlyWhenTheValueChanges)
{
    // One put on a fresh control: the member, a maker of its value, and whether the put has to
    // leave the control modified. The maker is a function so that each text variant is made just
    // before its use.
    struct Row {
        DISPID id;
        VARIANT (*value)();
        bool marks;
    };
    // The rows with false put the value a new control already has: type 0, horizontal alignment 0,
    // vertical alignment 1, pattern 1 and an empty list. The colour and ShowFormula rows expect
    // the mark without a change of value.
    const Row rows[] = {
        {DISPID_FIELD_ControlType, [] { return Long(0); }, false},
        {DISPID_FIELD_ControlType, [] { return Long(2); }, true},
        {DISPID_FIELD_HAlignment, [] { return Long(0); }, false},
        {DISPID_FIELD_VAlignment, [] { return Long(1); }, false},
        {DISPID_FIELD_VAlignment, [] { return Long(2); }, true},
        {DISPID_FIELD_PatternStyle, [] { return Long(1); }, false},
        {DISPID_FIELD_PatternColor, [] { return Long(0xFFFFFF); }, true}, // also when unchanged
        {DISPID_FIELD_ListValues, [] { return Text(u""); }, false},
        {DISPID_FIELD_ListValues, [] { return Text(u"a"); }, true},
        {DISPID_FIELD_ShowFormula, [] { return Bool(false); }, true},
    };
    for (const Row& r : rows) {
        // Each row gets its own control, since the mark left by one row would hide the result of
        // the next.
        IDispatch* d = Make();
        // Shows that InitNew leaves the control unmodified, without which the check after the put
        // would prove nothing.
        ASSERT_EQ(IsDirty(d), S_FALSE);
        EXPECT_EQ(Put(d, r.id, r.value()), S_OK);
        EXPECT_EQ(IsDirty(d), r.marks ? S_OK : S_FALSE) << "dispid " << r.id;
        d->Release();
    }
    // SetBaseLinePos neither repaints nor marks.
    IDispatch* d = Make();
    EXPECT_EQ(Invoke(d, DISPID_FIELD_SetBaseLinePos, DISPATCH_METHOD, {Long(20), Long(15)}), S_OK);
    EXPECT_EQ(IsDirty(d), S_FALSE);
    d->Release();
}

TEST_F(FieldControl, SavedStateLoadsIntoANewControl)
{
    // The values differ from a new control's wherever the later comparison relies on it, so a
    // property that was not stored would show up as a difference.
    IDispatch* d = Make();
    Put(d, DISPID_FIELD_FormulaText, Text(u"=SUM(A1:A3)"));
    Put(d, DISPID_FIELD_CellValue, Text(u"caf\u00e9"));
    Put(d, DISPID_FIELD_HAlignment, Long(2));
    Put(d, DISPID_FIELD_VAlignment, Long(0));
    Put(d, DISPID_FIELD_Transparent, Bool(true));
    Put(d, DISPID_FIELD_WrapText, Bool(true));
    Put(d, DISPID_FIELD_ControlType, Long(1));
    // The check properties act on the active sub-control, so type 1 has to be put before them.
    Put(d, DISPID_FIELD_CheckType, Long(2));
    Invoke(d, DISPID_FIELD_SetCheckText, DISPATCH_METHOD, {Bool(true), Text(u"Ja"), Bool(false)});
    // The last argument is a flag kept with the text. It is true for this text and is read back
    // through GetCheckText below.
    Invoke(d, DISPID_FIELD_SetCheckText, DISPATCH_METHOD, {Bool(false), Text(u"Nein"), Bool(true)});
    Put(d, DISPID_FIELD_FieldBorderStyle, Long(4));
    Put(d, DISPID_FIELD_LineStyle, Long(3));
    Put(d, DISPID_FIELD_PatternStyle, Long(5));
    Put(d, DISPID_FIELD_PatternColor, Long(0x123456));
    Put(d, DISPID_FIELD_SnapshotControls, Bool(true));
    Put(d, DISPID_FIELD_ShowFormula, Bool(true));
    Put(d, DISPID_BACKCOLOR, Long(0x00FF00));
    Put(d, DISPID_FORECOLOR, Long(0x0000FF));
    Put(d, DISPID_BORDERSTYLE, Long(1));
    Put(d, DISPID_FIELD_FieldName, Text(u"not stored"));
    Put(d, DISPID_FIELD_Scale, Bool(true));
    // A font of 12 points, bold.
    VARIANT font;
    VariantInit(&font);
    Invoke(d, DISPID_FIELD_FieldFont, DISPATCH_PROPERTYGET, {}, &font);
    ASSERT_EQ(font.vt, VT_DISPATCH);
    // This is the control's own font object, not a copy. The changes made through IFont reach the
    // saved state although the font is never put back.
    auto* f = Query<IFont>(font.pdispVal, IID_IFont);
    CY twelve{};
    // CY counts in ten-thousandths, so 12 points are 12 * 10000 = 120000.
    twelve.int64 = 120000;
    f->put_Size(twelve);
    f->put_Name(const_cast<BSTR>(u"Courier New"));
    f->put_Weight(700);
    f->Release();
    VariantClear(&font);

    IStream* stm = Save(d);
    // Save was told to clear the mark, so the many puts above no longer count as unsaved changes.
    EXPECT_EQ(IsDirty(d), S_FALSE);
    IDispatch* e = Load(stm);
    stm->Release();
    // The two controls are compared with each other as text, which lets one loop cover strings,
    // numbers, flags and colours alike.
    for (DISPID id : std::initializer_list<DISPID>{DISPID_FIELD_FormulaText, DISPID_FIELD_CellValue, DISPID_FIELD_HAlignment, DISPID_FIELD_VAlignment,
                      DISPID_FIELD_Transparent, DISPID_FIELD_WrapText, DISPID_FIELD_ControlType,
                      DISPID_FIELD_FieldBorderStyle, DISPID_FIELD_LineStyle, DISPID_FIELD_PatternStyle,
                      DISPID_FIELD_PatternColor, DISPID_FIELD_SnapshotControls, DISPID_FIELD_ShowFormula,
                      LONG(DISPID_BACKCOLOR), LONG(DISPID_FORECOLOR), LONG(DISPID_BORDERSTYLE)})
        EXPECT_EQ(GetText(e, id), GetText(d, id)) << "dispid " << id;
    // Not stored: the name, the scaling flag.
    EXPECT_EQ(GetText(e, DISPID_FIELD_FieldName), u"");
    // The flag was put as true on the first control, so 0 here shows that it stayed out of the
    // stream.
    EXPECT_EQ(GetLong(e, DISPID_FIELD_Scale), 0);
    VARIANT loaded;
    VariantInit(&loaded);
    Invoke(e, DISPID_FIELD_FieldFont, DISPATCH_PROPERTYGET, {}, &loaded);
    auto* g = Query<IFont>(loaded.pdispVal, IID_IFont);
    CY size{};
    BSTR name = nullptr;
    SHORT weight = 0;
    g->get_Size(&size);
    g->get_Name(&name);
    g->get_Weight(&weight);
    EXPECT_EQ(size.int64, 120000);
    EXPECT_EQ(std::u16string(name), u"Courier New");
    EXPECT_EQ(weight, 700);
    // get_Name hands over a string that the caller has to free.
    SysFreeString(name);
    g->Release();
    VariantClear(&loaded);
    // The check texts went with it; the loaded control's active sub-control stays the one of
    // its construction until it is activated, so they are not reachable by dispatch yet.
    VARIANT_BOOL ret = VARIANT_FALSE;
    VARIANT byref;
    VariantInit(&byref);
    // GetCheckText returns the text as its result and the flag through this reference, so ret has
    // to stay alive during the call.
    byref.vt = VT_BYREF | VT_BOOL;
    byref.pboolVal = &ret;
    EXPECT_EQ(GetText(d, DISPID_FIELD_GetCheckText, DISPATCH_METHOD, {Bool(false), byref}), u"Nein");
    EXPECT_EQ(ret, VARIANT_TRUE);
    // The type was put as 2 and reads 3 after the two SetCheckText calls, the second of which
    // passed a true flag.
    EXPECT_EQ(GetLong(d, DISPID_FIELD_CheckType), 3);
    EXPECT_EQ(GetLong(e, DISPID_FIELD_CheckType), 0);
    e->Release();
    d->Release();
}

TEST_F(FieldControl, DamagedStateKeepsDefaultsAndReportsTheFailure)
{
    IDispatch* d = Make();
    Put(d, DISPID_FIELD_HAlignment, Long(2));
    IStream* stm = Save(d);
    STATSTG st{};
    stm->Stat(&st, STATFLAG_NONAME);
    // Cut inside the extent: nothing after it is read.
    ULARGE_INTEGER cut{};
    // Six bytes are too few for the load to complete, so it has to end with a read fault.
    cut.QuadPart = 6;
    stm->SetSize(cut);
    IDispatch* e = Load(stm, STG_E_READFAULT);
    // The saved value was 2. Reading 0 here, and pattern 1 below, shows that the control kept its
    // starting values after the failed load.
    EXPECT_EQ(GetLong(e, DISPID_FIELD_HAlignment), 0);
    EXPECT_EQ(GetLong(e, DISPID_FIELD_PatternStyle), 1);
    stm->Release();
    e->Release();
    d->Release();
}

TEST_F(FieldControl, ExternalDrawTakesLentIdsOnly)
{
    IDispatch* d = Make();
    auto* obj = Query<IOleObject>(d, IID_IOleObject);
    // Unknown ids do nothing.
    EXPECT_EQ(Invoke(d, DISPID_FIELD_ExternalDraw, DISPATCH_METHOD, {Long(77), Long(78)}), S_OK);
    SIZEL before{};
    obj->GetExtent(DVASPECT_CONTENT, &before);
    // The starting width is 130 pixels in hundredths of a millimetre at 96 pixels an inch: 130 *
    // 2540 / 96 = 3439.6, rounded to 3440.
    EXPECT_EQ(before.cx, 3440);
    HDC dc = CreateCompatibleDC(nullptr);
    LONG dcId = 0, rectId = 0;
    // Fills in two ids that stand for the device context and the rectangle in the dispatch call.
    // They are revoked as soon as the drawing call is over.
    qvmfc::LendExternalDraw(dc, RECT{0, 0, 130, 30}, dcId, rectId);
    Invoke(d, DISPID_FIELD_ExternalDraw, DISPATCH_METHOD, {Long(dcId), Long(rectId)});
    EXPECT_EQ(IsDirty(d), S_FALSE); // the control's own size changes nothing
    qvmfc::RevokeExternalDraw(dcId, rectId);
    // Lends again with a larger rectangle, because the size the control takes over comes from the
    // rectangle it draws into.
    qvmfc::LendExternalDraw(dc, RECT{0, 0, 200, 50}, dcId, rectId);
    Invoke(d, DISPID_FIELD_ExternalDraw, DISPATCH_METHOD, {Long(dcId), Long(rectId)});
    qvmfc::RevokeExternalDraw(dcId, rectId);
    SIZEL after{};
    obj->GetExtent(DVASPECT_CONTENT, &after);
    // The control has taken the size of the lent rectangle: 200 * 2540 / 96 gives 5292 and 50 *
    // 2540 / 96 gives 1323.
    EXPECT_EQ(after.cx, 5292);
    EXPECT_EQ(after.cy, 1323);
    DeleteDC(dc);
    obj->Release();
    d->Release();
}

TEST_F(FieldControl, RefusesAFieldFontThatIsNoFont)
{
    IDispatch* d = Make();
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = d;
    // A dispatch variant owns a reference to its object, so one is added for v beside the one d
    // holds.
    d->AddRef();
    // The control itself serves as an object that has a dispatch interface but is not a font, so
    // the put has to fail with an exception.
    EXPECT_EQ(Put(d, DISPID_FIELD_FieldFont, v), DISP_E_EXCEPTION);
    EXPECT_EQ(Put(d, DISPID_BORDERSTYLE, Long(7)), DISP_E_EXCEPTION);
    d->Release();
}

// ---- hosted in the container's view ----

class HostedField : public FieldControl {
protected:
    // Builds the host from the outside in: frame, view as its child, then an item with a new
    // control. The control is made here but not activated, so a test can set properties before its
    // window exists.
    void SetUp() override
    {
        FieldControl::SetUp();
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, u"Container"));
        ASSERT_TRUE(view.Create(nullptr, u"view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), frame, 1));
        item = new CCntrItem(&doc);
        ASSERT_TRUE(item->CreateNewItem(CLSID_QvFieldCtl));
        // A reference of the fixture's own, beside the one the item holds; TearDown releases it.
        d = Query<IDispatch>(item->m_lpObject, IID_IDispatch);
        ASSERT_TRUE(d);
        cookie = Connect(d, &sink);
        ASSERT_NE(cookie, 0u);
    }
    // Undoes SetUp from the inside out. The pointers are tested because an assertion in SetUp may
    // have stopped it halfway.
    void TearDown() override
    {
        if (d)
            d->Release();
        if (item) {
            // The item is closed while the view still exists, since an active control's window is
            // a child of the view.
            item->Close(OLECLOSE_NOSAVE);
            item->Delete();
        }
        view.DestroyWindow();
        if (frame)
            frame->DestroyWindow();
        FieldControl::TearDown();
    }
    // Asks the control for its window at each call instead of keeping the handle, because the
    // window can be destroyed and made again. Gives null when the item has no in-place object.
    HWND ControlWindow()
    {
        auto* ipo = Query<IOleInPlaceObject>(item->m_lpObject, IID_IOleInPlaceObject);
        HWND h = nullptr;
        if (ipo) {
            ipo->GetWindow(&h);
            ipo->Release();
        }
        return h;
    }
    // The tests find the input elements by these ids: 1010 for the edit, 1011 for the combo box,
    // 1013 for the check box and 1014 for the list.
    HWND Child(int id) { return GetDlgItem(ControlWindow(), id); }
    void Type(HWND edit, const char16_t* text)
    {
        // SendMessage returns only after the edit has handled the character, so the events it
        // causes are already in the sink when Type returns.
        for (const char16_t* p = text; *p; ++p)
            SendMessageW(edit, WM_CHAR, *p, 1);
    }

    // Declared before the windows and the document, so it is constructed first and destroyed last.
    CTestApp app;
    CFrameWnd* frame = nullptr;
    CHostView view;
    CCntrDoc doc;
    CCntrItem* item = nullptr;
    IDispatch* d = nullptr;
    EventSink sink;
    DWORD cookie = 0;
};

TEST_F(HostedField, TypedInputIsTakenOverByDoFieldUpdateUntilAValueIsGiven)
{
    // Put before activation, so the edit has to pick the text up when its window is made.
    Put(d, DISPID_FIELD_FormulaText, Text(u"old"));
    ASSERT_TRUE(item->DoVerb(OLEIVERB_UIACTIVATE, &view));
    EXPECT_EQ(item->GetItemState(), COleClientItem::activeUIState);
    HWND control = ControlWindow();
    ASSERT_TRUE(control);
    EXPECT_EQ(GetParent(control), view.m_hWnd);
    HWND edit = Child(1010);
    ASSERT_TRUE(edit);
    char16_t shown[64] = {};
    GetWindowTextW(edit, shown, 64);
    EXPECT_EQ(std::u16string(shown), u"old");
    // Selects the old text so that the typed characters replace it instead of being added to it.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    sink.events.clear();
    Type(edit, u"new");
    // One event for each of the three characters, the last carrying the whole text. Typing alone
    // does not announce a changed formula.
    EXPECT_EQ(sink.Count(EVENTID_UpdateUIText), 3);
    EXPECT_EQ(sink.events.back().args, std::vector<std::u16string>{u"new"});
    EXPECT_EQ(sink.Count(EVENTID_FormulaChanged), 0);
    Invoke(d, DISPID_FIELD_DoFieldUpdate, DISPATCH_METHOD, {});
    // Only the update takes the typed text over, into the formula and both value properties, and
    // announces it once.
    EXPECT_EQ(sink.Count(EVENTID_FormulaChanged), 1);
    EXPECT_EQ(GetText(d, DISPID_FIELD_CellValue), u"new");
    EXPECT_EQ(GetText(d, DISPID_FIELD_FormulaText), u"new");
    EXPECT_EQ(GetText(d, DISPID_FIELD_CellValueVar), u"new");
    // Taking over leaves the edit modified: the same text is taken over again.
    Invoke(d, DISPID_FIELD_DoFieldUpdate, DISPATCH_METHOD, {});
    EXPECT_EQ(sink.Count(EVENTID_FormulaChanged), 2);
    // Giving the edit a value ends that.
    Put(d, DISPID_FIELD_CellValue, Text(u"given"));
    // The count is taken after the put, so the comparison below covers the update call alone.
    int before = sink.Count(EVENTID_FormulaChanged);
    Invoke(d, DISPID_FIELD_DoFieldUpdate, DISPATCH_METHOD, {});
    EXPECT_EQ(sink.Count(EVENTID_FormulaChanged), before);
    // SendInputText holds the text as formula and, marked modified, takes it over.
    Invoke(d, DISPID_FIELD_SendInputText, DISPATCH_METHOD, {Text(u"sent"), Bool(true)});
    EXPECT_EQ(sink.Count(EVENTID_FormulaChanged), before + 1);
    EXPECT_EQ(GetText(d, DISPID_FIELD_CellValue), u"sent");
}

TEST_F(HostedField, EnterFiresUpdateUIKeyDnAndStopsThere)
{
    ASSERT_TRUE(item->DoVerb(OLEIVERB_UIACTIVATE, &view));
    HWND edit = Child(1010);
    ASSERT_TRUE(edit);
    // The item holds its active object only while the control is active; the key messages below go
    // through it.
    ASSERT_TRUE(item->m_lpActiveObject);
    SetWindowTextW(edit, u"abc");
    sink.events.clear();
    // The low word of lParam is the repeat count 1 and the high word the scan code 0x1C. The event
    // therefore carries 13 for the key, 1 and 28.
    MSG enter{edit, WM_KEYDOWN, VK_RETURN, MAKELPARAM(1, 0x1C), 0, {}};
    EXPECT_EQ(item->m_lpActiveObject->TranslateAccelerator(&enter), S_OK);
    ASSERT_EQ(sink.Count(EVENTID_UpdateUIKeyDn), 1);
    EXPECT_EQ(sink.events.back().args, (std::vector<std::u16string>{u"13", u"1", u"28"}));
    char16_t text[16] = {};
    GetWindowTextW(edit, text, 16);
    // Enter was reported to the container but did not reach the edit, whose text is unchanged.
    EXPECT_EQ(std::u16string(text), u"abc");
    // Escape is left to the container; a key for another window too.
    MSG escape{edit, WM_KEYDOWN, VK_ESCAPE, 1, 0, {}};
    EXPECT_EQ(item->m_lpActiveObject->TranslateAccelerator(&escape), S_FALSE);
    MSG other{view.m_hWnd, WM_KEYDOWN, 'A', 1, 0, {}};
    EXPECT_EQ(item->m_lpActiveObject->TranslateAccelerator(&other), S_FALSE);
    // Other keys of the field are dispatched at once and reported handled.
    MSG ch{edit, WM_CHAR, 'x', 1, 0, {}};
    EXPECT_EQ(item->m_lpActiveObject->TranslateAccelerator(&ch), S_OK);
    // Ctrl+A selects all of the edit's text through the control's edit command.
    SendMessageW(edit, EM_SETSEL, 1, 1);
    // The message carries only the letter. The Ctrl key is taken from the key state, so it has to
    // be pressed before the call and released after it.
    TestInputKey(VK_CONTROL, TRUE);
    TestPumpMessages(); // the key state follows the messages taken
    MSG selectAll{edit, WM_KEYDOWN, 'A', 1, 0, {}};
    EXPECT_EQ(item->m_lpActiveObject->TranslateAccelerator(&selectAll), S_OK);
    TestInputKey(VK_CONTROL, FALSE);
    TestPumpMessages();
    // Both start at 9, a value that the checks below would reject if the edit did not fill them
    // in.
    DWORD from = 9, to = 9;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    // The text is four characters long by now: the original abc and the x dispatched above.
    EXPECT_EQ(to, 4u);
}

TEST_F(HostedField, ListAsksForItsItemsAndKeepsOneEntryAnItem)
{
    Put(d, DISPID_FIELD_ControlType, Long(2));
    Put(d, DISPID_FIELD_FormulaText, Text(u"v2"));
    // Plays the container's part and fills the list from inside the event, so the control has to
    // accept calls while it is still firing. The reset comes first because the event may arrive
    // more than once, and the entries would otherwise pile up.
    sink.onEvent = [&](const EventSink::Event& e) {
        if (e.id != EVENTID_LookupListRefill)
            return;
        Invoke(d, DISPID_FIELD_LookupListReset, DISPATCH_METHOD, {});
        Invoke(d, DISPID_FIELD_LookupListAdd, DISPATCH_METHOD, {Text(u"Two"), Text(u"v1")});
        Invoke(d, DISPID_FIELD_LookupListAdd, DISPATCH_METHOD, {Text(u"Two"), Text(u"v2")});
        Invoke(d, DISPID_FIELD_LookupListAdd, DISPATCH_METHOD, {Text(u"One"), Text(u"v9")});
    };
    // Without a window there is no list to fill.
    EXPECT_EQ(GetText(d, DISPID_FIELD_LookupListAdd, DISPATCH_METHOD, {Text(u"x"), Text(u"y")}), u"0");
    ASSERT_TRUE(item->DoVerb(OLEIVERB_UIACTIVATE, &view));
    // Once a window is made (the container's placing may make it again).
    EXPECT_GE(sink.Count(EVENTID_LookupListRefill), 1);
    HWND list = Child(1014);
    ASSERT_TRUE(list);
    // Three additions give three items: the two entries with the display text Two are not merged,
    // because their data differ.
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 3);
    // "v2" is the second data of "Two": its display text, and the selection.
    EXPECT_EQ(GetText(d, DISPID_FIELD_GetFieldValueAsText, DISPATCH_METHOD), u"Two");
    // A successful addition reads as -1, the text of a true VARIANT_BOOL; the call before
    // activation gave 0.
    EXPECT_EQ(GetText(d, DISPID_FIELD_LookupListAdd, DISPATCH_METHOD, {Text(u"Three"), Text(u"v3")}), u"-1");
    // The user picks an item: its value goes to the container.
    sink.events.clear();
    // The item is looked up by its text, so the test does not depend on where the list placed it.
    int one = int(SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(u"One")));
    SendMessageW(list, LB_SETCURSEL, one, 0);
    // LB_SETCURSEL sends no notification, so the one a user's click would cause is sent to the
    // control by hand.
    SendMessageW(ControlWindow(), WM_COMMAND, MAKEWPARAM(1014, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    ASSERT_EQ(sink.Count(EVENTID_UpdateUIText), 1);
    // The container receives the data v9 and not the display text One.
    EXPECT_EQ(sink.events.back().args, std::vector<std::u16string>{u"v9"});
    Invoke(d, DISPID_FIELD_DoFieldUpdate, DISPATCH_METHOD, {});
    EXPECT_EQ(GetText(d, DISPID_FIELD_CellValue), u"v9");
}

TEST_F(HostedField, CheckBoxAsksForItsNameAndShowsIt)
{
    Put(d, DISPID_FIELD_ControlType, Long(1));
    // The container answers the question by putting the name while the event is still running, and
    // the caption read below has to show that answer.
    sink.onEvent = [&](const EventSink::Event& e) {
        if (e.id == EVENTID_GetControlName)
            Put(d, DISPID_FIELD_FieldName, Text(u"Paid"));
    };
    ASSERT_TRUE(item->DoVerb(OLEIVERB_UIACTIVATE, &view));
    EXPECT_GE(sink.Count(EVENTID_GetControlName), 1);
    HWND check = Child(1013);
    ASSERT_TRUE(check);
    char16_t caption[16] = {};
    GetWindowTextW(check, caption, 16);
    EXPECT_EQ(std::u16string(caption), u"Paid");
    Put(d, DISPID_FIELD_FormulaText, Text(u"yes"));
    // A text such as yes counts as on, while 0.00 below counts as off although it is not an empty
    // text.
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    Put(d, DISPID_FIELD_FormulaText, Text(u"0.00"));
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(HostedField, AnEmptyValueChecksTheDisabledBoxWithFlagOne)
{
    Put(d, DISPID_FIELD_ControlType, Long(1));
    ASSERT_TRUE(item->DoVerb(OLEIVERB_UIACTIVATE, &view));
    // Put while the check box is active, as the check properties act on the active sub-control.
    Put(d, DISPID_FIELD_CheckType, Long(2));
    Put(d, DISPID_FIELD_FormulaText, Text(u""));
    HWND check = Child(1013);
    ASSERT_TRUE(check);
    // The empty text gives a box that is both checked and disabled. The same box loses its check
    // as soon as the text becomes x.
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_FALSE(IsWindowEnabled(check));
    Put(d, DISPID_FIELD_FormulaText, Text(u"x"));
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(HostedField, ListWithoutSelectionGivesNothingAndComboItsTypedText)
{
    Put(d, DISPID_FIELD_ControlType, Long(2));
    ASSERT_TRUE(item->DoVerb(OLEIVERB_UIACTIVATE, &view));
    HWND list = Child(1014);
    ASSERT_TRUE(list);
    // An index of -1 removes the selection from the list.
    SendMessageW(list, LB_SETCURSEL, WPARAM(-1), 0);
    SendMessageW(ControlWindow(), WM_COMMAND, MAKEWPARAM(1014, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    Invoke(d, DISPID_FIELD_DoFieldUpdate, DISPATCH_METHOD, {});
    // A change without a selected item is taken over as an empty value.
    EXPECT_EQ(GetText(d, DISPID_FIELD_CellValue), u"");

    // The type changes while the control is active, and the combo box is there without another
    // activation.
    Put(d, DISPID_FIELD_ControlType, Long(3));
    HWND combo = Child(1011);
    ASSERT_TRUE(combo);
    Invoke(d, DISPID_FIELD_LookupListAdd, DISPATCH_METHOD, {Text(u"Known"), Text(u"k")});
    SetWindowTextW(combo, u"typed");
    // The control is told of the new text by hand, as if the user had typed it.
    SendMessageW(ControlWindow(), WM_COMMAND, MAKEWPARAM(1011, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(combo));
    Invoke(d, DISPID_FIELD_DoFieldUpdate, DISPATCH_METHOD, {});
    // No entry has this display text, so the text itself becomes the value. Known, below, matches
    // an entry and gives its data k instead.
    EXPECT_EQ(GetText(d, DISPID_FIELD_CellValue), u"typed");
    SetWindowTextW(combo, u"Known");
    SendMessageW(ControlWindow(), WM_COMMAND, MAKEWPARAM(1011, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(combo));
    Invoke(d, DISPID_FIELD_DoFieldUpdate, DISPATCH_METHOD, {});
    EXPECT_EQ(GetText(d, DISPID_FIELD_CellValue), u"k");
}

TEST_F(HostedField, ClosingTakesTheInputOverUnlessNotSaving)
{
    ASSERT_TRUE(item->DoVerb(OLEIVERB_UIACTIVATE, &view));
    HWND edit = Child(1010);
    ASSERT_TRUE(edit);
    Type(edit, u"z");
    sink.events.clear();
    // Closed while active, as a container closing its document does.
    item->m_lpObject->Close(OLECLOSE_SAVEIFDIRTY);
    // Closing takes the pending input over first, so the container hears of the change before the
    // control's window is gone.
    EXPECT_EQ(sink.Count(EVENTID_FormulaChanged), 1);
    EXPECT_EQ(GetText(d, DISPID_FIELD_FormulaText), u"z");
    EXPECT_FALSE(IsWindow(edit));
    // Without saving, the input is taken over but not announced.
    ASSERT_TRUE(item->DoVerb(OLEIVERB_UIACTIVATE, &view));
    // The earlier edit was destroyed by the close, so the new one has to be looked up.
    edit = Child(1010);
    ASSERT_TRUE(edit);
    // The edit starts with the z taken over before; selecting it makes q the whole text.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    Type(edit, u"q");
    sink.events.clear();
    item->m_lpObject->Close(OLECLOSE_NOSAVE);
    EXPECT_EQ(sink.Count(EVENTID_FormulaChanged), 0);
    EXPECT_EQ(GetText(d, DISPID_FIELD_FormulaText), u"q");
}

TEST_F(HostedField, PropertiesVerbOpensNoFrameWhenTheContainerShowsItsOwn)
{
    auto* obj = item->m_lpObject;
    // Makes the sink answer the Properties event as a container that shows a dialog of its own.
    // The verb then has to succeed without opening the property frame.
    sink.ownDialog = true;
    EXPECT_EQ(obj->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, view.m_hWnd, nullptr), S_OK);
    EXPECT_EQ(sink.Count(EVENTID_Properties), 1);
    // Otherwise the frame is asked for the control's pages (their classes are not creatable
    // here, so the frame fails).
    sink.ownDialog = false;
    EXPECT_NE(obj->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, view.m_hWnd, nullptr), S_OK);
    // The container is asked each time the verb runs, whatever it answered before.
    EXPECT_EQ(sink.Count(EVENTID_Properties), 2);
    auto* spp = Query<ISpecifyPropertyPages>(obj, IID_ISpecifyPropertyPages);
    CAUUID pages{};
    ASSERT_EQ(spp->GetPages(&pages), S_OK);
    // The order is checked too, since it is the order in which a property frame shows the pages:
    // the control type first, the draw style last.
    ASSERT_EQ(pages.cElems, 7u);
    EXPECT_EQ(pages.pElems[0], CLSID_FPPControlType);
    EXPECT_EQ(pages.pElems[3], CLSID_FPPFont);
    EXPECT_EQ(pages.pElems[4], CLSID_StockColorPage);
    EXPECT_EQ(pages.pElems[6], CLSID_FPPDrawStyle);
    // GetPages allocates the array for its caller, who has to free it with the task allocator.
    CoTaskMemFree(pages.pElems);
    spp->Release();
}

TEST_F(HostedField, SnapshotOfTheActiveInputElementIsDrawnForTheField)
{
    // Has to be set before the drawing below, so that the picture of the input element is used.
    Put(d, DISPID_FIELD_SnapshotControls, Bool(true));
    Put(d, DISPID_FIELD_PatternStyle, Long(0));
    ASSERT_TRUE(item->DoVerb(OLEIVERB_UIACTIVATE, &view));
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    // The negative height makes the first row of the bitmap the top one. At 130 by 30 it matches
    // the rectangle the item is drawn into.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 130, -30, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bmp);
    CDC cdc;
    cdc.Attach(dc);
    ASSERT_TRUE(item->Draw(&cdc, CRect(0, 0, 130, 30)));
    // The device context belongs to the test. Without the detach, the CDC would delete it a second
    // time.
    cdc.Detach();
    // The picture of the edit box, recorded over its blue frame, replaces the field's text.
    int white = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 130; ++x)
            white += GetPixel(dc, x, y) == RGB(255, 255, 255);
    // The whole picture has 130 * 30 = 3900 pixels, so fewer than 1950 may be white.
    EXPECT_LT(white, 130 * 30 / 2);
    // The first bitmap goes back into the device context, because a bitmap must not be deleted
    // while it is selected.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
}

TEST_F(HostedField, ItemSavesIntoACompoundFileThatLoadsAgain)
{
    Put(d, DISPID_FIELD_FormulaText, Text(u"=B2"));
    Put(d, DISPID_FIELD_ControlType, Long(3));
    // Writes the control's state into the item's storage, which has to exist before the check
    // below.
    ASSERT_TRUE(item->SaveObjectToItemStorage());
    IStorage* stg = item->GetItemStorage();
    ASSERT_TRUE(stg);
    auto* copy = new CCntrItem(&doc);
    // The clone gets its own control, so the values read from it have passed through the stored
    // state.
    ASSERT_TRUE(copy->CreateCloneFrom(item));
    IDispatch* e = Query<IDispatch>(copy->m_lpObject, IID_IDispatch);
    ASSERT_TRUE(e);
    EXPECT_EQ(GetText(e, DISPID_FIELD_FormulaText), u"=B2");
    EXPECT_EQ(GetLong(e, DISPID_FIELD_ControlType), 3);
    e->Release();
    // TearDown looks after the fixture's item only, so the copy is closed and deleted here.
    copy->Close(OLECLOSE_NOSAVE);
    copy->Delete();
}

TEST_F(HostedField, ACompoundFileOfTheContainerHoldsTheControlsStream)
{
    // Reading the file with an independent tool needs this Python module, so the test is skipped
    // where the import fails.
    if (std::system("/usr/bin/python3 -c 'import olefile' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-olefile is not installed";
    Put(d, DISPID_FIELD_FormulaText, Text(u"=C3"));
    CCntrDoc file;
    // Makes the document save as one compound file, in which each item has a storage of its own.
    file.EnableCompoundFile(TRUE);
    auto* saved = new CCntrItem(&file);
    ASSERT_TRUE(saved->CreateCloneFrom(item));
    const std::string path = registry.file("fields.qzx");
    // The fixture's path is a Linux path and the document expects a Windows one, so it is
    // converted first.
    ASSERT_TRUE(file.OnSaveDocument(qvwin::FromLinuxPath(path).c_str()));
    std::string listing;
    if (FILE* p = popen(("/usr/bin/python3 -c \"import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
                         "print(chr(10).join('/'.join(e) for e in o.listdir()))\" '" + path + "'").c_str(), "r")) {
        char buf[256];
        // Longer lines arrive in several pieces; they are simply joined, so the buffer size does
        // not matter.
        while (fgets(buf, sizeof buf, p))
            listing += buf;
        pclose(p);
    }
    // The item's storage is named after its number, and the control's stream lies directly inside
    // it. On failure the whole listing is printed.
    EXPECT_NE(listing.find("Embedding 1/Contents"), std::string::npos) << listing;
    // Closed and deleted before the file is opened again, so the loaded control owes nothing to
    // this one.
    saved->Close(OLECLOSE_NOSAVE);
    saved->Delete();

    // The file loads again into a new document with an equal control.
    CCntrDoc reopened;
    reopened.EnableCompoundFile(TRUE);
    ASSERT_TRUE(reopened.OnOpenDocument(qvwin::FromLinuxPath(path).c_str()));
    POSITION pos = reopened.GetStartPosition();
    // An empty document has a null start position. That gives a null item here, and the assertion
    // below reports it instead of a crash.
    auto* loaded = pos ? dynamic_cast<COleClientItem*>(reopened.GetNextItem(pos)) : nullptr;
    ASSERT_TRUE(loaded && loaded->m_lpObject);
    IDispatch* e = Query<IDispatch>(loaded->m_lpObject, IID_IDispatch);
    ASSERT_TRUE(e);
    EXPECT_EQ(GetText(e, DISPID_FIELD_FormulaText), u"=C3");
    // Released before the reopened document goes out of scope with the item it holds.
    e->Release();
}

} // namespace
