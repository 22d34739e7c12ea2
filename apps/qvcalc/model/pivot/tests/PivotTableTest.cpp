/*
 * Checks the pivot stream byte for byte and through the workbook. Most tests write a list, read it
 * into a second one and write that again, so equal bytes also cover members that are not compared
 * singly. Others build records by hand for forms the writer does not produce, and the last saves,
 * reopens, renames and deletes sheets in a real workbook.
 */
#include "apps/qvcalc/model/pivot/PivotTable.h"

#include "apps/qvcalc/model/tests/ModelTesting.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"

#include <gtest/gtest.h>

namespace {

// Built to reach many branches of the writer: a range source, text, number and empty filter
// values, a calculated field, and an area with a name but no fields.
std::unique_ptr<CSPivotTable> Sample()
{
    auto t = std::make_unique<CSPivotTable>();
    t->source.kind = 2;
    t->source.rangeText = u"Sheet1!A1..C9";
    t->source.rect[0] = 0, t->source.rect[1] = 0, t->source.rect[2] = 8, t->source.rect[3] = 2;
    t->option = 7;
    t->flags3[1] = true;
    t->flags5[4] = true;
    t->texts[0] = u"Total";
    t->areas[0].name = u"Rows";
    t->areas[0].value = 1;
    CSPivotField region;
    region.name = u"Region";
    region.caption = u"Area";
    region.kindValue = 2;
    // Each entry gives kind, text, number and flag, in that order.
    region.filter = {{1, u"North", 0, 1}, {2, u"", 12.5, 0}, {0, u"", 0, 1}};
    t->areas[0].fields.push_back(region);
    // Sets just the members that are stored for kind 3; a name here would be lost on the way and
    // break the comparison for equality.
    CSPivotField share;
    share.kind = 3;
    share.baseField = u"Region";
    share.calcValue = 4;
    t->areas[3].fields.push_back(share);
    t->areas[2].name = u"Empty";
    t->output[0] = 3, t->output[1] = 4, t->output[2] = 10, t->output[3] = 6;
    t->sheet = u"Report";
    return t;
}

// Enough for streams that hold sheet names as text, where the callback is not reached.
std::u16string NoSheet(void*, int)
{
    return u"";
}

// Builds the name from one digit, so it suits indexes 0 to 9: index 2 gives S2.
std::u16string SheetByIndex(void*, int index)
{
    return u"S" + std::u16string(1, char16_t(u'0' + index));
}

} // namespace

TEST(Pivots, AnEmptyListIsTheListRecordWithACountOfZero)
{
    CSPivotList list;
    const std::vector<BYTE> bytes = WritePivots(list);
    // The outer length is 12: the count record's 8-byte header and its four-byte zero.
    EXPECT_EQ(calctest::Hex(bytes), "01001F000C000000010020000400000000000000");
    CSPivotList back;
    ReadPivots(back, bytes, NoSheet, nullptr);
    EXPECT_TRUE(back.empty());
}

TEST(Pivots, TablesRoundTripWithTheirAreasFieldsAndFilters)
{
    CSPivotList list;
    list.push_back(Sample());
    auto db = std::make_unique<CSPivotTable>();
    db->source.kind = 1;
    db->source.connection = u"Provider=Example;Data Source=nowhere";
    db->source.selected = u"Sales";
    db->sheet = u"Other";
    list.push_back(std::move(db));
    const std::vector<BYTE> bytes = WritePivots(list);
    CSPivotList back;
    ReadPivots(back, bytes, NoSheet, nullptr);
    ASSERT_EQ(back.size(), 2u);
    CSPivotTable expected = *list[0];
    // The reader sets this flag and Sample does not, so the copy needs it before the two can be
    // equal.
    expected.loaded = true;
    EXPECT_TRUE(*back[0] == expected);
    EXPECT_EQ(back[1]->source.connection, u"Provider=Example;Data Source=nowhere");
    EXPECT_EQ(WritePivots(back), bytes);
}

TEST(Pivots, TheSourcesOwnRecordsComeBackAsTheyWereWritten)
{
    CSPivotList list;
    list.push_back(Sample());
    // A record of a type the reader does not ask for, so it has to come back through the bytes
    // left after the leading records.
    list[0]->source.ownData = {0x00, 0x00, 0x77, 0x77, 0x02, 0x00, 0x00, 0x00, 0xAB, 0xCD};
    auto db = std::make_unique<CSPivotTable>();
    db->source.kind = 1;
    db->source.connection = u"Provider=Example";
    db->source.ownData = {0x10, 0x00, 0x55, 0x55, 0x00, 0x00, 0x00, 0x00};
    list.push_back(std::move(db));
    const std::vector<BYTE> bytes = WritePivots(list);
    CSPivotList back;
    ReadPivots(back, bytes, NoSheet, nullptr);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0]->source.ownData, list[0]->source.ownData);
    EXPECT_EQ(back[1]->source.ownData, list[1]->source.ownData);
    EXPECT_EQ(WritePivots(back), bytes) << "saved again, the stream is the same";
}

TEST(Pivots, OlderAndForeignRecords)
{
    // An older table names its sheet by index (record 34); a table of another version stays
    // empty but is kept; a damaged count is refused.
    booktest::Bytes b;
    // The length adds up to 36: the count record with its value (8 + 4), the first table's header
    // (8), the index record inside it (8) and the second table's header (8).
    b.u16(1).u16(31).u32(8 + 4 + 8 + 8 + 8 + 0);
    b.u16(1).u16(32).u32(4).u32(2);
    // The index 2 sits in the instance bits, and the record has no body. The table has no source
    // or options either, and still counts as loaded.
    b.u16(1).u16(33).u32(8).u16(2 << 4).u16(34).u32(0);
    b.u16(2).u16(33).u32(0);
    CSPivotList back;
    ReadPivots(back, b.b, SheetByIndex, nullptr);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0]->sheet, u"S2");
    EXPECT_TRUE(back[0]->loaded);
    EXPECT_FALSE(back[1]->loaded);

    booktest::Bytes huge;
    // The list's body is 12 bytes, room for one entry at most, so the count is refused before any
    // table is read.
    huge.u16(1).u16(31).u32(12).u16(1).u16(32).u32(4).u32(0x7FFFFFFF);
    CSPivotList none;
    EXPECT_EQ(calctest::ArchiveCause([&] { ReadPivots(none, huge.b, NoSheet, nullptr); }),
              CArchiveException::badIndex);
    booktest::Bytes cut;
    // Announces 100 bytes where 4 follow.
    cut.u16(1).u16(31).u32(100).u16(1).u16(32);
    EXPECT_EQ(calctest::ArchiveCause([&] { ReadPivots(none, cut.b, NoSheet, nullptr); }),
              CArchiveException::endOfFile);
    EXPECT_TRUE(none.empty());
}

namespace {

class PivotBook : public booktest::BookTest {};

} // namespace

TEST_F(PivotBook, PivotsKeepTheirNumberFollowRenamesAndLeaveWithTheirSheet)
{
    CSAppSettings::Get().worksheetCount = 2;
    CSWorkbook* wb = NewBook();
    auto t = Sample();
    t->sheet = u"Sheet2";
    wb->GetPivots().push_back(std::move(t));
    const std::string path = TempPath("pivots.qzs");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    Close(wb);
    // Repeated because a load or save that added a table would show up as a growing number.
    for (int round = 0; round < 3; ++round) {
        CSWorkbook* again = NewBook();
        ASSERT_TRUE(again->OnOpenDocument(booktest::Path16(path)));
        ASSERT_EQ(again->GetPivots().size(), 1u);
        ASSERT_TRUE(again->OnSaveDocument(booktest::Path16(path)));
        Close(again);
    }
    CSWorkbook* wb2 = NewBook();
    ASSERT_TRUE(wb2->OnOpenDocument(booktest::Path16(path)));
    // The rename acts on the active sheet, so the pivot's sheet, second in the book, has to be
    // activated first.
    wb2->SetActiveSheet(1);
    ASSERT_TRUE(wb2->RenameActiveSheet(u"Data"));
    EXPECT_EQ(wb2->GetPivots()[0]->sheet, u"Data");
    // The output covers rows 3 to 10 and columns 4 to 6, so column 5 is inside and column 7 is
    // not.
    EXPECT_NE(FindPivotAt(wb2->GetPivots(), u"Data", 5, 4), nullptr);
    EXPECT_EQ(FindPivotAt(wb2->GetPivots(), u"Data", 7, 4), nullptr);
    wb2->DeleteSheet(1);
    EXPECT_TRUE(wb2->GetPivots().empty());
    Close(wb2);
}
