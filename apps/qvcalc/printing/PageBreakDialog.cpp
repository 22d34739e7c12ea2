/*
 * Lets the user set or clear a manual row break and column break for one cell. LoadPageBreaks must
 * fill the dialog before it is shown, because OnInitDialog copies the two fields into the check
 * boxes. OnOK copies them back, and ApplyPageBreaks then writes the answer to the sheet.
 */
#include "apps/qvcalc/printing/PageBreakDialog.h"

#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/printing/Repaginator.h"
#include "platform/mfcui/DialogControls.h"

CSPageBreakDialog::CSPageBreakDialog(CWnd* parent) : CXHelpDialog(CSIDD_PAGE_BREAK, parent) {}

BOOL CSPageBreakDialog::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    CheckDlgButton(CSIDC_BREAK_ROW, rowBreak ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(CSIDC_BREAK_COLUMN, columnBreak ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CSPageBreakDialog::OnOK()
{
    // The fields change here alone, so a cancelled dialog still holds the loaded values.
    rowBreak = IsDlgButtonChecked(CSIDC_BREAK_ROW) == BST_CHECKED;
    columnBreak = IsDlgButtonChecked(CSIDC_BREAK_COLUMN) == BST_CHECKED;
    CXHelpDialog::OnOK();
}

void LoadPageBreaks(const CSDoc& sheet, int column, int row, CSPageBreakDialog& dialog)
{
    dialog.rowBreak = sheet.GetRowPageBreak(row) != 0;
    dialog.columnBreak = sheet.GetColumnPageBreak(column) != 0;
}

void ApplyPageBreaks(CSDoc& sheet, int column, int row, int rowBreak, int columnBreak)
{
    const bool rowWas = sheet.GetRowPageBreak(row) != 0, columnWas = sheet.GetColumnPageBreak(column) != 0;
    // Both sides are compared as truth values; an unchanged answer costs no repagination.
    if (rowWas == (rowBreak != 0) && columnWas == (columnBreak != 0))
        return;
    CSRepaginator& pages = sheet.GetRepaginator();
    // The records keep the sheet's own breaks (the pagination follows them); print areas keep
    // theirs in the pagination.
    sheet.SetRowPageBreak(row, rowBreak != 0);
    sheet.SetColumnPageBreak(column, columnBreak != 0);
    if (pages.AreAreasInForce()) {
        if (columnBreak)
            pages.AddManualColumnBreakAt(column, row);
        else
            pages.RemoveManualColumnBreakAt(column, row);
        if (rowBreak)
            pages.AddManualRowBreakAt(column, row);
        else
            pages.RemoveManualRowBreakAt(column, row);
    }
    // Comes last so that the recomputation sees the new records and the print areas' changed
    // manual breaks.
    sheet.RecomputeAllBreaks();
}
