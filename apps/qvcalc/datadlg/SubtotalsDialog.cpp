#include "apps/qvcalc/datadlg/SubtotalsDialog.h"

#include "platform/mfc/CString.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"

CSCheckBoxListCtrl::~CSCheckBoxListCtrl() = default;

bool CSCheckBoxListCtrl::GetCheck(int index) const
{
    return index >= 0 && index < GetCount() && GetItemData(index) != 0;
}

void CSCheckBoxListCtrl::SetCheck(int index, bool on)
{
    if (index < 0 || index >= GetCount() || GetCheck(index) == on)
        return;
    SetItemData(index, on ? 1 : 0);
    if (HWND parent = ::GetParent(m_hWnd))
        ::SendMessageW(parent, CSWM_CHECKLIST_CHANGED, WPARAM(::GetDlgCtrlID(m_hWnd)), LPARAM(index));
}

LRESULT CSCheckBoxListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN) {
        BOOL outside = TRUE;
        const UINT item = ItemFromPoint(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), outside);
        const LRESULT result = CListBox::WindowProc(message, wParam, lParam);
        if (!outside)
            SetCheck(int(item), !GetCheck(int(item)));
        return result;
    }
    if (message == WM_KEYDOWN && wParam == VK_SPACE) {
        const int caret = GetCaretIndex();
        SetCheck(caret, !GetCheck(caret));
        return 0;
    }
    return CListBox::WindowProc(message, wParam, lParam);
}

CSSubtotalsDlg::CSSubtotalsDlg(CWnd* parent) : CDialog(CSIDD_SUBTOTALS, parent) {}

CSSubtotalsDlg::~CSSubtotalsDlg() = default;

BOOL CSSubtotalsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_list.SubclassDlgItem(CSIDC_SUBTOTAL_COLUMNS, this);
    CheckDlgButton(CSIDC_SUBTOTAL_BELOW, BST_CHECKED);
    CheckDlgButton(CSIDC_SUBTOTAL_REPLACE, BST_CHECKED);
    CString functions;
    functions.LoadString(CSSTR_SUBTOTAL_FUNCTIONS);
    HWND box = ::GetDlgItem(m_hWnd, CSIDC_SUBTOTAL_FUNCTION);
    CString name;
    for (int i = 0; AfxExtractSubString(name, functions.GetString(), i, u'|'); ++i)
        ::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetString()));
    ::SendMessageW(box, CB_SETCURSEL, 0, 0);
    HWND change = ::GetDlgItem(m_hWnd, CSIDC_SUBTOTAL_CHANGE);
    if (columnNames)
        for (const auto& column : *columnNames) {
            ::SendMessageW(change, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(column.c_str()));
            m_list.SetItemData(m_list.AddString(column.c_str()), 0);
        }
    ::SendMessageW(change, CB_SETCURSEL, 0, 0);
    m_list.SetCheck(1, true);
    Recount();
    return TRUE;
}

void CSSubtotalsDlg::Recount()
{
    checkedCount = 0;
    subtotalColumns.assign(size_t(std::max(m_list.GetCount(), 0)), false);
    for (int i = 0; i < m_list.GetCount(); ++i)
        if (m_list.GetCheck(i)) {
            subtotalColumns[size_t(i)] = true;
            ++checkedCount;
        }
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), checkedCount != 0);
}

LRESULT CSSubtotalsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CSWM_CHECKLIST_CHANGED) {
        Recount();
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CSSubtotalsDlg::OnOK()
{
    Recount();
    // A disabled OK does nothing, whoever presses it.
    if (checkedCount == 0)
        return;
    HWND box = ::GetDlgItem(m_hWnd, CSIDC_SUBTOTAL_FUNCTION);
    functionIndex = int(::SendMessageW(box, CB_GETCURSEL, 0, 0));
    functionName.clear();
    if (functionIndex >= 0) {
        functionName.resize(size_t(::SendMessageW(box, CB_GETLBTEXTLEN, WPARAM(functionIndex), 0)));
        ::SendMessageW(box, CB_GETLBTEXT, WPARAM(functionIndex), reinterpret_cast<LPARAM>(functionName.data()));
    }
    changeColumn = int(::SendMessageW(::GetDlgItem(m_hWnd, CSIDC_SUBTOTAL_CHANGE), CB_GETCURSEL, 0, 0));
    summaryBelow = IsDlgButtonChecked(CSIDC_SUBTOTAL_BELOW) ? TRUE : FALSE;
    replaceCurrent = IsDlgButtonChecked(CSIDC_SUBTOTAL_REPLACE) ? TRUE : FALSE;
    pageBreaks = IsDlgButtonChecked(CSIDC_SUBTOTAL_PAGEBREAK) ? TRUE : FALSE;
    CDialog::OnOK();
}
