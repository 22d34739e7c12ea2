// The shape-format handler: commands, galleries and colour controls become requests that the
// views answer through the frame's routing; attribute sets come from the class store (a test
// class here), and without one the requests carry no set.
#include "libs/qvcore/app/Languages.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/ribbon/ShapesFormat.h"
#include "platform/com/ObjBase.h"
#include "platform/mfc/AfxResource.h"
#include "platform/win/Module.h"
#include "platform/win/tests/RegistryTestDir.h"
#include "support/graphics/public/DrawingTypes.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ControlColor.h"
#include "support/qvtool/commandbars/ControlGallery.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

using NSCommandHandler::IMP_shapes_format;

namespace {

// The fixture registers its factory under this id. The handler has to ask for the same id, or its
// attribute requests arrive without a set, as the end of the last test shows.
constexpr CLSID CLSID_AttributeSet = {0xF823B88D, 0x822C, 0x4650, {0xA1, 0x66, 0xD8, 0x58, 0x52, 0x49, 0xF7, 0x2A}};

// An attribute set that keeps its values by id, as the drawing server's does.
class TestSet final : public IAttributeSet {
public:
    // Public so that the frame and the tests can read or replace the whole content without going
    // through the interface.
    std::map<LONG, LONG_PTR> values;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAttributeSet) {
            *ppv = this;
            // The pointer handed out carries a reference of its own, which the receiver must
            // release.
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = --m_refs;
        if (!n)
            delete this;
        return n;
    }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP GetParentSet(IAttributeSet** pp) override
    {
        *pp = nullptr;
        return S_OK;
    }
    STDMETHODIMP SetParentSet(IAttributeSet*) override { return S_OK; }
    // A missing id gives S_FALSE and leaves *v as it was. S_FALSE passes SUCCEEDED, so a caller
    // has to compare with S_OK before it uses the value.
    STDMETHODIMP GetAttribute1(LONG id, LONG_PTR* v) override
    {
        auto it = values.find(id);
        if (it == values.end())
            return S_FALSE;
        *v = it->second;
        return S_OK;
    }
    STDMETHODIMP GetAttribute2(LONG id, LONG_PTR* v) override { return GetAttribute1(id, v); }
    // The second argument is ignored: the three getters give the same stored value.
    STDMETHODIMP GetAttribute(LONG id, LONG, LONG_PTR* v) override { return GetAttribute1(id, v); }
    STDMETHODIMP SetAttribute(LONG id, LONG_PTR v) override
    {
        values[id] = v;
        return S_OK;
    }
    STDMETHODIMP RemoveAttribute(LONG id) override
    {
        values.erase(id);
        return S_OK;
    }
    STDMETHODIMP Combine(IAttributeSet*, LONG) override { return E_NOTIMPL; }
    STDMETHODIMP Clone(IAttributeSet**) override { return E_NOTIMPL; }
    STDMETHODIMP _dump(LONG) override { return S_OK; }
    STDMETHODIMP Clear() override
    {
        values.clear();
        return S_OK;
    }
    STDMETHODIMP _NewEnum(IUnknown**) override { return E_NOTIMPL; }

private:
    // Starts at 1 for whoever calls new, so the creator must release the set once even after
    // handing it on.
    ULONG m_refs = 1;
};

// The factory is a member of the fixture, not a heap object, so its reference counts are constants
// and nothing ever deletes it. That is also why QueryInterface hands out the pointer without
// counting.
class SetFactory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = this;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown*, REFIID riid, void** ppv) override
    {
        auto* set = new TestSet;
        HRESULT hr = set->QueryInterface(riid, ppv);
        // Drops the creator's reference. After a successful QueryInterface the count goes from 2
        // to 1 and the caller is the sole owner; after a failed one it goes from 1 to 0 and the
        // set is freed here.
        set->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

class CShapesApp : public CQVApp {
public:
    CShapesApp() { m_pszAppName = u"QvCoreShapesTest"; }
};

// Float attributes travel as their bit pattern in the low 32 bits, so the bits are copied, not
// converted: 0x40400000 gives 3.0f. Cutting to 32 bits first makes the upper half irrelevant,
// which matters for negative values such as -6.0f (0xC0C00000), whose sign may have been extended.
float FloatOf(LONG_PTR bits)
{
    uint32_t b = uint32_t(bits);
    float f = 0;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

// The views' side: records what reaches them and answers as told.
struct Seen {
    // Which of the fields below are filled depends on the id: 1001 fills the set and the preview
    // flag, 1000 the colour, a gallery id the shape. The rest keep their defaults.
    UINT id = 0;
    int code = 0;
    std::map<LONG, LONG_PTR> set; // the attributes of an attribute request
    bool hasSet = false;
    bool endPreview = false;
    int shapeType = 0, subIndex = 0;
    UINT headerId = 0;
    COLORREF color = 0;
    bool automatic = false;
};

class CViewsFrame : public CQVMDIFrame {
public:
    CViewsFrame() : CQVMDIFrame(23164) {}
    std::vector<Seen> seen;
    std::vector<UINT> commands;
    // Goes into the notification's result and also decides the return value. With 0 a request is
    // still recorded but counts as unhandled.
    LRESULT answer = 1;
    QVSHAPE_STATUS status{};
    std::map<LONG, LONG_PTR> selection; // what a query fills in
    IMP_shapes_format handler{this};

    // Routes in three steps: requests addressed to the views are recorded and answered here, the
    // handler under test gets the rest, and what it declines is recorded as a command or goes to
    // the base frame. The handler's own requests come back through this method while its call is
    // still running, so the first step must recognise them before the handler is asked again.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        const bool gallery = nID == 42142 || nID == 42171;
        // The code packs two values: WM_NOTIFY in the high word and the notification in the low
        // one. A gallery's CBN_XTP_EXECUTE is excluded because it is the user's choice, which the
        // handler must see; other codes under the same ids are requests to the views.
        if (HIWORD(nCode) == WM_NOTIFY && pExtra != nullptr &&
            (nID == 1000 || nID == 1001 || (gallery && LOWORD(nCode) != CBN_XTP_EXECUTE))) {
            auto* notify = static_cast<AFX_NOTIFY*>(pExtra);
            Seen s;
            s.id = nID;
            s.code = LOWORD(nCode);
            if (nID == 1001) {
                auto* r = reinterpret_cast<QVATTRIBUTES_REQUEST*>(notify->pNMHDR);
                s.hasSet = r->pSet != nullptr;
                s.endPreview = r->bEndPreview;
                // The cast holds because the sets come from this file's factory, which makes
                // nothing but TestSet. With a null set the record stays empty.
                if (auto* set = static_cast<TestSet*>(r->pSet)) {
                    // A query is answered by replacing the set's content with the selection,
                    // before the copy below, so the record shows what the handler gets back.
                    if (s.code == QVN_ATTRIBUTES_QUERY)
                        set->values = selection;
                    // A copy, since the set may be released once the request returns.
                    s.set = set->values;
                }
            } else if (nID == 1000) {
                auto* r = reinterpret_cast<QVTEXTCOLOR_REQUEST*>(notify->pNMHDR);
                s.color = r->cf.crTextColor;
                s.automatic = r->bAutomatic;
                EXPECT_EQ(r->cf.dwMask, DWORD(CFM_COLOR));
            } else if (s.code == QVN_SHAPE_STATUS) {
                auto* r = reinterpret_cast<QVSHAPE_STATUS*>(notify->pNMHDR);
                *r = status;
            } else {
                auto* r = reinterpret_cast<QVSHAPE_REQUEST*>(notify->pNMHDR);
                s.shapeType = r->nShapeType;
                s.subIndex = r->nSubIndex;
                s.headerId = UINT(r->hdr.idFrom);
            }
            seen.push_back(s);
            *notify->pResult = answer;
            // An answer of 0 ends the routing here too: the request is reported as unhandled and
            // is not offered to the handler.
            return answer != 0;
        }
        if (handler.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
        // Reached only when the handler has declined the command, so an entry in commands proves
        // that the id was passed on to the frame.
        if (nCode == CN_COMMAND && pExtra == nullptr && nID >= 42200 && nID < 42400) {
            commands.push_back(nID);
            return TRUE;
        }
        return CQVMDIFrame::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
};

class ShapesFormat : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must be S_OK, not just a success: S_FALSE would mean that COM was already initialised on
        // this thread. Class registration needs COM, so this comes first.
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        ASSERT_EQ(CoRegisterClassObject(CLSID_AttributeSet, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                        &m_cookie),
                  S_OK);
        m_language = ::LoadLibraryW(u"QVEnu.dll");
        ASSERT_NE(m_language, nullptr);
        m_oldResource = AfxGetResourceHandle();
        AfxSetResourceHandle(m_language);
        app.SetActiveLanguageID(qvcore::kEnglishLanguageId);
        frame = new CViewsFrame;
        ASSERT_TRUE(frame->Create(nullptr, u"Main"));
        app.m_pMainWnd = frame;
    }
    void TearDown() override
    {
        // The gallery exists only in tests that called Execute. It is released while the frame
        // whose command bars its items were created for still exists.
        if (gallery)
            gallery->InternalRelease();
        app.m_pMainWnd = nullptr; // the test ends, not the program: no quit message for later tests
        // There is no delete for the frame: an MFC frame window deletes itself when its window is
        // destroyed.
        frame->DestroyWindow();
        AfxSetResourceHandle(m_oldResource);
        ::FreeLibrary(m_language);
        // Zero when the test has already revoked the class. The registration has to end before
        // CoUninitialize and before the factory dies with the fixture.
        if (m_cookie)
            CoRevokeClassObject(m_cookie);
        CoUninitialize();
    }
    // A gallery of the ids (0: a label of id 19007) with the item at `selected` executed.
    LRESULT Execute(UINT galleryId, std::vector<int> ids, int selected)
    {
        // Built by the first call only. Later calls in the same test ignore ids and may pass an
        // empty list; they select among the items as the earlier calls left them. A negative id
        // makes a label of the positive one.
        if (!gallery) {
            gallery = new CXTPControlGallery;
            items = CXTPControlGalleryItems::CreateItems(frame->GetCommandBars(), galleryId);
            gallery->SetItems(items);
            for (int id : ids)
                if (id == 0)
                    items->AddLabel(19007);
                else if (id < 0)
                    items->AddLabel(-id);
                else
                    items->AddItem(new CXTPControlGalleryItem(), id);
        }
        gallery->SetID(int(galleryId));
        // The index counts labels too: in {-100, 43001, 43002, 0, 43003, 43005} item 5 is 43005.
        gallery->SetSelectedItem(selected);
        NMXTPCONTROL nm{};
        nm.hdr.code = CBN_XTP_EXECUTE;
        nm.pControl = gallery;
        return Notify(galleryId, CBN_XTP_EXECUTE, &nm.hdr);
    }
    LRESULT Notify(UINT id, int code, NMHDR* record)
    {
        // Stays 0 when nobody writes an answer. The callers get this result, not the return value
        // of OnCmdMsg.
        LRESULT result = 0;
        AFX_NOTIFY notify{&result, record};
        frame->OnCmdMsg(id, int(MAKELONG(WORD(code), WM_NOTIFY)), &notify, nullptr);
        return result;
    }
    // The record is not a real NMHDR: the pointer leads to the plain 32-bit item id, which lives
    // until the call returns. A value of -1 means that no item is hovered any more and ends the
    // preview.
    LRESULT Hover(UINT id, INT32 value) { return Notify(id, 1224, reinterpret_cast<NMHDR*>(&value)); }
    std::vector<int> ItemIds() const
    {
        std::vector<int> ids;
        // Labels come back negated, so one list shows both the order and the kind of the entries.
        // The label that Execute takes as 0 appears as -19007.
        for (int i = 0; i < items->GetItemCount(); ++i)
            ids.push_back(items->GetItem(i)->IsLabel() ? -items->GetItem(i)->GetID() : items->GetItem(i)->GetID());
        return ids;
    }
    void Command(UINT id) { frame->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }

    SetFactory factory;
    DWORD m_cookie = 0;
    TempConfigDir dir;
    CShapesApp app;
    CViewsFrame* frame = nullptr;
    CXTPControlGallery* gallery = nullptr;
    CXTPControlGalleryItems* items = nullptr;
    HMODULE m_language = nullptr;
    HINSTANCE m_oldResource = nullptr;
};

} // namespace

TEST(ShapeTable, IdsGiveTheirShapeTypesAndSubIndexes)
{
    // A sub index of -1 means that the shape has none. Where there is one, it counts from the
    // start of its group: 43063 gives 0 and 43068 gives 5. The unknown ids include gaps between
    // groups, such as 43061 and 43110.
    struct Case {
        UINT id;
        BOOL known;
        int type, sub;
    } cases[] = {
        {43001, TRUE, 1, -1},   {43032, TRUE, 186, -1}, {43033, TRUE, 13, -1},  {43060, TRUE, 99, -1},
        {43063, TRUE, 20, 0},   {43068, TRUE, 20, 5},   {43071, TRUE, 32, 0},   {43074, TRUE, 33, 3},
        {43079, TRUE, 37, 8},   {43082, TRUE, 109, -1}, {43109, TRUE, 134, -1}, {43130, TRUE, 0, -1},
        {43160, TRUE, 194, -1}, {43181, TRUE, 189, -1}, {42324, TRUE, 136, -1}, {42364, TRUE, 155, -1},
        {43061, FALSE, 0, -1},  {43110, FALSE, 0, -1},  {43182, FALSE, 0, -1},
    };
    for (const Case& c : cases) {
        int type = 0, sub = -1;
        EXPECT_EQ(IMP_shapes_format::ShapeOf(c.id, type, sub), c.known) << c.id;
        if (c.known) {
            EXPECT_EQ(type, c.type) << c.id;
            EXPECT_EQ(sub, c.sub) << c.id;
        }
    }
}

TEST_F(ShapesFormat, ShapesAreRequestedAndTheirUpdatesFollowTheStatus)
{
    Command(43074);
    ASSERT_EQ(frame->seen.size(), 1u);
    EXPECT_EQ(frame->seen[0].code, QVN_SHAPE_INSERT);
    EXPECT_EQ(frame->seen[0].shapeType, 33);
    EXPECT_EQ(frame->seen[0].subIndex, 3);
    EXPECT_EQ(frame->seen[0].headerId, 43074u);

    // The status comes with the basic shapes' update; lines and connectors use the last one.
    frame->status.nShapeType = 33;
    frame->status.nSubIndex = 3;
    // The flag for lines stays false, so a line can be told from the allowed kinds below.
    frame->status.bBasicShapes = true;
    frame->status.bConnectors = true;
    struct Ui : CCmdUI {
        // Starting at -1 tells a call with FALSE from no call at all.
        int enabled = -1, radio = -1;
        void Enable(BOOL b) override { enabled = b; }
        void SetRadio(BOOL b) override { radio = b; }
    };
    auto update = [&](UINT id) {
        Ui ui;
        ui.m_nID = id;
        frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return std::pair(ui.enabled, ui.radio);
    };
    // This update has to run first, because it fetches the status that the next ones reuse. The
    // radio mark needs the status's type and sub index, 33 and 3, so it appears at 43074 alone.
    EXPECT_EQ(update(43001), std::pair(1, 0));
    EXPECT_EQ(update(43074), std::pair(1, 1));
    EXPECT_EQ(update(43075), std::pair(1, 0));
    EXPECT_EQ(update(43063), std::pair(0, 0)); // no lines allowed
    frame->answer = 0; // nobody answers the status: disabled
    // Again the basic shape comes first: its unanswered request also disables the connector after
    // it.
    EXPECT_EQ(update(43001).first, 0);
    EXPECT_EQ(update(43074).first, 0);
}

TEST_F(ShapesFormat, RecentlyUsedShapesTakeTheNewestFirstOnce)
{
    // Label, the recently used shapes, the first category label, the category's shapes.
    Execute(42142, {-100, 43001, 43002, 0, 43003, 43005}, 5);
    // The chosen 43005 moves in at the front of the recent part and 43002 drops off its end, so
    // that part keeps its length of two. The category below keeps its own 43005.
    EXPECT_EQ(ItemIds(), (std::vector<int>{-100, 43005, 43001, -19007, 43003, 43005}));
    ASSERT_FALSE(frame->seen.empty());
    EXPECT_EQ(frame->seen.back().shapeType, 5);
    Execute(42142, {}, 2); // 43001, already among them
    // A shape already in the recent part is requested again but not moved to the front.
    EXPECT_EQ(ItemIds(), (std::vector<int>{-100, 43005, 43001, -19007, 43003, 43005}));
    EXPECT_EQ(frame->seen.back().shapeType, 1);
}

TEST_F(ShapesFormat, GalleriesApplyAndPreviewTheirAttributeSets)
{
    EXPECT_EQ(Execute(42291, {42293, 42302}, 1), 1);
    ASSERT_EQ(frame->seen.size(), 1u);
    // A reference into the vector, valid only until the next request is recorded, so its checks
    // come before the first Hover.
    const Seen& weight = frame->seen[0];
    EXPECT_EQ(weight.code, QVN_ATTRIBUTES_APPLY);
    EXPECT_EQ(weight.set.at(508), 1);
    EXPECT_EQ(FloatOf(weight.set.at(459)), 3.0f);
    EXPECT_EQ(weight.set.at(461), 1);

    EXPECT_EQ(Hover(42264, 42270), 1);
    EXPECT_EQ(frame->seen.back().code, QVN_ATTRIBUTES_PREVIEW);
    // Comparing the whole map also catches attributes that should not be there.
    EXPECT_EQ(frame->seen.back().set, (std::map<LONG, LONG_PTR>{{462, 2}, {471, 2}, {508, 1}}));
    Hover(42264, -1);
    EXPECT_TRUE(frame->seen.back().endPreview);
    EXPECT_FALSE(frame->seen.back().hasSet);

    // A shadow with its offsets in points; an item outside the tables sends nothing.
    Hover(42261, 42229);
    EXPECT_EQ(FloatOf(frame->seen.back().set.at(517)), 6.0f);
    EXPECT_EQ(FloatOf(frame->seen.back().set.at(518)), -6.0f);
    const size_t before = frame->seen.size();
    Hover(42261, 42224);
    EXPECT_EQ(frame->seen.size(), before);

    // Nobody applies the set: the item goes to the frame as a command.
    frame->answer = 0;
    // The gallery still holds the items of the first call, so index 0 is 42293. The frame refuses
    // the set, and the id then arrives in commands.
    Execute(42291, {}, 0);
    EXPECT_EQ(frame->commands, std::vector<UINT>{42293});
}

TEST_F(ShapesFormat, ColoursAreRememberedQueriedAndReported)
{
    // The fill button applies the remembered colour, solid and opaque.
    Command(42096);
    // No colour has been chosen yet, so this is the handler's initial fill colour. RGB puts red in
    // the lowest byte, which makes the value 0x53DFFB.
    EXPECT_EQ(frame->seen.back().set,
              (std::map<LONG, LONG_PTR>{{384, 0}, {385, LONG_PTR(RGB(251, 223, 83))}, {386, 0x10000}, {443, 1}}));
    // No fill forgets the colour; automatic line colour.
    Command(42311);
    // COLORREF(-1) stands for no colour. The request then carries just the switch 443 and no
    // colour attribute.
    EXPECT_EQ(frame->handler.GetFillColor(), COLORREF(-1));
    EXPECT_EQ(frame->seen.back().set, (std::map<LONG, LONG_PTR>{{443, 0}}));
    Command(42314);
    EXPECT_EQ(frame->seen.back().set, (std::map<LONG, LONG_PTR>{{448, 0x08000001}, {508, 1}}));

    // A colour chosen in a selector is remembered and applied.
    CXTPControlColorSelector selector;
    selector.SetColor(RGB(1, 2, 3));
    NMXTPCONTROL nm{};
    nm.pControl = &selector;
    // One record serves both selectors: the id and code passed to Notify tell the handler which
    // colour is meant, line here and text for 42321 below.
    EXPECT_EQ(Notify(42319, CBN_XTP_EXECUTE, &nm.hdr), 1);
    EXPECT_EQ(frame->handler.GetLineColor(), RGB(1, 2, 3));
    Notify(42321, CBN_XTP_EXECUTE, &nm.hdr);
    EXPECT_EQ(frame->seen.back().id, 1000u);
    EXPECT_EQ(frame->seen.back().color, RGB(1, 2, 3));
    EXPECT_FALSE(frame->seen.back().automatic);
    Command(42322);
    EXPECT_TRUE(frame->seen.back().automatic);

    // The selection's report: fill, line (and text) and shadow colours; solid fill off.
    auto* set = new TestSet;
    set->values = {{385, LONG_PTR(RGB(9, 9, 9))}, {448, LONG_PTR(RGB(8, 8, 8))}, {513, -1}};
    QVATTRIBUTES_REQUEST report{};
    report.pSet = set;
    // Id 1002 is not among those the frame records, so this report goes straight to the handler,
    // which must read the set during the call: the test releases it right after.
    EXPECT_EQ(Notify(1002, QVN_ATTRIBUTES_APPLY, &report.hdr), 1);
    set->Release();
    EXPECT_EQ(frame->handler.GetFillColor(), RGB(9, 9, 9));
    EXPECT_EQ(frame->handler.GetLineColor(), RGB(8, 8, 8));
    EXPECT_EQ(frame->handler.GetTextColor(), RGB(8, 8, 8));
    // The reported -1 for 513 is not taken over as a shadow colour.
    EXPECT_EQ(frame->handler.GetShadowColor(), RGB(0, 204, 0));
    EXPECT_FALSE(frame->handler.IsSolidFill());
    // A report without a record is not handled, so the result keeps its initial 0.
    EXPECT_EQ(Notify(1002, QVN_ATTRIBUTES_APPLY, nullptr), 0);

    // Without the attribute-set class the requests carry no set.
    CoRevokeClassObject(m_cookie);
    // Keeps TearDown from revoking the same registration a second time.
    m_cookie = 0;
    Command(42096);
    // The request is still sent and recorded; only its set pointer is null.
    EXPECT_FALSE(frame->seen.back().hasSet);
}
