#include "apps/qvcalc/datadlg/CellsDialogs.h"

#include "platform/mfcui/DialogControls.h"

CSShiftCellsDialog::CSShiftCellsDialog(bool deleting, CWnd* parent)
    : CXHelpDialog(deleting ? CSIDD_DELETE_CELLS : CSIDD_INSERT_CELLS, parent),
      m_sideways(deleting ? CSIDC_SHIFT_LEFT : CSIDC_SHIFT_RIGHT), m_vertical(deleting ? CSIDC_SHIFT_UP : CSIDC_SHIFT_DOWN)
{
}

CSShiftCellsDialog::~CSShiftCellsDialog() = default;

BOOL CSShiftCellsDialog::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    CheckDlgButton(m_sideways, shift == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(m_vertical, shift == 1 ? BST_UNCHECKED : BST_CHECKED);
    return TRUE;
}

void CSShiftCellsDialog::OnOK()
{
    shift = IsDlgButtonChecked(m_sideways) ? 1 : 0;
    CXHelpDialog::OnOK();
}

BOOL CSShiftCellsDialog::Ask(BOOL deleting, int& direction)
{
    CSShiftCellsDialog dialog(deleting != 0);
    dialog.shift = direction;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    direction = dialog.shift;
    return TRUE;
}

CSClearDialog::CSClearDialog(CWnd* parent) : CXHelpDialog(CSIDD_CLEAR, parent) {}

CSClearDialog::~CSClearDialog() = default;

BOOL CSClearDialog::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    what = 0;
    CheckDlgButton(CSIDC_CLEAR_ALL, BST_CHECKED);
    return TRUE;
}

void CSClearDialog::OnOK()
{
    static constexpr struct {
        int id;
        int bits;
    } kBits[] = {{CSIDC_CLEAR_ALL, 15}, {CSIDC_CLEAR_1, 1}, {CSIDC_CLEAR_2, 2},
                 {CSIDC_CLEAR_3, 3},    {CSIDC_CLEAR_4, 4}, {CSIDC_CLEAR_8, 8}};
    what = 0;
    for (const auto& b : kBits)
        if (IsDlgButtonChecked(b.id))
            what |= b.bits;
    CXHelpDialog::OnOK();
}
