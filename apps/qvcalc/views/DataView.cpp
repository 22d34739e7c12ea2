/*
 * Keeps track of which rows and columns the window shows and turns pixels into cells and back. A
 * map's window is m_nFirst to m_nLast; FillFrom or FillTo chooses it, and Rebuild must follow to
 * bring m_edges and m_nOrigin in line. Edges are pixels from the window's first index, and the
 * origin is that index's position in the sheet. Frozen maps must be current before the scrolling
 * ones are filled, because the scrolling extent is the client size less the frozen span.
 */
#include "apps/qvcalc/views/DataView.h"

#include "apps/qvcalc/frame/TextFitting.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "platform/user/UserTypes.h"

#include <algorithm>
#include <cstdlib>

namespace {

int LastIndex(const CSDoc* sheet, bool rows)
{
    if (!sheet)
        return rows ? 65535 : 255;
    return rows ? sheet->GetLastRow() : sheet->GetLastColumn();
}

} // namespace

// Writes the low byte first whatever the machine's byte order: 258 becomes 02 01 00 00.
void CSPutInt32(std::vector<BYTE>& out, int value)
{
    const DWORD v = DWORD(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE(v >> (8 * i)));
}

// With fewer than 4 bytes left, p and value stay untouched.
bool CSGetInt32(const BYTE*& p, const BYTE* end, int& value)
{
    if (end - p < 4)
        return false;
    value = int(DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24);
    p += 4;
    return true;
}

// ---- CSDataViewMap ----

int CSDataViewMap::SizeOf(int index) const
{
    const CSDoc* sheet = m_pView->GetActiveSheet();
    if (!sheet)
        return 0;
    return m_rows ? sheet->GetRowHeight(index) : sheet->GetColumnWidth(index & 0xFF);
}

// A scrolling map begins right behind the frozen part: with columns 0 and 1 frozen, its lowest
// index is 2.
int CSDataViewMap::GetMinIndex() const
{
    if (m_frozen)
        return m_nFirst;
    const bool frozen = m_rows ? m_pView->HasFrozenRows() : m_pView->HasFrozenColumns();
    return frozen ? (m_rows ? m_pView->FrozenRowMap() : m_pView->FrozenColumnMap()).m_nLast + 1 : 0;
}

int CSDataViewMap::GetMaxIndex() const { return m_frozen ? m_nLast : GetLimitIndex(); }

int CSDataViewMap::GetLimitIndex() const { return LastIndex(m_pView->GetActiveSheet(), m_rows); }

// A frozen map is as large as its content; the scrolling map gets the rest, so a client width of
// 500 with 120 frozen gives 380.
int CSDataViewMap::GetExtent() const
{
    if (m_frozen)
        return Span();
    const SIZE client = m_pView->GetClientSize();
    const int whole = m_rows ? client.cy : client.cx;
    const bool frozen = m_rows ? m_pView->HasFrozenRows() : m_pView->HasFrozenColumns();
    return frozen ? whole - (m_rows ? m_pView->FrozenRowMap() : m_pView->FrozenColumnMap()).Span() : whole;
}

int CSDataViewMap::PositionOf(int index, int startIndex, BOOL includeIndex) const
{
    const CSDoc* sheet = m_pView->GetActiveSheet();
    if (!sheet)
        return 0;
    return int(m_rows ? sheet->RowSpanHeight(index, startIndex, includeIndex)
                      : sheet->ColumnSpanWidth(index, startIndex, includeIndex));
}

int CSDataViewMap::IndexAtPosition(int position) const
{
    const CSDoc* sheet = m_pView->GetActiveSheet();
    if (!sheet || position <= 0)
        return 0;
    return m_rows ? int(sheet->RowAtOffset(DWORD(position))) : int(sheet->ColumnAtOffset(DWORD(position)));
}

// previousWindow holds the first and last index that m_edges and m_nOrigin still describe; with it
// the origin can be moved by known edges. Pass null when sizes may have changed, and the origin is
// measured from the sheet again.
void CSDataViewMap::Rebuild(const int* previousWindow)
{
    bool adjusted = false;
    if (previousWindow && !m_edges.empty()) {
        const int oldFirst = previousWindow[0], oldLast = previousWindow[1];
        if (oldFirst <= m_nFirst && m_nFirst <= oldLast + 1 && size_t(m_nFirst - oldFirst) < m_edges.size()) {
            // Scrolling forwards: the old edges must be read before they are overwritten below.
            // With sizes of 20, going from index 10 to 12 adds 40.
            m_nOrigin += m_edges[size_t(m_nFirst - oldFirst)];
            adjusted = true;
        }
    }
    if (m_nLast < m_nFirst)
        m_nLast = m_nFirst;
    // One entry more than there are indices, so that the last one's end is stored too: sizes 20
    // and 30 give 0, 20, 50.
    m_edges.assign(size_t(m_nLast - m_nFirst + 2), 0);
    int sum = 0;
    for (int i = m_nFirst; i <= m_nLast + 1; ++i) {
        m_edges[size_t(i - m_nFirst)] = sum;
        if (i <= m_nLast)
            sum += SizeOf(i);
    }
    if (previousWindow) {
        const int oldFirst = previousWindow[0];
        // Scrolling backwards: the old first index lies in the new window, and its new edge is the
        // distance the origin moves back. If the first index is unchanged, both corrections are 0.
        if (m_nFirst <= oldFirst && oldFirst <= m_nLast + 1) {
            m_nOrigin -= m_edges[size_t(oldFirst - m_nFirst)];
            return;
        }
        if (adjusted)
            return;
    }
    m_nOrigin = PositionOf(m_nFirst, 0, FALSE);
}

// Fills until the sum passes the extent, so the last index is normally cut off or just outside:
// rows of 20 in an extent of 100 give six, since a sum of exactly 100 still takes one more. The
// scroll methods rely on this when they treat m_nLast as not fully visible.
void CSDataViewMap::FillFrom(int index)
{
    const int lo = GetMinIndex(), hi = GetMaxIndex(), extent = GetExtent();
    index = std::min(std::max(index, lo), hi);
    m_nFirst = m_nLast = index;
    int sum = SizeOf(index);
    while (sum <= extent && m_nLast < hi)
        sum += SizeOf(++m_nLast);
}

// Makes index the last one fully shown, where it fits, by adding indices backwards. With rows of
// 30, an extent of 100 and index 9, it goes back to 6 (a sum of 120), drops 6 again and fills from
// 7, which leaves 10 cut off at the end.
void CSDataViewMap::FillTo(int index)
{
    const int lo = GetMinIndex(), hi = GetMaxIndex(), extent = GetExtent();
    index = std::min(std::max(index, lo), hi);
    m_nFirst = m_nLast = index;
    int sum = SizeOf(index);
    while (sum < extent) {
        // Nothing is left before lo, so the remaining extent is filled forwards, and index may end
        // up in the middle of the window.
        if (m_nFirst <= lo) {
            while (m_nLast < hi) {
                sum += SizeOf(++m_nLast);
                if (sum >= extent)
                    return;
            }
            return;
        }
        sum += SizeOf(--m_nFirst);
    }
    // An exact fit is kept; FillFrom would add one more index.
    if (sum == extent)
        return;
    while (m_nFirst != m_nLast && sum > extent)
        sum -= SizeOf(m_nFirst++);
    FillFrom(m_nFirst);
}

// Results count from the window's first edge, so an index before the window gets negative values:
// with first index 5 and sizes of 20, index 3 spans -40 to -20. Outside the window sizes are added
// one by one, so the cost grows with the distance.
void CSDataViewMap::GetSpan(int index, int* start, int* end) const
{
    if (m_edges.empty()) {
        *start = PositionOf(index, 0, FALSE) - m_nOrigin;
        *end = *start + SizeOf(index);
        return;
    }
    if (index >= m_nFirst && index <= m_nLast) {
        *start = m_edges[size_t(index - m_nFirst)];
        *end = m_edges[size_t(index - m_nFirst + 1)];
    } else if (index < m_nFirst) {
        int e = m_edges[0];
        for (int i = m_nFirst - 1; i > index && i >= GetLowIndex(); --i)
            e -= SizeOf(i);
        *end = e;
        *start = e - SizeOf(index);
    } else {
        int s = Span();
        for (int i = m_nLast + 1; i < index && i <= GetLimitIndex(); ++i)
            s += SizeOf(i);
        *start = s;
        *end = s + SizeOf(index);
    }
}

// A point on a shared edge belongs to the earlier index: with edges 0, 20 and 40, a p of 20 gives
// the first index and 21 the second. Points outside are held to the window's first or last index.
int CSDataViewMap::FindIndex(int p) const
{
    if (m_edges.empty() || p <= m_edges[0])
        return m_nFirst;
    if (p >= Span())
        return m_nLast;
    size_t k = 0;
    while (k < m_edges.size() && m_edges[k] < p)
        ++k;
    return std::min(m_nFirst + int(k) - 1, GetLimitIndex());
}

// ---- CSDataView ----

CSDataView::CSDataView()
    : m_colMap(this, false, false), m_frozenColMap(this, false, true), m_rowMap(this, true, false),
      m_frozenRowMap(this, true, true)
{
}

CSDataView::~CSDataView() = default;

SIZE CSDataView::GetClientSize() const
{
    RECT r;
    GetClientRect(&r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// A null range unfreezes its axis. An axis already in the requested state is left alone even if
// the range differs, so moving the boundary takes an unfreeze first.
void CSDataView::SetFrozenPanes(const int* columns, const int* rows)
{
    auto axis = [](BOOL& flag, const int* range, CSDataViewMap& frozen, CSDataViewMap& scrolling) {
        if ((flag != 0) == (range != nullptr))
            return;
        flag = range != nullptr;
        if (range) {
            frozen.m_nFirst = range[0];
            frozen.m_nLast = std::max(range[0], range[1]);
            scrolling.m_nFirst = frozen.m_nLast + 1;
            // Has to come before the FillFrom below, which fills only what the frozen span leaves.
            frozen.Rebuild(nullptr);
        } else {
            scrolling.m_nFirst = frozen.m_nFirst;
        }
        scrolling.FillFrom(scrolling.m_nFirst);
        scrolling.Rebuild(nullptr);
    };
    axis(m_bFrozenCols, columns, m_frozenColMap, m_colMap);
    axis(m_bFrozenRows, rows, m_frozenRowMap, m_rowMap);
}

// Sizes may have changed, so nothing is carried over from the old edges. The first column stays
// unless FillFrom has to clamp it.
void CSDataView::RecalcColumnMaps()
{
    if (m_bFrozenCols)
        m_frozenColMap.Rebuild(nullptr);
    m_colMap.FillFrom(m_colMap.m_nFirst);
    m_colMap.Rebuild(nullptr);
}

void CSDataView::RecalcRowMaps()
{
    if (m_bFrozenRows)
        m_frozenRowMap.Rebuild(nullptr);
    m_rowMap.FillFrom(m_rowMap.m_nFirst);
    m_rowMap.Rebuild(nullptr);
}

void CSDataView::RecalcAllMaps()
{
    if (m_bFrozenCols)
        m_frozenColMap.Rebuild(nullptr);
    if (m_bFrozenRows)
        m_frozenRowMap.Rebuild(nullptr);
    m_colMap.FillFrom(m_colMap.m_nFirst);
    m_colMap.Rebuild(nullptr);
    m_rowMap.FillFrom(m_rowMap.m_nFirst);
    m_rowMap.Rebuild(nullptr);
}

namespace {

// Clamping comes first, so a step beyond either end changes nothing. The old window is saved
// before FillFrom overwrites it, because Rebuild needs it.
void StepMap(CSDataViewMap& map, int n)
{
    int target = map.m_nFirst + n;
    target = std::min(std::max(target, map.GetMinIndex()), map.GetLimitIndex());
    if (target == map.m_nFirst)
        return;
    const int previous[2] = {map.m_nFirst, map.m_nLast};
    map.FillFrom(target);
    map.Rebuild(previous);
}

// Neighbouring pages share an index: going back, the old first one becomes the last fully shown,
// where it fits.
void PageMap(CSDataViewMap& map, int n)
{
    if (n < 0) {
        for (int i = 0; i < -n && map.m_nFirst > map.GetMinIndex(); ++i) {
            const int previous[2] = {map.m_nFirst, map.m_nLast};
            map.FillTo(map.m_nFirst);
            map.Rebuild(previous);
        }
        return;
    }
    for (int i = 0; i < n && map.m_nLast < map.GetLimitIndex(); ++i) {
        const int previous[2] = {map.m_nFirst, map.m_nLast};
        // A cut-off last index makes the page start one before it. Rows 0 to 5 of 20 pixels span
        // 120 in an extent of 100, so the next page starts at 4. Moving at least one past the
        // first index keeps the loop advancing when one index fills the window.
        const int next = map.Span() > map.GetExtent() ? std::max(map.m_nFirst + 1, map.m_nLast - 1)
                                                      : std::max(map.m_nFirst + 1, map.m_nLast);
        map.FillFrom(next);
        map.Rebuild(previous);
    }
}

void StartMapAt(CSDataViewMap& map, int index)
{
    if (map.m_nFirst == index)
        return;
    const int previous[2] = {map.m_nFirst, map.m_nLast};
    map.FillFrom(index);
    map.Rebuild(previous);
}

} // namespace

void CSDataView::ScrollColumns(int count) { StepMap(m_colMap, count); }
void CSDataView::ScrollRows(int count) { StepMap(m_rowMap, count); }
void CSDataView::PageColumns(int count) { PageMap(m_colMap, count); }
void CSDataView::PageRows(int count) { PageMap(m_rowMap, count); }
void CSDataView::SetFirstColumn(int column, WORD pane) { StartMapAt(PaneColumnMap(pane), column); }
void CSDataView::SetFirstRow(int row, WORD pane) { StartMapAt(PaneRowMap(pane), row); }

// The last index counts as cut off, so a cell there or beyond is brought in with FillTo, while a
// cell before the window becomes its first. The frozen maps are not consulted.
void CSDataView::ScrollCellIntoView(POINT cell)
{
    if (CSDoc* sheet = GetActiveSheet()) {
        int c = cell.x, r = cell.y;
        sheet->ClampPoint(c, r);
        cell = POINT{c, r};
    }
    const int pc[2] = {m_colMap.m_nFirst, m_colMap.m_nLast};
    if (cell.x >= m_colMap.m_nLast) {
        m_colMap.FillTo(cell.x);
        m_colMap.Rebuild(pc);
    } else if (cell.x < m_colMap.m_nFirst) {
        m_colMap.FillFrom(cell.x);
        m_colMap.Rebuild(pc);
    }
    const int pr[2] = {m_rowMap.m_nFirst, m_rowMap.m_nLast};
    if (cell.y < m_rowMap.m_nLast) {
        if (cell.y < m_rowMap.m_nFirst) {
            m_rowMap.FillFrom(cell.y);
            m_rowMap.Rebuild(pr);
        }
    } else {
        m_rowMap.FillTo(cell.y);
        m_rowMap.Rebuild(pr);
    }
}

// An axis scrolls only if the range lies wholly outside its window, the last index counting as
// outside: with columns 10 to 20 shown, 15 to 30 stays put, but 20 to 30 scrolls to show 30. An
// axis is also left alone when either edge of the range is frozen.
void CSDataView::ScrollRangeIntoView(RECT range)
{
    if (CSDoc* sheet = GetActiveSheet()) {
        int l = range.left, t = range.top, r = range.right, b = range.bottom;
        sheet->ClampPoint(l, t);
        sheet->ClampPoint(r, b);
        range = RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
    }
    if (!m_bFrozenCols ||
        !(m_frozenColMap.ContainsIndex(range.left) || m_frozenColMap.ContainsIndex(range.right))) {
        const int pc[2] = {m_colMap.m_nFirst, m_colMap.m_nLast};
        if (range.left >= m_colMap.m_nLast) {
            m_colMap.FillTo(range.right);
            m_colMap.Rebuild(pc);
        } else if (range.right < m_colMap.m_nFirst) {
            m_colMap.FillFrom(range.left);
            m_colMap.Rebuild(pc);
        }
    }
    if (m_bFrozenRows && (m_frozenRowMap.ContainsIndex(range.top) || m_frozenRowMap.ContainsIndex(range.bottom)))
        return;
    const int pr[2] = {m_rowMap.m_nFirst, m_rowMap.m_nLast};
    if (range.top < m_rowMap.m_nLast) {
        if (range.bottom < m_rowMap.m_nFirst) {
            m_rowMap.FillFrom(range.top);
            m_rowMap.Rebuild(pr);
        }
    } else {
        m_rowMap.FillTo(range.bottom);
        m_rowMap.Rebuild(pr);
    }
}

// The bar counts from the first scrolling index: with rows 0 and 1 frozen, pos 5 becomes 3.
int CSDataView::SetScrollPos(int bar, int pos, BOOL redraw)
{
    if (bar == SB_VERT && m_bFrozenRows)
        pos = std::max(0, pos - (m_frozenRowMap.m_nLast + 1));
    else if (bar == SB_HORZ && m_bFrozenCols)
        pos = std::max(0, pos - (m_frozenColMap.m_nLast + 1));
    return CSBaseView::SetScrollPos(bar, pos, redraw);
}

// The sheet gives counts and the maps hold indices, so 2 frozen columns become 0 to 1. The
// scrolling maps keep their first index unless FillFrom must push it past the frozen part.
void CSDataView::ActivateSheet()
{
    const CSDoc* sheet = GetActiveSheet();
    if (!sheet)
        return;
    m_bFrozenCols = sheet->HasFrozenColumns();
    if (m_bFrozenCols) {
        m_frozenColMap.m_nFirst = 0;
        m_frozenColMap.m_nLast = sheet->GetFrozenColumns() - 1;
    }
    m_bFrozenRows = sheet->HasFrozenRows();
    if (m_bFrozenRows) {
        m_frozenRowMap.m_nFirst = 0;
        m_frozenRowMap.m_nLast = sheet->GetFrozenRows() - 1;
    }
    RecalcAllMaps();
}

void CSDataView::OnUpdate(CSBaseView*, LPARAM hint, const void*)
{
    switch (hint) {
    case 5:
        RecalcColumnMaps();
        RecalcRowMaps();
        break;
    case 7:
        RecalcColumnMaps();
        break;
    case 8:
        RecalcRowMaps();
        break;
    default:
        break;
    }
}

void CSDataView::OnSize(UINT, int, int) { RecalcAllMaps(); }

// y is a position in the sheet, so the origin comes off before the edges are searched. Outside the
// window the sheet looks the row up.
int CSDataView::RowAtPosition(int y) const
{
    const int rel = y - m_rowMap.m_nOrigin;
    return m_rowMap.ContainsRelative(rel) ? m_rowMap.FindIndex(rel) : m_rowMap.IndexAtPosition(y);
}

int CSDataView::ColumnAtPosition(int x) const
{
    const int rel = x - m_colMap.m_nOrigin;
    return m_colMap.ContainsRelative(rel) ? m_colMap.FindIndex(rel) : m_colMap.IndexAtPosition(x);
}

void CSDataView::GetRowExtent(int row, int* top, int* bottom) const
{
    m_rowMap.GetSpan(row, top, bottom);
    *top += m_rowMap.m_nOrigin;
    *bottom += m_rowMap.m_nOrigin;
}

void CSDataView::GetColumnExtent(int column, int* left, int* right) const
{
    m_colMap.GetSpan(column, left, right);
    *left += m_colMap.m_nOrigin;
    *right += m_colMap.m_nOrigin;
}

POINT CSDataView::PointToCell(POINT p) const { return POINT{ColumnAtPosition(p.x), RowAtPosition(p.y)}; }

RECT CSDataView::CellRangeToRect(const RECT& range) const
{
    RECT out{};
    int dummy = 0;
    GetColumnExtent(range.left, &out.left, &dummy);
    GetColumnExtent(range.right, &dummy, &out.right);
    GetRowExtent(range.top, &out.top, &dummy);
    GetRowExtent(range.bottom, &dummy, &out.bottom);
    return out;
}

// The low byte of pane asks for the frozen columns, the high byte for the frozen rows. If that
// axis is not frozen, the scrolling map answers instead.
CSDataViewMap& CSDataView::PaneColumnMap(WORD pane)
{
    return m_bFrozenCols && (pane & 0xFF) ? m_frozenColMap : m_colMap;
}

CSDataViewMap& CSDataView::PaneRowMap(WORD pane) { return m_bFrozenRows && (pane >> 8) ? m_frozenRowMap : m_rowMap; }

const CSDataViewMap& CSDataView::PaneColumnMap(WORD pane) const
{
    return m_bFrozenCols && (pane & 0xFF) ? m_frozenColMap : m_colMap;
}

const CSDataViewMap& CSDataView::PaneRowMap(WORD pane) const
{
    return m_bFrozenRows && (pane >> 8) ? m_frozenRowMap : m_rowMap;
}

RECT CSDataView::GetPaneCellRange(WORD pane) const
{
    const CSDataViewMap& c = PaneColumnMap(pane);
    const CSDataViewMap& r = PaneRowMap(pane);
    return RECT{c.m_nFirst, r.m_nFirst, c.m_nLast, r.m_nLast};
}

// A span beyond the extent means that the last index is cut off; it is dropped unless it is the
// only one.
RECT CSDataView::GetFullyVisibleRange(WORD pane) const
{
    RECT out = GetPaneCellRange(pane);
    const CSDataViewMap& c = PaneColumnMap(pane);
    const CSDataViewMap& r = PaneRowMap(pane);
    if (c.Span() > c.GetExtent() && out.right > out.left)
        --out.right;
    if (r.Span() > r.GetExtent() && out.bottom > out.top)
        --out.bottom;
    return out;
}

RECT CSDataView::GetPaneLocalRect(WORD pane) const
{
    return RECT{0, 0, PaneColumnMap(pane).Span(), PaneRowMap(pane).Span()};
}

POINT CSDataView::GetPaneOffset(WORD pane) const
{
    POINT p{0, 0};
    if (m_bFrozenCols && !(pane & 0xFF))
        p.x = m_frozenColMap.Span();
    if (m_bFrozenRows && !(pane >> 8))
        p.y = m_frozenRowMap.Span();
    return p;
}

RECT CSDataView::CellRangeToPaneRect(WORD pane, const RECT& range) const
{
    RECT out{};
    int dummy = 0;
    PaneColumnMap(pane).GetSpan(range.left, &out.left, &dummy);
    PaneColumnMap(pane).GetSpan(range.right, &dummy, &out.right);
    PaneRowMap(pane).GetSpan(range.top, &out.top, &dummy);
    PaneRowMap(pane).GetSpan(range.bottom, &dummy, &out.bottom);
    return out;
}

// On FALSE the caller's range keeps its old value.
BOOL CSDataView::ClipRangeToPane(WORD pane, RECT* range) const
{
    const RECT p = GetPaneCellRange(pane);
    const RECT r{std::max(range->left, p.left), std::max(range->top, p.top), std::min(range->right, p.right),
                 std::min(range->bottom, p.bottom)};
    if (r.left > r.right || r.top > r.bottom)
        return FALSE;
    *range = r;
    return TRUE;
}

// The scrolling map decides: with a frozen span of 40, a y of 30 is tested as -10, which lies
// before the scrolling rows, so the frozen bit is set.
WORD CSDataView::PaneAtAreaPoint(POINT point) const
{
    WORD pane = 0;
    if (m_bFrozenRows && !m_rowMap.ContainsRelative(point.y - m_frozenRowMap.Span()))
        pane |= 0x100;
    if (m_bFrozenCols && !m_colMap.ContainsRelative(point.x - m_frozenColMap.Span()))
        pane |= 0x1;
    return pane;
}

std::vector<WORD> CSDataView::Panes() const
{
    std::vector<WORD> panes{0};
    if (m_bFrozenRows)
        panes.push_back(0x100);
    if (m_bFrozenCols)
        panes.push_back(0x1);
    if (m_bFrozenCols && m_bFrozenRows)
        panes.push_back(0x101);
    return panes;
}

// Ten values in 40 bytes, in the order ReadState expects. Edges and origins are not written.
void CSDataView::WriteState(std::vector<BYTE>& out) const
{
    CSPutInt32(out, m_bFrozenCols);
    CSPutInt32(out, m_bFrozenRows);
    for (const CSDataViewMap* m : {&m_colMap, &m_frozenColMap, &m_rowMap, &m_frozenRowMap}) {
        CSPutInt32(out, m->m_nFirst);
        CSPutInt32(out, m->m_nLast);
    }
}

// Everything is read and checked before a member changes, so a failure leaves the view as it was,
// though p may have advanced. The frozen ranges must be valid even when their flags are 0. Only
// the windows are restored; a Recalc method has to run before edges and origins match them.
bool CSDataView::ReadState(const BYTE*& p, const BYTE* end)
{
    int v[10];
    for (int& x : v)
        if (!CSGetInt32(p, end, x))
            return false;
    const CSDoc* sheet = GetActiveSheet();
    const int lastCol = sheet ? sheet->GetLastColumn() : 255, lastRow = sheet ? sheet->GetLastRow() : 65535;
    auto inside = [](int first, int last, int limit) { return first >= 0 && first <= last && last <= limit; };
    if (!inside(v[2], v[3], lastCol) || !inside(v[4], v[5], lastCol) || !inside(v[6], v[7], lastRow) ||
        !inside(v[8], v[9], lastRow))
        return false;
    m_bFrozenCols = v[0] != 0;
    m_bFrozenRows = v[1] != 0;
    m_colMap.m_nFirst = v[2];
    m_colMap.m_nLast = v[3];
    m_frozenColMap.m_nFirst = v[4];
    m_frozenColMap.m_nLast = v[5];
    m_rowMap.m_nFirst = v[6];
    m_rowMap.m_nLast = v[7];
    m_frozenRowMap.m_nFirst = v[8];
    m_frozenRowMap.m_nLast = v[9];
    return true;
}

// ---- what a changed cell repaints ----

bool CSDataView::IsCellVisible(POINT cell) const
{
    const CSDoc* sheet = GetActiveSheet();
    if (!sheet)
        return false;
    const bool inRows = m_rowMap.ContainsIndex(cell.y) || (m_bFrozenRows && m_frozenRowMap.ContainsIndex(cell.y));
    if (!inRows)
        return false;
    // A text cell between the cell and the window stops its text (old or new) before the
    // window; without one the text may run into it.
    auto reachable = [&](const CSDataViewMap& map) {
        if (map.ContainsIndex(cell.x))
            return true;
        if (cell.x < map.m_nFirst) {
            const CSCell* right = sheet->FindTextCellRight(cell.x, cell.y);
            // With a window from column 5 and the cell in 2, a text cell in 3 blocks the text; one
            // in 5, or none, does not.
            return !right || right->GetCol() >= map.m_nFirst;
        }
        const CSCell* left = sheet->FindTextCellLeft(cell.x, cell.y);
        return !left || left->GetCol() <= map.m_nLast;
    };
    return reachable(m_colMap) || (m_bFrozenCols && reachable(m_frozenColMap));
}

int CSDataView::MeasureTextWidth(const std::u16string& text, const CSFormat& format, int) const
{
    // Unwrapped: the whole text on one line.
    SIZE size{0, 0};
    // The copy keeps the caller's format unchanged while wrapping is off for measuring.
    CSFormat oneLine = format;
    oneLine.Record().SetWrap(false);
    MeasureCellText(text, oneLine, &size, 0);
    return int(size.cx);
}

// For text 100 wide, a cell from 0 to 60 becomes 0 to 100 with alignment 0, -20 to 80 with 1 and
// -40 to 60 with 2. Text that fits, a set bit 0x10 or another alignment keeps the cell's
// rectangle. The result is not clipped to the window or to neighbouring cells.
RECT CSDataView::ComputeSpillRect(const RECT& cell, int width, const CSFormat& format)
{
    RECT r = cell;
    const CSCellFormat& f = format.Record();
    if (cell.right - cell.left >= width || (f.alignment & 0x10))
        return r;
    switch (f.GetHAlign()) {
    case 0:
        r.right = r.left + width;
        break;
    case 1: {
        const int grow = (width - (cell.right - cell.left)) / 2;
        r.left -= grow;
        r.right += grow;
        break;
    }
    case 2:
        r.left = r.right - width;
        break;
    default:
        break;
    }
    return r;
}
