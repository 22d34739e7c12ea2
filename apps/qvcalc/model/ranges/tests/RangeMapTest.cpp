/*
 * Tests the map that lays several sheet areas end to end as one virtual grid and finds the sheet
 * cell behind an index and an offset. Side by side, the index runs over the columns of the areas
 * and the offset down their rows; stacked, the two change places. The fixture opens a book of two
 * sheets for each test, and its helpers turn mapped positions and references into text for
 * comparison. The tests build maps from range lists, text and remote references, and attach
 * listeners to the mapped cells.
 */
#include "apps/qvcalc/model/cells/CellListener.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/ranges/RangeMap.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "support/qvcells/Ref.h"

#include <memory>
#include <string>

using booktest::BookTest;

namespace {

class RangeMap : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        // Set before the book is made, which gives it the Sheet1 and Sheet2 that the tests name.
        CSAppSettings::Get().worksheetCount = 2;
        m_book = NewBook();
    }
    void TearDown() override
    {
        Close(m_book);
        BookTest::TearDown();
    }
    // "Sheet1 C2" for a mapped position, "-" for none.
    std::string At(CSRangeMap& map, int index, int offset, bool strict = true)
    {
        CSCellContainer* sheet = nullptr;
        int col = 0, row = 0;
        // On failure the sheet pointer may still be null, so it is not read.
        if (!map.MapIndex(index, offset, sheet, col, row, strict))
            return "-";
        return booktest::U8(sheet->GetSheetName()) + " " + char('A' + col) + std::to_string(row + 1);
    }
    static std::string Refs(const std::vector<std::unique_ptr<CCRef>>& refs)
    {
        std::string out;
        for (const auto& r : refs) {
            // The cast relies on GetRefs handing out remote references; their name and item are
            // joined as "?Sheet1|A1..B3".
            const auto* remote = static_cast<const CCRemoteRef*>(r.get());
            out += (out.empty() ? "" : " ") + booktest::U8(remote->GetName().view()) + "|" +
                   booktest::U8(remote->GetItem().view());
        }
        return out;
    }
    CSWorkbook* m_book = nullptr;
};

} // namespace

// A1:B3 and D1:D2 side by side: virtual indexes 0-1 and 2, three rows across.
TEST_F(RangeMap, SideBySideAreasRunAlongTheirColumns)
{
    CSDoc* s = m_book->GetSheet(0);
    // The corners are given as B3 and A1, and the map must still treat the area as A1:B3.
    CSRangeNode list(s, CSRange{1, 2, 0, 0});
    list.Append(s, CSRange{3, 0, 3, 1});
    CSRangeMap map;
    map.InitRangeMap(m_book);
    map.BuildSideBySide(list, m_book);
    ASSERT_EQ(map.GetSegments().size(), 2u);
    EXPECT_EQ(map.GetSegments()[1].first, 2);
    // The extent is the highest offset, not a number of rows: A1:B3 has three rows, so 2. The
    // series and point counts below are highest indexes in the same way.
    EXPECT_EQ(map.GetExtent(), 2);
    EXPECT_EQ(map.GetSeriesCount(), 2);
    EXPECT_EQ(map.GetPointCount(), 2);
    const struct {
        int index, offset;
        bool strict;
        // Index 2 is the third virtual column, D, so offset 1 gives D2. Offset 2 lies below D1:D2:
        // the strict form refuses it, the other runs on to D3.
        const char* at;
    } cases[] = {{2, 1, true, "Sheet1 D2"}, {0, 2, true, "Sheet1 A3"}, {2, 2, true, "-"}, {2, 2, false, "Sheet1 D3"},
                 {1, 0, true, "Sheet1 B1"}, {3, 0, true, "-"},         {-1, 0, true, "-"}};
    for (const auto& c : cases)
        EXPECT_EQ(At(map, c.index, c.offset, c.strict), c.at) << c.index << "," << c.offset;

    EXPECT_EQ(Refs(map.GetRefs()), "?Sheet1|A1..B3 ?Sheet1|D1..D2");
    // Indexes 1 to 2 at offset 1 cut one cell from each area, B2 and D2.
    EXPECT_EQ(Refs(map.GetRefs(1, 2, 1, 1)), "?Sheet1|B2 ?Sheet1|D2");
    EXPECT_EQ(booktest::U8(map.GetSourceText()), "Sheet1!$A$1..$B$3,Sheet1!$D$1..$D$2");

    // Transposed, series and points swap.
    map.SetTransposed(true);
    CSCellContainer* on = nullptr;
    // With the map transposed, x is the offset and y the index: {1, 2} is the third virtual column
    // at its second row, D2.
    CSCell* cell = map.GetCellAt(POINT{1, 2}, on);
    EXPECT_EQ(on, s);
    EXPECT_EQ(cell, s->FindCell(1, 3));
    EXPECT_EQ(Refs(map.GetRefs(0, 0, 0, 2)), "?Sheet1|A1..B1 ?Sheet1|D1");
}

// A1:C1 over A3:B4: virtual indexes run down the rows, columns across.
TEST_F(RangeMap, StackedAreasRunAlongTheirRows)
{
    CSDoc* s = m_book->GetSheet(0);
    CSRangeNode list(s, CSRange{0, 0, 2, 0});
    list.Append(s, CSRange{0, 2, 1, 3});
    CSRangeMap map;
    map.BuildStacked(list, m_book);
    EXPECT_EQ(map.GetExtent(), 2);
    EXPECT_EQ(map.GetSegments().back().last, 2);
    // Index 0 is row 1, and indexes 1 and 2 are rows 3 and 4, as the empty row 2 is not counted.
    // Offset 1 is column B.
    EXPECT_EQ(At(map, 2, 1), "Sheet1 B4");
    EXPECT_EQ(At(map, 0, 2), "Sheet1 C1");
    EXPECT_EQ(At(map, 1, 2), "-"); // past A3:B4's right column
    EXPECT_EQ(At(map, 0, 0), "Sheet1 A1"); // back again from the last segment
    // Offsets 1 to 2 ask for columns B and C. A3:B4 ends at B, so its part shrinks to B3.
    EXPECT_EQ(Refs(map.GetRefs(0, 1, 1, 2)), "?Sheet1|B1..C1 ?Sheet1|B3");
}

TEST_F(RangeMap, TextAndReferencesNameTheirSheets)
{
    CSRangeMap map;
    ASSERT_TRUE(map.BuildFromText(u"Sheet1!A1..B3,Sheet2!C1", m_book, false));
    ASSERT_EQ(map.GetSegments().size(), 2u);
    EXPECT_EQ(map.GetSegments()[1].sheet, m_book->GetSheet(1));
    EXPECT_EQ(At(map, 2, 0), "Sheet2 C1");
    // One bad part fails the whole text, even after a good one as in "Sheet1!A1,". The segments of
    // the earlier successful build must be gone as well.
    for (const char16_t* bad : {u"Nowhere!A1", u"Sheet1!", u"Sheet1!A1,", u"", u"Sheet1!ZZZ99999"}) {
        EXPECT_FALSE(map.BuildFromText(bad, m_book, false)) << booktest::U8(bad);
        EXPECT_TRUE(map.GetSegments().empty());
    }

    const CCRemoteRef a(u"?Sheet2", u"B2..B4"), missing(u"?Missing", u"A1"), other(u"doc", u"A1"),
        garbled(u"?Sheet1", u"not a range");
    const CCRCRef plain(0, 0);
    // Of the five references one can be used. The others name a missing sheet, lack the leading
    // "?", are no remote reference or hold no readable range, and they are passed over without
    // failing the build.
    map.BuildStackedFromRefs({&a, &missing, &other, &plain, &garbled}, m_book);
    ASSERT_EQ(map.GetSegments().size(), 1u);
    // B2..B4 is one column wide, so its highest offset is 0, while its three rows make the highest
    // index 2.
    EXPECT_EQ(map.GetExtent(), 0);
    EXPECT_EQ(At(map, 2, 0), "Sheet2 B4");
    EXPECT_EQ(map.GetSeriesCount(), 2);
}

TEST_F(RangeMap, ListenersWatchEveryCellOfTheAreas)
{
    CSDoc* s = m_book->GetSheet(0);
    CSRangeNode list(s, CSRange{0, 0, 1, 1});
    CSRangeMap map;
    map.BuildSideBySide(list, m_book);
    CSListenerRegistry registry;
    CSCellListener listener, other;
    registry.AddListener(s, s->GetOrCreateCell(0, 0), &other);
    map.RegisterListener(registry, &listener);
    // The sheet had just A1 before, so registering must have made the missing cells of the area.
    ASSERT_NE(s->FindCell(1, 1), nullptr);
    EXPECT_EQ(registry.CountListeners(s, s->FindCell(1, 1)), 1);
    EXPECT_EQ(registry.CountListeners(s, s->FindCell(0, 0)), 2);
    map.UnregisterListener(registry, &listener);
    EXPECT_EQ(registry.CountListeners(s, s->FindCell(1, 1)), 0);
    // A1 keeps the listener that was there before; the map takes away its own alone.
    EXPECT_EQ(registry.CountListeners(s, s->FindCell(0, 0)), 1);
    registry.RemoveListener(s, &other, nullptr);

    // An area reaching past the sheet (a damaged block's) is watched on the sheet only.
    CSRangeNode wide(s, CSRange{s->GetLastColumn() - 1, s->GetLastRow(), 100000, 100000000});
    map.BuildSideBySide(wide, m_book);
    map.RegisterListener(registry, &listener);
    EXPECT_EQ(registry.CountListeners(s, s->FindCell(WORD(s->GetLastRow()), BYTE(s->GetLastColumn()))), 1);
    map.UnregisterListener(registry, &listener);
    EXPECT_EQ(registry.CountListeners(s, s->FindCell(WORD(s->GetLastRow()), BYTE(s->GetLastColumn()))), 0);
    EXPECT_EQ(booktest::U8(map.GetSourceText()), "Sheet1!$IU$65536..$IV$65536");
}
