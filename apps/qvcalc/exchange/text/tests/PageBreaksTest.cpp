#include "apps/qvcalc/exchange/text/PageBreaks.h"

#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"
#include "apps/qvcalc/printing/Repaginator.h"
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Rows 10 px and columns 20 px high and wide, headers 30 wide and 15 tall.
class View : public CSPageBreakView {
public:
    RECT RangeToRect(const CSPrintRect& r) const override
    {
        return RECT{30 + 20 * r.left, 15 + 10 * r.top, 30 + 20 * (r.right + 1), 15 + 10 * (r.bottom + 1)};
    }
    int ColumnEnd(int column) const override { return 20 * (column + 1); }
    int RowEnd(int row) const override { return 10 * (row + 1); }
    int FirstVisibleRow() const override { return first; }
    int LastVisibleRow() const override { return last; }
    int FrozenWidth() const override { return 0; }
    int FrozenHeight() const override { return frozenHeight; }
    int RowHeaderWidth() const override { return 30; }
    int ColumnHeaderHeight() const override { return 15; }
    int ZoomX() const override { return 1; }
    int ZoomY() const override { return 1; }
    int ZoomDenominator() const override { return zoomDen; }
    int first = 0, last = 100, frozenHeight = 0, zoomDen = 1;
};

// A sheet of 45 rows of 100 px on pages 500 × 1000 px: row breaks after rows 9, 19, 29 and 39;
// three columns of 300 px: column breaks after columns 0 and 1.
struct Sheet {
    calctest::FormatTables tables;
    CSDoc doc{nullptr, u"P"};
    Sheet()
    {
        int w = 0, h = 0;
        CSDoc::GetPaperPixels(doc.GetPaperSize(), w, h);
        doc.SetMargins({0, 0, w - 500, h - 1000});
        for (int i = 0; i < 45; ++i)
            doc.SetRowHeight(i, 100);
        for (int i = 0; i < 3; ++i)
            doc.SetColumnWidth(i, 300);
        doc.SetCellText(2, 44, u"x");
        doc.GetAreaPageCount();
    }
};

class Canvas {
public:
    Canvas()
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, 600, 600);
        old = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, 600, 600, WHITENESS);
        SelectObject(dc, GetStockObject(BLACK_PEN));
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // The rows (columns) 1 px around which something is drawn at the probe column (row).
    std::vector<int> Rows(int x)
    {
        std::vector<int> out;
        for (int y = 0; y < 600; ++y)
            if (Ink(x, y) && (out.empty() || out.back() < y - 2))
                out.push_back(y);
        return out;
    }
    std::vector<int> Columns(int y)
    {
        std::vector<int> out;
        for (int x = 0; x < 600; ++x)
            if (Ink(x, y) && (out.empty() || out.back() < x - 2))
                out.push_back(x);
        return out;
    }
    bool Ink(int x, int y) { return GetPixel(dc, x, y) != RGB(255, 255, 255); }
    bool Red(int x, int y)
    {
        const COLORREF c = GetPixel(dc, x, y);
        return GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60;
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

} // namespace

TEST(PageBreaks, BreakLinesOfTheVisibleRowsAndEveryColumn)
{
    Sheet s;
    ASSERT_EQ(s.doc.GetRepaginator().GetRowBreaks(), (std::vector<int>{9, 19, 29, 39}));
    ASSERT_EQ(s.doc.GetRepaginator().GetColumnBreaks(), (std::vector<int>{0, 1}));
    struct Case {
        const char* name;
        int first, last, frozenHeight, zoomDen;
        std::vector<int> rows; // at x = 500
    } cases[] = {
        {"all visible", 0, 100, 0, 1, {115, 215, 315, 415}},
        // Breaks above the visible rows draw nothing; the first one below them still does.
        {"middle rows", 15, 25, 0, 1, {215, 315}},
        {"frozen rows", 15, 25, 40, 1, {255, 355}},
        {"half size", 0, 100, 0, 2, {58, 108, 158, 208}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View view;
        view.first = c.first, view.last = c.last, view.frozenHeight = c.frozenHeight, view.zoomDen = c.zoomDen;
        Canvas canvas;
        CSCompositePageBreaksPainter painter(&s.doc.GetRepaginator());
        painter.Paint(canvas.dc, view);
        EXPECT_EQ(canvas.Rows(500), c.rows);
        // Column lines run the whole height; row lines start at the row header's edge.
        const std::vector<int> columns = c.zoomDen == 2 ? std::vector<int>{25, 35} : std::vector<int>{50, 70};
        EXPECT_EQ(canvas.Columns(590), columns);
        EXPECT_FALSE(canvas.Ink(c.zoomDen == 2 ? 10 : 20, c.rows[0]));
        EXPECT_FALSE(canvas.Red(500, c.rows[0]));
    }
}

TEST(PageBreaks, PrintAreasGetARedFrameEach)
{
    Sheet s;
    CSRepaginator& pages = s.doc.GetRepaginator();
    pages.AddFragment(CSPrintRect{0, 0, 1, 4});   // no breaks
    pages.AddFragment(CSPrintRect{0, 10, 2, 30}); // breaks after 19 and 29
    s.doc.GetAreaPageCount();
    ASSERT_TRUE(pages.AreAreasInForce());
    View view;
    Canvas canvas;
    CSCompositePageBreaksPainter painter(&pages);
    painter.Paint(canvas.dc, view);
    // The frames: the first area's right edge just inside x 70, the second's top at y 115 (away
    // from the column lines at x 50 and 70).
    EXPECT_TRUE(canvas.Red(69, 40));
    EXPECT_TRUE(canvas.Red(80, 115));
    EXPECT_FALSE(canvas.Ink(200, 40)); // outside both frames, no break there
    // The second area's break lines, in the caller's pen, not red.
    EXPECT_TRUE(canvas.Ink(500, 215));
    EXPECT_FALSE(canvas.Red(500, 215));
    // Nothing to draw without a repaginator.
    Canvas blank;
    CSCompositePageBreaksPainter none(nullptr);
    none.Paint(blank.dc, view);
    EXPECT_TRUE(blank.Rows(300).empty());
}
