// Totals along a block's edges: where they go, what each covers, and the step around them.
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"

#include <string>

using booktest::BookTest;

namespace {

// Ranges are given as left, top, right, bottom, all zero-based and inclusive, so {1, 1, 2, 3} is
// B2:C4.
class EdgeTotals : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSAppSettings::Get().worksheetCount = 1;
        m_wb = NewBook();
        m_sheet = m_wb->GetSheet(0);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the book is closed before the base fixture is torn down, and
        // m_sheet must not be used afterwards.
        Close(m_wb);
        BookTest::TearDown();
    }
    // Each cell gets 1, so a total equals the number of filled cells it covers, and Cells can tell
    // input from results.
    void Fill(const CSRange& r)
    {
        for (int c = r.left; c <= r.right; ++c)
            for (int row = r.top; row <= r.bottom; ++row)
                Enter(*m_sheet, c, row, u"1");
    }
    std::u16string Text(int col, int row)
    {
        int kind = 0;
        // Edit text gives the formula as typed, such as =SUM(B2..C2), not its result; the kind
        // reported alongside is not needed here.
        return m_sheet->GetCellEditText(col, row, kind);
    }
    // The cells of the area as "A1=text" joined by blanks (empty cells left out).
    std::string Cells(const CSRange& r)
    {
        // Goes row by row, so expected strings list D2 before B4. Cells holding plain 1 are
        // skipped as input. The first = is the separator and the second belongs to the formula,
        // hence D2==SUM(B2..C2). Column names are one letter, so the area must stay within A to Z.
        std::string out;
        for (int row = r.top; row <= r.bottom; ++row)
            for (int c = r.left; c <= r.right; ++c)
                if (const std::u16string t = Text(c, row); !t.empty() && t != u"1")
                    out += (out.empty() ? "" : " ") + std::string(1, char('A' + c)) + std::to_string(row + 1) + "=" +
                           booktest::U8(t);
        return out;
    }
    CSWorkbook* m_wb = nullptr;
    CSDoc* m_sheet = nullptr;
};

} // namespace

TEST_F(EdgeTotals, TotalsGoInsideWhereTheLastLineIsEmptyElseAfterIt)
{
    const int sum = 13079;
    struct Case {
        const char* what;
        CSRange filled;
        CSRange block;
        // An extra flag means the totals go just outside the block; without it they take the
        // block's own empty last line. D4, the grand total, is expected only where rows and
        // columns are both set.
        bool rows, columns, extraColumn, extraRow;
        const char* cells;
    } cases[] = {
        {"right column and bottom row empty", {1, 1, 2, 2}, {1, 1, 3, 3}, true, true, false, false,
         "D2==SUM(B2..C2) D3==SUM(B3..C3) B4==SUM(B2..B3) C4==SUM(C2..C3) D4==SUM(B2..C3)"},
        {"bottom row used: the row totals only, over every row", {1, 1, 2, 3}, {1, 1, 3, 3}, true, false, false, false,
         "D2==SUM(B2..C2) D3==SUM(B3..C3) D4==SUM(B4..C4)"},
        {"a full block: both after it", {1, 1, 2, 2}, {1, 1, 2, 2}, true, true, true, true,
         "D2==SUM(B2..C2) D3==SUM(B3..C3) B4==SUM(B2..B3) C4==SUM(C2..C3) D4==SUM(B2..C3)"},
        {"one column: column totals only", {1, 1, 1, 2}, {1, 1, 1, 2}, false, true, false, true, "B4==SUM(B2..B3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_sheet->ClearSheet();
        Fill(c.filled);
        bool rows = false, columns = false, extraColumn = false, extraRow = false;
        ASSERT_TRUE(m_sheet->FindEdgeFormulaTargets(c.block, rows, columns, extraColumn, extraRow));
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(extraColumn, c.extraColumn);
        EXPECT_EQ(extraRow, c.extraRow);
        // Passes on the flags just found, so this checks that the two calls agree as well as each
        // one alone.
        m_sheet->InsertEdgeFormulas(c.block, rows, columns, extraColumn, extraRow, sum);
        EXPECT_EQ(Cells({0, 0, 5, 5}), c.cells);
    }
    // Relies on the one-column case running last: B2 and B3 hold 1 each, so B4 shows 2.
    EXPECT_EQ(m_sheet->GetCellValueText(1, 3), u"2");

    // A full block at the sheet's last column and row has nowhere to put its totals.
    m_sheet->ClearSheet();
    const int lc = m_sheet->GetLastColumn(), lr = m_sheet->GetLastRow();
    Fill({lc - 1, lr - 1, lc, lr});
    // Starts all flags as true so that the check below proves the refusal clears them.
    bool rows = true, columns = true, extraColumn = true, extraRow = true;
    EXPECT_FALSE(m_sheet->FindEdgeFormulaTargets({lc - 1, lr - 1, lc, lr}, rows, columns, extraColumn, extraRow));
    EXPECT_FALSE(rows || columns || extraColumn || extraRow);
}

TEST_F(EdgeTotals, OneStepThatUndoesAndRepeatsAndLockedCellsRefuse)
{
    Fill({1, 1, 2, 2});
    Fill({5, 5, 6, 5});
    m_sheet->InsertEdgeFormulas({1, 1, 2, 2}, true, true, true, true, 13079);
    EXPECT_EQ(Text(3, 3), u"=SUM(B2..C3)");
    // Repeat puts sums along another block: F6:H6 has its empty last column.
    m_sheet->RepeatLastAction({5, 5, 7, 5}, 5, 5);
    // The first insert used an extra column, but the repeat works out its places afresh: the total
    // lands in H6, inside the block, not in I6.
    EXPECT_EQ(Text(7, 5), u"=SUM(F6..G6)");
    m_sheet->Undo();
    EXPECT_EQ(Text(7, 5), u"");
    m_sheet->Undo();
    // The second undo removes all five totals at once, while the filled cells stay.
    EXPECT_EQ(Cells({0, 0, 5, 5}), "");
    EXPECT_EQ(Text(1, 1), u"1");
    m_sheet->ClearSheet();
    Fill({1, 1, 2, 2});
    // An id the engine does not know enters nothing and records nothing.
    m_sheet->InsertEdgeFormulas({1, 1, 2, 2}, true, true, true, true, 999999);
    EXPECT_EQ(Cells({0, 0, 5, 5}), "");

    // A locked cell where a total would go, on a protected sheet: 10041, nothing entered.
    CSFormat locked;
    locked.Engine().SetLock(TRUE);
    // D3 would take the second row's total. The lock is applied before protection is switched on.
    m_sheet->ApplyFormatToRange({3, 2, 3, 2}, locked, nullptr);
    ASSERT_TRUE(m_sheet->Protect(u""));
    // Drops earlier messages so the count below covers this insert alone.
    booktest::Shown().clear();
    m_sheet->InsertEdgeFormulas({1, 1, 2, 2}, true, true, true, true, 13079);
    ASSERT_EQ(booktest::Shown().size(), 1u);
    EXPECT_EQ(booktest::U8(booktest::Shown()[0]), "#10041");
    EXPECT_EQ(Cells({0, 0, 5, 5}), "");
    m_sheet->UnProtect(u"");
}
