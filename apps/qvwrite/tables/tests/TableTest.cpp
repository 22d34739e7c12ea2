// Tables: the grid of rows, cells and references, row heights, border lines, margins and
// backgrounds, and the table record; every case that shapes a table checks the grid after it.
#include "apps/qvwrite/tables/CellBackground.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/FrameLine.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/formats/tests/ArchiveBytes.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"

#include <climits>
#include <memory>
#include <string>

namespace {

using qvwtest::Bytes;
using qvwtest::LoadBytes;
using qvwtest::StoreBytes;
using qvwtest::ThrowsArchive;

// A cell content that stores its text as an archive string, standing in for the text body's
// record in the table record's tests.
class StringContent : public CTableCellContent {
public:
    // The cell pointer is kept as given and may be null, as it is for the pattern that the table
    // record is loaded with.
    StringContent(CTableItemCell* cell, std::u16string text) : m_cell(cell), m_text(std::move(text)) {}
    // The form flag is ignored, so both record forms hold the same bytes for the text. When
    // loading, the string first set from m_text is overwritten by what the archive holds.
    void Serialize(CArchive& ar, BOOL) override
    {
        CString s{std::u16string_view(m_text)};
        if (ar.IsStoring()) {
            ar << s;
        } else {
            ar >> s;
            m_text = s.Str();
        }
    }
    // Clone gives the new cell an empty text and CloneWithText carries the text over. Both return
    // a new object tied to the cell passed in, not to m_cell.
    CTableCellContent* Clone(CTableItemCell* cell, CTextBody*) override { return new StringContent(cell, u""); }
    CTableCellContent* CloneWithText(CTableItemCell* cell, CTextBody*) override { return new StringContent(cell, m_text); }
    CTextBody* GetAnchorBody() override { return nullptr; }
    void SetAnchorBody(CTextBody*) override {}
    void UpdateHeight() override {}
    void UpdateWidth() override {}
    void UpdateSize() override {}
    int GetMinWidth() override { return 10; }
    int GetNeededHeight() override { return m_needed; }
    void ClearText() override { m_text.clear(); }
    BOOL IsCaretAtEnd() override { return TRUE; }
    BOOL IsCaretAtStart() override { return TRUE; }
    BOOL IsCaretInFirstLine() override { return TRUE; }
    BOOL IsCaretInLastLine() override { return TRUE; }
    CTableItemCell* GetCell() override { return m_cell; }
    CTextBody* GetBody() override { return nullptr; }

    CTableItemCell* m_cell;
    std::u16string m_text;
    // What GetNeededHeight reports. The row height tests set it directly, so they need no real
    // text layout to make a row too small or too large.
    int m_needed = 10;
};

// The handle ends with Release instead of delete, because the table manages its own lifetime.
struct TableDeleter {
    void operator()(CTable* t) const { t->Release(); }
};
using TablePtr = std::unique_ptr<CTable, TableDeleter>;

// Builds rows from widths; 0 in a row stands for a reference to the cell above at that place.
TablePtr Build(std::initializer_list<std::initializer_list<int>> rows, int height = 100)
{
    // The first row must not contain 0, since it has no row above. A place is an index into the
    // row's items, not a position in x, so the row above needs an item at the same index.
    TablePtr t(new CTable);
    for (const auto& widths : rows) {
        auto* row = new TableRow(t.get(), height);
        // The row joins the table before its items are made, so inside the inner loop the row
        // above is the last but one: size() - 2.
        t->m_rows.push_back(row);
        int column = 0;
        for (int w : widths) {
            if (w == 0) {
                TableRow* above = t->m_rows[t->m_rows.size() - 2];
                // GetCell on a reference leads to the real cell, so zeros stacked in one column
                // share one cell. In {{100}, {0}, {0}} both lower rows refer to the cell of width
                // 100 in row 0.
                CTableItemCell* cell = above->m_items[size_t(column)]->GetCell();
                row->AddItem(new CTableItemRef(row, cell));
            } else {
                row->AddItem(new CTableItemCell(row, w));
            }
            ++column;
        }
    }
    return t;
}

// For a place that holds a reference this returns the merged cell it stands for, which belongs to
// a row further up. Use m_items directly to get the reference itself.
CTableItemCell* CellAt(CTable* t, int row, int column) { return t->GetRow(row)->m_items[size_t(column)]->GetCell(); }

// Joins what CheckGrid reports into one string. An empty result means that the grid is consistent,
// and a failed comparison prints the faults by name.
std::string Faults(const CTable& t)
{
    std::vector<const char*> faults;
    t.CheckGrid(&faults);
    std::string all;
    for (const char* f : faults)
        all += std::string(f) + "; ";
    return all;
}

class Tables : public qvwtest::WriteTest {};

TEST_F(Tables, CellDefaultsBordersAndClones)
{
    // The cell is asked for a width of 4 and holds 10, the least width of a cell without content.
    TablePtr t = Build({{4}});
    CTableItemCell* cell = CellAt(t.get(), 0, 0);
    EXPECT_EQ(cell->m_nWidth, 10);
    // A slot in m_lines is not the number of its side: slots 0, 1, 2 and 3 hold sides 0, 2, 1 and
    // 3. Index by slot, and read the side from the line itself.
    EXPECT_EQ(cell->m_lines[0].side, 0);
    EXPECT_EQ(cell->m_lines[1].side, 2);
    EXPECT_EQ(cell->m_lines[2].side, 1);
    EXPECT_EQ(cell->m_lines[3].side, 3);
    EXPECT_EQ(cell->m_option, CWTableCellContentOption(0, 20, 20, 0));

    TableBorderLine red(0xFF, 5);
    // Selector 6 must leave this line alone, so its colour is still 0.
    cell->SetBorder(6, red, FALSE);
    EXPECT_EQ(cell->m_lines[1].colour, 0u);
    // A single side toggles its visibility unless told to keep it.
    cell->SetSideFlags(0, 0, 0, 0);
    cell->SetBorder(2, red, FALSE);
    // The line starts visible, so the first call turns it to 0 and the same call again turns it
    // back to 1. The colour and the side number stay as set.
    EXPECT_EQ(cell->m_lines[1].visible, 0);
    EXPECT_EQ(cell->m_lines[1].colour, 0xFFu);
    EXPECT_EQ(cell->m_lines[1].side, 2);
    // Side flags are indexed by side, not by slot: slot 1 carries side 2, so flag 2 is set. They
    // are also separate from visible, which is 0 here while the flag is 1.
    EXPECT_EQ(cell->GetSideFlags(), (std::array<BYTE, 4>{0, 0, 1, 0}));
    cell->SetBorder(2, red, FALSE);
    EXPECT_EQ(cell->m_lines[1].visible, 1);
    // Selector 0 reaches slot 2, whose line carries side 1, so a selector is not a side number
    // either. With TRUE the side flags stay as they were.
    cell->SetBorder(0, red, TRUE);
    EXPECT_EQ(cell->m_lines[2].colour, 0xFFu);
    EXPECT_EQ(cell->GetSideFlags(), (std::array<BYTE, 4>{0, 0, 1, 0}));

    auto* shade = new CWTableCellBackgroundShadeStyle(3, 0xFFFFFF, 0, 25, 1);
    cell->SetBackground(shade);
    cell->m_option.left = 33;
    // A clone shares the background and the line strips by reference and copies the margins by
    // value. The shade then counts 2 references, one for each cell.
    std::unique_ptr<CTableItemCell> copy(cell->Clone(cell->m_pRow, nullptr, TRUE));
    EXPECT_EQ(copy->m_nWidth, 10);
    EXPECT_EQ(copy->m_lines[1].colour, 0xFFu);
    EXPECT_EQ(copy->m_lines[1].strip, cell->m_lines[1].strip);
    EXPECT_EQ(copy->m_option.left, 33);
    EXPECT_EQ(copy->m_pBackground, shade);
    EXPECT_EQ(shade->GetRefCount(), 2);
    // Side flags are not copied: the source has {0, 0, 1, 0} at this point, yet the clone starts
    // with all four set.
    EXPECT_EQ(copy->GetSideFlags(), (std::array<BYTE, 4>{1, 1, 1, 1}));
    EXPECT_TRUE(copy->m_spannedRows.empty());
}

TEST_F(Tables, ReferencesForwardToTheirCellAndRegisterTheirRows)
{
    // One cell covers column 0 in all three rows. Its m_spannedRows lists the rows below its own
    // that hold a reference, so it has 2 entries while the row span is 3.
    TablePtr t = Build({{100, 200}, {0, 200}, {0, 200}});
    CTableItemCell* merged = CellAt(t.get(), 0, 0);
    EXPECT_EQ(Faults(*t), "");
    ASSERT_EQ(merged->m_spannedRows.size(), 2u);
    EXPECT_EQ(merged->m_spannedRows[0], t->GetRow(1));
    CTableItem* ref = t->GetRow(2)->m_items[0];
    EXPECT_EQ(ref->m_nKind, CTableItem::Reference);
    EXPECT_EQ(ref->GetWidth(), 100);
    // A reference reports the height of the whole merged cell, 3 rows of 100, and not that of the
    // row it stands in.
    EXPECT_EQ(ref->GetHeight(), 300);
    // The addresses are compared, not the values: a reference has no margins of its own, so a
    // change made through the cell shows in every row it covers.
    EXPECT_EQ(&ref->GetContentOption(), &merged->m_option);
    EXPECT_EQ(merged->GetRowSpan(), 3);
    // Registered out of order, a row still lands in table order.
    merged->RemoveSpannedRow(t->GetRow(1));
    ref = t->GetRow(1)->m_items[0];
    // SetRow registers the reference's row with the cell again. Row 2 is still in the list, so row
    // 1 has to be placed before it instead of at the end.
    ref->SetRow(t->GetRow(1));
    EXPECT_EQ(merged->m_spannedRows[0], t->GetRow(1));
    EXPECT_EQ(Faults(*t), "");

    // The left edge of 100 comes from the merged cell's width, which a row holding only a
    // reference must still count. The top is two rows of 100.
    const RECT rc = t->GetCellRect(CellAt(t.get(), 2, 1));
    EXPECT_EQ(rc.left, 100);
    EXPECT_EQ(rc.top, 200);
    EXPECT_EQ(rc.right, 300);
    EXPECT_EQ(rc.bottom, 300);
    // FindItem gives the row in y and the item's index in x.
    EXPECT_EQ(t->FindItem(ref).y, 1);
    EXPECT_EQ(t->FindItem(merged).x, 0);
}

TEST_F(Tables, CopiesKeepMergedCellsAndEmptyRowsGiveTheirHeightUp)
{
    TablePtr t = Build({{100, 200}, {0, 200}, {0, 200}});
    // References in the copy must point at the copy's own merged cell. If they still led to the
    // source, the two tables would share a cell and its list of rows.
    TablePtr copy(t->Clone(nullptr));
    EXPECT_EQ(Faults(*copy), "");
    CTableItemCell* merged = CellAt(copy.get(), 0, 0);
    ASSERT_EQ(merged->m_spannedRows.size(), 2u);
    EXPECT_EQ(merged->m_spannedRows[0], copy->GetRow(1));
    EXPECT_EQ(merged->m_spannedRows[1], copy->GetRow(2));
    EXPECT_NE(merged, CellAt(t.get(), 0, 0));

    // A range that starts below a merged cell leaves its references out.
    TablePtr part(new CTable);
    // Rows 1 and 2 are copied without row 0, where the merged cell lives. Each of their references
    // would point outside the new table, so a copied row keeps just its cell of width 200.
    CTable::CopyRows(t.get(), 1, 3, part.get(), nullptr, nullptr);
    EXPECT_EQ(part->GetRowCount(), 2);
    EXPECT_EQ(part->GetRow(0)->m_items.size(), 1u);
    EXPECT_EQ(Faults(*part), "");

    // Row 1 holds nothing but a reference. It is removed, its height of 100 goes to the row above,
    // which becomes 200, and it must leave the cell's list of rows as well.
    TablePtr refs = Build({{100}, {0}, {100}});
    refs->RemoveEmptyRows();
    EXPECT_EQ(refs->GetRowCount(), 2);
    EXPECT_EQ(refs->GetRow(0)->m_nHeight, 200);
    EXPECT_TRUE(CellAt(refs.get(), 0, 0)->m_spannedRows.empty());
    EXPECT_EQ(Faults(*refs), "");

    TablePtr a = Build({{100}}), b = Build({{50}, {60}});
    // The rows move instead of being copied: the first table grows from 1 row to 3 and the second
    // is left with none.
    CTable::AppendTable(a.get(), b.get());
    EXPECT_EQ(a->GetRowCount(), 3);
    EXPECT_EQ(b->GetRowCount(), 0);
    EXPECT_EQ(Faults(*a), "");

    // The new row takes the number of items from its model but not the height: it starts at 10,
    // not 100.
    TableRow* like = a->InsertRowLike(a->GetRow(0), 1);
    EXPECT_EQ(a->GetRow(1), like);
    EXPECT_EQ(like->m_items.size(), 1u);
    EXPECT_EQ(like->m_nHeight, 10);
    EXPECT_EQ(Faults(*a), "");

    // A row like one that holds a reference gets a cell of its own in that column.
    TablePtr spanning = Build({{100, 200}, {0, 200}});
    // The merge is not extended downwards. The new row has its own cells of 100 and 200, and the
    // merged cell above still lists a single row.
    TableRow* below = spanning->InsertRowLike(spanning->GetRow(1), 2);
    ASSERT_EQ(below->m_items.size(), 2u);
    EXPECT_EQ(below->m_items[0]->m_nKind, CTableItem::RealCell);
    EXPECT_EQ(below->GetWidth(), 300);
    EXPECT_EQ(CellAt(spanning.get(), 0, 0)->m_spannedRows.size(), 1u);
    EXPECT_EQ(Faults(*spanning), "");
}

TEST_F(Tables, GeometryQueries)
{
    TablePtr t = Build({{100, 200}, {50}}, 100);
    // Both sizes are one more than the sum: 100 + 200 + 1 across and 100 + 100 + 1 down. A start
    // row past the end leaves just that 1.
    EXPECT_EQ(t->GetWidestRow(0, -1).cx, 301);
    EXPECT_EQ(t->GetWidestRow(0, -1).cy, 201);
    EXPECT_EQ(t->GetWidestRow(5, 1).cx, 1);
    EXPECT_EQ(t->GetWidestRow(5, 1).cy, 1);
    // The right edge belongs to the column on its left: x 100 is still column 0 and 101 is column
    // 1. Past the last edge the result is 2, one more than the last index, so a caller must not
    // use it unchecked.
    struct Case {
        int x, column;
    } columns[] = {{0, 0}, {100, 0}, {101, 1}, {300, 1}, {301, 2}};
    for (const Case& c : columns)
        EXPECT_EQ(t->GetColumnAt(c.x), c.column) << c.x;
    EXPECT_EQ(t->GetRowAt(0, -1, 99), 0);
    // Rows treat their edge the other way round from columns: y 100 is already row 1. A y far
    // below the table gives the last row, not one past it.
    EXPECT_EQ(t->GetRowAt(0, -1, 100), 1);
    EXPECT_EQ(t->GetRowAt(0, -1, 5000), 1);
    // With a start row of 1 and a y of 10 the result is 0, not 1.
    EXPECT_EQ(t->GetRowAt(1, -1, 10), 0);
    EXPECT_EQ(t->GetMaxRowHeight(), 100);
    // A table of one row without items is a valid grid, and its width comes down to the extra 1.
    TablePtr empty = Build({{}});
    EXPECT_EQ(empty->GetWidestRow(0, -1).cx, 1);
    EXPECT_EQ(Faults(*empty), "");
}

TEST_F(Tables, RowHeightsFollowTheirRules)
{
    TablePtr t = Build({{100}}, 500);
    TableRow* row = t->GetRow(0);
    // The pointer is kept beside the cell so that the needed height can be changed after the cell
    // has taken the content.
    auto* content = new StringContent(CellAt(t.get(), 0, 0), u"x");
    CellAt(t.get(), 0, 0)->SetContent(content);
    content->m_needed = 120;
    // Auto: shrinks to what the content needs.
    row->FitHeight(1);
    EXPECT_EQ(row->m_nHeight, 120);
    // Exact: takes the request even when the text overflows.
    row->m_nRule = TableRow::Exact;
    row->FitHeight(40);
    EXPECT_EQ(row->m_nHeight, 40);
    // At least: never below the minimum.
    row->m_nRule = TableRow::AtLeast;
    row->m_nMinHeight = 200;
    // Three heights compete here: 1 requested, 120 needed by the content and 200 as the minimum.
    // The largest wins.
    row->FitHeight(1);
    EXPECT_EQ(row->m_nHeight, 200);

    // A merged cell's last row absorbs a new height.
    TablePtr m = Build({{100}, {0}}, 100);
    CTableItemCell* merged = CellAt(m.get(), 0, 0);
    // Row 0 keeps its 100, so the last row gets 500 - 100 = 400 as its height and also as its
    // minimum.
    merged->SetHeight(500, TRUE);
    EXPECT_EQ(m->GetRow(0)->m_nHeight, 100);
    EXPECT_EQ(m->GetRow(1)->m_nHeight, 400);
    EXPECT_EQ(m->GetRow(1)->m_nMinHeight, 400);
    merged->SetHeightRule(TableRow::Exact);
    // An exact rule fixes the height, and the minimum of a merged cell is then the sum over its
    // rows, 100 + 400.
    EXPECT_FALSE(merged->IsHeightFree());
    EXPECT_EQ(merged->GetMinHeight(), 500);
}

TEST_F(Tables, DistributingRowsAndColumns)
{
    // Each row is shared out by itself. Row 0 is 301 wide and 301 / 3 gives 100 each, dropping the
    // remainder of 1; row 1 stays at 50 each instead of taking the first row's widths.
    TablePtr t = Build({{100, 100, 101}, {50, 50}});
    TableTracker tracker;
    tracker.m_pCurTable = t.get();
    tracker.DistributeColumns();
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(CellAt(t.get(), 0, c)->m_nWidth, 100);
    EXPECT_EQ(CellAt(t.get(), 1, 0)->m_nWidth, 50);

    // With a single row there is nothing to even out, so the rule stays Auto.
    TablePtr one = Build({{100}}, 70);
    tracker.m_pCurTable = one.get();
    tracker.DistributeRows();
    EXPECT_EQ(one->GetRow(0)->m_nRule, TableRow::Auto);

    TablePtr rows = Build({{100}, {100}}, 70);
    // Heights of 70 and 300 become 300 each: the tallest row decides, not the average of 185. The
    // rule changes to AtLeast so that the shared height holds as a minimum.
    rows->GetRow(1)->m_nHeight = 300;
    tracker.m_pCurTable = rows.get();
    tracker.DistributeRows();
    EXPECT_EQ(rows->GetRow(0)->m_nHeight, 300);
    EXPECT_EQ(rows->GetRow(0)->m_nRule, TableRow::AtLeast);
    EXPECT_EQ(Faults(*rows), "");

    rows->m_selection = {rows->GetRow(0)->m_items[0], rows->GetRow(1)->m_items[0]};
    int h = 0, w = 0, rule = 0;
    rows->GetSelectedCellSize(h, w, rule);
    EXPECT_EQ(h, 300);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(rule, TableRow::AtLeast);
    // Selected cells that differ report -1, here for widths of 100 and 90.
    CellAt(rows.get(), 1, 0)->m_nWidth = 90;
    rows->GetSelectedCellSize(h, w, rule);
    EXPECT_EQ(w, -1);
    // Passing -1 for the height does not stop the width and the rule from being applied.
    rows->SetSelectedCellSize(-1, 120, TableRow::Exact);
    rows->GetSelectedCellSize(h, w, rule);
    EXPECT_EQ(w, 120);
    EXPECT_EQ(rule, TableRow::Exact);
}

TEST_F(Tables, NumbersAndPlainTextOfACell)
{
    CWDocument* doc = new CWDocument;
    TablePtr t = Build({{100}});
    CTableItemCell* cell = CellAt(t.get(), 0, 0);
    auto* content = new CWTableCellContent(doc->GetMainBody(), cell, 500, 100);
    cell->SetContent(content);
    // An empty cell counts as the number 0, while a space between digits or a minus sign makes the
    // text no number. Leading zeros are accepted and do not change the base.
    struct Case {
        const char16_t* text;
        BOOL number;
        int value;
    } cases[] = {{u"0042", TRUE, 42}, {u"4 2", FALSE, 0}, {u"", TRUE, 0}, {u"-1", FALSE, 0}};
    for (const Case& c : cases) {
        content->ClearText();
        content->GetBody()->InsertText(0, c.text, nullptr, FALSE);
        // Starting from -5 shows that the result is written even on failure, when it becomes 0.
        int value = -5;
        EXPECT_EQ(cell->GetNumber(value), c.number) << std::string(CStringA(c.text));
        EXPECT_EQ(value, c.value);
    }
    content->ClearText();
    content->GetBody()->InsertText(0, u"a\u0001b", nullptr, FALSE);
    CString plain;
    EXPECT_TRUE(cell->GetPlainText(plain));
    EXPECT_EQ(plain.Str(), u"ab");
    // The table goes before the document, because the cell's content was built on the document's
    // main body.
    t.reset();
    doc->OnCloseDocument();
}

TEST_F(Tables, CellContentFollowsItsCell)
{
    CWDocument* doc = new CWDocument;
    TablePtr t = Build({{500}}, 100);
    CTableItemCell* cell = CellAt(t.get(), 0, 0);
    auto* content = new CWTableCellContent(doc->GetMainBody(), cell, 500, 100);
    // The lines stand between the side margins (20 each by default) and the insets' fixed parts
    // (10 left, 5 right): lines of the cell's width less 20 ran past its right border.
    EXPECT_EQ(content->GetBody()->columnBlocks[0].columns[0][0], 500 - 20 - 10 - 20 - 5);
    EXPECT_EQ(content->GetBody()->kind, CTextBody::CellBody);
    cell->SetContent(content);
    EXPECT_EQ(content->GetFrame()->width, 500);
    EXPECT_EQ(content->GetFrame()->height, 100);
    // In an empty body the caret is at the start and at the end at once. With "abc" and the caret
    // at 0, only the start remains true.
    EXPECT_TRUE(content->IsCaretAtStart());
    EXPECT_TRUE(content->IsCaretAtEnd());
    content->GetBody()->InsertText(0, u"abc", nullptr, FALSE);
    content->GetBody()->SetCaret(0);
    EXPECT_TRUE(content->IsCaretAtStart());
    EXPECT_FALSE(content->IsCaretAtEnd());
    EXPECT_TRUE(content->IsCaretInFirstLine());
    EXPECT_TRUE(content->IsCaretInLastLine());
    // The cell passes its new width on to the content, which lays its lines out again: 300 - 55 =
    // 245.
    cell->SetWidth(300);
    EXPECT_EQ(content->GetBody()->columnBlocks[0].columns[0][0], 300 - 55);
    // New side margins narrow or widen the lines at once.
    CWTableCellContentOption wider = cell->GetContentOption();
    wider.left += 40;
    cell->SetContentOption(wider);
    EXPECT_EQ(content->GetBody()->columnBlocks[0].columns[0][0], 300 - 95);
    wider.left -= 40;
    cell->SetContentOption(wider);
    EXPECT_EQ(content->GetBody()->columnBlocks[0].columns[0][0], 300 - 55);
    // Margins a damaged file stores at the ends of their range give the least line or one as
    // wide as the cell; their sum overflowed.
    CWTableCellContentOption extreme = wider;
    extreme.left = INT_MAX;
    cell->SetContentOption(extreme);
    // The line width has a floor of 10, however large a margin is.
    EXPECT_EQ(content->GetBody()->columnBlocks[0].columns[0][0], 10);
    extreme.left = extreme.right = INT_MIN;
    cell->SetContentOption(extreme);
    EXPECT_EQ(content->GetBody()->columnBlocks[0].columns[0][0], 300);
    // The ordinary margins come back first, since the smallest width checked next depends on them.
    cell->SetContentOption(wider);
    // The smallest width holds both margins and 40 more.
    EXPECT_GT(content->GetMinWidth(), 40);
    // With this content the floor is the content's own minimum, not the 10 of a cell without
    // content.
    cell->SetWidth(1);
    EXPECT_EQ(cell->m_nWidth, content->GetMinWidth());

    // A selection over "b" is set before cloning to show two things: the copy gets the whole text,
    // not the selected part, and the source's selection is still 1 to 2 afterwards.
    content->GetBody()->SetSelection(1, 2);
    TablePtr copy(t->Clone(nullptr));
    auto* copied = static_cast<CWTableCellContent*>(CellAt(copy.get(), 0, 0)->GetContent());
    EXPECT_EQ(copied->GetBody()->GetText(), content->GetBody()->GetText());
    // The copied content must belong to the copied cell, or later width and margin changes would
    // reach the wrong table.
    EXPECT_EQ(copied->GetCell(), CellAt(copy.get(), 0, 0));
    EXPECT_EQ(content->GetBody()->selStart, 1);
    EXPECT_EQ(content->GetBody()->selEnd, 2);
    // The cell's text travels as a body record, in either form.
    for (const BOOL old : {FALSE, TRUE}) {
        SCOPED_TRACE(old);
        const std::vector<BYTE> stored = StoreBytes([&](CArchive& ar) { content->Serialize(ar, old); });
        // A content can be read back without a cell, and its own width of 100 need not match that
        // of the stored one.
        std::unique_ptr<CWTableCellContent> back(new CWTableCellContent(doc->GetMainBody(), nullptr, 100, 100));
        LoadBytes(stored, [&](CArchive& ar) { back->Serialize(ar, old); });
        EXPECT_EQ(back->GetBody()->GetText(), content->GetBody()->GetText());
        EXPECT_EQ(back->GetBody()->kind, CTextBody::CellBody);
        // A record of the other form is no cell text.
        EXPECT_TRUE(ThrowsArchive([&] { LoadBytes(stored, [&](CArchive& ar) { back->Serialize(ar, !old); }); }));
    }
    copy.reset();
    t.reset();
    doc->OnCloseDocument();
}

TEST_F(Tables, BorderLineTypesWidthsAndFilterRecords)
{
    TableBorderLine line;
    // Types run from 0 to 32. One past the end is ignored and the line keeps type 0.
    line.SetLineType(33);
    EXPECT_EQ(line.type, 0);
    // Choosing a type raises the width to that type's least, 4 for type 17, but never lowers it:
    // the line that starts at 7 stays at 7.
    line.SetLineType(17);
    EXPECT_EQ(line.width, 4);
    TableBorderLine wide(0, 7);
    wide.SetLineType(17);
    EXPECT_EQ(wide.width, 7);
    EXPECT_NE(dynamic_cast<CWFiveLineStrip*>(wide.strip), nullptr);
    wide.SetLineType(25);
    ASSERT_NE(wide.image, nullptr);
    EXPECT_NE(dynamic_cast<CWImageLineStrip*>(wide.strip), nullptr);
    // Copying a line shares its image and strip and adds a reference to each, so neither may be
    // freed while one of the two lines still uses it.
    TableBorderLine shared(wide);
    EXPECT_EQ(wide.image->GetRefCount(), 2);
    EXPECT_EQ(wide.strip->GetRefCount(), 2);

    TableBorderLine eight;
    eight.SetLineType(8);
    // A total of 9 is split into two lines of 5, rounded up, and two lines of 5 make 10. Going
    // through both calls can therefore widen a line by 1.
    EXPECT_EQ(eight.strip->GetSingleLineWidth(9, eight), 5);
    EXPECT_EQ(eight.strip->GetTotalWidth(5, eight), 10);

    // Stored widths are eight times the line's: 80 gives 10 and 24 gives 3. Two cases differ: 16
    // gives 5 instead of 2 for type 16, and 8 gives 0 instead of 1. The unknown style 99 falls
    // back to type 0.
    struct Case {
        int style, width, type, lineWidth;
    } cases[] = {{10, 16, 16, 5}, {1, 8, 0, 0}, {14, 80, 8, 10}, {99, 24, 0, 3}};
    for (const Case& c : cases) {
        const TableBorderLine l = TableBorderLine::FromFilterBorder({0x123, 0, c.width, c.style});
        EXPECT_EQ(l.type, c.type) << c.style;
        EXPECT_EQ(l.width, c.lineWidth) << c.style;
        EXPECT_EQ(l.colour, 0x123u);
    }
    FilterBorderRecord r;
    TableBorderLine ten;
    ten.SetLineType(10);
    ten.ToFilterBorder(r);
    // Type 10 is written as style 14, but style 14 reads back as type 8, so a type need not
    // survive a trip through the filter record.
    EXPECT_EQ(r.style, 14);
    EXPECT_EQ(r.second, 206);
    EXPECT_EQ(r.width, -146);
    TableBorderLine art(0x77, 9);
    art.SetLineType(21);
    art.ToFilterBorder(r);
    // For type 21 a fixed colour is written in place of the line's own 0x77.
    EXPECT_EQ(r.colour, 0x2C486C);
    EXPECT_EQ(r.width, -86);

    TableBorderLine styled;
    styled.SetFromFrameStyle(0xAB, 4);
    EXPECT_EQ(styled.width, 6);
    styled.SetFromFrameStyle(0xAB, 7);
    EXPECT_EQ(styled.type, 1);
    EXPECT_EQ(styled.colour, 0xABu);
    EXPECT_EQ(TableBorderLine::GetMinimumWidth(18), 10);
    EXPECT_EQ(TableBorderLine::GetMinimumWidth(14), 6);
}

TEST_F(Tables, BorderLinesStoreEveryType)
{
    // Lines start with width 0, so each type is stored with the width that SetLineType gives it. A
    // record is seven 32-bit words, 28 bytes; type 32 adds an eighth, which is 0 when there is no
    // picture.
    for (int type = 0; type <= 32; ++type) {
        TableBorderLine line(0x102030, 0);
        line.SetLineType(type);
        line.side = 3;
        line.visible = 0;
        line.pictureWidth = 7;
        const auto bytes = StoreBytes([&](CArchive& ar) { line.Save(ar); });
        Bytes expected;
        expected.u32(0x102030).u32(unsigned(line.width)).u32(unsigned(type)).u32(3).u32(7).u32(0).u32(0);
        if (type == 32)
            expected.u32(0);
        ASSERT_EQ(bytes, expected.b) << type;
        TableBorderLine back;
        LoadBytes(bytes, [&](CArchive& ar) { back.Load(ar); });
        EXPECT_EQ(back.type, type);
        EXPECT_EQ(back.width, line.width);
        EXPECT_EQ(back.visible, 0);
        EXPECT_EQ(back.picture, nullptr);
        // Saving again must give the same bytes, which also covers values not compared one by one
        // above.
        EXPECT_EQ(StoreBytes([&](CArchive& ar) { back.Save(ar); }), bytes) << type;
    }
    // A picture's record cannot be read yet: a clear error instead of bytes left behind.
    TableBorderLine line;
    EXPECT_TRUE(ThrowsArchive([&] {
        // Type 32 is the third word, and the eighth is 1 instead of 0, announcing a picture. The
        // reader has to stop there, as it cannot tell where the following data ends.
        LoadBytes(Bytes().u32(0).u32(3).u32(32).u32(0).u32(0).u32(0).u32(1).u32(1).u8(9).b,
                  [&](CArchive& ar) { line.Load(ar); });
    }));
    TableBorderLine old;
    // The old record is three words with the colour in the second.
    LoadBytes(Bytes().u32(5).u32(0xABCDEF).u32(9).b, [&](CArchive& ar) { old.LoadOld(ar); });
    EXPECT_EQ(old.colour, 0xABCDEFu);
}

TEST_F(Tables, BackgroundsAndMargins)
{
    // The first colour weighs 75 percent and the second 25: 255 * 0.75 is 191, or 0xBF, in each
    // channel.
    CWTableCellBackgroundShadeStyle tint(3, 0xFFFFFF, 0, 25, 1);
    EXPECT_EQ(tint.GetDisplayColor(), 0xBFBFBFu);
    // COLORREF(-1) means no colour to paint and must not be used as one.
    CWTableCellBackgroundShadeStyle none(0, 0xFF, 0, 0, 1);
    EXPECT_EQ(none.GetDisplayColor(), COLORREF(-1));
    CWTableCellBackgroundShadeStyle hatch(5, 0x123456, 0, 50, 3);
    EXPECT_EQ(hatch.GetDisplayColor(), 0x123456u);
    std::unique_ptr<CWTableCellBackgroundShadeStyle> solid(CWTableCellBackgroundShadeStyle::FromSolidColour(0xFF));
    EXPECT_EQ(solid->values.shading, -1);
    EXPECT_EQ(solid->values.percent, 100);

    auto* texture = new CWTableCellBackgroundTexture(18, 14200);
    // The test takes a reference of its own, so that writing and reading cannot end the object
    // early; the Release further down gives it back.
    texture->AddRef();
    // A texture ignores the colour it is given and keeps reporting white.
    texture->SetBackColor(0x123);
    EXPECT_EQ(texture->GetBackColor(), 0xFFFFFFu);
    // The record is a flag of 1 for a background being present, then the kind, then the kind's own
    // data, here one word.
    const auto bytes = StoreBytes([&](CArchive& ar) { WriteCellBackground(ar, texture); });
    EXPECT_EQ(bytes, Bytes().u32(1).u32(18).u32(14200).b);
    CWTableCellBackground* slot = nullptr;
    LoadBytes(bytes, [&](CArchive& ar) { ReadCellBackground(ar, slot); });
    ASSERT_NE(slot, nullptr);
    int cls = -1;
    // What GetData points to depends on the class number it returns; for a texture that is 1 and
    // the data is an INT.
    EXPECT_EQ(*static_cast<INT*>(slot->GetData(cls)), 14200);
    EXPECT_EQ(cls, 1);
    EXPECT_EQ(slot->kind, 18);
    slot->Release();
    texture->Release();

    auto* picture = new CWTableCellBackgroundPicture(nullptr);
    picture->AddRef();
    const auto pic = StoreBytes([&](CArchive& ar) { WriteCellBackground(ar, picture); });
    EXPECT_EQ(pic, Bytes().u32(1).u32(30).u32(0).b);
    // The object read before was released, so the slot must not still point at it when the reader
    // gets it.
    slot = nullptr;
    LoadBytes(pic, [&](CArchive& ar) { ReadCellBackground(ar, slot); });
    EXPECT_EQ(slot, nullptr);
    picture->Release();
    // An unknown kind gives no background and reads nothing more.
    LoadBytes(Bytes().u32(1).u32(77).b, [&](CArchive& ar) { ReadCellBackground(ar, slot); });
    EXPECT_EQ(slot, nullptr);

    // The stored order differs from the constructor's: (0, 20, 20, 0) is written as 20, 0, 20, 0.
    CWTableCellContentOption margins(0, 20, 20, 0);
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { margins.Save(ar); }), Bytes().u32(20).u32(0).u32(20).u32(0).b);
}

class TableRecord : public Tables {
protected:
    // Gives every real cell a content holding text.
    static void Fill(CTable* t)
    {
        // Numbers run over real cells in row order and skip references, so {{100, 200}, {0, 150}}
        // gets c0, c1 and, in the second row, c2.
        int n = 0;
        for (TableRow* row : t->m_rows)
            for (CTableItem* item : row->m_items)
                if (item->m_nKind == CTableItem::RealCell) {
                    auto* cell = static_cast<CTableItemCell*>(item);
                    cell->SetContent(new StringContent(cell, u"c" + std::u16string(1, char16_t(u'0' + n++))));
                }
    }
    static std::vector<BYTE> Store(CTable* t, BOOL old)
    {
        return StoreBytes([&](CArchive& ar) { CTable::Serialize(t, ar, nullptr, old); });
    }
    static TablePtr Load(const std::vector<BYTE>& bytes, BOOL old)
    {
        TablePtr t(new CTable);
        // The loader makes each cell's content from this pattern, so loaded cells can be cast to
        // StringContent. It is local and is gone when Load returns.
        StringContent pattern(nullptr, u"");
        LoadBytes(bytes, [&](CArchive& ar) { CTable::Serialize(t.get(), ar, &pattern, old); });
        return t;
    }
};

TEST_F(TableRecord, HeightWordPacksRuleAndMinimum)
{
    TablePtr t = Build({{100}});
    t->GetRow(0)->m_nHeight = 500;
    t->GetRow(0)->m_nRule = TableRow::AtLeast;
    t->GetRow(0)->m_nMinHeight = 300;
    Fill(t.get());
    const auto bytes = Store(t.get(), FALSE);
    // The word follows the row count and the row's item count, at bytes 8 to 11, lowest byte
    // first.
    const DWORD word = DWORD(bytes[8]) | DWORD(bytes[9]) << 8 | DWORD(bytes[10]) << 16 | DWORD(bytes[11]) << 24;
    // Bits 0 to 13 hold the height, 14 and 15 the rule and 16 to 31 the minimum: 500 + 32768 +
    // 19660800 = 19694068.
    EXPECT_EQ(word, 500u | (2u << 14) | (300u << 16));
    TablePtr back = Load(bytes, FALSE);
    EXPECT_EQ(back->GetRow(0)->m_nHeight, 500);
    EXPECT_EQ(back->GetRow(0)->m_nRule, TableRow::AtLeast);
    EXPECT_EQ(back->GetRow(0)->m_nMinHeight, 300);
    EXPECT_EQ(Store(back.get(), FALSE), bytes);

    // An upper half of 0 means a minimum equal to the height; heights past 14 bits are clamped
    // when written, so that they never reach the rule bits.
    t->GetRow(0)->m_nMinHeight = 0;
    // The height field ends at 16383. Written whole, 20000 would set bit 14 and change the rule.
    t->GetRow(0)->m_nHeight = 20000;
    t->GetRow(0)->m_nRule = TableRow::Exact;
    TablePtr clamped = Load(Store(t.get(), FALSE), FALSE);
    EXPECT_EQ(clamped->GetRow(0)->m_nHeight, 16383);
    EXPECT_EQ(clamped->GetRow(0)->m_nRule, TableRow::Exact);
    EXPECT_EQ(clamped->GetRow(0)->m_nMinHeight, 16383);
}

TEST_F(TableRecord, MergedCellsRoundTripInBothForms)
{
    TablePtr t = Build({{100, 200}, {0, 150}});
    Fill(t.get());
    CTableItemCell* first = CellAt(t.get(), 0, 0);
    TableBorderLine dotted(0x00FF00, 0);
    dotted.SetLineType(12);
    // Selector 4 reaches the line in slot 2, which carries side 1; the loaded table is checked at
    // that slot.
    first->SetBorder(4, dotted, TRUE);
    first->m_option = CWTableCellContentOption(1, 2, 3, 4);
    first->SetBackground(new CWTableCellBackgroundShadeStyle(2, 0xFFFFFF, 0x0000FF, 30, 1));

    const auto bytes = Store(t.get(), FALSE);
    Bytes prefix;
    // Two rows; then for the first row two items and a height word with both heights 100 and rule
    // bits 0; then its first item: tag 1 for a real cell, width 100 and 15 for all four sides.
    prefix.u32(2).u32(2).u32(100u | (100u << 16)).u32(1).u32(100).u32(15);
    ASSERT_GE(bytes.size(), prefix.b.size());
    EXPECT_TRUE(std::equal(prefix.b.begin(), prefix.b.end(), bytes.begin()));
    TablePtr back = Load(bytes, FALSE);
    EXPECT_EQ(Faults(*back), "");
    CTableItemCell* merged = CellAt(back.get(), 0, 0);
    // The list of rows is not just data to compare: loading a reference has to register its row
    // with the merged cell again.
    ASSERT_EQ(merged->m_spannedRows.size(), 1u);
    EXPECT_EQ(merged->m_spannedRows[0], back->GetRow(1));
    EXPECT_EQ(back->GetRow(1)->m_items[0]->m_nKind, CTableItem::Reference);
    EXPECT_EQ(merged->m_lines[2].type, 12);
    EXPECT_EQ(merged->m_lines[2].side, 1);
    EXPECT_EQ(merged->m_option, CWTableCellContentOption(1, 2, 3, 4));
    EXPECT_EQ(merged->m_pBackground->GetDisplayColor(), first->m_pBackground->GetDisplayColor());
    EXPECT_EQ(static_cast<StringContent*>(CellAt(back.get(), 1, 1)->GetContent())->m_text, u"c2");
    EXPECT_EQ(Store(back.get(), FALSE), bytes);

    // The 281 form reads what it writes.
    const auto old = Store(t.get(), TRUE);
    TablePtr oldBack = Load(old, TRUE);
    EXPECT_EQ(Faults(*oldBack), "");
    EXPECT_EQ(CellAt(oldBack.get(), 0, 0)->m_lines[2].colour, 0x00FF00u);
    EXPECT_EQ(CellAt(oldBack.get(), 0, 0)->m_pBackground->GetDisplayColor(), first->m_pBackground->GetDisplayColor());
    EXPECT_EQ(Store(oldBack.get(), TRUE), old);
}

TEST_F(TableRecord, CellWithoutBackgroundWritesOnlyTheFlag)
{
    TablePtr t = Build({{100}});
    Fill(t.get());
    const auto bytes = Store(t.get(), FALSE);
    // Row count 4 + row 8 + kind, width, sides 12 + four lines 112 + margins 16 = 152.
    ASSERT_GT(bytes.size(), 156u);
    // These four bytes are the background flag. At 0, neither a kind nor any data follows it.
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 152, bytes.begin() + 156), Bytes().u32(0).b);
    // Then the text record.
    EXPECT_EQ(bytes[156], 0xFF);
}

TEST_F(TableRecord, DamagedRecordsAreRejected)
{
    // Appends one well-formed cell of 145 bytes: tag, width and sides, four lines of seven words,
    // four margins, a background flag of 0 and one byte 0 for an empty string.
    auto cellRecord = [](Bytes& b) {
        b.u32(1).u32(100).u32(15);
        for (int i = 0; i < 4; ++i)
            b.u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(1);
        b.u32(20).u32(0).u32(20).u32(0).u32(0).u8(0);
    };
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    {
        Bytes b;
        // Tag 0 marks a reference, and the word after it is the index of a cell already read.
        // Index 0 is too early here, as no cell has been read.
        b.u32(1).u32(1).u32(100).u32(0).u32(0);
        cases.push_back({"reference before any cell", b});
    }
    {
        Bytes b;
        b.u32(2).u32(1).u32(100);
        cellRecord(b);
        // Indices count from 0 in reading order. After one cell only index 0 exists, so 1 points
        // past the end.
        b.u32(1).u32(100).u32(0).u32(1);
        cases.push_back({"reference past the cells read", b});
    }
    {
        Bytes b;
        b.u32(1).u32(2).u32(100);
        cellRecord(b);
        // The index is valid, but a cell can be continued only in a row below its own.
        b.u32(0).u32(0);
        cases.push_back({"reference in its cell's own row", b});
    }
    {
        Bytes b;
        b.u32(2).u32(1).u32(100);
        cellRecord(b);
        // Both references name cell 0, which would register the same row twice in that cell's
        // list.
        b.u32(2).u32(100).u32(0).u32(0).u32(0).u32(0);
        cases.push_back({"two references to one cell in a row", b});
    }
    {
        Bytes b;
        // Three rows are announced, but the data stops after the first row's height, before its
        // item.
        b.u32(3).u32(1).u32(100);
        cases.push_back({"data ends in a row", b});
    }
    for (const Case& c : cases)
        EXPECT_TRUE(ThrowsArchive([&] { Load(c.bytes.b, FALSE); })) << c.what;
    // A well-formed record of the same pieces reads.
    Bytes good;
    // This differs from the record with an index past the end only in the last word, 0 instead of
    // 1. That it loads shows the rejections come from the damage and not from a badly built cell.
    good.u32(2).u32(1).u32(100);
    cellRecord(good);
    good.u32(1).u32(100).u32(0).u32(0);
    TablePtr t = Load(good.b, FALSE);
    EXPECT_EQ(Faults(*t), "");
    EXPECT_EQ(CellAt(t.get(), 0, 0)->GetRowSpan(), 2);
}

} // namespace
