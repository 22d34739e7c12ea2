// The twenty layouts users choose from (grid cell = row): each row's picture and name resource
// and its layout code; the grid that shows them and the new-slide dialog.
#pragma once

#include "libs/qvctrls/grid/StaticGrid.h"
#include "platform/win/WinDef.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

namespace qvshow::layoutgrid {

inline constexpr int kRows = 20;
// Row 0 for a code no row has.
int RowOfCode(int code);
// -1 outside the rows.
int CodeOfRow(int row);
// 0 outside the rows.
UINT ResourceOfRow(int row);

} // namespace qvshow::layoutgrid

// The layout thumbnails in a grid: cell n shows row n's picture, the selected one framed.
class CPSlidesGrid : public CStaticGrid {
public:
    CPSlidesGrid();
    ~CPSlidesGrid() override;
    // The grid in place of the dialog's (hidden) placeholder control, window id 10023, cells
    // 59 x 52 with the given gaps; FALSE when the placeholder is missing.
    BOOL CreateOver(CWnd* dialog, int placeholder, int columns, int rows, int gap, int selected);

protected:
    // Cells 0-19; others draw nothing. A missing picture leaves the cell filled.
    void DrawCell(CDC* pDC, int index, const CRect& rect) override;
};

// CPNewSlideDlg (template 17180): the layout grid, the preselected row (code 2 preselects the
// next layout's row 1) and the "don't show this dialog" check box 55000.
class CPNewSlideDlg : public CXHelpDialog {
public:
    enum : UINT { IDD = 17180 };
    explicit CPNewSlideDlg(int layoutCode, CWnd* parent = nullptr);
    // Mode bit 0: the layout of an existing slide changes (the code's own row).
    CPNewSlideDlg(int mode, int layoutCode, CWnd* parent = nullptr);
    ~CPNewSlideDlg() override;
    // A grid cell chosen (a double click also ends the dialog); other cells are ignored.
    void OnSelectCell(int cell);
    // OK: "NewSlideDlg" becomes the opposite of the check box.
    void OnOK() override;
    int GetLayout() const { return qvshow::layoutgrid::CodeOfRow(m_row); }
    CPSlidesGrid& GetGrid() { return m_grid; }

    int m_mode = 0;
    int m_row = 0;
    bool m_dontShow = false;

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowName();
    CPSlidesGrid m_grid;
};
