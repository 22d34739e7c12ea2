// The control's property pages from the registered module: through the headless property
// frame, and driven item by item as a frame's user would.
#include "servers/fieldctl/tests/FieldTestSupport.h"

#include "platform/com/ComImpl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/OlePropertyFrame.h"
#include "platform/mfcui/WndMsgMap.h"
#include "servers/fieldctl/control/FontPage.h"
#include "servers/fieldctl/control/PropPages.h"

#undef TranslateAccelerator

using namespace fieldtest;

namespace {

// Drives the control's property pages the way a property frame does and checks what reaches the
// control. The PropertyPages fixture registers the module, creates the control and a parent
// window, and its Open hands a page its site, its object and its window, in that order. Tests then
// send window messages to dialog items, call Apply and read the control's properties back, while
// Site records whether a page reported itself dirty. The tests outside the fixture call the page
// classes directly, with no control, to check drawing into a memory bitmap and the handling of
// font data.
class Site final : public qvcom::ComImpl<IPropertyPageSite> {
public:
    STDMETHODIMP OnStatusChange(DWORD flags) override
    {
        // Sticky: once a page has reported the dirty bit, a later status change without it leaves
        // the flag set. Nothing here resets it, so true means at least one report since the
        // fixture was built.
        dirty |= (flags & PROPPAGESTATUS_DIRTY) != 0;
        return S_OK;
    }
    STDMETHODIMP GetLocaleID(LCID* l) override
    {
        *l = 1033;
        return S_OK;
    }
    STDMETHODIMP GetPageContainer(IUnknown** pp) override
    {
        *pp = nullptr;
        return E_NOTIMPL;
    }
    // S_FALSE tells the page that the site did not handle the keystroke. The method can bear this
    // name because the macro of the same name is undefined above.
    STDMETHODIMP TranslateAccelerator(LPMSG) override { return S_FALSE; }
    bool dirty = false;
};

// Holds one page at a time. A test that opens a second page must first deactivate, release and
// null `page`, because Open overwrites the pointer and TearDown lets go of just the one stored
// last.
class PropertyPages : public ModuleFixture {
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
        // Registration has to come first: CoCreateInstance finds the module through the registry
        // entries this call writes.
        ASSERT_EQ(Call("DllRegisterServer"), S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_QvFieldCtl, nullptr, CLSCTX_INPROC_SERVER, DIID_QVField,
                                   reinterpret_cast<void**>(&control)),
                  S_OK);
        parent = CreateWindowExW(0, AfxRegisterWndClass(0), u"frame", WS_POPUP, 0, 0, 500, 300, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_TRUE(parent);
    }
    void TearDown() override
    {
        // `page` is null when a test opened none or gave it up itself. Otherwise the page drops
        // its window, then the control, then the site before its last reference goes, so it holds
        // none of them when they are released or destroyed below.
        if (page) {
            page->Deactivate();
            page->SetObjects(0, nullptr);
            page->SetPageSite(nullptr);
            page->Release();
        }
        site->Release();
        if (control)
            control->Release();
        DestroyWindow(parent);
        // The base fixture was set up first and is taken down last, after every object and window
        // made on top of it.
        ModuleFixture::TearDown();
    }
    // Opens the page on the control.
    HWND Open(REFCLSID clsid)
    {
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                                   reinterpret_cast<void**>(&page)),
                  S_OK);
        if (!page)
            return nullptr;
        // The site comes first so that the page can report changes from the start, and the objects
        // come before Activate so that the dialog has values to show when it is created.
        page->SetPageSite(site);
        IUnknown* objects[] = {control};
        page->SetObjects(1, objects);
        RECT area{0, 0, 400, 260};
        EXPECT_EQ(page->Activate(parent, &area, TRUE), S_OK);
        // IPropertyPage gives out no window handle, so the dialog is found as the parent's first
        // child. This holds because an earlier page's dialog is removed by Deactivate before
        // another page is opened.
        return GetWindow(parent, GW_CHILD);
    }
    void Click(HWND dlg, int id)
    {
        HWND b = GetDlgItem(dlg, id);
        // BM_CLICK acts as a press and release, so the dialog gets its BN_CLICKED. SendMessageW
        // returns after that has been handled, and callers can check the result at once.
        SendMessageW(b, BM_CLICK, 0, 0);
    }
    EventSink sink; // outlives the control, which holds it while connected
    IDispatch* control = nullptr;
    IPropertyPage* page = nullptr;
    Site* site = new Site;
    HWND parent = nullptr;
};

TEST_F(PropertyPages, TheFivePagesRunThroughTheFrame)
{
    // The Font page is not in this set; it has its own tests below.
    const CLSID pages[] = {CLSID_FPPControlType, CLSID_FPPFormula, CLSID_FPPAlignment, CLSID_FPPBorder,
                           CLSID_FPPDrawStyle};
    IUnknown* objects[] = {control};
    EXPECT_EQ(OleCreatePropertyFrame(parent, 0, 0, u"QvField Control", 1, objects, 5, pages, 1033, 0, nullptr), S_OK);
    // Untouched pages apply nothing.
    auto* psi = Query<IPersistStreamInit>(control, IID_IPersistStreamInit);
    // Gives the second run of the frame a fresh control, so that the IsDirty check after it shows
    // whether merely opening and closing the pages wrote anything.
    psi->InitNew();
    EXPECT_EQ(OleCreatePropertyFrame(parent, 0, 0, u"QvField Control", 1, objects, 5, pages, 1033, 0, nullptr), S_OK);
    EXPECT_EQ(psi->IsDirty(), S_FALSE);
    psi->Release();
    // Each page has its caption.
    const std::pair<CLSID, const char16_t*> captions[] = {
        {CLSID_FPPControlType, u"Control Type"}, {CLSID_FPPFormula, u"Formula"}, {CLSID_FPPAlignment, u"Alignment"},
        {CLSID_FPPBorder, u"Border"},            {CLSID_FPPDrawStyle, u"Draw Style"}};
    for (auto [clsid, caption] : captions) {
        IPropertyPage* p = nullptr;
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                                   reinterpret_cast<void**>(&p)),
                  S_OK);
        PROPPAGEINFO info{};
        ASSERT_EQ(p->GetPageInfo(&info), S_OK);
        EXPECT_EQ(std::u16string(info.pszTitle), caption);
        // GetPageInfo allocates the title with the COM task allocator and leaves it to the caller
        // to free.
        CoTaskMemFree(info.pszTitle);
        p->Release();
    }
}

TEST_F(PropertyPages, AlignmentPageShowsAndSetsTheAlignments)
{
    // Set before Open, since the page reads the control when it is opened. The pair 2 and 0 means
    // right and top, as the preview test at the end of the file shows by its pixels.
    Put(control, DISPID_FIELD_HAlignment, Long(2));
    Put(control, DISPID_FIELD_VAlignment, Long(0));
    HWND dlg = Open(CLSID_FPPAlignment);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(SendMessageW(GetDlgItem(dlg, 1042), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(GetDlgItem(dlg, 1040), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(GetDlgItem(dlg, 1039), BM_GETCHECK, 0, 0), BST_CHECKED);
    // Filling the dialog from the control must not count as an edit.
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);

    // A press in the preview's centre third centres both ways.
    RECT r;
    GetWindowRect(GetDlgItem(dlg, 1046), &r);
    POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // GetWindowRect answers in screen coordinates, but WM_LBUTTONDOWN carries client coordinates
    // of the window it is sent to. That window is the dialog, not the preview item, so the point
    // is converted for the dialog.
    ScreenToClient(dlg, &centre);
    SendMessageW(dlg, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
    EXPECT_EQ(SendMessageW(GetDlgItem(dlg, 1041), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(GetDlgItem(dlg, 1043), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    Click(dlg, 1047);
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(GetLong(control, DISPID_FIELD_HAlignment), 1);
    EXPECT_EQ(GetLong(control, DISPID_FIELD_VAlignment), 1);
    // A true VARIANT_BOOL is -1, and it stays -1 when read as a long; comparing with 1 would fail.
    EXPECT_EQ(GetLong(control, DISPID_FIELD_WrapText), -1);
    // A successful Apply also clears the page's dirty state.
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
}

TEST_F(PropertyPages, ControlTypeFormulaAndBorderPagesApplyTheirItems)
{
    Put(control, DISPID_FIELD_ControlType, Long(2));
    HWND dlg = Open(CLSID_FPPControlType);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(SendMessageW(GetDlgItem(dlg, 1104), BM_GETCHECK, 0, 0), BST_CHECKED);
    // The button's ID less 1102 gives the property value in both cases here: 1104 is checked for
    // type 2, and clicking 1105 yields 3 after Apply.
    Click(dlg, 1105);
    SetWindowTextW(GetDlgItem(dlg, 1023), u"Total");
    EXPECT_TRUE(site->dirty);
    ASSERT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(GetLong(control, DISPID_FIELD_ControlType), 3);
    EXPECT_EQ(GetText(control, DISPID_FIELD_FieldName), u"Total");
    // The page is given up by hand to make room for the next Open. Deactivate removes its dialog,
    // so that the next one is the parent's first child, and the null keeps TearDown from using a
    // released pointer.
    page->Deactivate();
    page->Release();
    page = nullptr;

    Connect(control, &sink);
    Put(control, DISPID_FIELD_FormulaText, Text(u"=A1"));
    dlg = Open(CLSID_FPPFormula);
    ASSERT_TRUE(dlg);
    char16_t text[32] = {};
    GetWindowTextW(GetDlgItem(dlg, 1026), text, 32);
    EXPECT_EQ(std::u16string(text), u"=A1");
    SetWindowTextW(GetDlgItem(dlg, 1026), u"=A2");
    // The box flips the page's member on each click.
    Click(dlg, 1024);
    // BM_SETCHECK changes just the button's check state and sends no BN_CLICKED, so the member
    // flipped by the click above is not flipped back.
    SendMessageW(GetDlgItem(dlg, 1024), BM_SETCHECK, BST_CHECKED, 0);
    // Setting the formula to =A1 above happened with the sink connected. Clearing here makes the
    // count below belong to Apply alone: one FormulaChanged, although both the text and the show
    // flag were edited.
    sink.events.clear();
    ASSERT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(GetText(control, DISPID_FIELD_FormulaText), u"=A2");
    EXPECT_EQ(GetLong(control, DISPID_FIELD_ShowFormula), -1);
    EXPECT_EQ(sink.Count(EVENTID_FormulaChanged), 1);
    page->Deactivate();
    page->Release();
    page = nullptr;

    dlg = Open(CLSID_FPPBorder);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(SendMessageW(GetDlgItem(dlg, 1032), BM_GETCHECK, 0, 0), BST_CHECKED);
    // Here the ID less 1032 is the style: 1036 - 1032 = 4, the value read back after Apply.
    Click(dlg, 1036);
    ASSERT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(GetLong(control, DISPID_FIELD_FieldBorderStyle), 4);
}

TEST_F(PropertyPages, DrawStylePageTakesTheChosenEntries)
{
    Put(control, DISPID_FIELD_PatternStyle, Long(3));
    HWND dlg = Open(CLSID_FPPDrawStyle);
    ASSERT_TRUE(dlg);
    HWND patterns = GetDlgItem(dlg, 1030);
    EXPECT_EQ(SendMessageW(patterns, CB_GETCOUNT, 0, 0), 8);
    EXPECT_EQ(SendMessageW(GetDlgItem(dlg, 1038), CB_GETCOUNT, 0, 0), 9);
    // The list index is the property value itself: 3 was put on the control and entry 3 is
    // selected, and choosing entry 6 below stores 6.
    EXPECT_EQ(SendMessageW(patterns, CB_GETCURSEL, 0, 0), 3);
    SendMessageW(patterns, CB_SETCURSEL, 6, 0);
    // CB_SETCURSEL sends the parent no notification, so the test sends the one a user's choice
    // would cause. Through it the page learns of the new entry.
    SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(1030, CBN_SELENDOK), reinterpret_cast<LPARAM>(patterns));
    ASSERT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(GetLong(control, DISPID_FIELD_PatternStyle), 6);
}

TEST(DrawStyleList, FirstPatternIsAnEmptyBoxAndTheSecondSolidBlack)
{
    AfxRegisterControlClasses();
    // The list is not owner-drawn; it serves to hold the item strings. The drawing function is
    // called by hand with a filled DRAWITEMSTRUCT.
    HWND combo = CreateWindowExW(0, u"ComboBox", u"", CBS_DROPDOWNLIST | CBS_HASSTRINGS, 0, 0, 100, 100, nullptr,
                                 nullptr, nullptr, nullptr);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"None"));
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Solid"));
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    // A negative height asks for a top-down bitmap. The 120 by 20 pixels match the item rectangle
    // passed below, so the whole item lands in the bitmap.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 120, -20, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bmp);
    for (UINT index : {0u, 1u}) {
        DRAWITEMSTRUCT dis{ODT_COMBOBOX, 1030, index, ODA_DRAWENTIRE, 0, combo, dc, RECT{0, 0, 120, 20}, 0};
        CFPPDrawStyle::DrawListItem(1030, &dis);
        // The middle of the sample box: (3 + 35) / 2 = 19 and (3 + 17) / 2 = 10. It is clear of
        // the outline, so it shows the fill.
        const COLORREF inside = GetPixel(dc, 19, 10); // the sample box spans x 3..35, y 3..17
        EXPECT_EQ(GetPixel(dc, 3, 10), RGB(0, 0, 0));  // its outline
        EXPECT_EQ(inside, index == 0 ? GetSysColor(COLOR_WINDOW) : RGB(0, 0, 0));
    }
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    DestroyWindow(combo);
}

// ---- the Font page ----

CY FontSize(IDispatch* control)
{
    // The size comes back as a CY, a 64-bit integer scaled by 10000, so 10 points reads as 100000.
    // It is zero if the property's object offers no IFont. The variant and the queried pointer
    // each hold a reference, hence both Release and VariantClear.
    VARIANT v;
    VariantInit(&v);
    Invoke(control, DISPID_FIELD_FieldFont, DISPATCH_PROPERTYGET, {}, &v);
    CY size{};
    if (auto* f = Query<IFont>(v.pdispVal, IID_IFont)) {
        f->get_Size(&size);
        f->Release();
    }
    VariantClear(&v);
    return size;
}

TEST_F(PropertyPages, FontPageListsFamiliesAndTakesTypedSizesInRange)
{
    HWND dlg = Open(CLSID_FPPFont);
    ASSERT_TRUE(dlg);
    HWND family = GetDlgItem(dlg, 1005), size = GetDlgItem(dlg, 1003), style = GetDlgItem(dlg, 1006);
    // The control's Arial of 10 points, regular.
    char16_t text[64] = {};
    GetWindowTextW(family, text, 64);
    EXPECT_EQ(std::u16string(text), u"Arial");
    GetWindowTextW(size, text, 64);
    EXPECT_EQ(std::u16string(text), u"10");
    GetWindowTextW(style, text, 64);
    EXPECT_EQ(std::u16string(text), u"Regular");
    EXPECT_EQ(SendMessageW(size, CB_GETCOUNT, 0, 0), 16);
    EXPECT_EQ(SendMessageW(style, CB_GETCOUNT, 0, 0), 4);
    // A family whose name begins another's: both are there.
    EXPECT_GE(SendMessageW(family, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(u"Liberation Sans")), 0);
    // A failed search gives CB_ERR, which is -1, so any index from 0 up means found. The exact
    // search keeps the shorter name from being satisfied by the longer one.
    EXPECT_GE(SendMessageW(family, CB_FINDSTRINGEXACT, WPARAM(-1),
                           reinterpret_cast<LPARAM>(u"Liberation Sans Narrow")), 0);

    // 7 and 73 change nothing; 12 is taken.
    for (const char16_t* typed : {u"7", u"73"}) {
        // The box is emptied and the digits are sent as WM_CHAR, so that they pass through the
        // page's keyboard handling as typed text would.
        SetWindowTextW(size, u"");
        for (const char16_t* p = typed; *p; ++p)
            SendMessageW(size, WM_CHAR, *p, 1);
        // An out-of-range size is not an error: Apply still returns S_OK and the font keeps its 10
        // points.
        ASSERT_EQ(page->Apply(), S_OK);
        EXPECT_EQ(FontSize(control).int64, 100000) << std::string(typed, typed + 1);
    }
    SetWindowTextW(size, u"");
    SendMessageW(size, WM_CHAR, u'1', 1);
    SendMessageW(size, WM_CHAR, u'2', 1);
    ASSERT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(FontSize(control).int64, 120000);

    // Ctrl+V pastes nothing; backspace removes the character before the caret.
    SendMessageW(size, WM_CHAR, 0x16, 1);
    GetWindowTextW(size, text, 64);
    EXPECT_EQ(std::u16string(text), u"12");
    // Character 8 is backspace. With the caret after the 2, "12" becomes "1".
    SendMessageW(size, WM_CHAR, 8, 1);
    GetWindowTextW(size, text, 64);
    EXPECT_EQ(std::u16string(text), u"1");

    // Choosing bold italic and another family goes to the control's font.
    SendMessageW(style, CB_SETCURSEL, SendMessageW(style, CB_FINDSTRINGEXACT, WPARAM(-1),
                                                   reinterpret_cast<LPARAM>(u"Bold Italic")), 0);
    SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(1006, CBN_SELCHANGE), reinterpret_cast<LPARAM>(style));
    int mono = int(SendMessageW(family, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(u"DejaVu Sans Mono")));
    // Stops here if the family is not installed: passing -1 on to CB_SETCURSEL would clear the
    // selection instead of choosing a font.
    ASSERT_GE(mono, 0);
    SendMessageW(family, CB_SETCURSEL, mono, 0);
    SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(1005, CBN_SELCHANGE), reinterpret_cast<LPARAM>(family));
    SendMessageW(size, CB_SETCURSEL, SendMessageW(size, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(u"14")),
                 0);
    SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(1003, CBN_SELCHANGE), reinterpret_cast<LPARAM>(size));
    // One Apply carries all three choices: style, family and size.
    ASSERT_EQ(page->Apply(), S_OK);
    VARIANT v;
    VariantInit(&v);
    Invoke(control, DISPID_FIELD_FieldFont, DISPATCH_PROPERTYGET, {}, &v);
    auto* f = Query<IFont>(v.pdispVal, IID_IFont);
    BSTR name = nullptr;
    SHORT weight = 0;
    BOOL italic = FALSE;
    CY pts{};
    f->get_Name(&name);
    f->get_Weight(&weight);
    f->get_Italic(&italic);
    f->get_Size(&pts);
    EXPECT_EQ(std::u16string(name), u"DejaVu Sans Mono");
    // Bold is weight 700; the style "Bold Italic" reaches the font as this weight plus the
    // separate italic flag.
    EXPECT_EQ(weight, 700);
    EXPECT_TRUE(italic);
    EXPECT_EQ(pts.int64, 140000);
    SysFreeString(name);
    f->Release();
    VariantClear(&v);
}

TEST(FontPage, StylesOfferedForWhatAFamilyHas)
{
    using P = CFPPFont;
    // The offered styles depend on the regular face. With it, all four are offered even if the
    // family has no other face; with just bold or just italic, that style and bold italic are
    // offered; a family with no styles offers none.
    const DWORD all = P::styleRegular | P::styleBold | P::styleItalic | P::offerBoldItalic;
    EXPECT_EQ(P::OfferedStyles(P::styleRegular), all);
    EXPECT_EQ(P::OfferedStyles(P::styleItalic), DWORD(P::styleItalic | P::offerBoldItalic));
    EXPECT_EQ(P::OfferedStyles(P::styleBold), DWORD(P::styleBold | P::offerBoldItalic));
    EXPECT_EQ(P::OfferedStyles(0), 0u);
}

TEST(FontPage, ARasterFamilyOffersItsOwnSizesInOrder)
{
    AfxRegisterControlClasses();
    HWND parent = CreateWindowExW(0, AfxRegisterWndClass(0), u"frame", WS_POPUP, 0, 0, 500, 300, nullptr, nullptr,
                                  nullptr, nullptr);
    auto* page = new CFPPFont;
    // The page is built directly here, so the module whose resources hold its dialog has to be
    // given to it before Create.
    page->m_hResourceModule = LoadLibraryW(u"fieldctl");
    CWnd lent;
    lent.Attach(parent);
    ASSERT_TRUE(page->Create(5757, &lent));
    // The wrapper is needed just for the Create call. Detaching returns the window to the test; a
    // CWnd still attached at its destruction would destroy it.
    lent.Detach();
    // Drops whatever Create put in the list and the mask, so that the counts below come from the
    // three callbacks alone.
    page->m_size.ResetContent();
    page->m_nStyleMask = 0;
    // Cell heights 16 and 13 with internal leading 3: 13 and 10 pixels, added larger first.
    for (int cell : {16, 13, 16}) {
        LOGFONTW lf{};
        lf.lfWeight = 700;
        lf.lfItalic = 1;
        TEXTMETRICW tm{};
        tm.tmHeight = cell;
        tm.tmInternalLeading = 3;
        page->OnFamilyFont(lf, tm, RASTER_FONTTYPE);
    }
    ASSERT_EQ(page->m_size.GetCount(), 2);
    EXPECT_EQ(LONG(page->m_size.GetItemData(0)), 10);
    EXPECT_EQ(LONG(page->m_size.GetItemData(1)), 13);
    CString first;
    page->m_size.GetLBText(0, first);
    // The item data is in pixels and the text in points: at 96 dots per inch, 10 * 72 / 96 = 7.5,
    // shown as 8.
    EXPECT_EQ(std::u16string(first), u"8");
    EXPECT_EQ(page->m_nStyleMask, DWORD(CFPPFont::styleBold | CFPPFont::styleItalic));
    page->DestroyWindow();
    page->ExternalRelease();
    DestroyWindow(parent);
}

TEST(AlignmentPreview, SampleSitsWhereTheAlignmentsSay)
{
    HMODULE module = LoadLibraryW(u"fieldctl");
    ASSERT_TRUE(module);
    COleControlModule::ResourceScope scope(module); // the sample text is the module's string
    auto* page = new CFPPAlignment;
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 120, -60, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT all{0, 0, 120, 60};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    page->m_nHAlign = 2;
    page->m_nVAlign = 0;
    page->DrawPreview(dc, all);
    // True if any pixel in the half-open rectangle is dark, judged by its red part being below
    // 128. The bitmap was filled white first, so dark pixels can come only from DrawPreview.
    auto ink = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (GetRValue(GetPixel(dc, x, y)) < 128)
                    return true;
        return false;
    };
    EXPECT_TRUE(ink(60, 0, 120, 20));   // top right
    EXPECT_FALSE(ink(0, 0, 40, 60));    // nothing on the left
    EXPECT_FALSE(ink(0, 30, 120, 60));  // nothing below
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    page->ExternalRelease();
    FreeLibrary(module);
}

} // namespace
