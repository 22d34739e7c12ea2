#include "apps/qvcalc/formatdlg/FormatAndStyleDialog.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/formats/FormatTable.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "support/qvcells/CellValue.h"

#include <memory>
#include <string>

using booktest::BookTest;

namespace {

class FormatAndStyle : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSAppSettings::Get().worksheetCount = 1;
        m_wb = NewBook();
        CSFormatAndStyleDialog::ResetRememberedChoicesForTesting();
        booktest::Shown().clear();
    }
    void TearDown() override
    {
        CSFormatAndStyleDialog::ResetRememberedChoicesForTesting();
        booktest::Answer() = IDOK;
        Close(m_wb);
        BookTest::TearDown();
    }
    std::unique_ptr<CSFormatAndStyleDialog> Open(const CSFormat& format)
    {
        auto d = std::make_unique<CSFormatAndStyleDialog>(m_wb->GetSheet(0)->ctx(), m_wb);
        d->Sheet().LoadFormat(0, format, CCCellValue());
        EXPECT_TRUE(d->Create(CSIDD_FORMAT_AND_STYLE, nullptr));
        return d;
    }
    static void Name(CSFormatAndStyleDialog& d, const char16_t* text)
    {
        // As typing does: the box tells the dialog its text changed.
        d.SetDlgItemText(CSIDC_STYLE_NAME, text);
        ::SendMessageW(d.m_hWnd, WM_COMMAND, MAKEWPARAM(CSIDC_STYLE_NAME, CBN_EDITCHANGE),
                       reinterpret_cast<LPARAM>(::GetDlgItem(d.m_hWnd, CSIDC_STYLE_NAME)));
    }
    static int Entries(CSFormatAndStyleDialog& d)
    {
        return int(::SendMessageW(::GetDlgItem(d.m_hWnd, CSIDC_STYLE_NAME), CB_GETCOUNT, 0, 0));
    }
    static bool Enabled(CSFormatAndStyleDialog& d, int id) { return ::IsWindowEnabled(::GetDlgItem(d.m_hWnd, id)) != 0; }
    static bool Shown(CSFormatAndStyleDialog& d, int id)
    {
        return (::GetWindowLongW(::GetDlgItem(d.m_hWnd, id), GWL_STYLE) & WS_VISIBLE) != 0;
    }
    // A style whose fill is palette entry `fill`, defined through the pages.
    void Define(CSFormatAndStyleDialog& d, const char16_t* name, int fill)
    {
        d.Sheet().FillPage().grid.selection = fill;
        d.Sheet().FillPage().OnGridClick();
        Name(d, name);
        d.DefineStyle();
    }
    CSWorkbook* m_wb = nullptr;
};

} // namespace

TEST_F(FormatAndStyle, StylesAreDefinedReplacedDeletedAndLoaded)
{
    const CSFormat start;
    auto d = Open(start);
    const int before = m_wb->GetStyles().GetSize();
    Define(*d, u"Alpha", 2);
    Define(*d, u"Beta", 3);
    Define(*d, u"Gamma", 4);
    EXPECT_EQ(Entries(*d), 3);
    EXPECT_EQ(m_wb->GetStyles().GetSize(), before + 3);

    // The same name again asks first: No keeps it, Yes replaces it with one entry left.
    booktest::Answer() = IDNO;
    Define(*d, u"Beta", 5);
    EXPECT_EQ(booktest::Shown().size(), 1u);
    EXPECT_EQ(Entries(*d), 3);
    booktest::Answer() = IDYES;
    Define(*d, u"Beta", 5);
    EXPECT_EQ(Entries(*d), 3);
    EXPECT_EQ(::SendMessageW(::GetDlgItem(d->m_hWnd, CSIDC_STYLE_NAME), CB_FINDSTRINGEXACT, WPARAM(-1),
                             reinterpret_cast<LPARAM>(u"Beta")) >= 0, true);

    // Deleting Alpha leaves Gamma reachable: loading it gives Gamma's fill.
    Name(*d, u"Alp");
    EXPECT_FALSE(Enabled(*d, CSIDC_STYLE_DEFINE));
    EXPECT_TRUE(Enabled(*d, CSIDC_STYLE_DELETE));
    d->DeleteStyle();
    EXPECT_EQ(Entries(*d), 2);
    Name(*d, u"Gam");
    EXPECT_TRUE(Enabled(*d, CSIDC_STYLE_LOAD));
    d->Sheet().FillPage().colour = CSCOLOR_NONE;
    d->LoadSelectedStyle();
    EXPECT_EQ(d->Sheet().FillPage().colour, DWORD(PaletteIndexToRGB(4) & 0xFFFFFF));
    // A new name enables only Define.
    Name(*d, u"Zeta");
    EXPECT_TRUE(Enabled(*d, CSIDC_STYLE_DEFINE));
    EXPECT_FALSE(Enabled(*d, CSIDC_STYLE_DELETE));
    EXPECT_FALSE(Enabled(*d, CSIDC_STYLE_LOAD));
    d->DestroyWindow();
}

TEST_F(FormatAndStyle, OneActivePageTakesOnlyItsPart)
{
    const CSFormat start;
    auto d = Open(start);
    // A style with a fill and a thick left edge.
    d->Sheet().SetActivePage(3); // border
    d->Sheet().BorderPage().ClickStyle(3);
    d->Sheet().BorderPage().ClickEdge(CSBorderPage::kLeft);
    Define(*d, u"Framed", 6);
    // The user's own state: no edge, another fill; only the border page takes the style.
    d->Sheet().BorderPage().ClickEdge(CSBorderPage::kLeft);
    EXPECT_EQ(d->Sheet().BorderPage().GetStyle(CSBorderPage::kLeft), 0);
    d->Sheet().FillPage().colour = DWORD(PaletteIndexToRGB(9) & 0xFFFFFF);
    d->CheckDlgButton(CSIDC_STYLE_ALL_PAGES, BST_UNCHECKED);
    Name(*d, u"Framed");
    d->LoadSelectedStyle();
    EXPECT_EQ(d->Sheet().BorderPage().GetStyle(CSBorderPage::kLeft), 3);
    EXPECT_EQ(d->Sheet().FillPage().colour, DWORD(PaletteIndexToRGB(9) & 0xFFFFFF));
    d->DestroyWindow();
}

TEST_F(FormatAndStyle, InnerLinesBecomeTheStylesEdges)
{
    const CSFormat start;
    auto d = Open(start);
    d->Sheet().SetActivePage(3);
    d->Sheet().BorderPage().ClickStyle(1);
    d->Sheet().BorderPage().ClickEdge(CSBorderPage::kInner);
    CSFormat style;
    d->BuildStyleFromPages(style);
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(style.Record().GetBorderStyle(side), 1) << side;
    // Without inner lines the outer edges stay the style's.
    d->Sheet().BorderPage().ClickEdge(CSBorderPage::kInner);
    d->Sheet().BorderPage().ClickStyle(2);
    d->Sheet().BorderPage().ClickEdge(CSBorderPage::kTop);
    CSFormat outer;
    d->BuildStyleFromPages(outer);
    EXPECT_EQ(outer.Record().GetBorderStyle(1), 2);
    d->DestroyWindow();
}

TEST_F(FormatAndStyle, ProtectionGreysAndThePanelStateSurvives)
{
    ASSERT_TRUE(m_wb->Protect(u""));
    const CSFormat start;
    {
        auto d = Open(start);
        d->Sheet().SetActivePage(5);
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d->Sheet().AttributesPage().m_hWnd, CSIDC_ATTR_LOCKED)));
        EXPECT_FALSE(Shown(*d, CSIDC_STYLE_NAME));
        d->Toggle();
        EXPECT_TRUE(CSFormatAndStyleDialog::Expanded());
        ::SendMessageW(d->m_hWnd, WM_COMMAND, IDOK, 0);
        d->DestroyWindow();
    }
    EXPECT_EQ(CSCellFormatDialog::LastPageIndex(), 5);
    m_wb->UnProtect(u"");
    auto again = Open(start);
    EXPECT_TRUE(Shown(*again, CSIDC_STYLE_NAME));
    EXPECT_EQ(again->Sheet().GetActiveIndex(), 0) << "the caller's page, not the one it closed on";
    again->DestroyWindow();
    // A sheet run on its own (conditional formats) opens where the last one closed.
    CSCellFormatDialog alone(0, nullptr, nullptr, CSPAGE_ALL);
    alone.LoadFormat(0, start, CCCellValue());
    ASSERT_TRUE(alone.Create());
    EXPECT_EQ(alone.GetActiveIndex(), 5);
    alone.DestroyWindow();
}

// The dialog's own OK and Cancel answer for the sheet inside it: the sheet shows no buttons of
// its own, they lie below it within the dialog, and a Cancel that reaches the sheet goes to the
// dialog instead of ending the sheet alone (which left an empty dialog).
TEST_F(FormatAndStyle, TheDialogsButtonsServeTheSheetAndItsCancelEndsTheDialog)
{
    const CSFormat start;
    auto d = Open(start);
    HWND sheet = d->Sheet().m_hWnd;
    ASSERT_NE(sheet, nullptr);
    for (int id : {IDOK, IDCANCEL}) {
        if (HWND own = ::GetDlgItem(sheet, id)) {
            EXPECT_FALSE(::IsWindowVisible(own)) << "the sheet's own button " << id;
        }
    }
    RECT sheetBox{}, client{};
    ::GetWindowRect(sheet, &sheetBox);
    ::GetClientRect(d->m_hWnd, &client);
    for (int id : {IDOK, IDCANCEL, int(CSIDC_STYLE_TOGGLE)}) {
        RECT r{};
        ::GetWindowRect(::GetDlgItem(d->m_hWnd, id), &r);
        EXPECT_GE(r.top, sheetBox.bottom) << id << " lies under the sheet";
        POINT bottom{r.left, r.bottom};
        ::ScreenToClient(d->m_hWnd, &bottom);
        EXPECT_LE(bottom.y, client.bottom) << id << " lies inside the dialog";
    }
    ::SendMessageW(sheet, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_TRUE(::IsWindow(sheet)) << "the sheet stays with its dialog";
    MSG m{};
    bool toDialog = false;
    while (::PeekMessageW(&m, d->m_hWnd, 0, 0, PM_REMOVE))
        toDialog = toDialog || (m.message == WM_COMMAND && LOWORD(m.wParam) == IDCANCEL);
    EXPECT_TRUE(toDialog) << "the dialog is cancelled";
    d->DestroyWindow();
}

// The dialog opens with the keyboard in the first page (its category list, not the style
// toggle below the sheet), and Ctrl+Page Down or Ctrl+Tab turn the pages from the dialog's own
// buttons as from inside the sheet.
TEST_F(FormatAndStyle, TheKeyboardStartsInThePageAndTurnsThePagesFromAnywhere)
{
    auto d = Open(CSFormat());
    d->ShowWindow(SW_SHOW);
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(d->Sheet().NumberPage().m_hWnd, 1027));
    TestInputResetForTesting();
    TestInputKey(VK_CONTROL, TRUE);
    TestPumpMessages(); // the key state follows the messages taken
    struct Step {
        int from; // a control of the dialog
        UINT key;
        int page; // after the key
    };
    const Step steps[] = {{IDOK, VK_NEXT, 1}, {CSIDC_STYLE_TOGGLE, VK_TAB, 2}, {IDCANCEL, VK_PRIOR, 1}};
    for (const Step& s : steps) {
        MSG m{::GetDlgItem(d->m_hWnd, s.from), WM_KEYDOWN, s.key, 0, 0, {}};
        EXPECT_TRUE(d->PreTranslateMessage(&m));
        EXPECT_EQ(d->Sheet().GetActiveIndex(), s.page);
    }
    TestInputResetForTesting();
    d->DestroyWindow();
}
