/*
 * Keeps the pieces of a text band in order along x, finds the x of a character in them, and turns
 * one span of a line into an x, a width and a text position. Spans enter and leave through
 * InsertAt and RemoveAt, so the capacity figure follows the count. InsertAt does not sort: its
 * caller picks the index that keeps x ascending. The lookups take firstChar -1 as the mark of a
 * blocked span.
 */
#include "apps/qvwrite/dialogs/LayoutSpanList.h"

#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"

#include <algorithm>
#include <limits>

int LayoutSpanList::InsertAt(const LayoutSpan& span, int index)
{
    index = std::clamp(index, 0, GetCount());
    // The capacity is a figure kept beside the vector and grows one step at a time: with a step of
    // 4, the fifth span takes it from 4 to 8.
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
    // Counted after the erase: with a step of 4 and a capacity of 8, dropping from 5 spans to 4
    // gives back one whole step.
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
    // Touching counts as overlap. A span at 100 with width 50, hit by a blocked one at 120 with
    // width 60, ends at 180 and so gets width 80. Its positions are cleared, so FindCharPosition
    // returns null for it from then on.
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
    // Stopping at the first larger firstChar needs the text spans in ascending text order. With
    // firstChar values 0, -1, 10 and 25, position 12 settles on the third span at offset 2.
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

void CTextBody::GetSpanRun(const LayoutSpanList& spans, int line, int span, INT defaultX, INT& x, INT& width,
                           INT& position) const
{
    const int lastLine = lines.GetCount() - 2; // the table ends with a sentinel line
    line = std::clamp(line, 0, std::max(lastLine, 0));
    const INT start = lines[line].start;
    const INT next = lines[std::min(line + 1, lines.GetCount() - 1)].start;

    // The paragraph holding the line, and the line's place in it.
    const int para = FindParagraphAt(start);
    const int paraFirst = paragraphs[para].firstLine;
    const int paraEnd = para + 1 < paragraphs.GetCount() ? paragraphs[para + 1].firstLine : lines.GetCount() - 1;
    const bool first = line == paraFirst;
    const bool last = line + 1 >= paraEnd;
    const bool only = first && last;
    const GParaStyle& format = GetParaFormatAt(start);
    auto valueOf = [](const ParaValue& v) { return v.defined ? v.value : 0; };

    // The width the text may use: the frame's, less the right indent.
    INT usable = std::numeric_limits<INT>::max();
    // When no frame of the chain holds the line, usable keeps its maximum and the right edge
    // excludes nothing.
    for (int f = 0; f < GetChainFrameCount(); ++f) {
        int from = 0, end = 0;
        if (GetFrameLines(f, from, end) && from <= line && line < end) {
            if (CFrame* frame = GetChainFrame(f))
                usable = frame->GetWidth() - valueOf(format.m_nRightIndent);
            break;
        }
    }
    const INT indent = first ? valueOf(format.m_nFirstIndent) : valueOf(format.m_nLeftIndent);

    x = defaultX;
    width = 0;
    position = next;
    // A span index out of range, or a span wholly outside the indents, leaves the defaults:
    // defaultX, width 0 and the start of the next line.
    if (span >= 0 && span < spans.GetCount()) {
        const LayoutSpan& s = spans[span];
        if (s.x <= usable && s.x + s.width >= indent) {
            x = s.x;
            width = s.width;
            // A blocked span has no character of its own, so it stands for the end of the line.
            // With next at 52 that is 50 on the last line of the text, 51 on the last line of
            // another paragraph, and 52 on a line inside a paragraph.
            if (s.firstChar >= 0) {
                position = s.firstChar;
            } else if (line == lastLine) {
                position = next - 2;
            } else if ((last && !only) || (only && next > start)) {
                position = next - 1;
            }
        }
    }
    // A break that ends the line is not part of its text.
    while (position > start && position - 1 < text.GetCount() &&
           (text[position - 1] == 12 || text[position - 1] == 8))
        --position;
}
