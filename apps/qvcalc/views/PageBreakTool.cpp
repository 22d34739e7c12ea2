/*
 * Lets the user drag page breaks and the edges of print areas with the left mouse button in page
 * break preview. HitTest claims the pointer, OnLButtonDown chooses between dragging an area's
 * rectangle and dragging break lines, OnMouseMove shifts the inverted outline from one cell
 * boundary to the next, and OnLButtonUp turns the final pixels back into cells and changes the
 * sheet. The sheet stays untouched until the release, so Cancel just has to take the outline off.
 * Outlines are drawn by inverting pixels: a second draw with the same position and clip erases the
 * first, so each change of position sits between two draws.
 */
#include "apps/qvcalc/views/PageBreakTool.h"

#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/printing/Repaginator.h"
#include "apps/qvcalc/views/GridView.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"

#include <cstdlib>

namespace {

// The cursor of a print area's edge bits; 0 where the bits name no edge or corner.
constexpr UINT kEdgeCursors[16] = {0, 14272, 14273, 10001, 14272, 0, 10002, 0, 14273, 10002, 0, 0, 10001, 0, 0, 0};

// Compares whole values instead of testing bits: 5 is not found in {1, 3, 9} although it contains
// bit 1.
bool In(int bits, std::initializer_list<int> set)
{
    for (int b : set)
        if (b == bits)
            return true;
    return false;
}

// The result holds cell indexes, not pixels, with right and bottom naming the last column and row
// of the area itself.
RECT ToRect(const CSPrintRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

void SetCursorId(UINT id) { ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(id))); }

} // namespace

CSPageBreakTool::~CSPageBreakTool() = default;

// The pane is chosen by pt, not by the cell, so the rectangle matches the pane under the pointer.
// A single cell is passed as a range whose corners are equal, because ranges include their last
// column and row.
RECT CSPageBreakTool::ClientRectOfCell(POINT cell, POINT pt) const
{
    return m_pView->RangeToClientRect(RECT{cell.x, cell.y, cell.x, cell.y}, m_pView->PaneAtPoint(pt));
}

// Returns 1 for a column break, 2 for a row break, 3 where both are hit. A break is named by the
// cell before its line, so breakCell starts as the cell under the pointer and gets the break's
// column or row on the axes that hit.
int CSPageBreakTool::HitBreaks(POINT pt, POINT* breakCell) const
{
    CSDoc* sheet = m_pView->GetActiveSheet();
    const POINT cell = m_pView->CellAtClientPoint(pt);
    if (breakCell)
        *breakCell = cell;
    // breakCell is already filled here, so a caller gets the pointer's cell even when the result
    // is 0.
    const RECT area = m_pView->GetCellAreaRect();
    if (!sheet || !::PtInRect(&area, pt))
        return 0;
    CSRepaginator& pages = sheet->GetCurrentPagination();
    const RECT r = ClientRectOfCell(cell, pt);
    int bits = 0;
    // The line before the cell is hit from its side, the line after it from the other.
    int column = -1, row = -1;
    // With a line at x = 200 between columns 4 and 5, x = 201 lies in column 5 and gives 5 - 1 =
    // 4, while x = 199 lies in column 4 and gives 4 too. Left of column 0 the result is -1, which
    // the test below rejects. In a very narrow column the left side wins.
    if (pt.x - r.left >= 0 && pt.x - r.left <= 2)
        column = cell.x - 1;
    else if (r.right - pt.x >= 0 && r.right - pt.x <= 2)
        column = cell.x;
    if (pt.y - r.top >= 0 && pt.y - r.top <= 2)
        row = cell.y - 1;
    else if (r.bottom - pt.y >= 0 && r.bottom - pt.y <= 2)
        row = cell.y;
    if (column >= 0 && pages.IsColumnBreakInRow(column, cell.y)) {
        bits |= 1;
        if (breakCell)
            breakCell->x = column;
    }
    if (row >= 0 && pages.IsRowBreakInColumn(cell.x, row)) {
        bits |= 2;
        if (breakCell)
            breakCell->y = row;
    }
    return bits;
}

// Bits are 1 left, 2 top, 4 right, 8 bottom, each within 3 pixels on either side of the edge. For
// the rectangle 100, 50, 300, 200 the point (102, 48) is near the left and top edges and gives 3,
// a corner. A rectangle narrower than the tolerance can yield opposite edges together, such as 5.
int CSPageBreakTool::EdgeBits(POINT pt, const RECT& r)
{
    const bool nearTop = std::abs(pt.y - r.top) <= 3, nearBottom = std::abs(pt.y - r.bottom) <= 3;
    const bool nearLeft = std::abs(pt.x - r.left) <= 3, nearRight = std::abs(pt.x - r.right) <= 3;
    const bool alongY = nearTop || nearBottom || (r.top <= pt.y && pt.y <= r.bottom);
    const bool alongX = nearLeft || nearRight || (r.left <= pt.x && pt.x <= r.right);
    int bits = 0;
    if (nearLeft && alongY)
        bits |= 1;
    if (nearTop && alongX)
        bits |= 2;
    if (nearRight && alongY)
        bits |= 4;
    if (nearBottom && alongX)
        bits |= 8;
    return bits;
}

// The position in the result is the fragment's index, which FindFragmentEdge hands on and
// OnLButtonUp uses to fetch the fragment again. Places are measured in pane 0. Empty when no print
// areas are in force.
std::vector<RECT> CSPageBreakTool::FragmentRects() const
{
    std::vector<RECT> rects;
    CSDoc* sheet = m_pView->GetActiveSheet();
    if (!sheet)
        return rects;
    CSRepaginator& pages = sheet->GetRepaginator();
    if (!pages.AreAreasInForce())
        return rects;
    for (int i = 0; i < pages.GetFragmentCount(); ++i)
        rects.push_back(m_pView->RangeToClientRect(ToRect(pages.GetFragment(i)->GetRange()), 0));
    return rects;
}

// The first area in index order wins where edges overlap. On -1, rect and bits are left as the
// caller set them.
int CSPageBreakTool::FindFragmentEdge(POINT pt, RECT& rect, int& bits) const
{
    const std::vector<RECT> rects = FragmentRects();
    for (size_t i = 0; i < rects.size(); ++i)
        if (const int b = EdgeBits(pt, rects[i])) {
            rect = rects[i];
            bits = b;
            return int(i);
        }
    return -1;
}

// Breaks take precedence over area edges. An edge combination without a cursor, such as 5, does
// not end the search, so a later area can still supply one.
UINT CSPageBreakTool::CursorAt(POINT pt)
{
    switch (HitBreaks(pt, nullptr)) {
    case 1:
        return 14272;
    case 2:
        return 14273;
    case 3:
        return 10003;
    default:
        break;
    }
    for (const RECT& r : FragmentRects())
        if (const UINT id = kEdgeCursors[EdgeBits(pt, r)])
            return id;
    return 10030;
}

BOOL CSPageBreakTool::HitTest(UINT, POINT pt, int kind)
{
    CSDoc* sheet = m_pView->GetActiveSheet();
    // A right press keeps its context menu; only left gestures drag breaks.
    if (kind == 2 || !sheet || !sheet->GetPageBreakPreview())
        return FALSE;
    // During a drag the tool keeps the pointer wherever it goes, and the cursor and edges fixed at
    // the press are not recomputed.
    if (m_nDragState)
        return TRUE;
    m_nCursorId = CursorAt(pt);
    if (HitBreaks(pt, nullptr))
        return TRUE;
    RECT rect{};
    int bits = 0;
    if (FindFragmentEdge(pt, rect, bits) >= 0) {
        m_edges = bits;
        return TRUE;
    }
    return FALSE;
}

BOOL CSPageBreakTool::OnLButtonDown(UINT, POINT pt)
{
    CSDoc* sheet = m_pView->GetActiveSheet();
    if (m_nDragState || !sheet)
        return FALSE;
    m_linePos = pt;
    const UINT cursor = CursorAt(pt);
    // The kind is a mask of the axes that may move: 1 horizontal, 2 vertical. Corners and crossing
    // breaks have cursors of their own and so get 3, both axes.
    m_dragKind = cursor == 14272 ? 1 : cursor == 14273 ? 2 : 3;
    RECT rect{};
    int bits = 0;
    m_fragment = FindFragmentEdge(pt, rect, bits);
    // Here an area edge is preferred to a break line at the same place, unlike in CursorAt.
    m_rectMode = m_fragment >= 0;
    m_movedAxes = 0;
    if (m_rectMode) {
        m_edges = bits;
        m_dragRect = rect;
        m_startCell = m_pView->CellAtClientPoint(pt);
        DrawRect(m_dragRect);
    } else {
        // The start cell names the break: the cell before each line.
        HitBreaks(pt, &m_startCell);
        // A line released outside the print area that holds its break removes it.
        CSRepaginator& pages = sheet->GetRepaginator();
        // Without a print area around the break, the whole sheet up to its last column and row is
        // the holder.
        CSPrintRect holder{0, 0, pages.LastColumn(), pages.LastRow()};
        if (pages.AreAreasInForce())
            for (int i = 0; i < pages.GetFragmentCount(); ++i) {
                const CSPrintRect& r = pages.GetFragment(i)->GetRange();
                if (m_startCell.x >= r.left && m_startCell.x <= r.right && m_startCell.y >= r.top &&
                    m_startCell.y <= r.bottom) {
                    holder = r;
                    break;
                }
            }
        m_removeRect = m_pView->RangeToClientRect(ToRect(holder), 0);
        DrawLines(m_dragKind);
    }
    m_nDragState = 1;
    m_nCursorId = cursor;
    // Capture delivers moves and the release even outside the window, where a break can be dropped
    // to remove it.
    m_pView->SetCapture();
    SetCursorId(cursor);
    return TRUE;
}

// The axes snap independently. In a cell from x = 200 to 260, x = 229 is 29 from the left and 31
// from the right, so it goes to 200; x = 230 goes to 260.
POINT CSPageBreakTool::SnapToBoundary(POINT pt) const
{
    const RECT r = ClientRectOfCell(m_pView->CellAtClientPoint(pt), pt);
    // Halfway goes to the right (lower) edge.
    return POINT{pt.x - r.left < r.right - pt.x ? r.left : r.right, pt.y - r.top < r.bottom - pt.y ? r.top : r.bottom};
}

void CSPageBreakTool::OnMouseMove(UINT, POINT pt)
{
    if (!m_nDragState || m_dragKind == 0)
        return;
    if (m_pView->GetHostWindow()) {
        const POINT snap = SnapToBoundary(pt);
        if (!m_rectMode) {
            // Comparing with the snapped position avoids redrawing while the pointer stays near
            // the same boundary. DrawLines reads m_linePos, so the old line must be erased before
            // the position changes.
            if ((m_dragKind & 1) && snap.x != m_linePos.x) {
                DrawLines(1);
                m_linePos.x = snap.x;
                m_movedAxes |= 1;
                DrawLines(1);
            }
            if ((m_dragKind & 2) && snap.y != m_linePos.y) {
                DrawLines(2);
                m_linePos.y = snap.y;
                m_movedAxes |= 2;
                DrawLines(2);
            }
        } else {
            RECT r = m_dragRect;
            // An edge stops one line before the opposite edge: an area keeps a column and a row.
            if (m_dragKind & 1) {
                // The lists hold the edge sets with left but not right, then right but not left. A
                // set with opposite edges is in neither, so the rectangle stays put. With edges at
                // 100 and 300, the left one may snap to 200 but not to 300.
                if (In(m_edges, {1, 3, 9}) && snap.x != r.left && snap.x < r.right)
                    r.left = snap.x;
                else if (In(m_edges, {4, 6, 12}) && snap.x != r.right && snap.x > r.left)
                    r.right = snap.x;
            }
            if (m_dragKind & 2) {
                if (In(m_edges, {2, 3, 6}) && snap.y != r.top && snap.y < r.bottom)
                    r.top = snap.y;
                else if (In(m_edges, {8, 9, 12}) && snap.y != r.bottom && snap.y > r.top)
                    r.bottom = snap.y;
            }
            if (!::EqualRect(&r, &m_dragRect)) {
                DrawRect(m_dragRect);
                m_dragRect = r;
                DrawRect(m_dragRect);
            }
        }
    }
    // Windows sends no WM_SETCURSOR while the mouse is captured, so the cursor is set on each
    // move.
    SetCursorId(m_nCursorId);
}

BOOL CSPageBreakTool::OnLButtonUp(UINT, POINT pt)
{
    if (!m_nDragState)
        return TRUE;
    CSDoc* sheet = m_pView->GetActiveSheet();
    if (m_rectMode) {
        // The outline is erased before the sheet changes, while its pixels are still those it was
        // drawn over.
        DrawRect(m_dragRect);
        if (sheet) {
            CSRepaginator& pages = sheet->GetRepaginator();
            if (CSPrintFragment* fragment = pages.GetFragment(m_fragment)) {
                // Only the edges that moved are read back: the others may lie outside the window.
                CSPrintRect range = fragment->GetRange();
                const RECT was = m_pView->RangeToClientRect(ToRect(range), 0);
                if (m_dragRect.left != was.left)
                    range.left = m_pView->CellAtClientPoint(POINT{m_dragRect.left + 1, m_dragRect.top + 1}).x;
                if (m_dragRect.top != was.top)
                    range.top = m_pView->CellAtClientPoint(POINT{m_dragRect.left + 1, m_dragRect.top + 1}).y;
                // One pixel inside the edge lies in the area's last column: if column 4 ends at x
                // = 300, pixel 299 gives 4, whereas 300 is already the boundary with column 5.
                if (m_dragRect.right != was.right)
                    range.right = m_pView->CellAtClientPoint(POINT{m_dragRect.right - 1, m_dragRect.bottom - 1}).x;
                if (m_dragRect.bottom != was.bottom)
                    range.bottom = m_pView->CellAtClientPoint(POINT{m_dragRect.right - 1, m_dragRect.bottom - 1}).y;
                sheet->SetPrintRangeRect(m_fragment, CSRange{range.left, range.top, range.right, range.bottom});
                sheet->RecomputeAllBreaks();
            }
        }
    } else {
        // This must precede any change to the print areas or breaks, since the lines are clipped
        // to the area rectangles and erase fully only under the same clip.
        DrawLines(m_dragKind);
        if (sheet) {
            // The line lies on a boundary: the break follows the line or cell before it.
            POINT end = m_startCell;
            // A press at x = 201 on the line at 200 snaps to 200 with the first move. Pixel 199
            // then gives the start column again, so a small jiggle moves no break.
            if (m_movedAxes & 1)
                end.x = m_pView->CellAtClientPoint(POINT{m_linePos.x - 1, m_linePos.y}).x;
            if (m_movedAxes & 2)
                end.y = m_pView->CellAtClientPoint(POINT{m_linePos.x, m_linePos.y - 1}).y;
            bool columnGone = false, rowGone = false;
            // The raw release point decides, not the snapped line. With a holder from x = 50 to
            // 650, a release at 655 removes the column break and one at 640 moves it.
            if ((m_dragKind & 1) && (pt.x <= m_removeRect.left || pt.x >= m_removeRect.right)) {
                sheet->RemovePageBreaksAt(m_startCell.x, m_startCell.y, false, true);
                columnGone = true;
            }
            if ((m_dragKind & 2) && (pt.y <= m_removeRect.top || pt.y >= m_removeRect.bottom)) {
                sheet->RemovePageBreaksAt(m_startCell.x, m_startCell.y, true, false);
                rowGone = true;
            }
            // Axes are settled separately: a crossing dragged out sideways loses its column break
            // while its row break can still move.
            const bool columns = (m_dragKind & 1) && !columnGone && end.x != m_startCell.x;
            const bool rows = (m_dragKind & 2) && !rowGone && end.y != m_startCell.y;
            if (columns || rows)
                sheet->MovePageBreaks(m_startCell, end, rows, columns);
        }
    }
    Finish();
    return TRUE;
}

// The drag state is cleared before the immediate repaint and the release of capture, so a Cancel
// reached from either finds no drag and inverts nothing.
void CSPageBreakTool::Finish()
{
    m_dragKind = 0;
    m_nDragState = 0;
    if (HWND host = m_pView->GetHostWindow())
        ::RedrawWindow(host, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    ::ReleaseCapture();
    m_nCursorId = 10030;
    SetCursorId(10030);
    if (auto* spread = dynamic_cast<CSSpreadView*>(m_pView))
        spread->UpdateFormatControls(64);
}

void CSPageBreakTool::Cancel()
{
    if (m_nDragState) {
        if (m_rectMode)
            DrawRect(m_dragRect);
        else
            DrawLines(m_dragKind);
        ::ReleaseCapture();
    }
    m_dragKind = 0;
    m_nDragState = 0;
}

void CSPageBreakTool::DrawLines(int kind)
{
    HWND host = m_pView->GetHostWindow();
    if (!host || !kind)
        return;
    HDC dc = ::GetDC(host);
    // Lines show only inside the print areas (the pane without any).
    const std::vector<RECT> rects = FragmentRects();
    HRGN clip = nullptr;
    if (rects.empty()) {
        const RECT pane = m_pView->GetPaneRect(0);
        clip = ::CreateRectRgn(pane.left, pane.top, pane.right, pane.bottom);
    } else {
        // The union starts from an empty region, to which each area is added.
        clip = ::CreateRectRgn(0, 0, 0, 0);
        for (const RECT& r : rects) {
            HRGN one = ::CreateRectRgn(r.left, r.top, r.right, r.bottom);
            ::CombineRgn(clip, clip, one, RGN_OR);
            ::DeleteObject(one);
        }
    }
    ::SelectClipRgn(dc, clip);
    // R2_NOT inverts the pixels and ignores the pen's colour, so just its width of 3 shows.
    const int oldRop = ::SetROP2(dc, R2_NOT);
    HPEN pen = ::CreatePen(PS_SOLID, 3, RGB(0, 255, 255));
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    const RECT area = m_pView->GetCellAreaRect();
    if (kind & 1) {
        ::MoveToEx(dc, m_linePos.x, area.top, nullptr);
        ::LineTo(dc, m_linePos.x, area.bottom);
    }
    if (kind & 2) {
        ::MoveToEx(dc, area.left, m_linePos.y, nullptr);
        ::LineTo(dc, area.right, m_linePos.y);
    }
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
    ::SetROP2(dc, oldRop);
    ::SelectClipRgn(dc, nullptr);
    ::DeleteObject(clip);
    ::ReleaseDC(host, dc);
}

void CSPageBreakTool::DrawRect(const RECT& r)
{
    HWND host = m_pView->GetHostWindow();
    if (!host)
        return;
    HDC dc = ::GetDC(host);
    const int oldRop = ::SetROP2(dc, R2_NOT);
    HPEN pen = ::CreatePen(PS_SOLID, 3, RGB(0, 255, 255));
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    // Rectangle also fills its inside, and under R2_NOT any real brush would invert the whole area
    // instead of its outline.
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, r.left, r.top, r.right, r.bottom);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
    ::SetROP2(dc, oldRop);
    ::ReleaseDC(host, dc);
}
