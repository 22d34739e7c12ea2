// Undo of table row changes: whole row objects move between the table and the operation.
#include "apps/qvwrite/undo/TableOps.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/CellBackground.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"

#include "platform/user/TestInput.h"

#include <memory>
#include <vector>

namespace {

// A table is given back with Release, not delete, so the pointer owns one reference and not the
// object itself.
struct TableDeleter {
    void operator()(CTable* t) const { t->Release(); }
};
using TablePtr = std::unique_ptr<CTable, TableDeleter>;

// Rows of cells 100 wide; 0 stands for a reference to the cell above at that place.
TablePtr Build(std::initializer_list<std::initializer_list<int>> rows)
{
    TablePtr t(new CTable);
    for (const auto& cells : rows) {
        auto* row = new TableRow(t.get(), 100);
        // The row has to be in m_rows before its cells are built, since the lookup for 0 takes
        // size() - 2 as the row above. In {{1, 1}, {1, 1}, {0, 1}} the third row sees size 3 and
        // refers to row 1. A 0 in the first row has nothing to refer to.
        t->m_rows.push_back(row);
        size_t column = 0;
        for (int c : cells) {
            if (c == 0)
                row->AddItem(new CTableItemRef(row, t->m_rows[t->m_rows.size() - 2]->m_items[column]->GetCell()));
            else
                row->AddItem(new CTableItemCell(row, 100));
            ++column;
        }
    }
    return t;
}

class TableOps : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
        body = doc->GetMainBody();
    }
    void TearDown() override
    {
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

} // namespace

TEST_F(TableOps, ADeletedRowReturnsAsTheSameObject)
{
    TablePtr t = Build({{1, 1}, {1, 1}, {1, 1}});
    // The original row pointers, kept to tell the real rows from copies later on.
    const std::vector<TableRow*> rows = t->m_rows;
    t->m_selection = {t->GetRow(1)->m_items[1]};
    // Building the operation already changes the table: it keeps the original row 1 and leaves a
    // copy in its place for the command to work on. It must therefore be built before the command
    // runs. Ranges are half-open, so {1, 2} is row 1 alone. The -1 stands where the view test
    // passes the table's field index; this table is in no field.
    CWTableModify op(body, -1, t.get(), 15000, CWTableModify::DeleteRows, 0, 0);
    EXPECT_EQ(op.beforeRanges, (std::vector<CWTableModify::Range>{{1, 2}}));
    // The command deletes the copy it finds in the table.
    ASSERT_NE(t->GetRow(1), rows[1]);
    TableRow* copy = t->GetRow(1);
    t->m_rows.erase(t->m_rows.begin() + 1);
    // The selection is emptied before the row is deleted, so that it keeps no pointer to a freed
    // cell.
    t->m_selection.clear();
    delete copy;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(op.Undo(), 1);
        EXPECT_EQ(t->m_rows, rows);
        // A row's link to its table has to be valid again once the operation hands the row back.
        EXPECT_EQ(rows[1]->m_pTable, t.get());
        ASSERT_EQ(t->m_selection.size(), 1u);
        // The selection has to name the cell of the original row; the one in the copy no longer
        // exists.
        EXPECT_EQ(t->m_selection[0], rows[1]->m_items[1]);
        EXPECT_TRUE(t->CheckGrid());
        ASSERT_EQ(op.Redo(), 1);
        EXPECT_EQ(t->m_rows, (std::vector<TableRow*>{rows[0], rows[2]}));
    }
}

TEST_F(TableOps, RangesCoverTheRowsOfMergedCellsAndInsertedRowsReturn)
{
    // Row 1's first cell spans row 2.
    TablePtr t = Build({{1, 1}, {1, 1}, {0, 1}, {1, 1}});
    const std::vector<TableRow*> rows = t->m_rows;
    t->m_selection = {t->GetRow(2)->m_items[1]};
    // Only row 2 is selected, but its first item refers to the cell in row 1. The saved range
    // therefore grows upwards to {1, 3}, rows 1 and 2, while startRow stays 2. Saving row 2 alone
    // would separate the reference from its cell.
    CWTableModify op(body, -1, t.get(), 15001, CWTableModify::InsertRows, 2, 0);
    EXPECT_EQ(op.startRow, 2);
    EXPECT_EQ(op.beforeRanges, (std::vector<CWTableModify::Range>{{1, 3}}));
    // The command adds two rows below row 2.
    for (int i = 0; i < 2; ++i) {
        auto* row = new TableRow(t.get(), 100);
        row->AddItem(new CTableItemCell(row, 100));
        row->AddItem(new CTableItemCell(row, 100));
        t->m_rows.insert(t->m_rows.begin() + 3, row);
    }
    ASSERT_EQ(op.Undo(), 1);
    // Undo has to drop both new rows and also exchange the copies of rows 1 and 2 for the
    // originals, as the comparison is by pointer.
    EXPECT_EQ(t->m_rows, rows);
    EXPECT_TRUE(t->CheckGrid());
    ASSERT_EQ(op.Redo(), 1);
    // The 4 original rows plus the 2 the command added. CheckGrid then confirms that the merged
    // cell still fits the rows around it.
    EXPECT_EQ(t->GetRowCount(), 6);
    EXPECT_TRUE(t->CheckGrid());
}

TEST_F(TableOps, AMergeReadsItsBlockFromTheLiveRows)
{
    TablePtr t = Build({{1, 1}, {1, 1}, {1, 1}});
    for (int r = 0; r < 2; ++r)
        for (CTableItem* item : t->GetRow(r)->m_items)
            t->m_selection.push_back(item);
    ASSERT_TRUE(t->CheckRowStructure(TRUE));
    // With -1 for both row arguments, start and count come from the marked block: rows 0 and 1
    // give startRow 0 and count 2.
    CWTableModify op(body, -1, t.get(), 14997, CWTableModify::MarkedRows, -1, -1);
    EXPECT_EQ(op.startRow, 0);
    EXPECT_EQ(op.count, 2);
    EXPECT_EQ(op.beforeRanges, (std::vector<CWTableModify::Range>{{0, 2}}));
    // The block pointers have to name the rows now in the table. Pointers to rows the operation
    // has taken out would make the merge work on the wrong objects.
    EXPECT_EQ(t->m_pBlockFirstRow, t->GetRow(0));
    EXPECT_EQ(t->m_pBlockLastRow, t->GetRow(1));
    EXPECT_EQ(t->m_selection.size(), 4u);
}

TEST_F(TableOps, BorderChangeUndoRestoresOnlyTheSidesItSet)
{
    TablePtr t = Build({{1, 1}, {1, 1}});
    for (int r = 0; r < 2; ++r)
        for (CTableItem* item : t->GetRow(r)->m_items) {
            item->SetBorder(15, TableBorderLine(RGB(0, 0, 0), 5), TRUE);
            t->m_selection.push_back(item);
        }
    const CWTableCellContentOption oldOption = t->GetRow(0)->m_items[0]->GetContentOption();
    auto* shade = CWTableCellBackgroundShadeStyle::FromSolidColour(RGB(200, 0, 0));
    // The final 1 limits the border change to the side read back at index 0, while cell options
    // and background apply regardless. The old values are taken from the selected cells, so the
    // selection has to be complete by now.
    CWTableOptionsModify op(t.get(), TableBorderLine(RGB(0, 0, 255), 20), CWTableCellContentOption(1, 2, 3, 4), shade, 1);
    EXPECT_EQ(op.IsTableOptionsChange(0), 1);
    ASSERT_EQ(op.Redo(), 1);
    TableBorderLine line;
    CTableItem* last = t->GetRow(1)->m_items[1];
    last->GetBorderLine(line, 0);
    EXPECT_EQ(line.colour, RGB(0, 0, 255));
    EXPECT_EQ(*last->GetBackgroundPtr(), shade);
    // A side the change did not set keeps what the command gave it.
    last->SetBorder(2, TableBorderLine(RGB(0, 255, 0), 7), TRUE);
    ASSERT_EQ(op.Undo(), 1);
    for (int r = 0; r < 2; ++r)
        for (CTableItem* item : t->GetRow(r)->m_items) {
            item->GetBorderLine(line, 0);
            EXPECT_EQ(line.colour, RGB(0, 0, 0));
            EXPECT_EQ(*item->GetBackgroundPtr(), nullptr);
            EXPECT_TRUE(item->GetContentOption() == oldOption);
        }
    last->GetBorderLine(line, 1);
    EXPECT_EQ(line.colour, RGB(0, 255, 0));
    // A cell that is gone fails the undo.
    t->GetRow(1)->m_items.pop_back();
    t->m_selection.pop_back();
    EXPECT_EQ(op.Undo(), 0);
    // Popping the item left it without a row, so it is handed to the table's m_detached list
    // instead of being lost.
    t->m_detached.push_back(last);
}

namespace {

class TableOpsInView : public qvwtest::AppViewFixture {
protected:
    // Tells whether a repaint is pending and then clears it, so that each call reports only what
    // was invalidated since the one before.
    bool Painted()
    {
        RECT dirty{};
        const bool pending = ::GetUpdateRect(view->m_hWnd, &dirty, FALSE);
        ::ValidateRect(view->m_hWnd, nullptr);
        return pending;
    }
};

} // namespace

TEST_F(TableOpsInView, UndoAndRedoRepaintTheViewAndKeepEachLinesVisibility)
{
    TablePtr t = Build({{1, 1}});
    CTableItem* shown = t->GetRow(0)->m_items[0];
    CTableItem* hidden = t->GetRow(0)->m_items[1];
    shown->SetBorder(15, TableBorderLine(RGB(0, 0, 0), 5), TRUE);
    TableBorderLine off(RGB(0, 0, 0), 5);
    off.visible = 0;
    hidden->SetBorder(15, off, TRUE);
    t->m_selection = {shown, hidden};
    // Left and top.
    CWTableOptionsModify op(t.get(), TableBorderLine(RGB(0, 0, 255), 20), CWTableCellContentOption(), nullptr, 1 | 2);
    // The result is ignored on purpose: the call discards updates left over from the setup, so the
    // next one can only see what Redo caused.
    Painted();
    ASSERT_EQ(op.Redo(), 1);
    EXPECT_TRUE(Painted());
    // The line goes out with the word of the last side it set.
    EXPECT_EQ(op.newBorder.side, 1);
    TableBorderLine line;
    for (CTableItem* cell : {shown, hidden})
        for (int index : {0, 2}) {
            cell->GetBorderLine(line, index);
            // Redo makes the line visible even in the cell whose borders were hidden; Undo then
            // has to give each cell its own flag back, 1 for shown and 0 for hidden.
            EXPECT_EQ(line.visible, 1);
            EXPECT_EQ(line.colour, RGB(0, 0, 255));
            EXPECT_EQ(line.side, index == 0 ? 0 : 1);
        }
    ASSERT_EQ(op.Undo(), 1);
    EXPECT_TRUE(Painted());
    for (CTableItem* cell : {shown, hidden})
        for (int index : {0, 1, 2, 3}) {
            SCOPED_TRACE(index);
            cell->GetBorderLine(line, index);
            EXPECT_EQ(line.visible, cell == shown ? 1 : 0);
            EXPECT_EQ(line.colour, RGB(0, 0, 0));
        }
}

TEST_F(TableOpsInView, UndoAndRedoOfARowChangePutTheCaretInALiveCell)
{
    CWDocument* doc = view->GetWDocument();
    CTextBody* body = doc->GetMainBody();
    auto* table = new CTable;
    // Each cell gets real content with a body, because the caret can only be placed in a body.
    // That body is returned so that the tests can recognise the row by it.
    auto addRow = [&](int at) {
        auto* row = new TableRow(table, 100);
        auto* cell = new CTableItemCell(row, 400);
        row->AddItem(cell);
        cell->SetContent(new CWTableCellContent(body, cell, 400, 100));
        table->m_rows.insert(table->m_rows.begin() + at, row);
        return cell->GetContent()->GetBody();
    };
    addRow(0);
    addRow(1);
    GFieldTable::AppendTo(body, table);
    table->Release();
    body->ReformatAll();
    // Looked up afresh on every call, since an operation may exchange row objects and a remembered
    // cell could belong to a row that is out of the table.
    auto cellBody = [&](int r) { return table->GetRow(r)->m_items[0]->GetCell()->GetContent()->GetBody(); };
    view->SetActiveTextBody(cellBody(0), TRUE);
    ASSERT_EQ(view->GetTableTracker().m_pCurTable, table);
    CWTableModify op(body, body->FindTableFieldIndex(table), table, 15001, CWTableModify::InsertRows, 1, 0);
    // The command adds a row below the caret's and moves the caret into it.
    CTextBody* added = addRow(1);
    view->SetActiveTextBody(added, TRUE);
    // The row holding the caret leaves the table here, so the caret has to move to a cell that
    // stays, the one in row 0.
    ASSERT_EQ(op.Undo(), 1);
    ASSERT_EQ(table->GetRowCount(), 2);
    EXPECT_EQ(doc->GetActiveBody(), cellBody(0));
    ASSERT_EQ(op.Redo(), 1);
    ASSERT_EQ(table->GetRowCount(), 3);
    // The same row object comes back, so the body pointer taken before the undo is valid in the
    // table again.
    EXPECT_EQ(doc->GetActiveBody(), added);
    EXPECT_EQ(cellBody(1), added);
}
