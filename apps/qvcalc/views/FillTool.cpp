/*
 * Tracks a drag of the handle at the selection's lower right corner and turns it into a fill,
 * copy, clear or deletion. HitTest accepts the press and sets the step sizes, Begin saves the
 * source, and TrackTo then derives m_mode (0 no change, 1 extend, 2 shrink) and m_target from the
 * pointer. A left release acts on them at once; a right release keeps the mode as pending for a
 * menu command. The feedback is inverted pixels, so m_shown must match the screen before each
 * Redraw.
 */
#include "apps/qvcalc/views/FillTool.h"

#include "apps/qvcalc/views/Feedback.h"

#include "apps/qvcalc/datadlg/CellsDialogs.h"
#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/model/sheet/DataTable.h"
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

constexpr int kNear = 6; // sheet pixels around the source's border that mean "no change"

// The sign bit of GetKeyState is set while the key is down.
bool Held(int vk) { return ::GetKeyState(vk) < 0; }

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

CSRange ToRange(const RECT& r) { return CSRange{r.left, r.top, r.right, r.bottom}; }

// Rounds an extent up to whole steps: the extension's far edge moves outward.
int RoundedEdge(int near, int far, int step, bool forward)
{
    // near is the first cell outside the source and counts as part of the extent. Going forward
    // with near 2, far 4 and step 2, the size is 3 and the rest 1, so the edge moves to 5; going
    // back from near 5 to far 3, it moves to 2.
    const int size = forward ? far - near + 1 : near - far + 1;
    const int rest = step > 1 ? size % step : 0;
    if (!rest)
        return far;
    return forward ? far + (step - rest) : far - (step - rest);
}

} // namespace

CSGridFCTool::~CSGridFCTool() = default;

BOOL CSGridFCTool::HitTest(UINT, POINT pt, int kind)
{
    if (kind == 2 && m_nDragState == 0) {
        // A right press on the handle starts the menu drag too.
    } else if (kind != 0 && kind != 1 && kind != 2) {
        return FALSE;
    }
    CSGridView& v = *m_pView;
    CSDoc* sheet = v.GetActiveSheet();
    if (!sheet || v.CountRanges() != 1)
        return FALSE;
    if (auto* spread = dynamic_cast<CSSpreadView*>(&v); spread && (spread->GetFrameEditMode() != 0 || spread->GetEditMode() != 0))
        return FALSE;
    const RECT source = v.GetSelectionRange();
    bool hit = false;
    // The corner can show in more than one pane, so each pane that shows part of the source is
    // tried.
    for (WORD pane : v.Panes()) {
        RECT clipped = source;
        if (!v.ClipRangeToPane(pane, &clipped))
            continue;
        // The rectangle is that of the whole source, not of the clipped copy, so the handle sits
        // at the selection's own corner and not at a pane's edge. The hit area is 7 by 7 pixels
        // around it.
        const RECT r = v.RangeToClientRect(source, pane);
        if (pt.x >= r.right - 3 && pt.x <= r.right + 3 && pt.y >= r.bottom - 3 && pt.y <= r.bottom + 3)
            hit = true;
    }
    if (!hit)
        return FALSE;
    bool merged = false;
    for (const CSRange& m : sheet->GetMergedRegions())
        if (m.left <= source.right && m.right >= source.left && m.top <= source.bottom && m.bottom >= source.top)
            merged = true;
    // A source that touches a merged region grows by whole copies of itself: 3 columns by 2 rows
    // give steps of 3 and 2. Without merges it grows cell by cell.
    m_colStep = merged ? int(source.right - source.left + 1) : 1;
    m_rowStep = merged ? int(source.bottom - source.top + 1) : 1;
    m_nCursorId = CurrentCursorId();
    return TRUE;
}

UINT CSGridFCTool::CurrentCursorId() const
{
    // Ctrl shows in the cursor of a left drag only, where it turns a fill into a copy and a clear
    // into a deletion. A right drag leaves that choice to the menu.
    if (!Held(VK_CONTROL) || m_nDragState == 2)
        return 10026;
    return m_mode == 2 ? 10024 : 10025;
}

void CSGridFCTool::Begin(UINT, POINT pt, int state)
{
    CSGridView& v = *m_pView;
    m_nDragState = state;
    m_mode = 0;
    m_source = v.GetSelectionRange();
    m_target = m_source;
    // Saved as it stands in the list, possibly with its edges reversed, because Complete needs to
    // know the corner where the selection began.
    m_anchorRange = v.GetRangeList().back().range;
    m_anchorActive = v.GetActiveCell();
    m_last = pt;
    m_skipPaint = false;
    v.SetCapture();
    // The target still equals the source, so this first toggle draws the frame around the source.
    Redraw(nullptr);
    m_nCursorId = CurrentCursorId();
}

BOOL CSGridFCTool::OnLButtonDown(UINT flags, POINT pt)
{
    if (m_nDragState)
        return FALSE;
    // A new drag drops what an earlier right drag left pending.
    m_pending = 0;
    Begin(flags, pt, 1);
    return TRUE;
}

BOOL CSGridFCTool::OnRButtonDown(UINT flags, POINT pt)
{
    if (m_nDragState)
        return FALSE;
    m_pending = 0;
    Begin(flags, pt, 2);
    return TRUE;
}

void CSGridFCTool::OnMouseMove(UINT, POINT pt)
{
    if (!m_nDragState)
        return;
    // The point is kept for OnTimer, which scrolls and tracks while the mouse rests.
    m_last = pt;
    TrackTo(pt);
    m_pView->AutoScrollAxes(pt, 0);
    m_nCursorId = CurrentCursorId();
}

void CSGridFCTool::OnTimer(UINT_PTR id)
{
    if (id != CSTIMER_AUTOSCROLL || !m_nDragState)
        return;
    // The feedback goes before the scroll moves the pixels under it.
    if (m_shown)
        Redraw(nullptr);
    m_pView->AutoScroll(m_last);
    // The second toggle shows the feedback at its scrolled place. The resting pointer now lies
    // over other cells, so the target is tracked again.
    Redraw(nullptr);
    TrackTo(m_last);
}

BOOL CSGridFCTool::OnKeyDown(UINT key)
{
    if (key == VK_ESCAPE)
        return FALSE;
    // Ctrl can change the cursor without a mouse move, so it is set here directly.
    m_nCursorId = CurrentCursorId();
    ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(m_nCursorId)));
    return Held(VK_CONTROL) || Held(VK_SHIFT) || Held(VK_MENU) || key == VK_CONTROL || key == VK_SHIFT || key == VK_MENU;
}

BOOL CSGridFCTool::OnKeyUp(UINT key)
{
    if (key == VK_ESCAPE)
        return FALSE;
    m_nCursorId = CurrentCursorId();
    ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(m_nCursorId)));
    return TRUE;
}

void CSGridFCTool::TrackTo(POINT pt)
{
    CSGridView& v = *m_pView;
    CSDoc* sheet = v.GetActiveSheet();
    if (!sheet)
        return;
    // The pointer's cell and sheet position, within the pane's visible cells.
    const WORD pane = v.PaneAtPoint(pt);
    const RECT paneRect = v.GetPaneRect(pane);
    // The inner max keeps the upper bound from falling below the lower one in an empty pane, which
    // std::clamp doesn't allow.
    pt.x = std::clamp<LONG>(pt.x, paneRect.left, std::max(paneRect.left, paneRect.right - 1));
    pt.y = std::clamp<LONG>(pt.y, paneRect.top, std::max(paneRect.top, paneRect.bottom - 1));
    const POINT at{v.ClientToSheetX(pt.x), v.ClientToSheetY(pt.y)};
    const POINT cell = v.PointToCell(at);
    const RECT S = m_source;
    int left = 0, right = 0, top = 0, bottom = 0, dummy = 0;
    v.GetColumnExtent(S.left, &left, &dummy);
    v.GetColumnExtent(S.right, &dummy, &right);
    v.GetRowExtent(S.top, &top, &dummy);
    v.GetRowExtent(S.bottom, &dummy, &bottom);
    const RECT px{left, top, right, bottom};

    RECT target = S;
    int mode = 0;
    // Within 6 pixels of the border, on either side, the drag means no change. For a source from
    // 100 to 200 that is 94 to 106 and 194 to 206. A source of 12 pixels or less in one direction
    // has no inside, so it can't be shrunk.
    const bool nearOuter = at.x >= px.left - kNear && at.x <= px.right + kNear && at.y >= px.top - kNear &&
                           at.y <= px.bottom + kNear;
    const bool insideInner = at.x > px.left + kNear && at.x < px.right - kNear && at.y > px.top + kNear &&
                             at.y < px.bottom - kNear;
    const bool inSource = cell.x >= S.left && cell.x <= S.right && cell.y >= S.top && cell.y <= S.bottom;
    if (nearOuter && !insideInner) {
        mode = 0;
    } else if (inSource) {
        // A shrink marks the cells to remove, from the pointer's cell to the right or bottom edge,
        // whichever way takes fewer columns or rows. In a source of columns and rows 0 to 4, the
        // cell at column 3, row 1 gives c = 1 and r = 3, so the target is rows 1 to 4. A tie takes
        // columns.
        const int c = S.right - cell.x, r = S.bottom - cell.y;
        if (c < r)
            target.top = cell.y;
        else
            target.left = cell.x;
        mode = 2;
    } else {
        enum { Up, Down, Left, Right } dir;
        // A pointer straight above, below or beside the source settles the direction. On a
        // diagonal the greater distance in cells wins, and a tie goes sideways: from a source
        // ending at column 4, row 4, a pointer at column 6, row 9 is 2 across and 5 down, so the
        // drag goes down.
        if (cell.x >= S.left && cell.x <= S.right) {
            dir = cell.y < S.top ? Up : Down;
        } else if (at.y >= px.top && at.y <= px.bottom) {
            dir = cell.x < S.left ? Left : Right;
        } else {
            const int horizontal = cell.x < S.left ? S.left - cell.x : cell.x - S.right;
            const int vertical = cell.y < S.top ? S.top - cell.y : cell.y - S.bottom;
            dir = horizontal >= vertical ? (cell.x < S.left ? Left : Right) : (cell.y < S.top ? Up : Down);
        }
        switch (dir) {
        case Down: target.bottom = RoundedEdge(S.bottom + 1, cell.y, m_rowStep, true); break;
        case Up: target.top = RoundedEdge(S.top - 1, cell.y, m_rowStep, false); break;
        case Right: target.right = RoundedEdge(S.right + 1, cell.x, m_colStep, true); break;
        case Left: target.left = RoundedEdge(S.left - 1, cell.x, m_colStep, false); break;
        }
        mode = 1;
        // Tested after the rounding, which can itself push an edge past the sheet.
        if (target.left < 0 || target.top < 0 || target.right > sheet->GetLastColumn() ||
            target.bottom > sheet->GetLastRow())
            return; // off the sheet: the last valid target stays
    }
    // The mode is compared too: a shrink over the whole source has the same rectangle as no
    // change, but is drawn filled.
    if (mode == m_mode && SameRect(target, m_target))
        return;
    // FeedbackRegion works from m_mode and m_target, so the old region must be built before they
    // change.
    HRGN old = m_shown ? FeedbackRegion() : nullptr;
    m_mode = mode;
    m_target = target;
    Redraw(old);
    if (auto* spread = dynamic_cast<CSSpreadView*>(&v))
        if (CSFrameData* data = spread->GetFrameData())
            data->SetReferenceText(GetStatusText());
}

int CSGridFCTool::FillDirection() const
{
    // TrackTo moves one edge at a time, so the first difference is the direction. It holds for an
    // extension only; in a shrink the left or top edge has moved inwards.
    if (m_target.left != m_source.left)
        return CSFILL_LEFT;
    if (m_target.right != m_source.right)
        return CSFILL_RIGHT;
    if (m_target.top != m_source.top)
        return CSFILL_UP;
    if (m_target.bottom != m_source.bottom)
        return CSFILL_DOWN;
    return 0;
}

int CSGridFCTool::ShrinkDirection() const
{
    // 1 means that columns at the right are marked, 4 rows at the bottom, and 0 that the target is
    // still the whole source.
    if (m_target.left != m_source.left)
        return 1;
    if (m_target.top != m_source.top)
        return 4;
    return 0;
}

std::u16string CSGridFCTool::GetStatusText() const
{
    auto* spread = dynamic_cast<CSSpreadView*>(m_pView);
    if (!spread || m_mode == 0)
        return {};
    // An extension reports the new cells only: source rows 0 to 2 with target rows 0 to 5 give
    // rows 3 to 5. A shrink reports the cells that would go.
    RECT part = m_target;
    if (m_mode == 1) {
        switch (FillDirection()) {
        case CSFILL_LEFT: part.right = m_source.left - 1; break;
        case CSFILL_RIGHT: part.left = m_source.right + 1; break;
        case CSFILL_UP: part.bottom = m_source.top - 1; break;
        case CSFILL_DOWN: part.top = m_source.bottom + 1; break;
        default: break;
        }
    }
    return spread->ReferenceText(part);
}

// ---- feedback ----

HRGN CSGridFCTool::FeedbackRegion() const
{
    CSGridView& v = *m_pView;
    // The caller owns the region returned, which is empty when no pane shows the target. Joining
    // the panes' parts with RGN_OR makes sure that a pixel they share is inverted once, not twice.
    HRGN all = CreateRectRgn(0, 0, 0, 0);
    for (WORD pane : v.Panes()) {
        RECT shown = m_target;
        if (!v.ClipRangeToPane(pane, &shown))
            continue;
        RECT r = v.RangeToClientRect(m_target, pane);
        const RECT p = v.GetPaneRect(pane);
        HRGN part = nullptr;
        if (m_mode == 2) {
            IntersectRect(&r, &r, &p);
            part = CreateRectRgn(r.left, r.top, r.right, r.bottom);
        } else {
            part = calcviews::FrameRegion(r, p);
        }
        CombineRgn(all, all, part, RGN_OR);
        DeleteObject(part);
    }
    return all;
}

void CSGridFCTool::Redraw(HRGN old)
{
    // Without an old region the call shows or hides the feedback; with one it moves it, and
    // m_shown stays as it is. InvertRegions deletes both regions, so the caller must not use old
    // again.
    const bool toggled = old == nullptr;
    calcviews::InvertRegions(m_pView->GetHostWindow(), FeedbackRegion(), old);
    if (toggled)
        m_shown = !m_shown;
}

void CSGridFCTool::PaintOverlay(HDC dc)
{
    if (!m_nDragState || !m_shown)
        return;
    // A picture of the sheet is no repaint of the window: the skip stays for the next one.
    if (GetObjectType(dc) == OBJ_ENHMETADC || GetObjectType(dc) == OBJ_METADC)
        return;
    if (m_skipPaint) {
        m_skipPaint = false;
        return;
    }
    PaintFeedbackOn(dc);
}

void CSGridFCTool::PaintFeedback(HDC dc, HRGN region, int)
{
    if (GetObjectType(dc) != OBJ_ENHMETADC && GetObjectType(dc) != OBJ_METADC)
        InvertRgn(dc, region);
}

void CSGridFCTool::GetTrackRegion(HRGN region, int) const
{
    HRGN r = FeedbackRegion();
    // The caller's region must already exist; it receives a copy, and the temporary one is deleted
    // here.
    CombineRgn(region, r, nullptr, RGN_COPY);
    DeleteObject(r);
}

// ---- the end of a drag ----

void CSGridFCTool::End()
{
    // The feedback must be inverted away while m_mode and m_target still describe what is on the
    // screen.
    if (m_shown)
        Redraw(nullptr);
    m_shown = false;
    StopAutoScroll();
    ::ReleaseCapture();
    m_nCursorId = 10030;
}

BOOL CSGridFCTool::OnLButtonUp(UINT flags, POINT pt)
{
    if (m_nDragState != 1)
        return TRUE;
    TrackTo(pt);
    // The feedback goes before the sheet changes, or the later inversion would meet other pixels.
    End();
    OnLeftDragDone(flags);
    m_nDragState = 0;
    m_pView->UpdateWindow();
    return TRUE;
}

BOOL CSGridFCTool::OnRButtonUp(UINT, POINT pt)
{
    if (m_nDragState != 2)
        return TRUE;
    TrackTo(pt);
    const int mode = m_mode;
    m_nDragState = 0;
    // Set before the menu opens, because its commands are enabled by this state. The drag state is
    // already 0, so mouse moves and timer ticks no longer alter the target while the feedback
    // stays visible behind the menu.
    m_pending = mode;
    if (mode != 0) {
        // The fill menus (11463 extend, 11462 shrink); their commands are the view's.
        if (HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(mode == 1 ? 11463 : 11462))) {
            POINT at{0, 0};
            ::GetCursorPos(&at);
            CWnd* main = AfxGetMainWnd();
            if (HMENU sub = ::GetSubMenu(menu, 0))
                ::TrackPopupMenu(sub, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0,
                                 main ? main->m_hWnd : m_pView->GetHostWindow(), nullptr);
            ::DestroyMenu(menu);
        }
    }
    End();
    return TRUE;
}

void CSGridFCTool::Cancel()
{
    if (m_nDragState)
        End();
    m_nDragState = 0;
    m_mode = 0;
}

void CSGridFCTool::OnLeftDragDone(UINT flags)
{
    CSGridView& v = *m_pView;
    CSDoc* sheet = v.GetActiveSheet();
    if (!sheet)
        return;
    // Ctrl counts if it was down in the mouse message or is down now.
    const bool ctrl = (flags & MK_CONTROL) || Held(VK_CONTROL);
    if (m_mode == 1) {
        const int dir = FillDirection();
        RECT part = m_target;
        switch (dir) {
        case CSFILL_LEFT: part.right = m_source.left - 1; break;
        case CSFILL_RIGHT: part.left = m_source.right + 1; break;
        case CSFILL_UP: part.bottom = m_source.top - 1; break;
        case CSFILL_DOWN: part.top = m_source.bottom + 1; break;
        default: return;
        }
        if (ctrl)
            sheet->CopyBlock(ToRange(m_source), ToRange(part), 15, 0);
        else
            sheet->FillByDrag(ToRange(m_source), ToRange(part), dir, (flags & MK_SHIFT) || Held(VK_SHIFT));
        Complete();
    } else if (m_mode == 2) {
        if (!ctrl) {
            sheet->ClearRange(ToRange(m_target), 15);
        } else {
            bool left = ShrinkDirection() == 1;
            // With 0 the shape of the removed cells doesn't tell which way the rest should move.
            if (ShrinkDirection() == 0) {
                // The whole source goes: whole rows shift up, whole columns left, else the user says.
                const bool wholeRows = m_source.left == 0 && m_source.right >= sheet->GetLastColumn();
                const bool wholeColumns = m_source.top == 0 && m_source.bottom >= sheet->GetLastRow();
                if (wholeRows) {
                    left = false;
                } else if (wholeColumns) {
                    left = true;
                } else {
                    int direction = 1;
                    // On cancel nothing is deleted and the selection stays, since Complete isn't
                    // reached.
                    if (!CSShiftCellsDialog::Ask(TRUE, direction)) {
                        v.Invalidate(TRUE);
                        return;
                    }
                    left = direction == 1;
                }
            }
            sheet->DeleteCells(ToRange(m_target), left);
        }
        Complete();
    }
    v.Invalidate(TRUE);
}

void CSGridFCTool::Complete()
{
    CSGridView& v = *m_pView;
    if (m_mode == 1) {
        // The anchor corner stays where the selection was started.
        const RECT a = m_anchorRange;
        // A selection made from right to left, with left 4 and right 2, and a target of columns 2
        // to 7 becomes left 7 and right 2.
        RECT r = m_target;
        if (a.left > a.right)
            std::swap(r.left, r.right);
        if (a.top > a.bottom)
            std::swap(r.top, r.bottom);
        v.SetCurrentRange(r, m_anchorActive);
        m_skipPaint = true;
    } else if (m_mode == 2 && !SameRect(m_target, m_source)) {
        // What remains ends just before the removed part: source columns 2 to 5 with target 4 to 5
        // leave 2 to 3. When the whole source was marked, this branch is skipped and the selection
        // stays.
        RECT rest = m_source;
        if (m_target.left != m_source.left)
            rest.right = std::max(m_source.left, m_target.left - 1);
        else
            rest.bottom = std::max(m_source.top, m_target.top - 1);
        // The active cell may have been in the removed part, so it moves to the nearest remaining
        // cell. The limits come from rest and not from r, whose edges may be swapped below, while
        // std::clamp needs them in order.
        const POINT active{std::clamp(m_anchorActive.x, rest.left, rest.right),
                           std::clamp(m_anchorActive.y, rest.top, rest.bottom)};
        const RECT a = m_anchorRange;
        RECT r = rest;
        if (a.left > a.right)
            std::swap(r.left, r.right);
        if (a.top > a.bottom)
            std::swap(r.top, r.bottom);
        v.SetCurrentRange(r, active);
        v.InvalidateRangeWithOverflow(m_target);
    }
}
