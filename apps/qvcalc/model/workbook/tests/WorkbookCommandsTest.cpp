// The workbook's commands over its sheets: pages counted (as paginated during a bulk operation),
// the options applied to an open workbook, the properties command and the display-format
// diagnostic.
#include "apps/qvcalc/model/formats/CellFormat.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "platform/user/TestInput.h"
#include "support/qvcells/Events.h"
#include "support/qvshare/summary/SummInfo.h"

namespace {

class WorkbookCommands : public booktest::BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        HeadlessScriptSetForTesting({});
        CSAppSettings::Get().worksheetCount = 1;
        wb = NewBook();
    }
    void TearDown() override
    {
        Close(wb);
        HeadlessScriptSetForTesting({});
        BookTest::TearDown();
    }
    CSWorkbook* wb = nullptr;
};

TEST_F(WorkbookCommands, ABulkOperationCountsThePagesAsTheyWereLaidOut)
{
    CSDoc* s = wb->GetSheet(0);
    Enter(*s, 0, 0, u"top");
    Enter(*s, 0, 150, u"bottom");
    const int before = wb->CountPages();
    ASSERT_GT(before, 1);
    s->SetRowPageBreak(3, true);
    wb->SetBulkOperationForTesting(TRUE);
    EXPECT_EQ(wb->CountPages(), before) << "the new break waits for the end of the operation";
    wb->SetBulkOperationForTesting(FALSE);
    EXPECT_EQ(wb->CountPages(), before + 1);
    // Fit to one page: the fit is applied before counting.
    s->SetScaling({0, 2, 100, 1, 1});
    s->SetRowPageBreak(3, false);
    EXPECT_EQ(wb->CountPages(), 1);
}

// Printing the workbook counts every sheet's pages without rebuilding the break lines each
// sheet shows; they are laid out again when a sheet itself needs them.
TEST_F(WorkbookCommands, PaginatingTheWholeWorkbookLeavesTheScreensBreakLinesAlone)
{
    wb->InsertSheetNamed(u"Second");
    std::vector<int> pages;
    for (int i = 0; i < 2; ++i) {
        CSDoc* s = wb->GetSheet(i);
        ASSERT_TRUE(s->GetShowPageBreaks());
        Enter(*s, 0, 0, u"top");
        Enter(*s, 0, 150 * (i + 1), u"bottom");
        pages.push_back(s->GetAreaPageCount());
        ASSERT_GT(pages.back(), 1);
        s->InvalidateBreaks();
    }
    std::vector<DWORD> job;
    EXPECT_EQ(wb->PaginateForPrint(job, 2), pages[0] + pages[1]);
    EXPECT_FALSE(wb->IsPaginatingAllSheets());
    ASSERT_EQ(job.size(), size_t(pages[0] + pages[1]));
    EXPECT_EQ(job.back() >> 24, 1u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        CSDoc* s = wb->GetSheet(i);
        EXPECT_FALSE(s->AreBreaksValid());
        // The sheet's own pagination (a layout change, its preview) does lay them out.
        s->OnRowLayoutChanged();
        EXPECT_TRUE(s->AreBreaksValid());
        EXPECT_TRUE(s->IsRowBreakBit(s->GetPrintPageRange(1).bottom));
    }
}

TEST_F(WorkbookCommands, OptionsReachTheSheetsTheirTabsAndTheItems)
{
    wb->InsertSheetNamed(u"Second");
    CSSheetTabs tabs;
    wb->AttachTabs(&tabs);
    wb->GetSheet(0)->SetTabColor(RGB(255, 0, 0));
    // The strip lost its colours (as a strip made again does).
    tabs.SetColor(0, RGB(1, 2, 3));
    tabs.SetColor(1, RGB(1, 2, 3));

    CSAppSettings& options = CSAppSettings::Get();
    options.maxRow = 499;
    options.backgroundColor = RGB(0, 128, 0);
    wb->ApplyOptions();
    for (int i = 0; i < wb->GetSheetCount(); ++i) {
        EXPECT_EQ(wb->GetSheet(i)->GetLastRow(), 499) << i;
        EXPECT_EQ(tabs.GetTab(wb->GetTabIndex(i))->color, wb->GetSheet(i)->GetTabColor()) << i;
    }
    EXPECT_EQ(tabs.GetTab(0)->color, wb->GetSheet(0)->GetTabColor());
    EXPECT_NE(tabs.GetTab(0)->color, RGB(1, 2, 3));
    EXPECT_EQ(wb->m_clrBackColor, LONG(RGB(0, 128, 0))) << "the objects' ambient background";
    wb->AttachTabs(nullptr);
}

TEST_F(WorkbookCommands, ThePropertiesCommandGivesTheSummaryThePageCount)
{
    ASSERT_TRUE(wb->OnNewDocument());
    ASSERT_NE(wb->GetSummInfo(), nullptr);
    CSDoc* s = wb->GetSheet(0);
    Enter(*s, 0, 0, u"top");
    Enter(*s, 0, 150, u"bottom");
    ASSERT_TRUE(wb->OnCmdMsg(42068, 0, nullptr, nullptr));
    EXPECT_EQ(wb->GetSummInfo()->GetNumPages(), DWORD(wb->CountPages()));
    EXPECT_GT(wb->GetSummInfo()->GetNumPages(), 1u);
}

TEST_F(WorkbookCommands, TheFormatDiagnosticShowsEveryRecordOnTheThirdSheet)
{
    CSCellFormatTable& table = wb->GetRecordTable();
    for (int i = 0; i < 12; ++i) {
        CSCellFormat record;
        record.SetTextColor(i + 1);
        record.SetBold(i % 2 == 0);
        table.FindOrAdd(record);
    }
    const int records = table.GetSize();
    ASSERT_GE(records, 11);
    ASSERT_EQ(wb->GetSheetCount(), 1);
    ASSERT_TRUE(wb->OnCmdMsg(37212, 0, nullptr, nullptr));
    ASSERT_EQ(wb->GetSheetCount(), 3) << "the sheets up to the third are added";
    EXPECT_EQ(table.GetSize(), records) << "every record was found, none added";
    CSDoc* s = wb->GetSheet(2);
    EXPECT_EQ(int(s->GetCellCount()), records);
    for (int i = 0; i < records; ++i) {
        CSCell* cell = s->FindCellAt(i % 10, i / 10);
        ASSERT_NE(cell, nullptr) << i;
        EXPECT_EQ(Text(*s, i % 10, i / 10), u"Dummy");
        EXPECT_TRUE(CSCellFormat::IsEqual(table.GetAt(cell->GetRecordIndex()), table.GetAt(i))) << i;
    }
    EXPECT_EQ(wb->GetSheet(0)->GetCellCount(), 0u) << "the first sheet is left alone";
}

using WorkbookDocument = WorkbookCommands;

TEST_F(WorkbookDocument, ANewWorkbookNamesTheNormalTemplate)
{
    ASSERT_TRUE(wb->OnNewDocument());
    ASSERT_NE(wb->GetSummInfo(), nullptr);
    EXPECT_EQ(wb->GetSummInfo()->GetTemplate(), CString(u"NORMAL"));
}

TEST_F(WorkbookDocument, TheSheetsListenersHearItsRenameOnce)
{
    struct Listener : CCBaseListener {
        void OnEvent(CCBaseEvent& event) override
        {
            if (event.GetId() != 3)
                return;
            auto& renamed = static_cast<CCSheetRenameEvent&>(event);
            heard.push_back(std::u16string(renamed.GetOldName().view()) + u">" +
                            std::u16string(renamed.GetNewName().view()));
        }
        std::vector<std::u16string> heard;
    } listener;
    CSDoc* s = wb->GetSheet(0);
    listener.Listen(s);
    ASSERT_TRUE(wb->RenameActiveSheet(u"Sales"));
    EXPECT_FALSE(wb->RenameActiveSheet(u"two words")) << "refused: nothing heard";
    ASSERT_TRUE(wb->RenameActiveSheet(u"Sales")) << "unchanged: nothing heard";
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0], u"Sheet1>Sales");
    listener.StopListening(s);
}

TEST_F(WorkbookDocument, ThePageSetupCommandIsTheWorkbooksAndTheFileSizeComesFromItsPath)
{
    // The command reaches the active sheet's page setup; without a printer it changes nothing.
    const auto margins = wb->GetSheet(0)->GetScaling();
    EXPECT_TRUE(wb->OnCmdMsg(57605, 0, nullptr, nullptr));
    EXPECT_EQ(wb->GetSheet(0)->GetScaling(), margins);

    double size = -1;
    EXPECT_FALSE(wb->GetQVDocumentFileSize(size)) << "no file yet";
    const std::string path = TempPath("size.qzs");
    Enter(*wb->GetSheet(0), 0, 0, u"kept");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    wb->SetPathName(booktest::Path16(path), FALSE);
    ASSERT_TRUE(wb->GetQVDocumentFileSize(size));
    EXPECT_EQ(size, double(booktest::ReadFile(path).size()));
    EXPECT_GT(size, 0.0);
}

// Sheets of a print job, in sheet order.
std::vector<int> PrintedSheets(CSWorkbook& wb, int scope)
{
    std::vector<DWORD> job;
    wb.PaginateForPrint(job, scope);
    std::vector<int> sheets;
    for (DWORD page : job)
        if (sheets.empty() || sheets.back() != int(page >> 24))
            sheets.push_back(int(page >> 24));
    return sheets;
}

TEST_F(WorkbookCommands, PrintingTheSheetsPrintsTheSelectedTabsAndTheCurrentOne)
{
    for (const char16_t* name : {u"B", u"C", u"D", u"E"})
        ASSERT_GE(wb->FindOrMakeWorksheet(name), 0);
    for (int i = 0; i < 4; ++i)
        Enter(*wb->GetSheet(i), 0, 0, u"x");
    wb->GetSheet(1)->SetShown(FALSE); // tabs: sheets 0, 2, 3 and 4 (empty)
    EXPECT_EQ(PrintedSheets(*wb, 1), std::vector<int>{0}) << "no strip: the active sheet";
    CSSheetTabs tabs;
    wb->AttachTabs(&tabs);

    const std::vector<int> none;
    struct Case {
        const char* clicks; // c: Ctrl-click, s: Shift-click, p: plain click, then the tab
        std::vector<int> sheets;
    } cases[] = {
        {"", {0}},
        {"c1", {0, 2}},       // the hidden sheet's index is not a tab's position
        {"c2c0", {3}},        // the current tab unselected: only the selected ones
        {"c3", {0}},          // an empty sheet prints nothing
        {"p1s2", {2, 3}},     // a range from the current tab
        {"c0c1c2", {2, 3}},   // the current tab (0) is still the active one
        {"c1c0", {2}},
        {"c0", none},         // nothing selected, no current tab
    };
    for (const Case& c : cases) {
        wb->SetActiveSheet(0);
        tabs.ActivateTab(0);
        for (const char* p = c.clicks; *p; p += 2) {
            const int tab = p[1] - '0';
            tabs.Click(tab, p[0] == 'c', p[0] == 's');
            if (p[0] != 'c')
                wb->SetActiveSheet(wb->GetSheetForTab(tab)); // what the strip's owner does
        }
        EXPECT_EQ(PrintedSheets(*wb, 1), c.sheets) << c.clicks;
        EXPECT_EQ(PrintedSheets(*wb, 2), (std::vector<int>{0, 1, 2, 3})) << c.clicks;
    }
    wb->AttachTabs(nullptr);
}

} // namespace
