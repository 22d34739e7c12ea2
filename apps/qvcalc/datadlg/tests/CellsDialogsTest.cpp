#include "apps/qvcalc/datadlg/CellsDialogs.h"

#include "platform/user/TestInput.h"

#include <gtest/gtest.h>

TEST(CellsDialogs, ShiftAndClearChoices)
{
    struct Case {
        const char* what;
        std::u16string name;
        bool deleting;
        int preset;
        std::vector<std::pair<int, std::u16string>> values;
        int button;
        BOOL answer;
        int direction;
    };
    const std::vector<Case> cases{
        {"insert keeps down", u"#11311", false, 0, {}, IDOK, TRUE, 0},
        {"insert to the right", u"#11311", false, 0, {{CSIDC_SHIFT_RIGHT, u"1"}, {CSIDC_SHIFT_DOWN, u"0"}}, IDOK, TRUE, 1},
        {"delete preset left", u"#11302", true, 1, {}, IDOK, TRUE, 1},
        {"delete cancelled", u"#11302", true, 0, {{CSIDC_SHIFT_LEFT, u"1"}}, IDCANCEL, FALSE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessScriptSetForTesting({{c.name, c.button, c.values}});
        int direction = c.preset;
        EXPECT_EQ(CSShiftCellsDialog::Ask(c.deleting, direction), c.answer);
        EXPECT_EQ(direction, c.direction);
    }
    const struct {
        std::vector<std::pair<int, std::u16string>> values;
        int what;
    } clears[] = {{{}, 15},
                  {{{CSIDC_CLEAR_ALL, u"0"}, {CSIDC_CLEAR_4, u"1"}}, 4},
                  {{{CSIDC_CLEAR_ALL, u"0"}, {CSIDC_CLEAR_1, u"1"}, {CSIDC_CLEAR_8, u"1"}}, 9}};
    for (const auto& c : clears) {
        HeadlessScriptSetForTesting({{u"#11301", IDOK, c.values}});
        CSClearDialog d;
        EXPECT_EQ(d.DoModal(), IDOK);
        EXPECT_EQ(d.what, c.what);
    }
    HeadlessScriptSetForTesting({});
}
