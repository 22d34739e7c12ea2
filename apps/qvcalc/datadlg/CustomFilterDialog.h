// CSCustomFilterDialog: one or two comparisons of a filter column combined with AND or OR; the
// value boxes offer the column's values.
#pragma once

#include "support/qvshare/dialogs/HelpDialogs.h"

#include <memory>
#include <string>
#include <vector>

class CCFormula;
namespace cells {
class CTX;
}

enum : UINT {
    CSIDD_CUSTOM_FILTER = 11340,
    CSIDC_FILTER_OP1 = 1331,
    CSIDC_FILTER_VALUE1 = 1332,
    CSIDC_FILTER_AND = 1333,
    CSIDC_FILTER_OR = 1334,
    CSIDC_FILTER_OP2 = 1335,
    CSIDC_FILTER_VALUE2 = 1336,
};

class CSCustomFilterDialog : public CXHelpDialog {
public:
    // The criterion's references point at (column, row); values fill both value boxes.
    CSCustomFilterDialog(CWnd* parent, int column, int row, cells::CTX& ctx, std::vector<std::u16string> values);
    ~CSCustomFilterDialog() override;
    // The criterion built on OK (null when none was chosen); the caller owns it.
    CCFormula* TakeResult() { return m_result.release(); }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    int m_column, m_row;
    cells::CTX& m_ctx;
    std::vector<std::u16string> m_values;
    std::unique_ptr<CCFormula> m_result;
};
