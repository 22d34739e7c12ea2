// The MFC grid control as the dialogs use it: rows and columns of text cells with fixed
// (heading) rows and columns, colours, selection, a focus cell, in-place editing and the
// clipboard. Its window class is "MFCGridCtrl".
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/StdControls.h"
#include "support/gridctrl/GridCell.h"

#include <memory>
#include <vector>

#define GRIDCTRL_CLASSNAME u"MFCGridCtrl"

// GV_ITEM::mask
#define GVIF_TEXT 0x0001
#define GVIF_IMAGE 0x0002
#define GVIF_PARAM 0x0004
#define GVIF_STATE 0x0008
#define GVIF_BKCLR 0x0010
#define GVIF_FGCLR 0x0020
#define GVIF_FORMAT 0x0040
#define GVIF_ALL (GVIF_TEXT | GVIF_PARAM | GVIF_STATE | GVIF_BKCLR | GVIF_FGCLR | GVIF_FORMAT)

// Auto-size styles.
#define GVS_DEFAULT 0
#define GVS_HEADER 1
#define GVS_DATA 2
#define GVS_BOTH 3

// Grid lines.
#define GVL_NONE 0
#define GVL_HORZ 1
#define GVL_VERT 2
#define GVL_BOTH 3

struct GV_ITEM {
    int row = 0;
    int col = 0;
    UINT mask = 0;
    UINT nState = 0;
    UINT nFormat = 0;
    int iImage = 0;
    COLORREF crBkClr = 0;
    COLORREF crFgClr = 0;
    LPARAM lParam = 0;
    CString strText;
};

// The notifications' records: LVN_BEGINLABELEDITW and LVN_ENDLABELEDITW carry a GV_DISPINFO.
struct NM_GRIDVIEW {
    NMHDR hdr;
    int iRow;
    int iColumn;
};
struct GV_DISPINFO {
    NMHDR hdr;
    GV_ITEM item;
};

class CCellID {
public:
    CCellID(int nRow = -1, int nCol = -1) : row(nRow), col(nCol) {}
    BOOL IsValid() const { return row >= 0 && col >= 0; }
    bool operator==(const CCellID& o) const { return row == o.row && col == o.col; }
    bool operator!=(const CCellID& o) const { return !(*this == o); }
    int row;
    int col;
};

class CCellRange {
public:
    CCellRange(int minRow = -1, int minCol = -1, int maxRow = -1, int maxCol = -1)
        : m_nMinRow(minRow), m_nMinCol(minCol), m_nMaxRow(maxRow), m_nMaxCol(maxCol)
    {
    }
    BOOL IsValid() const { return m_nMinRow >= 0 && m_nMinCol >= 0 && m_nMaxRow >= m_nMinRow && m_nMaxCol >= m_nMinCol; }
    BOOL InRange(int row, int col) const
    {
        return IsValid() && row >= m_nMinRow && row <= m_nMaxRow && col >= m_nMinCol && col <= m_nMaxCol;
    }
    int GetMinRow() const { return m_nMinRow; }
    int GetMinCol() const { return m_nMinCol; }
    int GetMaxRow() const { return m_nMaxRow; }
    int GetMaxCol() const { return m_nMaxCol; }
    int Count() const { return IsValid() ? (m_nMaxRow - m_nMinRow + 1) * (m_nMaxCol - m_nMinCol + 1) : 0; }

private:
    int m_nMinRow, m_nMinCol, m_nMaxRow, m_nMaxCol;
};

class CGridCtrl : public CWnd {
    DECLARE_DYNCREATE(CGridCtrl)
public:
    CGridCtrl(int nRows = 0, int nCols = 0, int nFixedRows = 0, int nFixedCols = 0);
    ~CGridCtrl() override;

    // Registers "MFCGridCtrl" once for the process; FALSE when that fails.
    static BOOL RegisterWindowClass(HINSTANCE module = nullptr);
    BOOL Create(const RECT& rect, CWnd* parent, UINT nID, DWORD dwStyle = WS_CHILD | WS_BORDER | WS_TABSTOP | WS_VISIBLE);
    using CWnd::Create;

    // ---- size ----
    int GetRowCount() const { return int(m_rows.size()); }
    int GetColumnCount() const { return int(m_colWidths.size()); }
    int GetFixedRowCount() const { return m_fixedRows; }
    int GetFixedColumnCount() const { return m_fixedCols; }
    // Negative counts are refused; fixed counts never exceed the row or column count.
    BOOL SetRowCount(int nRows);
    BOOL SetColumnCount(int nCols);
    BOOL SetFixedRowCount(int nFixedRows);
    BOOL SetFixedColumnCount(int nFixedCols);
    int GetColumnWidth(int nCol) const;
    BOOL SetColumnWidth(int nCol, int width);
    int GetRowHeight(int nRow) const;
    BOOL SetRowHeight(int nRow, int height);

    // ---- cells ----
    BOOL IsValid(int nRow, int nCol) const;
    // The cell object; null outside the grid.
    CGridCellBase* GetCell(int nRow, int nCol) const;
    // FALSE for a cell outside the grid.
    BOOL SetItem(const GV_ITEM* pItem);
    BOOL GetItem(GV_ITEM* pItem) const;
    BOOL SetItemText(int nRow, int nCol, LPCTSTR str);
    CString GetItemText(int nRow, int nCol) const;
    BOOL SetItemBkColour(int nRow, int nCol, COLORREF cr = CLR_DEFAULT);
    BOOL SetItemFgColour(int nRow, int nCol, COLORREF cr = CLR_DEFAULT);
    COLORREF GetItemBkColour(int nRow, int nCol) const;
    COLORREF GetItemFgColour(int nRow, int nCol) const;
    BOOL SetItemState(int nRow, int nCol, UINT state);
    UINT GetItemState(int nRow, int nCol) const;
    BOOL SetItemFormat(int nRow, int nCol, UINT nFormat);
    // With row and column -1: whether any cell (or the grid itself) is modified.
    BOOL GetModified(int nRow = -1, int nCol = -1) const;
    void SetModified(BOOL bModified = TRUE, int nRow = -1, int nCol = -1);
    CGridDefaultCell* GetDefaultCell(BOOL bFixedRow, BOOL bFixedCol);

    // ---- rows and columns ----
    // Inserts before nRow (-1: at the end); the new row's first cell takes the heading. The
    // index of the new row, -1 when nRow is out of range.
    int InsertRow(LPCTSTR strHeading, int nRow = -1);
    int InsertColumn(LPCTSTR strHeading, UINT nFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE, int nColumn = -1);
    BOOL DeleteRow(int nRow);
    BOOL DeleteColumn(int nColumn);
    BOOL DeleteAllItems();

    // ---- selection and focus ----
    CCellRange GetSelectedCellRange() const;
    void SetSelectedRange(int nMinRow, int nMinCol, int nMaxRow, int nMaxCol, BOOL bForceRepaint = FALSE,
                          BOOL bSelectCells = TRUE);
    void SetSelectedRange(const CCellRange& range, BOOL bForceRepaint = FALSE, BOOL bSelectCells = TRUE);
    BOOL IsCellSelected(int nRow, int nCol) const;
    int GetSelectedCount() const;
    CCellID GetFocusCell() const { return m_focus; }
    CCellID SetFocusCell(int nRow, int nCol);

    // ---- geometry ----
    // The cell's top-left corner in client coordinates; FALSE outside the grid.
    BOOL GetCellOrigin(int nRow, int nCol, LPPOINT p) const;
    BOOL GetCellRect(int nRow, int nCol, LPRECT pRect) const;
    // The cell under a client point; (-1, -1) for none.
    CCellID GetCellFromPt(CPoint point) const;
    void AutoSize(UINT nAutoSizeStyle = GVS_DEFAULT);
    BOOL AutoSizeColumn(int nCol, UINT nAutoSizeStyle = GVS_DEFAULT, BOOL bResetScroll = TRUE);
    BOOL AutoSizeRow(int nRow, BOOL bResetScroll = TRUE);
    void SetAutoSizeStyle(UINT nStyle = GVS_BOTH) { m_autoSizeStyle = nStyle; }
    UINT GetAutoSizeStyle() const { return m_autoSizeStyle; }
    void SetRedraw(BOOL bAllowDraw, BOOL bResetScrollBars = FALSE);

    // ---- flags and looks ----
    void SetEditable(BOOL bEditable = TRUE) { m_editable = bEditable; }
    BOOL IsEditable() const { return m_editable; }
    void EnableDragAndDrop(BOOL bAllow = TRUE) { m_dragAndDrop = bAllow; }
    BOOL GetDragAndDrop() const { return m_dragAndDrop; }
    void SetFixedRowSelection(BOOL bSelect) { m_fixedRowSelection = bSelect; }
    BOOL GetFixedRowSelection() const { return m_fixedRowSelection; }
    void SetFixedColumnSelection(BOOL bSelect) { m_fixedColumnSelection = bSelect; }
    BOOL GetFixedColumnSelection() const { return m_fixedColumnSelection; }
    void SetGridLineColor(COLORREF clr) { m_gridLineColour = clr; }
    COLORREF GetGridLineColor() const { return m_gridLineColour; }
    void SetGridLines(int nWhichLines = GVL_BOTH) { m_gridLines = nWhichLines; }
    int GetGridLines() const { return m_gridLines; }

    // ---- clipboard: the selection as tab-separated rows ----
    virtual void OnEditCopy();
    virtual void OnEditCut();
    virtual void OnEditPaste();

    // ---- in-place editing ----
    // Starts editing the cell (the parent may refuse through LVN_BEGINLABELEDITW); nChar, when
    // printable, replaces the text. FALSE when the cell cannot be edited.
    virtual BOOL EditCell(int nRow, int nCol, UINT nChar = 0);
    // Ends the edit under way, keeping the text unless bCancel.
    void EndEditing(BOOL bCancel = FALSE);
    // The in-place edit window, null while no cell is edited.
    CEdit* GetInPlaceEdit() const { return m_edit.get(); }

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg UINT OnGetDlgCode();
    afx_msg LRESULT OnEndInPlaceEdit(WPARAM wParam, LPARAM lParam);

protected:
    // The window that gets the grid's notifications: its owner, else its parent.
    HWND OwnerWindow() const;
    // Sends the grid's parent a WM_NOTIFY of code with the cell; the parent's answer.
    LRESULT SendCellNotify(UINT code, int nRow, int nCol);
    // NM_RCLICK, NM_DBLCLK and the like to the owner as NM_GRIDVIEW (row and column -1 off the cells).
    LRESULT SendGridNotify(UINT code, CCellID cell);
    // Sets a cell's text as a user change: begin-edit, the text, modified, end-edit.
    BOOL ChangeCellText(int nRow, int nCol, const CString& text);
    BOOL IsCellEditable(int nRow, int nCol) const;
    void ResetScrollBars();
    int ColumnLeft(int nCol) const;
    int RowTop(int nRow) const;

    DECLARE_MESSAGE_MAP()

private:
    using Row = std::vector<std::unique_ptr<CGridCellBase>>;
    std::vector<Row> m_rows;
    std::vector<int> m_rowHeights;
    std::vector<int> m_colWidths;
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    CCellRange m_selection;
    CCellID m_focus;
    BOOL m_modified = FALSE;
    BOOL m_editable = TRUE;
    BOOL m_dragAndDrop = FALSE;
    BOOL m_fixedRowSelection = FALSE;
    BOOL m_fixedColumnSelection = FALSE;
    BOOL m_allowDraw = TRUE;
    UINT m_autoSizeStyle = GVS_BOTH;
    COLORREF m_gridLineColour;
    int m_gridLines = GVL_BOTH;
    CGridDefaultCell m_defaults[4]; // plain, fixed row, fixed column, both
    std::unique_ptr<CEdit> m_edit;
    CCellID m_editCell;
};
