/*
 * Walks the cells of a selection made of several ranges. The ranges are copied out of the list,
 * and the position is an index into that copy with a column and a row. The row and column
 * iterators sort the copy and cross all ranges line by line, while the last iterator finishes one
 * range before the next and creates the cells it lacks. First or Last must be called before
 * moving. A null result can mean an empty position as well as the end, so loops must test AtEnd.
 */
#include "apps/qvcalc/model/iterators/SelectionIterator.h"

#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/ranges/RangeList.h"

#include <algorithm>
#include <climits>

CSSelectionIterator::CSSelectionIterator(CSCellContainer* sheet, const CSRangeNode* list) : m_sheet(sheet)
{
    // Corners may come in either order: left 5 and right 2 become 2 to 5. The walks below rely on
    // left <= right and top <= bottom. A null list leaves no ranges.
    for (const CSRangeNode* n = list; n; n = n->next.get())
        m_ranges.push_back(CSRange{std::min(n->left, n->right), std::min(n->top, n->bottom), std::max(n->left, n->right),
                                   std::max(n->top, n->bottom)});
    // One past the last index: no range is current until First or Last picks one.
    m_cur = m_ranges.size();
}

CSSelectionIterator::~CSSelectionIterator() = default;

CSCell* CSSelectionIterator::Found()
{
    // The bounds are checked before the casts, which would wrap a column above 255 onto another
    // cell.
    if (AtEnd() || !m_sheet || m_col < 0 || m_row < 0 || m_col > 255 || m_row > 65535)
        return nullptr;
    return m_sheet->FindCell(WORD(m_row), BYTE(m_col));
}

CSCell* CSSelectionIterator::Current()
{
    return Found();
}

CSCell* CSSelectionIterator::First()
{
    if (m_ranges.empty())
        return End();
    m_cur = 0;
    m_col = m_ranges[0].left;
    m_row = m_ranges[0].top;
    return Current();
}

CSCell* CSSelectionIterator::Last()
{
    if (m_ranges.empty())
        return End();
    m_cur = m_ranges.size() - 1;
    m_col = m_ranges[m_cur].right;
    m_row = m_ranges[m_cur].bottom;
    return Current();
}

bool CSSelectionIterator::IsColumnStart() const
{
    if (AtEnd())
        return true;
    // A cell of the same range lies above, so the column began earlier.
    if (HoldsRow(m_ranges[m_cur], m_row - 1))
        return false;
    if (m_cur > 0) {
        const CSRange& prev = m_ranges[m_cur - 1];
        // The range before in the order also counts if it holds the column and starts higher, even
        // with a gap between them: after rows 1 to 2, row 4 of the next range is no start.
        if (HoldsColumn(prev, m_col) && prev.top <= m_row - 1)
            return false;
    }
    return true;
}

bool CSSelectionIterator::IsRowStart() const
{
    if (AtEnd())
        return true;
    // The same test turned sideways: the cell to the left, then the range before in the order.
    if (HoldsColumn(m_ranges[m_cur], m_col - 1))
        return false;
    if (m_cur > 0) {
        const CSRange& prev = m_ranges[m_cur - 1];
        if (HoldsRow(prev, m_row) && prev.left <= m_col - 1)
            return false;
    }
    return true;
}

// ---- by rows ----

CSSelectionIteratorByRow::CSSelectionIteratorByRow(CSCellContainer* sheet, const CSRangeNode* list)
    : CSSelectionIterator(sheet, list)
{
    // Ordered by top, then left; equal corners keep the list's order. Within a row, ranges are
    // taken in this order, so columns can step back: with rows 1 to 3 of columns 5 to 6 and rows 2
    // to 3 of columns 1 to 2, row 2 gives 5, 6, 1, 2.
    std::stable_sort(m_ranges.begin(), m_ranges.end(), [](const CSRange& a, const CSRange& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
}

CSCell* CSSelectionIteratorByRow::Next()
{
    if (AtEnd())
        return nullptr;
    if (++m_col <= m_ranges[m_cur].right)
        return Found();
    // Looking only at later ranges takes each range once in a row. A cell that two ranges share is
    // therefore met twice.
    for (size_t i = m_cur + 1; i < m_ranges.size(); ++i)
        if (HoldsRow(m_ranges[i], m_row)) {
            m_cur = i;
            m_col = m_ranges[i].left;
            return Found();
        }
    // The next row that some range holds, even when rows between are held by none.
    int next = INT_MAX;
    // Each range reaching below this row offers the first row it has there: from row 2, a range of
    // rows 5 to 8 offers 5 and one of rows 1 to 4 offers 3, so 3 is next.
    for (const CSRange& r : m_ranges)
        if (r.bottom > m_row)
            next = std::min(next, std::max(r.top, m_row + 1));
    if (next == INT_MAX)
        return End();
    m_row = next;
    // The search starts again from the first range, as a range passed earlier may hold the new
    // row. One always does, since the row was taken from a range.
    for (size_t i = 0; i < m_ranges.size(); ++i)
        if (HoldsRow(m_ranges[i], m_row)) {
            m_cur = i;
            m_col = m_ranges[i].left;
            break;
        }
    return Found();
}

CSCell* CSSelectionIteratorByRow::Prev()
{
    if (AtEnd())
        return nullptr;
    if (--m_col >= m_ranges[m_cur].left)
        return Found();
    // The test comes before the decrement takes effect in the body, so the unsigned index stops at
    // 0 without wrapping.
    for (size_t i = m_cur; i-- > 0;)
        if (HoldsRow(m_ranges[i], m_row)) {
            m_cur = i;
            m_col = m_ranges[i].right;
            return Found();
        }
    int prev = INT_MIN;
    // Mirrors Next: each range starting above offers its last row there. From row 5, a range of
    // rows 1 to 2 offers 2, and one of rows 1 to 9 offers 4.
    for (const CSRange& r : m_ranges)
        if (r.top < m_row)
            prev = std::max(prev, std::min(r.bottom, m_row - 1));
    if (prev == INT_MIN)
        return End();
    m_row = prev;
    // Searched from the back, so that Prev enters a row at the range where Next leaves it.
    for (size_t i = m_ranges.size(); i-- > 0;)
        if (HoldsRow(m_ranges[i], m_row)) {
            m_cur = i;
            m_col = m_ranges[i].right;
            break;
        }
    return Found();
}

// ---- by columns ----

CSSelectionIteratorByCol::CSSelectionIteratorByCol(CSCellContainer* sheet, const CSRangeNode* list)
    : CSSelectionIterator(sheet, list)
{
    // Ordered by left, then top, for a walk that goes down the columns.
    std::stable_sort(m_ranges.begin(), m_ranges.end(), [](const CSRange& a, const CSRange& b) {
        return a.left != b.left ? a.left < b.left : a.top < b.top;
    });
}

CSCell* CSSelectionIteratorByCol::Next()
{
    if (AtEnd())
        return nullptr;
    if (++m_row <= m_ranges[m_cur].bottom)
        return Found();
    for (size_t i = m_cur + 1; i < m_ranges.size(); ++i)
        if (HoldsColumn(m_ranges[i], m_col)) {
            m_cur = i;
            m_row = m_ranges[i].top;
            return Found();
        }
    int next = INT_MAX;
    // As by rows, columns that no range holds are jumped over: from column 2, with only columns 7
    // to 9 ahead, the next is 7.
    for (const CSRange& r : m_ranges)
        if (r.right > m_col)
            next = std::min(next, std::max(r.left, m_col + 1));
    if (next == INT_MAX)
        return End();
    m_col = next;
    for (size_t i = 0; i < m_ranges.size(); ++i)
        if (HoldsColumn(m_ranges[i], m_col)) {
            m_cur = i;
            m_row = m_ranges[i].top;
            break;
        }
    return Found();
}

CSCell* CSSelectionIteratorByCol::Prev()
{
    if (AtEnd())
        return nullptr;
    if (--m_row >= m_ranges[m_cur].top)
        return Found();
    for (size_t i = m_cur; i-- > 0;)
        if (HoldsColumn(m_ranges[i], m_col)) {
            m_cur = i;
            m_row = m_ranges[i].bottom;
            return Found();
        }
    int prev = INT_MIN;
    // The nearest column to the left that a range holds; INT_MIN is left when there is none, and
    // the walk ends.
    for (const CSRange& r : m_ranges)
        if (r.left < m_col)
            prev = std::max(prev, std::min(r.right, m_col - 1));
    if (prev == INT_MIN)
        return End();
    m_col = prev;
    for (size_t i = m_ranges.size(); i-- > 0;)
        if (HoldsColumn(m_ranges[i], m_col)) {
            m_cur = i;
            m_row = m_ranges[i].bottom;
            break;
        }
    return Found();
}

// ---- every cell, range by range ----

CSCell* CSAllSelIter::Current()
{
    // A position off the sheet answers null without ending the walk; Next can still go on from it.
    if (AtEnd() || !m_sheet || !m_sheet->IsInBounds(m_col, m_row))
        return nullptr;
    // Reading a position creates its cell if needed, so walking a selection fills its empty
    // positions.
    return m_sheet->GetOrCreateCell(WORD(m_row), BYTE(m_col));
}

CSCell* CSAllSelIter::Next()
{
    if (AtEnd())
        return nullptr;
    // Left to right, then down, then on to the next range in the order m_ranges holds them.
    // Overlapping ranges are not merged, so a shared cell comes up once for each.
    const CSRange& r = m_ranges[m_cur];
    if (m_col < r.right) {
        ++m_col;
    } else if (m_row < r.bottom) {
        ++m_row;
        m_col = r.left;
    } else {
        if (++m_cur >= m_ranges.size())
            return End();
        m_col = m_ranges[m_cur].left;
        m_row = m_ranges[m_cur].top;
    }
    return Current();
}

CSCell* CSAllSelIter::Prev()
{
    if (AtEnd())
        return nullptr;
    const CSRange& r = m_ranges[m_cur];
    if (m_col > r.left) {
        --m_col;
    } else if (m_row > r.top) {
        --m_row;
        m_col = r.right;
    } else {
        // Checked before the decrement, because the unsigned index would wrap below 0.
        if (m_cur == 0)
            return End();
        --m_cur;
        m_col = m_ranges[m_cur].right;
        m_row = m_ranges[m_cur].bottom;
    }
    return Current();
}
