/*
 * Checks how fills continue their source, by dragging and as an explicit series, and how the text
 * of custom fill lists is split, joined and searched. The fill tests work on a bare CSDataTable
 * without a workbook: they enter the source texts, run the fill, and compare a column's shown
 * texts as one string.
 */
#include "apps/qvcalc/frame/CustomFillLists.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/DataTable.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using calctest::FormatTables;

namespace {

class Sheet : public CSDataTable {
public:
    void Enter(int col, int row, const char16_t* text) { GetOrCreateCell(WORD(row), BYTE(col))->SetText(*ctx(), text); }
    // The shown texts of a column's rows, joined by spaces.
    std::string Column(int col, int first, int last)
    {
        std::string out;
        for (int r = first; r <= last; ++r) {
            CSCell* c = FindCell(WORD(r), BYTE(col));
            // A missing cell reads as "-", which keeps a position the fill never wrote apart from
            // one holding an empty text. The narrowing below suits plain ASCII texts only.
            std::u16string t = c ? c->GetValueString(*ctx()) : u"-";
            out += (out.empty() ? "" : " ") + std::string(t.begin(), t.end());
        }
        return out;
    }
};

} // namespace

TEST(FillByDrag, ContinuesEachLineAsItsSeries)
{
    FormatTables tables;
    struct Case {
        std::vector<const char16_t*> source;
        const char* expected; // rows below the source
    };
    // Two numbers set the step, so 1 and 3 go on with 5. A number beside a text counts up by one
    // per round while the text repeats, and a weekday list runs on from Sun to Mon.
    const Case cases[] = {
        {{u"1", u"2", u"3"}, "4 5 6 7 8 9"},
        {{u"1", u"3"}, "5 7 9 11"},
        {{u"1", u"x"}, "2 x 3 x"},
        {{u"Sat", u"Sun"}, "Mon Tue Wed Thu"},
        {{u"Item1", u"Item2"}, "Item3 Item4"},
    };
    for (const Case& c : cases) {
        Sheet s;
        const int n = int(c.source.size());
        for (int i = 0; i < n; ++i)
            s.Enter(0, i, c.source[size_t(i)]);
        // The target's length comes from the expected text: "4 5 6 7 8 9" has five spaces, so six
        // rows, which after three source rows are rows 3 to 8.
        const int count = int(std::count(c.expected, c.expected + std::strlen(c.expected), ' ')) + 1;
        s.FillByDrag({0, 0, 0, n - 1}, {0, n, 0, n + count - 1}, CSFILL_DOWN, false);
        EXPECT_EQ(s.Column(0, n, n + count - 1), c.expected) << c.expected;
    }
}

TEST(FillByDrag, MergedSourcesAndTargets)
{
    FormatTables tables;
    Sheet s;
    s.Enter(0, 0, u"5");
    s.MergeCells({0, 0, 1, 0}, nullptr); // A1:B1
    // The target is two rows high and the source one, so the merge must be repeated in both A2:B2
    // and A3:B3.
    s.FillByDrag({0, 0, 1, 0}, {0, 1, 1, 2}, CSFILL_DOWN, false);
    EXPECT_TRUE(s.IsMergedRegion({0, 1, 1, 1}));
    EXPECT_TRUE(s.IsMergedRegion({0, 2, 1, 2}));
}

TEST(FillSeries, WritesEveryCellOnce)
{
    FormatTables tables;
    Sheet s;
    CSFillSeries series;
    series.start = CCCellValue(0.0);
    series.step = CCCellValue(2.0);
    series.direction = CSFILL_RIGHT;
    series.startCol = 1;
    series.startRow = 1;
    // Filling right runs through each row before the next: B2:D2 gets 0, 2, 4 and B3:D3 goes on
    // with 6, 8, 10. Column B therefore reads "0 6" and column D "4 10".
    s.FillSeries({1, 1, 3, 2}, series);
    EXPECT_EQ(s.Column(1, 1, 2), "0 6");
    EXPECT_EQ(s.Column(3, 1, 2), "4 10");

    // A start outside the range begins at its first cell and still ends.
    series.startCol = 9;
    series.direction = CSFILL_DOWN;
    s.FillSeries({5, 0, 5, 3}, series);
    EXPECT_EQ(s.Column(5, 0, 3), "0 2 4 6");

    std::vector<CSFillList> lists;
    // An empty line separates two lists, and formatting them must give back the same text.
    ParseCustomFillLists(lists, u"Mon\nTue\n\nJan\nFeb");
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(FormatCustomFillLists(lists), u"Mon\nTue\n\nJan\nFeb");
    std::u16string prefix;
    int number = 0;
    // Digits alone count as a text with a number, but in "Q1x" the number is not at the end, so
    // the split is refused.
    EXPECT_TRUE(SplitTextAndNumber(u"12", prefix, number));
    EXPECT_FALSE(SplitTextAndNumber(u"Q1x", prefix, number));
    int list = 0, entry = 0;
    // The search ignores letter case. Two entries before Tue comes Sun.
    ASSERT_TRUE(FindCustomFillEntry(u"tue", list, entry));
    EXPECT_EQ(GetCustomFillEntry(entry - 2, list), u"Sun");
}

// The line helpers of the fill lists' text: empty lines dropped, either line end counting.
TEST(FillListText, LinesSplitJoinAndAreFound)
{
    struct Case {
        const char16_t* text;
        std::vector<std::u16string> lines;
    } cases[] = {
        {u"", {}},
        {u"\r\n\n", {}},
        {u"Mon\r\nTue\n\nWed\r", {u"Mon", u"Tue", u"Wed"}},
        {u"one", {u"one"}},
    };
    for (const Case& c : cases) {
        // The existing entry shows that SplitLines appends to the array instead of replacing its
        // contents.
        std::vector<std::u16string> lines = {u"kept"};
        SplitLines(lines, c.text);
        std::vector<std::u16string> expected = {u"kept"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(lines, expected);
        const auto fresh = SplitLinesToNewArray(c.text);
        EXPECT_EQ(fresh == nullptr, c.lines.empty()) << "a new array only with a line";
        if (fresh) {
            EXPECT_EQ(*fresh, c.lines);
        }
    }
    const std::vector<std::u16string> days = {u"Mon", u"Tue", u"mon"};
    EXPECT_EQ(JoinStrings(days, u", "), u"Mon, Tue, mon");
    EXPECT_EQ(JoinStrings({}, u", "), u"");
    EXPECT_EQ(FindString(days, u"mon"), 2) << "letter case counts";
    EXPECT_EQ(FindString(days, u"Wed"), -1);
}
