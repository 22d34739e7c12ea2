// The chart sheet's view through the sheet window: a new chart sheet shows its chart at 90 % of
// the window, small resizes keep it, the chart commands and the right-click menu reach the chart's
// handler, one page prints fitted to the printable area, and the worksheet's view comes back.
#include "apps/qvcalc/drawing/FontHandler.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "apps/qvcalc/model/objects/SrvrItem.h"
#include "platform/mfcui/Dc.h"
#include "apps/qvcalc/views/ChartView.h"
#include "apps/qvcalc/views/tests/ViewTesting.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfcui/Print.h"
#include "platform/user/Clipboard.h"
#include "platform/user/Menu.h"
#include "platform/user/TestInput.h"
#include "libs/qvo/objects/OleItem.h"
#include "libs/qvow/zoo/OleObject.h"
#include "platform/win/Utf.h"

#include <cstdio>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<int> g_pages;
void RecordSheet(IQVChart*, HWND, int page) { g_pages.push_back(page); }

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
        ASSERT_TRUE(view->OnCmdMsg(37041, CN_COMMAND, nullptr, nullptr));
        ASSERT_TRUE(book->GetSheet(0)->IsChartSheet());
        chart = view->GetChartView();
        ASSERT_NE(chart, nullptr) << "the window shows the chart sheet's view";
    }
    void TearDown() override
    {
        HANDLER_chart::SetSheetRunnerForTesting(nullptr);
        HeadlessScriptSetForTesting({});
        ViewTest::TearDown();
    }
    void SizeClient(int w, int h)
    {
        RECT client{}, outer{};
        ::GetClientRect(hwnd(), &client);
        ::GetWindowRect(hwnd(), &outer);
        view->MoveWindow(0, 0, outer.right - outer.left + w - client.right, outer.bottom - outer.top + h - client.bottom, TRUE);
    }
    int Update(UINT id)
    {
        struct Probe : CCmdUI {
            void Enable(BOOL on) override { enabled = on; }
            BOOL enabled = -1;
        } ui;
        ui.m_nID = id;
        return view->OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr) ? ui.enabled : -1;
    }

    static inline bool s_ready = false;
    CSChartView* chart = nullptr;
};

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
    EXPECT_EQ(chart->ChartHandler()->GetChart(), chart->Chart());
    // 500 x 300 pixels are 375 x 225 points.
    ExpectRect(chart->PageRect(), 0, 0, 375, 225);
    ExpectRect(chart->ChartRect(), 18.75, 11.25, 356.25, 213.75);

    // 4 by 4 pixels (3 points each way, 4.2 together): the chart stays.
    SizeClient(504, 304);
    ExpectRect(chart->ViewRect(), 0, 0, 504, 304);
    ExpectRect(chart->ChartRect(), 18.75, 11.25, 356.25, 213.75);
    // 100 pixels wider: back at 90 %, centred.
    SizeClient(600, 304);
    ExpectRect(chart->ChartRect(), 22.5, 11.4, 427.5, 216.6);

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
    int inside = 0, margin = 0;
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
    EXPECT_EQ(Update(37179), TRUE);
    EXPECT_TRUE(view->OnCmdMsg(37179, CN_COMMAND, nullptr, nullptr));
    ASSERT_EQ(g_pages, std::vector<int>{23}) << "the legend page";
    // The menu's first submenu at the click; its choice runs through the window.
    TestPopupMenuChoose(37200);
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
    UserTestClockEnableForTesting(TRUE);
    UserTestClockAdvanceForTesting(2000);
    TestInputMouseAt(hwnd(), WM_LBUTTONDOWN, 250, 150);
    TestInputMouseAt(hwnd(), WM_LBUTTONUP, 250, 150);
    TestInputMouseAt(hwnd(), WM_LBUTTONDOWN, 250, 150);
    TestInputMouseAt(hwnd(), WM_LBUTTONUP, 250, 150);
    TestPumpMessages();
    const bool active = item->is_ip_active(c);
    UserTestClockAdvanceForTesting(2000);
    TestInputMouseAt(hwnd(), WM_LBUTTONDOWN, 5, 5);
    TestInputMouseAt(hwnd(), WM_LBUTTONUP, 5, 5);
    TestPumpMessages();
    UserTestClockEnableForTesting(FALSE);
    EXPECT_TRUE(active) << "open for editing after the double click";
    EXPECT_FALSE(item->is_ip_active(c)) << "a click ends the editing";
}

TEST_F(ChartView, OnlyAWholeObjectMetafileIsRendered)
{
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
    ReleaseStgMedium(&medium);
}

// The embedded workbook's picture, asked of its server item, is the chart sheet's chart; its
// drawing draws nothing and succeeds.
TEST_F(ChartView, TheEmbeddedWorkbooksPictureComesFromTheChart)
{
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
    DeleteEnhMetaFile(CloseEnhMetaFile(emf));
}

TEST_F(ChartView, AChartSheetPrintsOnePageFittedToThePrintableArea)
{
    // Landscape: the window's 5:3 page fills the printable width.
    book->GetSheet(0)->SetOrientation(2);
    const std::string pdf = TempPath("chartsheet.pdf");
    std::remove(pdf.c_str());
    const int jobs = CSView::s_nJobsPrinted;
    HeadlessScriptSetForTesting({{u"Print", IDOK, {{QV_PD_TOFILE, u"1"}}}, {u"Print to File", IDOK, {{0, qvwin::FromUtf8(pdf)}}}});
    ::SendMessageW(hwnd(), WM_COMMAND, 57607, 0);
    HeadlessScriptSetForTesting({});
    EXPECT_EQ(CSView::s_nJobsPrinted, jobs + 1);
    const chartsheet::DRect& r = chart->PrintRect();
    CSPageRect printable;
    book->GetSheet(0)->GetPrintableRect(printable);
    EXPECT_NEAR(r.Width() / r.Height(), 500.0 / 300.0, 0.001) << "the proportions are kept";
    // In the printer's pixels: the printable width filled, centred on the printable height.
    const double k = r.Width() / (printable.right - printable.left);
    EXPECT_GT(k, 1.0) << "device pixels, finer than the sheet's 96 per inch";
    EXPECT_NEAR(r.left, k * printable.left, k);
    EXPECT_NEAR((r.top + r.bottom) / 2, k * (printable.top + printable.bottom) / 2, k);
    EXPECT_LT(r.Height(), k * (printable.bottom - printable.top));
    if (access("/usr/bin/pdfinfo", X_OK) != 0 || access("/usr/bin/pdftoppm", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/pdfinfo or /usr/bin/pdftoppm is missing";
    const std::string info = Output("/usr/bin/pdfinfo '" + pdf + "'");
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(Pages:\s+1\n)"))) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(Page size:\s+841\.\d+ x 595\.\d+)"))) << info;
    // The page at 10 dpi in greys: the chart leaves marks in the printable area.
    const std::string pgm = Output("/usr/bin/pdftoppm -r 10 -gray '" + pdf + "'");
    const size_t header = pgm.find("255\n");
    ASSERT_NE(header, std::string::npos);
    int marked = 0;
    for (size_t i = header + 4; i < pgm.size(); ++i)
        marked += static_cast<unsigned char>(pgm[i]) < 200 ? 1 : 0;
    EXPECT_GT(marked, 50) << "the chart is printed";
    std::remove(pdf.c_str());
}

TEST_F(ChartView, AWorksheetTakesTheWindowBackAndTheHandlerLetsGo)
{
    HANDLER_chart* handler = chart->ChartHandler();
    ASSERT_NE(handler, nullptr);
    book->SetActiveSheet(1);
    view->SyncWithActiveSheet();
    EXPECT_EQ(view->GetChartView(), nullptr);
    ASSERT_NE(view->GetSpreadView(), nullptr);
    EXPECT_EQ(handler->GetChart(), nullptr);
    EXPECT_FALSE(chart->ChartObject());
    // And the chart sheet again.
    book->SetActiveSheet(0);
    view->SyncWithActiveSheet();
    ASSERT_EQ(view->GetChartView(), chart);
    EXPECT_TRUE(chart->ChartObject());
    EXPECT_EQ(handler->GetChart(), chart->Chart());
}

} // namespace
