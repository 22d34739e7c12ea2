// The twenty layouts users choose from (grid cell = row): each row's picture and name resource
// and its layout code; and the new-slide dialog's choice.
#pragma once

#include "platform/win/WinDef.h"

namespace qvshow::layoutgrid {

inline constexpr int kRows = 20;
// Row 0 for a code no row has.
int RowOfCode(int code);
// -1 outside the rows.
int CodeOfRow(int row);
// 0 outside the rows.
UINT ResourceOfRow(int row);

} // namespace qvshow::layoutgrid

// CPNewSlideDlg's state: the preselected row (code 2 preselects the next layout's row 1) and the
// "show this dialog" check box. The window comes with its template (17180).
class CPNewSlideDlg {
public:
    CPNewSlideDlg(int layoutCode);
    // Mode bit 0: the layout of an existing slide changes (the code's own row).
    CPNewSlideDlg(int mode, int layoutCode);
    // A grid cell chosen (a double click also ends the dialog).
    void OnSelectCell(int cell);
    // OK: "NewSlideDlg" becomes the opposite of the check box.
    void OnOK();
    int GetLayout() const { return qvshow::layoutgrid::CodeOfRow(m_row); }

    int m_mode = 0;
    int m_row = 0;
    bool m_dontShow = false;
};
