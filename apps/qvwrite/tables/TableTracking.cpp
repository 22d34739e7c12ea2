// The mouse over a table: selecting cells, rows and columns, dragging rows' bottom and cells'
// right edges, drag selections and the cursors; and the column boundary the edge drag moves.
#include "apps/qvwrite/tables/Table.h"

#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/TableItem.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Wnd.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <cmath>

namespace {

// Tested against the keys argument of the two button handlers, so it gives Ctrl as it stood at the
// press. CtrlDown asks the keyboard state instead, for the functions that get no keys argument.
constexpr UINT KeyCtrl = 8;
// The row margin reaches 2 into the table; the column band 14 into its first row.
constexpr int RowMargin = 2;
// The band counts only when m_nFirstRow is 0, because columns are picked in the table's own first
// row and not in a later part of the table.
constexpr int ColumnBand = 14;

bool CtrlDown() { return ::GetKeyState(VK_CONTROL) < 0; }

// Gives the caller's fallback when the cell has no content to measure, so a limit can be worked
// out for an empty cell too.
int MinWidthOf(CTableItemCell* cell, int without)
{
    CTableCellContent* content = cell->GetContent();
    return content ? content->GetMinWidth() : without;
}

// Compares cells rather than items, so a cell counts as selected whichever of its items the
// selection holds.
bool IsSelected(const CTable& t, const CTableItemCell* cell)
{
    return std::any_of(t.m_selection.begin(), t.m_selection.end(), [&](CTableItem* i) { return i->GetCell() == cell; });
}

} // namespace

// Rounds to the nearest whole unit: with zoom 254 and 96 device pixels, 10 pixels give 26.46, so
// 26, and -10 give -26. The product is taken in double, so a large zoom cannot overflow an int,
// and the divisor is held to at least 1 against division by zero.
int TableHitScale::Length(int pixels, BOOL horizontal) const
{
    return int(std::floor(double(zoom) * pixels / std::max<INT>(horizontal ? deviceX : deviceY, 1) + 0.5));
}

// Works in four steps: find the cells on both sides of x in each row, choose the rows that move
// together, limit d by the minimum widths in those rows, then resize. x is the boundary's distance
// from the row's start, and a positive d moves it right.
void CTable::MoveColumnBorder(CTableItemCell* dragged, int x, int d)
{
    if (!dragged || d == 0)
        return;
    struct Pair {
        CTableItemCell* left = nullptr;
        CTableItemCell* right = nullptr;
    };
    std::vector<Pair> pairs(m_rows.size());
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const auto& items = m_rows[r]->m_items;
        int at = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            // Running right edge of the items: widths 100 and 150 give edges at 100 and 250, so x
            // = 250 makes the second item left and the third right. The match must be exact; a row
            // with no edge at x keeps an empty pair and does not move.
            at += items[i]->GetWidth();
            if (at == x) {
                pairs[r].left = items[i]->GetCell();
                pairs[r].right = i + 1 < items.size() ? items[i + 1]->GetCell() : nullptr;
                break;
            }
        }
    }
    // The dragged cell's pair: the first row whose pair names it.
    size_t own = pairs.size();
    for (size_t r = 0; r < pairs.size() && own == pairs.size(); ++r)
        if (pairs[r].left == dragged || pairs[r].right == dragged)
            own = r;
    if (own == pairs.size())
        return;
    std::vector<size_t> scope;
    const Pair& mine = pairs[own];
    // Ctrl is read here, after the drag has ended, not at the press. With it, and a selected cell
    // beside the boundary, every row whose pair touches the selection moves, even if the rows are
    // not adjacent.
    if (CtrlDown() && (IsSelected(*this, mine.left) || (mine.right && IsSelected(*this, mine.right)))) {
        for (size_t r = 0; r < pairs.size(); ++r)
            if (pairs[r].left && (IsSelected(*this, pairs[r].left) || (pairs[r].right && IsSelected(*this, pairs[r].right))))
                scope.push_back(r);
    } else {
        // Otherwise the unbroken run of rows sharing the boundary moves. If rows 0, 1, 3 and 4
        // have an edge at x and the drag is in row 3, only rows 3 and 4 move, because row 2 breaks
        // the run.
        size_t first = own, last = own;
        while (first > 0 && pairs[first - 1].left)
            --first;
        while (last + 1 < pairs.size() && pairs[last + 1].left)
            ++last;
        for (size_t r = first; r <= last; ++r)
            scope.push_back(r);
    }
    // Held to every affected cell's minimum width.
    for (size_t r : scope) {
        const Pair& p = pairs[r];
        // d carries over from row to row, so the tightest limit holds for all. A left cell 100
        // wide with minimum 80 turns -30 into -20; a right cell 60 wide with minimum 45 turns 30
        // into 15. A row's last cell has no neighbour to take from, so it has no upper limit.
        if (!p.right) {
            d = std::max(d, MinWidthOf(p.left, 10) - p.left->GetWidth());
        } else if (d <= 0) {
            d = std::max(d, MinWidthOf(p.left, 1) - p.left->GetWidth());
        } else {
            d = std::min(d, p.right->GetWidth() - MinWidthOf(p.right, 1));
        }
    }
    if (d == 0)
        return;
    // A cell spanning several rows turns up in several pairs; remembering it here keeps its width
    // from being changed once per row.
    std::vector<CTableItemCell*> done;
    auto change = [&](CTableItemCell* cell, int by) {
        if (!cell || std::find(done.begin(), done.end(), cell) != done.end())
            return;
        done.push_back(cell);
        cell->SetWidth(cell->GetWidth() + by);
        // The row where the cell ends is the one its height is fitted in.
        if (TableRow* row = cell->GetLastRow(); row && row->m_nRule != TableRow::Exact)
            row->FitHeight(1);
    };
    for (size_t r : scope) {
        // What the left cell gains the right one loses, so the row's total width stays the same.
        // After the last cell there is no right one, and the row itself grows or shrinks.
        change(pairs[r].left, d);
        change(pairs[r].right, -d);
    }
}

// Tries the row margin first, then the column band, then what HitTest found, so near the table's
// corner a row is selected rather than a column. A plain cell press returns FALSE after selecting,
// as does a press on nothing.
BOOL TableTracker::OnLeftButtonDown(UINT keys, int x, int y, const TableHitScale& scale)
{
    CTable* table = m_pCurTable;
    if (!table || table->GetRowCount() == 0)
        return FALSE;
    const BOOL ctrl = (keys & KeyCtrl) != 0;
    CTableItem* item = nullptr;
    m_nHit = (x < 0 || y < 0) ? HitNothing : table->HitTest(item, m_nFirstRow, m_nLastRow, x, y, scale);
    if (x <= RowMargin && y >= 0 && y <= table->GetWidestRow(m_nFirstRow, m_nLastRow).cy) {
        table->SelectRowAt(m_nFirstRow, m_nLastRow, y, !ctrl);
        return TRUE;
    }
    if (y <= ColumnBand && m_nFirstRow == 0 && x >= 0 && x <= table->GetWidestRow(0, m_nLastRow).cx) {
        table->SelectColumnAt(x, !ctrl);
        return TRUE;
    }
    switch (item ? m_nHit : HitNothing) {
    case HitInCell:
        if (!ctrl)
            table->m_selection.clear();
        table->SelectCell(item, FALSE);
        return FALSE;
    case HitBottomEdge: {
        const int d = TrackBorder(FALSE);
        // A cancelled drag leaves the row as it was (rule included).
        if (d == 0)
            return TRUE;
        TableRow* row = item->m_pRow;
        const int request = row->m_nHeight + scale.Length(d, FALSE);
        // An Auto row becomes AtLeast so that it can hold the dragged height as a minimum; AtLeast
        // and Exact rows keep their rule.
        if (row->m_nRule == TableRow::Auto)
            row->m_nRule = TableRow::AtLeast;
        row->m_nMinHeight = request;
        if (request >= 0)
            row->FitHeight(request);
        return TRUE;
    }
    case HitRightEdge: {
        const int d = TrackBorder(TRUE);
        const int w = scale.Length(d, TRUE);
        // Tests the converted length, not the pixels: a short drag can round to 0 units and then
        // moves nothing.
        if (w != 0)
            table->MoveColumnBorder(item->GetCell(), item->LeftInRow() + item->GetWidth(), w);
        return TRUE;
    }
    default:
        table->m_selection.clear();
        return FALSE;
    }
}

BOOL TableTracker::OnRightButtonDown(UINT keys, int x, int y, const TableHitScale& scale)
{
    CTable* table = m_pCurTable;
    if (!table)
        return FALSE;
    CTableItem* item = nullptr;
    m_nHit = (x < 0 || y < 0) ? HitNothing : table->HitTest(item, m_nFirstRow, m_nLastRow, x, y, scale);
    if (m_nHit != HitInCell || !item)
        return FALSE;
    // A press on a selected cell keeps the selection that its menu will work on (selecting
    // it again would drop it).
    if (IsSelected(*table, item->GetCell()))
        return FALSE;
    if (!(keys & KeyCtrl))
        table->m_selection.clear();
    table->SelectCell(item, FALSE);
    return FALSE;
}

// Sets id only when it returns TRUE. The areas are not quite those of a press: from x = 3 on,
// cells and edges are tested only below y = 24, and y from 15 to 24 gets no cursor here.
BOOL TableTracker::GetCursor(UINT& id, int x, int y, const TableHitScale& scale)
{
    if (!m_pCurTable)
        return FALSE;
    const UINT ctrl = CtrlDown() ? 1 : 0;
    if (x < 3 && y >= 0) {
        id = 14274 + ctrl;
        return TRUE;
    }
    if (x >= 3 && y > 24) {
        CTableItem* item = nullptr;
        switch (m_pCurTable->HitTest(item, m_nFirstRow, m_nLastRow, x, y, scale)) {
        case HitInCell:
            if (!ctrl)
                return FALSE;
            id = 14271;
            return TRUE;
        case HitRightEdge: id = 14272; return TRUE;
        case HitBottomEdge: id = 14273; return TRUE;
        default: return FALSE;
        }
    }
    if (x < 0 || y > ColumnBand)
        return FALSE;
    id = 14276 + ctrl;
    return TRUE;
}

void TableTracker::DrawTrackLine(HDC dc, BOOL vertical, int x, int y)
{
    RECT client{};
    if (m_pWnd)
        ::GetClientRect(m_pWnd->m_hWnd, &client);
    if (vertical) {
        ::MoveToEx(dc, x, 0, nullptr);
        ::LineTo(dc, x, client.bottom);
    } else {
        ::MoveToEx(dc, 0, y, nullptr);
        ::LineTo(dc, client.right, y);
    }
}

// Runs its own message loop until the button is released and returns the distance moved in pixels.
// 0 means no movement, a cancelled drag or no usable window, so callers treat them alike.
int TableTracker::TrackBorder(BOOL vertical)
{
    HWND wnd = m_pWnd ? m_pWnd->m_hWnd : nullptr;
    if (!wnd || !::IsWindow(wnd))
        return 0;
    HDC dc = ::GetDC(wnd);
    if (!dc)
        return 0;
    // With XOR, drawing the same line a second time restores the pixels under it, so a line is
    // erased by repeating it at the same coordinates.
    const int rop = ::SetROP2(dc, R2_XORPEN);
    HPEN pen = ::CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    // Capture keeps the mouse messages coming to this window when the cursor leaves it; the
    // coordinates may then be negative.
    HWND previous = ::SetCapture(wnd);
    POINT start{};
    ::GetCursorPos(&start);
    ::ScreenToClient(wnd, &start);
    POINT at = start;
    DrawTrackLine(dc, vertical, at.x, at.y);

    // The old pen is selected back before the new one is deleted, since a pen still selected in a
    // DC must not be deleted. Capture returns to its earlier owner if that window still exists.
    auto finish = [&] {
        DrawTrackLine(dc, vertical, at.x, at.y);
        ::SelectObject(dc, oldPen);
        ::DeleteObject(pen);
        ::SetROP2(dc, rop);
        ::ReleaseDC(wnd, dc);
        if (previous && previous != wnd && ::IsWindow(previous))
            ::SetCapture(previous);
        else
            ::ReleaseCapture();
    };
    // The points come from the mouse messages themselves (client coordinates of the capture
    // window), which is where the cursor stood when each was made.
    auto pointOf = [](const MSG& msg) { return POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)}; };
    for (;;) {
        MSG msg{};
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            // The program is ending: the drag is cancelled and the quit goes on.
            finish();
            // GetMessage has already taken the quit message from the queue, so it is posted again
            // with its exit code for the outer loop. An error (-1) has no quit to repeat.
            if (got == 0)
                ::PostQuitMessage(int(msg.wParam));
            return 0;
        }
        if (msg.hwnd == wnd && msg.message == WM_MOUSEMOVE) {
            // The old line must be erased before at changes, or its position is lost and it stays
            // on the screen.
            DrawTrackLine(dc, vertical, at.x, at.y);
            at = pointOf(msg);
            DrawTrackLine(dc, vertical, at.x, at.y);
        } else if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            // The window is not checked for Escape, because key messages go to the window with the
            // focus, which may be another one.
            finish();
            return 0;
        } else if (msg.hwnd == wnd && msg.message == WM_LBUTTONUP) {
            // The view's own button-up handling runs after the loop.
            ::PostMessageW(wnd, WM_LBUTTONUP, msg.wParam, msg.lParam);
            DrawTrackLine(dc, vertical, at.x, at.y);
            at = pointOf(msg);
            finish();
            return vertical ? at.x - start.x : at.y - start.y;
        } else {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

// Must run before DragTo, which measures its ranges from the anchor set here. Without a table only
// the field is stored and no drag starts.
void TableTracker::BeginDrag(GField* field, int x, int y)
{
    m_pField = field;
    if (!m_pCurTable)
        return;
    m_nAnchorCol = m_pCurTable->GetColumnAt(x);
    m_nAnchorRow = m_pCurTable->GetRowAt(m_nFirstRow, m_nLastRow, y);
    // A drag starts where it was pressed: the last drag's place would widen the first range.
    m_nCurCol = m_nAnchorCol;
    m_nCurRow = m_nAnchorRow;
    m_bDragging = 1;
    const bool inMargin = x <= RowMargin && y >= 0 && y <= m_pCurTable->GetWidestRow(m_nFirstRow, m_nLastRow).cy;
    // Anything pressed outside the row margin drags columns, not just a press in the column band.
    m_bColumnDrag = inMargin ? 0 : 1;
}

BOOL TableTracker::DragTo(int x, int y)
{
    CTable* table = m_pCurTable;
    if (!table)
        return FALSE;
    int d = 0, p = 0, a = 0;
    if (m_bColumnDrag) {
        d = table->GetColumnAt(x);
        p = m_nCurCol;
        a = m_nAnchorCol;
        m_nCurCol = d;
    } else {
        d = table->GetRowAt(m_nFirstRow, m_nLastRow, y);
        p = m_nCurRow;
        a = m_nAnchorRow;
        m_nCurRow = d;
    }
    // Moves within the same row or column stop here, so the selection is rebuilt only when the
    // index changes.
    if (d == p)
        return FALSE;
    // The range runs from the anchor to the current index: with anchor 2, moving from 3 to 5
    // selects 2 to 5, and moving back to 3 selects 2 to 3.
    int low = std::min(d, a), high = std::max(d, a);
    if (low < std::min(p, a) || high > std::max(p, a)) {
        low = std::min({d, a, p});
        high = std::max({d, a, p});
    }
    table->m_selection.clear();
    for (int i = low; i <= high; ++i) {
        if (m_bColumnDrag)
            table->SelectColumn(i);
        else
            table->SelectRow(std::max<int>(m_nFirstRow, 0) + i);
    }
    return TRUE;
}
