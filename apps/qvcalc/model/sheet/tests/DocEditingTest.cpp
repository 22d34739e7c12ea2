// The worksheet's editing operations with their consequences for the workbook, and the
// workbook's services the sheet hands on.
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/iterators/SheetIterator.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/workbook/NameManager.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "apps/qvcalc/printing/Repaginator.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfcui/View.h"
#include "platform/win/Utf.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Ref.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace {

class DocEditing : public booktest::SheetTest {
protected:
    DocEditing() : SheetTest(2) {}
};

// A view of the workbook that records the hints it hears, with the rectangle of a range hint.
class HintView : public CView {
public:
    explicit HintView(CSWorkbook& wb) : m_wb(wb) { m_wb.AddView(this); }
    ~HintView() override
    {
        // Its only view going would close the workbook.
        const BOOL autoDelete = m_wb.m_bAutoDelete;
        m_wb.m_bAutoDelete = FALSE;
        m_wb.RemoveView(this);
        m_wb.m_bAutoDelete = autoDelete;
    }
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM hint, CObject* object) override
    {
        hints.push_back(int(hint));
        if (hint == 21 && object) {
            const RECT& r = *reinterpret_cast<const RECT*>(object);
            lastRect = std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                       std::to_string(r.bottom);
        }
    }
    std::vector<int> hints;
    std::string lastRect;

private:
    CSWorkbook& m_wb;
};

// Edits mark the workbook modified (a copy does not), and those that change the pages bring
// the page items of formulas up to date without another recalculation.
TEST_F(DocEditing, EditsMarkTheWorkbookAndRecalculateThePageItems)
{
    Enter(*m_sheet, 0, 399, u"end");
    Enter(*m_sheet, 2, 398, u"=PAGE(A400)");
    m_sheet->DoNonIdleCalc();
    auto pageOf = [&](int row) {
        return qvwin::FromUtf8(std::to_string(m_sheet->GetRepaginator().PageOfCell(0, row)));
    };
    const std::u16string before = Text(*m_sheet, 2, 398);
    ASSERT_EQ(before, pageOf(399));
    m_wb->SetModifiedFlag(FALSE);
    m_sheet->CopyRange({0, 0, 1, 1});
    EXPECT_FALSE(m_wb->IsModified()) << "a copy changes nothing";
    m_sheet->SetRowHeights({0, 0, m_sheet->GetLastColumn(), 397}, 60);
    EXPECT_TRUE(m_wb->IsModified());
    ASSERT_NE(pageOf(399), before);
    EXPECT_EQ(Text(*m_sheet, 2, 398), pageOf(399));

    m_wb->SetModifiedFlag(FALSE);
    m_sheet->ClearRange({5, 5, 5, 5}, 15);
    EXPECT_TRUE(m_wb->IsModified());

    // Deleting whole rows above moves both cells up and the page item follows.
    m_sheet->DeleteCells({0, 0, m_sheet->GetLastColumn(), 199}, false);
    EXPECT_EQ(Text(*m_sheet, 0, 199), u"end");
    EXPECT_EQ(Text(*m_sheet, 2, 198), pageOf(199));
}

TEST_F(DocEditing, ANewPageSetupBringsThePageItemsUpToDate)
{
    Enter(*m_sheet, 0, 399, u"end");
    Enter(*m_sheet, 2, 398, u"=PAGE(A400)");
    m_sheet->DoNonIdleCalc();
    auto pageOf = [&](int row) {
        return qvwin::FromUtf8(std::to_string(m_sheet->GetRepaginator().PageOfCell(0, row)));
    };
    const std::u16string before = Text(*m_sheet, 2, 398);
    ASSERT_EQ(before, pageOf(399));
    // Margins that leave half the page: as the dialog's OK stores them.
    m_sheet->SetMargins({96, 400, 96, 400});
    m_sheet->RepaginateAfterPageSetup();
    ASSERT_NE(pageOf(399), before);
    EXPECT_EQ(Text(*m_sheet, 2, 398), pageOf(399));
}

// A sheet whose formulas read its pages keeps its break lines computed, as one showing them does.
TEST_F(DocEditing, FormulasThatReadThePagesKeepTheBreaksComputed)
{
    m_sheet->SetShowPageBreaks(FALSE);
    Enter(*m_sheet, 0, 199, u"end");
    m_sheet->OnRowLayoutChanged();
    EXPECT_FALSE(m_sheet->AreBreaksValid()) << "nothing asks for the breaks";
    for (const char16_t* formula : {u"=PAGE(A200)", u"=NUMPAGES()"}) {
        Enter(*m_sheet, 3, 3, formula);
        EXPECT_TRUE(m_sheet->IsPaginationNeeded()) << booktest::U8(formula);
        m_sheet->OnRowLayoutChanged();
        EXPECT_TRUE(m_sheet->AreBreaksValid()) << booktest::U8(formula);
        bool any = false;
        for (int row = 0; row < 199 && !any; ++row)
            any = m_sheet->IsRowBreakBit(row);
        EXPECT_TRUE(any) << "a page ends within the first 200 rows";
    }
    m_sheet->ClearRange({3, 3, 3, 3}, 15);
    EXPECT_FALSE(m_sheet->IsPaginationNeeded());
}

// The sheet's gridline override flips, or first takes the opposite of the default; formula
// marks are the sheet's own option; title, file size, rename and the sheet index come from the
// workbook.
TEST_F(DocEditing, OptionsAndTheWorkbooksServices)
{
    ASSERT_EQ(SSPrintViewOptions::ViewDefaults().Get(SSOPT_GRID), 1u);
    m_sheet->ToggleGridlines();
    EXPECT_EQ(m_sheet->ViewOptions().Get(SSOPT_GRID), 0u);
    m_sheet->ToggleGridlines();
    EXPECT_EQ(m_sheet->ViewOptions().Get(SSOPT_GRID), 1u);
    EXPECT_NE(m_sheet->ViewOptions().mask & SSPrintViewOptions::FieldMask(SSOPT_GRID), 0u)
        << "twice leaves an override equal to the default";

    EXPECT_FALSE(m_sheet->GetShowFormulaMarks());
    m_sheet->SetShowFormulaMarks(TRUE);
    EXPECT_TRUE(m_sheet->GetShowFormulaMarks());

    EXPECT_EQ(m_sheet->GetWorkbookTitle(), std::u16string(m_wb->GetTitle().GetString()));
    double size = -1;
    EXPECT_FALSE(m_sheet->GetFileSize(size)) << "no file yet";
    const std::string path = TempPath("size.qzs");
    ASSERT_TRUE(m_wb->OnSaveDocument(booktest::Path16(path)));
    m_wb->SetPathName(booktest::Path16(path), FALSE);
    ASSERT_TRUE(m_sheet->GetFileSize(size));
    EXPECT_GT(size, 0);

    m_sheet->Rename(u"Costs");
    EXPECT_EQ(std::u16string(m_wb->GetSheetName(0).GetString()), u"Costs");
    EXPECT_EQ(m_sheet->GetNameIndexOf(u"COSTS"), 0);
    EXPECT_EQ(m_sheet->GetNameIndexOf(u"None"), -1);
    EXPECT_EQ(m_wb->GetSheet(1)->GetNameIndexOf(u"costs"), 0);
}

// Names and ranges have the workbook's items as their cells; removing one removes its item;
// a stored named item read for the sheet is defined there.
TEST_F(DocEditing, NamesAndRangesHaveTheWorkbooksItemsAsCells)
{
    CSNameManager& names = m_wb->GetNameManager();
    ASSERT_TRUE(names.DefineNameForRange({0, 0, 1, 1}, u"Top", *m_sheet->ctx(), 0, m_sheet));
    const CCNameRef top(u"Top"), none(u"None");
    EXPECT_EQ(m_sheet->GetCellOrNameCell(&top), names.FindName(u"Top"));
    EXPECT_EQ(m_sheet->GetCellOrNameCell(&none), nullptr);
    const CCRegionRef box(2, 2, 3, 3);
    CCItem* range = m_sheet->GetCellOrNameCell(&box);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(m_sheet->GetCellOrNameCell(&box), range);
    const CCRCRef cell(4, 4);
    CCItem* made = m_sheet->GetCellOrNameCell(&cell);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, m_sheet->FindCell(4, 4));

    m_sheet->RemoveNameCell(&cell);
    EXPECT_EQ(m_sheet->FindCell(4, 4), nullptr);
    m_sheet->RemoveNameCell(&box);
    EXPECT_EQ(names.GetRangeItemCount(), 0u);
    m_sheet->RemoveNameCell(&top);
    EXPECT_FALSE(names.HasName(u"Top"));

    // kind 2, the text and one area; then a kind no reader knows, which is skipped.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CSNamedRegion item;
        item.name = u"Stored";
        item.areas.Add(std::make_unique<CCRCRef>(1, 6));
        ar << item.WriteKind();
        item.Write(*m_sheet->ctx(), ar);
        ar << DWORD(9);
    }
    file.SeekToBegin();
    CArchive in(&file, CArchive::load);
    m_wb->GetSheet(1)->ReadNamedRegion(in);
    const CSNamedRegion* stored = names.FindName(u"Stored");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->sheet, 1);
    EXPECT_EQ(CSNameManager::GetNameAreasText(*stored, m_wb->GetSheet(1)), u"=$B$7");
    m_sheet->ReadNamedRegion(in);
    EXPECT_EQ(names.GetCount(), 1u);
}

// A merge recorded as a step is split by its undo and made again by its redo; regions of a list
// take the format whichever way their corners are given.
TEST_F(DocEditing, MergesAreStepsAndRegionsAreNormalised)
{
    Enter(*m_sheet, 0, 0, u"a");
    m_sheet->MergeWithUndo({0, 0, 2, 1}, true);
    ASSERT_TRUE(m_sheet->IsMergedRegion({0, 0, 2, 1}));
    m_sheet->Undo();
    EXPECT_FALSE(m_sheet->IsMergedRegion({0, 0, 2, 1}));
    m_sheet->Redo();
    EXPECT_TRUE(m_sheet->IsMergedRegion({0, 0, 2, 1}));
    m_sheet->UnmergeWithUndo({0, 0, 2, 1}, true);
    EXPECT_FALSE(m_sheet->IsMergedRegion({0, 0, 2, 1}));
    m_sheet->Undo();
    EXPECT_TRUE(m_sheet->IsMergedRegion({0, 0, 2, 1}));

    CSRangeNode list(m_sheet, CSRange{5, 5, 4, 4});
    list.Append(m_sheet, CSRange{7, 0, 7, 0});
    CSFormat centre;
    centre.Record().SetHAlign(2);
    m_sheet->ApplyFormatToRegions(list, centre, nullptr);
    for (const auto& [col, row] : {std::pair{4, 4}, {5, 5}, {7, 0}}) {
        CSFormat f;
        CSCell* c = m_sheet->FindCell(WORD(row), BYTE(col));
        ASSERT_NE(c, nullptr) << col << "," << row;
        c->GetFormat(f);
        EXPECT_EQ(f.Record().GetHAlign(), 2) << col << "," << row;
    }
}

// A sheet made after the page defaults changed starts from them.
TEST_F(DocEditing, ANewSheetStartsFromTheApplicationsPageDefaults)
{
    CSAppSettings& s = CSAppSettings::Get();
    const CSAppSettings kept = s;
    s.pageMargins[0] = 10, s.pageMargins[3] = 40;
    s.header.text[1] = u"Centre";
    s.newSheetPaperSize = 1;
    s.newSheetOrientation = 2;
    ASSERT_TRUE(m_wb->InsertSheetNamed(u"Fresh"));
    const CSDoc& sheet = *m_wb->GetSheet(m_wb->FindSheetByName(u"Fresh"));
    const std::array<int, 4> margins = sheet.GetMargins();
    const CString centre = sheet.GetHeader().text[1];
    const int paper = sheet.GetPaperSize(), orientation = sheet.GetOrientation();
    s = kept;
    EXPECT_EQ(margins, (std::array<int, 4>{10, 120, 96, 40}));
    EXPECT_EQ(centre, CString(u"Centre"));
    EXPECT_EQ(paper, 1);
    EXPECT_EQ(orientation, 2);
}

// After a failed load the sheet is as new and the workbook not modified.
TEST_F(DocEditing, RevertLeavesTheSheetAsNew)
{
    Enter(*m_sheet, 1, 1, u"kept?");
    m_sheet->SetMargins({10, 10, 10, 10});
    m_sheet->SetFirstPageNumber(7);
    m_sheet->SetFrozenPanes(1, 2);
    CSValidationRule rule;
    m_sheet->SetValidationRule(1, 1, rule);
    m_sheet->RevertSheet();
    EXPECT_EQ(m_sheet->FindCell(1, 1), nullptr);
    EXPECT_FALSE(m_sheet->HasValidationAt(1, 1));
    EXPECT_EQ(m_sheet->GetMargins(), (std::array<int, 4>{96, 120, 96, 120}));
    EXPECT_EQ(m_sheet->GetFirstPageNumber(), 1);
    EXPECT_FALSE(m_sheet->HasFrozenRows());
    EXPECT_FALSE(m_wb->IsModified());
}

// Undoing an insertion or deletion of rows or columns puts the names back where they were, and
// redoing it moves them again.
TEST_F(DocEditing, UndoOfRowsAndColumnsMovesTheNamesBack)
{
    CSNameManager& names = m_wb->GetNameManager();
    ASSERT_TRUE(names.DefineNameForRange({2, 4, 2, 4}, u"Five", *m_sheet->ctx(), 0, m_sheet));
    auto text = [&] { return CSNameManager::GetNameAreasText(*names.FindName(u"Five"), m_sheet); };
    const int lastCol = m_sheet->GetLastColumn(), lastRow = m_sheet->GetLastRow();
    const struct {
        CSRange range;
        bool insert;
        bool sideways;
        const char16_t* moved;
    } cases[] = {
        {{0, 0, lastCol, 1}, false, false, u"=$C$3"},
        {{0, 0, lastCol, 1}, true, false, u"=$C$7"},
        {{0, 0, 0, lastRow}, false, true, u"=$B$5"},
        {{1, 0, 1, lastRow}, true, true, u"=$D$5"},
    };
    for (const auto& c : cases) {
        if (c.insert)
            m_sheet->InsertCells(c.range, c.sideways);
        else
            m_sheet->DeleteCells(c.range, c.sideways);
        EXPECT_EQ(text(), c.moved) << qvwin::ToUtf8(c.moved);
        m_sheet->Undo();
        EXPECT_EQ(text(), u"=$C$5") << qvwin::ToUtf8(c.moved);
        m_sheet->Redo();
        EXPECT_EQ(text(), c.moved) << qvwin::ToUtf8(c.moved);
        m_sheet->Undo();
        EXPECT_EQ(text(), u"=$C$5") << qvwin::ToUtf8(c.moved);
    }
}

// A selection whose first area is exactly a merged region prints that area as its anchor cell.
TEST_F(DocEditing, AMergedFirstAreaPrintsAsItsAnchor)
{
    m_sheet->MergeCells({1, 1, 2, 2}, nullptr);
    CSRangeNode list(m_sheet, CSRange{2, 2, 1, 1});
    list.Append(m_sheet, CSRange{4, 4, 5, 5});
    const std::u16string sep(1, GetListSeparartor());
    EXPECT_EQ(PrintRangeList(0, list, m_sheet), u"B2" + sep + u"E5..F6");
    EXPECT_EQ(PrintRangeList(0, list, nullptr), u"B2..C3" + sep + u"E5..F6") << "no sheet to ask";
    CSRangeNode second(m_sheet, CSRange{4, 4, 5, 5});
    second.Append(m_sheet, CSRange{1, 1, 2, 2});
    EXPECT_EQ(PrintRangeList(0, second, m_sheet), u"E5..F6" + sep + u"B2..C3") << "only the first area";
}

// A range moved by dragging takes the name that covers exactly it along; undo and redo move the
// name with the cells; a copy leaves it where it is.
TEST_F(DocEditing, ANameFollowsItsMovedRange)
{
    CSNameManager& names = m_wb->GetNameManager();
    ASSERT_TRUE(names.DefineNameForRange({1, 1, 2, 2}, u"Box", *m_sheet->ctx(), 0, m_sheet));
    auto text = [&] { return booktest::U8(CSNameManager::GetNameAreasText(*names.FindName(u"Box"), m_sheet)); };
    Enter(*m_sheet, 1, 1, u"4");
    Enter(*m_sheet, 2, 2, u"5");
    Enter(*m_sheet, 0, 9, u"=SUM(Box)");
    m_sheet->MoveCells({1, 1, 2, 2}, 2, 1, 0, 0);
    EXPECT_EQ(text(), "=$D$3..$E$4");
    m_sheet->RecalculateAll();
    EXPECT_EQ(Text(*m_sheet, 0, 9), u"9") << "the formula still sums the moved cells";
    m_sheet->Undo();
    EXPECT_EQ(text(), "=$B$2..$C$3");
    m_sheet->Redo();
    EXPECT_EQ(text(), "=$D$3..$E$4");
    m_sheet->MoveCells({3, 2, 4, 3}, 0, 5, 15, 0);
    EXPECT_EQ(text(), "=$D$3..$E$4") << "a copy";
}

// A validation rule belongs to its cell: inserted and deleted rows and columns and a moved block
// take it where the cell goes, a deleted cell takes it away, and undo brings it back where it
// was. The rule stands at C5 (column 2, row 4) before each case.
TEST_F(DocEditing, AValidationRuleGoesWhereItsCellGoes)
{
    const int lastCol = m_sheet->GetLastColumn(), lastRow = m_sheet->GetLastRow();
    enum Kind { InsertRows, DeleteRows, InsertColumns, DeleteColumns, Move };
    const struct {
        const char* what;
        Kind kind;
        CSRange range;
        int col, row; // where the rule is afterwards (-1: gone)
    } cases[] = {
        {"two rows inserted above", InsertRows, {0, 1, lastCol, 2}, 2, 6},
        {"a row inserted below", InsertRows, {0, 6, lastCol, 6}, 2, 4},
        {"a row deleted above", DeleteRows, {0, 0, lastCol, 0}, 2, 3},
        {"its own row deleted", DeleteRows, {0, 4, lastCol, 4}, -1, -1},
        {"a column inserted left", InsertColumns, {0, 0, 0, lastRow}, 3, 4},
        {"two columns deleted left", DeleteColumns, {0, 0, 1, lastRow}, 0, 4},
        {"cells shifted right into its row", InsertColumns, {1, 4, 1, 4}, 3, 4},
        {"its block moved", Move, {2, 4, 3, 5}, 5, 7},
    };
    for (const auto& c : cases) {
        CSValidationRule rule;
        rule.formula1 = u"1";
        m_sheet->SetValidationRule(2, 4, rule);
        switch (c.kind) {
        case InsertRows:
        case InsertColumns:
            m_sheet->InsertCells(c.range, c.kind == InsertColumns);
            break;
        case DeleteRows:
        case DeleteColumns:
            m_sheet->DeleteCells(c.range, c.kind == DeleteColumns);
            break;
        case Move:
            m_sheet->MoveCells(c.range, 3, 3, 0, 0);
            break;
        }
        EXPECT_EQ(m_sheet->GetValidationRules().size(), c.col < 0 ? 0u : 1u) << c.what;
        if (c.col >= 0) {
            EXPECT_TRUE(m_sheet->HasValidationAt(c.col, c.row)) << c.what;
            ASSERT_NE(m_sheet->GetValidationRule(c.col, c.row), nullptr) << c.what;
            EXPECT_EQ(m_sheet->GetValidationRule(c.col, c.row)->formula1, u"1") << c.what;
        }
        if (c.col != 2 || c.row != 4) {
            EXPECT_FALSE(m_sheet->HasValidationAt(2, 4)) << c.what << ": nothing left behind";
        }
        m_sheet->Undo();
        EXPECT_TRUE(m_sheet->HasValidationAt(2, 4)) << c.what << ", undone";
        EXPECT_EQ(m_sheet->GetValidationRules().size(), 1u) << c.what << ", undone";
        m_sheet->RemoveValidationRule(2, 4);
        m_sheet->DeleteCells({0, 0, lastCol, lastRow}, false);
        ASSERT_TRUE(m_sheet->GetValidationRules().empty()) << c.what;
    }
}

// Filling from an edge is one change for the views (their updates held, then the filled range
// once), marks the workbook modified and brings the page items up to date.
TEST_F(DocEditing, FillingFromAnEdgeIsOneChangeOfTheWorkbook)
{
    const int lastCol = m_sheet->GetLastColumn();
    Enter(*m_sheet, 0, 399, u"end");
    Enter(*m_sheet, 2, 398, u"=PAGE(A400)");
    Enter(*m_sheet, 1, 0, u"x");
    m_sheet->SetRowHeight(0, 80);
    m_sheet->DoNonIdleCalc();
    const std::u16string before = Text(*m_sheet, 2, 398);
    m_wb->SetModifiedFlag(FALSE);
    {
        HintView view(*m_wb);
        m_sheet->FillFromEdge({0, 0, lastCol, 99}, CSFILL_DOWN);
        // After it only the cells the page items change repaint themselves.
        ASSERT_FALSE(view.hints.empty());
        EXPECT_EQ(view.hints.front(), 21) << "nothing while filling";
        EXPECT_EQ(std::count(view.hints.begin(), view.hints.end(), 21), 1);
        EXPECT_EQ(view.lastRect, "0,0," + std::to_string(lastCol) + ",99");
    }
    EXPECT_TRUE(m_wb->IsModified());
    EXPECT_EQ(Text(*m_sheet, 1, 99), u"x");
    EXPECT_EQ(m_sheet->GetRowHeight(99), m_sheet->GetRowHeight(0)) << "whole rows take the edge's height";
    const std::u16string page = qvwin::FromUtf8(std::to_string(m_sheet->GetRepaginator().PageOfCell(0, 399)));
    ASSERT_NE(page, before);
    EXPECT_EQ(Text(*m_sheet, 2, 398), page);
}

// What the sheet shows and keeps in its file (grid, page breaks, zoom, formulas) marks the
// workbook modified; a workbook opened with them is not.
TEST_F(DocEditing, ViewChoicesMarkTheWorkbookModified)
{
    const struct {
        const char* what;
        std::function<void(CSDoc&)> change;
    } cases[] = {
        {"grid", [](CSDoc& s) { s.SetShowGrid(FALSE); }},
        {"page breaks", [](CSDoc& s) { s.SetShowPageBreaks(!s.GetShowPageBreaks()); }},
        {"zoom", [](CSDoc& s) { s.SetZoom(150); }},
        {"formulas", [](CSDoc& s) { s.SetShowFormulasFlag(true); }},
        {"gridlines of its own", [](CSDoc& s) { s.ToggleGridlines(); }},
        {"formula marks", [](CSDoc& s) { s.SetShowFormulaMarks(TRUE); }},
    };
    for (const auto& c : cases) {
        m_wb->SetModifiedFlag(FALSE);
        c.change(*m_sheet);
        EXPECT_TRUE(m_wb->IsModified()) << c.what;
    }
    const std::string path = TempPath("view.qzs");
    ASSERT_TRUE(m_wb->OnSaveDocument(booktest::Path16(path)));
    CSWorkbook* again = NewBook();
    ASSERT_TRUE(again->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(again->GetSheet(0)->GetZoom(), 150);
    EXPECT_FALSE(again->GetSheet(0)->GetShowGrid());
    EXPECT_EQ(again->GetSheet(0)->GetEffectiveOptions(false).Get(SSOPT_GRID), 0u);
    EXPECT_TRUE(again->GetSheet(0)->GetShowFormulaMarks());
    EXPECT_FALSE(again->IsModified());
    Close(again);
}

// The application's view options reach every sheet through its workbook, taken when the workbook
// is made and when the options change; a sheet's own option wins, and toggling the gridlines
// gives a sheet without one the opposite of what it showed.
TEST_F(DocEditing, SheetsShowTheApplicationsViewOptionsUnlessTheyHaveTheirOwn)
{
    m_sheet->ViewOptions().Set(SSOPT_GRID, 1);
    CSAppSettings::Get().viewOptions.Set(SSOPT_GRID, 0);
    m_wb->ApplyOptions();
    CSWorkbook* fresh = NewBook();
    const struct {
        const char* what;
        CSDoc* sheet;
        DWORD shown, afterToggle;
    } cases[] = {
        {"a sheet with its own gridlines", m_sheet, 1, 0},
        {"a sheet of the workbook without", m_wb->GetSheet(1), 0, 1},
        {"a new workbook's sheet", fresh->GetSheet(0), 0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.sheet->GetEffectiveOptions(true).Get(SSOPT_GRID), c.shown) << c.what;
        c.sheet->ToggleGridlines();
        EXPECT_NE(c.sheet->GetEffectiveOptions(false).mask & 1u, 0u) << c.what << ": its own now";
        EXPECT_EQ(c.sheet->GetEffectiveOptions(true).Get(SSOPT_GRID), c.afterToggle) << c.what;
    }
    // The application's option changes back: a sheet without its own follows, the others stay.
    CSAppSettings::Get().viewOptions.Set(SSOPT_GRID, 1);
    m_wb->ApplyOptions();
    fresh->ApplyOptions();
    EXPECT_EQ(m_sheet->GetEffectiveOptions(true).Get(SSOPT_GRID), 0u);
    ASSERT_EQ(fresh->GetSheet(1)->GetEffectiveOptions(false), SSPrintViewOptions());
    EXPECT_EQ(fresh->GetSheet(1)->GetEffectiveOptions(true).Get(SSOPT_GRID), 1u);
    Close(fresh);
}

// The formula-marks command flips what the sheet shows, the application's choice until the sheet
// has its own.
TEST_F(DocEditing, FormulaMarksShowTheApplicationsChoiceUntilTheSheetMakesItsOwn)
{
    CSAppSettings::Get().viewOptions.Set(SSOPT_FORMULA_MARKS, 1);
    CSWorkbook* fresh = NewBook();
    CSDoc& s = *fresh->GetSheet(0);
    EXPECT_TRUE(s.GetShowFormulaMarks());
    s.SetShowFormulaMarks(!s.GetShowFormulaMarks());
    EXPECT_FALSE(s.GetShowFormulaMarks());
    EXPECT_TRUE(fresh->GetSheet(1)->GetShowFormulaMarks());
    Close(fresh);
}

// Cells reaching further right number the pages again: the page items follow.
TEST_F(DocEditing, AWiderExtentBringsThePageItemsUpToDate)
{
    Enter(*m_sheet, 0, 0, u"=PAGE(A100)");
    Enter(*m_sheet, 0, 99, u"end");
    m_sheet->DoNonIdleCalc();
    auto pageOf = [&] { return qvwin::FromUtf8(std::to_string(m_sheet->GetRepaginator().PageOfCell(0, 99))); };
    const std::u16string before = Text(*m_sheet, 0, 0);
    ASSERT_EQ(before, pageOf());
    Enter(*m_sheet, 40, 0, u"far right");
    ASSERT_NE(pageOf(), before);
    EXPECT_EQ(Text(*m_sheet, 0, 0), pageOf());
}

// The workbook's fields hear every document item the sheet recalculates, after its cells.
TEST_F(DocEditing, TheWorkbooksFieldsHearTheItemsTheSheetRecalculates)
{
    auto* book = new booktest::ItemsBook;
    CSDoc& sheet = *book->GetSheet(0);
    const int lastCol = sheet.GetLastColumn();
    std::vector<int> all(20);
    std::iota(all.begin(), all.end(), 0);
    const struct {
        const char* what;
        std::function<void()> change;
        std::vector<int> items;
    } cases[] = {
        {"a wider extent", [&] { Enter(sheet, 40, 0, u"far right"); }, {10, 15}},
        {"a row height", [&] { sheet.SetRowHeight(3, 40); }, {10, 15}},
        {"whole rows inserted", [&] { sheet.InsertCells({0, 2, lastCol, 3}, false); }, {10, 15, 18, 19}},
        {"recalculate all", [&] { sheet.RecalculateAll(); }, all},
    };
    for (const auto& c : cases) {
        book->heard.clear();
        c.change();
        const std::set<int> heard(book->heard.begin(), book->heard.end());
        EXPECT_EQ(heard, std::set<int>(c.items.begin(), c.items.end())) << c.what;
    }
    Close(book);
}

// Splitting a merged region marks the workbook modified; asking at a cell that anchors no
// region (as every removed cell does) changes nothing.
TEST_F(DocEditing, SplittingARegionMarksTheWorkbookModified)
{
    Enter(*m_sheet, 5, 5, u"plain");
    m_sheet->MergeWithUndo({1, 1, 2, 3}, false);
    ASSERT_EQ(m_sheet->GetMergedRegions().size(), 1u);
    const struct {
        int col, row;
        bool modified;
    } cases[] = {{5, 5, false}, {2, 2, false}, {1, 1, true}, {1, 1, false}, {-1, 0, false}};
    for (const auto& c : cases) {
        m_wb->SetModifiedFlag(FALSE);
        m_sheet->UnmergeAt(c.col, c.row);
        EXPECT_EQ(bool(m_wb->IsModified()), c.modified) << c.col << "," << c.row;
    }
    EXPECT_TRUE(m_sheet->GetMergedRegions().empty());
    EXPECT_EQ(Text(*m_sheet, 5, 5), u"plain");
}

// Freezing or unfreezing a sheet whose breaks are shown lays them out again at once.
TEST_F(DocEditing, FreezingLaysOutTheShownBreaksAgain)
{
    m_sheet->SetShowPageBreaks(TRUE);
    Enter(*m_sheet, 0, 199, u"end");
    for (const auto& [cols, rows] : {std::pair{1, 2}, {0, 0}}) {
        m_sheet->InvalidateBreaks();
        m_sheet->SetFrozenPanes(cols, rows);
        EXPECT_EQ(m_sheet->GetFrozenRows(), rows);
        EXPECT_TRUE(m_sheet->AreBreaksValid()) << cols;
    }
}

// A sheet whose engine notifications are off shows no message: a refused edit stays silent.
TEST_F(DocEditing, NoMessageWhileNotificationsAreOff)
{
    Enter(*m_sheet, 0, 0, u"kept");
    CSFormat locked;
    locked.Engine().SetLock(TRUE);
    m_sheet->ApplyFormatToRange({0, 0, 0, 0}, locked, nullptr);
    ASSERT_TRUE(m_sheet->Protect(u""));
    m_sheet->SetNotifyEnable(FALSE);
    Enter(*m_sheet, 0, 0, u"lost");
    EXPECT_EQ(Text(*m_sheet, 0, 0), u"kept");
    EXPECT_TRUE(booktest::Shown().empty());
    m_sheet->SetNotifyEnable(TRUE);
    Enter(*m_sheet, 0, 0, u"lost");
    EXPECT_EQ(booktest::Shown().size(), 1u);
    EXPECT_EQ(Text(*m_sheet, 0, 0), u"kept");
}

using SheetIteration = DocEditing;

// The workbook's sheets in slot order; a slot whose sheet was never made is passed over.
TEST_F(SheetIteration, SkipsSlotsNeverFilled)
{
    m_wb->InitSheets(3); // slot 0 keeps its sheet, the others are empty until asked for
    ASSERT_EQ(m_wb->PeekSheet(1), nullptr);
    CSDoc* last = m_wb->GetSheet(2);
    CSSheetIterator it;
    EXPECT_EQ(it.Current(), nullptr);
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_EQ(it.First(*m_wb), m_sheet);
    EXPECT_EQ(it.Next(), last);
    EXPECT_EQ(it.Current(), last);
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_EQ(it.Current(), nullptr);
}

} // namespace

// Rows and columns inserted or deleted across a region a formula reads make the region grow or
// shrink with them (the sum of A1..A3 kept reading A1..A3 when a row went in above A3, and so
// summed a blank row in place of 8); a region wholly after them moves, one before them stays,
// and undo puts the formula back.
TEST_F(DocEditing, InsertedAndDeletedLinesReshapeTheRegionsFormulasRead)
{
    const int lastCol = m_sheet->GetLastColumn(), lastRow = m_sheet->GetLastRow();
    struct Case {
        const char* what;
        CSRange range;
        bool insert, sideways;
        int col, row;         // where the formula stands afterwards
        const char* formula;  // its text then
        const char* value;
    };
    // The formula =SUM(A1..A3) at G1, =SUM(B5..C6) at H1; A1..A3 hold 3, 5, 8 and B5..C6 1 each.
    const Case cases[] = {
        {"a row inside", {0, 1, lastCol, 1}, true, false, 6, 0, "=SUM(A1..A4)", "16"},
        {"two rows above", {0, 0, lastCol, 1}, true, false, 6, 2, "=SUM(A3..A5)", "16"},
        {"a row after", {0, 3, lastCol, 3}, true, false, 6, 0, "=SUM(A1..A3)", "16"},
        {"a row deleted inside", {0, 1, lastCol, 1}, false, false, 6, 0, "=SUM(A1..A2)", "11"},
        {"its last row deleted", {0, 2, lastCol, 2}, false, false, 6, 0, "=SUM(A1..A2)", "8"},
        {"a column before the block", {0, 0, 0, lastRow}, true, true, 8, 0, "=SUM(C5..D6)", "4"},
        {"a column inside the block", {2, 0, 2, lastRow}, true, true, 8, 0, "=SUM(B5..D6)", "4"},
        {"part of a column before the block, not across it", {0, 4, 0, 4}, true, true, 7, 0, "=SUM(B5..C6)", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_sheet->DeleteCells({0, 0, lastCol, lastRow}, false);
        Enter(*m_sheet, 0, 0, u"3");
        Enter(*m_sheet, 0, 1, u"5");
        Enter(*m_sheet, 0, 2, u"8");
        for (int col = 1; col <= 2; ++col)
            for (int row = 4; row <= 5; ++row)
                Enter(*m_sheet, col, row, u"1");
        Enter(*m_sheet, 6, 0, u"=SUM(A1..A3)");
        Enter(*m_sheet, 7, 0, u"=SUM(B5..C6)");
        const bool block = c.formula[5] == 'B' || c.formula[5] == 'C';
        const std::string before = block ? "=SUM(B5..C6)" : "=SUM(A1..A3)";
        if (c.insert)
            m_sheet->InsertCells(c.range, c.sideways);
        else
            m_sheet->DeleteCells(c.range, c.sideways);
        int kind = 0;
        EXPECT_EQ(booktest::U8(m_sheet->GetCellEditText(c.col, c.row, kind)), c.formula);
        m_sheet->RecalculateAll();
        EXPECT_EQ(booktest::U8(Text(*m_sheet, c.col, c.row)), c.value);
        m_sheet->Undo();
        EXPECT_EQ(booktest::U8(m_sheet->GetCellEditText(block ? 7 : 6, 0, kind)), before) << "after undo";
    }
}


// Every reference that reads the inserted or deleted rows follows them, wherever it is: one to a
// cell that holds nothing (which has no cell to move with), another sheet's references to this
// sheet, and a formula reading both sheets changes only this sheet's part; undo puts it back
// and redo does it again.
TEST_F(DocEditing, InsertedAndDeletedRowsMoveEveryReferenceToThem)
{
    const int lastCol = m_sheet->GetLastColumn();
    CSDoc& other = *m_wb->GetSheet(1);
    struct Case {
        const char* what;
        bool insert;          // a row in at row 2, else row 2 out
        bool onOther;         // the formula stands on Sheet2 at D1, else on Sheet1 at G1 (above row 2)
        const char16_t* formula;
        const char* after;
        const char* value;
    };
    // Sheet1's A1..A3 hold 3, 5, 8; Sheet2's A1..A3 hold 1 each.
    const Case cases[] = {
        {"an empty cell past the used area", true, false, u"=A10+1", "=A11+1", "1"},
        {"an empty cell past the used area, a row deleted", false, false, u"=A10+1", "=A9+1", "1"},
        {"a region whose corner is an empty cell", true, false, u"=SUM(A1..A10)", "=SUM(A1..A11)", "16"},
        {"another sheet's region", true, true, u"=SUM(Sheet1!A1..A3)", "=SUM(Sheet1!A1..A4)", "16"},
        {"another sheet's region, a row deleted", false, true, u"=SUM(Sheet1!A1..A3)", "=SUM(Sheet1!A1..A2)", "11"},
        {"another sheet's cell", true, true, u"=Sheet1!A3*2", "=Sheet1!A4*2", "16"},
        {"another sheet's empty cell", true, true, u"=Sheet1!A10+1", "=Sheet1!A11+1", "1"},
        {"its own sheet's link by name", true, false, u"=Sheet1!A3*2", "=Sheet1!A4*2", "16"},
        {"its own sheet's link by name, a row deleted", false, false, u"=Sheet1!A3*2", "=Sheet1!A2*2", "16"},
        {"this sheet's part only", true, false, u"=SUM(A1..A3)+SUM(Sheet2!A1..A3)", "=SUM(A1..A4)+SUM(Sheet2!A1..A3)",
         "19"},
        {"the other sheet's own region stays", true, true, u"=SUM(A1..A3)+SUM(Sheet1!A1..A3)",
         "=SUM(A1..A3)+SUM(Sheet1!A1..A4)", "19"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (CSDoc* s : {m_sheet, &other})
            s->DeleteCells({0, 0, lastCol, s->GetLastRow()}, false);
        Enter(*m_sheet, 0, 0, u"3");
        Enter(*m_sheet, 0, 1, u"5");
        Enter(*m_sheet, 0, 2, u"8");
        for (int row = 0; row < 3; ++row)
            Enter(other, 0, row, u"1");
        CSDoc& holder = c.onOther ? other : *m_sheet;
        const int col = c.onOther ? 3 : 6;
        Enter(holder, col, 0, c.formula);
        if (c.insert)
            m_sheet->InsertCells({0, 1, lastCol, 1}, false);
        else
            m_sheet->DeleteCells({0, 1, lastCol, 1}, false);
        int kind = 0;
        EXPECT_EQ(booktest::U8(holder.GetCellEditText(col, 0, kind)), c.after);
        m_sheet->RecalculateAll();
        other.RecalculateAll();
        EXPECT_EQ(booktest::U8(Text(holder, col, 0)), c.value);
        m_sheet->Undo();
        EXPECT_EQ(holder.GetCellEditText(col, 0, kind), c.formula) << "after undo";
        m_sheet->Redo();
        EXPECT_EQ(booktest::U8(holder.GetCellEditText(col, 0, kind)), c.after) << "after redo";
        m_sheet->Undo();
    }
}
