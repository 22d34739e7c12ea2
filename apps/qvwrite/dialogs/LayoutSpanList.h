// The horizontal spans of a laid-out paragraph record's band: pieces that carry a run of its text
// or are blocked by an object the text flows around; kept sorted by x (0.1 mm from the band's
// left edge).
#pragma once

#include "platform/win/WinDef.h"

#include <vector>

struct LayoutSpan {
    INT x = 0;
    INT width = 0;
    INT firstChar = -1;         // -1: a blocked span without text
    std::vector<INT> positions; // one x per character of the span's text; empty when blocked
};

class LayoutSpanList {
public:
    explicit LayoutSpanList(INT growStep = 4) : m_growStep(growStep > 0 ? growStep : 1) {}

    // Inserts a copy at index (clamped into 0..count); returns the index used.
    int InsertAt(const LayoutSpan& span, int index);
    // Frees the span and shrinks the capacity by whole grow steps; a bad index does nothing.
    void RemoveAt(int index);
    // Adds a blocked span the caller has widened over the spans it overlaps: covered spans go,
    // an overlapped span is widened, a following span touched is moved left. An empty list stays
    // empty.
    void AddBlockedSpan(INT x, INT width);

    int GetCount() const { return int(m_spans.size()); }
    int GetCapacity() const { return m_capacity; }
    const LayoutSpan& operator[](int i) const { return m_spans[size_t(i)]; }
    LayoutSpan& operator[](int i) { return m_spans[size_t(i)]; }
    // The x-position entry of a text position in the list whose text starts at recordStart; null
    // before the record or in a span without positions.
    const INT* FindCharPosition(INT recordStart, INT position) const;

private:
    std::vector<LayoutSpan> m_spans;
    INT m_capacity = 0;
    INT m_growStep;
};
