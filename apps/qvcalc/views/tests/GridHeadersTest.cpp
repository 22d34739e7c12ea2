// The header strips and corner box as painted: theme fills and edges on the screen, lines only
// on a printer.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/print/PrintViewOptions.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "platform/gdi/Gdi.h"
#include "support/qvtool/look/PaintManager.h"

#include <cstdlib>
#include <string>

namespace {

using viewtest::ViewTest;

// A white 32-bit bitmap the grid paints into.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bm = nullptr;
    HGDIOBJ old = nullptr;
    Canvas(int w, int h)
    {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bm = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bm);
        RECT all{0, 0, w, h};
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(dc, &all, white);
        DeleteObject(white);
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y) & 0xFFFFFF; }
    int Ink(const RECT& r) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const COLORREF c = At(x, y);
                if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128)
                    ++n;
            }
        return n;
    }
};

COLORREF Theme(UINT index) { return XTPPaintManager()->GetXtremeColor(index) & 0xFFFFFF; }

bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

class Headers : public ViewTest {
protected:
    // The window rectangles of a column's and a row's header cell in the scrolling pane.
    RECT ColumnHeader(int col)
    {
        CSGridView& g = grid();
        const RECT c = g.RangeToClientRect(RECT{col, 0, col, 0}, 0);
        return RECT{c.left, g.LogicalToDeviceY(g.GetGridOffset().y), c.right, g.LogicalToDeviceY(g.GetAreaOrigin().y)};
    }
    RECT RowHeader(int row)
    {
        CSGridView& g = grid();
        const RECT c = g.RangeToClientRect(RECT{0, row, 0, row}, 0);
        return RECT{g.LogicalToDeviceX(g.GetGridOffset().x), c.top, g.LogicalToDeviceX(g.GetAreaOrigin().x), c.bottom};
    }
    RECT Corner()
    {
        CSGridView& g = grid();
        return RECT{g.LogicalToDeviceX(g.GetGridOffset().x), g.LogicalToDeviceY(g.GetGridOffset().y),
                    g.LogicalToDeviceX(g.GetAreaOrigin().x), g.LogicalToDeviceY(g.GetAreaOrigin().y)};
    }
};

TEST_F(Headers, SelectedHeadersAreFilledAndTheirNeighboursTakeTheAccentEdge)
{
    CSGridView& g = grid();
    g.SelectRangeWithActive(RECT{1, 1, 2, 2}, POINT{1, 1}); // B2:C3
    Canvas c(width, height);
    g.OnDraw(c.dc);
    ASSERT_NE(XTPPaintManager(), nullptr);

    // Columns: C is filled with the selection face; D, right of it, has the accent at its left;
    // F, between unselected ones, the plain edge. Unselected headers run from light to face.
    const RECT colC = ColumnHeader(2), colD = ColumnHeader(3), colF = ColumnHeader(5);
    const int midY = (colC.top + colC.bottom) / 2;
    EXPECT_EQ(c.At(colC.left + 3, midY), Theme(XPCOLOR_SELECTION_FACE));
    EXPECT_EQ(c.At(colD.left, midY), Theme(XPCOLOR_SELECTION_BORDER));
    EXPECT_EQ(c.At(colF.left, midY), Theme(XPCOLOR_HEADER_EDGE));
    EXPECT_TRUE(Near(c.At(colF.left + 3, colF.top), Theme(XPCOLOR_HEADER_LIGHT), 2));
    EXPECT_TRUE(Near(c.At(colF.left + 3, colF.bottom - 1), Theme(XPCOLOR_MENUBAR_FACE), 4));
    EXPECT_GT(c.Ink(colC), 0) << "the column's letter";

    // Rows: 2 is filled with the selection face; 4, below the selection, has the accent on
    // top; 6 the plain edge; unselected rows the header face.
    const RECT row2 = RowHeader(1), row4 = RowHeader(3), row6 = RowHeader(5);
    EXPECT_EQ(c.At(row2.left + 2, row2.top + 3), Theme(XPCOLOR_SELECTION_FACE));
    EXPECT_EQ(c.At(row4.left + 2, row4.top), Theme(XPCOLOR_SELECTION_BORDER));
    EXPECT_EQ(c.At(row6.left + 2, row6.top), Theme(XPCOLOR_HEADER_EDGE));
    EXPECT_EQ(c.At(row6.left + 2, row6.top + 3), Theme(XPCOLOR_HEADER_FACE));
    EXPECT_GT(c.Ink(row2), 0) << "the row's number";

    // The corner box: its own fill, an outer edge and a highlight inside it.
    const RECT k = Corner();
    EXPECT_EQ(c.At(k.left + 3, k.top + 3), Theme(XPCOLOR_HEADER_CORNER));
    EXPECT_EQ(c.At(k.right - 1, k.bottom - 1), Theme(XPCOLOR_HEADER_EDGE));
    EXPECT_EQ(c.At(k.right - 2, k.bottom - 2), GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFF);
}

TEST_F(Headers, TheCornerOfAWholeSheetSelectionTakesTheSelectionColours)
{
    CSGridView& g = grid();
    g.SelectRangeWithActive(RECT{0, 0, 255, 65535}, POINT{0, 0});
    ASSERT_TRUE(g.IsWholeSheetSelected());
    Canvas c(width, height);
    g.OnDraw(c.dc);
    const RECT k = Corner();
    EXPECT_EQ(c.At(k.left + 3, k.top + 3), Theme(XPCOLOR_SELECTION_BORDER));
    EXPECT_EQ(c.At(k.right - 1, k.bottom - 1), GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFF);
    EXPECT_EQ(c.At(k.right - 2, k.bottom - 2), Theme(XPCOLOR_SELECTION_BORDER));
}

TEST_F(Headers, OnAPrinterTheyAreLinesOnlyWithTheCellSideOnlyWithoutGridlines)
{
    CSDoc& s = sheet();
    s.SetCellText(0, 0, u"x");
    for (const bool gridlines : {false, true}) {
        SCOPED_TRACE(gridlines ? "gridlines" : "no gridlines");
        CSPrintJob job;
        job.optionMask = SSPrintViewOptions::PrintDefaults().mask | 0x7;
        job.optionValues = (SSPrintViewOptions::PrintDefaults().values & ~DWORD(0x7)) | 0x6 | (gridlines ? 1 : 0);
        ASSERT_GT(s.PaginateForPrint(job.pages, false), 0);
        Canvas c(1000, 1400);
        CSGridView& g = grid();
        g.BeginPrintJob(c.dc, job);
        job.curPage = 1;
        g.PrintPage(c.dc, job);
        g.OnDraw(c.dc);
        const RECT a = ColumnHeader(0), one = RowHeader(0);
        const COLORREF line = PaletteIndexToRGB(int((job.optionValues >> 19) & 0x3F)) & 0xFFFFFF;
        g.EndPrintJob(job);

        const int midX = (a.left + a.right) / 2, midY = (one.top + one.bottom) / 2;
        EXPECT_EQ(c.At(a.left + 4, (a.top + a.bottom) / 2), RGB(255, 255, 255)) << "no fill";
        EXPECT_EQ(c.At(one.left + 4, one.top + 4), RGB(255, 255, 255)) << "no fill";
        EXPECT_EQ(c.At(midX, a.top), line) << "the strip's outer edge";
        EXPECT_GT(c.Ink(a), 0) << "the column's letter";
        // The edge the headers share with the cells is the gridline's when gridlines print.
        if (!gridlines) {
            EXPECT_EQ(c.At(midX, a.bottom), line);
            EXPECT_EQ(c.At(one.right, midY), line);
        }
    }
}

TEST_F(Headers, APrintedPageHeadsItsOwnCellsOnly)
{
    CSDoc& s = sheet();
    s.SetCellText(0, 0, u"x");
    s.SetCellText(1, 2, u"y");
    CSPrintJob job;
    job.optionMask = SSPrintViewOptions::PrintDefaults().mask | 0x7;
    job.optionValues = (SSPrintViewOptions::PrintDefaults().values & ~DWORD(0x7)) | 0x6;
    ASSERT_GT(s.PaginateForPrint(job.pages, false), 0);
    Canvas c(1000, 1400);
    CSGridView& g = grid();
    g.BeginPrintJob(c.dc, job);
    job.curPage = 1;
    g.PrintPage(c.dc, job);
    g.OnDraw(c.dc);
    const RECT b = ColumnHeader(1), cc = ColumnHeader(2), three = RowHeader(2), four = RowHeader(3);
    g.EndPrintJob(job);
    auto inside = [](RECT r) { return RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}; };
    EXPECT_GT(c.Ink(inside(b)), 0) << "B, the last column of cells";
    EXPECT_GT(c.Ink(inside(three)), 0) << "3, the last row of cells";
    EXPECT_EQ(c.Ink(inside(cc)), 0) << "no C beyond the cells";
    EXPECT_EQ(c.Ink(inside(four)), 0) << "no 4 beyond the cells";
}

// A sheet that prints its headings (as a file's printOptions headings asks) whose rows fill the
// room its pages were counted with: each page prints all its rows after the strips, and a page
// centred down puts strips and cells together in the middle of the room its margins leave. The
// strips were taken off the cells' room a second time: the page's last row went unprinted and a
// centred page sat high.
TEST_F(Headers, APageThatPrintsHeadingsHoldsTheRowsItWasCountedWith)
{
    CSDoc& s = sheet();
    s.SetMargins({72, 96, 72, 96});
    s.OwnPrintOptions().Set(SSOPT_COLUMN_HEADINGS, 1);
    s.OwnPrintOptions().Set(SSOPT_ROW_HEADINGS, 1);
    CSPageRect margins, cells;
    s.GetPrintableRect(margins, 0);
    s.GetPrintableRect(cells);
    const int room = margins.bottom - margins.top, height = cells.bottom - cells.top;
    ASSERT_EQ(height, room - 16);
    // Rows of 20 and one shorter last row: exactly the page's height, then a second page.
    const int full = height / 20, rows = full + 1 + 5;
    for (int r = 0; r < rows; ++r)
        s.SetCellText(0, r, u"x");
    if (height % 20)
        s.SetRowHeight(full, height % 20);
    const int firstPage = full + (height % 20 ? 1 : 0);

    // Page: its rows, the strips' corner, where the cells begin and how far the page's rows reach.
    auto dump = [&](bool centred) {
        s.SetPageCentred(false, centred);
        CSPrintJob job;
        job.optionMask = SSPrintViewOptions::PrintDefaults().mask;
        job.optionValues = SSPrintViewOptions::PrintDefaults().values;
        std::string out;
        const int pages = s.PaginateForPrint(job.pages, false);
        Canvas c(margins.right + 200, margins.bottom + 200);
        CSGridView& g = grid();
        g.BeginPrintJob(c.dc, job);
        for (int p = 1; p <= pages; ++p) {
            job.curPage = UINT(p);
            g.PrintPage(c.dc, job);
            const RECT range = g.GetPageRange();
            const CSDataViewMap& map = g.RowMap();
            int top = 0, end = 0;
            if (map.ContainsIndex(int(range.bottom)))
                map.GetSpan(int(range.bottom), &top, &end);
            out += "page " + std::to_string(p) + ": rows " + std::to_string(range.top + 1) + "-" +
                   std::to_string(range.bottom + 1) + ", strips at " + std::to_string(g.GetGridOffset().y) +
                   ", cells at " + std::to_string(g.GetAreaOrigin().y) + ", last row ends " +
                   (map.ContainsIndex(int(range.bottom)) ? std::to_string(g.GetAreaOrigin().y + end) : "unmapped") + "\n";
        }
        g.EndPrintJob(job);
        return out;
    };
    const int strip = CSGridView::ColumnHeaderHeight();
    auto line = [&](int page, int first, int last, int at, int span) {
        return "page " + std::to_string(page) + ": rows " + std::to_string(first) + "-" + std::to_string(last) +
               ", strips at " + std::to_string(at) + ", cells at " + std::to_string(at + strip) + ", last row ends " +
               std::to_string(at + strip + span) + "\n";
    };
    EXPECT_EQ(dump(false), line(1, 1, firstPage, margins.top, height) + line(2, firstPage + 1, rows, margins.top, 20 * (rows - firstPage)));
    // The full page is taller than the margins' room with its strip: it stays at the top margin.
    const int second = strip + 20 * (rows - firstPage);
    EXPECT_EQ(dump(true), line(1, 1, firstPage, margins.top, height) +
                              line(2, firstPage + 1, rows, margins.top + (room - second) / 2, 20 * (rows - firstPage)));
}

} // namespace
