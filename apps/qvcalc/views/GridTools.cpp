#include "apps/qvcalc/views/GridTools.h"

#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "libs/qvcore/app/QVApp.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/win/Process.h"
#include "apps/qvcalc/views/GridView.h"
#include "platform/win/WinBase.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <cstdlib>

CSGridTool::~CSGridTool() = default;

// ---- resizing at header borders ----

BOOL CSResizeTool::HitTest(UINT, POINT pt, int kind)
{
    if ((kind != 0 && kind != 1 && kind != 3) || m_nDragState)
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
    m_hitKind = colHeader && rowHeader ? 3 : colHeader ? 1 : rowHeader ? 2 : 0;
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
    if (!sheet || m_nDragState)
        return FALSE;
    m_kind = m_hitKind;
    const int lastCol = sheet->GetLastColumn(), lastRow = sheet->GetLastRow();
    POINT cell = ClampedCell(v, pt);
    // A cell of a merged region stands for the region's anchor.
    for (const CSRange& m : sheet->GetMergedRegions())
        if (cell.x >= m.left && cell.x <= m.right && cell.y >= m.top && cell.y <= m.bottom) {
            cell = POINT{m.left, m.top};
            break;
        }
    RECT range{cell.x, cell.y, cell.x, cell.y};
    switch (m_kind) {
    case 1:
        range = RECT{cell.x, 0, cell.x, lastRow};
        break;
    case 2:
        range = RECT{0, cell.y, lastCol, cell.y};
        break;
    case 3:
        range = RECT{0, 0, lastCol, lastRow};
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
        v.AddRange(range, v.GetActiveCell());
    } else {
        // A new selection with its top-left cell active; a drag keeps the pressed cell as anchor.
        v.SelectRangeWithActive(range, POINT{range.left, range.top});
        if (m_kind == 0)
            v.SetCurrentRange(v.GetSelectionRange(), POINT{range.left, range.top});
    }
    m_last = pt;
    m_pressCell = cell;
    m_moved = false;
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
    if (cell.x != m_pressCell.x || cell.y != m_pressCell.y)
        m_moved = true;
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
    DragTo(pt);
    // Outside the pane the timer starts; its ticks scroll.
    if (m_kind != 3)
        m_pView->AutoScrollAxes(pt, 0);
}

BOOL CSGridSelTool::OnLButtonUp(UINT, POINT pt)
{
    const bool gesture = m_nDragState != 0;
    if (gesture)
        DragTo(pt);
    m_nDragState = 0;
    ReleaseCapture();
    // A plain click on a hyperlink cell opens it; the end of a drag never does.
    if (gesture && !m_moved && m_kind == 0)
        if (const CSDoc* sheet = m_pView->GetActiveSheet())
            if (const CSCell* cell = sheet->FindCell(WORD(m_pressCell.y), BYTE(m_pressCell.x));
                cell && cell->IsHyperLink())
                OpenHyperlink(cell->GetHyperLink(*const_cast<CSDoc*>(sheet)->ctx()));
    return TRUE;
}

namespace {

std::function<void(const std::u16string&)>& ShellOpen()
{
    static std::function<void(const std::u16string&)> open;
    return open;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

} // namespace

void CSGridSelTool::SetShellOpenForTesting(std::function<void(const std::u16string&)> open)
{
    ShellOpen() = std::move(open);
}

void CSGridSelTool::OpenHyperlink(const std::u16string& link)
{
    if (link.empty())
        return;
    auto shell = [&] {
        if (ShellOpen())
            ShellOpen()(link);
        else
            ShellExecuteW(m_pView->GetHostWindow(), u"open", link.c_str(), nullptr, nullptr, SW_SHOWDEFAULT);
    };
    for (const char16_t* web : {u"http://", u"https://", u"ftp://", u"mailto:", u"www."})
        if (StartsWithNoCase(link, web)) {
            shell();
            return;
        }
    const std::u16string question = u"Open \"" + link + u"\"?";
    if (MessageBoxW(m_pView->GetHostWindow(), question.c_str(), u"Hyperlink",
                    MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES)
        return;
    auto* app = dynamic_cast<CQVApp*>(AfxGetApp());
    if (!app || !app->OpenDocMacro(CString(link.c_str())))
        shell();
}

UINT CSGridSelTool::CursorIdAt(POINT pt)
{
    CSGridView& v = *m_pView;
    const CSDoc* sheet = v.GetActiveSheet();
    UINT id = sheet && sheet->GetZoom() <= 50 ? 10031 : 10030;
    const POINT area{v.LogicalToDeviceX(v.GetAreaOrigin().x), v.LogicalToDeviceY(v.GetAreaOrigin().y)};
    if (sheet && pt.x >= area.x && pt.y >= area.y) {
        const POINT cell = v.CellAtClientPoint(pt);
        if (const CSCell* c = sheet->FindCell(WORD(cell.y), BYTE(cell.x)); c && c->IsHyperLink())
            id = 10021;
    }
    m_nCursorId = id;
    return id;
}

UINT CSPanCursorId(POINT pt, POINT anchor)
{
    const int dx = (pt.x - anchor.x) / 20, dy = (pt.y - anchor.y) / 20;
    static const UINT ids[3][3] = {{5530, 5534, 5526}, {5529, 5531, 5533}, {5528, 5527, 5532}};
    return ids[dx < 0 ? 0 : dx == 0 ? 1 : 2][dy < 0 ? 0 : dy == 0 ? 1 : 2];
}

void CSGridSelTool::OnTimer(UINT_PTR id)
{
    if (id != CSTIMER_AUTOSCROLL || !m_nDragState)
        return;
    // Whole rows scroll only the rows, whole columns only the columns, the whole sheet nothing.
    if (m_kind == 3)
        return;
    if (m_kind == 2)
        m_pView->AutoScrollRows(m_last);
    else if (m_kind == 1)
        m_pView->AutoScrollColumns(m_last);
    else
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
