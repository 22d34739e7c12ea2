/*
 * Lets the user edit the height, height rule and width of cells, a size box staying empty when its
 * value is below 1. The constructor seeds the two measure edits, initialisation fills the rule
 * list, and the automatic check box switches the height controls. OK takes over the sizes and the
 * rule, and GetRule then merges the check box with the chosen rule.
 */
#include "apps/qvwrite/dialogs/CellSizeDlg.h"

#include "apps/qvwrite/dialogs/MeasureUnits.h"
#include "platform/mfcui/DialogControls.h"

#include <algorithm>

CWCellHeightWidthDlg::CWCellHeightWidthDlg(int height, int width, int rule, CWnd* pParent)
    : CXHelpDialog(IDD, pParent), m_nHeight(height), m_nWidth(width), m_nRule(rule)
{
    SetCurrentMeasureUnitFromOptions();
    // Anything below 1 shows as an empty box.
    m_height.m_blankValue = 0;
    m_widthEdit.m_blankValue = 0;
    m_height.SetValueOrBlank(std::max(0, height));
    m_widthEdit.SetValueOrBlank(std::max(0, width));
    m_bAutomatic = rule == 0;
}

CWCellHeightWidthDlg::~CWCellHeightWidthDlg() = default;

void CWCellHeightWidthDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    SetCurrentMeasureUnitFromOptions();
    for (auto [id, edit] : {std::pair<int, CBlankMsrEdit*>{55316, &m_height}, {55320, &m_widthEdit}}) {
        // A blank box skips the 0 to 10000 exchange and stays blank in both directions: a height
        // of 0 loads as nothing, and an empty box saves without a range message.
        const bool blank = pDX->m_bSaveAndValidate ? edit->GetEditText().empty() : edit->m_intValue < 1;
        if (blank) {
            DDX_Control(pDX, id, *edit);
            edit->SetValueOrBlank(0);
            continue;
        }
        DDX_Measure(pDX, id, *edit, 0, 10000);
    }
    DDX_Control(pDX, 55422, m_rules);
    DDX_Check(pDX, 55419, m_bAutomatic);
}

BOOL CWCellHeightWidthDlg::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    m_rules.ResetContent();
    CString text;
    text.LoadString(14972);
    m_rules.SetItemData(m_rules.AddString(text), 1);
    text.LoadString(14971);
    m_rules.SetItemData(m_rules.AddString(text), 2);
    // Rules 0 and 1 select the first entry; 2 and the mixed -1 select the second.
    m_rules.SetCurSel(m_nRule != 0 && m_nRule != 1 ? 1 : 0);
    EnableHeight();
    return TRUE;
}

void CWCellHeightWidthDlg::EnableHeight()
{
    for (int id : {55316, 55312, 55422})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(!m_bAutomatic);
}

BOOL CWCellHeightWidthDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == 55419 && HIWORD(wParam) == BN_CLICKED) {
        m_bAutomatic = IsDlgButtonChecked(55419) == BST_CHECKED;
        EnableHeight();
        return TRUE;
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}

void CWCellHeightWidthDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    m_nHeight = std::clamp(m_height.GetValue(), 0, 10000);
    m_nWidth = std::clamp(m_widthEdit.GetValue(), 0, 10000);
    const int sel = m_rules.GetCurSel();
    m_nRule = sel >= 0 ? int(m_rules.GetItemData(sel)) : m_nRule;
    EndDialog(IDOK);
}

void CWCellHeightWidthDlg::OnCancel()
{
    // Cancelling zeroes both sizes, so a caller that reads them afterwards finds 0, not the values
    // passed in.
    m_nHeight = 0;
    m_nWidth = 0;
    CXHelpDialog::OnCancel();
}
