#include "apps/qvcalc/views/GridTools.h"

#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/views/GridView.h"
#include "platform/win/WinBase.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <cstdlib>

CSGridTool::~CSGridTool() = default;

// ---- resizing at header borders ----

BOOL CSResizeTool::HitTest(UINT, POINT pt, int kind)
{
    if (kind != 0 && kind != 1 && kind != 3)
        return FALSE;
    CSGridView& v = *m_pView;
    const POINT grid{v.LogicalToDeviceX(v.GetGridOffset().x), v.LogicalToDeviceY(v.GetGridOffset().y)};
    const POINT area{v.LogicalToDeviceX(v.GetAreaOrigin().x), v.LogicalToDeviceY(v.GetAreaOrigin().y)};
    const bool inBand = m_rows ? (pt.x >= grid.x && pt.x < area.x && pt.y >= area.y)
                               : (pt.y >= grid.y && pt.y < area.y && pt.x >= area.x);
    if (!inBand)
        return FALSE;
    // The border nearest the point within 2 pixels; the line before it is resized.
    for (WORD pane : v.Panes()) {
        if (m_rows ? (pane & 0xFF) != 0 : (pane >> 8) != 0)
            continue;
        const CSDataViewMap& map = m_rows ? v.PaneRowMap(pane) : v.PaneColumnMap(pane);
        for (int i = map.m_nFirst; i <= map.m_nLast; ++i) {
            int s = 0, e = 0;
            map.GetSpan(i, &s, &e);
            const int edge = m_rows ? v.PaneToClientY(e, pane) : v.PaneToClientX(e, pane);
            if (std::abs((m_rows ? pt.y : pt.x) - edge) <= 2) {
                m_index = i;
                m_start = m_rows ? v.PaneToClientY(s, pane) : v.PaneToClientX(s, pane);
                m_size = edge - m_start;
                return TRUE;
            }
        }
    }
    return FALSE;
}

BOOL CSResizeTool::OnLButtonDown(UINT, POINT)
{
    m_nDragState = 1;
    m_pView->SetCapture();
    return TRUE;
}

void CSResizeTool::OnMouseMove(UINT, POINT pt)
{
    if (m_nDragState)
        m_size = std::max(0, int((m_rows ? pt.y : pt.x) - m_start));
}

BOOL CSResizeTool::OnLButtonUp(UINT, POINT pt)
{
    OnMouseMove(0, pt);
    m_nDragState = 0;
    ReleaseCapture();
    CSDoc* sheet = m_pView->GetActiveSheet();
    if (sheet && m_index >= 0) {
        const int size = MulDiv(m_size, 96, m_rows ? m_pView->GetScaleY() : m_pView->GetScaleX());
        if (m_rows) {
            sheet->SetRowHeight(m_index, size);
            m_pView->RecalcRowMaps();
        } else {
            sheet->SetColumnWidth(m_index, size);
            m_pView->RecalcColumnMaps();
        }
        m_pView->Invalidate(TRUE);
    }
    return TRUE;
}

// ---- selection ----

BOOL CSGridSelTool::HitTest(UINT, POINT pt, int)
{
    CSGridView& v = *m_pView;
    RECT grid = v.GetGridRect();
    RECT client;
    v.GetClientRect(&client);
    grid.right = std::max(grid.right, client.right);
    grid.bottom = std::max(grid.bottom, client.bottom);
    if (pt.x < grid.left || pt.y < grid.top || pt.x >= grid.right || pt.y >= grid.bottom)
        return FALSE;
    const POINT area{v.LogicalToDeviceX(v.GetAreaOrigin().x), v.LogicalToDeviceY(v.GetAreaOrigin().y)};
    const bool colHeader = pt.y < area.y, rowHeader = pt.x < area.x;
    m_kind = colHeader && rowHeader ? 3 : colHeader ? 1 : rowHeader ? 2 : 0;
    return TRUE;
}

namespace {

POINT ClampedCell(CSGridView& v, POINT pt)
{
    POINT cell = v.CellAtClientPoint(pt);
    if (const CSDoc* sheet = v.GetActiveSheet()) {
        int c = cell.x, r = cell.y;
        sheet->ClampPoint(c, r);
        cell = POINT{c, r};
    }
    return cell;
}

} // namespace

BOOL CSGridSelTool::OnLButtonDown(UINT flags, POINT pt)
{
    CSGridView& v = *m_pView;
    CSDoc* sheet = v.GetActiveSheet();
    if (!sheet)
        return FALSE;
    const int lastCol = sheet->GetLastColumn(), lastRow = sheet->GetLastRow();
    const POINT cell = ClampedCell(v, pt);
    RECT range{cell.x, cell.y, cell.x, cell.y};
    POINT active = cell;
    switch (m_kind) {
    case 1:
        range = RECT{cell.x, 0, cell.x, lastRow};
        active = POINT{cell.x, v.RowMap().m_nFirst};
        break;
    case 2:
        range = RECT{0, cell.y, lastCol, cell.y};
        active = POINT{v.ColumnMap().m_nFirst, cell.y};
        break;
    case 3:
        range = RECT{0, 0, lastCol, lastRow};
        active = POINT{0, 0};
        break;
    default:
        break;
    }
    if ((flags & MK_SHIFT) && !v.GetRangeList().empty()) {
        // The anchor stays; the second corner follows the press.
        RECT cur = v.GetRangeList().back().range;
        cur.right = m_kind == 2 ? lastCol : range.right;
        cur.bottom = m_kind == 1 ? lastRow : range.bottom;
        if (m_kind == 1)
            cur.top = 0;
        if (m_kind == 2)
            cur.left = 0;
        v.SetCurrentRange(cur, v.GetActiveCell());
    } else if (flags & MK_CONTROL) {
        v.AddRange(range, active);
    } else if (m_kind == 0) {
        v.SetCurrentRange(range, active);
        v.SelectRange(range);
        v.SetActiveCell(active);
        // A drag starts from the pressed cell as anchor, kept as stored.
        v.SetCurrentRange(v.GetSelectionRange(), active);
    } else {
        v.SelectRangeWithActive(range, active);
    }
    m_last = pt;
    m_nDragState = 1;
    v.SetCapture();
    v.Invalidate(TRUE);
    return TRUE;
}

BOOL CSGridSelTool::OnRButtonDown(UINT, POINT pt)
{
    // A right press inside the selection keeps it; elsewhere it selects the cell.
    CSGridView& v = *m_pView;
    const POINT cell = ClampedCell(v, pt);
    if (!v.IsCellSelected(cell.x, cell.y))
        v.MoveToCell(cell);
    v.Invalidate(TRUE);
    return FALSE;
}

void CSGridSelTool::DragTo(POINT pt)
{
    CSGridView& v = *m_pView;
    CSDoc* sheet = v.GetActiveSheet();
    if (!sheet || v.GetRangeList().empty())
        return;
    const POINT cell = ClampedCell(v, pt);
    RECT cur = v.GetRangeList().back().range;
    if (m_kind != 2)
        cur.right = cell.x;
    if (m_kind != 1)
        cur.bottom = cell.y;
    if (m_kind == 3)
        return;
    v.SetCurrentRange(cur, v.GetActiveCell());
    v.Invalidate(TRUE);
}

void CSGridSelTool::OnMouseMove(UINT, POINT pt)
{
    if (!m_nDragState)
        return;
    m_last = pt;
    if (m_kind == 0)
        m_pView->AutoScroll(pt);
    DragTo(pt);
}

BOOL CSGridSelTool::OnLButtonUp(UINT, POINT pt)
{
    if (m_nDragState)
        DragTo(pt);
    m_nDragState = 0;
    ReleaseCapture();
    return TRUE;
}

void CSGridSelTool::OnTimer(UINT_PTR id)
{
    if (id != CSTIMER_AUTOSCROLL || !m_nDragState)
        return;
    m_pView->AutoScroll(m_last);
    DragTo(m_last);
}

void CSGridSelTool::MoveSelection(int column, int row, int mode)
{
    CSGridView& v = *m_pView;
    if (mode == 1 && !v.GetRangeList().empty()) {
        RECT cur = v.GetRangeList().back().range;
        cur.right = column;
        cur.bottom = row;
        v.SetCurrentRange(cur, v.GetActiveCell());
    } else {
        v.MoveToCell(POINT{column, row});
    }
    v.Invalidate(TRUE);
}

void CSGridSelTool::SelectRangeWithActiveCell(const RECT& range, POINT active)
{
    m_pView->SetCurrentRange(range, active);
    m_pView->Invalidate(TRUE);
}

void CSPanTool::OnTimer(UINT_PTR id)
{
    if (id != CSTIMER_AUTOSCROLL)
        return;
    POINT pt{0, 0};
    GetCursorPos(&pt);
    if (HWND host = m_pView->GetHostWindow())
        ScreenToClient(host, &pt);
    m_pView->AutoScroll(pt);
}
