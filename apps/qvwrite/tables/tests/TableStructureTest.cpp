// The table's structural operations, shown as a dump of the grid after each case and checked
// with the grid's invariants: selecting and the block test, splitting and merging cells,
// splitting a table, inserting and deleting rows and columns.
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"

#include <memory>
#include <string>

namespace {

// A cell content holding a plain string; a merge appends the texts with a space.
class TextContent : public CTableCellContent {
public:
    TextContent(CTableItemCell* cell, std::u16string text) : m_cell(cell), m_text(std::move(text)) {}
    void Serialize(CArchive&, BOOL) override {}
    CTableCellContent* Clone(CTableItemCell* cell, CTextBody*) override { return new TextContent(cell, u""); }
    CTableCellContent* CloneWithText(CTableItemCell* cell, CTextBody*) override { return new TextContent(cell, m_text); }
    CTextBody* GetAnchorBody() override { return nullptr; }
    void SetAnchorBody(CTextBody*) override {}
    void UpdateHeight() override {}
    void UpdateWidth() override {}
    void UpdateSize() override {}
    int GetMinWidth() override { return 10; }
    int GetNeededHeight() override { return 10; }
    void ClearText() override { m_text.clear(); }
    BOOL IsCaretAtEnd() override { return TRUE; }
    BOOL IsCaretAtStart() override { return TRUE; }
    BOOL IsCaretInFirstLine() override { return TRUE; }
    BOOL IsCaretInLastLine() override { return TRUE; }
    CTableItemCell* GetCell() override { return m_cell; }
    CTextBody* GetBody() override { return nullptr; }
    void AppendContent(CTableCellContent* other) override
    {
        const std::u16string& more = static_cast<TextContent*>(other)->m_text;
        if (!m_text.empty() && !more.empty())
            m_text += u' ';
        m_text += more;
    }

    CTableItemCell* m_cell;
    std::u16string m_text;
};

struct TableDeleter {
    void operator()(CTable* t) const { t->Release(); }
};
using TablePtr = std::unique_ptr<CTable, TableDeleter>;

// Rows of widths; 0 stands for a reference to the cell above at that place. Cells are named
// a, b, c ... in reading order.
TablePtr Build(std::initializer_list<std::initializer_list<int>> rows, int height = 100)
{
    TablePtr t(new CTable);
    char16_t name = u'a';
    for (const auto& widths : rows) {
        auto* row = new TableRow(t.get(), height);
        t->m_rows.push_back(row);
        int column = 0;
        for (int w : widths) {
            if (w == 0) {
                TableRow* above = t->m_rows[t->m_rows.size() - 2];
                row->AddItem(new CTableItemRef(row, above->m_items[size_t(column)]->GetCell()));
            } else {
                auto* cell = new CTableItemCell(row, w);
                row->AddItem(cell);
                cell->SetContent(new TextContent(cell, std::u16string(1, name++)));
            }
            ++column;
        }
    }
    return t;
}

CTableItem* At(CTable* t, int row, int column) { return t->GetRow(row)->m_items[size_t(column)]; }

std::string Text(CTableItemCell* cell)
{
    std::string s;
    for (char16_t c : static_cast<TextContent*>(cell->GetContent())->m_text)
        s += char(c);
    return s;
}

// "width:text" per real cell, "^" per reference, rows split by " | "; the heights after "/";
// a broken grid adds its faults.
std::string Dump(const CTable& t)
{
    std::string s;
    for (int r = 0; r < t.GetRowCount(); ++r) {
        if (r)
            s += " | ";
        bool first = true;
        for (CTableItem* item : t.GetRow(r)->m_items) {
            s += first ? "" : " ";
            first = false;
            if (item->m_nKind == CTableItem::RealCell)
                s += std::to_string(item->GetWidth()) + ":" + Text(item->GetCell());
            else
                s += "^";
        }
    }
    s += " /";
    for (int r = 0; r < t.GetRowCount(); ++r)
        s += " " + std::to_string(t.GetRow(r)->m_nHeight);
    std::vector<const char*> faults;
    if (!t.CheckGrid(&faults))
        for (const char* f : faults)
            s += std::string(" !") + f;
    return s;
}

class TableStructure : public qvwtest::WriteTest {};

TEST_F(TableStructure, SelectingACellTogglesButNeverEmpties)
{
    TablePtr t = Build({{100, 100}, {0, 100}});
    t->SelectCell(At(t.get(), 0, 0), FALSE);
    t->SelectCell(At(t.get(), 0, 0), FALSE);
    ASSERT_EQ(t->m_selection.size(), 1u);
    // The reference counts as its cell.
    t->SelectCell(At(t.get(), 1, 0), TRUE);
    EXPECT_EQ(t->m_selection.size(), 1u);
    t->SelectCell(At(t.get(), 0, 1), FALSE);
    t->SelectCell(At(t.get(), 1, 0), FALSE);
    ASSERT_EQ(t->m_selection.size(), 1u);
    EXPECT_EQ(t->m_selection.front(), At(t.get(), 0, 1));
}

TEST_F(TableStructure, BlockTest)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> cells; // (row, column)
        BOOL block;
        int left, width;
    };
    const Case cases[] = {
        {"one cell", {{0, 0}}, FALSE, 0, 0},
        {"side by side", {{0, 1}, {0, 2}}, TRUE, 100, 200},
        {"a gap between", {{0, 0}, {0, 2}}, FALSE, 0, 0},
        {"two by two", {{1, 1}, {1, 2}, {2, 1}, {2, 2}}, TRUE, 100, 200},
        {"merged plus its right neighbour in one row", {{0, 0}, {0, 1}}, FALSE, 0, 0},
        {"merged with both neighbours", {{0, 0}, {0, 1}, {1, 1}}, TRUE, 0, 200},
        {"rows not next to each other", {{0, 2}, {2, 2}}, FALSE, 0, 0},
        {"shifted between rows", {{1, 1}, {2, 2}}, FALSE, 0, 0},
    };
    for (const Case& c : cases) {
        // The first column's cell covers rows 1 and 2.
        TablePtr t = Build({{100, 100, 100}, {0, 100, 100}, {100, 100, 100}});
        for (auto [r, col] : c.cells)
            t->SelectCell(At(t.get(), r, col), TRUE);
        EXPECT_EQ(t->CheckRowStructure(TRUE), c.block) << c.name;
        if (c.block) {
            EXPECT_EQ(t->m_nBlockLeft, c.left) << c.name;
            EXPECT_EQ(t->m_nBlockWidth, c.width) << c.name;
            EXPECT_NE(t->m_pBlockFirstRow, nullptr) << c.name;
        } else {
            // A failed test leaves no block for a merge to take.
            EXPECT_EQ(t->m_pBlockFirstRow, nullptr) << c.name;
        }
    }
}

TEST_F(TableStructure, SplittingCells)
{
    struct Case {
        const char* name;
        std::initializer_list<std::initializer_list<int>> rows;
        int row, column, columns, splitRows;
        const char* after;
    };
    const Case cases[] = {
        {"600 into 3 x 2", {{600}}, 0, 0, 3, 2, "200:a 200: 200: | 200: 200: 200: / 50 50"},
        {"100 into 3 columns", {{100}}, 0, 0, 3, 1, "34:a 33: 33: / 100"},
        {"a neighbour covers the new rows", {{300, 100}}, 0, 0, 2, 2, "150:a 150: 100:b | 150: 150: ^ / 50 50"},
        // Two rows of 100 and 300 into four: the taller row gives three.
        {"rows split by their heights", {{200, 100}, {0, 100}}, 0, 0, 1, 4,
         "200:a 100:b | 200: 100:c | 200: ^ | 200: ^ / 100 100 100 100"},
        {"a merged cell into its own rows", {{200, 100}, {0, 100}}, 0, 0, 2, 2,
         "100:a 100: 100:b | 100: 100: 100:c / 100 100"},
        {"one by one changes nothing", {{100, 100}}, 0, 1, 1, 1, "100:a 100:b / 100"},
    };
    for (const Case& c : cases) {
        TablePtr t = Build(c.rows);
        if (std::string(c.name) == "rows split by their heights")
            t->GetRow(1)->m_nHeight = 300;
        t->SelectCell(At(t.get(), c.row, c.column), FALSE);
        t->UpdateRowCells(c.columns, c.splitRows, FALSE);
        EXPECT_EQ(Dump(*t), c.after) << c.name;
        ASSERT_EQ(t->m_selection.size(), 1u) << c.name;
        EXPECT_EQ(t->m_selection.front(), At(t.get(), c.row, c.column)->GetCell()) << c.name;
    }
    // With the new cells selected, all n x m are.
    TablePtr t = Build({{600}});
    t->SelectCell(At(t.get(), 0, 0), FALSE);
    t->UpdateRowCells(3, 2, TRUE);
    EXPECT_EQ(t->m_selection.size(), 6u);
}

TEST_F(TableStructure, MergingABlock)
{
    TablePtr t = Build({{100, 100, 100}, {100, 100, 100}, {100, 100, 100}});
    for (auto [r, c] : {std::pair{0, 1}, {0, 2}, {1, 1}, {1, 2}})
        t->SelectCell(At(t.get(), r, c), TRUE);
    t->MergeCells();
    EXPECT_EQ(Dump(*t), "100:a 200:b c e f | 100:d ^ | 100:g 100:h 100:i / 10 10 10");
    ASSERT_EQ(t->m_selection.size(), 1u);
    EXPECT_EQ(t->m_selection.front(), At(t.get(), 0, 1));
    EXPECT_EQ(t->m_pBlockFirstRow, nullptr);

    // An L-shaped selection merges nothing.
    TablePtr l = Build({{100, 100}, {100, 100}});
    for (auto [r, c] : {std::pair{0, 0}, {1, 0}, {1, 1}})
        l->SelectCell(At(l.get(), r, c), TRUE);
    l->MergeCells();
    EXPECT_EQ(Dump(*l), "100:a 100:b | 100:c 100:d / 100 100");

    // Whole rows merged give up the rows the cell no longer needs.
    TablePtr rows = Build({{100, 100}, {100, 100}});
    for (auto [r, c] : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 1}})
        rows->SelectCell(At(rows.get(), r, c), TRUE);
    rows->MergeCells();
    EXPECT_EQ(Dump(*rows), "200:a b c d / 10");
}

TEST_F(TableStructure, BreakingSpansAndSplittingTables)
{
    TablePtr t = Build({{100, 100}, {0, 100}, {0, 100}});
    t->BreakSpansAtRow(t->GetRow(1));
    EXPECT_EQ(Dump(*t), "100:a 100:b | 100: 100:c | ^ 100:d / 100 100 100");

    // At the first row nothing happens.
    TablePtr first = Build({{100}, {100}});
    first->SelectCell(At(first.get(), 0, 0), FALSE);
    EXPECT_EQ(first->SplitTable(), nullptr);
    EXPECT_EQ(Dump(*first), "100:a | 100:b / 100 100");

    // The caret on a reference: the spans break and the caret's new cell is selected below.
    TablePtr split = Build({{100, 100}, {0, 100}, {0, 100}, {100, 100}});
    split->SelectCell(At(split.get(), 1, 0), FALSE);
    TablePtr lower(split->SplitTable());
    ASSERT_TRUE(lower);
    EXPECT_EQ(Dump(*split), "100:a 100:b / 100");
    EXPECT_EQ(Dump(*lower), "100: 100:c | ^ 100:d | 100:e 100:f / 100 100 100");
    ASSERT_EQ(lower->m_selection.size(), 1u);
    EXPECT_EQ(lower->m_selection.front(), At(lower.get(), 0, 0));
    EXPECT_TRUE(split->m_selection.empty());

    // Joined again, the grid holds.
    CTable::AppendTable(split.get(), lower.get());
    EXPECT_EQ(Dump(*split), "100:a 100:b | 100: 100:c | ^ 100:d | 100:e 100:f / 100 100 100 100");
}

TEST_F(TableStructure, InsertingRows)
{
    struct Case {
        const char* name;
        int row, column;
        BOOL below;
        int count;
        const char* after;
    };
    // b covers rows 1 to 3, e rows 3 and 4.
    const Case cases[] = {
        {"below a cell over rows 2 and 3", 1, 1, TRUE, 1, "100:a 100:b | 100:c ^ 100:d | 100:e ^ 100:f | ^ 100: 100: | ^ 100:g 100:h / 100 100 100 50 100"},
        {"above a cell that covers the next row", 2, 0, FALSE, 1, "100:a 100:b | 100:c ^ 100:d | 100: ^ 100: | 100:e ^ 100:f | ^ 100:g 100:h / 100 100 50 100 100"},
        {"two below the first row", 0, 0, TRUE, 2, "100:a 100:b | 100: ^ | 100: ^ | 100:c ^ 100:d | 100:e ^ 100:f | ^ 100:g 100:h / 100 50 50 100 100 100"},
    };
    for (const Case& c : cases) {
        TablePtr t = Build({{100, 100}, {100, 0, 100}, {100, 0, 100}, {0, 100, 100}});
        t->SelectCell(At(t.get(), c.row, c.column), FALSE);
        t->InsertRows(c.count, c.below, 50);
        EXPECT_EQ(Dump(*t), c.after) << c.name;
    }
}

TEST_F(TableStructure, InsertingColumns)
{
    TablePtr t = Build({{200, 200, 200}, {200, 200, 200}});
    t->SelectCell(At(t.get(), 0, 1), FALSE);
    t->InsertColumns(2, TRUE);
    EXPECT_EQ(Dump(*t), "120:a 120:b 120: 120: 120:c | 120:d 120:e 120: 120: 120:f / 10 10");

    // Left of a merged cell: its reference row gets the new cells before the reference too.
    TablePtr merged = Build({{100, 100}, {100, 0}});
    merged->SelectCell(At(merged.get(), 0, 1), FALSE);
    merged->InsertColumns(1, FALSE);
    EXPECT_EQ(Dump(*merged), "67:a 66: 67:b | 67:c 66: ^ / 10 10");

    // A row without a boundary at the place changes nothing.
    TablePtr offset = Build({{100, 100}, {150, 50}});
    offset->SelectCell(At(offset.get(), 0, 1), FALSE);
    offset->InsertColumns(1, FALSE);
    EXPECT_EQ(Dump(*offset), "100:a 100:b | 150:c 50:d / 100 100");
}

TEST_F(TableStructure, DeletingRowsAndColumns)
{
    // The row where a merged cell begins goes: the cell moves down with its text.
    TablePtr t = Build({{100, 100}, {0, 100}, {100, 100}});
    t->SelectCell(At(t.get(), 0, 1), FALSE);
    t->DeleteRows();
    EXPECT_EQ(Dump(*t), "100:a 100:c | 100:d 100:e / 100 100");
    ASSERT_EQ(t->m_selection.size(), 1u);
    EXPECT_EQ(t->m_selection.front(), At(t.get(), 0, 1));

    // Selecting the merged cell takes both of its rows.
    TablePtr both = Build({{100, 100}, {0, 100}, {100, 100}});
    both->SelectCell(At(both.get(), 1, 0), FALSE);
    both->DeleteRows();
    EXPECT_EQ(Dump(*both), "100:d 100:e / 100");

    TablePtr columns = Build({{100, 100, 100}, {100, 100, 100}});
    columns->SelectCell(At(columns.get(), 0, 0), TRUE);
    columns->SelectCell(At(columns.get(), 0, 2), TRUE);
    EXPECT_FALSE(columns->CanDeleteColumns());
    columns->m_selection.clear();
    columns->SelectCell(At(columns.get(), 1, 1), TRUE);
    columns->SelectCell(At(columns.get(), 0, 2), TRUE);
    ASSERT_TRUE(columns->CanDeleteColumns());
    columns->DeleteColumns();
    EXPECT_EQ(Dump(*columns), "100:a | 100:d / 10 10");
    ASSERT_EQ(columns->m_selection.size(), 1u);
    EXPECT_EQ(columns->m_selection.front(), At(columns.get(), 0, 0));

    // A row whose items do not meet the extent's edges fails the test.
    TablePtr ragged = Build({{100, 100}, {150, 50}});
    ragged->SelectCell(At(ragged.get(), 0, 0), FALSE);
    EXPECT_FALSE(ragged->CanDeleteColumns());

    // Everything deleted: the table keeps its items detached and selects the first.
    TablePtr all = Build({{100}});
    all->SelectCell(At(all.get(), 0, 0), FALSE);
    all->DeleteRows();
    EXPECT_EQ(all->GetRowCount(), 0);
    ASSERT_EQ(all->m_selection.size(), 1u);
    EXPECT_EQ(all->m_selection.front(), all->m_detached.front());
}

} // namespace

namespace {

TEST_F(TableStructure, HitTestInDevicePixels)
{
    // Two rows of 100 (0.1 mm); the first column's cell covers both. At 100 % and 96 dots per
    // inch a cell 200 wide is 76 pixels and a row 100 high is 38.
    TablePtr t = Build({{200, 200}, {0, 200}});
    const TableHitScale at96;
    struct Case {
        const char* name;
        int x, y, code, row, column;
    };
    const Case cases[] = {
        {"inside", 100, 50, HitInCell, 0, 0},
        {"2 pixels left of the right edge", 195, 50, HitRightEdge, 0, 0},
        {"3 pixels left of the right edge", 192, 50, HitInCell, 0, 0},
        {"the second cell's right edge", 399, 50, HitRightEdge, 0, 1},
        {"a row edge inside a merged cell", 100, 99, HitInCell, 0, 0},
        {"the row edge under a cell of one row", 300, 99, HitBottomEdge, 0, 1},
        {"the table's last row edge", 300, 199, HitBottomEdge, 1, 1},
        {"past the rows' end", 500, 50, HitNothing, -1, -1},
        {"below the table", 100, 260, HitNothing, -1, -1},
    };
    for (const Case& c : cases) {
        CTableItem* item = nullptr;
        EXPECT_EQ(t->HitTest(item, 0, -1, c.x, c.y, at96), c.code) << c.name;
        EXPECT_EQ(item, c.row < 0 ? nullptr : At(t.get(), c.row, c.column)) << c.name;
    }
    // At 200 % the edge zone is half as wide in document units.
    const TableHitScale zoomed{500, 378, 378};
    CTableItem* item = nullptr;
    EXPECT_EQ(t->HitTest(item, 0, -1, 197, 50, zoomed), HitRightEdge);
    EXPECT_EQ(t->HitTest(item, 0, -1, 195, 50, zoomed), HitInCell);

    // A part that starts at the second row shows its cells moved up by the rows above (+1).
    TableTracker tracker;
    tracker.m_pCurTable = t.get();
    tracker.m_nFirstRow = 1;
    const RECT rc = tracker.GetShownCellRect(At(t.get(), 1, 1));
    EXPECT_EQ(rc.top, -1);
    EXPECT_EQ(rc.bottom, 99);
    EXPECT_EQ(rc.left, 200);
}

} // namespace

namespace {

// Names of the selected cells in order.
std::string Selected(const CTable& t)
{
    std::string s;
    for (CTableItem* item : t.m_selection)
        s += Text(item->GetCell());
    return s;
}

TEST_F(TableStructure, SelectingRowsColumnsRectanglesAndAll)
{
    // a covers rows 1 and 2; h is as wide as the first row's two last cells.
    auto make = [] { return Build({{100, 100, 100}, {0, 100, 100}, {100, 200}}); };
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> start;
        void (*action)(CTable&);
        const char* selected;
    };
    const Case cases[] = {
        {"all, the caret last", {{1, 1}}, [](CTable& t) { t.SelectAll(); }, "abcefgd"},
        {"a range", {}, [](CTable& t) { t.SelectRange(1, 0, 3, 2); }, "bcde"},
        {"a row by its real cells", {}, [](CTable& t) { t.SelectRow(1); }, "ade"},
        {"a row index past the end", {}, [](CTable& t) { t.SelectRow(9); }, "fg"},
        {"the row at a height", {{0, 0}}, [](CTable& t) { t.SelectRowAt(0, -1, 150, TRUE); }, "ade"},
        {"column 2 takes the wide cell", {}, [](CTable& t) { t.SelectColumn(1); }, "bdg"},
        {"the column at an edge", {}, [](CTable& t) { t.SelectColumnAt(200, TRUE); }, "bdg"},
        {"the column past the first row", {}, [](CTable& t) { t.SelectColumnAt(350, TRUE); }, ""},
        {"whole rows of a merged cell", {{1, 2}, {0, 0}}, [](CTable& t) { t.SelectRows(); }, "debca"},
        {"whole columns", {{2, 0}, {0, 2}}, [](CTable& t) { t.SelectColumns(); }, "afegc"},
    };
    for (const Case& c : cases) {
        TablePtr t = make();
        for (auto [r, col] : c.start)
            t->SelectCell(At(t.get(), r, col), TRUE);
        c.action(*t);
        EXPECT_EQ(Selected(*t), c.selected) << c.name;
    }

    // A rectangle by dragging: the second time the same rectangle changes nothing.
    TablePtr t = make();
    t->SelectCell(At(t.get(), 0, 1), FALSE);
    EXPECT_TRUE(t->SelectRect(0, 150, 50, 250, 150));
    EXPECT_EQ(Selected(*t), "cdeb");
    EXPECT_FALSE(t->SelectRect(0, 150, 50, 250, 150));
}

TEST_F(TableStructure, MovingTheCaretCell)
{
    TablePtr t = Build({{100, 100}, {0, 100}, {100, 100}});
    // Shift+Tab from the first cell leaves no selection.
    t->SelectCell(At(t.get(), 0, 0), FALSE);
    t->SelectPreviousCell();
    EXPECT_TRUE(t->m_selection.empty());
    // Next goes through references too, and wraps.
    t->SelectCell(At(t.get(), 0, 1), FALSE);
    t->SelectNextCell();
    EXPECT_EQ(t->m_selection.front(), At(t.get(), 1, 0));
    t->m_selection.assign(1, At(t.get(), 2, 1));
    t->SelectNextCell();
    EXPECT_EQ(t->m_selection.front(), At(t.get(), 0, 0));
    t->m_selection.assign(1, At(t.get(), 2, 1));
    t->MoveToNextCell();
    EXPECT_TRUE(t->m_selection.empty());
    // Tab in the last cell adds a row like the last and goes into its first cell.
    t->m_selection.assign(1, At(t.get(), 2, 1));
    t->TabToNextCell();
    ASSERT_EQ(t->GetRowCount(), 4);
    EXPECT_EQ(t->m_selection.front(), At(t.get(), 3, 0));
    EXPECT_EQ(Dump(*t), "100:a 100:b | ^ 100:c | 100:d 100:e | 100: 100: / 100 100 100 10");
    // From b, the next real cell is c, passing a's reference.
    t->m_selection.assign(1, At(t.get(), 0, 1));
    EXPECT_EQ(t->TabToNextCellAddRow(), At(t.get(), 1, 1));
    // Down from a skips the rows a covers; up from d finds a.
    t->m_selection.assign(1, At(t.get(), 0, 0));
    t->MoveDown(50);
    EXPECT_EQ(Selected(*t), "d");
    t->MoveUp(50);
    EXPECT_EQ(Selected(*t), "a");
    t->MoveUp(50);
    EXPECT_TRUE(t->m_selection.empty());
    EXPECT_TRUE(t->CheckGrid());

    TableTracker tracker;
    tracker.m_pCurTable = t.get();
    tracker.SelectContentCell(At(t.get(), 2, 1)->GetCell()->GetContent());
    EXPECT_EQ(Selected(*t), "e");
    tracker.SelectContentCell(nullptr);
    EXPECT_TRUE(t->m_selection.empty());
}

} // namespace

namespace {

TEST_F(TableStructure, CopyingABlockAndPastingIt)
{
    // b covers both rows; the block b, c, e leaves the first column out.
    TablePtr t = Build({{100, 100, 100}, {100, 0, 100}});
    for (auto [r, c] : {std::pair{0, 1}, {0, 2}, {1, 2}})
        t->SelectCell(At(t.get(), r, c), TRUE);
    TablePtr block(t->CopySelection(nullptr));
    ASSERT_TRUE(block);
    EXPECT_EQ(Dump(*block), "100:b 100:c | ^ 100:e / 10 10");
    EXPECT_EQ(block->GetRow(1)->m_items[0]->GetCell(), At(block.get(), 0, 0));
    EXPECT_EQ(block->m_bWholeRows, 0);
    EXPECT_EQ(t->m_pBlockFirstRow, nullptr);
    // No block, no copy.
    t->m_selection.assign(1, At(t.get(), 0, 0));
    EXPECT_EQ(t->CopySelection(nullptr), nullptr);

    // Over cells from the target on, rows added at the end as needed; over the reference the
    // merged cell keeps its text.
    TablePtr target = Build({{100, 100, 100}, {100, 100, 100}});
    ASSERT_TRUE(CTable::PasteTable(At(target.get(), 1, 1), target.get(), block.get()));
    EXPECT_EQ(Dump(*target), "100:a 100:b 100:c | 100:d 100:b 100:c | 100: 100: 100:e / 10 10 10");
    TablePtr merged = Build({{100, 100}, {0, 100}});
    ASSERT_TRUE(CTable::PasteTable(At(merged.get(), 1, 0), merged.get(), block.get()));
    EXPECT_EQ(Text(At(merged.get(), 0, 0)->GetCell()), "a b");
    EXPECT_EQ(Text(At(merged.get(), 1, 1)->GetCell()), "c");

    // Whole rows go in before the topmost selected row.
    TablePtr rows = Build({{100, 100}});
    rows->SelectCell(At(rows.get(), 0, 0), TRUE);
    rows->SelectCell(At(rows.get(), 0, 1), TRUE);
    TablePtr whole(rows->CopySelection(nullptr));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->m_bWholeRows, 1);
    TablePtr into = Build({{100, 100}, {100, 100}});
    into->SelectCell(At(into.get(), 1, 1), FALSE);
    ASSERT_TRUE(CTable::PasteTable(At(into.get(), 1, 1), into.get(), whole.get()));
    EXPECT_EQ(Dump(*into), "100:a 100:b | 100:a 100:b | 100:c 100:d / 10 10 10");
    // A target item outside the target pastes nothing.
    EXPECT_FALSE(CTable::PasteTable(At(rows.get(), 0, 0), target.get(), block.get()));
}

} // namespace
