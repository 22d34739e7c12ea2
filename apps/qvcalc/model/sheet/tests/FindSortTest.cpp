#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/DataTable.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"
#include "support/qvcells/FindData.h"

#include <gtest/gtest.h>

using calctest::FormatTables;

namespace {

class Sheet : public CSDataTable {
public:
    void Enter(int col, int row, const char16_t* text) { GetOrCreateCell(WORD(row), BYTE(col))->SetText(*ctx(), text); }
    std::u16string Text(int col, int row)
    {
        CSCell* c = FindCell(WORD(row), BYTE(col));
        return c ? c->GetValueString(*ctx()) : u"";
    }
};

std::string Name(int col, int row)
{
    return std::string(1, char('A' + col)) + std::to_string(row + 1);
}

// The matches of repeated finds from a start, until the range is left or the start comes back.
std::string Walk(Sheet& s, CCFindData& f)
{
    std::string out;
    for (int guard = 0; guard < 20; ++guard) {
        int r = s.FindNext(f);
        if (r != 0)
            return out + "|" + std::to_string(r);
        out += (out.empty() ? "" : " ") + Name(f.m_curCol, f.m_curRow);
    }
    return out;
}

} // namespace

TEST(FindAndSort, FindOrdersByRowsAndByColumns)
{
    FormatTables tables;
    Sheet s;
    for (auto [c, r] : {std::pair{2, 4}, {3, 4}, {0, 5}, {2, 6}, {3, 2}})
        s.Enter(c, r, u"hit");
    s.Enter(4, 4, u"miss");
    CCFindData f;
    f.m_find = u"hit";
    f.m_curCol = f.m_startCol = 2; // C5
    f.m_curRow = f.m_startRow = 4;
    f.m_hits = 1;
    EXPECT_EQ(Walk(s, f), "D5 A6 C7|1");

    CCFindData g = f;
    g.m_options = CCFindData::FD_BYCOLUMNS;
    g.m_curCol = 2, g.m_curRow = 4;
    EXPECT_EQ(Walk(s, g), "C7 D3 D5|1");

    // Wrapping round from the range's first cell comes back to the start.
    CCFindData h = f;
    h.m_curCol = 0, h.m_curRow = 0, h.m_hits = 1;
    EXPECT_EQ(Walk(s, h), "D3|2");

    // The first search tests the current cell itself.
    CCFindData first = f;
    first.m_hits = 0;
    first.m_curCol = 2, first.m_curRow = 4;
    EXPECT_EQ(s.FindNext(first), 0);
    EXPECT_EQ(Name(first.m_curCol, first.m_curRow), "C5");
}

// Every cell a search looks at is shown by its reference, the match last.
TEST(FindAndSort, ASearchShowsEachCellItLooksAt)
{
    class Showing : public Sheet {
    public:
        std::string shown;
        void ShowReferenceText(int col, int row) override { shown += (shown.empty() ? "" : " ") + Name(col, row); }
    };
    FormatTables tables;
    Showing s;
    s.Enter(0, 0, u"miss");
    s.Enter(1, 0, u"miss");
    s.Enter(1, 1, u"hit");
    CCFindData f;
    f.m_find = u"hit";
    f.m_curCol = f.m_startCol = 0;
    f.m_curRow = f.m_startRow = 0;
    f.m_hits = 1;
    ASSERT_EQ(s.FindNext(f), 0);
    EXPECT_EQ(s.shown, "B1 A2 B2");
}

TEST(FindAndSort, CompareAndSwapLines)
{
    FormatTables tables;
    Sheet s;
    const char16_t* values[] = {u"3", u"1", u"2"};
    for (int r = 0; r < 3; ++r) {
        s.Enter(0, r, values[r]);
        s.Enter(1, r, (u"row" + std::u16string(1, char16_t(u'a' + r))).c_str());
    }
    CSSortRecord sort;
    sort.range = {0, 0, 1, 2};
    sort.keys[0].position = 0;
    sort.keys[0].ascending = 0;
    // A plain exchange sort with the two steps.
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            if (s.CompareLines(i, j, sort) > 0)
                s.SwapLines(i, j, sort);
    EXPECT_EQ(s.Text(0, 0) + s.Text(0, 1) + s.Text(0, 2), u"321");
    EXPECT_EQ(s.Text(1, 0), u"rowa");
    EXPECT_EQ(s.Text(1, 1), u"rowc");

    // An unused key is skipped; all keys equal compare equal.
    CSSortRecord none;
    EXPECT_EQ(none.keys[0].position, -1);
    EXPECT_EQ(s.CompareLines(0, 1, none), 0);

    // A custom list orders its texts; a text not in it goes after.
    s.Enter(3, 0, u"Tue");
    s.Enter(3, 1, u"Mon");
    s.Enter(3, 2, u"zzz");
    CSCell* tue = s.FindCell(0, 3);
    CSCell* mon = s.FindCell(1, 3);
    CSCell* other = s.FindCell(2, 3);
    EXPECT_GT(s.CompareForSort(0, tue, mon, 0), 0);
    EXPECT_LT(s.CompareForSort(0, mon, other, 0), 0);
    EXPECT_GT(s.CompareForSort(0, other, tue, 0), 0);
}
