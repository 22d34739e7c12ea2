#include "apps/qvwrite/text/ColumnBlockTable.h"

#include "apps/qvwrite/text/TextBody.h"

#include <algorithm>
#include <iterator>

namespace {

void Move(ColumnBlock& block, int by)
{
    for (INT& first : block.firstLine)
        if (first != -1)
            first += by;
}

} // namespace

void ColumnBlockTable::Settle(int upTo) const
{
    if (m_pending == 0)
        return;
    const int last = m_blocks.GetCount() - 1;
    const int end = std::min(upTo + 1, last);
    for (; m_from < end; ++m_from) {
        ++CTextBody::LayoutUnitsForTesting();
        Move(m_blocks[m_from], m_pending);
    }
    if (m_from >= last)
        m_pending = 0;
}

void ColumnBlockTable::InsertAt(int index, const ColumnBlock& block)
{
    const int count = m_blocks.GetCount();
    index = std::clamp(index, 0, count);
    // A block after the sentinel makes the old sentinel an ordinary block: nothing may wait then.
    if (index >= count)
        SettleAll();
    else
        Settle(index - 1);
    m_blocks.InsertAt(index, block);
    if (m_pending != 0)
        ++m_from; // the new block stands where it is given, before those that wait
}

void ColumnBlockTable::RemoveAt(int index, int n)
{
    const int count = m_blocks.GetCount();
    if (n <= 0 || index < 0 || index >= count || n > count - 1 - index) {
        SettleAll();
        m_blocks.RemoveAt(index, n);
        return;
    }
    Settle(index + n - 1);
    m_blocks.RemoveAt(index, n);
    if (m_pending != 0)
        m_from -= n;
}

void ColumnBlockTable::RemoveAll()
{
    m_blocks.RemoveAll();
    m_from = 0;
    m_pending = 0;
}

void ColumnBlockTable::LineInserted(int line)
{
    const int last = m_blocks.GetCount() - 1;
    if (last < 0)
        return;
    ++m_blocks[last].firstLine[0];
    // Wholly after the line (or with no lines yet): every column that has lines starts at it or
    // later.
    auto wholly = [line](const ColumnBlock& b) {
        return std::all_of(std::begin(b.firstLine), std::end(b.firstLine), [line](INT f) { return f == -1 || f >= line; });
    };
    // The blocks that wait but stand before the line, or across it, take their move first.
    if (m_pending != 0) {
        while (m_from < last) {
            ColumnBlock& b = m_blocks[m_from];
            if (b.firstLine[0] != -1 && b.firstLine[0] + m_pending >= line)
                break; // wholly after the line: the blocks after it follow

            ++CTextBody::LayoutUnitsForTesting();
            Move(b, m_pending);
            ++m_from;
        }
        if (m_from >= last)
            m_pending = 0;
    }
    int front = m_pending != 0 ? m_from : last;
    // From the front back, the blocks wholly after the line join those that wait (the later
    // blocks follow the text); then, as ever, the blocks across the line move their later
    // columns, and the first block wholly before it ends the walk.
    int b = front - 1;
    for (; b >= 0; --b) {
        if (!wholly(m_blocks[b]))
            break;
        ++CTextBody::LayoutUnitsForTesting();
        Move(m_blocks[b], -m_pending);
    }
    front = b + 1;
    if (front < last) {
        m_from = front;
        ++m_pending;
    }
    for (; b >= 0; --b) {
        ++CTextBody::LayoutUnitsForTesting();
        bool moved = false;
        for (INT& first : m_blocks[b].firstLine)
            if (first != -1 && first >= line) {
                ++first;
                moved = true;
            }
        if (!moved && m_blocks[b].firstLine[0] != -1)
            break;
    }
}
