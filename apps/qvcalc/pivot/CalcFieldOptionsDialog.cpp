/*
 * Lets the user pick the function of a calculated pivot field. OnInitDialog fills the list from
 * one string resource and shows the field's present label; OnCommand answers a new selection with
 * a freshly generated name. The choice is left in name and function for the caller, and nothing
 * here assigns to the field itself.
 */
#include "apps/qvcalc/pivot/CalcFieldOptionsDialog.h"

#include "platform/mfc/CString.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"

#include <string>

namespace {

constexpr int kOfferedFunctions = 6; // sum, count, average, max, min, product

} // namespace

CSPivotCalcFieldOptions::CSPivotCalcFieldOptions(orvanta::pivot::CPivotCalcField& field, CWnd* parent)
    : CXHelpDialog(CSIDD_PIVOT_CALC_FIELD, parent), function(field.function), m_field(field)
{
}

CSPivotCalcFieldOptions::~CSPivotCalcFieldOptions() = default;

BOOL CSPivotCalcFieldOptions::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    name = m_field.label();
    SetDlgItemText(CSIDC_PIVOT_CALC_NAME, name.str().c_str());
    CString all;
    all.LoadString(CSSTR_PIVOT_FUNCTIONS);
    const std::u16string names(all.GetString(), size_t(all.GetLength()));
    HWND list = ::GetDlgItem(m_hWnd, CSIDC_PIVOT_CALC_FUNCTIONS);
    size_t start = 0;
    for (int code = 0; code < kOfferedFunctions && start <= names.size(); ++code) {
        // "A|B" gives "A" and start 2, then no bar is found, so "B" is the last item.
        const size_t bar = names.find(u'|', start);
        const std::u16string text = names.substr(start, bar == std::u16string::npos ? std::u16string::npos : bar - start);
        // The code goes into the item data because a sorted list box may place the text at another
        // index.
        const LRESULT at = ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        ::SendMessageW(list, LB_SETITEMDATA, WPARAM(at), LPARAM(code));
        // A field whose function is not offered gets no selection and keeps its code until the
        // user picks one.
        if (code == function)
            ::SendMessageW(list, LB_SETCURSEL, WPARAM(at), 0);
        if (bar == std::u16string::npos)
            break;
        start = bar + 1;
    }
    return TRUE;
}

BOOL CSPivotCalcFieldOptions::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // LB_SETCURSEL sends no LBN_SELCHANGE, so merely opening the dialog keeps the field's own
    // label.
    if (LOWORD(wParam) == CSIDC_PIVOT_CALC_FUNCTIONS && HIWORD(wParam) == LBN_SELCHANGE) {
        HWND list = ::GetDlgItem(m_hWnd, CSIDC_PIVOT_CALC_FUNCTIONS);
        const LRESULT sel = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
        if (sel >= 0) {
            function = int(::SendMessageW(list, LB_GETITEMDATA, WPARAM(sel), 0));
            name = m_field.generateName(function);
            SetDlgItemText(CSIDC_PIVOT_CALC_NAME, name.str().c_str());
        }
        return TRUE;
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}
