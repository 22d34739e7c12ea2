// The control's property pages from the registered module: through the headless property
// frame, and driven item by item as a frame's user would.
#include "servers/fieldctl/tests/FieldTestSupport.h"

#include "platform/com/ComImpl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/OlePropertyFrame.h"
#include "platform/mfcui/WndMsgMap.h"
#include "servers/fieldctl/control/PropPages.h"

#undef TranslateAccelerator

using namespace fieldtest;

namespace {

class Site final : public qvcom::ComImpl<IPropertyPageSite> {
public:
    STDMETHODIMP OnStatusChange(DWORD flags) override
    {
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
    STDMETHODIMP TranslateAccelerator(LPMSG) override { return S_FALSE; }
    bool dirty = false;
};

class PropertyPages : public ModuleFixture {
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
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
        page->SetPageSite(site);
        IUnknown* objects[] = {control};
        page->SetObjects(1, objects);
        RECT area{0, 0, 400, 260};
        EXPECT_EQ(page->Activate(parent, &area, TRUE), S_OK);
        return GetWindow(parent, GW_CHILD);
    }
    void Click(HWND dlg, int id)
    {
        HWND b = GetDlgItem(dlg, id);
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
    const CLSID pages[] = {CLSID_FPPControlType, CLSID_FPPFormula, CLSID_FPPAlignment, CLSID_FPPBorder,
                           CLSID_FPPDrawStyle};
    IUnknown* objects[] = {control};
    EXPECT_EQ(OleCreatePropertyFrame(parent, 0, 0, u"QvField Control", 1, objects, 5, pages, 1033, 0, nullptr), S_OK);
    // Untouched pages apply nothing.
    auto* psi = Query<IPersistStreamInit>(control, IID_IPersistStreamInit);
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
        CoTaskMemFree(info.pszTitle);
        p->Release();
    }
}

TEST_F(PropertyPages, AlignmentPageShowsAndSetsTheAlignments)
{
    Put(control, DISPID_FIELD_HAlignment, Long(2));
    Put(control, DISPID_FIELD_VAlignment, Long(0));
    HWND dlg = Open(CLSID_FPPAlignment);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(SendMessageW(GetDlgItem(dlg, 1042), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(GetDlgItem(dlg, 1040), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(GetDlgItem(dlg, 1039), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);

    // A press in the preview's centre third centres both ways.
    RECT r;
    GetWindowRect(GetDlgItem(dlg, 1046), &r);
    POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ScreenToClient(dlg, &centre);
    SendMessageW(dlg, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
    EXPECT_EQ(SendMessageW(GetDlgItem(dlg, 1041), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(GetDlgItem(dlg, 1043), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    Click(dlg, 1047);
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(GetLong(control, DISPID_FIELD_HAlignment), 1);
    EXPECT_EQ(GetLong(control, DISPID_FIELD_VAlignment), 1);
    EXPECT_EQ(GetLong(control, DISPID_FIELD_WrapText), -1);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
}

TEST_F(PropertyPages, ControlTypeFormulaAndBorderPagesApplyTheirItems)
{
    Put(control, DISPID_FIELD_ControlType, Long(2));
    HWND dlg = Open(CLSID_FPPControlType);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(SendMessageW(GetDlgItem(dlg, 1104), BM_GETCHECK, 0, 0), BST_CHECKED);
    Click(dlg, 1105);
    SetWindowTextW(GetDlgItem(dlg, 1023), u"Total");
    EXPECT_TRUE(site->dirty);
    ASSERT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(GetLong(control, DISPID_FIELD_ControlType), 3);
    EXPECT_EQ(GetText(control, DISPID_FIELD_FieldName), u"Total");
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
    SendMessageW(GetDlgItem(dlg, 1024), BM_SETCHECK, BST_CHECKED, 0);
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
    EXPECT_EQ(SendMessageW(patterns, CB_GETCURSEL, 0, 0), 3);
    SendMessageW(patterns, CB_SETCURSEL, 6, 0);
    SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(1030, CBN_SELENDOK), reinterpret_cast<LPARAM>(patterns));
    ASSERT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(GetLong(control, DISPID_FIELD_PatternStyle), 6);
}

TEST(DrawStyleList, FirstPatternIsAnEmptyBoxAndTheSecondSolidBlack)
{
    AfxRegisterControlClasses();
    HWND combo = CreateWindowExW(0, u"ComboBox", u"", CBS_DROPDOWNLIST | CBS_HASSTRINGS, 0, 0, 100, 100, nullptr,
                                 nullptr, nullptr, nullptr);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"None"));
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Solid"));
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 120, -20, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bmp);
    for (UINT index : {0u, 1u}) {
        DRAWITEMSTRUCT dis{ODT_COMBOBOX, 1030, index, ODA_DRAWENTIRE, 0, combo, dc, RECT{0, 0, 120, 20}, 0};
        CFPPDrawStyle::DrawListItem(1030, &dis);
        const COLORREF inside = GetPixel(dc, 19, 10); // the sample box spans x 3..35, y 3..17
        EXPECT_EQ(GetPixel(dc, 3, 10), RGB(0, 0, 0));  // its outline
        EXPECT_EQ(inside, index == 0 ? GetSysColor(COLOR_WINDOW) : RGB(0, 0, 0));
    }
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    DestroyWindow(combo);
}

} // namespace
