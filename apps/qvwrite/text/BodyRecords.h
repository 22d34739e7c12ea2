// The fixed-size records of a text body's tables.
#pragma once

#include "platform/win/WinDef.h"

struct TabRecord {
    INT pos;
    INT x;     // where the tab's gap begins (line layout)
    INT width; // of the gap
    BYTE leader = 0; // of the stop the tab reached (TabStop::leader)
};

// A run covers the positions up to the next run's start; the last run is a sentinel (style -1).
struct CharRun {
    INT start;
    SHORT style; // font style, or named style when named
    BYTE named;
};

struct LineSegment {
    INT x;
    INT width;
    INT end; // where the text after the segment begins; -1 before the line is broken
    INT* advances; // owned, run-time only
};

template <class T>
class GrowTable;
using SegmentTable = GrowTable<LineSegment>;

struct LineRecord {
    INT start;
    INT top;
    INT baseline;
    SegmentTable* segments; // owned
    INT height;
    INT extraBelow;
    INT reserved;
    // Run-time only, in tenths of the unit: how far the exact height and the exact top lie from
    // the rounded `height` and `top`, so that a column of lines stands where their exact heights
    // put it rather than gaining each line's rounding.
    INT heightFraction;
    INT topFraction;
};

// How far line `to` stands below line `from`, to the unit, from their exact tops: lines that
// stand alike below the first lines of two columns (or pages) get one offset in both.
inline INT LineDistance(const LineRecord& from, const LineRecord& to)
{
    const long long tenths = 10LL * (to.top - from.top) + to.topFraction - from.topFraction;
    return INT(tenths >= 0 ? (tenths + 5) / 10 : -((-tenths + 4) / 10));
}

struct ParaRecord {
    INT firstLine;
    SHORT style; // paragraph style, or named style when named
    BYTE named;
};

// Sides: 1 left, 2 right, 4 top, 8 bottom; each side {colour, pattern, line style 0..8, 9 none}.
// A new record covers nothing and draws no side.
struct BorderGroup {
    INT start = 0;
    INT end = 0;
    INT distance = 0;
    INT sides = 0;
    INT top[3] = {0, 0, 9};
    INT bottom[3] = {0, 0, 9};
    INT left[3] = {0, 0, 9};
    INT right[3] = {0, 0, 9};
};

struct ShadeGroup {
    INT start;
    INT end;
    COLORREF colour1;
    COLORREF colour2;
    INT density; // percent; 0 = no shading
    INT pattern;
};

struct ColumnBlock {
    static constexpr BYTE SentinelCount = 255;

    INT start;
    INT count; // low byte: 1..6 columns, 255 in the sentinel
    INT columns[6][2]; // width, gap after
    INT separator;
    INT equalWidths;
    INT firstLine[6];
    INT top;

    int Columns() const { return count & 0xFF; }
    // Count, widths, gaps and both flags equal.
    bool SameLayout(const ColumnBlock& o) const;
};

struct ScriptRun {
    INT start;
    INT eastAsian;
};

static_assert(sizeof(ColumnBlock) == 23 * 4 && sizeof(BorderGroup) == 16 * 4 && sizeof(ShadeGroup) == 6 * 4);
