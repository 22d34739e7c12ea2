/*
 * Turns mouse, key and timer messages on the grid into column and row resizing at the header
 * borders, cell selection with its context menu and hyperlinks, and scrolling. A gesture starts
 * with a hit test that stores what was hit; the press reads that stored result, moves follow it,
 * and the release or a cancel ends it. m_nDragState ties these calls together: 0 is idle, 1 a
 * left-button drag and 2 a right-button drag. Selection changes made by the tools run through one
 * wrapper that compares the picture before and after and repaints the difference. Ranges, active
 * cell and scroll origins belong to the view, sizes and merged regions to its active sheet.
 */
#include "apps/qvcalc/views/GridTools.h"

#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/frame/SMainFrame.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "libs/qvcore/app/QVApp.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/MdiChildWnd.h"
#include "platform/mfcui/View.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/Menu.h"
#include "platform/user/TestInput.h"
#include "platform/win/Process.h"
#include "apps/qvcalc/views/GridView.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/WinBase.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

CSGridTool::~CSGridTool() = default;

// Hands back the state it replaces, so a caller can restore it later.
int CSGridTool::SetFocusState(int state)
{
    const int old = m_nFocusState;
    m_nFocusState = state;
    return old;
}

BOOL CSGridTool::KeepsDragAtKey(UINT key)
{
    // Escape is the one key that answers FALSE; every other key refreshes the cursor and answers
    // TRUE.
    if (key == VK_ESCAPE)
        return FALSE;
    SetToolCursor();
    return TRUE;
}

BOOL CSGridTool::SetToolCursor()
{
    ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(GetCursorId())));
    return TRUE;
}

void CSGridTool::DrawFocusFeedback(HDC dc)
{
    if (GetFocusState())
        DrawFeedback(dc);
}

// ---- resizing at header borders ----

namespace {

bool Editing(CSGridView& v)
{
    // A view that is not a CSSpreadView has no frame edit mode to ask for, so it counts as not
    // editing.
    auto* spread = dynamic_cast<CSSpreadView*>(&v);
    return spread && spread->GetFrameEditMode() != 0;
}

} // namespace

BOOL CSResizeTool::HitTest(UINT, POINT pt, int kind)
{
    // A running drag refuses new hit tests, so m_index cannot change under the gesture that uses
    // it.
    if (kind < 0 || kind > 3 || m_nDragState)
        return FALSE;
    CSGridView& v = *m_pView;
    CSDoc* sheet = v.GetActiveSheet();
    if (!sheet || Editing(v))
        return FALSE;
    const POINT grid{v.LogicalToDeviceX(v.GetGridOffset().x), v.LogicalToDeviceY(v.GetGridOffset().y)};
    const POINT area{v.LogicalToDeviceX(v.GetAreaOrigin().x), v.LogicalToDeviceY(v.GetAreaOrigin().y)};
    // The band is the heading strip beside the cells, starting more than 3 pixels past the corner.
    // With area.y at 20, a row boundary is found from y 24 on, which keeps the leading edge of the
    // first shown row from counting as a border.
    const bool inBand = m_rows ? (pt.x >= grid.x && pt.x < area.x && pt.y > area.y + 3)
                               : (pt.y >= grid.y && pt.y < area.y && pt.x > area.x + 3);
    if (!inBand)
        return FALSE;
    // Line extents are in sheet coordinates, so the point is converted before it is compared with
    // them.
    const int at = m_rows ? v.ClientToSheetY(pt.y) : v.ClientToSheetX(pt.x);
    const int line = m_rows ? v.RowAtPosition(at) : v.ColumnAtPosition(at);
    int start = 0, end = 0;
    if (m_rows)
        v.GetRowExtent(line, &start, &end);
    else
        v.GetColumnExtent(line, &start, &end);
    int index = -1;
    if (at >= start - 3 && at <= start + 3) {
        // The boundary above a line belongs to the nearest shown line before it.
        for (int i = line - 1; i >= 0; --i) {
            const int size = m_rows ? sheet->GetRowHeight(i) : sheet->GetColumnWidth(i);
            if (size > 0) {
                index = i;
                break;
            }
        }
    } else if (at >= end - 3 && at <= end + 3) {
        index = line;
    }
    // On a miss m_index keeps the value of the last successful hit.
    if (index < 0)
        return FALSE;
    m_index = index;
    return TRUE;
}

// Adds the pointer's travel since the press to the size at the press. With a start size of 64 and
// a start position of 200, a pointer at 230 gives 94, and one at 100 gives -36, which is raised to
// 0, the size the hit test treats as not shown.
int CSResizeTool::SizeAt(POINT pt) const
{
    const int at = m_rows ? m_pView->ClientToSheetY(pt.y) : m_pView->ClientToSheetX(pt.x);
    return std::clamp(at + m_startSize - m_startPos, 0, kMaxSize);
}

// Converts shown pixels to the sheet's own units by the ratio of the default size. If the default
// is stored as 300 and shown as 20 pixels, 40 pixels become 600, rounded to the nearest unit by
// MulDiv.
int CSResizeTool::ToStoredUnits(int pixels) const
{
    // The sheet shows every size of an axis through one ratio, the one its default size shows
    // (columns show twice as wide while formulas are shown).
    const CSDoc* sheet = m_pView->GetActiveSheet();
    if (!sheet)
        return pixels;
    const int stored = m_rows ? WORD(sheet->GetDefaultRecord().rowHeight) : WORD(sheet->GetDefaultRecord().columnWidth);
    const int shown = m_rows ? sheet->GetDefaultRowHeight() : sheet->GetDefaultColumnWidth();
    // A zero default on either side leaves the pixels unconverted; as a divisor it would make
    // MulDiv answer -1.
    return stored > 0 && shown > 0 ? MulDiv(pixels, stored, shown) : pixels;
}

std::u16string CSResizeTool::GetStatusText(POINT pt) const
{
    const std::string digits = std::to_string(ToStoredUnits(SizeAt(pt)));
    // to_string yields plain ASCII digits here, so widening them one by one gives correct UTF-16.
    return std::u16string(digits.begin(), digits.end());
}

// The line is drawn by inverting pixels, so a second call with the same m_guide removes it. Every
// change of m_guide during a drag therefore has to come after a call that erases the old line. A
// negative m_guide means that no line is on screen.
void CSResizeTool::DrawGuide()
{
    HWND host = m_pView->GetHostWindow();
    if (!host || m_guide < 0)
        return;
    const RECT grid = m_pView->GetGridRect();
    const RECT line = m_rows ? RECT{grid.left, m_guide, grid.right, m_guide + 1} : RECT{m_guide, grid.top, m_guide + 1, grid.bottom};
    HDC dc = ::GetDC(host);
    InvertRect(dc, &line);
    ::ReleaseDC(host, dc);
}

// Starts a resize of the line the last hit test stored; without such a line, or during another
// drag, nothing changes and FALSE comes back.
BOOL CSResizeTool::Begin(POINT pt, int state)
{
    CSDoc* sheet = m_pView->GetActiveSheet();
    if (!sheet || m_index < 0 || m_nDragState)
        return FALSE;
    m_nDragState = state;
    // Start size and start position form the fixed base of SizeAt for the whole gesture, so both
    // must be set before ShowStatus asks for a size.
    m_startSize = m_rows ? sheet->GetRowHeight(m_index) : sheet->GetColumnWidth(m_index);
    m_startPos = m_rows ? m_pView->ClientToSheetY(pt.y) : m_pView->ClientToSheetX(pt.x);
    // The guide starts under the pointer and snaps to the boundary on the first move. For a line
    // from 100 to 120 pressed at 118 it is first drawn at 118 and then at 120, because SizeAt
    // still gives 20.
    m_guide = m_rows ? pt.y : pt.x;
    DrawGuide();
    m_pView->SetCapture();
    ShowStatus(pt);
    return TRUE;
}

BOOL CSResizeTool::OnLButtonDown(UINT, POINT pt) { return Begin(pt, 1); }

// The right button runs the same resize under state 2, so that only its own release completes it.
BOOL CSResizeTool::OnRButtonDown(UINT, POINT pt) { return Begin(pt, 2); }

// Shows the size in the frame's reference text, in stored units; a view without frame data shows
// none.
void CSResizeTool::ShowStatus(POINT pt)
{
    if (auto* spread = dynamic_cast<CSSpreadView*>(m_pView))
        if (CSFrameData* data = spread->GetFrameData())
            data->SetReferenceText(GetStatusText(pt));
}

void CSResizeTool::ShowRange()
{
    if (auto* spread = dynamic_cast<CSSpreadView*>(m_pView))
        spread->UpdateFormatControls(64);
}

void CSResizeTool::OnMouseMove(UINT, POINT pt)
{
    if (!m_nDragState)
        return;
    int start = 0, end = 0;
    if (m_rows)
        m_pView->GetRowExtent(m_index, &start, &end);
    else
        m_pView->GetColumnExtent(m_index, &start, &end);
    const WORD pane = m_pView->PaneAtPoint(pt);
    // The guide is placed from the line's start plus the clamped size, not from the pointer, so it
    // stops at the line's start when the pointer is dragged past it.
    const int guide = m_rows ? m_pView->SheetToClientY(start + SizeAt(pt), pane) : m_pView->SheetToClientX(start + SizeAt(pt), pane);
    // Erase, move, draw: the assignment must sit between the two calls because both invert at
    // m_guide. An unchanged position is skipped to avoid flicker.
    if (guide != m_guide) {
        DrawGuide();
        m_guide = guide;
        DrawGuide();
    }
    ShowStatus(pt);
}

// Gives the new size to the dragged line, or to all selected whole lines if the dragged line is
// among them. With rows 3 to 8 and row 12 selected whole, dragging row 5 resizes all seven rows,
// while dragging row 10 resizes just row 10.
void CSResizeTool::Apply(int size)
{
    CSGridView& v = *m_pView;
    CSDoc* sheet = v.GetActiveSheet();
    if (!sheet || m_index < 0)
        return;
    size = std::clamp(size, 0, 65535);
    // Inside a selection of whole lines every such selected range takes the size.
    const int lastOther = m_rows ? sheet->GetLastColumn() : sheet->GetLastRow();
    std::vector<RECT> whole;
    bool inside = false;
    for (const CSRangeNodeView& n : v.GetRangeList()) {
        const RECT r = CSGridView::Normalize(n.range);
        // A range counts as whole lines if it starts at 0 and reaches at least the sheet's last
        // line on the other axis. Normalize has put its corners in order first, so a range dragged
        // backwards passes as well.
        const bool spans = m_rows ? (r.left == 0 && r.right >= lastOther) : (r.top == 0 && r.bottom >= lastOther);
        if (!spans)
            continue;
        whole.push_back(r);
        if (m_rows ? (m_index >= r.top && m_index <= r.bottom) : (m_index >= r.left && m_index <= r.right))
            inside = true;
    }
    if (inside) {
        for (const RECT& r : whole) {
            const CSRange range{r.left, r.top, r.right, r.bottom};
            if (m_rows)
                sheet->SetRowHeights(range, size);
            else
                sheet->SetColumnWidths(range, size);
        }
    } else if (m_rows) {
        sheet->SetRowHeight(m_index, size);
    } else {
        sheet->SetColumnWidth(m_index, size);
    }
    // Only the axis whose sizes changed has its maps recalculated, and this comes before the
    // repaint is requested.
    if (m_rows)
        v.RecalcRowMaps();
    else
        v.RecalcColumnMaps();
    v.Invalidate(TRUE);
}

// Ends the gesture that was started under the given state. If another state is active the call
// does nothing and answers FALSE; if the tool is idle it also does nothing but answers TRUE.
BOOL CSResizeTool::Finish(int state, POINT pt)
{
    // The other button's release is not this gesture's end.
    if (m_nDragState != state)
        return m_nDragState == 0;
    // The guide is erased while m_guide still holds its place. The state is cleared before
    // ReleaseCapture, which sends its capture message at once, so code run by that message finds
    // the tool idle.
    DrawGuide();
    m_guide = -1;
    m_nDragState = 0;
    ReleaseCapture();
    // SizeAt depends on the start values and not on the drag state, so it still works after the
    // state is cleared.
    Apply(SizeAt(pt));
    m_pView->UpdateWindow();
    ShowRange();
    return TRUE;
}

BOOL CSResizeTool::OnLButtonUp(UINT, POINT pt) { return Finish(1, pt); }

BOOL CSResizeTool::OnRButtonUp(UINT, POINT pt) { return Finish(2, pt); }

// Drops a running resize without applying a size. When the tool is idle it just resets two fields,
// so repeated calls do no harm.
void CSResizeTool::Cancel()
{
    const bool running = m_nDragState != 0;
    if (running) {
        DrawGuide();
        ReleaseCapture();
    }
    m_guide = -1;
    m_nDragState = 0;
    if (running)
        ShowRange();
}

BOOL CSResizeTool::OnLButtonDblClk(UINT, POINT pt)
{
    CSGridView& v = *m_pView;
    // The line whose far boundary was hit: the one under the point 4 pixels before it.
    const int at = m_rows ? v.ClientToSheetY(pt.y - 4) : v.ClientToSheetX(pt.x - 4);
    const int line = m_rows ? v.RowAtPosition(at) : v.ColumnAtPosition(at);
    CSDoc* sheet = v.GetActiveSheet();
    if (!sheet || line < 0)
        return FALSE;
    // The sheet's best fit of the whole line, one undo step.
    if (m_rows) {
        sheet->AutoFitRows(CSRange{0, line, sheet->GetLastColumn(), line});
        v.RecalcRowMaps();
    } else {
        sheet->AutoFitColumns(CSRange{line, 0, line, sheet->GetLastRow()});
        v.RecalcColumnMaps();
    }
    v.Invalidate(TRUE);
    // FALSE is also the answer after a successful fit, so callers cannot tell from it whether
    // sizes changed.
    return FALSE;
}

namespace {

// The caller owns the region and must delete it. CombineRgn and GetRgnBox need an existing region
// to write to or read from, hence an empty one as a start.
HRGN EmptyRegion() { return CreateRectRgn(0, 0, 0, 0); }

// An empty or inverted rectangle leaves rgn untouched in every mode. For RGN_DIFF this means that
// a frame around something too small to have an inside stays solid; for RGN_AND it means no
// clipping, not an empty result.
void AddRect(HRGN rgn, const RECT& r, int mode)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    HRGN part = CreateRectRgn(r.left, r.top, r.right, r.bottom);
    CombineRgn(rgn, rgn, part, mode);
    DeleteObject(part);
}

bool RegionEmpty(HRGN rgn)
{
    RECT box;
    return GetRgnBox(rgn, &box) == NULLREGION;
}

} // namespace

// ---- the scrolling tool ----

void CSGridScrollTool::StopAutoScroll()
{
    // The timer id is kept in the view. Setting it to 0 after the kill stops a second call from
    // killing an id that may have been handed out again.
    if (UINT_PTR timer = m_pView->GetScrollTimer()) {
        m_pView->KillTimer(timer);
        m_pView->m_nScrollTimer = 0;
    }
}

void CSGridScrollTool::Cancel()
{
    if (m_nDragState) {
        StopAutoScroll();
        // The capture is released only if this view's host window holds it, so another window's
        // capture is left alone.
        if (HWND host = m_pView->GetHostWindow(); host && ::GetCapture() == host)
            ::ReleaseCapture();
    }
    CSGridTool::Cancel();
}

void CSGridScrollTool::RepaintFeedback(HRGN region)
{
    HWND host = m_pView->GetHostWindow();
    HDC dc = host ? ::GetDC(host) : nullptr;
    if (!dc)
        return;
    m_pView->EraseObjectFeedback();
    PaintFeedback(dc, region, 0);
    ::ReleaseDC(host, dc);
}

// Moves the point into the pane it belongs to and tracks it there. The result is 0 if nothing of
// the pane shows or no mouse button is flagged, otherwise whatever TrackPoint answers.
int CSGridScrollTool::TrackClamped(UINT flags, POINT pt)
{
    CSGridView& v = *m_pView;
    RECT pane = v.GetPaneRect(v.PaneAtPoint(pt)), client{};
    v.GetClientRect(&client);
    // An empty client rectangle is not used for the cut, since it would empty every pane.
    if (client.right > client.left)
        IntersectRect(&pane, &pane, &client);
    if (pane.right <= pane.left || pane.bottom <= pane.top)
        return 0;
    // The right and bottom edges of a RECT lie outside it, hence the -1: in a pane from 50 to 200,
    // x 250 becomes 199.
    pt.x = std::min<LONG>(std::max(pt.x, pane.left), pane.right - 1);
    pt.y = std::min<LONG>(std::max(pt.y, pane.top), pane.bottom - 1);
    return (flags & (MK_LBUTTON | MK_RBUTTON)) ? TrackPoint(pt) : 0;
}

int CSGridScrollTool::TrackClampedAtCursor()
{
    POINT pt{0, 0};
    ::GetCursorPos(&pt);
    if (HWND host = m_pView->GetHostWindow())
        ::ScreenToClient(host, &pt);
    // The button flag comes from the drag state, not from the mouse. An idle tool passes 0, so
    // nothing is tracked.
    const UINT button = m_nDragState == 1 ? MK_LBUTTON : m_nDragState == 2 ? MK_RBUTTON : 0;
    return TrackClamped(button, pt);
}

void CSGridScrollTool::PaintFeedbackOn(HDC dc)
{
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    GetTrackRegion(rgn, 1);
    PaintFeedback(dc, rgn, 0);
    DeleteObject(rgn);
}

// Cuts a region down to the cell area, widened by one pixel at the right and bottom so that the
// gridlines after the last shown column and row stay in.
void CSGridScrollTool::ClipToCells(HRGN rgn) const
{
    RECT cells = m_pView->GetCellAreaRect();
    ++cells.right;
    ++cells.bottom;
    AddRect(rgn, cells, RGN_AND);
}

// ---- selection ----


int CSGridSelTool::GetFocusState() const { return m_pView->GetSelectionFocusState() ? 1 : 0; }

// This tool's focus state lives in the view, so m_nFocusState of the base class is not touched
// here.
int CSGridSelTool::SetFocusState(int state)
{
    const int old = GetFocusState();
    m_pView->SetSelectionFocusState(state != 0);
    return old;
}


// Builds the picture of one range over all panes; earlier content of rgn is discarded. The bits of
// parts are 1 for the area, 2 for the frame, 4 for the corner handle, 8 to cut out the active cell
// and 16 for a larger handle. With several set, frame and handle are left out. While the view is
// pointing, parts is not read and a one-pixel outline is built instead. FALSE means that nothing
// of the range shows.
BOOL CSGridSelTool::GetRangeRegion(HRGN rgn, const RECT& range, POINT active, int, BOOL several, UINT parts) const
{
    const CSGridView& v = *m_pView;
    SetRectRgn(rgn, 0, 0, 0, 0);
    const bool pointing = v.IsPointing();
    RECT client;
    v.GetClientRect(&client);
    const RECT whole = CSGridView::Normalize(range);
    const RECT activeArea = v.ExtendOverMergedCells(RECT{active.x, active.y, active.x, active.y});
    for (WORD pane : v.Panes()) {
        // Only the pane's columns, and its rows widened by two, are measured.
        const RECT shown = v.GetPaneCellRange(pane);
        // This keeps a range over a whole column from being measured across all its rows. If rows
        // 100 to 130 are shown, rows 98 to 132 are used, so the edges made by the cut fall outside
        // the shown rows and the clip below removes them.
        RECT cut{std::max(whole.left, shown.left), std::max<LONG>(whole.top, std::max<LONG>(0, shown.top - 2)),
                 std::min<LONG>(whole.right, shown.right), std::min<LONG>(whole.bottom, shown.bottom + 2)};
        if (cut.left > cut.right || cut.top > cut.bottom)
            continue;
        // The range's rectangle runs to the gridlines after its last column and row.
        const RECT r = v.RangeToClientRect(cut, pane);
        if (r.right <= r.left || r.bottom <= r.top)
            continue;
        RECT clip, paneRect = v.GetPaneRect(pane);
        // Together with the steps after the intersection this shifts the clip by one pixel: the
        // first pixel column and row drop out, and the gridline after the last cell comes in.
        ++paneRect.right;
        ++paneRect.bottom;
        if (!IntersectRect(&clip, &paneRect, &client))
            continue;
        ++clip.left;
        ++clip.top;
        HRGN one = EmptyRegion();
        if (pointing) {
            AddRect(one, r, RGN_OR);
            AddRect(one, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, RGN_DIFF);
        } else {
            if (parts & 1) {
                // For a rectangle from 10 to 50 the area covers pixels 10 to 50 as a single range,
                // gridlines on both sides included, but 11 to 49 as one of several.
                const RECT edges = several ? RECT{r.left + 1, r.top + 1, r.right, r.bottom}
                                           : RECT{r.left, r.top, r.right + 1, r.bottom + 1};
                AddRect(one, edges, RGN_OR);
            }
            if ((parts & 2) && !several) {
                HRGN frame = EmptyRegion();
                // The frame is three pixels thick: a left edge at 10 covers pixels 9 to 11, and a
                // right edge at 50 covers 48 to 50.
                AddRect(frame, RECT{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1}, RGN_OR);
                AddRect(frame, RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, RGN_DIFF);
                CombineRgn(one, one, frame, RGN_OR);
                DeleteObject(frame);
            }
            if ((parts & 4) && !several) {
                // The handle sits on the range's true corner, only where that corner shows.
                const RECT corner = v.RangeToClientRect(whole, pane);
                // If the cut moved the last column or row, this pane does not hold the true corner
                // and gets no handle.
                if (whole.right == cut.right && whole.bottom == cut.bottom) {
                    const int x = corner.right, y = corner.bottom;
                    // A 7 by 7 square is cleared first and a 5 by 5 handle put in its middle,
                    // which leaves a gap of one pixel all round. Bit 16 extends the handle by one
                    // pixel to the left and top and closes the gap there.
                    AddRect(one, RECT{x - 3, y - 3, x + 4, y + 4}, RGN_DIFF);
                    const int grow = (parts & 16) ? 1 : 0;
                    AddRect(one, RECT{x - 2 - grow, y - 2 - grow, x + 3, y + 3}, RGN_OR);
                }
            }
            if (parts & 8) {
                const RECT a = v.RangeToClientRect(activeArea, pane);
                // An inset of 2 matches the inner edge of the frame, so cutting out an active cell
                // that is the whole range leaves its frame intact.
                const int in = several ? 3 : 2;
                AddRect(one, RECT{a.left + in, a.top + in, a.right - in, a.bottom - in}, RGN_DIFF);
            }
        }
        AddRect(one, clip, RGN_AND);
        CombineRgn(rgn, rgn, one, RGN_OR);
        DeleteObject(one);
    }
    return RegionEmpty(rgn) ? FALSE : TRUE;
}

// Builds the picture of a list of ranges. One range gets its frame and handle and reports whether
// it shows; any other count, zero included, answers TRUE. Overlapping ranges merge into one area,
// and as the active cell is cut out of each of them, no range fills that hole again.
BOOL CSGridSelTool::GetListRegion(HRGN rgn, const std::vector<CSRangeNodeView>& list, POINT active, int redraw,
                                  UINT parts) const
{
    SetRectRgn(rgn, 0, 0, 0, 0);
    if (list.size() == 1)
        return GetRangeRegion(rgn, m_pView->ExtendOverMergedCells(list.front().range), active, redraw, FALSE, parts);
    // One work region serves all ranges, because GetRangeRegion empties it on entry.
    HRGN one = EmptyRegion();
    for (const CSRangeNodeView& n : list) {
        GetRangeRegion(one, m_pView->ExtendOverMergedCells(n.range), active, redraw, TRUE, parts);
        CombineRgn(rgn, rgn, one, RGN_OR);
    }
    DeleteObject(one);
    return TRUE;
}

BOOL CSGridSelTool::GetFeedbackRegion(HRGN rgn, const std::vector<CSRangeNodeView>& list, POINT active,
                                      int redraw) const
{
    SetRectRgn(rgn, 0, 0, 0, 0);
    // Outside pointing the region stays empty, yet the answer is still TRUE.
    if (m_pView->IsPointing())
        GetListRegion(rgn, list, active, redraw, 31);
    return TRUE;
}


void CSGridSelTool::InvertFeedback(HDC dc, HRGN rgn)
{
    // Inverting depends on the pixels already present, and a metafile has none, so metafile
    // contexts are skipped.
    const DWORD type = dc ? GetObjectType(dc) : 0;
    if (!dc || type == OBJ_METADC || type == OBJ_ENHMETADC)
        return;
    InvertRgn(dc, rgn);
}

void CSGridSelTool::DrawFeedback(HDC dc)
{
    HRGN rgn = EmptyRegion();
    // Parts 6 asks for the frame and the handle without the area. With several ranges both are
    // left out, so unless the view is pointing nothing is drawn. As the result is inverted,
    // drawing it twice removes it.
    GetListRegion(rgn, m_pView->MarkedRanges(), m_pView->GetActiveCell(), 0, 6);
    ClipToCells(rgn);
    InvertFeedback(dc, rgn);
    DeleteObject(rgn);
}

// The kind picks the view call: 1 sets the current range, 2 adds a range, and 3 selects the range
// with its active cell. Other values change nothing.
void CSGridSelTool::ApplySelection(const RECT& range, POINT active, int kind)
{
    switch (kind) {
    case 1:
        m_pView->SetCurrentRange(range, active);
        break;
    case 2:
        m_pView->AddRange(range, active);
        break;
    case 3:
        m_pView->SelectRangeWithActive(range, active);
        break;
    default:
        break;
    }
}

void CSGridSelTool::ShowSelection(const RECT& range, POINT active, int kind)
{
    const CSGridView& v = *m_pView;
    const POINT now = v.GetActiveCell();
    // A plain click keeps nothing of a selection of several ranges, and an added range is new.
    const bool same = (kind == 1 || (kind == 3 && v.GetRangeList().size() == 1)) && !v.GetRangeList().empty() &&
                      EqualRect(&v.GetRangeList().back().range, &range) && now.x == active.x && now.y == active.y;
    if (same)
        return;
    if (m_pView->GetHostWindow())
        m_pView->EraseObjectFeedback();
    Changing([&] { ApplySelection(range, active, kind); });
}

// Runs a selection change and repaints what it altered. The callback runs exactly once on every
// path; without a host window, or while printing, it runs without any repainting.
void CSGridSelTool::Changing(const std::function<void()>& change)
{
    CSGridView& v = *m_pView;
    HWND host = v.GetHostWindow();
    if (!host || v.IsPrintingDC()) {
        change();
        return;
    }
    const bool pointing = v.IsPointing();
    // What the grid paints of the selection: the pointed outline, or the tinted ranges with the
    // active cell left out and the outline of the current range.
    auto look = [&](HRGN rgn) {
        const std::vector<CSRangeNodeView>& list = v.MarkedRanges();
        if (list.empty()) {
            SetRectRgn(rgn, 0, 0, 0, 0);
            return;
        }
        // Parts 15 is area, frame, handle and the active cell cut out. With several ranges the
        // frame is missing from that, so the block below adds it for the last range, the current
        // one.
        GetListRegion(rgn, list, v.GetActiveCell(), 0, pointing ? 31 : 15);
        if (!pointing && list.size() > 1) {
            HRGN frame = EmptyRegion();
            GetRangeRegion(frame, v.ExtendOverMergedCells(list.back().range), v.GetActiveCell(), 0, FALSE, 2);
            CombineRgn(rgn, rgn, frame, RGN_OR);
            DeleteObject(frame);
        }
    };
    // The headings' tint follows the selected columns and rows.
    int lastCol = 0, lastRow = 0;
    // These limits are taken once, before the change, so the two heading lists have the same
    // length and each index means the same line in both.
    for (WORD pane : v.Panes()) {
        const RECT shown = v.GetPaneCellRange(pane);
        lastCol = std::max(lastCol, int(shown.right));
        lastRow = std::max(lastRow, int(shown.bottom));
    }
    auto headings = [&] {
        std::vector<bool> marks;
        for (int c = 0; c <= lastCol; ++c)
            marks.push_back(v.IsColumnSelected(c) != 0);
        for (int r = 0; r <= lastRow; ++r)
            marks.push_back(v.IsRowSelected(r) != 0);
        marks.push_back(v.IsWholeSheetSelected() != 0);
        return marks;
    };
    HRGN before = EmptyRegion(), after = EmptyRegion();
    // Without the focus state no feedback counts as painted: before stays empty, and the whole new
    // selection ends up in the difference.
    if (GetFocusState())
        look(before);
    else
        SetFocusState(1);
    // The active cell, heading marks and scroll origins must be read here, since the change may
    // alter all of them.
    const POINT oldActive = v.GetActiveCell();
    const std::vector<bool> oldMarks = headings();
    const POINT origin{v.ColumnMap().m_nOrigin, v.RowMap().m_nOrigin};
    change();
    if (origin.x != v.ColumnMap().m_nOrigin || origin.y != v.RowMap().m_nOrigin) {
        // The change scrolled: the old feedback moved with the pixels, so all is painted afresh.
        DeleteObject(before);
        DeleteObject(after);
        v.Invalidate(TRUE);
        return;
    }
    look(after);
    // XOR keeps the pixels that belong to just one of the two pictures. Extending A1:B2 to A1:C2
    // leaves the new column and the frame edge that moved, while the rest of the tint is not
    // repainted.
    CombineRgn(after, after, before, RGN_XOR);
    ClipToCells(after);
    // The pointed outline is inverted directly on the screen, where the one difference region
    // erases the old outline and draws the new one. Tinted cells have to be repainted through
    // invalidation instead.
    if (pointing) {
        HDC dc = ::GetDC(host);
        InvertFeedback(dc, after);
        ::ReleaseDC(host, dc);
    } else {
        // A tinted cell's fill covers the gridlines after it, one pixel past the region.
        HRGN spill = EmptyRegion();
        CombineRgn(spill, after, nullptr, RGN_COPY);
        // The shifts add up: the copy is merged in at an offset of (1, 0) and then of (1, 1).
        for (POINT step : {POINT{1, 0}, POINT{0, 1}}) {
            OffsetRgn(spill, step.x, step.y);
            CombineRgn(after, after, spill, RGN_OR);
        }
        DeleteObject(spill);
        // The tint leaves the whole active cell out, not only the inside the region cuts.
        const POINT newActive = v.GetActiveCell();
        if (newActive.x != oldActive.x || newActive.y != oldActive.y)
            for (POINT cell : {oldActive, newActive})
                for (WORD pane : v.Panes()) {
                    RECT a = v.RangeToClientRect(v.ExtendOverMergedCells(RECT{cell.x, cell.y, cell.x, cell.y}), pane);
                    RECT paneRect = v.GetPaneRect(pane), cut;
                    // The current range's frame lies one pixel outside the cell on every side.
                    InflateRect(&a, 1, 1);
                    if (IntersectRect(&cut, &a, &paneRect))
                        AddRect(after, cut, RGN_OR);
                }
        if (!RegionEmpty(after))
            ::InvalidateRgn(host, after, TRUE);
    }
    {
        const std::vector<bool> newMarks = headings();
        const RECT grid{v.LogicalToDeviceX(v.GetGridOffset().x), v.LogicalToDeviceY(v.GetGridOffset().y), 0, 0};
        const POINT area{v.LogicalToDeviceX(v.GetAreaOrigin().x), v.LogicalToDeviceY(v.GetAreaOrigin().y)};
        for (size_t i = 0; i < newMarks.size(); ++i) {
            if (newMarks[i] == oldMarks[i])
                continue;
            // The marks hold the columns, then the rows, then one entry for the whole sheet. With
            // lastCol 9 and lastRow 19 there are 31 entries; index 12 is row 12 - 9 - 1 = 2, and
            // index 30 is the corner.
            const bool column = int(i) <= lastCol, corner = i + 1 == newMarks.size();
            const int line = column ? int(i) : int(i) - lastCol - 1;
            for (WORD pane : v.Panes()) {
                RECT r;
                if (corner) {
                    r = RECT{grid.left, grid.top, area.x, area.y};
                } else if (column) {
                    const RECT c = v.RangeToClientRect(RECT{line, 0, line, 0}, pane);
                    r = RECT{c.left, grid.top, c.right + 1, area.y};
                } else {
                    const RECT c = v.RangeToClientRect(RECT{0, line, 0, line}, pane);
                    r = RECT{grid.left, c.top, area.x, c.bottom + 1};
                }
                ::InvalidateRect(host, &r, TRUE);
            }
        }
    }
    DeleteObject(before);
    DeleteObject(after);
}

void CSGridSelTool::TrackToPoint(POINT pt, int kind)
{
    CSGridView& v = *m_pView;
    const RECT area = v.GetCellAreaRect();
    // In an area from 40 to 400, x 500 becomes 399. The inner max keeps the upper bound from
    // dropping below the lower one in an empty area, which std::clamp does not allow.
    const POINT at{std::clamp(pt.x, area.left, std::max(area.left, area.right - 1)),
                   std::clamp(pt.y, area.top, std::max(area.top, area.bottom - 1))};
    const POINT cell = v.CellAtClientPoint(at);
    TrackToCell(cell.x, cell.y, kind);
}

// Moves the selection to a tracked cell. Kind 3 selects that cell alone; other kinds move the
// second corner of the current range and keep its first corner and the active cell.
void CSGridSelTool::TrackToCell(int column, int row, int kind)
{
    CSGridView& v = *m_pView;
    CSDoc* sheet = v.GetActiveSheet();
    if (!sheet)
        return;
    // The sheet's own adjustment of a tracked cell: it keeps it on the sheet.
    sheet->ClampPoint(column, row);
    const POINT active = v.GetActiveCell();
    for (const CSRange& m : sheet->GetMergedRegions()) {
        if (column < m.left || column > m.right || row < m.top || row > m.bottom)
            continue;
        // Inside the active cell's own region the target jumps to the far edge. With columns 1 to
        // 3 merged and column 1 active, column 2 becomes 3 for an extension, but 4 for kind 3,
        // which would otherwise stay stuck in the region. In any other region the target is its
        // top-left cell.
        if (m.left == active.x && m.top == active.y) {
            const int more = kind == 3 ? 1 : 0;
            if (column > active.x)
                column = m.right + more;
            if (row > active.y)
                row = m.bottom + more;
        } else {
            column = m.left;
            row = m.top;
        }
        // The extra step can pass the sheet's last column or row, so the cell is clamped again.
        sheet->ClampPoint(column, row);
        break;
    }
    if (kind == 3) {
        ShowSelection(RECT{column, row, column, row}, POINT{column, row}, 3);
        return;
    }
    if (v.GetRangeList().empty())
        return;
    const int lastCol = sheet->GetLastColumn(), lastRow = sheet->GetLastRow();
    RECT cur = v.GetRangeList().back().range;
    const RECT n = CSGridView::Normalize(cur);
    // Whole rows keep their column span and whole columns their row span. Whole rows 3 to 5
    // tracked to row 8 become rows 3 to 8, and a whole sheet does not change at all.
    const bool wholeRows = n.left == 0 && n.right >= lastCol, wholeColumns = n.top == 0 && n.bottom >= lastRow;
    if (wholeRows && wholeColumns)
        return;
    // cur is used as stored, not normalized: its left and top are the anchor, so the range can
    // turn over when the pointer passes it.
    if (!wholeRows)
        cur.right = column;
    if (!wholeColumns)
        cur.bottom = row;
    ShowSelection(cur, active, kind);
}

BOOL CSGridSelTool::HitTest(UINT, POINT pt, int)
{
    CSGridView& v = *m_pView;
    RECT grid = v.GetGridRect();
    RECT client;
    v.GetClientRect(&client);
    // The grid is stretched to the client edges, so a press beyond the last cell still hits.
    grid.right = std::max(grid.right, client.right);
    grid.bottom = std::max(grid.bottom, client.bottom);
    if (pt.x < grid.left || pt.y < grid.top || pt.x >= grid.right || pt.y >= grid.bottom)
        return FALSE;
    const POINT area{v.LogicalToDeviceX(v.GetAreaOrigin().x), v.LogicalToDeviceY(v.GetAreaOrigin().y)};
    const bool colHeader = pt.y < area.y, rowHeader = pt.x < area.x;
    // 0 stands for the cells, 1 for the column headings, 2 for the row headings and 3 for the
    // corner. A press copies this value, so the hit test has to come first.
    m_hitKind = colHeader && rowHeader ? 3 : colHeader ? 1 : rowHeader ? 2 : 0;
    return TRUE;
}

namespace {

// Gives the cell under a point, moved onto the sheet if the point lies beyond it; without a sheet
// the view's answer is returned as it is.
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
    // The kind is copied so that it stays fixed for the whole drag, even if a later hit test
    // changes m_hitKind.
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
    Changing([&] {
        // Shift is tested first, so Shift with Ctrl extends the current range if there is one.
        if ((flags & MK_SHIFT) && !v.GetRangeList().empty()) {
            // The anchor stays; the second corner follows the press.
            RECT cur = v.GetRangeList().back().range;
            // With B2 as the current range, Shift on the heading of column E sets the right edge
            // to E and the rows to 0 through lastRow, which selects columns B to E whole.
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
    });
    // m_last feeds the autoscroll ticks; m_pressCell and m_moved later tell a click from a drag.
    m_last = pt;
    m_pressCell = cell;
    m_moved = false;
    m_nDragState = 1;
    v.SetCapture();
    return TRUE;
}

BOOL CSGridSelTool::OnRButtonDown(UINT flags, POINT pt)
{
    CSGridView& v = *m_pView;
    if (!v.GetActiveSheet() || m_nDragState)
        return FALSE;
    // While a cell is edited the press keeps the active cell: the entry still goes where it was
    // typed (a right press elsewhere moved the active cell, and Enter then put the entry there,
    // over that cell's content).
    if (auto* spread = dynamic_cast<CSSpreadView*>(&v))
        if (CSFrameData* data = spread->GetFrameData(); data && data->GetEditMode() != 0) {
            ShowContextMenu();
            return FALSE;
        }
    const POINT cell = ClampedCell(v, pt);
    // A press on something already selected keeps the selection and opens the menu at once,
    // without a drag. The corner is never counted as inside, so pressing it selects the whole
    // sheet again.
    bool inside = false;
    switch (m_hitKind) {
    case 0:
        inside = v.IsCellSelected(cell.x, cell.y);
        break;
    case 1:
        inside = v.IsWholeColumnsSelected() && v.IsColumnSelected(cell.x);
        break;
    case 2:
        inside = v.IsWholeRowsSelected() && v.IsRowSelected(cell.y);
        break;
    default:
        break;
    }
    if (inside) {
        ShowContextMenu();
        return FALSE;
    }
    // Elsewhere the press selects as the left button does. The state then becomes 2, so the menu
    // waits for the right button's release.
    if (!OnLButtonDown(flags, pt))
        return FALSE;
    m_nDragState = 2;
    return TRUE;
}

BOOL CSGridSelTool::OnRButtonUp(UINT, POINT pt)
{
    if (m_nDragState != 2)
        return TRUE;
    // The last move is applied first because the menu is chosen from the selection. The menu
    // itself comes after the capture is released and the window is painted, since a popup menu
    // runs its own message loop.
    DragTo(pt);
    m_nDragState = 0;
    ReleaseCapture();
    m_pView->UpdateWindow();
    ShowContextMenu();
    return TRUE;
}

UINT CSGridSelTool::ContextMenuId() const
{
    const CSGridView& v = *m_pView;
    // The whole sheet is tested first, because it consists of whole rows and whole columns too.
    if (v.IsWholeSheetSelected())
        return 11460;
    if (v.IsWholeRowsSelected())
        return 11457;
    if (v.IsWholeColumnsSelected())
        return 11456;
    const CSDoc* sheet = v.GetActiveSheet();
    if (!sheet)
        return 11455;
    const POINT a = v.GetActiveCell();
    auto hasComment = [&](int col, int row) {
        // FindCell takes the row before the column, the reverse of this helper's own order.
        const CSCell* c = sheet->FindCell(WORD(row), BYTE(col));
        return c && c->GetComment();
    };
    bool comment = hasComment(a.x, a.y);
    // For an active cell in a merged region the region's last column is looked at too: with B2:D3
    // merged and B2 active, that is D2.
    for (const CSRange& m : sheet->GetMergedRegions())
        if (!comment && a.x >= m.left && a.x <= m.right && a.y >= m.top && a.y <= m.bottom)
            comment = hasComment(m.right, a.y);
    return comment ? 11474 : 11455;
}

void CSGridSelTool::ShowContextMenu()
{
    const UINT id = ContextMenuId();
    HWND target = m_pView->GetHostWindow();
    // In the program's own windows the main frame shows the menu, with its quick macros and mini
    // bar; its items answer their states and run through the frame's route, which ends at the
    // active view of the active workbook window, so the clicked pane becomes that view first.
    auto* main = dynamic_cast<CSMainFrame*>(AfxGetMainWnd());
    auto* view = dynamic_cast<CView*>(CWnd::FromHandlePermanent(target));
    auto* child = view ? dynamic_cast<CMDIChildWnd*>(view->GetParentFrame()) : nullptr;
    if (main && main->m_hWnd && child && child->GetMDIFrame() == main) {
        if (main->MDIGetActive() != child)
            main->MDIActivate(child);
        if (child->GetActiveView() != view)
            child->SetActiveView(view, FALSE);
        main->ShowContextMenu(id);
        return;
    }
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEW(id), RT_MENU);
    HMENU menu = module ? ::LoadMenuW(module, MAKEINTRESOURCEW(id)) : nullptr;
    // The loaded menu belongs to this method, so the early exit must destroy it just as the normal
    // end does.
    if (!menu || !target) {
        if (menu)
            ::DestroyMenu(menu);
        return;
    }
    POINT at{0, 0};
    ::GetCursorPos(&at);
    // Outside the main frame's workbook windows (an embedded workbook's in-place frame) the chosen
    // command is posted to the clicked view, which runs it on its own selection.
    if (HMENU sub = ::GetSubMenu(menu, 0))
        ::TrackPopupMenu(sub, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, target, nullptr);
    ::DestroyMenu(menu);
}

void CSGridSelTool::DragTo(POINT pt)
{
    CSGridView& v = *m_pView;
    if (!v.GetActiveSheet() || v.GetRangeList().empty())
        return;
    // Over the headings or past the panes the range stops at the cells shown at that edge.
    const RECT area = v.GetCellAreaRect();
    const POINT at{std::clamp(pt.x, area.left, std::max(area.left, area.right - 1)),
                   std::clamp(pt.y, area.top, std::max(area.top, area.bottom - 1))};
    const POINT cell = ClampedCell(v, at);
    // Once set, m_moved stays set for the gesture, so a drag that returns to its first cell is
    // still not a click.
    if (cell.x != m_pressCell.x || cell.y != m_pressCell.y)
        m_moved = true;
    if (m_kind == 3)
        return;
    TrackToPoint(pt, 1);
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
    // This last step can still set m_moved, so it must run before the hyperlink test.
    if (gesture)
        DragTo(pt);
    // The gesture is over before a link is opened, because opening may show a message box that
    // handles messages of its own.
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

// One function shared by all selection tools; while it is empty, links go to ShellExecuteW.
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

// The replacement applies to every selection tool until it is set again; an empty function brings
// ShellExecuteW back.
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
    // Links with one of these beginnings open at once. Anything else, such as a file path, is
    // confirmed first with No as the default button, then offered to the application, and passed
    // to the shell if the application does not take it.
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

BOOL CSGridSelTool::OnKeyDown(UINT key)
{
    if (key == VK_ESCAPE)
        return FALSE;
    // GetKeyState is negative while a key is down. Without Ctrl, Shift or Alt held the key is
    // reported as not handled.
    const bool held = GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_MENU) < 0;
    if (!held)
        return FALSE;
    SetToolCursor();
    return TRUE;
}

BOOL CSGridSelTool::SetToolCursor()
{
    POINT pt{0, 0};
    GetCursorPos(&pt);
    if (HWND host = m_pView->GetHostWindow())
        ::ScreenToClient(host, &pt);
    const UINT id = CursorIdAt(pt);
    // For this id no cursor is set here, and FALSE tells the caller so.
    if (id == 10030)
        return FALSE;
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(id)));
    return TRUE;
}

// The zoom picks the basic cursor, with 50 percent still in the lower group, and a hyperlink cell
// overrides it. Headings are not searched for links. The result is also kept in m_nCursorId.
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
    // Division truncates toward zero, so offsets from -19 to 19 fall in the middle. The first
    // index is horizontal: an offset of (-25, 10) gives -1 and 0, thus ids[0][1], which is 5534.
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
    // After the scroll the same client point lies over another cell, so repeating the drag there
    // extends the selection while the mouse rests.
    DragTo(m_last);
}

int CSGridSelTool::TrackPoint(POINT pt)
{
    TrackToPoint(pt, 1);
    return 1;
}

void CSGridSelTool::MoveSelection(int column, int row, int mode)
{
    CSGridView& v = *m_pView;
    // Mode 1 moves the second corner of the current range and keeps the active cell. Other modes,
    // or an empty range list, move to the cell instead.
    if (mode == 1 && !v.GetRangeList().empty()) {
        RECT cur = v.GetRangeList().back().range;
        cur.right = column;
        cur.bottom = row;
        ShowSelection(cur, v.GetActiveCell(), 1);
    } else {
        Changing([&] { v.MoveToCell(POINT{column, row}); });
    }
}

void CSGridSelTool::SelectRangeWithActiveCell(const RECT& range, POINT active) { ShowSelection(range, active, 1); }

void CSPanTool::OnTimer(UINT_PTR id)
{
    if (id != CSTIMER_AUTOSCROLL)
        return;
    // The cursor is read afresh at each tick, because a resting mouse sends no move messages.
    POINT pt{0, 0};
    GetCursorPos(&pt);
    if (HWND host = m_pView->GetHostWindow())
        ::ScreenToClient(host, &pt);
    m_pView->AutoScroll(pt);
}
