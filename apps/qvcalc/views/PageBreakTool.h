// CSPageBreakTool: in page-break preview, a left drag moves a page break to another line
// boundary (released outside its print area: removes it) or moves an edge or corner of a print
// area. Outside the preview it takes nothing.
#pragma once

#include "apps/qvcalc/views/GridTools.h"

#include <vector>

class CSPageBreakTool : public CSGridTool {
public:
    explicit CSPageBreakTool(CSGridView* view) : CSGridTool(view, 10030) {}
    ~CSPageBreakTool() override;

    // Left presses and cursor tests only, in page-break preview, over a break (2 pixels on
    // either side of its line) or a print area's edge (3 pixels); the cursor follows.
    BOOL HitTest(UINT flags, POINT pt, int kind) override;
    BOOL OnLButtonDown(UINT flags, POINT pt) override;
    void OnMouseMove(UINT flags, POINT pt) override;
    BOOL OnLButtonUp(UINT flags, POINT pt) override;
    void Cancel() override;

    // Bit 0: a column break follows the column of *breakCell; bit 1: a row break its row.
    // The break cell is the cell before each line hit (the cell under the point otherwise).
    int HitBreaks(POINT pt, POINT* breakCell) const;
    // Left 1, top 2, right 4, bottom 8 of a rectangle's edges within 3 pixels of the point.
    static int EdgeBits(POINT pt, const RECT& rect);
    // 14272, 14273, 10003, 10001, 10002 or 10030 for the point.
    UINT CursorAt(POINT pt);
    // The print areas' window rectangles in list order (none without areas in force).
    std::vector<RECT> FragmentRects() const;
    // Column (bit 0) or row (bit 1) of the drag, 0 while idle.
    int GetDragKind() const { return m_dragKind; }
    bool IsRectangleMode() const { return m_rectMode; }
    RECT GetDragRect() const { return m_dragRect; }

private:
    // The first area with an edge under the point: its index (-1 none), rectangle and bits.
    int FindFragmentEdge(POINT pt, RECT& rect, int& bits) const;
    POINT SnapToBoundary(POINT pt) const;
    RECT ClientRectOfCell(POINT cell, POINT pt) const;
    void DrawLines(int kind);
    void DrawRect(const RECT& r);
    void Finish();

    POINT m_linePos{0, 0};
    POINT m_startCell{0, 0};
    int m_dragKind = 0;
    bool m_rectMode = false;
    RECT m_dragRect{0, 0, 0, 0};
    RECT m_removeRect{0, 0, 0, 0}; // the print area holding a dragged break
    int m_movedAxes = 0;           // bit 0 the column line moved, bit 1 the row line
    int m_fragment = -1;
    int m_edges = -1;
};
