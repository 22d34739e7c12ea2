// The calculated field's options under the dialog script: OK at once keeps name and function;
// another function brings its generated name, which the engine takes; Cancel changes nothing.
#include "apps/qvcalc/pivot/CalcFieldOptionsDialog.h"

#include "platform/user/TestInput.h"
#include "support/qvpivot/PivotTableUI.h"

#include <gtest/gtest.h>

using orvanta::pivot::CPivotCalcField;
using PString = orvanta::types::CString;

namespace {

constexpr const char16_t* kDialog = u"#11363";

struct UI : orvanta::pivot::CPivotTableUI {
    void invalidateRect(const orvanta::pivot::IntRect&) override {}
};

class CalcFieldOptions : public ::testing::Test {
protected:
    void SetUp() override { HeadlessScriptSetForTesting({}); }
    void TearDown() override { HeadlessScriptSetForTesting({}); }
};

} // namespace

TEST_F(CalcFieldOptions, OkAtOnceKeepsNameAndFunction)
{
    CPivotCalcField field(PString(u"Sales"), orvanta::pivot::cfAverage);
    field.caption = PString(u"Mean sales");
    HeadlessScriptSetForTesting({{kDialog, IDOK, {}}});
    CSPivotCalcFieldOptions d(field);
    ASSERT_EQ(d.DoModal(), IDOK);
    EXPECT_EQ(d.name, PString(u"Mean sales"));
    EXPECT_EQ(d.function, int(orvanta::pivot::cfAverage));
    UI ui;
    EXPECT_FALSE(ui.changeFieldOptions(field, d.name, d.function)) << "nothing changed";
}

TEST_F(CalcFieldOptions, AnotherFunctionBringsItsGeneratedName)
{
    CPivotCalcField field(PString(u"Sales"), orvanta::pivot::cfSum);
    // The list shows the first six function names; MAX is code 3.
    HeadlessScriptSetForTesting({{kDialog, IDOK, {{CSIDC_PIVOT_CALC_FUNCTIONS, u"MAX"}}}});
    CSPivotCalcFieldOptions d(field);
    ASSERT_EQ(d.DoModal(), IDOK);
    EXPECT_EQ(d.function, int(orvanta::pivot::cfMax));
    EXPECT_EQ(d.name, PString(u"Max of Sales"));
    UI ui;
    EXPECT_TRUE(ui.changeFieldOptions(field, d.name, d.function));
    EXPECT_EQ(field.function, int(orvanta::pivot::cfMax));
    EXPECT_EQ(field.label(), PString(u"Max of Sales"));
    EXPECT_EQ(field.name, PString(u"Sales")) << "the field keeps its name in the layout";

    // Cancel: the caller hands nothing over.
    HeadlessScriptSetForTesting({{kDialog, IDCANCEL, {{CSIDC_PIVOT_CALC_FUNCTIONS, u"COUNT"}}}});
    CSPivotCalcFieldOptions cancelled(field);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(field.function, int(orvanta::pivot::cfMax));
    EXPECT_FALSE(ui.changeFieldOptions(field, PString(u"x"), 99));
}
