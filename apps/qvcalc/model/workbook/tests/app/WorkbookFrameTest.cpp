// The workbook in the program: its spelling command (a session over the selection from the active
// cell, with the cell in spelling entry; a second command ends it), the entry a close commits
// first, the sheet its window shows (each sheet's split and scroll positions kept) and the
// question before a second window that shows a chart closes.
#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/DocumentLoops.h"
#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/frame/SChildFrame.h"
#include "apps/qvcalc/frame/SSplitterWnd.h"
#include "apps/qvcalc/frame/SheetTabs.h"
#include "apps/qvcalc/printing/Repaginator.h"
#include "platform/mfc/Exceptions.h"
#include "apps/qvcalc/frame/SheetSpelling.h"
#include "apps/qvcalc/frame/tests/app/ProgramTesting.h"
#include "libs/qvow/sheet/UiUnits.h"
#include "platform/user/TestInput.h"
#include "support/qvspell/Speller.h"

namespace {

using WorkbookSpelling = frametest::ProgramTest;

TEST_F(WorkbookSpelling, TheCommandRunsOverTheSelectionAndASecondOneEndsIt)
{
    CSpeller* speller = app->GetSpeller();
    ASSERT_NE(speller, nullptr);
    SpellItem probe;
    probe.text = u"hello";
    if (speller->spellWord(probe).kind != 0)
        GTEST_SKIP() << "no English dictionary";
    sheet->SetCellText(0, 0, u"fine");
    sheet->SetCellText(1, 1, u"teh");
    sheet->SetCellText(4, 4, u"qzxvb"); // outside the selection
    grid().SelectRangeWithActive(RECT{0, 0, 2, 2}, POINT{0, 0});
    book->OnSpelling(RECT{0, 0, 2, 2}, grid());
    ASSERT_TRUE(speller->isInSpell());
    EXPECT_EQ(GetSheetSpellingSheet(), sheet);
    EXPECT_EQ(grid().GetFrameData()->GetEditMode(), CSEDIT_SPELL);
    EXPECT_EQ(grid().GetActiveCell().x, 1) << "the first wrong word's cell";
    EXPECT_EQ(grid().GetActiveCell().y, 1);

    book->OnSpelling(RECT{0, 0, 2, 2}, grid());
    EXPECT_FALSE(speller->isInSpell());
    EXPECT_EQ(GetSheetSpellingSheet(), nullptr);
    EXPECT_EQ(grid().GetFrameData()->GetEditMode(), CSEDIT_NONE);
    speller->endSpell();
}

using WorkbookFrame = frametest::ProgramTest;

TEST_F(WorkbookFrame, AskingToSaveCommitsTheEntryInProgressFirst)
{
    grid().SelectRangeWithActive(RECT{2, 3, 2, 3}, POINT{2, 3});
    CSFrameData& data = *grid().GetFrameData();
    data.BeginEdit(u"42", CSEDIT_ENTER);
    ASSERT_EQ(data.GetEditMode(), CSEDIT_ENTER);
    HeadlessScriptSetForTesting({{u"Save changes", IDNO, {}}});
    EXPECT_TRUE(book->SaveModified());
    EXPECT_EQ(data.GetEditMode(), CSEDIT_NONE);
    CSCell* cell = sheet->FindCellAt(2, 3);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetValueString(*sheet->ctx()), u"42");
}

TEST_F(WorkbookFrame, ASaveWritesTheEntryInProgress)
{
    grid().SelectRangeWithActive(RECT{2, 3, 2, 3}, POINT{2, 3});
    CSFrameData& data = *grid().GetFrameData();
    data.BeginEdit(u"42", CSEDIT_ENTER);
    const std::string path = m_config.file("entry.qzs");
    ASSERT_TRUE(book->OnSaveDocument(std::u16string(path.begin(), path.end()).c_str()));
    EXPECT_EQ(data.GetEditMode(), CSEDIT_NONE);
    CSCell* cell = sheet->FindCellAt(2, 3);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetValueString(*sheet->ctx()), u"42");
}

TEST_F(WorkbookFrame, TheUnitOptionChangesTheDrawingLayersUnitInEveryWorkbook)
{
    auto* second = dynamic_cast<CSWorkbook*>(app->GetSTemplate()->OpenDocumentFile(nullptr));
    ASSERT_NE(second, nullptr);
    for (CSWorkbook* wb : {book, second})
        ASSERT_NE(calcdraw::GetDrawingHolder(*wb), nullptr);
    CSAppSettings::Get().metric = 1;
    ApplySettingsToDocuments();
    for (CSWorkbook* wb : {book, second})
        EXPECT_DOUBLE_EQ(calcdraw::GetDrawingHolder(*wb)->ctx.get<double>(qvo::key_points_to_unit), 1.0 / 72);
    CSAppSettings::Get().metric = 0;
    ApplySettingsToDocuments();
    for (CSWorkbook* wb : {book, second})
        EXPECT_DOUBLE_EQ(calcdraw::GetDrawingHolder(*wb)->ctx.get<double>(qvo::key_points_to_unit), 2.54 / 72);
}

// The workbook File > New makes holds its colour objects from its construction, as the first one
// does: colours of its own over the program's one scheme.
TEST_F(WorkbookFrame, ANewWorkbookHoldsColourTablesOfItsOwn)
{
    Command(ID_FILE_NEW);
    CSWorkbook* second = nullptr;
    for (POSITION pos = app->GetSTemplate()->GetFirstDocPosition(); pos;)
        if (auto* wb = dynamic_cast<CSWorkbook*>(app->GetSTemplate()->GetNextDoc(pos)); wb && wb != book)
            second = wb;
    ASSERT_NE(second, nullptr) << "File > New made no workbook";
    for (CSWorkbook* wb : {book, second}) {
        const CSWorkbookColourTables& t = wb->GetColourTables();
        EXPECT_EQ(t.paletteCount, 66);
        EXPECT_EQ(t.indexedColours.size(), 66u);
        EXPECT_EQ(t.compositeColours.size(), 60u);
        EXPECT_EQ(t.scheme, &GetDefaultAppScheme());
    }
    EXPECT_NE(book->GetColourTables().compositeColours.front().get(),
              second->GetColourTables().compositeColours.front().get());
}

using WorkbookWindow = frametest::ProgramTest;

TEST_F(WorkbookWindow, EachSheetComesBackWithItsSplitAndScrollPositions)
{
    auto* child = dynamic_cast<CSChildFrame*>(view->GetParentFrame());
    ASSERT_NE(child, nullptr);
    CSSplitterWnd& splitter = child->GetSplitter();
    child->MoveWindow(0, 0, 900, 700);
    ASSERT_GE(book->GetSheetCount(), 2);
    ASSERT_EQ(book->GetActiveSheetIndex(), 0);
    book->GetSheet(1)->SetFrozenPanes(0, 2);
    grid().SetFirstColumn(3, 0);
    grid().SetFirstRow(40, 0);
    ASSERT_TRUE(splitter.SplitColumn(300));
    splitter.RecalcLayout();

    // A sheet never shown starts at its first cell; the window takes its frozen rows.
    book->SetActiveSheet(1);
    EXPECT_EQ(book->GetTabs()->GetActiveTab(), 1);
    EXPECT_TRUE(grid().HasFrozenRows());
    EXPECT_EQ(grid().ColumnMap().m_nFirst, 0);
    EXPECT_LE(grid().RowMap().m_nFirst, 2) << "at most below the frozen rows";
    EXPECT_EQ(splitter.GetColumnCount(), 2) << "nothing kept for the sheet: the split stays";
    splitter.DeleteColumn(1);
    splitter.RecalcLayout();
    grid().SetFirstRow(10, 0);

    book->SetActiveSheet(0);
    EXPECT_FALSE(grid().HasFrozenRows());
    EXPECT_EQ(splitter.GetColumnCount(), 2);
    EXPECT_EQ(grid().ColumnMap().m_nFirst, 3);
    EXPECT_EQ(grid().RowMap().m_nFirst, 40);
    auto* right = dynamic_cast<CSView*>(splitter.GetPane(0, 1));
    ASSERT_NE(right, nullptr);
    ASSERT_NE(right->GetSpreadView(), nullptr);

    book->SetActiveSheet(1);
    EXPECT_EQ(splitter.GetColumnCount(), 1);
    EXPECT_EQ(grid().RowMap().m_nFirst, 10);
    EXPECT_EQ(::GetFocus(), view->m_hWnd);
}

TEST_F(WorkbookWindow, ASheetShowingItsBreaksIsLaidOutWhenShown)
{
    CSDoc* second = book->GetSheet(1);
    for (int row = 0; row < 200; ++row)
        second->SetCellText(0, row, u"x");
    second->SetShowPageBreaks(TRUE);
    second->GetRepaginator().Invalidate();
    ASSERT_TRUE(second->GetRepaginator().NeedsRepagination());
    book->SetActiveSheet(1);
    EXPECT_FALSE(second->GetRepaginator().NeedsRepagination());
}

CWnd* g_chartPane = nullptr;
bool IsTheChartPane(CWnd* pane) { return pane == g_chartPane; }
std::vector<UINT> g_asked;
int g_answer = IDNO;
int Answer(LPCWSTR, UINT, UINT id)
{
    g_asked.push_back(id);
    return g_answer;
}

class WorkbookWindows : public frametest::ProgramTest {
protected:
    void TearDown() override
    {
        qvmfc::SetMessageBoxHook(nullptr);
        CSSplitterWnd::SetChartPaneTestForTesting(nullptr);
        g_chartPane = nullptr;
        g_asked.clear();
        ProgramTest::TearDown();
    }
};

TEST_F(WorkbookWindows, ClosingOneOfTwoWindowsThatShowsAChartAsksFirst)
{
    CFrameWnd* first = view->GetParentFrame();
    CFrameWnd* second = app->GetSTemplate()->CreateNewFrame(book, nullptr);
    ASSERT_NE(second, nullptr);
    app->GetSTemplate()->InitialUpdateFrame(second, book, TRUE);
    TestPumpMessages();
    ASSERT_GT(second->m_nWindow, 0);
    g_chartPane = CSChildFrame::GetFirstPaneView(second);
    ASSERT_NE(g_chartPane, nullptr);
    CSSplitterWnd::SetChartPaneTestForTesting(IsTheChartPane);
    qvmfc::SetMessageBoxHook(Answer);
    book->SetModifiedFlag(FALSE);

    g_answer = IDNO;
    EXPECT_FALSE(book->CanCloseFrame(second));
    g_answer = IDYES;
    EXPECT_TRUE(book->CanCloseFrame(second));
    EXPECT_TRUE(book->CanCloseFrame(first)) << "no chart in it";
    EXPECT_EQ(g_asked, (std::vector<UINT>{CSMSG_CLOSE_CHART_FRAME, CSMSG_CLOSE_CHART_FRAME}));

    // The last window closes the workbook: the chart is not what the question is about.
    g_chartPane = CSChildFrame::GetFirstPaneView(first);
    second->DestroyWindow();
    TestPumpMessages();
    g_asked.clear();
    EXPECT_TRUE(book->CanCloseFrame(first));
    EXPECT_TRUE(g_asked.empty());
}

} // namespace
