#include "apps/qvwrite/dialogs/LayoutSpanList.h"

#include <algorithm>

int LayoutSpanList::InsertAt(const LayoutSpan& span, int index)
{
    index = std::clamp(index, 0, GetCount());
    if (GetCount() == m_capacity)
        m_capacity += m_growStep;
    m_spans.insert(m_spans.begin() + index, span);
    return index;
}

void LayoutSpanList::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    m_spans.erase(m_spans.begin() + index);
    const INT count = GetCount();
    if (count <= m_capacity - m_growStep)
        m_capacity -= ((m_capacity - count) / m_growStep) * m_growStep;
}

void LayoutSpanList::AddBlockedSpan(INT x, INT width)
{
    if (m_spans.empty())
        return;
    int found = 0;
    for (int i = GetCount() - 1; i >= 0; --i)
        if (m_spans[size_t(i)].x <= x) {
            found = i;
            break;
        }
    LayoutSpan& at = m_spans[size_t(found)];
    const INT right = x + width;
    if (x <= at.x + at.width) {
        if (at.x + at.width >= right)
            return; // covered already
        at.width = right - at.x;
        at.positions.clear();
        return;
    }
    while (found + 1 < GetCount() && m_spans[size_t(found + 1)].x + m_spans[size_t(found + 1)].width <= right)
        RemoveAt(found + 1);
    if (found + 1 < GetCount() && right >= m_spans[size_t(found + 1)].x) {
        m_spans[size_t(found + 1)].x = x;
        return;
    }
    LayoutSpan blocked;
    blocked.x = x;
    blocked.width = width;
    InsertAt(blocked, found + 1);
}

const INT* LayoutSpanList::FindCharPosition(INT recordStart, INT position) const
{
    if (position < recordStart || m_spans.empty())
        return nullptr;
    // The last text span starting at or before the position; blocked spans between text spans
    // hold no characters and are passed over.
    int k = 0;
    for (int i = 1; i < GetCount(); ++i) {
        const INT first = m_spans[size_t(i)].firstChar;
        if (first > position)
            break;
        if (first >= 0)
            k = i;
    }
    const LayoutSpan& span = m_spans[size_t(k)];
    const INT offset = position - span.firstChar;
    if (span.positions.empty() || offset < 0 || offset >= INT(span.positions.size()))
        return nullptr;
    return &span.positions[size_t(offset)];
}
