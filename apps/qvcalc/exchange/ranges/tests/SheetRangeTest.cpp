#include "apps/qvcalc/exchange/ranges/SheetRange.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"

#include <gtest/gtest.h>

namespace {

class SheetRangeTest : public booktest::BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSAppSettings::Get().worksheetCount = 2;
        wb = NewBook();
        CSDoc* s = wb->GetSheet(1);
        // Headers in row 1 (B..F): Name, City, name, City, Out; records below.
        const char16_t* headers[] = {u"Name", u"City", u"name", u"City", u"Out"};
        for (int i = 0; i < 5; ++i)
            Enter(*s, 1 + i, 1, headers[i]);
        Enter(*s, 1, 2, u"Ada");
        Enter(*s, 2, 2, u"Oslo");
        Enter(*s, 1, 3, u"Bo");
        Enter(*s, 2, 3, u"Rome");
    }
    void TearDown() override
    {
        Close(wb);
        BookTest::TearDown();
    }
    std::u16string Texts(CSCellIterator it)
    {
        std::u16string out;
        for (; it.IsValid(); it.Next())
            out += (it.Current() ? it.Current()->GetValueString(*wb->GetSheet(1)->ctx()) : u"-") + u"|";
        return out;
    }
    CSWorkbook* wb = nullptr;
};

} // namespace

TEST_F(SheetRangeTest, FieldsRowsAndColumnsOfARange)
{
    // B2:E4: the "Out" column lies outside.
    std::unique_ptr<CSSheetRange> range = CreateSheetRange(*wb, u"sheet2", 1, 1, 3, 4);
    ASSERT_EQ(range->sheet, wb->GetSheet(1));
    const struct {
        const char16_t* header;
        int column;
    } cases[] = {{u"Name", 1}, {u"City", 2}, {u"name", 3}, {u"NAME", -1}, {u"Out", -1}, {u"missing", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(booktest::U8(c.header));
        // The first match from the left, case-sensitive, within the range's columns.
        EXPECT_EQ(FindFieldColumn(*range, c.header).column, c.column);
    }
    EXPECT_EQ(Texts(CSRowIterator(*range, 2).CreateCellIterator()), u"Ada|Oslo|-|-|");
    EXPECT_EQ(CSRowIterator(*range, 2).GetWidth(), 3);
    EXPECT_EQ(Texts(CreateColumnIterator(*range, 2)), u"City|Oslo|Rome|");
    // Out lies outside the range, Missing is not a header: both are left out.
    CSFilteredRowIterator filtered = CreateFilteredRowIterator(*range, {u"City", u"Out", u"Missing", u"Name"});
    EXPECT_EQ(filtered.GetColumns(), (std::vector<int>{2, 1}));
    EXPECT_EQ(filtered.GetWidth(), 2) << "the fields found, not the range's span";
    EXPECT_EQ(range->Height(), 2);
    for (int row : {0, 1, 3, 4})
        EXPECT_EQ(range->ContainsRow(row), row >= 1 && row <= 3) << row;
    for (int col : {0, 1, 4, 5})
        EXPECT_EQ(range->ContainsColumn(col), col >= 1 && col <= 4) << col;

    int caught = 0;
    try {
        CreateSheetRange(*wb, u"Nowhere", CSRange{0, 0, 1, 1});
    } catch (CException* e) {
        ++caught;
        e->Delete();
    }
    EXPECT_EQ(caught, 1);
}

TEST(SheetRangeDates, CalendarDatesConvertOnlyWhenTheyComeBack)
{
    const struct {
        WORD year, month, day, hour;
        int ok;
    } cases[] = {{2012, 2, 29, 12, 1}, {2012, 2, 30, 0, 0}, {1900, 3, 1, 0, 1}, {9999, 12, 31, 0, 1}, {2023, 13, 1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year * 10000 + c.month * 100 + c.day);
        SYSTEMTIME t{};
        t.wYear = c.year, t.wMonth = c.month, t.wDay = c.day, t.wHour = c.hour;
        double serial = 0;
        EXPECT_EQ(SystemTimeToSerialDate(&serial, t), c.ok);
        if (c.year == 1900 && c.ok) {
            EXPECT_DOUBLE_EQ(serial, 61.0);
        }
    }
    int caught = 0;
    try {
        SystemTimeToSerialDate(nullptr, SYSTEMTIME{});
    } catch (CException* e) {
        ++caught;
        e->Delete();
    }
    EXPECT_EQ(caught, 1);
}

TEST(SheetRangeDates, TheProgramsEarliestAndLatestDatesConvert)
{
    InitDateLimits();
    const CSDateLimits& limits = GetDateLimits();
    EXPECT_FALSE(limits.earliestFailed);
    EXPECT_FALSE(limits.latestFailed);
    EXPECT_DOUBLE_EQ(limits.earliest, -657434.0);
    EXPECT_DOUBLE_EQ(limits.latest, 2958465.0);
}
