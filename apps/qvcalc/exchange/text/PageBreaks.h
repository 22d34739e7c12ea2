// CSPageBreaksPainter: draws where a print fragment's pages break over the sheet view: a red
// frame around the printed area and a line at every row and column break.
// CSCompositePageBreaksPainter draws a repaginator: its breaks alone when it is one fragment,
// else each print area with its own painter.
#pragma once

#include "platform/win/WinDef.h"

class CSPrintFragment;
class CSRepaginator;
struct CSPrintRect;

// What the painters need of the sheet view; positions are in the scrolling part, unzoomed.
class CSPageBreakView {
public:
    virtual ~CSPageBreakView() = default;
    // The view rectangle of a cell rectangle.
    virtual RECT RangeToRect(const CSPrintRect& range) const = 0;
    virtual int ColumnEnd(int column) const = 0;
    virtual int RowEnd(int row) const = 0;
    virtual int FirstVisibleRow() const = 0;
    virtual int LastVisibleRow() const = 0;
    // 0 without frozen panes.
    virtual int FrozenWidth() const = 0;
    virtual int FrozenHeight() const = 0;
    virtual int RowHeaderWidth() const = 0;
    virtual int ColumnHeaderHeight() const = 0;
    // The zoom: x and y numerators over one denominator.
    virtual int ZoomX() const = 0;
    virtual int ZoomY() const = 0;
    virtual int ZoomDenominator() const = 0;
};

class CSPageBreaksPainter {
public:
    explicit CSPageBreaksPainter(CSPrintFragment* fragment) : m_fragment(fragment) {}
    virtual ~CSPageBreaksPainter() = default;

    // The frame in a 3-pixel red pen, then the break lines in the pen the caller selected.
    virtual void Paint(HDC dc, const CSPageBreakView& view);
    virtual void PaintBreakLines(HDC dc, const CSPageBreakView& view);

protected:
    CSPrintFragment* m_fragment;
};

class CSCompositePageBreaksPainter : public CSPageBreaksPainter {
public:
    explicit CSCompositePageBreaksPainter(CSRepaginator* repaginator);

    void Paint(HDC dc, const CSPageBreakView& view) override;

private:
    CSRepaginator* m_repaginator;
};
