/*
 * Implements a grid window that owns its cells, paints them and lets the user select, edit, copy
 * and paste. Rows hold the cells, while the width and height vectors run parallel to them and also
 * give the counts, so changes of structure must keep them in step. Such changes first end any
 * edit, then repair the fixed counts, focus and selection, and last recompute the scroll ranges.
 * User edits pass through notifications to the owner window; the plain setters bypass them. An
 * in-place editor reports its end by a posted message, which leads back to EndEditing.
 */
#include "support/gridctrl/GridCtrl.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/Clipboard.h"
#include "platform/win/GlobalMemory.h"

#include <algorithm>
#include <string>

namespace {

// Posted by the in-place edit to its grid: wParam nonzero cancels.
constexpr UINT kEndInPlaceEdit = WM_APP + 0x3A1;

// The in-place editor: Enter keeps, Escape cancels, losing the focus keeps.
class CGridInPlaceEdit : public CEdit {
public:
    explicit CGridInPlaceEdit(HWND grid) : m_grid(grid) {}
    ~CGridInPlaceEdit() override = default;

    // Enter and Tab keep the text, Escape drops it. These keys are not passed on to the edit
    // control.
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        if (nChar == VK_RETURN || nChar == VK_ESCAPE || nChar == VK_TAB) {
            End(nChar == VK_ESCAPE);
            return;
        }
        CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
    }
    // The key press that ended the edit still produces a character message; it is swallowed here
    // so that the edit control does not act on it.
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
    {
        if (nChar == VK_RETURN || nChar == VK_ESCAPE || nChar == VK_TAB)
            return;
        CEdit::OnChar(nChar, nRepCnt, nFlags);
    }
    // Losing the focus after Enter or Escape changes nothing, because End acts just once.
    afx_msg void OnKillFocus(CWnd* pNewWnd)
    {
        CEdit::OnKillFocus(pNewWnd);
        End(FALSE);
    }
    // Without this a dialog would take Enter, Escape and Tab for itself before they reach the
    // editor.
    afx_msg UINT OnGetDlgCode() { return DLGC_WANTALLKEYS; }

private:
    // Posted and not sent, because the grid answers by destroying this editor, whose own handler
    // is still running. The flag lets the first reason win: after Escape, the loss of focus that
    // follows cannot post a second message that keeps the text.
    void End(BOOL cancel)
    {
        if (!m_ended && IsWindow(m_grid))
            ::PostMessageW(m_grid, kEndInPlaceEdit, WPARAM(cancel), 0);
        m_ended = true;
    }
    HWND m_grid;
    bool m_ended = false;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CGridInPlaceEdit, CEdit)
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_KILLFOCUS()
    ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

} // namespace

IMPLEMENT_DYNCREATE(CGridCtrl, CWnd)

BEGIN_MESSAGE_MAP(CGridCtrl, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_GETDLGCODE()
    ON_MESSAGE(kEndInPlaceEdit, &CGridCtrl::OnEndInPlaceEdit)
END_MESSAGE_MAP()

CGridCtrl::CGridCtrl(int nRows, int nCols, int nFixedRows, int nFixedCols) : m_gridLineColour(RGB(192, 192, 192))
{
    // Index 0 is the ordinary cell and keeps the window colour; 1 is a fixed row, 2 a fixed column
    // and 3 the corner of both.
    for (int i = 1; i < 4; ++i)
        m_defaults[i].SetBackClr(GetSysColor(COLOR_BTNFACE));
    // The counts come before the fixed counts, which can enlarge the grid: 2 rows with 3 fixed
    // ones end as 3 rows. The other way round, SetRowCount would cut the fixed rows back to 2.
    SetRowCount(nRows);
    SetColumnCount(nCols);
    SetFixedRowCount(nFixedRows);
    SetFixedColumnCount(nFixedCols);
}

CGridCtrl::~CGridCtrl()
{
    // The editor is a child of this window, so it goes first. Resetting it directly, without
    // EndEditing, sends the owner no end notification.
    m_edit.reset();
    DestroyWindow();
}

BOOL CGridCtrl::RegisterWindowClass(HINSTANCE module)
{
    WNDCLASSW existing{};
    // Registering a class name twice fails, so a class that is already there counts as success.
    if (GetClassInfoW(module, GRIDCTRL_CLASSNAME, &existing))
        return TRUE;
    WNDCLASSW wc{};
    // CS_DBLCLKS is needed for double clicks to arrive at all, and the redraw styles repaint the
    // whole grid when its size changes.
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
    wc.lpfnWndProc = ::DefWindowProcW; // MFC subclasses it when an object takes the window
    wc.hInstance = module;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = GRIDCTRL_CLASSNAME;
    return RegisterClassW(&wc) != 0;
}

BOOL CGridCtrl::Create(const RECT& rect, CWnd* parent, UINT nID, DWORD dwStyle)
{
    if (!RegisterWindowClass(nullptr))
        return FALSE;
    if (!CWnd::Create(GRIDCTRL_CLASSNAME, nullptr, dwStyle, rect, parent, nID))
        return FALSE;
    // Calls made before the window existed returned at once, so the ranges are set here for the
    // first time.
    ResetScrollBars();
    return TRUE;
}

// ---- size ----

BOOL CGridCtrl::SetRowCount(int nRows)
{
    if (nRows < 0)
        return FALSE;
    // Ended while the old cells still exist, since the edited one may be about to go.
    EndEditing(TRUE);
    const size_t cols = m_colWidths.size();
    m_rows.resize(size_t(nRows));
    // Rows that stay keep their height; just the added ones get the default.
    m_rowHeights.resize(size_t(nRows), m_defaults[0].GetHeight());
    for (Row& r : m_rows)
        while (r.size() < cols)
            r.push_back(std::make_unique<CGridCell>());
    m_fixedRows = std::min(m_fixedRows, nRows);
    // A selection reaching into the removed rows is dropped whole, not trimmed.
    if (m_selection.IsValid() && m_selection.GetMaxRow() >= nRows)
        m_selection = CCellRange();
    if (m_focus.row >= nRows)
        m_focus = CCellID();
    ResetScrollBars();
    return TRUE;
}

BOOL CGridCtrl::SetColumnCount(int nCols)
{
    if (nCols < 0)
        return FALSE;
    EndEditing(TRUE);
    m_colWidths.resize(size_t(nCols), m_defaults[0].GetWidth());
    for (Row& r : m_rows) {
        // Added places start as null pointers and are filled below, because painting and the
        // setters count on a cell at every valid position. Shrinking destroys the cells beyond the
        // new count.
        r.resize(size_t(nCols));
        for (auto& c : r)
            if (!c)
                c = std::make_unique<CGridCell>();
    }
    m_fixedCols = std::min(m_fixedCols, nCols);
    if (m_selection.IsValid() && m_selection.GetMaxCol() >= nCols)
        m_selection = CCellRange();
    if (m_focus.col >= nCols)
        m_focus = CCellID();
    ResetScrollBars();
    return TRUE;
}

BOOL CGridCtrl::SetFixedRowCount(int nFixedRows)
{
    if (nFixedRows < 0)
        return FALSE;
    // Asking for more fixed rows than there are enlarges the grid instead of failing.
    if (nFixedRows > GetRowCount())
        SetRowCount(nFixedRows);
    m_fixedRows = nFixedRows;
    return TRUE;
}

// Works like SetFixedRowCount, enlarging the grid when needed.
BOOL CGridCtrl::SetFixedColumnCount(int nFixedCols)
{
    if (nFixedCols < 0)
        return FALSE;
    if (nFixedCols > GetColumnCount())
        SetColumnCount(nFixedCols);
    m_fixedCols = nFixedCols;
    return TRUE;
}

// A column outside the grid has width 0, so callers need no check of their own.
int CGridCtrl::GetColumnWidth(int nCol) const
{
    return nCol >= 0 && nCol < GetColumnCount() ? m_colWidths[size_t(nCol)] : 0;
}

// Zero is allowed and leaves the column in place without any visible width.
BOOL CGridCtrl::SetColumnWidth(int nCol, int width)
{
    if (nCol < 0 || nCol >= GetColumnCount() || width < 0)
        return FALSE;
    m_colWidths[size_t(nCol)] = width;
    ResetScrollBars();
    return TRUE;
}

int CGridCtrl::GetRowHeight(int nRow) const { return nRow >= 0 && nRow < GetRowCount() ? m_rowHeights[size_t(nRow)] : 0; }

BOOL CGridCtrl::SetRowHeight(int nRow, int height)
{
    if (nRow < 0 || nRow >= GetRowCount() || height < 0)
        return FALSE;
    m_rowHeights[size_t(nRow)] = height;
    ResetScrollBars();
    return TRUE;
}

// ---- cells ----

BOOL CGridCtrl::IsValid(int nRow, int nCol) const
{
    return nRow >= 0 && nRow < GetRowCount() && nCol >= 0 && nCol < GetColumnCount();
}

// The grid keeps ownership. The pointer lasts until the row or column of the cell is removed, so
// it should not be held across such changes.
CGridCellBase* CGridCtrl::GetCell(int nRow, int nCol) const
{
    return IsValid(nRow, nCol) ? m_rows[size_t(nRow)][size_t(nCol)].get() : nullptr;
}

// Only the fields named in the mask are written. This is a plain setter: no notification, no
// modified mark and no repaint. The state replaces the old bits as a whole, so a caller who wants
// to add one must read the state first.
BOOL CGridCtrl::SetItem(const GV_ITEM* pItem)
{
    CGridCellBase* cell = pItem ? GetCell(pItem->row, pItem->col) : nullptr;
    if (cell == nullptr)
        return FALSE;
    if (pItem->mask & GVIF_TEXT)
        cell->SetText(pItem->strText);
    if (pItem->mask & GVIF_PARAM)
        cell->SetData(pItem->lParam);
    if (pItem->mask & GVIF_STATE)
        cell->SetState(pItem->nState);
    if (pItem->mask & GVIF_FORMAT)
        cell->SetFormat(pItem->nFormat);
    if (pItem->mask & GVIF_BKCLR)
        cell->SetBackClr(pItem->crBkClr);
    if (pItem->mask & GVIF_FGCLR)
        cell->SetTextClr(pItem->crFgClr);
    return TRUE;
}

// Fills just the fields in the mask and leaves the others as they were. The state is the stored
// one, without the selection and focus bits that GetItemState adds.
BOOL CGridCtrl::GetItem(GV_ITEM* pItem) const
{
    const CGridCellBase* cell = pItem ? GetCell(pItem->row, pItem->col) : nullptr;
    if (cell == nullptr)
        return FALSE;
    if (pItem->mask & GVIF_TEXT)
        pItem->strText = cell->GetText();
    if (pItem->mask & GVIF_PARAM)
        pItem->lParam = cell->GetData();
    if (pItem->mask & GVIF_STATE)
        pItem->nState = cell->GetState();
    if (pItem->mask & GVIF_FORMAT)
        pItem->nFormat = cell->GetFormat();
    if (pItem->mask & GVIF_BKCLR)
        pItem->crBkClr = cell->GetBackClr();
    if (pItem->mask & GVIF_FGCLR)
        pItem->crFgClr = cell->GetTextClr();
    return TRUE;
}

// Changes the text silently; ChangeCellText is the way that asks the owner and marks the cell.
BOOL CGridCtrl::SetItemText(int nRow, int nCol, LPCTSTR str)
{
    CGridCellBase* cell = GetCell(nRow, nCol);
    if (!cell)
        return FALSE;
    cell->SetText(str);
    return TRUE;
}

CString CGridCtrl::GetItemText(int nRow, int nCol) const
{
    const CGridCellBase* cell = GetCell(nRow, nCol);
    return cell ? cell->GetText() : CString();
}

BOOL CGridCtrl::SetItemBkColour(int nRow, int nCol, COLORREF cr)
{
    CGridCellBase* cell = GetCell(nRow, nCol);
    if (!cell)
        return FALSE;
    cell->SetBackClr(cr);
    return TRUE;
}

BOOL CGridCtrl::SetItemFgColour(int nRow, int nCol, COLORREF cr)
{
    CGridCellBase* cell = GetCell(nRow, nCol);
    if (!cell)
        return FALSE;
    cell->SetTextClr(cr);
    return TRUE;
}

// CLR_DEFAULT is the answer both for a cell without a colour of its own and for a position outside
// the grid.
COLORREF CGridCtrl::GetItemBkColour(int nRow, int nCol) const
{
    const CGridCellBase* cell = GetCell(nRow, nCol);
    return cell ? cell->GetBackClr() : CLR_DEFAULT;
}

COLORREF CGridCtrl::GetItemFgColour(int nRow, int nCol) const
{
    const CGridCellBase* cell = GetCell(nRow, nCol);
    return cell ? cell->GetTextClr() : CLR_DEFAULT;
}

// Overwrites all stored bits, including GVIS_READONLY and GVIS_MODIFIED.
BOOL CGridCtrl::SetItemState(int nRow, int nCol, UINT state)
{
    CGridCellBase* cell = GetCell(nRow, nCol);
    if (!cell)
        return FALSE;
    cell->SetState(state);
    return TRUE;
}

// Selection and focus live in the grid, not in the cells, so their bits are added on reading. A
// read-only cell (0x0008) that is selected (0x0002) and focused (0x0001) gives 0x000B.
UINT CGridCtrl::GetItemState(int nRow, int nCol) const
{
    const CGridCellBase* cell = GetCell(nRow, nCol);
    UINT state = cell ? cell->GetState() : 0;
    if (cell && IsCellSelected(nRow, nCol))
        state |= GVIS_SELECTED;
    if (cell && m_focus == CCellID(nRow, nCol))
        state |= GVIS_FOCUSED;
    return state;
}

BOOL CGridCtrl::SetItemFormat(int nRow, int nCol, UINT nFormat)
{
    CGridCellBase* cell = GetCell(nRow, nCol);
    if (!cell)
        return FALSE;
    cell->SetFormat(nFormat);
    return TRUE;
}

// With a negative row or column the answer is the flag of the whole grid.
BOOL CGridCtrl::GetModified(int nRow, int nCol) const
{
    if (nRow >= 0 && nCol >= 0) {
        const CGridCellBase* cell = GetCell(nRow, nCol);
        return cell && (cell->GetState() & GVIS_MODIFIED);
    }
    return m_modified;
}

// Marking a cell also marks the grid, but clearing one cell leaves the grid's flag, as others may
// still be changed. Without a cell, setting touches the grid's flag alone, while clearing resets
// the cells too.
void CGridCtrl::SetModified(BOOL bModified, int nRow, int nCol)
{
    if (nRow >= 0 && nCol >= 0) {
        if (CGridCellBase* cell = GetCell(nRow, nCol)) {
            cell->SetState(bModified ? cell->GetState() | GVIS_MODIFIED : cell->GetState() & ~DWORD(GVIS_MODIFIED));
            if (bModified)
                m_modified = TRUE;
        }
        return;
    }
    m_modified = bModified;
    if (!bModified)
        for (Row& r : m_rows)
            for (auto& c : r)
                c->SetState(c->GetState() & ~DWORD(GVIS_MODIFIED));
}

// The caller gets the grid's own object, so changes to it apply to cells of that kind still at
// CLR_DEFAULT. A fixed row and column together give index 1 + 2 = 3.
CGridDefaultCell* CGridCtrl::GetDefaultCell(BOOL bFixedRow, BOOL bFixedCol)
{
    return &m_defaults[(bFixedRow ? 1 : 0) + (bFixedCol ? 2 : 0)];
}

// ---- rows and columns ----

int CGridCtrl::InsertRow(LPCTSTR strHeading, int nRow)
{
    // The heading goes into the first cell, so a grid without columns cannot take a row. Here -1
    // means at the end.
    if (nRow < -1 || nRow > GetRowCount() || GetColumnCount() == 0)
        return -1;
    EndEditing(TRUE);
    const int at = nRow < 0 ? GetRowCount() : nRow;
    Row row;
    for (int c = 0; c < GetColumnCount(); ++c)
        row.push_back(std::make_unique<CGridCell>());
    row[0]->SetText(strHeading);
    m_rows.insert(m_rows.begin() + at, std::move(row));
    m_rowHeights.insert(m_rowHeights.begin() + at, m_defaults[0].GetHeight());
    // The focus stays on the same cell: inserting at 2 moves a focus in row 3 to row 4.
    if (m_focus.IsValid() && m_focus.row >= at)
        ++m_focus.row;
    // The selection is not shifted along but dropped.
    m_selection = CCellRange();
    ResetScrollBars();
    return at;
}

int CGridCtrl::InsertColumn(LPCTSTR strHeading, UINT nFormat, int nColumn)
{
    if (nColumn < -1 || nColumn > GetColumnCount())
        return -1;
    EndEditing(TRUE);
    const int at = nColumn < 0 ? GetColumnCount() : nColumn;
    if (m_rows.empty()) {
        // A column heading needs a row to live in.
        m_rows.emplace_back();
        m_rowHeights.push_back(m_defaults[0].GetHeight());
        // The new row first gets cells for the columns there are, so that the insertion position
        // below lies within it.
        for (int c = 0; c < GetColumnCount(); ++c)
            m_rows[0].push_back(std::make_unique<CGridCell>());
    }
    for (Row& r : m_rows) {
        auto cell = std::make_unique<CGridCell>();
        cell->SetFormat(nFormat);
        r.insert(r.begin() + at, std::move(cell));
    }
    // The heading is the text of row 0, whether or not that row is fixed.
    m_rows[0][size_t(at)]->SetText(strHeading);
    m_colWidths.insert(m_colWidths.begin() + at, m_defaults[0].GetWidth());
    if (m_focus.IsValid() && m_focus.col >= at)
        ++m_focus.col;
    m_selection = CCellRange();
    ResetScrollBars();
    return at;
}

BOOL CGridCtrl::DeleteRow(int nRow)
{
    if (nRow < 0 || nRow >= GetRowCount())
        return FALSE;
    EndEditing(TRUE);
    m_rows.erase(m_rows.begin() + nRow);
    m_rowHeights.erase(m_rowHeights.begin() + nRow);
    // Taking away a fixed row lowers the fixed count, or the next row would move up and become a
    // heading.
    if (nRow < m_fixedRows)
        --m_fixedRows;
    // Deleting row 2 clears a focus in that row and moves a focus in row 5 to row 4.
    if (m_focus.row == nRow)
        m_focus = CCellID();
    else if (m_focus.row > nRow)
        --m_focus.row;
    m_selection = CCellRange();
    ResetScrollBars();
    return TRUE;
}

// Mirrors DeleteRow. The rows remain even when the last column goes, then without cells.
BOOL CGridCtrl::DeleteColumn(int nColumn)
{
    if (nColumn < 0 || nColumn >= GetColumnCount())
        return FALSE;
    EndEditing(TRUE);
    for (Row& r : m_rows)
        r.erase(r.begin() + nColumn);
    m_colWidths.erase(m_colWidths.begin() + nColumn);
    if (nColumn < m_fixedCols)
        --m_fixedCols;
    if (m_focus.col == nColumn)
        m_focus = CCellID();
    else if (m_focus.col > nColumn)
        --m_focus.col;
    m_selection = CCellRange();
    ResetScrollBars();
    return TRUE;
}

// Removes the columns and fixed counts as well as the rows, so columns must be added again before
// InsertRow can work.
BOOL CGridCtrl::DeleteAllItems()
{
    EndEditing(TRUE);
    m_rows.clear();
    m_rowHeights.clear();
    m_colWidths.clear();
    m_fixedRows = m_fixedCols = 0;
    m_selection = CCellRange();
    m_focus = CCellID();
    ResetScrollBars();
    return TRUE;
}

// ---- selection and focus ----

CCellRange CGridCtrl::GetSelectedCellRange() const { return m_selection; }

void CGridCtrl::SetSelectedRange(int nMinRow, int nMinCol, int nMaxRow, int nMaxCol, BOOL bForceRepaint, BOOL)
{
    // A range that does not fit the grid clears the selection; it is not cut down to size. Callers
    // use this to deselect.
    CCellRange range(nMinRow, nMinCol, nMaxRow, nMaxCol);
    if (range.IsValid() && IsValid(nMaxRow, nMaxCol))
        m_selection = range;
    else
        m_selection = CCellRange();
    if (bForceRepaint && m_hWnd && m_allowDraw)
        Invalidate();
}

void CGridCtrl::SetSelectedRange(const CCellRange& range, BOOL bForceRepaint, BOOL bSelectCells)
{
    SetSelectedRange(range.GetMinRow(), range.GetMinCol(), range.GetMaxRow(), range.GetMaxCol(), bForceRepaint,
                     bSelectCells);
}

BOOL CGridCtrl::IsCellSelected(int nRow, int nCol) const { return m_selection.InRange(nRow, nCol); }

int CGridCtrl::GetSelectedCount() const { return m_selection.Count(); }

// Moves the grid's focus cell, not the keyboard focus. A position outside the grid clears it, and
// the previous cell is returned.
CCellID CGridCtrl::SetFocusCell(int nRow, int nCol)
{
    CCellID old = m_focus;
    m_focus = IsValid(nRow, nCol) ? CCellID(nRow, nCol) : CCellID();
    if (m_hWnd && m_allowDraw && old != m_focus)
        Invalidate();
    return old;
}

// ---- geometry ----

int CGridCtrl::ColumnLeft(int nCol) const
{
    int x = 0;
    for (int c = 0; c < nCol; ++c)
        x += m_colWidths[size_t(c)];
    // Fixed columns stay put and the others shift by the scroll position. With widths of 60, one
    // fixed column and a position of 30, column 2 starts at 120 - 30 = 90.
    if (nCol >= m_fixedCols && m_hWnd)
        x -= const_cast<CGridCtrl*>(this)->GetScrollPos(SB_HORZ);
    return x;
}

// The vertical counterpart of ColumnLeft, with the fixed rows staying in place.
int CGridCtrl::RowTop(int nRow) const
{
    int y = 0;
    for (int r = 0; r < nRow; ++r)
        y += m_rowHeights[size_t(r)];
    if (nRow >= m_fixedRows && m_hWnd)
        y -= const_cast<CGridCtrl*>(this)->GetScrollPos(SB_VERT);
    return y;
}

BOOL CGridCtrl::GetCellOrigin(int nRow, int nCol, LPPOINT p) const
{
    if (!IsValid(nRow, nCol) || p == nullptr)
        return FALSE;
    p->x = ColumnLeft(nCol);
    p->y = RowTop(nRow);
    return TRUE;
}

// In client coordinates, so a scrolled cell may lie partly or wholly outside the window. Right and
// bottom are exclusive, and neighbours share no pixel.
BOOL CGridCtrl::GetCellRect(int nRow, int nCol, LPRECT pRect) const
{
    POINT p;
    if (pRect == nullptr || !GetCellOrigin(nRow, nCol, &p))
        return FALSE;
    *pRect = RECT{p.x, p.y, p.x + GetColumnWidth(nCol), p.y + GetRowHeight(nRow)};
    return TRUE;
}

// Rows and columns are tried from 0 up, so a fixed cell wins over a scrolled one whose rectangle
// reaches beneath it. A point beyond the cells gives an invalid id.
CCellID CGridCtrl::GetCellFromPt(CPoint point) const
{
    for (int r = 0; r < GetRowCount(); ++r)
        for (int c = 0; c < GetColumnCount(); ++c) {
            RECT rc;
            GetCellRect(r, c, &rc);
            if (PtInRect(&rc, point))
                return CCellID(r, c);
        }
    return CCellID();
}

void CGridCtrl::AutoSize(UINT nAutoSizeStyle)
{
    // The single steps skip the scroll bars, which are then reset once at the end.
    for (int c = 0; c < GetColumnCount(); ++c)
        AutoSizeColumn(c, nAutoSizeStyle, FALSE);
    for (int r = 0; r < GetRowCount(); ++r)
        AutoSizeRow(r, FALSE);
    ResetScrollBars();
}

namespace {
// The size of a cell's text with margins, in the window's font.
CSize textExtent(HWND hwnd, const CString& text)
{
    HDC dc = GetDC(hwnd);
    // Has to be the font OnPaint uses, or the measured sizes would not fit the drawn text.
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT r{0, 0, 0, 0};
    // Empty text is measured as a space, so that a row of empty cells still gets the height of a
    // line.
    DrawTextW(dc, text.IsEmpty() ? u" " : text.GetString(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    // Of the 8 extra pixels in width, OnPaint uses 2 on either side as a margin.
    return CSize(r.right - r.left + 8, r.bottom - r.top + 4);
}
} // namespace

BOOL CGridCtrl::AutoSizeColumn(int nCol, UINT nAutoSizeStyle, BOOL bResetScroll)
{
    if (nCol < 0 || nCol >= GetColumnCount())
        return FALSE;
    // GVS_DEFAULT stands for the style set on the grid.
    if (nAutoSizeStyle == GVS_DEFAULT)
        nAutoSizeStyle = m_autoSizeStyle;
    int width = 0;
    for (int r = 0; r < GetRowCount(); ++r) {
        const bool header = r < m_fixedRows;
        // The style says which rows count: GVS_HEADER the fixed ones, GVS_DATA the others. If none
        // counts, the width becomes 0.
        if ((header && !(nAutoSizeStyle & GVS_HEADER)) || (!header && !(nAutoSizeStyle & GVS_DATA)))
            continue;
        width = std::max(width, int(textExtent(m_hWnd, GetItemText(r, nCol)).cx));
    }
    m_colWidths[size_t(nCol)] = width;
    if (bResetScroll)
        ResetScrollBars();
    return TRUE;
}

// Takes the tallest cell of the row, fixed columns included.
BOOL CGridCtrl::AutoSizeRow(int nRow, BOOL bResetScroll)
{
    if (nRow < 0 || nRow >= GetRowCount())
        return FALSE;
    int height = 0;
    for (int c = 0; c < GetColumnCount(); ++c)
        height = std::max(height, int(textExtent(m_hWnd, GetItemText(nRow, c)).cy));
    m_rowHeights[size_t(nRow)] = height;
    if (bResetScroll)
        ResetScrollBars();
    return TRUE;
}

// While drawing is off, OnPaint draws no cells; switching it on repaints the whole window to catch
// up.
void CGridCtrl::SetRedraw(BOOL bAllowDraw, BOOL bResetScrollBars)
{
    m_allowDraw = bAllowDraw;
    if (bResetScrollBars)
        ResetScrollBars();
    if (bAllowDraw && m_hWnd)
        Invalidate();
}

void CGridCtrl::ResetScrollBars()
{
    if (!m_hWnd)
        return;
    RECT client;
    GetClientRect(&client);
    int total = 0;
    for (int w : m_colWidths)
        total += w;
    // The range is what does not fit: columns of 500 pixels in a client width of 300 give 0 to
    // 200, and at 200 the last column ends at the right edge. If all fits, the range is empty.
    SetScrollRange(SB_HORZ, 0, std::max(0, total - int(client.right)), m_allowDraw);
    total = 0;
    for (int h : m_rowHeights)
        total += h;
    SetScrollRange(SB_VERT, 0, std::max(0, total - int(client.bottom)), m_allowDraw);
}

// ---- editing ----

HWND CGridCtrl::OwnerWindow() const
{
    // An owner with a window comes first, then the parent window. The result may be null, which
    // the senders check.
    if (CWnd* owner = GetOwner(); owner && owner->m_hWnd)
        return owner->m_hWnd;
    return m_hWnd ? ::GetParent(m_hWnd) : nullptr;
}

// The message is sent and not posted, so the structure may live on the stack and the owner's
// answer comes back. The text is the one the cell has at that moment: the old one when an edit
// begins, the new one when it ends. Without an owner the result is 0, which counts as consent.
LRESULT CGridCtrl::SendCellNotify(UINT code, int nRow, int nCol)
{
    GV_DISPINFO info{};
    info.hdr.hwndFrom = m_hWnd;
    info.hdr.idFrom = UINT_PTR(GetDlgCtrlID());
    info.hdr.code = code;
    info.item.row = nRow;
    info.item.col = nCol;
    info.item.mask = GVIF_TEXT;
    info.item.strText = GetItemText(nRow, nCol);
    HWND owner = OwnerWindow();
    if (!owner)
        return 0;
    return ::SendMessageW(owner, WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
}

LRESULT CGridCtrl::SendGridNotify(UINT code, CCellID cell)
{
    NM_GRIDVIEW info{};
    info.hdr.hwndFrom = m_hWnd;
    info.hdr.idFrom = UINT_PTR(GetDlgCtrlID());
    info.hdr.code = code;
    // A click outside the cells is reported as -1, -1.
    info.iRow = cell.IsValid() ? cell.row : -1;
    info.iColumn = cell.IsValid() ? cell.col : -1;
    HWND owner = OwnerWindow();
    if (!owner)
        return 0;
    return ::SendMessageW(owner, WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
}

// The grid, the position and the cell must all allow it: fixed cells and those with GVIS_READONLY
// are not editable.
BOOL CGridCtrl::IsCellEditable(int nRow, int nCol) const
{
    const CGridCellBase* cell = GetCell(nRow, nCol);
    return m_editable && cell && nRow >= m_fixedRows && nCol >= m_fixedCols && !(cell->GetState() & GVIS_READONLY);
}

// The path for changes without an editor, used by Delete, cut and paste. The owner is asked first
// and can refuse with a nonzero answer; it is told again once the new text is in the cell.
BOOL CGridCtrl::ChangeCellText(int nRow, int nCol, const CString& text)
{
    if (!IsCellEditable(nRow, nCol))
        return FALSE;
    if (SendCellNotify(LVN_BEGINLABELEDITW, nRow, nCol) != 0)
        return FALSE; // the parent refused the change
    SetItemText(nRow, nCol, text);
    SetModified(TRUE, nRow, nCol);
    SendCellNotify(LVN_ENDLABELEDITW, nRow, nCol);
    if (m_hWnd && m_allowDraw) {
        RECT r;
        GetCellRect(nRow, nCol, &r);
        InvalidateRect(&r);
    }
    return TRUE;
}

BOOL CGridCtrl::EditCell(int nRow, int nCol, UINT nChar)
{
    if (!m_hWnd || !IsCellEditable(nRow, nCol))
        return FALSE;
    // An edit under way is stored first, so the owner sees its end before the next one begins.
    EndEditing(FALSE);
    if (SendCellNotify(LVN_BEGINLABELEDITW, nRow, nCol) != 0)
        return FALSE;
    RECT r;
    GetCellRect(nRow, nCol, &r);
    auto edit = std::make_unique<CGridInPlaceEdit>(m_hWnd);
    if (!edit->Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, r, this, 0xFFFE))
        return FALSE;
    edit->SetFont(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))), FALSE);
    // A typed character replaces the text and the caret goes behind it. Otherwise, as after F2 or
    // a double click, the old text is shown fully selected. Codes below 32 and 127 are control
    // characters.
    if (nChar >= 32 && nChar != 127) {
        WCHAR typed[2] = {WCHAR(nChar), 0};
        edit->SetWindowText(typed);
        edit->SetSel(1, 1);
    } else {
        edit->SetWindowText(GetItemText(nRow, nCol));
        edit->SetSel(0, -1);
    }
    // The members are set only once the window exists, so a failed Create leaves the grid without
    // an edit.
    m_editCell = CCellID(nRow, nCol);
    m_edit = std::move(edit);
    m_edit->SetFocus();
    return TRUE;
}

void CGridCtrl::EndEditing(BOOL bCancel)
{
    if (!m_edit)
        return;
    // Taken out of the member before anything else happens: destroying the window and notifying
    // the owner can both lead back here, and such a nested call then finds no edit. The local
    // pointer keeps the object alive past the end of its window.
    std::unique_ptr<CEdit> edit = std::move(m_edit);
    const CCellID cell = m_editCell;
    m_editCell = CCellID();
    CString text;
    // Read before the window is destroyed, as its text goes with it.
    edit->GetWindowText(text);
    edit->DestroyWindow();
    if (!IsValid(cell.row, cell.col))
        return;
    // Text that is the same as before does not mark the cell as modified.
    if (!bCancel && text != GetItemText(cell.row, cell.col)) {
        SetItemText(cell.row, cell.col, text);
        SetModified(TRUE, cell.row, cell.col);
    }
    // Sent after a cancelled edit too, so that the owner can pair it with the begin notification.
    SendCellNotify(LVN_ENDLABELEDITW, cell.row, cell.col);
    // The grid takes the focus back only if no window of the thread has it. If the user has
    // clicked into another control, that one keeps it.
    if (m_hWnd && ::GetFocus() == nullptr)
        SetFocus();
    if (m_hWnd && m_allowDraw)
        Invalidate();
}

LRESULT CGridCtrl::OnEndInPlaceEdit(WPARAM wParam, LPARAM)
{
    EndEditing(BOOL(wParam));
    return 0;
}

// ---- clipboard ----

void CGridCtrl::OnEditCopy()
{
    if (!m_selection.IsValid() || !m_hWnd)
        return;
    // Cells are joined by tabs and rows end with CR LF, so a 2 by 2 selection becomes
    // "a\tb\r\nc\td\r\n". OnEditPaste reads the same form.
    std::u16string text;
    for (int r = m_selection.GetMinRow(); r <= m_selection.GetMaxRow(); ++r) {
        for (int c = m_selection.GetMinCol(); c <= m_selection.GetMaxCol(); ++c) {
            if (c > m_selection.GetMinCol())
                text += u'\t';
            text += GetItemText(r, c).GetString();
        }
        text += u"\r\n";
    }
    if (!OpenClipboard(m_hWnd))
        return;
    EmptyClipboard();
    // One more character for the terminating zero.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    if (mem) {
        auto* p = static_cast<char16_t*>(GlobalLock(mem));
        std::char_traits<char16_t>::copy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(mem);
        // Once accepted, the memory belongs to the clipboard; it is freed here only after a
        // refusal.
        if (!SetClipboardData(CF_UNICODETEXT, mem))
            GlobalFree(mem);
    }
    CloseClipboard();
}

void CGridCtrl::OnEditCut()
{
    if (!m_editable || !m_selection.IsValid())
        return;
    OnEditCopy();
    // A copy, because the notifications sent during the loop run the owner's code, which may
    // change the selection. Empty cells are skipped and cause no notification.
    const CCellRange range = m_selection;
    for (int r = range.GetMinRow(); r <= range.GetMaxRow(); ++r)
        for (int c = range.GetMinCol(); c <= range.GetMaxCol(); ++c)
            if (!GetItemText(r, c).IsEmpty())
                ChangeCellText(r, c, CString());
}

void CGridCtrl::OnEditPaste()
{
    if (!m_editable || !m_hWnd)
        return;
    // Pasting starts at the focus cell, or at the top left of the selection if there is no focus.
    CCellID start = m_focus.IsValid() ? m_focus : CCellID(m_selection.GetMinRow(), m_selection.GetMinCol());
    if (!start.IsValid())
        return;
    std::u16string text;
    if (!OpenClipboard(m_hWnd))
        return;
    if (HANDLE mem = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const char16_t*>(GlobalLock(mem))) {
            size_t limit = GlobalSize(mem) / sizeof(char16_t);
            size_t n = 0;
            // The block's size bounds the search, so text without a terminating zero does not read
            // past the end.
            while (n < limit && p[n])
                ++n;
            text.assign(p, n);
            GlobalUnlock(mem);
        }
    }
    // Closed before the cells change, so the owner's handlers run without the clipboard held open.
    CloseClipboard();
    // Rows end with CR LF (or LF); cells are separated by tabs; a last empty row is no row.
    int r = start.row;
    size_t at = 0;
    // With the start at (1, 1), "a\tb\r\nc" puts a into (1, 1), b into (1, 2) and c into (2, 1).
    // Rows beyond the grid are dropped, as no new ones are made.
    while (at < text.size() && r < GetRowCount()) {
        size_t end = text.find(u'\n', at);
        std::u16string line = text.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at);
        if (!line.empty() && line.back() == u'\r')
            line.pop_back();
        int c = start.col;
        size_t from = 0;
        // Runs at least once, so an empty line in the middle clears the cell in the start column.
        for (;;) {
            size_t tab = line.find(u'\t', from);
            std::u16string value = line.substr(from, tab == std::u16string::npos ? std::u16string::npos : tab - from);
            // Values beyond the last column are dropped, and equal text is skipped to spare the
            // owner a notification.
            if (c < GetColumnCount() && GetItemText(r, c) != CString(value.c_str()))
                ChangeCellText(r, c, CString(value.c_str()));
            ++c;
            if (tab == std::u16string::npos)
                break;
            from = tab + 1;
        }
        ++r;
        if (end == std::u16string::npos)
            break;
        at = end + 1;
    }
}

// ---- messages ----

BOOL CGridCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CGridCtrl::OnPaint()
{
    // Made before the test below, because it marks the window as painted; without it WM_PAINT
    // would keep coming while drawing is off.
    CPaintDC dc(this);
    if (!m_allowDraw)
        return;
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetSysColor(COLOR_WINDOW));
    CFont* oldFont = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
    dc.SetBkMode(TRANSPARENT);
    CPen pen(PS_SOLID, 1, m_gridLineColour);
    CPen* oldPen = dc.SelectObject(&pen);
    for (int r = 0; r < GetRowCount(); ++r)
        for (int c = 0; c < GetColumnCount(); ++c) {
            RECT rc;
            GetCellRect(r, c, &rc);
            // Cells wholly outside the client area are skipped.
            if (rc.right <= 0 || rc.bottom <= 0 || rc.left >= client.right || rc.top >= client.bottom)
                continue;
            const CGridCellBase* cell = GetCell(r, c);
            // The same index as in GetDefaultCell.
            const CGridDefaultCell& def = m_defaults[(r < m_fixedRows ? 1 : 0) + (c < m_fixedCols ? 2 : 0)];
            COLORREF back = cell->GetBackClr() == CLR_DEFAULT ? def.GetBackClr() : cell->GetBackClr();
            COLORREF fore = cell->GetTextClr() == CLR_DEFAULT ? def.GetTextClr() : cell->GetTextClr();
            // Fixed cells keep their colours even inside the selected range.
            if (IsCellSelected(r, c) && r >= m_fixedRows && c >= m_fixedCols) {
                back = GetSysColor(COLOR_HIGHLIGHT);
                fore = GetSysColor(COLOR_HIGHLIGHTTEXT);
            }
            dc.FillSolidRect(&rc, back);
            // The lines take the last pixel row and column inside the cell, so they need no room
            // between cells.
            if (m_gridLines & GVL_HORZ) {
                dc.MoveTo(rc.left, rc.bottom - 1);
                dc.LineTo(rc.right, rc.bottom - 1);
            }
            if (m_gridLines & GVL_VERT) {
                dc.MoveTo(rc.right - 1, rc.top);
                dc.LineTo(rc.right - 1, rc.bottom);
            }
            RECT text = {rc.left + 2, rc.top, rc.right - 2, rc.bottom};
            dc.SetTextColor(fore);
            // DT_NOPREFIX shows an ampersand as it is and not as an underline.
            dc.DrawText(cell->GetText(), &text, cell->GetFormat() | DT_NOPREFIX);
            if (m_focus == CCellID(r, c))
                dc.DrawFocusRect(&rc);
        }
    // The old pen goes back before the local one is destroyed, since GDI does not delete an object
    // that is still selected.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldFont);
}

void CGridCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Stores an open edit before the click moves focus and selection.
    EndEditing(FALSE);
    SetFocus();
    CCellID cell = GetCellFromPt(point);
    if (cell.IsValid()) {
        // A heading selects its column or row without the fixed cells, if the grid allows it, and
        // leaves the focus cell alone. The corner, fixed both ways, does nothing.
        const bool fixedRow = cell.row < m_fixedRows, fixedCol = cell.col < m_fixedCols;
        if (fixedRow && m_fixedRowSelection && !fixedCol)
            SetSelectedRange(m_fixedRows, cell.col, GetRowCount() - 1, cell.col, TRUE);
        else if (fixedCol && m_fixedColumnSelection && !fixedRow)
            SetSelectedRange(cell.row, m_fixedCols, cell.row, GetColumnCount() - 1, TRUE);
        else if (!fixedRow && !fixedCol) {
            SetFocusCell(cell.row, cell.col);
            SetSelectedRange(cell.row, cell.col, cell.row, cell.col, TRUE);
        }
    }
    CWnd::OnLButtonDown(nFlags, point);
}

void CGridCtrl::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    CCellID cell = GetCellFromPt(point);
    // The owner hears of the double click before editing starts, also when it hit no cell.
    SendGridNotify(NM_DBLCLK, cell);
    if (cell.IsValid())
        EditCell(cell.row, cell.col);
    CWnd::OnLButtonDblClk(nFlags, point);
}

void CGridCtrl::OnRButtonUp(UINT nFlags, CPoint point)
{
    SendGridNotify(NM_RCLICK, GetCellFromPt(point));
    CWnd::OnRButtonUp(nFlags, point);
}

void CGridCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // A negative value means that the key is down.
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    if (ctrl && (nChar == 'C' || nChar == VK_INSERT)) {
        OnEditCopy();
        return;
    }
    if (ctrl && nChar == 'X') {
        OnEditCut();
        return;
    }
    if ((ctrl && nChar == 'V') || (nChar == VK_INSERT && GetKeyState(VK_SHIFT) < 0)) {
        OnEditPaste();
        return;
    }
    CCellID next = m_focus;
    switch (nChar) {
    case VK_DELETE:
        if (m_focus.IsValid() && !GetItemText(m_focus.row, m_focus.col).IsEmpty())
            ChangeCellText(m_focus.row, m_focus.col, CString());
        // Delete is passed on to the owner in any case, whether or not a cell was cleared.
        if (HWND owner = OwnerWindow())
            ::SendMessageW(owner, WM_KEYDOWN, VK_DELETE, 0);
        return;
    case VK_F2:
        if (m_focus.IsValid())
            EditCell(m_focus.row, m_focus.col);
        return;
    case VK_LEFT:
        // The arrows stop at the first cell that is not fixed and at the last row or column,
        // without wrapping round.
        next.col = std::max(m_fixedCols, next.col - 1);
        break;
    case VK_RIGHT:
        next.col = std::min(GetColumnCount() - 1, next.col + 1);
        break;
    case VK_UP:
        next.row = std::max(m_fixedRows, next.row - 1);
        break;
    case VK_DOWN:
        next.row = std::min(GetRowCount() - 1, next.row + 1);
        break;
    default:
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    // With no focus cell the arrows do nothing; otherwise the selection shrinks to the new cell.
    if (m_focus.IsValid() && IsValid(next.row, next.col)) {
        SetFocusCell(next.row, next.col);
        SetSelectedRange(next.row, next.col, next.row, next.col, TRUE);
    }
}

void CGridCtrl::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Keys typed ahead of the editor's focus belong to the edit under way.
    if (m_edit && m_edit->m_hWnd) {
        m_edit->SendMessage(WM_CHAR, nChar, MAKELPARAM(nRepCnt, nFlags));
        return;
    }
    // Typing opens the editor with that character. Combinations with Ctrl are left to the base
    // class.
    if (nChar >= 32 && nChar != 127 && m_focus.IsValid() && GetKeyState(VK_CONTROL) >= 0) {
        EditCell(m_focus.row, m_focus.col, nChar);
        return;
    }
    CWnd::OnChar(nChar, nRepCnt, nFlags);
}

namespace {
// Turns a scroll code into a new position in pixels, kept within the range: at 195 of 0 to 200, a
// line down gives 205 and then 200. Codes not listed leave the position as it is.
int scrolledTo(CWnd& wnd, int bar, UINT code, UINT pos)
{
    int lo = 0, hi = 0;
    wnd.GetScrollRange(bar, &lo, &hi);
    int p = wnd.GetScrollPos(bar);
    switch (code) {
    case SB_LINEUP:
        p -= 10;
        break;
    case SB_LINEDOWN:
        p += 10;
        break;
    case SB_PAGEUP:
        p -= 100;
        break;
    case SB_PAGEDOWN:
        p += 100;
        break;
    case SB_TOP:
        p = lo;
        break;
    case SB_BOTTOM:
        p = hi;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        p = int(pos);
        break;
    default:
        break;
    }
    return std::clamp(p, lo, hi);
}
} // namespace

void CGridCtrl::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // The editor sits at a fixed place in the window and would not move with its cell, so the edit
    // is stored first.
    EndEditing(FALSE);
    SetScrollPos(SB_HORZ, scrolledTo(*this, SB_HORZ, nSBCode, nPos));
    Invalidate();
    (void)pScrollBar;
    // The owner gets the scroll code alone, with 0 in place of the position.
    if (HWND owner = OwnerWindow())
        ::SendMessageW(owner, WM_HSCROLL, MAKEWPARAM(nSBCode, 0), 0);
}

// The same steps as OnHScroll for the vertical bar.
void CGridCtrl::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    EndEditing(FALSE);
    SetScrollPos(SB_VERT, scrolledTo(*this, SB_VERT, nSBCode, nPos));
    Invalidate();
    (void)pScrollBar;
    if (HWND owner = OwnerWindow())
        ::SendMessageW(owner, WM_VSCROLL, MAKEWPARAM(nSBCode, 0), 0);
}

// In a dialog the arrows and characters come to the grid, while Tab and Enter stay with the
// dialog.
UINT CGridCtrl::OnGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
