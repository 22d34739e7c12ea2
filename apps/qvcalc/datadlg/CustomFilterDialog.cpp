/*
 * Turns up to two comparisons on a filter column into one criterion formula. OnInitDialog fills
 * the operator and value boxes; OnOK reads them back, builds each comparison with
 * MakeCustomComparison and joins them. The outcome waits in m_result until TakeResult releases it.
 */
#include "apps/qvcalc/datadlg/CustomFilterDialog.h"

#include "apps/qvcalc/datadlg/FilterValues.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Functions.h"

CSCustomFilterDialog::CSCustomFilterDialog(CWnd* parent, int column, int row, cells::CTX& ctx,
                                           std::vector<std::u16string> values)
    : CXHelpDialog(CSIDD_CUSTOM_FILTER, parent), m_column(column), m_row(row), m_ctx(ctx), m_values(std::move(values))
{
}

CSCustomFilterDialog::~CSCustomFilterDialog() = default;

BOOL CSCustomFilterDialog::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    CheckDlgButton(CSIDC_FILTER_AND, BST_CHECKED);
    CString names;
    // The string lists the operator names separated by '|'. A name's position becomes the operator
    // number OnOK passes on, so the order must match what MakeCustomComparison expects.
    names.LoadString(CSSTR_FILTER_OPERATORS);
    HWND op1 = ::GetDlgItem(m_hWnd, CSIDC_FILTER_OP1), op2 = ::GetDlgItem(m_hWnd, CSIDC_FILTER_OP2);
    CString name;
    for (int i = 0; AfxExtractSubString(name, names.GetString(), i, u'|'); ++i)
        for (HWND box : {op1, op2})
            ::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetString()));
    ::SendMessageW(op1, CB_SETCURSEL, 0, 0);
    for (const std::u16string& v : m_values)
        for (int id : {CSIDC_FILTER_VALUE1, CSIDC_FILTER_VALUE2})
            ::SendMessageW(::GetDlgItem(m_hWnd, id), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(v.c_str()));
    return TRUE;
}

void CSCustomFilterDialog::OnOK()
{
    CString first, second;
    GetDlgItemText(CSIDC_FILTER_VALUE1, first);
    GetDlgItemText(CSIDC_FILTER_VALUE2, second);
    const int op1 = int(::SendMessageW(::GetDlgItem(m_hWnd, CSIDC_FILTER_OP1), CB_GETCURSEL, 0, 0));
    const int op2 = int(::SendMessageW(::GetDlgItem(m_hWnd, CSIDC_FILTER_OP2), CB_GETCURSEL, 0, 0));
    m_result.reset();
    if (op1 >= 0)
        m_result.reset(MakeCustomComparison(m_ctx, op1, first.GetString(), m_column, m_row));
    // CB_GETCURSEL gives -1 without a selection, as in the second operator box until the user
    // picks one. The second comparison also needs a value.
    if (op2 >= 0 && !second.IsEmpty()) {
        CCFormula* other = MakeCustomComparison(m_ctx, op2, second.GetString(), m_column, m_row);
        if (other && m_result) {
            const CCFunc* join = IsDlgButtonChecked(CSIDC_FILTER_AND) ? &ANDFunc : &ORFunc;
            // The first formula must be released into the join, or reset would delete it while the
            // joined formula still used it.
            m_result.reset(ConstructOpFormula(join, m_result.release(), other));
        } else if (other) {
            m_result.reset(other);
        }
    }
    CXHelpDialog::OnOK();
}
