/*
 * Tests the data validation sheet from its controls to the rule it stores. Most tests go through
 * one helper, which scripts a single answer, runs the sheet modally and hands back the rule, or
 * null when the sheet did not end with OK. The last test creates the sheet modelessly to look at
 * single controls while the type changes and to press the clear button. The fixture swaps the
 * string loader for the duration of a test, because the scripted answers are matched by title.
 */
#include "apps/qvcalc/datadlg/ValidationDialog.h"

#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/TestInput.h"

#include <memory>
#include <string>

using booktest::BookTest;

namespace {

class ValidationDialog : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSAppSettings::Get().worksheetCount = 1;
        m_wb = NewBook();
        // Has to follow the base SetUp and NewBook. Without a loader the sheet carries the title
        // "Data Validation" that the script names, and the labels read as the tests expect;
        // TearDown puts the test loader back.
        qvmfc::SetStringLoader(nullptr);
        booktest::Shown().clear();
        HeadlessScriptSetForTesting({});
        // Takes and drops whatever earlier tests left in the log.
        HeadlessLogTakeForTesting();
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        qvmfc::SetStringLoader(booktest::Strings);
        Close(m_wb);
        BookTest::TearDown();
    }
    // Runs the sheet with one scripted answer; the stored rule after OK, else null.
    std::unique_ptr<CSValidationRule> Run(const CSValidationRule* rule, std::vector<std::pair<int, std::u16string>> values,
                                          int button = IDOK)
    {
        HeadlessScriptSetForTesting({{u"Data Validation", button, std::move(values)}});
        CSValidationPropertySheet sheet(*m_wb->GetSheet(0)->ctx(), rule, nullptr);
        if (sheet.DoModal() != IDOK)
            return nullptr;
        // The rule is read only after this call, which moves the page values into it; the copy
        // returned below outlives the local sheet.
        sheet.StoreRule();
        return std::make_unique<CSValidationRule>(sheet.Rule());
    }
    CSWorkbook* m_wb = nullptr;
};

} // namespace

TEST_F(ValidationDialog, ANewRuleIsAnyValueWithNothingShown)
{
    auto r = Run(nullptr, {});
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->type, CSVT_ANY);
    EXPECT_TRUE(r->formula1.empty());
    EXPECT_EQ(r->showInput, 0);
    EXPECT_EQ(r->showError, 0);
    EXPECT_EQ(r->ignoreBlank, 0);
}

TEST_F(ValidationDialog, CriteriaAreCheckedByType)
{
    struct Case {
        std::u16string type, op, f1, f2;
        // False means that OK is refused with exactly one message and that Run returns null.
        bool stored;
    };
    const std::vector<Case> cases{
        {u"Whole number", u"between", u"1", u"10", true},
        {u"Whole number", u"between", u"2.5", u"10", false}, // 10525 names the first field
        {u"Whole number", u"greater than", u"=B7", u"", true}, // a formula is taken whatever its value
        {u"Decimal", u"between", u"1", u"x", false},
        {u"Time", u"greater than", u"10:30", u"", true},
        {u"Custom", u"between", u"=NOPE(", u"", false}, // no test would compile: refused
        {u"List", u"between", u"", u"", false},
        {u"List", u"between", u"a,b", u"", true},
    };
    for (const Case& c : cases) {
        booktest::Shown().clear();
        auto r = Run(nullptr, {{CSIDC_VAL_TYPE, c.type}, {CSIDC_VAL_OPERATOR, c.op}, {CSIDC_VAL_FORMULA1, c.f1},
                               {CSIDC_VAL_FORMULA2, c.f2}});
        EXPECT_EQ(r != nullptr, c.stored) << booktest::U8(c.type) << " " << booktest::U8(c.f1);
        EXPECT_EQ(booktest::Shown().size(), c.stored ? 0u : 1u) << booktest::U8(c.f1);
        // Of the refused cases only the whole number one is checked for wording: 2.5 sits in the
        // first field, which "between" labels as the minimum.
        if (!c.stored && !booktest::Shown().empty() && c.type == u"Whole number") {
            EXPECT_NE(booktest::U8(booktest::Shown()[0]).find("Minimum"), std::string::npos) << booktest::U8(booktest::Shown()[0]);
        }
        if (r) {
            // The formula is stored as typed, so "=B7" keeps its equals sign.
            EXPECT_EQ(r->formula1, c.f1);
            EXPECT_EQ(r->GetTestFormula(), nullptr);
        }
    }
}

TEST_F(ValidationDialog, MessagesAreStoredOnlyWithText)
{
    auto r = Run(nullptr, {{CSIDC_VAL_SHOW_INPUT, u"1"}, {CSIDC_VAL_SHOW_ERROR, u"1"},
                           {CSIDC_VAL_STYLE, u"Warning"}, {CSIDC_VAL_ERROR_MESSAGE, u"Too big"}});
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->showInput, 0); // checked, but no title and no message
    EXPECT_EQ(r->showError, 1);
    EXPECT_EQ(r->errorMessage, u"Too big");
    EXPECT_EQ(r->errorStyle, CSVS_WARNING);
}

// The rule starts as a list with an error title, so that both the hidden list option and the
// cleared fields have something to lose.
TEST_F(ValidationDialog, ClearAllGivesAnEmptyRuleAndLayoutFollowsTheType)
{
    CSValidationRule rule;
    rule.type = CSVT_LIST;
    rule.formula1 = u"a,b";
    rule.inCellList = 1;
    rule.showError = 1;
    rule.errorTitle = u"T";
    CSValidationPropertySheet sheet(*m_wb->GetSheet(0)->ctx(), &rule, nullptr);
    ASSERT_TRUE(sheet.Create());
    HWND page = sheet.CriteriaPage().m_hWnd;
    ASSERT_NE(page, nullptr);
    // Reads the style bit of the control itself; IsWindowVisible would also depend on whether the
    // parent windows are shown.
    auto shown = [&](int id) { return (::GetWindowLongW(::GetDlgItem(page, id), GWL_STYLE) & WS_VISIBLE) != 0; };
    EXPECT_TRUE(shown(CSIDC_VAL_IN_CELL_LIST));
    ::SendMessageW(::GetDlgItem(page, CSIDC_VAL_TYPE), CB_SETCURSEL, CSVT_CUSTOM, 0);
    // CB_SETCURSEL sends no change notification to the parent, so the page has to be laid out by
    // hand after each selection. The selections also rely on the list order matching the enum
    // values.
    sheet.CriteriaPage().Layout();
    EXPECT_FALSE(shown(CSIDC_VAL_IN_CELL_LIST));
    // A time rule with "greater than": one field, labelled with the start time.
    ::SendMessageW(::GetDlgItem(page, CSIDC_VAL_TYPE), CB_SETCURSEL, CSVT_TIME, 0);
    ::SendMessageW(::GetDlgItem(page, CSIDC_VAL_OPERATOR), CB_SETCURSEL, CSVO_GREATER, 0);
    sheet.CriteriaPage().Layout();
    EXPECT_TRUE(shown(CSIDC_VAL_FORMULA1));
    EXPECT_FALSE(shown(CSIDC_VAL_FORMULA2));
    CString label;
    sheet.CriteriaPage().GetDlgItemText(CSIDC_VAL_LABEL1, label);
    EXPECT_EQ(booktest::U8(label.GetString()), "&Start time:");
    ASSERT_NE(::GetDlgItem(sheet.m_hWnd, CSIDC_VAL_CLEAR_ALL), nullptr);
    ::SendMessageW(sheet.m_hWnd, WM_COMMAND, CSIDC_VAL_CLEAR_ALL, 0);
    // As after OK, the rule has to be stored before it is read, or the checks below would not see
    // the cleared pages.
    sheet.StoreRule();
    EXPECT_EQ(sheet.Rule().type, CSVT_ANY);
    EXPECT_EQ(sheet.Rule().showError, 0);
    EXPECT_TRUE(sheet.Rule().formula1.empty());
    sheet.DestroyWindow();
}
