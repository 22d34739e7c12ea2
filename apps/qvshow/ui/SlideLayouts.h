// The twenty layouts users choose from (grid cell = row): each row's picture and name resource
// and its layout code; the grid that shows them, the new-slide dialog, and the small dialogs of
// the same area: the master's placeholders and the kind of content for an object placeholder.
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
    // OK: "NewSlideDlg" becomes the opposite of the check box (not in the change mode, which
    // hides it).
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

// CPMasterLayoutDlg (template 17192): which of the master's title (check box 55048) and body
// (55049) placeholders it shows; the caller sets both before DoModal and reads them after IDOK.
class CPMasterLayoutDlg : public CXHelpDialog {
public:
    enum : UINT { IDD = 17192 };
    explicit CPMasterLayoutDlg(CWnd* parent = nullptr);
    ~CPMasterLayoutDlg() override;

    int m_title = 0;
    int m_body = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// CPSelectContentDlg (template 17191): the kind of content for an object placeholder, 0 picture,
// 1 chart, 2 embedded object, 3 page effect (radios 55042, 55043, 55044, 55075 as one group; the
// pictures 55045, 55046, 55047, 55076 beside them choose too). The page-effect choice is hidden.
// A double click on a radio ends the dialog as OK.
class CPSelectContentDlg : public CXHelpDialog {
public:
    enum : UINT { IDD = 17191 };
    explicit CPSelectContentDlg(CWnd* parent = nullptr);
    ~CPSelectContentDlg() override;

    int m_choice = 0;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* pDX) override;
};
