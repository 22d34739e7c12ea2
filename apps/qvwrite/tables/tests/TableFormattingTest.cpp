// Borders, margins and backgrounds applied to a table's cells: the cell's own sides and the
// facing sides of the cells that share its edges.
#include "apps/qvwrite/tables/CellBackground.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/text/TextBody.h"

#include <memory>
#include <string>

namespace {

struct TableDeleter {
    void operator()(CTable* t) const { t->Release(); }
};
using TablePtr = std::unique_ptr<CTable, TableDeleter>;

// Rows of widths; 0 stands for a reference to the cell above at that place. No contents.
TablePtr Build(std::initializer_list<std::initializer_list<int>> rows)
{
    TablePtr t(new CTable);
    for (const auto& widths : rows) {
        auto* row = new TableRow(t.get(), 100);
        t->m_rows.push_back(row);
        int column = 0;
        for (int w : widths) {
            if (w == 0) {
                TableRow* above = t->m_rows[t->m_rows.size() - 2];
                row->AddItem(new CTableItemRef(row, above->m_items[size_t(column)]->GetCell()));
            } else {
                row->AddItem(new CTableItemCell(row, w));
            }
            ++column;
        }
    }
    return t;
}

CTableItem* At(CTable* t, int row, int column) { return t->GetRow(row)->m_items[size_t(column)]; }
// Draw flags as "ltrb" with '-' for a cleared flag.
std::string Flags(CTableItem* item)
{
    const auto f = item->GetSideFlags();
    std::string s = "ltrb";
    for (size_t i = 0; i < 4; ++i)
        if (!f[i])
            s[i] = '-';
    return s;
}
TableBorderLine Line(int i, CTableItem* item)
{
    TableBorderLine out;
    item->GetBorderLine(out, i);
    return out;
}
enum { L = 0, R = 1, T = 2, B = 3 };
constexpr COLORREF kRed = 0x0000FF;

TableBorderLine Red(int type = 0)
{
    TableBorderLine line(kRed, 5);
    if (type)
        line.SetLineType(type);
    return line;
}

} // namespace

class TableFormatting : public qvwtest::WriteTest {};

TEST_F(TableFormatting, SetTopHidesTheBottomsOfTheCellsAboveWithinItsExtentOnly)
{
    // a b c over d e: d spans a and b; c reaches beyond d.
    TablePtr t = Build({{100, 100, 150}, {200, 150}});
    t->ApplyCellBorder(4, Red(), TRUE, At(t.get(), 1, 0));
    EXPECT_EQ(Line(T, At(t.get(), 1, 0)).colour, kRed);
    EXPECT_EQ(Flags(At(t.get(), 0, 0)), "ltr-");
    EXPECT_EQ(Flags(At(t.get(), 0, 1)), "ltr-");
    EXPECT_EQ(Flags(At(t.get(), 0, 2)), "ltrb");
    // The facing lines themselves stay as they were.
    EXPECT_EQ(Line(B, At(t.get(), 0, 0)).colour, COLORREF(0));
}

TEST_F(TableFormatting, ToggleGivesTheNeighboursFacingSidesTheLine)
{
    TablePtr t = Build({{100, 100, 100}, {100, 100, 100}});
    CTableItem* middle = At(t.get(), 0, 1);
    t->ApplyCellBorder(1, Red(), FALSE, middle);
    // A single side in mode 0 toggles: the middle's left and its left neighbour's right go.
    EXPECT_EQ(Line(L, middle).visible, 0);
    EXPECT_EQ(Line(L, middle).colour, kRed);
    EXPECT_EQ(Line(R, At(t.get(), 0, 0)).colour, kRed);
    EXPECT_EQ(Line(R, At(t.get(), 0, 0)).visible, 0);
    // Right and bottom: the neighbour's facing side toggles as well.
    t->ApplyCellBorder(2, Red(), FALSE, middle);
    EXPECT_EQ(Line(L, At(t.get(), 0, 2)).colour, kRed);
    EXPECT_EQ(Line(L, At(t.get(), 0, 2)).visible, 0);
    t->ApplyCellBorder(8, Red(), FALSE, middle);
    EXPECT_EQ(Line(T, At(t.get(), 1, 1)).colour, kRed);
    EXPECT_EQ(Line(T, At(t.get(), 1, 0)).colour, COLORREF(0));
    EXPECT_TRUE(t->CheckGrid());
}

TEST_F(TableFormatting, NeighboursAreLeftAloneForBandedLinesAndUnmatchedDefinedSides)
{
    TablePtr t = Build({{100, 100}, {100, 100}});
    // Three bands: only the cell itself changes.
    t->ApplyCellBorder(0, Red(7), TRUE, At(t.get(), 1, 1));
    EXPECT_EQ(Line(T, At(t.get(), 1, 1)).type, 7);
    for (auto [r, c] : {std::pair{0, 0}, {0, 1}, {1, 0}})
        EXPECT_EQ(Flags(At(t.get(), r, c)), "ltrb");
    // The left neighbour does not define its right side while the cell defines its left.
    static_cast<CTableItemCell*>(At(t.get(), 0, 0))->m_nDefinedSides = 15 & ~2;
    t->ApplyCellBorder(1, Red(), TRUE, At(t.get(), 0, 1));
    EXPECT_EQ(Flags(At(t.get(), 0, 0)), "ltrb");
    // With all masks at 15 every neighbour of every edge is treated.
    TablePtr u = Build({{100, 100, 100}, {100, 100, 100}, {100, 100, 100}});
    u->ApplyCellBorder(0, Red(), TRUE, At(u.get(), 1, 1));
    EXPECT_EQ(Flags(At(u.get(), 1, 0)), "lt-b");
    EXPECT_EQ(Flags(At(u.get(), 1, 2)), "-trb");
    EXPECT_EQ(Flags(At(u.get(), 0, 1)), "ltr-");
    EXPECT_EQ(Flags(At(u.get(), 2, 1)), "l-rb");
    EXPECT_EQ(Flags(At(u.get(), 0, 0)), "ltrb");
}

TEST_F(TableFormatting, AllCellsReachAMergedCellOncePerRowItCovers)
{
    // a spans three rows.
    TablePtr t = Build({{100, 100}, {0, 100}, {0, 100}});
    CTableItem* a = At(t.get(), 0, 0);
    // Mode 1: the same as one application.
    t->ApplyBorder(2, Red(), TRUE, TRUE);
    EXPECT_EQ(Line(R, a).visible, 1);
    EXPECT_EQ(Line(R, a).colour, kRed);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(Flags(At(t.get(), r, 1)), "-trb") << r;
    // Mode 0 with one side: toggled three times.
    t->ApplyBorder(1, Red(), FALSE, TRUE);
    EXPECT_EQ(Line(L, a).visible, 0);
    EXPECT_TRUE(t->CheckGrid());
}

TEST_F(TableFormatting, ResolveSharedBordersGivesADefinedSideToTheUndefinedOne)
{
    TablePtr t = Build({{100, 100}, {200}});
    // All masks 15: nothing changes.
    t->ResolveSharedBorders();
    EXPECT_EQ(Line(T, At(t.get(), 1, 0)).colour, COLORREF(0));

    auto* a = static_cast<CTableItemCell*>(At(t.get(), 0, 0));
    auto* b = static_cast<CTableItemCell*>(At(t.get(), 0, 1));
    auto* c = static_cast<CTableItemCell*>(At(t.get(), 1, 0));
    constexpr COLORREF kBlue = 0xFF0000;
    a->SetBorder(8, Red(), TRUE);
    a->SetBorder(2, Red(), TRUE);
    b->SetBorder(8, TableBorderLine(kBlue, 5), TRUE);
    c->m_nDefinedSides = 15 & ~4;
    b->m_nDefinedSides = 15 & ~1;
    t->ResolveSharedBorders();
    // c reaches past a's right edge: it is met from b, whose bottom it takes.
    EXPECT_EQ(Line(T, c).colour, kBlue);
    EXPECT_EQ(Line(L, b).colour, kRed);

    // The other way: the undefined side takes the defined one's line.
    TablePtr u = Build({{100}, {100}});
    auto* top = static_cast<CTableItemCell*>(At(u.get(), 0, 0));
    auto* low = static_cast<CTableItemCell*>(At(u.get(), 1, 0));
    top->m_nDefinedSides = 15 & ~8;
    low->SetBorder(4, Red(), TRUE);
    u->ResolveSharedBorders();
    EXPECT_EQ(Line(B, top).colour, kRed);
}

TEST_F(TableFormatting, ShadingIsSharedBySelectedCellsAndItsBackColourChangesInPlace)
{
    TablePtr t = Build({{100, 100, 100}});
    t->SetShadeBackground(0xFFFFFF, 0, 25, 1);
    for (CTableItem* item : t->GetRow(0)->m_items)
        EXPECT_EQ(*item->GetBackgroundPtr(), nullptr);

    t->SelectCell(At(t.get(), 0, 0), FALSE);
    t->SelectCell(At(t.get(), 0, 2), FALSE);
    t->SetShadeBackground(0x00FF00, 0, 25, 1);
    CWTableCellBackground* shared = *At(t.get(), 0, 0)->GetBackgroundPtr();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(*At(t.get(), 0, 2)->GetBackgroundPtr(), shared);
    EXPECT_EQ(*At(t.get(), 0, 1)->GetBackgroundPtr(), nullptr);
    EXPECT_EQ(shared->GetRefCount(), 2);

    t->m_selection.resize(1);
    t->SetShadeBackColour(0x123456);
    EXPECT_EQ((*At(t.get(), 0, 2)->GetBackgroundPtr())->GetBackColor(), COLORREF(0x123456));

    // All cells: margins and a background to every item, references passing them on.
    TablePtr m = Build({{100, 100}, {0, 100}});
    CWTableCellContentOption margins{5, 30, 40, 6};
    m->ApplyContentOption(margins, TRUE);
    EXPECT_EQ(At(m.get(), 1, 1)->GetContentOption().left, 30);
    CWTableCellBackground* plain = CWTableCellBackgroundShadeStyle::FromSolidColour(0xFF);
    plain->AddRef();
    m->ApplyBackground(plain, TRUE);
    EXPECT_EQ(plain->GetRefCount(), 4); // three cells and ours
    m->ApplyBackground(nullptr, TRUE);
    EXPECT_EQ(plain->GetRefCount(), 1);
    plain->Release();
}

TEST_F(TableFormatting, SelectedCellsWithTextTakeTheBorderAndTheCaretCellIsLaidOut)
{
    CWDocument* doc = new CWDocument;
    TablePtr t = Build({{500, 500}});
    for (CTableItem* item : t->GetRow(0)->m_items) {
        auto* cell = item->GetCell();
        cell->SetContent(new CWTableCellContent(doc->GetMainBody(), cell, 500, 100));
        cell->GetContent()->GetBody()->InsertText(0, u"cell text", nullptr, FALSE);
    }
    t->SelectCell(At(t.get(), 0, 1), FALSE);
    t->ApplyBorder(15, Red(), TRUE, FALSE);
    EXPECT_EQ(Line(B, At(t.get(), 0, 1)).colour, kRed);
    EXPECT_EQ(Line(B, At(t.get(), 0, 0)).colour, COLORREF(0));
    EXPECT_EQ(Flags(At(t.get(), 0, 0)), "lt-b");
    CTextBody* body = At(t.get(), 0, 1)->GetCell()->GetContent()->GetBody();
    EXPECT_GE(body->lines.GetCount(), 1);
    t.reset();
    doc->OnCloseDocument();
}
