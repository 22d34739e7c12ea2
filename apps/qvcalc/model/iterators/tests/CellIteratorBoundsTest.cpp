// The two iterator factories at the edges of a sheet: the full-cells walk yields nothing past
// the sheet's used extent, and a plain walk stays on the first row or column of its range.
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/iterators/CellIterator.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The positions a walk yields as "col,row" (a missing cell as "-"), at most 40.
std::string Positions(CSCellIterator it)
{
    std::string out;
    for (int n = 0; it.IsValid() && n < 40; ++n, it.Next()) {
        const CSCell* c = it.Current();
        out += out.empty() ? "" : " ";
        out += c ? std::to_string(c->GetCol()) + "," + std::to_string(c->GetRow()) : "-";
    }
    return out;
}

} // namespace

TEST(CellIteratorFactories, FullCellsStopAtTheSheetsExtentAndPlainWalksKeepTheirLine)
{
    calctest::FormatTables tables;
    CSCellContainer s;
    for (const auto& [row, col] : {std::pair{5, 2}, {5, 4}, {9, 2}, {12, 6}})
        s.GetOrCreateCell(WORD(row), BYTE(col));
    const struct {
        const char* what;
        CSRange range;
        std::string want;
    } full[] = {
        {"whole sheet, row by row", {0, 0, 255, 65535}, "2,5 4,5 2,9 6,12"},
        {"first position empty", {3, 5, 255, 65535}, "4,5 6,12"},
        {"past the last column", {7, 0, 255, 65535}, ""},
        {"past the last row", {0, 13, 255, 65535}, ""},
        {"ends inside", {2, 5, 4, 9}, "2,5 4,5 2,9"},
    };
    for (const auto& c : full)
        EXPECT_EQ(Positions(MakeFullCellsIteratorByRows(&s, c.range)), c.want) << c.what;

    // Along the first row or the first column only, empty positions included.
    EXPECT_EQ(Positions(MakeCellIterator(&s, {2, 5, 4, 9}, false)), "2,5 - 4,5");
    EXPECT_EQ(Positions(MakeCellIterator(&s, {2, 5, 4, 9}, true)), "2,5 - - - 2,9");
}
