// CSPageBreakDialog: a manual row break and a column break at the active cell; and the
// command's application of the answer to the sheet.
#pragma once

#include "support/qvshare/dialogs/HelpDialogs.h"

class CSDoc;

enum : int { CSIDD_PAGE_BREAK = 11309, CSIDC_BREAK_ROW = 1128, CSIDC_BREAK_COLUMN = 1129 };

class CSPageBreakDialog : public CXHelpDialog {
public:
    explicit CSPageBreakDialog(CWnd* parent = nullptr);
    int rowBreak = 0;
    int columnBreak = 0;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

// The dialog's start values for the cell: the row's and the column's break flags.
void LoadPageBreaks(const CSDoc& sheet, int column, int row, CSPageBreakDialog& dialog);
// After OK: when a flag changed, the breaks at the cell are placed or removed (in the sheet's
// records, and in every print area that holds the cell's row or column).
void ApplyPageBreaks(CSDoc& sheet, int column, int row, int rowBreak, int columnBreak);
