// The print job information, the print dialog's scope and preview button, and the print
// preview in place of the sheet window: page ratios, the commands' states, zooming by clicks
// and the pages painted on screen.
#include "apps/qvcalc/printing/PrintInfo.h"
#include "apps/qvcalc/printing/PrintPreviewView.h"
#include "apps/qvcalc/printing/PrintSetupDialog.h"
#include "apps/qvcalc/printing/PrintingDialog.h"
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/print/PrintViewOptions.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/ToolBar.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Utf.h"

#include <array>
#include <climits>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace {

using viewtest::ViewTest;

bool HavePoppler() { return access("/usr/bin/pdfinfo", X_OK) == 0; }

// Returns what the command writes to its standard output, read to the end. The result is empty if
// the command can't be started, and the exit status is not looked at.
std::string Output(const std::string& cmd)
{
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Starts each test with default printer options and no scripted answers. The helpers fill the
// active sheet to a wanted page count and open the preview through the window's command.
class Preview : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        CSPrinterOptions::Get().Reset();
        HeadlessScriptSetForTesting({});
    }
    void TearDown() override
    {
        // A test that stopped early may leave the preview open. It is closed before the base class
        // takes down the view that it stands in for.
        if (CSPrintPreviewView* p = view->GetPreviewView())
            p->RunCommand(CSID_PREVIEW_CLOSE);
        HeadlessScriptSetForTesting({});
        CSPrinterOptions::Get().Reset();
        ViewTest::TearDown();
    }
    // Fills column 0 from row first up to, but not including, row last. The text counts from 1, so
    // row 0 reads "Row 1".
    void FillRows(CSDoc& s, int first, int last)
    {
        for (int r = first; r < last; ++r)
            s.SetCellText(0, r, u"Row " + qvwin::FromUtf8(std::to_string(r + 1)));
    }
    // Enough rows on the active sheet for `pages` pages of the active-sheet scope.
    void FillPages(size_t pages)
    {
        // Pages are counted by the view's own pagination, so the tests need not know how many rows
        // fit on a page. Rows are added ten at a time until the count is reached, and the limit of
        // 2000 ends the loop if pages never grow.
        int rows = 0;
        while (view->PaginateJob(1).size() < pages) {
            FillRows(sheet(), rows, rows + 10);
            rows += 10;
            ASSERT_LT(rows, 2000);
        }
        // Fails if a step of ten rows jumped past the wanted count. A failed ASSERT leaves only
        // this helper; the calling test goes on.
        ASSERT_EQ(view->PaginateJob(1).size(), pages);
    }
    CSPrintPreviewView* OpenPreview()
    {
        ::SendMessageW(hwnd(), WM_COMMAND, 57609, 0);
        // SendMessage returns after the command has been handled, so the result can be read at
        // once. It is null when no preview stayed open, as with an empty sheet.
        return view->GetPreviewView();
    }
};

} // namespace

TEST(PrintInfo, PagesNameTheirSheetsAndTheCurrentPageMustBeListed)
{
    CSPrintInfo info;
    // A new job runs from page 1 to 0xFFFF, the range before any page is listed, with scope 1
    // chosen.
    EXPECT_EQ(info.GetMinPage(), 1u);
    EXPECT_EQ(info.GetMaxPage(), 0xFFFFu);
    EXPECT_EQ(info.m_nCurPage, 1u);
    EXPECT_TRUE(info.m_bContinuePrinting);
    EXPECT_EQ(info.GetPrintDlg()->m_nPrintScope, 1);
    info.AddPage(1, 0);
    info.AddPage(5, 3);
    // One DWORD holds both numbers: the page within its sheet in the low bits and the sheet index
    // from bit 24. Page 5 of sheet 3 is 0x03000005.
    EXPECT_EQ(info.Pages()[1], 5u | 3u << 24);
    // The current page counts from 1, so 2 means the second entry of the list.
    info.m_nCurPage = 2;
    EXPECT_EQ(info.GetCurrentSheet(), 3);
    EXPECT_EQ(info.GetCurrentSheetPage(), 5);
    // With two pages listed, 0 lies just before the valid range and 3 just after it. Both must
    // throw rather than read outside the list.
    for (UINT page : {0u, 3u}) {
        info.m_nCurPage = page;
        bool thrown = false;
        try {
            info.GetCurrentSheet();
        } catch (CInvalidArgException* e) {
            // MFC exceptions are thrown as pointers, and the handler that ends them must call
            // Delete.
            e->Delete();
            thrown = true;
        }
        EXPECT_TRUE(thrown) << page;
    }
    info.ClearPages();
    EXPECT_TRUE(info.Pages().empty());
}

// Ratios are held as a CSize used as a fraction, cx over cy, so no rounding enters before a length
// is scaled.
TEST(PreviewRatios, FitAndZoomStates)
{
    struct Case {
        CSize area, page;
        CSize fit;
    };
    // Height decides unless the width then overflows the area.
    const Case fits[] = {
        {{400, 300}, {794, 1123}, {300, 1123}},
        {{200, 600}, {794, 1123}, {200, 794}},
        {{2000, 2000}, {100, 100}, {2000, 100}},
    };
    // In the first case 300/1123 makes the page about 212 wide, which fits in 400, so the height
    // decides. In the second, 600/1123 would make it about 424 wide in an area of 200, so the
    // ratio becomes 200/794. In the third both sides fit exactly and the height's ratio stands.
    for (const Case& c : fits) {
        const CSize f = CSPrintPreviewView::FitRatio(c.area, c.page);
        EXPECT_EQ(f.cx, c.fit.cx);
        EXPECT_EQ(f.cy, c.fit.cy);
    }
    struct Zoom {
        int state;
        CSize fit, scale;
    };
    const Zoom zooms[] = {
        {0, {300, 1123}, {300, 1123}},  {1, {300, 1123}, {711, 1123}}, {2, {300, 1123}, {1, 1}},
        {1, {3, 2}, {3, 2}},            {2, {3, 2}, {4, 2}},
    };
    // For a page shown smaller than full size, state 1 lies halfway to 1:1: (300 + 1123) / 2 =
    // 711, the half dropped, over 1123. State 2 is 1:1. A page whose fit is already enlarged, 3/2,
    // keeps that ratio in state 1 and grows to 4/2 in state 2, so zooming in never makes it
    // smaller.
    for (const Zoom& z : zooms) {
        const CSize s = CSPrintPreviewView::ScaleRatio(z.state, z.fit);
        EXPECT_EQ(s.cx, z.scale.cx) << z.state;
        EXPECT_EQ(s.cy, z.scale.cy) << z.state;
    }
}

TEST_F(Preview, OnePageDisablesPagingAndTheTwoPageButton)
{
    FillPages(1);
    CSPrintPreviewView* p = OpenPreview();
    ASSERT_NE(p, nullptr);
    // The preview takes the sheet window's place in the frame; the sheet window is hidden, not
    // destroyed.
    EXPECT_FALSE(::IsWindowVisible(hwnd()));
    EXPECT_EQ(p->GetPagesShown(), 1u);
    // There is no second page to put beside the first, so the two-page button is off as well as
    // both paging buttons.
    EXPECT_FALSE(p->IsCommandEnabled(CSID_PREVIEW_NUMPAGE));
    EXPECT_FALSE(p->IsCommandEnabled(CSID_PREVIEW_NEXT));
    EXPECT_FALSE(p->IsCommandEnabled(CSID_PREVIEW_PREV));
    EXPECT_TRUE(p->IsCommandEnabled(CSID_PREVIEW_ZOOMIN));
    EXPECT_FALSE(p->IsCommandEnabled(CSID_PREVIEW_ZOOMOUT));
    EXPECT_EQ(p->NumPageTextId(), 61506u);
    EXPECT_TRUE(p->RunCommand(CSID_PREVIEW_CLOSE));
    EXPECT_EQ(view->GetPreviewView(), nullptr);
    EXPECT_TRUE(::IsWindowVisible(hwnd()));
    // The frame lays out the window with this id as its main pane. The sheet window must have it
    // back after the preview closes, or the frame would not size it.
    EXPECT_EQ(::GetDlgCtrlID(hwnd()), int(AFX_IDW_PANE_FIRST));
    // Updates of the sheet's views must be on again too, or later edits would not show.
    EXPECT_TRUE(sheet().IsViewUpdateEnabled());
}

TEST_F(Preview, FivePagesShowTwoAndTheLastPairEndsPaging)
{
    FillPages(5);
    CSPrintPreviewView* p = OpenPreview();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetPagesShown(), 2u);
    // The button's text goes with the number of pages shown: 61505 while two are shown, 61506
    // while one is.
    EXPECT_EQ(p->NumPageTextId(), 61505u);
    EXPECT_TRUE(p->IsCommandEnabled(CSID_PREVIEW_NUMPAGE));
    EXPECT_FALSE(p->IsCommandEnabled(CSID_PREVIEW_PREV));
    EXPECT_TRUE(p->RunCommand(CSID_PREVIEW_NEXT));
    // Next moves on by one page even when two are shown, so pages 1 and 2 give way to 2 and 3.
    EXPECT_EQ(p->GetCurrentPage(), 2u);
    p->SetCurrentPage(4, TRUE);
    // Pages 4 and 5 are on screen, so the last page is already visible and there is nothing to go
    // on to.
    EXPECT_FALSE(p->IsCommandEnabled(CSID_PREVIEW_NEXT));
    EXPECT_TRUE(p->IsCommandEnabled(CSID_PREVIEW_PREV));
    p->SetCurrentPage(9, TRUE);
    // A number past the end is pulled back to the last page.
    EXPECT_EQ(p->GetCurrentPage(), 5u);
    // One page at a time: page 4 may go on to 5.
    p->SetCurrentPage(4, TRUE);
    EXPECT_TRUE(p->RunCommand(CSID_PREVIEW_NUMPAGE));
    EXPECT_EQ(p->GetPagesShown(), 1u);
    EXPECT_TRUE(p->IsCommandEnabled(CSID_PREVIEW_NEXT));
}

TEST_F(Preview, ThreeClicksOnAPageZoomInAndBackOut)
{
    FillPages(3);
    CSPrintPreviewView* p = OpenPreview();
    ASSERT_NE(p, nullptr);
    ::UpdateWindow(p->m_hWnd);
    // PageRect takes the position on screen, counted from 0, not the page number. Position 1 is
    // the right-hand page, here page 2.
    const CRect second = p->PageRect(1);
    ASSERT_FALSE(second.IsRectEmpty());
    p->ClickAt(second.CenterPoint());
    EXPECT_EQ(p->GetZoomState(), 1);
    // A zoomed preview shows a single page whatever was shown before, and the button that changes
    // the number is off until it is zoomed out.
    EXPECT_EQ(p->GetPagesShown(), 1u);
    EXPECT_EQ(p->GetCurrentPage(), 2u); // the clicked page
    EXPECT_FALSE(p->IsCommandEnabled(CSID_PREVIEW_NUMPAGE));
    ::UpdateWindow(p->m_hWnd);
    CRect r = p->PageRect(0);
    CPoint inside = r.CenterPoint();
    // PageRect doesn't take the scrolling into account, while ClickAt expects a point in the
    // window. The scroll position is therefore subtracted: a page point at y = 500 with the view
    // scrolled by 200 is clicked at 300.
    inside.Offset(-p->GetDeviceScrollPosition().x, -p->GetDeviceScrollPosition().y);
    p->ClickAt(inside);
    EXPECT_EQ(p->GetZoomState(), 2);
    EXPECT_FALSE(p->IsCommandEnabled(CSID_PREVIEW_ZOOMIN));
    ::UpdateWindow(p->m_hWnd);
    r = p->PageRect(0);
    // A point near the corner will do, since any point on the page counts as a click on it.
    inside = CPoint(r.left + 20, r.top + 20);
    inside.Offset(-p->GetDeviceScrollPosition().x, -p->GetDeviceScrollPosition().y);
    p->ClickAt(inside);
    // The states run 0, 1, 2 and back to 0. The two pages shown before the zoom come back with it.
    EXPECT_EQ(p->GetZoomState(), 0);
    EXPECT_EQ(p->GetPagesShown(), 2u);
    // A click beside the pages changes nothing.
    p->ClickAt(CPoint(1, 1));
    EXPECT_EQ(p->GetZoomState(), 0);
}

TEST_F(Preview, PagesPaintWhiteWithTheirCellsOnTheWorkspace)
{
    FillPages(2);
    CSPrintPreviewView* p = OpenPreview();
    ASSERT_NE(p, nullptr);
    const std::string path = TempPath("preview.png");
    // The window is saved to a file and loaded again as a bitmap, so the checks below read the
    // pixels that were really painted.
    ASSERT_TRUE(UserSaveWindowPng(p->m_hWnd, path.c_str()));
    HBITMAP bm = GdiLoadBitmapPng(path.c_str());
    ASSERT_NE(bm, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    // The bitmap that came with the DC is kept and selected back at the end, because GDI does not
    // delete a bitmap while it is selected into a DC.
    HGDIOBJ old = SelectObject(dc, bm);
    const CRect first = p->PageRect(0), second = p->PageRect(1);
    ASSERT_FALSE(first.IsRectEmpty());
    ASSERT_FALSE(second.IsRectEmpty());
    EXPECT_LT(first.right, second.left);
    // Two pages of A4 proportions side by side, each within its half.
    EXPECT_NEAR(double(first.Height() - 3) / (first.Width() - 3), 1123.0 / 794.0, 0.05);
    EXPECT_EQ(GetPixel(dc, 1, 1), GetSysColor(COLOR_APPWORKSPACE));
    // Six pixels in from the corner is clear of the 3 extra pixels that the rectangle has beyond
    // the page on the right and bottom.
    EXPECT_EQ(GetPixel(dc, first.right - 6, first.bottom - 6), RGB(255, 255, 255));
    // "Row 1" near the page's top left corner leaves ink.
    int ink = 0;
    // The search covers the left half of the page from 1/20 to 1/5 of its height. On a page 400
    // pixels high that is the rows from 20 up to 80 below its top.
    const int w = first.Width() - 3, h = first.Height() - 3;
    for (int y = first.top + h / 20; y < first.top + h / 5; ++y)
        for (int x = first.left + 2; x < first.left + w / 2; ++x) {
            // A pixel counts as ink when its three channels add up to less than 600, an average
            // below 200. Pale smoothing at the edges of letters is left out: a grey of 210 adds up
            // to 630.
            const COLORREF c = GetPixel(dc, x, y);
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 200)
                ++ink;
        }
    EXPECT_GT(ink, 5);
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    std::remove(path.c_str());
}

TEST_F(Preview, ACellShowsOnThePageWhereThePrinterPutsItAtThePagesScale)
{
    FillPages(1);
    CSFormat f;
    // The background is a palette index, not a colour. The expected pixel colour below is looked
    // up from the same index.
    f.Record().SetBackground(6);
    // The cell in column 1 and row 1 is empty, so its fill is not broken up by text.
    sheet().ApplyFormatToRange(CSRange{1, 1, 1, 1}, f, nullptr);
    CSPrintPreviewView* p = OpenPreview();
    ASSERT_NE(p, nullptr);
    const std::string path = TempPath("preview-cell.png");
    ASSERT_TRUE(UserSaveWindowPng(p->m_hWnd, path.c_str()));
    HBITMAP bm = GdiLoadBitmapPng(path.c_str());
    ASSERT_NE(bm, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    const CRect page = p->PageRect(0);
    ASSERT_FALSE(page.IsRectEmpty());
    // The fill's pixels, in the page's colour exactly (drawn, not stretched from a copy).
    const COLORREF fill = PaletteIndexToRGB(6);
    // The box starts inside out, so the first matching pixel sets all four edges.
    CRect shown(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int y = page.top; y < page.bottom; ++y)
        for (int x = page.left; x < page.right; ++x)
            if ((GetPixel(dc, x, y) & 0xFFFFFF) == fill) {
                shown.left = std::min<int>(shown.left, x);
                shown.top = std::min<int>(shown.top, y);
                // Right and bottom are one past the last pixel, so that Width and Height count
                // pixels: a single match at x = 40 gives 40 to 41, a width of 1.
                shown.right = std::max<int>(shown.right, x + 1);
                shown.bottom = std::max<int>(shown.bottom, y + 1);
            }
    // Still inside out if no pixel matched, in which case the sizes below would mean nothing.
    ASSERT_LT(shown.left, shown.right);
    // The page is 794 pixels wide at 96 dots per inch; the cell keeps its share of it.
    const double scale = double(page.Width() - 3) / 794.0;
    // On a rectangle 400 pixels wide the scale is 397 / 794 = 0.5, so a column of 64 pixels should
    // show as 32. Two pixels are allowed for rounding at the edges.
    EXPECT_NEAR(shown.Width(), sheet().GetColumnWidth(1) * scale, 2.0);
    EXPECT_NEAR(shown.Height(), sheet().GetRowHeight(1) * scale, 2.0);
    // Column 0 and row 0 come first, so the fill can't start at the page's edge.
    EXPECT_GT(shown.left, page.left);
    EXPECT_GT(shown.top, page.top);
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    std::remove(path.c_str());
}

TEST_F(Preview, AnEmptySheetHasNoPreview)
{
    EXPECT_EQ(OpenPreview(), nullptr);
    EXPECT_TRUE(::IsWindowVisible(hwnd()));
    // Taking the log after the command lets the test tell a preview that closed quietly from one
    // that put up message 61705. Both would leave no preview open.
    const auto log = HeadlessLogTakeForTesting();
    bool reported = false;
    for (const auto& line : log)
        reported = reported || line.find(u"#61705") != std::u16string::npos;
    EXPECT_FALSE(reported); // the preview started and closed again at once
}

TEST_F(Preview, ThePrintDialogsPreviewButtonKeepsScopeAndPageList)
{
    FillRows(sheet(), 0, 3);
    book->GetSheet(2)->SetCellText(0, 0, u"Third sheet");
    // The script ticks the workbook choice and then closes the print dialog with its preview
    // button instead of OK.
    HeadlessScriptSetForTesting({{u"Print", CSIDC_PRINT_PREVIEW_BUTTON, {{CSIDC_PRINT_WORKBOOK, u"1"}}}});
    ::SendMessageW(hwnd(), WM_COMMAND, 57607, 0);
    // The command only leaves the job information waiting in the view. The preview opens when the
    // queued messages are handled, so the pending state has to be checked before the pump.
    ASSERT_NE(view->GetPendingPrintInfo(), nullptr);
    EXPECT_EQ(view->GetPendingPrintInfo()->GetPrintDlg()->m_nClosingAction, 3);
    TestPumpMessages();
    CSPrintPreviewView* p = view->GetPreviewView();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(view->GetPendingPrintInfo(), nullptr); // taken over
    ASSERT_NE(p->GetPrintInfo(), nullptr);
    // The empty second sheet has no pages.
    EXPECT_EQ(p->GetPrintInfo()->Pages(), (std::vector<DWORD>{1u, 1u | 2u << 24}));
    EXPECT_EQ(p->GetPrintInfo()->GetPrintDlg()->m_nPrintScope, 2);
    EXPECT_EQ(p->GetPagesShown(), 2u);
    EXPECT_TRUE(p->RunCommand(CSID_PREVIEW_CLOSE));
    // Showing a page of the third sheet must not leave that sheet active once the preview is
    // closed.
    EXPECT_EQ(book->GetActiveSheetIndex(), 0);
}

TEST_F(Preview, TheScopeChosenInThePrintDialogPrintsTheWorkbook)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    FillRows(sheet(), 0, 3);
    book->GetSheet(2)->SetCellText(0, 0, u"Third sheet");
    const std::string pdf = TempPath("scope.pdf");
    // Removed first, so that a file left by an earlier run can't pass for this job's output.
    std::remove(pdf.c_str());
    // The answers are given in the order in which the dialogs appear: the print dialog first, then
    // the file name that printing to a file asks for.
    HeadlessScriptSetForTesting({{u"Print", IDOK, {{CSIDC_PRINT_WORKBOOK, u"1"}, {QV_PD_TOFILE, u"1"}}},
                                 {u"Print to File", IDOK, {{0, qvwin::FromUtf8(pdf)}}}});
    ::SendMessageW(hwnd(), WM_COMMAND, 57607, 0);
    const std::string info = Output("/usr/bin/pdfinfo '" + pdf + "'");
    // One page from the first sheet and one from the third; the empty second sheet adds none. The
    // line end in the pattern keeps a count such as 20 from matching.
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(Pages:\s+2\n)"))) << info;
    EXPECT_NE(Output("/usr/bin/pdftotext -f 2 -l 2 '" + pdf + "' -").find("Third sheet"), std::string::npos);
    std::remove(pdf.c_str());
}

TEST_F(Preview, OkWithoutAPrinterDoesNothing)
{
    CSPrintDlg dlg;
    ASSERT_TRUE(dlg.Create(CSIDD_PRINT, nullptr));
    EXPECT_EQ(dlg.IsDlgButtonChecked(CSIDC_PRINT_ACTIVE_SHEETS), UINT(BST_CHECKED));
    // The workbook button is checked on screen only. The member follows when OK is accepted, which
    // is how the test tells a refused OK from an accepted one.
    dlg.CheckRadioButton(CSIDC_PRINT_SELECTION, CSIDC_PRINT_WORKBOOK, CSIDC_PRINT_WORKBOOK);
    ::SendMessageW(::GetDlgItem(dlg.m_hWnd, CSIDC_PRINT_PRINTER), CB_SETCURSEL, WPARAM(-1), 0);
    ::SendMessageW(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // With no printer selected, OK neither takes over the scope nor closes the dialog, so the same
    // window can be used again below.
    EXPECT_EQ(dlg.m_nPrintScope, 1); // not accepted
    ::SendMessageW(::GetDlgItem(dlg.m_hWnd, CSIDC_PRINT_PRINTER), CB_SETCURSEL, 0, 0);
    ::SendMessageW(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(dlg.m_nPrintScope, 2);
    dlg.DestroyWindow();
}

namespace {

// Needs only the script cleared afterwards; these tests don't open a preview.
class PrintSetup : public ViewTest {
protected:
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        ViewTest::TearDown();
    }
};

} // namespace

TEST_F(PrintSetup, TheChoiceGoesIntoTheSheetsScaling)
{
    struct Case {
        int choice, percent;
        int mode;
    };
    // Choice 1, fit to pages, is stored as mode 2. Choice 0, a percentage, is stored as mode 1, or
    // as mode 0 when it is 100, since nothing is then scaled.
    const Case cases[] = {{1, 100, 2}, {0, 50, 1}, {0, 100, 0}};
    for (const Case& c : cases) {
        // Cleared in each round, so that the later check proves that this very ApplyTo marked the
        // book.
        book->SetModifiedFlag(FALSE);
        CSPrintSetupDialog d;
        d.m_nScaling = c.choice;
        d.m_nPercent = c.percent;
        d.m_nPagesWide = 2;
        d.m_nPagesTall = 3;
        d.ApplyTo(sheet());
        const std::array<int, 5> s = sheet().GetScaling();
        EXPECT_EQ(s[1], c.mode) << c.choice << " " << c.percent;
        // The percentage and both page counts are stored whatever the mode, so a choice that is
        // not in use keeps its numbers for later.
        EXPECT_EQ(s[2], c.percent);
        EXPECT_EQ(s[3], 2);
        EXPECT_EQ(s[4], 3);
        EXPECT_TRUE(book->IsModified());
        CSPrintSetupDialog back;
        back.LoadFrom(sheet());
        // Modes 0 and 1 both read back as choice 0, so the dialog's choice survives the trip
        // although the stored mode has one value more.
        EXPECT_EQ(back.m_nScaling, c.choice);
        EXPECT_EQ(back.m_nPagesWide, 2);
        EXPECT_EQ(back.m_nPagesTall, 3);
    }
}

TEST_F(PrintSetup, TheDialogTakesPagesAndPullsTypedValuesIntoRange)
{
    CSPrintSetupDialog fit;
    HeadlessScriptSetForTesting({{u"#11329", IDOK, {{CSIDC_SETUP_FIT, u"1"}, {CSIDC_SETUP_WIDE, u"2"}, {CSIDC_SETUP_TALL, u"3"}}}});
    ASSERT_EQ(fit.DoModal(), IDOK);
    EXPECT_EQ(fit.m_nScaling, 1);
    EXPECT_EQ(fit.m_nPagesWide, 2);
    EXPECT_EQ(fit.m_nPagesTall, 3);
    EXPECT_NE(fit.m_pd.hDevNames, nullptr);
    // The handles are still held in m_pd after the dialog has closed, and the test has to free
    // them.
    GlobalFree(fit.m_pd.hDevNames);
    GlobalFree(fit.m_pd.hDevMode);
    // The spin edits take typed numbers into their bounds before the data exchange reads them.
    struct Case {
        int id;
        const char16_t* typed;
        int percent, tall;
    } cases[] = {{CSIDC_SETUP_PERCENT, u"0", 1, 1}, {CSIDC_SETUP_PERCENT, u"101", 100, 1}, {CSIDC_SETUP_TALL, u"0", 100, 1}};
    // Each case also checks the value that was not typed: a tall count of 0 is raised to 1 while
    // the percentage stays at its default of 100.
    for (const Case& c : cases) {
        CSPrintSetupDialog d;
        HeadlessScriptSetForTesting({{u"#11329", IDOK, {{c.id, c.typed}}}});
        ASSERT_EQ(d.DoModal(), IDOK) << qvwin::ToUtf8(c.typed);
        EXPECT_EQ(d.m_nPercent, c.percent) << qvwin::ToUtf8(c.typed);
        EXPECT_EQ(d.m_nPagesTall, c.tall) << qvwin::ToUtf8(c.typed);
        GlobalFree(d.m_pd.hDevNames);
        GlobalFree(d.m_pd.hDevMode);
    }
}

TEST_F(PrintSetup, ScrollMessagesStepTheSpinEditsWithinTheirBounds)
{
    CSPrintSetupDialog d;
    d.m_nPercent = 100;
    d.m_nPagesWide = 2;
    ASSERT_TRUE(d.Create(CSIDD_PRINT_SETUP, nullptr));
    // The percentage can shrink a sheet but not enlarge it, while the page counts have no limit
    // short of the largest int.
    EXPECT_EQ(d.GetPercentEdit().GetMaximum(), 100u);
    EXPECT_EQ(d.GetTallEdit().GetMaximum(), DWORD(INT_MAX));
    // The message carries the edit's own window handle, which tells the dialog which of its three
    // edits to step.
    auto scroll = [&](UINT id, UINT code) {
        ::SendMessageW(d.m_hWnd, WM_VSCROLL, MAKEWPARAM(code, 0), LPARAM(::GetDlgItem(d.m_hWnd, int(id))));
    };
    auto shown = [&](UINT id) {
        CString text;
        d.GetDlgItemText(int(id), text);
        return std::u16string(text.GetString());
    };
    // A line up raises the number and a line down lowers it. At 100 the step up has no effect, and
    // the step down then gives 99.
    scroll(CSIDC_SETUP_PERCENT, SB_LINEUP);
    EXPECT_EQ(shown(CSIDC_SETUP_PERCENT), u"100") << "at the limit";
    scroll(CSIDC_SETUP_PERCENT, SB_LINEDOWN);
    EXPECT_EQ(shown(CSIDC_SETUP_PERCENT), u"99");
    scroll(CSIDC_SETUP_WIDE, SB_LINEUP);
    EXPECT_EQ(shown(CSIDC_SETUP_WIDE), u"3");
    scroll(CSIDC_SETUP_TALL, SB_LINEDOWN);
    EXPECT_EQ(shown(CSIDC_SETUP_TALL), u"1") << "not below 1";
    // Scrolling changes only the text of the edits. The members follow with this exchange.
    ASSERT_TRUE(d.UpdateData(TRUE));
    EXPECT_EQ(d.m_nPercent, 99);
    EXPECT_EQ(d.m_nPagesWide, 3);
    d.DestroyWindow();
}

TEST_F(Preview, CancelInThePrintingBoxStopsAJobAndLeavesTheNextOneAlone)
{
    {
        // The box lives in an inner scope, so it is gone before the real job starts and opens its
        // own.
        CSPrintingDialog box(nullptr);
        ASSERT_NE(box.m_hWnd, nullptr);
        EXPECT_FALSE(CSPrintingDialog::UserAbort());
        // TRUE lets the job go on and FALSE stops it. GDI calls this procedure during printing,
        // with no object to pass, so the answer has to come from state shared by the whole class.
        EXPECT_TRUE(CSPrintingDialog::AbortProc(nullptr, 0));
        ::SendMessageW(box.m_hWnd, WM_COMMAND, IDCANCEL, 0);
        EXPECT_TRUE(CSPrintingDialog::UserAbort());
        EXPECT_FALSE(CSPrintingDialog::AbortProc(nullptr, 0));
    }
    FillRows(sheet(), 0, 3);
    const std::string pdf = TempPath("after-cancel.pdf");
    std::remove(pdf.c_str());
    // The counter is static and runs on from test to test, so only the difference counts.
    const int jobs = CSView::s_nJobsPrinted;
    HeadlessScriptSetForTesting({{u"Print", IDOK, {{QV_PD_TOFILE, u"1"}}}, {u"Print to File", IDOK, {{0, qvwin::FromUtf8(pdf)}}}});
    ::SendMessageW(hwnd(), WM_COMMAND, 57607, 0);
    EXPECT_EQ(CSView::s_nJobsPrinted, jobs + 1);
    // The cancel above must not carry over: a flag still set when the next job began would stop it
    // at its first check.
    EXPECT_FALSE(CSPrintingDialog::UserAbort());
    EXPECT_EQ(access(pdf.c_str(), F_OK), 0);
    std::remove(pdf.c_str());
}

// The time is passed in, so the test can sit exactly on the edges of the interval without waiting.
TEST_F(Preview, ThePrintingBoxShowsAPageNumberAtMostEveryTenthOfASecond)
{
    CSPrintingDialog box(nullptr);
    ASSERT_NE(box.m_hWnd, nullptr);
    auto shown = [&] {
        CString text;
        box.GetDlgItemText(CSIDC_PRINTING_PAGE, text);
        return std::u16string(text.GetString());
    };
    const ULONGLONG t = 5000, step = CSPrintingDialog::kPageNumberMs;
    struct Case {
        UINT page;
        ULONGLONG at;
        // Tells whether the call puts up its number, while the text beside it is what the box must
        // show afterwards. A number that came too soon is dropped, not queued, so page 3 never
        // appears.
        bool showsIt;
        std::u16string_view then;
    };
    const Case cases[] = {
        {1, t, true, u"Page 1"},               // the first number shows whenever it comes
        {2, t + 1, false, u"Page 1"},          // the next one, too soon, waits
        {3, t + step - 1, false, u"Page 1"},
        {4, t + step, true, u"Page 4"},        // the interval over, the page printed now shows
        {5, t + step + 10, false, u"Page 4"},
        {6, t + 5 * step, true, u"Page 6"},    // a slow page shows at once
    };
    for (const Case& c : cases) {
        // The interval runs from the last number shown, not from the last call. Page 5 comes only
        // 10 ms after page 4 was shown and waits, although page 1 is long past.
        EXPECT_EQ(box.ShowPageNumber(u"Page %d", c.page, c.at), c.showsIt ? TRUE : FALSE) << c.page;
        EXPECT_EQ(shown(), c.then) << c.page;
    }
    box.DestroyWindow();
    EXPECT_FALSE(box.ShowPageNumber(u"Page %d", 7, t + 10 * step)) << "a closed box shows nothing";
}

namespace {

// A command that has no button on the bar has index -1 and counts as not enabled.
bool ButtonEnabled(CToolBar& bar, UINT id)
{
    const int index = bar.CommandToIndex(id);
    return index >= 0 && (bar.GetButtonStyle(index) & TBBS_DISABLED) == 0;
}

} // namespace

TEST_F(Preview, TheToolBarFollowsThePreviewAndGoesWithIt)
{
    FillPages(5);
    CSPrintPreviewView* p = OpenPreview();
    ASSERT_NE(p, nullptr);
    CToolBar* bar = p->GetToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(::GetDlgCtrlID(bar->m_hWnd), int(CSID_PREVIEW_BAR));
    // The bar belongs to the frame, not to the preview, so its commands arrive at the frame. That
    // is why the test sends them there and expects the preview to carry them out.
    EXPECT_EQ(::GetParent(bar->m_hWnd), frame.m_hWnd);
    ASSERT_EQ(bar->GetCount(), 7);
    EXPECT_EQ(bar->GetItemID(0), UINT(CSID_PREVIEW_PRINT));
    EXPECT_EQ(bar->GetItemID(6), UINT(CSID_PREVIEW_CLOSE));
    const int numPage = bar->CommandToIndex(CSID_PREVIEW_NUMPAGE);
    EXPECT_EQ(std::u16string(bar->GetButtonText(numPage).GetString()), u"#61505");

    // The buttons take the commands' rules; one page shown offers two.
    ::UpdateWindow(p->m_hWnd);
    // The button states are read only after the preview has been sent a paint message, here and
    // after each later command.
    p->SendMessage(WM_PAINT);
    EXPECT_FALSE(ButtonEnabled(*bar, CSID_PREVIEW_PREV));
    EXPECT_TRUE(ButtonEnabled(*bar, CSID_PREVIEW_NEXT));
    EXPECT_FALSE(ButtonEnabled(*bar, CSID_PREVIEW_ZOOMOUT));
    ::SendMessageW(frame.m_hWnd, WM_COMMAND, CSID_PREVIEW_NUMPAGE, 0);
    EXPECT_EQ(p->GetPagesShown(), 1u);
    p->SendMessage(WM_PAINT);
    EXPECT_EQ(std::u16string(bar->GetButtonText(numPage).GetString()), u"#61506");
    ::SendMessageW(frame.m_hWnd, WM_COMMAND, CSID_PREVIEW_ZOOMIN, 0);
    p->SendMessage(WM_PAINT);
    EXPECT_TRUE(ButtonEnabled(*bar, CSID_PREVIEW_ZOOMOUT));

    // The status text names the page, or both pages shown.
    p->GetPrintInfo()->m_strPageDesc = u"Page %u\nPages %u-%u\n";
    // The description holds two formats parted by a line end. The first is used while one page is
    // shown, the second while two are.
    EXPECT_EQ(std::u16string(p->GetPageDescription().GetString()), u"Page 1");
    ::SendMessageW(frame.m_hWnd, WM_COMMAND, CSID_PREVIEW_ZOOMOUT, 0);
    ::SendMessageW(frame.m_hWnd, WM_COMMAND, CSID_PREVIEW_NUMPAGE, 0);
    // Zooming out had to come first, because the button for the number of pages is off while
    // zoomed. With two pages shown again, page 3 stands beside page 4.
    p->SetCurrentPage(3, TRUE);
    EXPECT_EQ(std::u16string(p->GetPageDescription().GetString()), u"Pages 3-4");

    // Close from the bar: the bar goes with the preview.
    const HWND barWindow = bar->m_hWnd;
    ::SendMessageW(frame.m_hWnd, WM_COMMAND, CSID_PREVIEW_CLOSE, 0);
    EXPECT_EQ(view->GetPreviewView(), nullptr);
    // The window handle was copied before the close, since the bar object must not be used once
    // the preview has gone.
    EXPECT_FALSE(::IsWindow(barWindow));
}
