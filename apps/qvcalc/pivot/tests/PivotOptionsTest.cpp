// The pivot field and table options under the dialog script: what opening shows, the subtotal
// type and functions OK stores, and the table's switches written through its setters.
#include "apps/qvcalc/pivot/PivotOptionsDialogs.h"

#include "platform/mfcui/DialogControls.h"
#include "platform/user/TestInput.h"
#include "support/qvpivot/PivotTableUI.h"

#include <gtest/gtest.h>

#include <vector>

using orvanta::pivot::CPivotFieldSubtotals;
using PString = orvanta::types::CString;

namespace {

constexpr const char16_t* kField = u"#11361";
constexpr const char16_t* kTable = u"#11358";

// Records what the dialog shows when it opens.
class Watched : public CSPivotFieldOptions {
public:
    using CSPivotFieldOptions::CSPivotFieldOptions;
    int checkedRadio = 0;
    std::vector<int> selected;

protected:
    BOOL OnInitDialog() override
    {
        // The base class runs first because it fills the controls; reading them before that would
        // record an untouched dialog.
        CSPivotFieldOptions::OnInitDialog();
        // The loop needs the radio ids to be consecutive from automatic to none. If more than one
        // were checked, the highest id would win.
        for (int id = CSIDC_PIVOT_SUBTOTAL_AUTO; id <= CSIDC_PIVOT_SUBTOTAL_NONE; ++id)
            if (IsDlgButtonChecked(id))
                checkedRadio = id;
        HWND list = ::GetDlgItem(m_hWnd, CSIDC_PIVOT_SUBTOTAL_FUNCTIONS);
        // LB_GETSEL gives a positive value for a selected row, zero for an unselected one and
        // LB_ERR, which is negative, on failure, so the test is for more than zero.
        for (int i = 0; i < int(::SendMessageW(list, LB_GETCOUNT, 0, 0)); ++i)
            if (::SendMessageW(list, LB_GETSEL, WPARAM(i), 0) > 0)
                selected.push_back(i);
        return TRUE;
    }
};

class PivotOptions : public ::testing::Test {
protected:
    // The script is shared state outside the fixture, so it is emptied on both sides of a test and
    // no unused answer reaches the next one.
    void SetUp() override { HeadlessScriptSetForTesting({}); }
    void TearDown() override { HeadlessScriptSetForTesting({}); }
    // Name and caption differ, so a check for Area proves that the caption was carried and not the
    // name.
    static orvanta::pivot::CPivotField Field(int type, std::vector<int> functions)
    {
        orvanta::pivot::CPivotField f;
        f.name = PString(u"Region");
        f.caption = PString(u"Area");
        f.subtotals.type = type;
        f.subtotals.functions = std::move(functions);
        return f;
    }
};

} // namespace

TEST_F(PivotOptions, FieldOptionsShowAndStoreTheSubtotals)
{
    struct Case {
        const char* what;
        int type;
        std::vector<int> functions;
        std::vector<std::pair<int, std::u16string>> values;
        int shownRadio;
        std::vector<int> shownSelection;
        int storedType;
        std::vector<int> storedFunctions;
    };
    // The first row starts with functions 0 and 3 and ends with none, since choosing automatic
    // drops them. The last row picks MIN before AVERAGE, yet expects 2 then 4: the order comes
    // from the list, not from the picks.
    const std::vector<Case> cases{
        {"custom shown, automatic chosen", CPivotFieldSubtotals::kCustom, {0, 3}, {{1002, u"0"}, {1001, u"1"}},
         1002, {0, 3}, CPivotFieldSubtotals::kAutomatic, {}},
        {"no radio checked stores none", CPivotFieldSubtotals::kAutomatic, {}, {{1001, u"0"}},
         1001, {}, CPivotFieldSubtotals::kNone, {}},
        {"custom functions in list order", CPivotFieldSubtotals::kNone, {}, {{1003, u"0"}, {1002, u"1"}, {1004, u"MIN"}, {1004, u"AVERAGE"}},
         1003, {}, CPivotFieldSubtotals::kCustom, {2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        orvanta::pivot::CPivotField field = Field(c.type, c.functions);
        HeadlessScriptSetForTesting({{kField, IDOK, c.values}});
        Watched d(field);
        ASSERT_EQ(d.DoModal(), IDOK);
        EXPECT_EQ(d.checkedRadio, c.shownRadio);
        EXPECT_EQ(d.selected, c.shownSelection);
        EXPECT_EQ(d.caption, PString(u"Area"));
        EXPECT_EQ(d.subtotals.type, c.storedType);
        EXPECT_EQ(d.subtotals.functions, c.storedFunctions);
        EXPECT_EQ(field.subtotals.type, c.type) << "the dialog writes nothing itself";
    }
}

TEST_F(PivotOptions, TheEngineTakesAFieldsResultOnOkOnly)
{
    struct UI : orvanta::pivot::CPivotTableUI {
        void invalidateRect(const orvanta::pivot::IntRect&) override {}
    } ui;
    orvanta::pivot::CPivotField field = Field(CPivotFieldSubtotals::kAutomatic, {});
    int applied = 0;
    // The two entries answer the two calls below in turn. Both type Zone, so the button alone
    // decides whether the field changes.
    HeadlessScriptSetForTesting({{kField, IDCANCEL, {{1000, u"Zone"}}}, {kField, IDOK, {{1000, u"Zone"}, {1003, u"1"}, {1001, u"0"}}}});
    EXPECT_FALSE(ShowPivotFieldOptions(ui, &field, nullptr, [&] { ++applied; }));
    EXPECT_EQ(field.caption, PString(u"Area"));
    EXPECT_TRUE(ShowPivotFieldOptions(ui, &field, nullptr, [&] { ++applied; }));
    EXPECT_EQ(field.caption, PString(u"Zone"));
    EXPECT_EQ(field.subtotals.type, int(CPivotFieldSubtotals::kNone));
    // Two dialogs were shown but the callback ran once, for OK.
    EXPECT_EQ(applied, 1);
    // A null field is refused with false; no script entry remains for a dialog here, and the
    // callback is null too.
    EXPECT_FALSE(ShowPivotFieldOptions(ui, nullptr, nullptr, nullptr));
}

TEST_F(PivotOptions, TableOptionsWriteThroughTheSetters)
{
    orvanta::pivot::CBasePivotTable table;
    table.caption = PString(u"Sales");
    // Starts off so that ticking 1445 below makes a visible change.
    table.mergeLabels = false;
    table.update();
    HeadlessScriptSetForTesting({{kTable, IDOK, {{1441, u"Totals"}, {1442, u"0"}, {1445, u"1"}}}});
    CSPivotTableOptionsDialog d(table);
    ASSERT_EQ(d.DoModal(), IDOK);
    EXPECT_EQ(table.caption, PString(u"Totals"));
    EXPECT_FALSE(table.columnGrandTotals);
    // Row totals have no entry in the script, so they keep the value the dialog opened with, while
    // 1442 set to 0 turns off the column totals alone.
    EXPECT_TRUE(table.rowGrandTotals);
    EXPECT_TRUE(table.mergeLabels);
    EXPECT_FALSE(table.preserveFormatting);
    EXPECT_TRUE(table.isChanged());
}
