// A chart sheet exported to PDF (45080) by the program: the chart sheet's one landscape page
// before the worksheet's, read back by pdfinfo and pdftotext.
#include "apps/qvcalc/frame/tests/app/ProgramTesting.h"

#include "apps/qvcalc/pivot/PivotCommands.h"
#include "apps/qvcalc/pivot/PivotTableUI.h"
#include "platform/mfcui/Print.h"
#include "platform/mfcui/PropertySheet.h"
#include "support/qvshare/pdf/PrintToPdf.h"
#include "platform/win/Utf.h"

#include <cstdio>
#include <regex>
#include <unistd.h>

namespace {

// Runs the command through the shell and gathers its standard output until fread returns 0. If the
// command can't be started the result is empty, so a caller's search fails with an empty text. The
// exit status is not passed on.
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

class ChartSheetExport : public frametest::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before going on.
        if (HasFatalFailure())
            return;
        // The drawing and chart servers, registered in this test's store.
        for (const char16_t* name : {u"qvdraw", u"support_graphics", u"qvchart", u"pptconv"}) {
            HMODULE m = ::LoadLibraryW(name);
            auto reg = m ? reinterpret_cast<HRESULT (*)()>(::GetProcAddress(m, "DllRegisterServer")) : nullptr;
            // One failure makes the flag false for good: the && chain then skips the later
            // registrations. A library that didn't load, or has no such entry point, gives a null
            // reg and fails the same way.
            m_servers = m_servers && reg && reg() == S_OK;
        }
    }
    bool m_servers = true;
};

TEST_F(ChartSheetExport, TheChartSheetIsAPageOfTheWorkbooksPdf)
{
    // What the machine lacks, be it servers, driver library or PDF tools, skips the test instead
    // of failing it.
    if (!m_servers)
        GTEST_SKIP() << "the servers are not built beside the tests";
    if (access((std::string(qv_bin_dir) + "/libCDIntf450.so").c_str(), R_OK) != 0)
        GTEST_SKIP() << "the PDF driver library is not beside the test program";
    if (access("/usr/bin/pdfinfo", X_OK) != 0 || access("/usr/bin/pdftotext", X_OK) != 0)
        GTEST_SKIP() << "poppler-utils is missing";
    sheet->SetCellText(0, 0, u"17");
    sheet->SetCellText(0, 1, u"29");
    // Rectangles count columns across and rows down, both ends included: this is column 0, rows 0
    // and 1, the two cells just filled.
    grid().SelectRange(RECT{0, 0, 0, 1});
    ASSERT_TRUE(view->OnCmdMsg(37041, CN_COMMAND, nullptr, nullptr));
    ASSERT_NE(view->GetChartView(), nullptr) << "the new chart sheet is shown";
    // The new chart sheet is now the active one, so the orientation and footer below are its own
    // and not the worksheet's.
    CSDoc* charts = book->GetActiveSheet();
    charts->SetOrientation(2);
    CSHeaderFooterData footer = charts->GetFooter();
    // &P becomes the page number and &N the page count, so the first page must read "Chart 1 of
    // 2". The changed footer takes effect through SetFooter.
    footer.text[1] = u"Chart &P of &N";
    charts->SetFooter(footer);
    // Scope 2 takes in the whole workbook, chart sheet and worksheet, hence two pages. The print
    // test below uses 1 and gets the chart sheet alone.
    view->SetPrintScope(2);
    const std::string pdf = m_config.file("charts.pdf");
    HeadlessScriptSetForTesting({{u"#32330", IDOK, {{XS_IDC_PDF_FILENAME, qvwin::FromUtf8(pdf)}}}});
    // The counter is static and may already hold earlier jobs, so the test compares with the count
    // before the command.
    const int jobs = CSView::s_nJobsPrinted;
    view->SendMessage(WM_COMMAND, 45080, 0);
    HeadlessScriptSetForTesting({});
    EXPECT_EQ(CSView::s_nJobsPrinted, jobs + 1);
    const std::string info = Output("/usr/bin/pdfinfo -f 1 -l 2 '" + pdf + "'");
    // The newline in the pattern keeps a count such as 20 from matching as 2.
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(Pages:\s+2\n)"))) << info;
    // 841 by 595 points is A4 on its side, which shows that the chart sheet's orientation reached
    // the PDF.
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(Page\s+1 size:\s+841\.\d+ x 595\.\d+)"))) << info;
    // The closing "-" makes pdftotext write to standard output, where Output collects it.
    const std::string first = Output("/usr/bin/pdftotext -f 1 -l 1 '" + pdf + "' -");
    const std::string second = Output("/usr/bin/pdftotext -f 2 -l 2 '" + pdf + "' -");
    EXPECT_NE(first.find("Chart 1 of 2"), std::string::npos) << first;
    EXPECT_NE(second.find("17"), std::string::npos) << second;
    EXPECT_NE(second.find("29"), std::string::npos) << second;
    EXPECT_EQ(app->IsPrintingToPDF(), nullptr) << "the driver's session ends with the job";
}

TEST_F(ChartSheetExport, APrintedChartSheetIsOneLandscapePageACopy)
{
    if (!m_servers)
        GTEST_SKIP() << "the servers are not built beside the tests";
    if (access("/usr/bin/pdfinfo", X_OK) != 0 || access("/usr/bin/pdftotext", X_OK) != 0)
        GTEST_SKIP() << "poppler-utils is missing";
    sheet->SetCellText(0, 0, u"17");
    sheet->SetCellText(0, 1, u"29");
    grid().SelectRange(RECT{0, 0, 0, 1});
    ASSERT_TRUE(view->OnCmdMsg(37041, CN_COMMAND, nullptr, nullptr));
    ASSERT_NE(view->GetChartView(), nullptr);
    CSDoc* charts = book->GetActiveSheet();
    charts->SetOrientation(2);
    CSHeaderFooterData footer = charts->GetFooter();
    footer.text[1] = u"Chart &P of &N";
    charts->SetFooter(footer);
    view->SetPrintScope(1);
    const std::string pdf = m_config.file("printed-chart.pdf");
    // Two dialogs follow each other: the print dialog, set to two copies and to a file, then the
    // one that asks for the file's name.
    HeadlessScriptSetForTesting({{u"Print", IDOK, {{QV_PD_COPIES, u"2"}, {QV_PD_TOFILE, u"1"}}},
                                 {u"Print to File", IDOK, {{0, qvwin::FromUtf8(pdf)}}}});
    view->SendMessage(WM_COMMAND, 57607, 0);
    HeadlessScriptSetForTesting({});
    // The range reaches to page 3, one more than expected, so an extra page would show up in the
    // failure text.
    const std::string info = Output("/usr/bin/pdfinfo -f 1 -l 3 '" + pdf + "'");
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(Pages:\s+2\n)"))) << info;
    for (const char* page : {"1", "2"}) {
        EXPECT_TRUE(std::regex_search(info, std::regex(std::string(R"(Page\s+)") + page + R"( size:\s+841\.\d+ x 595\.\d+)")))
            << info;
        const std::string text = Output(std::string("/usr/bin/pdftotext -f ") + page + " -l " + page + " '" + pdf + "' -");
        // The two pages are two copies of a one-page job. Copies don't count as pages, so both
        // read "1 of 1" and neither says "of 2".
        EXPECT_NE(text.find("Chart 1 of 1"), std::string::npos) << "the chart sheet is one page: " << text;
    }
}

} // namespace

namespace {

// A pivot table attached in the worksheet's window is let go when a chart sheet takes the window.
TEST_F(ChartSheetExport, ShowingAChartSheetLetsGoOfTheAttachedPivotTable)
{
    if (!m_servers)
        GTEST_SKIP() << "the servers are not built beside the tests";
    const char16_t* rows[3][2] = {{u"Region", u"Amount"}, {u"North", u"10"}, {u"South", u"7"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            sheet->SetCellText(9 + c, r, rows[r][c]);
    grid().SelectRange(RECT{9, 0, 10, 2});
    constexpr const char16_t* kWizard = u"PivotTable Wizard";
    // The wizard shows two pages under the same title, so it takes two entries, used in order:
    // Next, then Finish.
    HeadlessScriptSetForTesting({{kWizard, ID_WIZNEXT, {{1442, u"0"}}}, {kWizard, ID_WIZFINISH, {}}});
    Command(ID_S_INSERT_PIVOT_TABLE);
    HeadlessScriptSetForTesting({});
    ASSERT_EQ(book->GetPivots().size(), 1u);
    // The pivot table's pane must be attached before the chart sheet comes, or there would be
    // nothing to let go of. The sync and the pump bring that about, and the checks below confirm
    // it.
    view->SyncWithActiveSheet();
    TestPumpMessages();
    CSPivotTableUI* ui = CSPivotTableUI::Serving(&grid());
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(ui->GetTable(), nullptr);
    ASSERT_TRUE(ui->isShown());
    // Column 10, rows 1 and 2: just the amounts 10 and 7, without the headings.
    grid().SelectRange(RECT{10, 1, 10, 2});
    ASSERT_TRUE(view->OnCmdMsg(37041, CN_COMMAND, nullptr, nullptr));
    ASSERT_NE(view->GetChartView(), nullptr) << "the new chart sheet is shown";
    // The same ui object is asked again after the switch: it lives on, but with no table and
    // hidden.
    EXPECT_EQ(ui->GetTable(), nullptr);
    EXPECT_FALSE(ui->isShown());
    EXPECT_EQ(book->GetPivots().size(), 1u) << "the table stays in the workbook";
}

} // namespace
