#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/iterators/CellIterator.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"

#include <gtest/gtest.h>

using calctest::FormatTables;

namespace {

// The positions an iterator visits as "C5 B7" (null cells as "-").
std::string Walk(CSCellIterator it, int limit = 50)
{
    std::string out;
    for (; it.IsValid() && limit-- > 0; it.Next()) {
        CSCell* c = it.Current();
        out += out.empty() ? "" : " ";
        out += c ? std::string(1, char('A' + c->GetCol())) + std::to_string(c->GetRow() + 1) : "-";
    }
    return out;
}

} // namespace

TEST(CellIterators, FullCellsVisitOnlyExistingCells)
{
    FormatTables tables;
    CSCellContainer s;
    s.GetOrCreateCell(4, 2); // C5
    s.GetOrCreateCell(6, 1); // B7
    const CSRange az{0, 0, 25, 99};
    EXPECT_EQ(Walk(MakeFullCellsIteratorByRows(&s, az)), "C5 B7");
    EXPECT_EQ(Walk(CSCellIterator(std::make_unique<CSFullCellsIteratorByColumns>(&s, az))), "B7 C5");
    EXPECT_EQ(Walk(MakeFullCellsIteratorByRows(&s, {10, 10, 20, 20})), "");
    // A clone continues from where the original stands.
    CSCellIterator it = MakeFullCellsIteratorByRows(&s, az);
    CSCellIterator copy = it.Clone();
    it.Next();
    EXPECT_EQ(Walk(std::move(copy)), "C5 B7");
}

TEST(CellIterators, PlainAndIndexedWalks)
{
    FormatTables tables;
    CSCellContainer s;
    s.GetOrCreateCell(1, 2); // C2
    EXPECT_EQ(Walk(MakeCellIterator(&s, {1, 1, 3, 8}, false)), "- C2 -");
    EXPECT_EQ(Walk(MakeCellIterator(&s, {2, 0, 2, 2}, true)), "- C2 -");
    for (int r = 2; r <= 3; ++r)
        for (int c : {1, 5})
            s.GetOrCreateCell(WORD(r), BYTE(c));
    EXPECT_EQ(Walk(CSCellIterator(std::make_unique<CSIndexedCellIteratorByRows>(&s, 2, 3, std::vector<int>{5, 1}))),
              "F3 B3 F4 B4");
    // Inverted on one axis only: still valid at the start.
    EXPECT_TRUE(MakeCellIterator(&s, {3, 5, 1, 5}, false).IsValid());
}
