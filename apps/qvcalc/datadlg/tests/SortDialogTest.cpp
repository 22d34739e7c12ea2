/*
 * Checks how the sort dialog picks a default direction from the selected range and how it turns
 * its boxes into a sort record. The first test calls the direction rule alone; the second runs the
 * modal dialog from a script and reads the record after OK. Direction 1 sorts rows by column keys,
 * and 0 sorts columns by row keys.
 */
#include "apps/qvcalc/datadlg/SortDialog.h"

#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/TestInput.h"

#include <string>
#include <vector>

using booktest::BookTest;

namespace {

class SortDialog : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        HeadlessScriptSetForTesting({});
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        BookTest::TearDown();
    }
};

} // namespace

TEST_F(SortDialog, DefaultDirections)
{
    const struct {
        const char* what;
        CSRange range;
        int direction;
    } cases[] = {
        {"one row", {0, 3, 5, 3}, 0},
        {"a block", {0, 3, 5, 9}, 1},
        {"whole columns A:C", {0, 0, 2, 65535}, 0},
        {"whole column A", {0, 0, 0, 65535}, 1},
        {"whole rows 2:4", {0, 1, 255, 3}, 1},
        {"whole row 2", {0, 1, 255, 1}, 0},
    };
    // 255 and 65535 are the last column and row. A range that reaches from 0 to one of them counts
    // as whole columns or rows, which is why A:C and a block get different directions.
    for (const auto& c : cases)
        EXPECT_EQ(CSSortDialog::DefaultDirection(c.range, 255, 65535), c.direction) << c.what;
}

TEST_F(SortDialog, KeysFromTheBoxesAndMissingKeys)
{
    struct Case {
        const char* what;
        CSRange range;
        std::vector<std::pair<int, std::u16string>> values;
        INT_PTR result;
        int direction;
        // Zero-based column or row positions, with -1 for a key that is not set: a typed "d" gives
        // 3, and a typed row "3" gives 2.
        int key1, key2;
        bool message;
    };
    const std::vector<Case> cases{
        // Key 1 starts at the active cell's column (B); typed "d" names D, case ignored.
        {"active column and typed key", {0, 0, 4, 9}, {{CSIDC_SORT_KEY2, u"d"}, {CSIDC_SORT_KEY2 + 3, u"1"}}, IDOK, 1, 1, 3, false},
        {"one row sorts left to right by rows", {0, 4, 4, 4}, {}, IDOK, 0, 4, -1, false},
        {"the direction box switches to rows", {0, 0, 4, 9}, {{CSIDC_SORT_DIRECTION, u"#10111"}, {CSIDC_SORT_KEY1, u"3"}}, IDOK, 0, 2, -1, false},
        {"no key", {0, 0, 4, 9}, {{CSIDC_SORT_KEY1, u"#10108"}}, IDCANCEL, 1, -1, -1, true},
        {"text that names no entry", {0, 0, 4, 9}, {{CSIDC_SORT_KEY1, u"B2"}}, IDCANCEL, 1, -1, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        booktest::Shown().clear();
        std::vector<HeadlessAnswer> script{{u"#11307", IDOK, c.values}};
        // After the message the dialog stays open, so a second answer has to cancel it.
        if (c.message)
            script.push_back({u"#11307", IDCANCEL, {}});
        HeadlessScriptSetForTesting(script);
        CSSortDialog d(nullptr);
        d.range = c.range;
        d.activeColumn = 1;
        // For the one-row range the sort runs by rows, and key 1 then starts at this row, 4,
        // instead of the active column.
        d.activeRow = 4;
        EXPECT_EQ(d.DoModal(), c.result);
        EXPECT_EQ(booktest::Shown().empty() ? "" : booktest::U8(booktest::Shown()[0]), c.message ? "#10044" : "");
        if (c.result != IDOK)
            continue;
        const CSSortRecord r = d.GetSortRecord();
        EXPECT_EQ(r.orientation, c.direction);
        EXPECT_EQ(r.keys[0].position, c.key1);
        EXPECT_EQ(r.keys[1].position, c.key2);
        EXPECT_EQ(r.keys[0].ascending, 1);
        EXPECT_EQ(r.keys[0].compareFlag, 1);
        EXPECT_EQ(r.keys[0].customList, -1);
        if (c.key2 >= 0) {
            // The one case with a second key also presses the button at CSIDC_SORT_KEY2 + 3, which
            // makes that key descending.
            EXPECT_EQ(r.keys[1].ascending, 0);
        }
    }
}
