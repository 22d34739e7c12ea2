/*
 * Tests lists of selected ranges and the iterators that walk them, on sheets built in memory. List
 * makes a chain of range nodes from rectangles given as left, top, right, bottom, counted from 0.
 * Walk turns an iterator's path into text such as "B2 C2 E2", so that a wrong order shows in the
 * failure message. The archive tests store a list, load it again and then feed in shortened or
 * oversized data.
 */
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/iterators/SelectionIterator.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"
#include "support/qvcells/Parse.h"

#include <gtest/gtest.h>

using calctest::FormatTables;

namespace {

// A list from "B2:C3 E2:E3" style text.
std::unique_ptr<CSRangeNode> List(CSCellContainer* sheet, std::initializer_list<CSRange> areas)
{
    // The first area becomes the head without a check, so the list given must hold at least one.
    auto head = std::make_unique<CSRangeNode>(sheet, *areas.begin());
    for (auto it = areas.begin() + 1; it != areas.end(); ++it)
        head->Append(sheet, *it);
    return head;
}

std::string Name(int col, int row)
{
    // Positions count from 0, so column 1 and row 2 give "B3". One letter is made, which is right
    // for columns 0 to 25.
    return std::string(1, char('A' + col)) + std::to_string(row + 1);
}

// The positions a walk visits, first to end.
template <typename Iter>
std::string Walk(Iter& it, bool backwards = false)
{
    std::string out;
    if (backwards)
        it.Last();
    else
        it.First();
    // The guard stops an iterator that never reaches its end after 100 positions, so the test
    // fails on the text instead of hanging.
    for (int guard = 0; !it.AtEnd() && guard < 100; ++guard) {
        out += (out.empty() ? "" : " ") + Name(it.GetColumn(), it.GetRow());
        backwards ? it.Prev() : it.Next();
    }
    return out;
}

} // namespace

TEST(SelectionList, QueriesAndNormalising)
{
    CSCellContainer s;
    auto list = List(&s, {{1, 1, 2, 3}, {4, 1, 4, 3}});
    EXPECT_EQ(GetAreaCount(*list), 2);
    // B2:C4 has 2 by 3 cells and E2:E4 has 3, together 9.
    EXPECT_EQ(GetTotalCellCount(*list), 9);
    EXPECT_TRUE(IsPointInList(*list, 4, 2));
    // Column 3 is D, the gap between the two areas.
    EXPECT_FALSE(IsColumnInList(*list, 3));
    EXPECT_FALSE(RangeListHasOverlap(*List(&s, {{0, 0, 1, 1}, {2, 2, 3, 3}})));
    // These two share the cell B2, while the pair above meets at a corner without sharing a cell.
    EXPECT_TRUE(RangeListHasOverlap(*List(&s, {{0, 0, 1, 1}, {1, 1, 2, 2}})));
    // The corners of the first range are given in reverse and come out ordered as A1:C5. The copy
    // also has the ranges in the opposite order, with F10 first.
    auto normal = CopyNormalizedRangeList(*List(&s, {{2, 4, 0, 0}, {5, 9, 5, 9}}), false);
    EXPECT_EQ(normal->Range(), (CSRange{5, 9, 5, 9}));
    EXPECT_EQ(normal->next->Range(), (CSRange{0, 0, 2, 4}));
    // Columns 0 to 255 make row 4 a whole row, which mixes with the plain block A1:B2.
    EXPECT_TRUE(IsMixedRangeSelection(*List(&s, {{0, 0, 1, 1}, {0, 3, 255, 3}}), s));
    std::vector<std::u16string> names;
    ListColumnNames(*list, names);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"B", u"C", u"E"}));
}

TEST(SelectionList, ArchiveAndTextForms)
{
    FormatTables tables;
    CSCellContainer s(u"Data");
    auto list = List(&s, {{0, 0, 1, 1}, {3, 3, 3, 3}, {2, 7, 4, 9}});
    auto bytes = calctest::Store([&](CArchive& ar) { SerializeRangeList(ar, *list); });
    // The 40 digits are five little-endian 32-bit numbers: the count 3, then 0, 0, 1, 1 for A1:B2.
    EXPECT_EQ(calctest::Hex(bytes).substr(0, 40), "03000000" "00000000" "00000000" "01000000" "01000000");
    CSRangeNode first(&s, CSRange{});
    CSRangeNode* self = &first;
    calctest::Load(bytes, [&](CArchive& ar) { SerializeRangeList(ar, first); });
    EXPECT_EQ(&first, self);
    EXPECT_TRUE(ListsEqual(first, *list));

    bytes.resize(bytes.size() - 3);
    EXPECT_EQ(calctest::ArchiveCause([&] { calctest::Load(bytes, [&](CArchive& ar) { SerializeRangeList(ar, first); }); }),
              CArchiveException::endOfFile);
    // The count is 2147483647 with four bytes behind it, so the read has to end at the end of the
    // data and not trust the count.
    auto huge = calctest::Unhex("FFFFFF7F" "00000000");
    EXPECT_EQ(calctest::ArchiveCause([&] { calctest::Load(huge, [&](CArchive& ar) { SerializeRangeList(ar, first); }); }),
              CArchiveException::endOfFile);

    auto two = List(&s, {{0, 0, 1, 1}, {3, 3, 3, 3}});
    std::u16string text = PrintRangeList(1 | 4, *two, nullptr);
    // A range of one cell prints as D4, not as D4..D4.
    EXPECT_EQ(text, u"=Data!A1..B2" + std::u16string(1, GetListSeparartor()) + u"Data!D4");
    EXPECT_EQ(PrintRangeList(2, *List(&s, {{1, 1, 1, 1}}), nullptr), u"$B$2");
    EXPECT_EQ(PrintRangeList(1, *List(nullptr, {{1, 1, 1, 1}}), nullptr), u"");
}

TEST(SelectionIterators, WalkOrders)
{
    FormatTables tables;
    CSCellContainer s;
    // The areas are listed right to left on purpose: the walk must follow sheet positions and not
    // list order. By rows, it takes row 2 across both areas before row 3.
    auto twoAreas = List(&s, {{4, 1, 4, 2}, {1, 1, 2, 2}}); // E2:E3 and B2:C3
    CSSelectionIteratorByRow byRow(&s, twoAreas.get());
    EXPECT_EQ(Walk(byRow), "B2 C2 E2 B3 C3 E3");
    EXPECT_EQ(Walk(byRow, true), "E3 C3 B3 E2 C2 B2");
    CSSelectionIteratorByCol byCol(&s, twoAreas.get());
    EXPECT_EQ(Walk(byCol), "B2 B3 C2 C3 E2 E3");
    EXPECT_EQ(Walk(byCol, true), "E3 E2 C3 C2 B3 B2");

    // A row that no range holds does not end the walk.
    auto gap = List(&s, {{0, 0, 1, 1}, {0, 4, 1, 5}});
    CSSelectionIteratorByRow rows(&s, gap.get());
    EXPECT_EQ(Walk(rows), "A1 B1 A2 B2 A5 B5 A6 B6");
    auto columnGap = List(&s, {{0, 0, 0, 1}, {3, 0, 3, 1}});
    CSSelectionIteratorByCol cols(&s, columnGap.get());
    EXPECT_EQ(Walk(cols), "A1 A2 D1 D2");

    // Cells beside the range are never reached; missing cells answer null.
    for (int c = 0; c < 3; ++c)
        s.GetOrCreateCell(0, BYTE(c));
    // Cells exist in A1, B1 and C1 but the list ends at B1, so the second Next finds nothing
    // although C1 is there. Asking again past the end stays null.
    auto a1b1 = List(&s, {{0, 0, 1, 0}});
    CSSelectionIteratorByRow row1(&s, a1b1.get());
    EXPECT_NE(row1.First(), nullptr);
    EXPECT_NE(row1.Next(), nullptr);
    EXPECT_EQ(row1.Next(), nullptr);
    EXPECT_EQ(row1.Next(), nullptr);
    EXPECT_TRUE(row1.AtEnd());

    CSSelectionIteratorByRow none(&s, nullptr);
    EXPECT_EQ(none.First(), nullptr);
    EXPECT_TRUE(none.AtEnd());
}

TEST(SelectionIterators, AllCellsCreatesEveryPosition)
{
    FormatTables tables;
    CSCellContainer s;
    auto a1b2 = List(&s, {{0, 0, 1, 1}});
    // The sheet starts without cells, so the four counted below were made by the iterator as it
    // went.
    CSAllSelIter it(&s, a1b2.get());
    std::string order;
    for (CSCell* c = it.First(); c; c = it.Next())
        order += Name(c->GetCol(), c->GetRow()) + " ";
    EXPECT_EQ(order, "A1 B1 A2 B2 ");
    EXPECT_EQ(s.GetCellCount(), 4u);
    it.Last();
    // FindCell takes the row first. Back from B2 the walk meets A2, B1 and A1.
    EXPECT_EQ(it.Prev(), s.FindCell(1, 0));
    EXPECT_EQ(it.Prev(), s.FindCell(0, 1));
    EXPECT_EQ(it.Prev(), s.FindCell(0, 0));
    EXPECT_EQ(it.Prev(), nullptr);

    // Start-of-run tests at B2 of A1:B2.
    it.Last();
    EXPECT_FALSE(it.IsColumnStart());
    EXPECT_FALSE(it.IsRowStart());
    it.First();
    EXPECT_TRUE(it.IsColumnStart());
    EXPECT_TRUE(it.IsRowStart());
}
