/*
 * Drives the fill dialog without a user and checks the direction, start and step it ends with, and
 * how its spin buttons rewrite the edit boxes. The fixture supplies the first sheet of a fresh
 * workbook as context. One test runs the dialog modally against scripted answers; the other
 * creates it as a plain window and sends it scroll messages. Settings and custom lists outlive a
 * single dialog, so they are put back after a test.
 */
#include "apps/qvcalc/datadlg/FillDialog.h"

#include "apps/qvcalc/frame/CustomFillLists.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/TestInput.h"

#include <string>
#include <vector>

using booktest::BookTest;

namespace {

class FillDialog : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        HeadlessScriptSetForTesting({});
        m_wb = NewBook();
        m_sheet = m_wb->GetSheet(0);
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        // The settings go back before the reload, which takes the lists from them; in the other
        // order a list set by a test would stay loaded.
        CSAppSettings::Get() = CSAppSettings();
        LoadCustomFillLists();
        Close(m_wb);
        BookTest::TearDown();
    }
    CSWorkbook* m_wb = nullptr;
    CSDoc* m_sheet = nullptr;
};

std::u16string EditText(CDialog& d, int id)
{
    CString s;
    d.GetDlgItemText(id, s);
    return s.GetString();
}

} // namespace

TEST_F(FillDialog, DirectionsAndTheSeriesChecks)
{
    // `values` pairs a control id with the text to put into it, and an empty `message` means that
    // none is expected. `direction` is compared just for cases ending in IDOK.
    struct Case {
        const char* what;
        CSRange range;
        int activeColumn, activeRow;
        std::vector<std::pair<int, std::u16string>> values;
        INT_PTR result;
        int direction;
        const char* message;
    };
    // Ranges are left, top, right, bottom, and the active cell marks the end the fill starts from:
    // {0, 2, 4, 2} gives 2 with active column 0 but 1 with active column 4.
    const std::vector<Case> cases{
        {"a single cell has no direction", {2, 2, 2, 2}, 2, 2, {}, IDOK, 0, ""},
        {"a row filled from its left cell", {0, 2, 4, 2}, 0, 2, {}, IDOK, 2, ""},
        {"a row whose active cell is its right end", {0, 2, 4, 2}, 4, 2, {}, IDOK, 1, ""},
        {"a block downwards", {0, 0, 2, 5}, 0, 0, {}, IDOK, 8, ""},
        {"a block whose active cell is its bottom", {0, 0, 2, 5}, 0, 5, {}, IDOK, 4, ""},
        {"a series without a start", {0, 0, 0, 5}, 0, 0, {{CSIDC_FILL_SERIES, u"1"}}, IDCANCEL, 8, "#10058"},
        {"a series with a text step", {0, 0, 0, 5}, 0, 0, {{CSIDC_FILL_SERIES, u"1"}, {CSIDC_FILL_START, u"3"}, {CSIDC_FILL_STEP, u"x"}}, IDCANCEL, 8, "#10059"},
        {"a series", {0, 0, 0, 5}, 0, 0, {{CSIDC_FILL_SERIES, u"1"}, {CSIDC_FILL_START, u"Week 3"}, {CSIDC_FILL_STEP, u"2"}}, IDOK, 8, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        booktest::Shown().clear();
        std::vector<HeadlessAnswer> script{{u"#11300", IDOK, c.values}};
        // A refused OK leaves the dialog open, so a second answer has to cancel it; hence IDCANCEL
        // in those cases.
        if (*c.message)
            script.push_back({u"#11300", IDCANCEL, {}});
        HeadlessScriptSetForTesting(script);
        CSFillDialog d(*m_sheet->ctx(), nullptr);
        d.range = c.range;
        d.activeColumn = c.activeColumn;
        d.activeRow = c.activeRow;
        EXPECT_EQ(d.DoModal(), c.result);
        EXPECT_EQ(booktest::Shown().empty() ? "" : booktest::U8(booktest::Shown()[0]), c.message);
        if (c.result == IDOK) {
            EXPECT_EQ(d.direction, c.direction);
            if (d.series) {
                EXPECT_EQ(booktest::U8(d.start.GetText().str()), "Week 3");
                EXPECT_EQ(d.step.GetDouble(), 2);
            }
        }
    }
}

TEST_F(FillDialog, SpinsStepInTheValuesUnits)
{
    CSAppSettings::Get().customLists = u"North\nEast\nSouth\nWest";
    LoadCustomFillLists();
    // The unit follows the text: 10% is 0.10, so 0.01 more reads 11%. Where a beep is expected,
    // the text stays unchanged.
    struct Case {
        const char* what;
        int spin;
        std::u16string text;
        int position; // below 3 up, else down
        std::string after;
        int beeps;
    } cases[] = {
        {"a text number down", CSIDC_FILL_START_SPIN, u"Week 9", 4, "Week 8", 0},
        {"a text number at 0 beeps", CSIDC_FILL_START_SPIN, u"Week 0", 4, "Week 0", 1},
        {"a percentage by 0.01", CSIDC_FILL_START_SPIN, u"10%", 1, "11%", 0},
        {"a time by a minute", CSIDC_FILL_START_SPIN, u"12:30", 1, "12:31", 0},
        {"a custom list's next entry", CSIDC_FILL_START_SPIN, u"East", 1, "South", 0},
        {"plain text beeps", CSIDC_FILL_START_SPIN, u"hello", 1, "hello", 1},
        {"a step that is text beeps", CSIDC_FILL_STEP_SPIN, u"x", 1, "x", 1},
        {"a whole step up", CSIDC_FILL_STEP_SPIN, u"1", 1, "2", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSFillDialog d(*m_sheet->ctx(), nullptr);
        d.range = {0, 0, 0, 3};
        // Created without a modal loop, so the test can send messages itself and read the box
        // straight afterwards.
        ASSERT_TRUE(d.Create(CSIDD_FILL, nullptr));
        const int edit = c.spin == CSIDC_FILL_START_SPIN ? CSIDC_FILL_START : CSIDC_FILL_STEP;
        d.SetDlgItemText(edit, c.text.c_str());
        // The spin's scroll notification, as the control sends it.
        ::SendMessageW(d.m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, c.position),
                       reinterpret_cast<LPARAM>(::GetDlgItem(d.m_hWnd, c.spin)));
        EXPECT_EQ(booktest::U8(EditText(d, edit)), c.after);
        EXPECT_EQ(d.beeps, c.beeps);
        d.DestroyWindow();
    }
}
