// The chart sheet's view through the sheet window: a new chart sheet shows its chart at 90 % of
// the window, small resizes keep it, the chart commands and the right-click menu reach the chart's
// handler, one page prints fitted to the printable area, and the worksheet's view comes back.
#include "apps/qvcalc/drawing/FontHandler.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "apps/qvcalc/model/objects/SrvrItem.h"
#include "apps/qvcalc/model/print/PrintViewOptions.h"
#include "apps/qvcalc/printing/PrintInfo.h"
#include "apps/qvcalc/printing/PrintPreviewView.h"
#include "apps/qvcalc/views/ChartView.h"
#include "apps/qvcalc/views/tests/ViewTesting.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/Print.h"
#include "platform/user/Clipboard.h"
#include "platform/user/Menu.h"
#include "platform/user/TestInput.h"
#include "libs/qvo/objects/OleItem.h"
#include "libs/qvow/zoo/OleObject.h"
#include "platform/win/Utf.h"

#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Shows a chart sheet in the sheet window and follows it through resizing, commands, editing in
// place, rendering, printing and preview. The fixture makes the sheet with the window's own
// command from two numbers, so sheet 0 is the chart and sheet 1 holds the numbers. The chart
// handler's runner is replaced by RecordSheet, which notes the page asked for in g_pages. Print
// sends the sheet through scripted dialogs into a PDF, and the poppler programs turn that into
// page counts, text and grey pixels. TearDown takes back the runner, the script and the printer
// options, which are shared by all tests.
std::vector<int> g_pages;
// Keeps just the page number, in the order of the calls, so a test can check which page each
// command asked for and that no other call came between.
void RecordSheet(IQVChart*, HWND, int page) { g_pages.push_back(page); }

// True only when all three programs can be run from their full paths. The tests that look only at
// a PDF skip themselves without them.
bool HavePoppler()
{
    return access("/usr/bin/pdfinfo", X_OK) == 0 && access("/usr/bin/pdftotext", X_OK) == 0 &&
           access("/usr/bin/pdftoppm", X_OK) == 0;
}

// Runs a command through the shell and gives back its standard output. A program that cannot be
// run gives an empty text, on which the searches of the callers then fail.
std::string Output(const std::string& cmd)
{
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        // Read by count and not by line, because the page images of pdftoppm are binary and can
        // hold zero bytes.
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

class ChartView : public viewtest::ViewTest {
protected:
    static void SetUpTestSuite() { s_ready = drawtest::RegisterServers(); }
    static void TearDownTestSuite() { drawtest::UnregisterServers(); }
    void SetUp() override
    {
        ViewTest::SetUp();
        if (!s_ready)
            GTEST_SKIP() << "the servers are not built beside the tests";
        frame.SetActiveView(view, FALSE);
        g_pages.clear();
        HANDLER_chart::SetSheetRunnerForTesting(&RecordSheet);
        // A chart sheet made from two numbers, shown in the window.
        sheet().SetCellText(0, 0, u"1");
        sheet().SetCellText(0, 1, u"2");
        grid().SelectRange(RECT{0, 0, 0, 1});
        // The new chart sheet goes in front of the worksheet, so index 0 is the chart sheet from
        // here on and the numbers are on sheet 1.
        ASSERT_TRUE(view->OnCmdMsg(37041, CN_COMMAND, nullptr, nullptr));
        ASSERT_TRUE(book->GetSheet(0)->IsChartSheet());
        chart = view->GetChartView();
        ASSERT_NE(chart, nullptr) << "the window shows the chart sheet's view";
    }
    void TearDown() override
    {
        // A test that stops at a failed assertion can leave the preview open; it is closed before
        // the window goes.
        if (CSPrintPreviewView* p = view->GetPreviewView())
            p->RunCommand(CSID_PREVIEW_CLOSE);
        CSPrinterOptions::Get().Reset();
        HANDLER_chart::SetSheetRunnerForTesting(nullptr);
        HeadlessScriptSetForTesting({});
        ViewTest::TearDown();
    }
    // MoveWindow takes the outer size, so the difference between the outer and the client size is
    // added. With a client width of 500 in a window of 516, asking for 600 moves the window to
    // 616.
    void SizeClient(int w, int h)
    {
        RECT client{}, outer{};
        ::GetClientRect(hwnd(), &client);
        ::GetWindowRect(hwnd(), &outer);
        view->MoveWindow(0, 0, outer.right - outer.left + w - client.right, outer.bottom - outer.top + h - client.bottom, TRUE);
    }
    // Gives TRUE or FALSE as a handler enabled the command, and -1 when no handler took it or the
    // one that did never called Enable.
    int Update(UINT id)
    {
        // Overrides Enable to note the state, as there is no menu item or button behind this
        // update.
        struct Probe : CCmdUI {
            void Enable(BOOL on) override { enabled = on; }
            BOOL enabled = -1;
        } ui;
        ui.m_nID = id;
        return view->OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr) ? ui.enabled : -1;
    }

    // Prints through the print dialog into a file; the PDF's path.
    std::string Print(const std::string& name, std::vector<std::pair<int, std::u16string>> values = {})
    {
        const std::string pdf = TempPath(name);
        // A file left by an earlier run would otherwise be read as the result of this one.
        std::remove(pdf.c_str());
        // The caller's values go into the same dialog as the choice to print to a file; the second
        // dialog then gets the path.
        values.emplace_back(QV_PD_TOFILE, u"1");
        HeadlessScriptSetForTesting({{u"Print", IDOK, values}, {u"Print to File", IDOK, {{0, qvwin::FromUtf8(pdf)}}}});
        ::SendMessageW(hwnd(), WM_COMMAND, 57607, 0);
        // A dialog opened later must not meet answers that were meant for this job.
        HeadlessScriptSetForTesting({});
        return pdf;
    }
    // Dark pixels of a page at 10 dpi in greys.
    static int Ink(const std::string& pdf, int page)
    {
        const std::string n = std::to_string(page);
        const std::string pgm = Output("/usr/bin/pdftoppm -r 10 -gray -f " + n + " -l " + n + " '" + pdf + "'");
        // The image's header ends with the greatest grey value, 255, on a line of its own, and the
        // pixels begin 4 bytes after its start. Without a header there is no image, and the -1
        // fails any check for a least number of pixels.
        const size_t header = pgm.find("255\n");
        if (header == std::string::npos)
            return -1;
        int marked = 0;
        // The cast matters where char is signed: a white pixel, 255, would read as -1 and count as
        // dark.
        for (size_t i = header + 4; i < pgm.size(); ++i)
            marked += static_cast<unsigned char>(pgm[i]) < 200 ? 1 : 0;
        return marked;
    }
    static std::string PageText(const std::string& pdf, int page)
    {
        // First and last page are the same, so the text of other pages cannot satisfy a check; the
        // final dash sends the text to the standard output.
        const std::string n = std::to_string(page);
        return Output("/usr/bin/pdftotext -layout -f " + n + " -l " + n + " '" + pdf + "' -");
    }

    static inline bool s_ready = false;
    CSChartView* chart = nullptr;
};

// Compares edges in points with a hundredth to spare, as they come from divisions of pixel sizes.
void ExpectRect(const chartsheet::DRect& r, double l, double t, double rt, double b)
{
    EXPECT_NEAR(r.left, l, 0.01);
    EXPECT_NEAR(r.top, t, 0.01);
    EXPECT_NEAR(r.right, rt, 0.01);
    EXPECT_NEAR(r.bottom, b, 0.01);
}

TEST_F(ChartView, TheChartFillsNinetyPercentAndOnlyLargerResizesMoveIt)
{
    ASSERT_TRUE(chart->ChartObject());
    ASSERT_NE(chart->Chart(), nullptr);
    ASSERT_NE(chart->ChartHandler(), nullptr);
    // The handler must work on the same chart that the view shows, or commands would change
    // another one.
    EXPECT_EQ(chart->ChartHandler()->GetChart(), chart->Chart());
    // 500 x 300 pixels are 375 x 225 points.
    ExpectRect(chart->PageRect(), 0, 0, 375, 225);
    // 90 % leaves 5 % on each side: 18.75 of 375 points across and 11.25 of 225 down.
    ExpectRect(chart->ChartRectForTesting(), 18.75, 11.25, 356.25, 213.75);

    // 4 by 4 pixels (3 points each way, 4.2 together): the chart stays.
    SizeClient(504, 304);
    // The view's rectangle follows the window in pixels at once, although the chart inside it does
    // not move.
    ExpectRect(chart->ViewRect(), 0, 0, 504, 304);
    ExpectRect(chart->ChartRectForTesting(), 18.75, 11.25, 356.25, 213.75);
    // 100 pixels wider: back at 90 %, centred.
    SizeClient(600, 304);
    // 600 x 304 pixels are 450 x 228 points, so the margins are 22.5 and 11.4.
    ExpectRect(chart->ChartRectForTesting(), 22.5, 11.4, 427.5, 216.6);

    // Drawn inside its rectangle, nothing in the margin round it.
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 600, 304);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    RECT all{0, 0, 600, 304};
    HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
    ::FillRect(dc, &all, white);
    ::DeleteObject(white);
    chart->OnDraw(dc);
    // In pixels the chart reaches from 30 to 570 across and from about 15 to 289 down. A strip of
    // about 2 pixels on either side of that edge counts neither as inside nor as margin, so
    // rounding and the border line do not decide the test.
    int inside = 0, margin = 0;
    // Every second pixel in each direction is enough for the count and keeps the slow GetPixel
    // calls to a quarter.
    for (int y = 0; y < 304; y += 2)
        for (int x = 0; x < 600; x += 2) {
            if (::GetPixel(dc, x, y) == RGB(255, 255, 255))
                continue;
            if (x > 32 && x < 568 && y > 17 && y < 287)
                ++inside;
            else if (x < 28 || x > 572 || y < 13 || y > 291)
                ++margin;
        }
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    EXPECT_GT(inside, 100) << "the chart is drawn";
    EXPECT_EQ(margin, 0) << "nothing outside the 90 % rectangle";
}

TEST_F(ChartView, ChartCommandsAndTheRightClickMenuReachTheChartsHandler)
{
    // The command must be offered as enabled before it is run; running it then asks for page 23.
    EXPECT_EQ(Update(37179), TRUE);
    EXPECT_TRUE(view->OnCmdMsg(37179, CN_COMMAND, nullptr, nullptr));
    ASSERT_EQ(g_pages, std::vector<int>{23}) << "the legend page";
    // The menu's first submenu at the click; its choice runs through the window.
    TestPopupMenuChoose(37200);
    // The choice was set before the click, because the menu opens and waits for it while the
    // click's messages are handled.
    TestInputMouseAt(hwnd(), WM_RBUTTONDOWN, 200, 150);
    TestInputMouseAt(hwnd(), WM_RBUTTONUP, 200, 150);
    TestPumpMessages();
    EXPECT_EQ(g_pages, (std::vector<int>{23, 31})) << "the axes page";
    // Commands that are not the chart's go on to the window's own handlers.
    EXPECT_EQ(Update(37041), -1);
}

TEST_F(ChartView, ADoubleClickEditsTheChartInPlaceAndAClickEndsIt)
{
    qvo::TPtr<qvo::zoo::ole::I_ole_object> ole = qvo::query<qvo::zoo::ole::I_ole_object>(
        calcdraw::GetDrawingOleObject(qvo::query<qvo::I_base_object>(chart->ChartObject()), qvo::ctx::c_ctx::local()));
    ASSERT_TRUE(ole);
    qvo::zoo::ole::I_client_item* item = ole->client_item();
    ASSERT_NE(item, nullptr);
    const qvo::ctx::c_ctx c = qvo::ctx::c_ctx::local();
    // With the test clock the time between clicks is fixed: it stands still between the two
    // presses below, so they always make a double click.
    UserTestClockEnableForTesting(TRUE);
    // Moves well past any earlier click, so that the first press starts a new count.
    UserTestClockAdvanceForTesting(2000);
    TestInputMouseAt(hwnd(), WM_LBUTTONDOWN, 250, 150);
    TestInputMouseAt(hwnd(), WM_LBUTTONUP, 250, 150);
    TestInputMouseAt(hwnd(), WM_LBUTTONDOWN, 250, 150);
    TestInputMouseAt(hwnd(), WM_LBUTTONUP, 250, 150);
    TestPumpMessages();
    // Read at this point, because the next click is the one that ends the editing.
    const bool active = item->is_ip_active(c);
    UserTestClockAdvanceForTesting(2000);
    // The chart starts at 25, 15 in a window of 500 x 300, so this click falls in the margin
    // outside it.
    TestInputMouseAt(hwnd(), WM_LBUTTONDOWN, 5, 5);
    TestInputMouseAt(hwnd(), WM_LBUTTONUP, 5, 5);
    TestPumpMessages();
    UserTestClockEnableForTesting(FALSE);
    EXPECT_TRUE(active) << "open for editing after the double click";
    EXPECT_FALSE(item->is_ip_active(c)) << "a click ends the editing";
}

TEST_F(ChartView, OnlyAWholeObjectMetafileIsRendered)
{
    // The one request that is served: an enhanced metafile of the content, with index -1 for the
    // whole object. Each request made from it below differs in one thing, the clipboard format or
    // the index, and the other two refusals lack the medium or the format.
    FORMATETC format{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
    STGMEDIUM medium{};
    FORMATETC bitmap = format;
    bitmap.cfFormat = CF_BITMAP;
    FORMATETC part = format;
    part.lindex = 0;
    EXPECT_FALSE(chart->RenderData(&bitmap, &medium));
    EXPECT_FALSE(chart->RenderData(&part, &medium));
    EXPECT_FALSE(chart->RenderData(&format, nullptr));
    EXPECT_FALSE(chart->RenderData(nullptr, &medium));
    ASSERT_TRUE(chart->RenderData(&format, &medium));
    EXPECT_NE(medium.hEnhMetaFile, nullptr);
    // The caller owns the rendered metafile and has to release it.
    ReleaseStgMedium(&medium);
}

// The embedded workbook's picture, asked of its server item, is the chart sheet's chart; its
// drawing draws nothing and succeeds.
TEST_F(ChartView, TheEmbeddedWorkbooksPictureComesFromTheChart)
{
    // The using declaration makes OnRenderData public in this struct, so the test can call it
    // directly.
    struct Item : CSSrvrItem {
        using CSSrvrItem::CSSrvrItem;
        using CSSrvrItem::OnRenderData;
    };
    Item item(book);
    FORMATETC format{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
    STGMEDIUM medium{};
    ASSERT_TRUE(item.OnRenderData(&format, &medium));
    EXPECT_NE(medium.hEnhMetaFile, nullptr);
    ReleaseStgMedium(&medium);
    HDC emf = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    CSize size;
    EXPECT_TRUE(item.OnDraw(CDC::FromHandle(emf), size));
    // Closing the metafile DC gives a handle of its own, which has to be deleted too.
    DeleteEnhMetaFile(CloseEnhMetaFile(emf));
}

// The chart is laid out for the page's printable area and fills it: fitted in the window's shape
// (5:3 here), it printed as a band across the middle of the paper.
TEST_F(ChartView, AChartSheetPrintsOnePageFittedToThePrintableArea)
{
    // Landscape: the chart fills the printable width and height.
    book->GetSheet(0)->SetOrientation(2);
    const std::string pdf = TempPath("chartsheet.pdf");
    std::remove(pdf.c_str());
    // The counter is static and goes on from test to test, so only its rise by one says something
    // about this job.
    const int jobs = CSView::s_nJobsPrinted;
    HeadlessScriptSetForTesting({{u"Print", IDOK, {{QV_PD_TOFILE, u"1"}}}, {u"Print to File", IDOK, {{0, qvwin::FromUtf8(pdf)}}}});
    ::SendMessageW(hwnd(), WM_COMMAND, 57607, 0);
    HeadlessScriptSetForTesting({});
    EXPECT_EQ(CSView::s_nJobsPrinted, jobs + 1);
    const chartsheet::DRect& r = chart->PrintRect();
    CSPageRect printable;
    book->GetSheet(0)->GetPrintableRect(printable);
    // The width and height of the printable area in the sheet's own units; the checks below
    // compare proportions and one common scale with them.
    const double pw = printable.right - printable.left, ph = printable.bottom - printable.top;
    EXPECT_NEAR(r.Width() / r.Height(), pw / ph, 0.01) << "the printable area's proportions";
    // Keeps the check before it meaningful: if the page had the window's proportions, a chart left
    // in the window's shape would pass as well.
    EXPECT_GT(std::fabs(pw / ph - 500.0 / 300.0), 0.05) << "not the window's";
    // In the printer's pixels: the printable area filled.
    const double k = r.Width() / pw;
    EXPECT_GT(k, 1.0) << "device pixels, finer than the sheet's 96 per inch";
    EXPECT_NEAR(r.left, k * printable.left, k);
    EXPECT_NEAR(r.top, k * printable.top, 2 * k);
    EXPECT_NEAR(r.Height(), k * ph, 2 * k);
    // The chart's own size comes back once printed.
    EXPECT_NEAR(chart->ChartRectForTesting().Width() / chart->ChartRectForTesting().Height(), 500.0 / 300.0, 0.01);
    // The layout above is checked without the poppler programs; only the look into the PDF needs
    // them.
    if (access("/usr/bin/pdfinfo", X_OK) != 0 || access("/usr/bin/pdftoppm", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/pdfinfo or /usr/bin/pdftoppm is missing";
    const std::string info = Output("/usr/bin/pdfinfo '" + pdf + "'");
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(Pages:\s+1\n)"))) << info;
    // A4 on its side, in points.
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(Page size:\s+841\.\d+ x 595\.\d+)"))) << info;
    // The page at 10 dpi in greys: the chart leaves marks in the printable area.
    const std::string pgm = Output("/usr/bin/pdftoppm -r 10 -gray '" + pdf + "'");
    const size_t header = pgm.find("255\n");
    // Without an image the count below would start from a meaningless position.
    ASSERT_NE(header, std::string::npos);
    int marked = 0;
    for (size_t i = header + 4; i < pgm.size(); ++i)
        marked += static_cast<unsigned char>(pgm[i]) < 200 ? 1 : 0;
    EXPECT_GT(marked, 50) << "the chart is printed";
    std::remove(pdf.c_str());
}

// A chart sheet whose file sizes its chart prints in that shape, scaled to the printable area
// and centred (a wide chart across the page's width, a tall one down its height).
TEST_F(ChartView, AChartSheetOfAFileSizedChartPrintsInItsShape)
{
    CSPageRect printable;
    book->GetSheet(0)->GetPrintableRect(printable);
    const double pw = printable.right - printable.left, ph = printable.bottom - printable.top;
    // One chart wider than the printable area and one taller, so that each side of the page is the
    // limiting one once.
    for (const auto& [w, h] : {std::pair{400.0, 100.0}, std::pair{100.0, 400.0}}) {
        SCOPED_TRACE(w);
        book->GetSheet(0)->SetChartPageSize(w, h);
        const std::string pdf = Print("chartsized.pdf");
        const chartsheet::DRect& r = chart->PrintRect();
        EXPECT_NEAR(r.Width() / r.Height(), w / h, 0.01) << "the file's proportions";
        // The side that fills the page gives the scale: the width for 400 x 100, the height for
        // 100 x 400. The other side would give a smaller number, because the chart leaves room
        // there.
        const double k = w > h ? r.Width() / pw : r.Height() / ph;
        EXPECT_GT(k, 1.0);
        // Both centres have to agree with the printable area's, also in the direction that the
        // chart does not fill.
        EXPECT_NEAR((r.left + r.right) / 2, k * (printable.left + printable.right) / 2, 2 * k);
        EXPECT_NEAR((r.top + r.bottom) / 2, k * (printable.top + printable.bottom) / 2, 2 * k);
        std::remove(pdf.c_str());
    }
    book->GetSheet(0)->SetChartPageSize(0, 0);
}

TEST_F(ChartView, ThePageCarriesTheSheetsHeaderAndFooter)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    CSDoc& charts = *book->GetSheet(0);
    // Copies are changed and set back, so the other parts of the header and footer keep their
    // values.
    CSHeaderFooterData header = charts.GetHeader(), footer = charts.GetFooter();
    header.text[1] = u"Sheet &S";
    footer.text[2] = u"Page &P of &N";
    charts.SetHeader(header);
    charts.SetFooter(footer);
    const std::string pdf = Print("chartheader.pdf");
    const std::string text = PageText(pdf, 1);
    EXPECT_NE(text.find("Sheet " + qvwin::ToUtf8(charts.GetSheetName())), std::string::npos) << text;
    // The codes are filled in for the job: "Page &P of &N" comes out as "Page 1 of 1".
    EXPECT_NE(text.find("Page 1 of 1"), std::string::npos) << text;
    EXPECT_GT(Ink(pdf, 1), 50) << "the chart is printed under the header";
    // Without the print options' header and footer bits the bands stay empty.
    SSPrintViewOptions options = SSPrintViewOptions::PrintDefaults();
    options.values &= ~((1u << 13) | (1u << 14));
    // The sheet keeps its header and footer; only the printer's options change, so the missing
    // text in the second PDF comes from the bits alone. TearDown resets these options.
    CSPrinterOptions::Get().SetOptions(u"NOPRINTERS", options);
    const std::string bare = Print("chartbare.pdf");
    EXPECT_EQ(PageText(bare, 1).find("Page 1"), std::string::npos) << PageText(bare, 1);
    std::remove(pdf.c_str());
    std::remove(bare.c_str());
}

TEST_F(ChartView, EachCopyIsAPageAndNoCopiesPrintsOne)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    // The sheet has one page, so the number of pages is the number of copies, but 0 copies still
    // print one.
    const std::pair<const char16_t*, int> cases[] = {{u"0", 1}, {u"1", 1}, {u"3", 3}};
    for (auto [copies, pages] : cases) {
        const std::string pdf = Print("chartcopies.pdf", {{QV_PD_COPIES, copies}});
        const std::string info = Output("/usr/bin/pdfinfo '" + pdf + "'");
        // The line end in the pattern keeps a count of 1 from matching 10 or more.
        EXPECT_TRUE(std::regex_search(info, std::regex("Pages:\\s+" + std::to_string(pages) + "\\n")))
            << qvwin::ToUtf8(copies) << "\n" << info;
        std::remove(pdf.c_str());
    }
}

TEST_F(ChartView, TheWorkbooksJobPrintsChartSheetsInSheetOrder)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils is missing";
    // Sheet 0 the landscape chart sheet, sheet 1 its two numbers; started from either sheet, the
    // chart is one landscape page before the numbers' portrait page, drawn alike.
    book->GetSheet(0)->SetOrientation(2);
    CSHeaderFooterData footer = book->GetSheet(0)->GetFooter();
    footer.text[1] = u"Chart page &P of &N";
    book->GetSheet(0)->SetFooter(footer);
    // The third run chooses the workbook in the print dialog of the chart sheet.
    int ink[3] = {};
    // Run 0 starts from the chart sheet and run 1 from the worksheet, both with the scope already
    // set. Run 2 starts from the chart sheet with another scope and chooses the workbook in the
    // dialog.
    for (int run : {0, 1, 2}) {
        SCOPED_TRACE(run);
        const int from = run == 1 ? 1 : 0;
        book->SetActiveSheet(from);
        view->SyncWithActiveSheet();
        // In run 1 the window shows the worksheet, so the chart has to be printed without a chart
        // view on the screen.
        ASSERT_EQ(view->GetChartView() != nullptr, from == 0);
        view->SetPrintScope(run == 2 ? 1 : 2);
        // One number for each page, in printing order. The low bits hold the page and the bits
        // from 24 up the sheet: 1 is page 1 of sheet 0, and 0x01000001 is page 1 of sheet 1.
        EXPECT_EQ(view->PaginateJob(2), (std::vector<DWORD>{1u, 1u | 1u << 24}));
        const int jobs = CSView::s_nJobsPrinted;
        const std::string pdf = run == 2 ? Print("chartbook2.pdf", {{CSIDC_PRINT_WORKBOOK, u"1"}})
                                         : Print("chartbook" + std::to_string(run) + ".pdf");
        EXPECT_EQ(CSView::s_nJobsPrinted, jobs + 1);
        const std::string info = Output("/usr/bin/pdfinfo -f 1 -l 2 '" + pdf + "'");
        EXPECT_TRUE(std::regex_search(info, std::regex(R"(Pages:\s+2\n)"))) << info;
        // Each page has its own sheet's orientation: A4 on its side for the chart, then upright
        // for the numbers.
        EXPECT_TRUE(std::regex_search(info, std::regex(R"(Page\s+1 size:\s+841\.\d+ x 595\.\d+)"))) << info;
        EXPECT_TRUE(std::regex_search(info, std::regex(R"(Page\s+2 size:\s+595\.\d+ x 841\.\d+)"))) << info;
        // The footer counts the pages of the whole job, so the chart sheet's single page is 1 of
        // 2.
        EXPECT_NE(PageText(pdf, 1).find("Chart page 1 of 2"), std::string::npos) << PageText(pdf, 1);
        const std::string numbers = PageText(pdf, 2);
        EXPECT_NE(numbers.find('1'), std::string::npos) << numbers;
        EXPECT_NE(numbers.find('2'), std::string::npos) << numbers;
        ink[run] = Ink(pdf, 1);
        EXPECT_GT(ink[run], 50) << "the chart is printed";
        EXPECT_EQ(book->GetActiveSheetIndex(), from) << "the job gives the active sheet back";
        std::remove(pdf.c_str());
    }
    // A tenth and 2 pixels are allowed between a chart printed while shown and one printed while
    // hidden: with 300 dark pixels, 32 either way. Runs 0 and 2 both start from the shown chart
    // and must agree exactly.
    EXPECT_NEAR(ink[1], ink[0], ink[0] / 10 + 2) << "a chart sheet not shown prints as the shown one";
    EXPECT_EQ(ink[2], ink[0]);
    // The window shows the chart sheet's chart again after a job that printed it from elsewhere.
    book->SetActiveSheet(0);
    view->SyncWithActiveSheet();
    // The job from the other sheet must not have replaced the view: it is the same object, and it
    // has its chart.
    ASSERT_EQ(view->GetChartView(), chart);
    EXPECT_TRUE(chart->ChartObject());
}

TEST_F(ChartView, ThePreviewShowsTheChartSheetsOnePage)
{
    book->GetSheet(0)->SetOrientation(2);
    ::SendMessageW(hwnd(), WM_COMMAND, 57609, 0);
    CSPrintPreviewView* p = view->GetPreviewView();
    ASSERT_NE(p, nullptr) << "a chart sheet has a preview";
    ASSERT_NE(p->GetPrintInfo(), nullptr);
    EXPECT_EQ(p->GetPrintInfo()->GetMaxPage(), 1u);
    const std::string path = TempPath("chartpreview.png");
    // The window is saved as a picture and loaded into a bitmap, so that its pixels can be read
    // one by one.
    ASSERT_TRUE(UserSaveWindowPng(p->m_hWnd, path.c_str()));
    HBITMAP bm = GdiLoadBitmapPng(path.c_str());
    ASSERT_NE(bm, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    const CRect page = p->PageRect(0);
    ASSERT_FALSE(page.IsRectEmpty());
    // A4 on its side is 1123 x 794 pixels at 96 per inch; the preview may scale the page but has
    // to keep these proportions.
    EXPECT_NEAR(double(page.Width() - 3) / (page.Height() - 3), 1123.0 / 794.0, 0.05) << "landscape A4";
    int ink = 0;
    // Starts and ends a few pixels inside the page, so that its border is not counted as part of
    // the chart.
    for (int y = page.top + 2; y < page.bottom - 3; ++y)
        for (int x = page.left + 2; x < page.right - 3; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            // The three colours together below 600 mean less than 200 on average, the same limit
            // as for the printed pages.
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 200)
                ++ink;
        }
    EXPECT_GT(ink, 20) << "the chart is drawn on the page";
    // The bitmap has to leave the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    std::remove(path.c_str());
    p->RunCommand(CSID_PREVIEW_CLOSE);
    EXPECT_EQ(view->GetPreviewView(), nullptr);
    EXPECT_EQ(view->GetChartView(), chart) << "the chart sheet's view comes back";
}

TEST_F(ChartView, AWorksheetTakesTheWindowBackAndTheHandlerLetsGo)
{
    // Taken before the switch, because the test has to look at the same handler once the window
    // shows the worksheet.
    HANDLER_chart* handler = chart->ChartHandler();
    ASSERT_NE(handler, nullptr);
    book->SetActiveSheet(1);
    view->SyncWithActiveSheet();
    EXPECT_EQ(view->GetChartView(), nullptr);
    ASSERT_NE(view->GetSpreadView(), nullptr);
    // The handler must not hold on to a chart whose sheet is no longer shown. The view object
    // itself lives on, without its chart object.
    EXPECT_EQ(handler->GetChart(), nullptr);
    EXPECT_FALSE(chart->ChartObject());
    // And the chart sheet again.
    book->SetActiveSheet(0);
    view->SyncWithActiveSheet();
    ASSERT_EQ(view->GetChartView(), chart);
    EXPECT_TRUE(chart->ChartObject());
    // On the way back the same view takes its chart again and the handler is joined to it, so
    // commands work as before.
    EXPECT_EQ(handler->GetChart(), chart->Chart());
}

} // namespace
