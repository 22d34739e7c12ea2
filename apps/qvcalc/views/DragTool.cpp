/*
 * Moves or copies the selected block by mouse: HitTest claims a press near the selection's border,
 * Begin records the block and the grabbed cell, and TrackTo shifts an inverted frame as the
 * pointer or the autoscroll moves. No cell changes during the drag. A left release goes through
 * End to LeftDone, which has the sheet move the cells; a right release keeps the offset and the
 * waiting tool for the drop menu, and EndDrop then selects the landed block. m_nDragState (0 idle,
 * 1 left, 2 right) gates the handlers, and m_shown must match whether the frame is inverted on
 * screen.
 */
#include "apps/qvcalc/views/DragTool.h"

#include "apps/qvcalc/views/Feedback.h"

#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/views/GridView.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/Menu.h"
#include "platform/user/WinUser.h"

#include <algorithm>

namespace {

// Half-width, in sheet pixels, of the band around the block's border in which TrackTo holds the
// pointer to the block's own cells.
constexpr int kNear = 6;

// GetKeyState sets the top bit of its short while the key is down, so a held key reads as
// negative.
bool Held(int vk) { return ::GetKeyState(vk) < 0; }

// All four edges count as inside, unlike PtInRect, which leaves out the right and bottom ones.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

} // namespace

namespace {
// One drop menu at a time waits for its choice.
CSGridDDTool* g_pendingDrop = nullptr;
} // namespace

CSGridDDTool::~CSGridDDTool()
{
    // The global is a plain pointer, so a tool destroyed while its drop waits must take itself out
    // or PendingDrop would read freed memory.
    if (g_pendingDrop == this)
        g_pendingDrop = nullptr;
}

CSGridDDTool* CSGridDDTool::PendingDrop(const CSGridView& view)
{
    return g_pendingDrop && g_pendingDrop->m_pView == &view ? g_pendingDrop : nullptr;
}

// Ctrl matters in a left drag alone; a right drag leaves the choice to its menu.
UINT CSGridDDTool::CurrentCursorId() const { return m_nDragState == 1 && Held(VK_CONTROL) ? 10022 : 10023; }

BOOL CSGridDDTool::HitTest(UINT, POINT pt, int kind)
{
    if (kind != 0 && kind != 1 && kind != 2)
        return FALSE;
    CSGridView& v = *m_pView;
    if (!v.GetActiveSheet() || v.CountRanges() != 1 || m_nDragState)
        return FALSE;
    if (auto* spread = dynamic_cast<CSSpreadView*>(&v); spread && (spread->GetFrameEditMode() != 0 || spread->GetEditMode() != 0))
        return FALSE;
    const RECT range = v.GetSelectionRange();
    for (WORD pane : v.Panes()) {
        RECT clipped = range;
        if (!v.ClipRangeToPane(pane, &clipped))
            continue;
        // The whole range is measured, not its clipped part, so a pane's edge that cuts the
        // selection is not mistaken for its border.
        const RECT r = v.RangeToClientRect(range, pane);
        const RECT paneRect = v.GetPaneRect(pane);
        if (!Inside(RECT{paneRect.left, paneRect.top, paneRect.right, paneRect.bottom}, pt))
            continue;
        const RECT outer{r.left - 2, r.top - 2, r.right + 2, r.bottom + 2};
        const RECT inner{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
        const bool handle = pt.x >= r.right - 3 && pt.x <= r.right + 3 && pt.y >= r.bottom - 3 && pt.y <= r.bottom + 3;
        // With the left edge at 10, x from 8 through 13 hits: outer starts at 8 and inner excludes
        // x above 13. The square of 3 pixels around the bottom right corner is left to the fill
        // handle.
        if (Inside(outer, pt) && !(pt.x > inner.left && pt.x < inner.right && pt.y > inner.top && pt.y < inner.bottom) && !handle) {
            m_nCursorId = CurrentCursorId();
            return TRUE;
        }
    }
    return FALSE;
}

void CSGridDDTool::Begin(POINT pt, int state)
{
    CSGridView& v = *m_pView;
    m_nDragState = state;
    m_source = v.GetSelectionRange();
    m_sourceActive = v.GetActiveCell();
    m_moving = m_source;
    m_dropOffset = POINT{0, 0};
    const POINT cell = v.PointToCell(POINT{v.ClientToSheetX(pt.x), v.ClientToSheetY(pt.y)});
    // The band reaches 2 pixels outside the selection, so a press there can fall on a neighbouring
    // cell; clamping makes the grabbed cell one of the block's.
    m_grab = POINT{std::clamp(cell.x, m_source.left, m_source.right), std::clamp(cell.y, m_source.top, m_source.bottom)};
    int left = 0, right = 0, top = 0, bottom = 0, dummy = 0;
    v.GetColumnExtent(m_source.left, &left, &dummy);
    v.GetColumnExtent(m_source.right, &dummy, &right);
    v.GetRowExtent(m_source.top, &top, &dummy);
    v.GetRowExtent(m_source.bottom, &dummy, &bottom);
    // Kept in sheet pixels, as TrackTo converts the pointer too, so the band stays on the source
    // cells when the view scrolls.
    m_outer = RECT{left - kNear, top - kNear, right + kNear, bottom + kNear};
    m_inner = RECT{left + kNear, top + kNear, right - kNear, bottom - kNear};
    m_last = pt;
    v.SetCapture();
    // Draws the first frame. This is a toggle, so it relies on m_shown being false, as End leaves
    // it.
    Redraw(nullptr);
    m_nCursorId = CurrentCursorId();
}

BOOL CSGridDDTool::OnLButtonDown(UINT, POINT pt)
{
    if (m_nDragState)
        return FALSE;
    Begin(pt, 1);
    return TRUE;
}

BOOL CSGridDDTool::OnRButtonDown(UINT, POINT pt)
{
    if (m_nDragState)
        return FALSE;
    Begin(pt, 2);
    return TRUE;
}

// Shifts the block by the cells between the last grabbed cell and the one under the pointer. With
// columns 2 to 4 grabbed at 3, a pointer on column 5 gives 4 to 6 and the grab becomes 5.
void CSGridDDTool::TrackTo(POINT pt)
{
    CSGridView& v = *m_pView;
    CSDoc* sheet = v.GetActiveSheet();
    if (!sheet)
        return;
    const POINT at{v.ClientToSheetX(pt.x), v.ClientToSheetY(pt.y)};
    POINT cell = v.PointToCell(at);
    cell.x = std::clamp<LONG>(cell.x, 0, sheet->GetLastColumn());
    cell.y = std::clamp<LONG>(cell.y, 0, sheet->GetLastRow());
    // Near the border as it was, the pointer stands for the edge cell it is next to.
    const bool band = Inside(m_outer, at) && !(at.x > m_inner.left && at.x < m_inner.right && at.y > m_inner.top && at.y < m_inner.bottom);
    if (band) {
        cell.x = std::clamp(cell.x, m_source.left, m_source.right);
        cell.y = std::clamp(cell.y, m_source.top, m_source.bottom);
    }
    if (cell.x == m_grab.x && cell.y == m_grab.y)
        return;
    RECT moved = m_moving;
    OffsetRect(&moved, cell.x - m_grab.x, cell.y - m_grab.y);
    // A step that would push the block off the sheet is dropped whole. m_grab stays too, so the
    // next step is still measured from the position the frame really has.
    if (moved.left < 0 || moved.top < 0 || moved.right > sheet->GetLastColumn() || moved.bottom > sheet->GetLastRow())
        return;
    // The old outline must be taken before m_moving changes, since FeedbackRegion computes it from
    // that field.
    HRGN old = m_shown ? FeedbackRegion() : nullptr;
    m_moving = moved;
    m_grab = cell;
    Redraw(old);
    if (auto* spread = dynamic_cast<CSSpreadView*>(&v))
        if (CSFrameData* data = spread->GetFrameData())
            data->SetReferenceText(GetStatusText());
}

std::u16string CSGridDDTool::GetStatusText() const
{
    auto* spread = dynamic_cast<CSSpreadView*>(m_pView);
    return spread ? spread->ReferenceText(m_moving) : std::u16string();
}

void CSGridDDTool::OnMouseMove(UINT, POINT pt)
{
    if (!m_nDragState)
        return;
    m_last = pt;
    TrackTo(pt);
    m_pView->AutoScrollAxes(pt, 0);
    m_nCursorId = CurrentCursorId();
}

void CSGridDDTool::OnTimer(UINT_PTR id)
{
    if (id != CSTIMER_AUTOSCROLL || !m_nDragState)
        return;
    // The inverted frame comes off before the scroll and goes back on after it; otherwise its
    // pixels would move with the contents and the next inversion would leave traces.
    if (m_shown)
        Redraw(nullptr);
    m_pView->AutoScroll(m_last);
    Redraw(nullptr);
    // The pointer may be still while other cells have come under it, so the last point is tracked
    // again.
    TrackTo(m_last);
}

BOOL CSGridDDTool::OnKeyDown(UINT key)
{
    if (key == VK_ESCAPE)
        return FALSE;
    // Pressing Ctrl switches between move and copy without a mouse move, so the cursor is
    // refreshed here. Escape is answered with FALSE before that and does not end the drag here.
    m_nCursorId = CurrentCursorId();
    ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(m_nCursorId)));
    return Held(VK_CONTROL) || Held(VK_SHIFT) || Held(VK_MENU) || key == VK_CONTROL || key == VK_SHIFT || key == VK_MENU;
}

// Unites the frame's part in each pane that shows some of the block. The result is a new region,
// empty when no pane shows it; GetTrackRegion deletes its copy.
HRGN CSGridDDTool::FeedbackRegion() const
{
    CSGridView& v = *m_pView;
    HRGN all = CreateRectRgn(0, 0, 0, 0);
    for (WORD pane : v.Panes()) {
        RECT shown = m_moving;
        if (!v.ClipRangeToPane(pane, &shown))
            continue;
        const RECT r = v.RangeToClientRect(m_moving, pane);
        const RECT p = v.GetPaneRect(pane);
        HRGN part = calcviews::FrameRegion(r, p);
        CombineRgn(all, all, part, RGN_OR);
        DeleteObject(part);
    }
    return all;
}

// A null old region toggles the frame on or off and flips m_shown; a given one means the frame
// moves and stays shown.
void CSGridDDTool::Redraw(HRGN old)
{
    const bool toggled = old == nullptr;
    calcviews::InvertRegions(m_pView->GetHostWindow(), FeedbackRegion(), old);
    if (toggled)
        m_shown = !m_shown;
}

void CSGridDDTool::PaintOverlay(HDC dc)
{
    if (!m_nDragState || !m_shown)
        return;
    PaintFeedbackOn(dc);
}

void CSGridDDTool::PaintFeedback(HDC dc, HRGN region, int)
{
    // A metafile DC is skipped, so the drag's frame does not become part of a recorded picture.
    if (GetObjectType(dc) != OBJ_ENHMETADC && GetObjectType(dc) != OBJ_METADC)
        InvertRgn(dc, region);
}

void CSGridDDTool::GetTrackRegion(HRGN region, int) const
{
    HRGN r = FeedbackRegion();
    CombineRgn(region, r, nullptr, RGN_COPY);
    DeleteObject(r);
}

// Takes the frame off and gives the mouse back. m_nDragState is left to the callers, which reset
// it themselves.
void CSGridDDTool::End()
{
    if (m_shown)
        Redraw(nullptr);
    m_shown = false;
    StopAutoScroll();
    ::ReleaseCapture();
    m_nCursorId = 10030;
}

void CSGridDDTool::LeftDone(UINT flags)
{
    CSGridView& v = *m_pView;
    CSDoc* sheet = v.GetActiveSheet();
    const int dx = m_moving.left - m_source.left, dy = m_moving.top - m_source.top;
    if (!sheet || (dx == 0 && dy == 0))
        return;
    // Ctrl is judged at the release, by the message's flags or the key state, so it may be pressed
    // at any point of the drag.
    const bool copy = (flags & MK_CONTROL) || Held(VK_CONTROL);
    if (!copy) {
        // Cells with a value or a formula where the block lands: the user decides.
        bool occupied = false;
        for (int r = m_source.top + dy; r <= m_source.bottom + dy && !occupied; ++r)
            for (int c = m_source.left + dx; c <= m_source.right + dx && !occupied; ++c)
                if (const CSCell* cell = sheet->FindCell(WORD(r), BYTE(c)))
                    occupied = !cell->IsEmpty() && (!cell->GetValue().IsEmpty() || cell->IsFormulaLink());
        if (occupied && AfxMessageBox(10065, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    sheet->MoveCells(CSRange{m_source.left, m_source.top, m_source.right, m_source.bottom}, dx, dy, copy ? 15 : 0, 0);
    RECT selected = m_source;
    OffsetRect(&selected, dx, dy);
    v.SelectRangeWithActive(selected, POINT{m_sourceActive.x + dx, m_sourceActive.y + dy});
    v.Invalidate(TRUE);
}

BOOL CSGridDDTool::OnLButtonUp(UINT flags, POINT pt)
{
    if (m_nDragState != 1)
        return TRUE;
    // The release point is tracked first, since it may differ from the last mouse move.
    TrackTo(pt);
    // The frame and the capture go and the state becomes idle before LeftDone, which may open a
    // message box and repaints the cells.
    End();
    m_nDragState = 0;
    LeftDone(flags);
    m_pView->UpdateWindow();
    return TRUE;
}

BOOL CSGridDDTool::OnRButtonUp(UINT, POINT pt)
{
    if (m_nDragState != 2)
        return TRUE;
    TrackTo(pt);
    m_nDragState = 0;
    m_dropOffset = POINT{m_moving.left - m_source.left, m_moving.top - m_source.top};
    // Set before the menu runs, so its commands can find this tool; a drag back to its start
    // leaves nothing pending.
    g_pendingDrop = m_dropOffset.x != 0 || m_dropOffset.y != 0 ? this : nullptr;
    if (m_dropOffset.x != 0 || m_dropOffset.y != 0) {
        if (HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(11461))) {
            POINT at{0, 0};
            ::GetCursorPos(&at);
            CWnd* main = AfxGetMainWnd();
            HMENU sub = ::GetSubMenu(menu, 0);
            // A dismissed menu drops nothing: no later command acts on this drag.
            if (!sub || !::TrackPopupMenu(sub, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0,
                                          main ? main->m_hWnd : m_pView->GetHostWindow(), nullptr)) {
                m_dropOffset = POINT{0, 0};
                g_pendingDrop = nullptr;
            }
            ::DestroyMenu(menu);
        }
    }
    End();
    return TRUE;
}

void CSGridDDTool::EndDrop()
{
    // The offset is copied and cleared first, so a second call does nothing. Moving the cells is
    // not done here, only the selection follows.
    const POINT d = m_dropOffset;
    m_dropOffset = POINT{0, 0};
    if (g_pendingDrop == this)
        g_pendingDrop = nullptr;
    if (d.x == 0 && d.y == 0)
        return;
    RECT selected = m_source;
    OffsetRect(&selected, d.x, d.y);
    m_pView->SelectRangeWithActive(selected, POINT{m_sourceActive.x + d.x, m_sourceActive.y + d.y});
    m_pView->Invalidate(TRUE);
}

void CSGridDDTool::Cancel()
{
    if (m_nDragState)
        End();
    m_nDragState = 0;
}
