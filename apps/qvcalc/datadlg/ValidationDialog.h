// CSValidationPropertySheet: edits a copy of a data-validation rule on three pages (criteria,
// input message, error alert), with a button that resets everything.
#pragma once

#include "apps/qvcalc/datadlg/ValidationRule.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <memory>

namespace cells {
class CTX;
}

enum : int {
    CSIDD_VALIDATION_CRITERIA = 11342,
    CSIDD_VALIDATION_INPUT = 11343,
    CSIDD_VALIDATION_ERROR = 11344,
    CSIDC_VAL_TYPE = 1346,
    CSIDC_VAL_OPERATOR = 1347,
    CSIDC_VAL_FORMULA1 = 1348,
    CSIDC_VAL_FORMULA2 = 1349,
    CSIDC_VAL_IGNORE_BLANK = 1350,
    CSIDC_VAL_IN_CELL_LIST = 1351,
    CSIDC_VAL_LABEL2 = 1360,
    CSIDC_VAL_LABEL1 = 1361,
    CSIDC_VAL_SHOW_INPUT = 1357,
    CSIDC_VAL_INPUT_TITLE = 1358,
    CSIDC_VAL_INPUT_MESSAGE = 1359,
    CSIDC_VAL_ICON = 1352,
    CSIDC_VAL_STYLE = 1353,
    CSIDC_VAL_SHOW_ERROR = 1354,
    CSIDC_VAL_ERROR_TITLE = 1355,
    CSIDC_VAL_ERROR_MESSAGE = 1356,
    CSIDC_VAL_CLEAR_ALL = 15,
};

class CSValidationCriteriaPage : public CXHelpPropertyPage {
public:
    explicit CSValidationCriteriaPage(cells::CTX& ctx);
    int type = 0;
    int op = 0;
    CString formula1, formula2;
    int ignoreBlank = 0, inCellList = 0;
    // Shows, hides and labels the controls for the type and operator.
    void Layout();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // False (message 10525 naming the field's label) when the text suits no criterion.
    bool Acceptable(const CString& text, int labelId);
    cells::CTX& m_ctx;
};

class CSValidationInputPage : public CXHelpPropertyPage {
public:
    CSValidationInputPage();
    int show = 0;
    CString title, message;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CSValidationErrorPage : public CXHelpPropertyPage {
public:
    CSValidationErrorPage();
    int show = 0;
    int style = -1;
    CString title, message;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ApplyCheck();
};

class CSValidationPropertySheet : public CXHelpPropertySheet {
public:
    // The rule is copied (null: a new rule).
    CSValidationPropertySheet(cells::CTX& ctx, const CSValidationRule* rule, CWnd* parent);
    ~CSValidationPropertySheet() override;

    void LoadPages();
    // The pages into the rule (after OK); its test is compiled again on demand.
    void StoreRule();
    void ClearAll();
    CSValidationRule& Rule() { return *m_rule; }
    CSValidationCriteriaPage& CriteriaPage() { return m_criteria; }
    CSValidationInputPage& InputPage() { return m_input; }
    CSValidationErrorPage& ErrorPage() { return m_error; }

    BOOL OnInitDialog() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CSValidationCriteriaPage m_criteria;
    CSValidationInputPage m_input;
    CSValidationErrorPage m_error;
    std::unique_ptr<CSValidationRule> m_rule;
    CWnd m_clearAll;
};
