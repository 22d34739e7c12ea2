// The painted sheet: a window picture compared with its reference, and pixels that show a
// filled cell, a border, a right-aligned number and text running over empty neighbours.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/SheetHelpers.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/print/PrintViewOptions.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/views/BorderKnot.h"
#include "apps/qvcalc/views/GridView.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "support/qvtool/look/PaintManager.h"
#include "support/qvcells/Parse.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <vector>

namespace {

using viewtest::ViewTest;

class Paint : public ViewTest {
protected:
    void Format(const CSRange& range, const std::function<void(CSCellFormat&)>& set)
    {
        CSFormat f;
        set(f.Record());
        sheet().ApplyFormatToRange(range, f, nullptr);
    }
    // A picture of the window, read back for its pixels.
    struct Picture {
        HDC dc = nullptr;
        HBITMAP bm = nullptr;
        HGDIOBJ old = nullptr;
        explicit Picture(const std::string& path)
        {
            bm = GdiLoadBitmapPng(path.c_str());
            dc = CreateCompatibleDC(nullptr);
            old = SelectObject(dc, bm);
        }
        ~Picture()
        {
            SelectObject(dc, old);
            DeleteObject(bm);
            DeleteDC(dc);
        }
        COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
        // Pixels clearly darker than the background inside the rectangle.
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
    static std::vector<char> Bytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(Paint, CellsWithFillsBordersNumbersAndOverflow)
{
    CSDoc& s = sheet();
    s.SetCellText(0, 0, u"A long text that runs over B1 and C1"); // cut at D1
    s.SetCellText(3, 0, u"7");                        // D1 stops it
    s.SetCellText(1, 2, u"fill");
    s.SetCellText(1, 4, u"edge");
    s.SetCellText(2, 6, u"12345");
    Format(CSRange{1, 2, 1, 2}, [](CSCellFormat& f) { f.SetBackground(6); });
    Format(CSRange{1, 4, 1, 4}, [](CSCellFormat& f) {
        f.SetBottomBorder(2);
        f.SetBorderColor(3, 0);
    });
    CSGridView& g = grid();
    g.MoveToCell(POINT{5, 12});
    g.Invalidate(TRUE);
    const std::string path = TempPath("sheet.png");
    ASSERT_TRUE(UserSaveWindowPng(hwnd(), path.c_str()));
    Picture p(path);

    // The filled cell keeps its colour away from its text.
    const RECT b3 = g.RangeToClientRect(RECT{1, 2, 1, 2}, 0);
    EXPECT_EQ(p.At(b3.right - 4, b3.top + 3), PaletteIndexToRGB(6));
    // B5's thick bottom border is two pixels of the border colour on the row edge; the
    // gridline beside it stays thin and grey.
    const RECT b5 = g.RangeToClientRect(RECT{1, 4, 1, 4}, 0);
    const int mid = (b5.left + b5.right) / 2;
    EXPECT_EQ(p.At(mid, b5.bottom), PaletteIndexToRGB(0));
    EXPECT_EQ(p.At(mid, b5.bottom - 1), PaletteIndexToRGB(0));
    EXPECT_NE(p.At(mid, b5.bottom + 1), PaletteIndexToRGB(0));
    const RECT a5 = g.RangeToClientRect(RECT{0, 4, 0, 4}, 0);
    EXPECT_EQ(p.At((a5.left + a5.right) / 2, a5.bottom), PaletteIndexToRGB(47));
    // The number sits at the right of C7.
    const RECT c7 = g.RangeToClientRect(RECT{2, 6, 2, 6}, 0);
    const int third = (c7.right - c7.left) / 3;
    EXPECT_GT(p.Ink(RECT{c7.right - third, c7.top + 1, c7.right, c7.bottom}), 10);
    EXPECT_EQ(p.Ink(RECT{c7.left + 1, c7.top + 1, c7.left + third, c7.bottom}), 0);
    // A1's text runs over B1 and C1 and is cut at D1's left edge.
    const RECT c1 = g.RangeToClientRect(RECT{2, 0, 2, 0}, 0), d1 = g.RangeToClientRect(RECT{3, 0, 3, 0}, 0);
    EXPECT_GT(p.Ink(RECT{c1.left + 1, c1.top + 1, c1.left + 20, c1.bottom - 1}), 0);
    EXPECT_EQ(p.Ink(RECT{d1.left + 1, d1.top + 1, d1.left + 40, d1.bottom - 1}), 0);

    // The whole picture against its reference.
    const std::string reference = std::string(qv_test_data_dir) + "/views/sheet.png";
    if (std::getenv("QVCALC_WRITE_REFERENCES"))
        std::ofstream(reference, std::ios::binary).write(Bytes(path).data(), std::streamsize(Bytes(path).size()));
    EXPECT_EQ(Bytes(path), Bytes(reference)) << "picture " << path << " differs from " << reference;
    std::remove(path.c_str());
}

TEST_F(Paint, SelectionIsTintedExceptTheActiveCellWithoutInnerGridlines)
{
    CSGridView& g = grid();
    g.SelectRangeWithActive(RECT{1, 1, 3, 3}, POINT{1, 1});
    g.Invalidate(TRUE);
    const std::string path = TempPath("selection.png");
    ASSERT_TRUE(UserSaveWindowPng(hwnd(), path.c_str()));
    Picture p(path);
    const RECT active = g.RangeToClientRect(RECT{1, 1, 1, 1}, 0);
    const RECT other = g.RangeToClientRect(RECT{2, 2, 2, 2}, 0);
    const COLORREF white = RGB(255, 255, 255);
    EXPECT_EQ(p.At((active.left + active.right) / 2, (active.top + active.bottom) / 2), white);
    const COLORREF tint = p.At((other.left + other.right) / 2, (other.top + other.bottom) / 2);
    EXPECT_NE(tint, white);
    EXPECT_EQ(tint, BlendWithThemeColor(white));
    // The gridline between C3 and D3 inside the selection is tinted over.
    EXPECT_EQ(p.At(other.right, (other.top + other.bottom) / 2), tint);
    // The headers of the selected columns and rows take the selection face; others do not.
    const COLORREF face = XTPPaintManager()->GetXtremeColor(XPCOLOR_SELECTION_FACE);
    EXPECT_EQ(p.At(other.left + 5, 3), face);
    EXPECT_NE(p.At(g.RangeToClientRect(RECT{5, 0, 5, 0}, 0).left + 5, 3), face);
    EXPECT_EQ(p.At(3, other.top + 3), face);
    std::remove(path.c_str());
}

TEST_F(Paint, FrozenPanesPaintEachQuadrantWithHeadersOnce)
{
    CSDoc& s = sheet();
    for (int r = 0; r < 30; ++r)
        s.SetCellText(0, r, std::u16string(u"r") + char16_t(u'0' + r % 10));
    CSGridView& g = grid();
    const int cols[2] = {0, 0}, rows[2] = {0, 1};
    g.SetFrozenPanes(cols, rows);
    g.SetFirstRow(20, 0);
    g.SetFirstColumn(3, 0);
    g.MoveToCell(POINT{3, 20});
    const std::string path = TempPath("frozen.png");
    ASSERT_TRUE(UserSaveWindowPng(hwnd(), path.c_str()));
    Picture p(path);
    // The corner (A1) and the frozen rows keep their text; the scrolling rows show row 21's.
    const RECT a1 = g.RangeToClientRect(RECT{0, 0, 0, 0}, 0x101);
    const RECT a21 = g.RangeToClientRect(RECT{0, 20, 0, 20}, 1);
    EXPECT_GT(p.Ink(RECT{a1.left + 1, a1.top + 1, a1.right - 1, a1.bottom - 1}), 0);
    EXPECT_GT(p.Ink(RECT{a21.left + 1, a21.top + 1, a21.right - 1, a21.bottom - 1}), 0);
    EXPECT_EQ(a21.top, g.RangeToClientRect(RECT{0, 1, 0, 1}, 0x101).bottom);
    // The seam between the frozen rows and the rest is drawn.
    EXPECT_EQ(p.At(a21.left + 10, a21.top - 1 + 1), p.At(a21.left + 10, a21.top));
    std::remove(path.c_str());
}

// A step of the columns beside frozen ones moves only the scrolling columns' pixels: the window
// then shows what a whole repaint shows, the frozen columns and the first scrolling one included.
TEST_F(Paint, ColumnStepsBesideFrozenColumnsShowWhatAWholeRepaintShows)
{
    CSDoc& s = sheet();
    for (int c = 0; c < 20; ++c)
        for (int r = 0; r < 16; ++r)
            s.SetCellText(c, r, std::u16string(1, char16_t(u'A' + c)) + char16_t(u'0' + r % 10));
    CSGridView& g = grid();
    const int cols[2] = {0, 1};
    g.SetFrozenPanes(cols, nullptr);
    const std::string step = TempPath("step.png"), whole = TempPath("whole.png");
    auto bytes = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    ASSERT_TRUE(UserSaveWindowPng(hwnd(), step.c_str()));
    const struct {
        UINT code;
        int moved; // columns the first scrolling one moves by
    } steps[] = {{SB_LINERIGHT, 1}, {SB_LINERIGHT, 1}, {SB_LINELEFT, -1}, {SB_LINERIGHT, 1}, {SB_LINELEFT, -1}};
    for (const auto& st : steps) {
        SCOPED_TRACE("code " + std::to_string(st.code) + " at column " + std::to_string(g.ColumnMap().m_nFirst));
        const int first = g.ColumnMap().m_nFirst;
        g.OnHScroll(st.code, 0);
        ASSERT_EQ(g.ColumnMap().m_nFirst, first + st.moved);
        EXPECT_EQ(g.FrozenColumnMap().m_nLast, 1) << "the frozen columns stay";
        ASSERT_TRUE(UserSaveWindowPng(hwnd(), step.c_str()));
        ::InvalidateRect(hwnd(), nullptr, TRUE);
        ASSERT_TRUE(UserSaveWindowPng(hwnd(), whole.c_str()));
        EXPECT_TRUE(bytes(step) == bytes(whole)) << "the step left pixels that a repaint does not show";
    }
    std::remove(step.c_str());
    std::remove(whole.c_str());
}

TEST_F(Paint, PageBreaksShowAsDottedHighlightLines)
{
    CSDoc& s = sheet();
    for (int r = 0; r < 60; ++r)
        s.SetCellText(0, r, u"x");
    std::vector<DWORD> pages;
    ASSERT_GT(s.PaginateForPrint(pages, false), 1);
    int breakRow = -1;
    for (int r = 1; r < 60 && breakRow < 0; ++r)
        if (s.IsRowBreakBit(r - 1))
            breakRow = r;
    ASSERT_GT(breakRow, 0);
    CSGridView& g = grid();
    g.SetFirstRow(breakRow - 3, 0);
    g.MoveToCell(POINT{5, breakRow - 3});
    const std::string path = TempPath("breaks.png");
    ASSERT_TRUE(UserSaveWindowPng(hwnd(), path.c_str()));
    Picture p(path);
    const RECT cell = g.RangeToClientRect(RECT{1, breakRow, 1, breakRow}, 0);
    int highlight = 0;
    for (int x = cell.left + 1; x < cell.right - 1; ++x)
        highlight += p.At(x, cell.top) == GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_GT(highlight, 10);
    EXPECT_LT(highlight, cell.right - cell.left - 10); // dotted, not solid
    std::remove(path.c_str());
}

TEST_F(Paint, BorderConflictsAndDoubleCorners)
{
    CSDoc& s = sheet();
    // Formats go to existing cells only.
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 10; ++r)
            s.SetCellText(c, r, u" ");
    auto border = [&](int col, int row, int side, int style, int colour) {
        Format(CSRange{col, row, col, row}, [&](CSCellFormat& f) {
            switch (side) {
            case 0: f.SetLeftBorder(style); break;
            case 1: f.SetTopBorder(style); break;
            case 2: f.SetRightBorder(style); break;
            default: f.SetBottomBorder(style); break;
            }
            f.SetBorderColor(side, colour);
        });
    };
    border(0, 0, 3, 2, 0);  // A1 thick bottom over A2's thin top
    border(0, 1, 1, 1, 3);
    border(2, 0, 3, 1, 3);  // C1 and C2 tie: C2's top wins
    border(2, 1, 1, 1, 5);
    border(4, 0, 3, 9, 0);  // E1 double bottom over E2's dotted top
    border(4, 1, 1, 4, 3);
    // A double outline around B5:C6.
    for (int c = 1; c <= 2; ++c) {
        border(c, 4, 1, 9, 0);
        border(c, 5, 3, 9, 0);
    }
    for (int r = 4; r <= 5; ++r) {
        border(1, r, 0, 9, 0);
        border(2, r, 2, 9, 0);
    }
    CSGridView& g = grid();
    g.MoveToCell(POINT{5, 12});
    const std::string path = TempPath("borders.png");
    ASSERT_TRUE(UserSaveWindowPng(hwnd(), path.c_str()));
    Picture p(path);
    auto edge = [&](int col) {
        const RECT r = g.RangeToClientRect(RECT{col, 1, col, 1}, 0);
        return POINT{(r.left + r.right) / 2, r.top};
    };
    const COLORREF black = PaletteIndexToRGB(0), white = RGB(255, 255, 255);
    POINT e = edge(0);
    EXPECT_EQ(p.At(e.x, e.y - 1), black);
    EXPECT_EQ(p.At(e.x, e.y), black);
    e = edge(2);
    EXPECT_EQ(p.At(e.x, e.y), PaletteIndexToRGB(5));
    e = edge(4);
    EXPECT_EQ(p.At(e.x, e.y - 1), black);
    EXPECT_EQ(p.At(e.x, e.y), white);
    EXPECT_EQ(p.At(e.x, e.y + 1), black);
    // The top-left corner of the double outline: outer lines meet, the inner corner is closed.
    const RECT b5 = g.RangeToClientRect(RECT{1, 4, 1, 4}, 0);
    const int x = b5.left, y = b5.top;
    EXPECT_EQ(p.At(x - 1, y - 1), black);
    EXPECT_EQ(p.At(x + 1, y + 1), black);
    EXPECT_EQ(p.At(x + 4, y - 1), black);
    EXPECT_EQ(p.At(x - 1, y + 4), black);
    EXPECT_EQ(p.At(x + 4, y), white);
    EXPECT_NE(p.At(x - 2, y - 1), black);
    EXPECT_NE(p.At(x - 1, y - 2), black);
    std::remove(path.c_str());
}

// Sides set to no style draw no border: the sheet looks as it does without them, and a styled
// side among them still draws.
TEST_F(Paint, SidesOfNoStyleDrawNoBorder)
{
    CSDoc& s = sheet();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 6; ++r)
            s.SetCellText(c, r, u" ");
    CSGridView& g = grid();
    g.MoveToCell(POINT{5, 12});
    auto picture = [&](const std::string& name) {
        const std::string path = TempPath(name);
        g.Invalidate(TRUE);
        EXPECT_TRUE(UserSaveWindowPng(hwnd(), path.c_str()));
        return path;
    };
    const std::string plain = picture("sides-plain.png");
    const struct {
        int col, row, style; // a bottom side given after the sides of no style (style -1: none)
        bool drawn;
    } cases[] = {{0, 0, -1, false}, {1, 1, 1, true}};
    for (const auto& k : cases) {
        Format(CSRange{0, 0, 3, 5}, [](CSCellFormat& f) {
            f.SetLeftBorder(0);
            f.SetTopBorder(0);
            f.SetRightBorder(0);
            f.SetBottomBorder(0);
        });
        if (k.style >= 0)
            Format(CSRange{k.col, k.row, k.col, k.row}, [&](CSCellFormat& f) { f.SetBottomBorder(k.style); });
        const std::string path = picture("sides-case.png");
        if (!k.drawn) {
            EXPECT_EQ(Bytes(path), Bytes(plain)) << "sides of no style changed the picture";
        } else {
            Picture p(path);
            const RECT r = g.RangeToClientRect(RECT{k.col, k.row, k.col, k.row}, 0);
            EXPECT_EQ(p.At((r.left + r.right) / 2, r.bottom), PaletteIndexToRGB(0)) << k.col << "," << k.row;
        }
        std::remove(path.c_str());
    }
    std::remove(plain.c_str());
}

TEST_F(Paint, LockedCellsAreHatchedOnlyWhileTheSheetIsOpen)
{
    CSDoc& s = sheet();
    s.SetCellText(1, 1, u" ");
    CSFormat f;
    f.Engine().SetLock(TRUE);
    s.ApplyFormatToRange(CSRange{1, 1, 1, 1}, f, nullptr);
    CSGridView& g = grid();
    g.MoveToCell(POINT{5, 12});
    const RECT b2 = g.RangeToClientRect(RECT{1, 1, 1, 1}, 0);
    auto hatchPixels = [&](const char* name) {
        const std::string path = TempPath(name);
        g.Invalidate(TRUE);
        EXPECT_TRUE(UserSaveWindowPng(hwnd(), path.c_str()));
        Picture p(path);
        int n = 0;
        for (int y = b2.top + 2; y < b2.bottom - 1; ++y)
            for (int x = b2.left + 2; x < b2.right - 1; ++x)
                n += p.At(x, y) == PaletteIndexToRGB(7);
        std::remove(path.c_str());
        return n;
    };
    EXPECT_GT(hatchPixels("open.png"), 20);
    ASSERT_TRUE(s.Protect(u""));
    EXPECT_EQ(hatchPixels("protected.png"), 0);
}

// A sheet locked throughout (as a workbook from Excel is) shows white cells: only a cell whose
// protection differs from the sheet's is hatched.
TEST_F(Paint, ASheetLockedThroughoutShowsItsCellsUnhatched)
{
    CSDoc& s = sheet();
    s.GetDefaultRecord().Engine().SetLock(TRUE);
    s.SetCellText(0, 1, u"=1+1");
    CSFormat hidden;
    hidden.Engine().SetHide(TRUE);
    s.ApplyFormatToRange(CSRange{2, 2, 2, 2}, hidden, nullptr);
    s.SetCellText(2, 2, u" ");
    CSGridView& g = grid();
    g.MoveToCell(POINT{5, 12});
    const std::string path = TempPath("locked-sheet.png");
    g.Invalidate(TRUE);
    ASSERT_TRUE(UserSaveWindowPng(hwnd(), path.c_str()));
    Picture p(path);
    auto count = [&](const RECT& cell, COLORREF colour) {
        int n = 0;
        for (int y = cell.top + 2; y < cell.bottom - 1; ++y)
            for (int x = cell.left + 2; x < cell.right - 1; ++x)
                n += p.At(x, y) == colour;
        return n;
    };
    for (const RECT& cell : {RECT{1, 1, 1, 1}, RECT{3, 5, 3, 5}, RECT{0, 8, 0, 8}}) {
        const RECT r = g.RangeToClientRect(cell, 0);
        EXPECT_EQ(count(r, PaletteIndexToRGB(7)), 0) << cell.left << "," << cell.top;
        EXPECT_EQ(count(r, RGB(255, 255, 255)), (r.right - r.left - 3) * (r.bottom - r.top - 3))
            << cell.left << "," << cell.top;
    }
    EXPECT_GT(count(g.RangeToClientRect(RECT{2, 2, 2, 2}, 0), PaletteIndexToRGB(7)), 20) << "the hidden cell";
    std::remove(path.c_str());
}

// The hatch marks cells for editing on the screen: a printed page shows the cells' own colours.
TEST_F(Paint, APrintedPageShowsNoProtectionHatch)
{
    CSDoc& s = sheet();
    s.SetCellText(0, 0, u"x");
    CSFormat locked;
    locked.Engine().SetLock(TRUE);
    s.ApplyFormatToRange(CSRange{1, 1, 1, 1}, locked, nullptr);
    s.SetCellText(1, 1, u" ");
    CSFormat white;
    white.Engine().SetLock(TRUE);
    white.Record().SetBackground(NearestAppPaletteIndex(RGB(255, 255, 255)));
    s.ApplyFormatToRange(CSRange{2, 1, 2, 1}, white, nullptr);
    s.SetCellText(2, 1, u" ");
    CSPrintJob job;
    job.optionMask = SSPrintViewOptions::PrintDefaults().mask | 0x7;
    job.optionValues = SSPrintViewOptions::PrintDefaults().values & ~DWORD(0x7);
    ASSERT_GT(s.PaginateForPrint(job.pages, false), 0);
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 1000;
    bi.bmiHeader.biHeight = -1400;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bm);
    RECT all{0, 0, 1000, 1400};
    HBRUSH paper = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, paper);
    DeleteObject(paper);
    CSGridView& g = grid();
    g.BeginPrintJob(dc, job);
    job.curPage = 1;
    g.PrintPage(dc, job);
    g.OnDraw(dc);
    const RECT cells[2] = {g.RangeToClientRect(RECT{1, 1, 1, 1}, 0), g.RangeToClientRect(RECT{2, 1, 2, 1}, 0)};
    g.EndPrintJob(job);
    for (const RECT& r : cells) {
        int hatch = 0;
        for (int y = r.top + 2; y < r.bottom - 1; ++y)
            for (int x = r.left + 2; x < r.right - 1; ++x)
                hatch += (GetPixel(dc, x, y) & 0xFFFFFF) == PaletteIndexToRGB(7);
        EXPECT_EQ(hatch, 0) << r.left;
    }
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
}

TEST_F(Paint, WrappedTextGrowsItsRowOnScreenButNotWhenPrinted)
{
    CSDoc& s = sheet();
    const std::u16string text = u"A text long enough to need several lines in its column";
    CSFormat f;
    f.Record().SetWrap(true);
    s.SetCellText(0, 0, text.c_str());
    s.ApplyFormatToRange(CSRange{0, 0, 0, 0}, f, nullptr);
    s.SetCellText(0, 60, text.c_str());
    s.ApplyFormatToRange(CSRange{0, 60, 0, 60}, f, nullptr);
    const std::string path = TempPath("wrap.png");
    ASSERT_TRUE(UserSaveWindowPng(hwnd(), path.c_str()));
    EXPECT_GT(s.GetRowHeight(0), 40);
    // Row 61 is off screen; printing it leaves its height alone.
    CSPrintJob job;
    PrintOptions(job);
    HDC printer = PdfPrinter();
    ASSERT_NE(printer, nullptr);
    BeginPrint(job, printer);
    for (UINT page = 1; page <= job.pages.size(); ++page)
        PrintPage(job, printer, page);
    grid().EndPrintJob(job);
    DeleteDC(printer);
    EXPECT_EQ(s.GetRowHeight(60), s.GetDefaultRowHeight());
    std::remove(path.c_str());
}

// The picture of the screen a print job keeps grows no row: the job's pages were counted on the
// rows' heights, and a row grown after that pushed the rows below it past the last page.
class PrintJobPicture : public ViewTest {
protected:
    static void SetUpTestSuite() { s_ready = drawtest::RegisterServers(); }
    static void TearDownTestSuite() { drawtest::UnregisterServers(); }
    static inline bool s_ready = false;
};

TEST_F(PrintJobPicture, GrowsNoRow)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    CSDoc& s = sheet();
    CSFormat f;
    f.Record().SetWrap(true);
    s.SetCellText(0, 0, u"A text long enough to need several lines in its column");
    s.ApplyFormatToRange(CSRange{0, 0, 0, 0}, f, nullptr);
    ASSERT_EQ(s.GetRowHeight(0), s.GetDefaultRowHeight()) << "not painted yet";
    CSPrintJob job;
    PrintOptions(job);
    HDC printer = PdfPrinter();
    ASSERT_NE(printer, nullptr);
    BeginPrint(job, printer);
    const int during = s.GetRowHeight(0);
    grid().EndPrintJob(job);
    DeleteDC(printer);
    EXPECT_EQ(during, s.GetDefaultRowHeight());
}

TEST_F(Paint, APictureShowsNeitherHeadersNorCellColours)
{
    CSDoc& s = sheet();
    s.SetCellText(0, 0, u"fill");
    Format(CSRange{0, 0, 0, 0}, [](CSCellFormat& f) { f.SetBackground(6); });
    CSGridView& g = grid();
    HDC emf = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(emf, nullptr);
    g.OnDraw(emf);
    HENHMETAFILE picture = CloseEnhMetaFile(emf);
    ASSERT_NE(picture, nullptr);
    // Played into a white bitmap: no button-face header band, no cell colour.
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bm);
    const RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    PlayEnhMetaFile(dc, picture, &all);
    EXPECT_EQ(g.GetOptionValues() & 0x6, 0x6u); // the screen keeps its headers
    const RECT a1 = g.RangeToClientRect(RECT{0, 0, 0, 0}, 0);
    EXPECT_NE(GetPixel(dc, a1.right - 4, a1.top + 3), PaletteIndexToRGB(6));
    EXPECT_NE(GetPixel(dc, 5, 5), GetSysColor(COLOR_BTNFACE));
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    DeleteEnhMetaFile(picture);
}

TEST_F(Paint, NumbersTooWideShortenOrShowMarksAndZerosCanHide)
{
    CSDoc& s = sheet();
    s.SetColumnWidth(1, 30);
    s.SetCellText(1, 1, u"3.14159265358979");
    s.SetCellText(1, 2, u"#DIV/0!");
    s.SetCellText(1, 3, u"0");
    HDC dc = CreateCompatibleDC(nullptr);
    CSGridView& g = grid();
    g.SetupZoom(dc);
    DeleteDC(dc);
    // Drawn into a picture whose pixels are checked: a shortened number stays inside its cell.
    const std::string path = TempPath("numbers.png");
    g.RecalcAllMaps();
    ASSERT_TRUE(UserSaveWindowPng(hwnd(), path.c_str()));
    Picture p(path);
    const RECT b2 = g.RangeToClientRect(RECT{1, 1, 1, 1}, 0);
    const RECT c2 = g.RangeToClientRect(RECT{2, 1, 2, 1}, 0);
    EXPECT_GT(p.Ink(RECT{b2.left + 1, b2.top + 1, b2.right, b2.bottom}), 0);
    EXPECT_EQ(p.Ink(RECT{c2.left + 1, c2.top + 1, c2.right, c2.bottom}), 0);
    // Zero values hidden: B4 shows nothing.
    const RECT b4 = g.RangeToClientRect(RECT{1, 3, 1, 3}, 0);
    EXPECT_GT(p.Ink(RECT{b4.left + 1, b4.top + 1, b4.right, b4.bottom}), 0);
    g.SetViewOptions(g.GetOptionMask(), g.GetOptionValues() & ~(1u << 17));
    g.Invalidate(TRUE);
    ASSERT_TRUE(UserSaveWindowPng(hwnd(), path.c_str()));
    Picture hidden(path);
    EXPECT_EQ(hidden.Ink(RECT{b4.left + 1, b4.top + 1, b4.right, b4.bottom}), 0);
    std::remove(path.c_str());
}

TEST_F(Paint, ControlCharactersInTextThatDoesNotWrapShowNoBox)
{
    // Column B: texts of tabs and line breaks alone; column D: the same words apart with a
    // control character and with a blank, which must look alike.
    CSDoc& s = sheet();
    const std::u16string blanks[] = {u"\t", u"\n", u"\r\n", u" \t\n"};
    for (int r = 0; r < 4; ++r)
        s.SetCellText(1, r, blanks[r].c_str());
    s.SetCellText(3, 0, u"ab\tcd");
    s.SetCellText(3, 1, u"ab\ncd");
    s.SetCellText(3, 2, u"ab cd");
    CSGridView& g = grid();
    // The active cell and its fill handle away from the cells looked at.
    g.SelectRangeWithActive(RECT{6, 8, 6, 8}, POINT{6, 8});
    g.Invalidate(TRUE);
    const std::string path = TempPath("controls.png");
    ASSERT_TRUE(UserSaveWindowPng(hwnd(), path.c_str()));
    Picture p(path);
    for (int r = 0; r < 4; ++r) {
        const RECT b = g.RangeToClientRect(RECT{1, r, 1, r}, 0);
        EXPECT_EQ(p.Ink(RECT{b.left + 1, b.top + 1, b.right, b.bottom}), 0) << "row " << r + 1;
    }
    auto row = [&](int r) {
        const RECT d = g.RangeToClientRect(RECT{3, r, 3, r}, 0);
        std::vector<COLORREF> px;
        for (int y = d.top + 1; y < d.bottom; ++y)
            for (int x = d.left + 1; x < d.right; ++x)
                px.push_back(p.At(x, y));
        return px;
    };
    EXPECT_EQ(row(0), row(2));
    EXPECT_EQ(row(1), row(2));
    std::remove(path.c_str());
}

TEST_F(Paint, APointedRangeIsAThinInvertedOutlineWithoutTint)
{
    sheet().SetCellText(2, 2, u"x");
    CSSpreadView& g = grid();
    g.SelectRangeWithActive(RECT{6, 8, 6, 8}, POINT{6, 8});
    g.SetEditMode(2);
    auto shot = [&](const RECT& pointed, const char* name) {
        g.SelectRangeWithActive(pointed, POINT{pointed.left, pointed.top});
        g.Invalidate(TRUE);
        const std::string path = TempPath(name);
        EXPECT_TRUE(UserSaveWindowPng(hwnd(), path.c_str()));
        return path;
    };
    const std::string away = shot(RECT{8, 10, 8, 10}, "point-away.png");
    const std::string here = shot(RECT{1, 1, 2, 2}, "point-here.png");
    Picture a(away), p(here);
    const RECT r = g.RangeToClientRect(RECT{1, 1, 2, 2}, 0);
    const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
    auto inverse = [](COLORREF c) { return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c)); };
    // One pixel along the inside of each edge is inverted, the next one is as it was.
    for (POINT edge : {POINT{midX, r.top}, POINT{midX, r.bottom - 1}, POINT{r.left, midY}, POINT{r.right - 1, midY}})
        EXPECT_EQ(p.At(edge.x, edge.y), inverse(a.At(edge.x, edge.y))) << edge.x << "," << edge.y;
    for (POINT inner : {POINT{midX, r.top + 2}, POINT{r.left + 2, midY}, POINT{midX, midY}})
        EXPECT_EQ(p.At(inner.x, inner.y), a.At(inner.x, inner.y)) << inner.x << "," << inner.y;
    // No tint: a cell inside the range stays white; its text is drawn as usual.
    const RECT c3 = g.RangeToClientRect(RECT{2, 2, 2, 2}, 0);
    EXPECT_EQ(p.At(c3.right - 3, c3.bottom - 3), RGB(255, 255, 255));
    EXPECT_GT(p.Ink(RECT{c3.left + 1, c3.top + 1, c3.right - 1, c3.bottom - 1}), 0);
    // Leaving the mode selects the cell pointing began on, with the usual look.
    g.SetEditMode(0);
    EXPECT_EQ(g.GetActiveCell().x, 6);
    EXPECT_EQ(g.GetActiveCell().y, 8);
    std::remove(away.c_str());
    std::remove(here.c_str());
}

} // namespace

TEST_F(Paint, MisspeltTextShowsInTheSpellingColourWhileWordsAreChecked)
{
    int red = -1;
    for (int i = 0; i < 56 && red < 0; ++i)
        if (PaletteIndexToRGB(i) == RGB(255, 0, 0))
            red = i;
    ASSERT_GE(red, 0);
    CSAppSettings::Get().autoRecognize = 1;
    CSAppSettings::Get().spellErrorColor = BYTE(red);
    sheet().SetCellText(1, 1, u"Wrngwrd");
    sheet().SetCellText(1, 2, u"Hello");
    CSGridView& g = grid();
    g.MoveToCell(POINT{5, 12});
    auto colored = [&](int row, const char* name) {
        const std::string path = TempPath(name);
        g.Invalidate(TRUE);
        EXPECT_TRUE(UserSaveWindowPng(hwnd(), path.c_str()));
        Picture p(path);
        const RECT r = g.RangeToClientRect(RECT{1, row, 1, row}, 0);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const COLORREF c = p.At(x, y);
                n += GetRValue(c) > 160 && GetGValue(c) < 120 && GetBValue(c) < 120;
            }
        std::remove(path.c_str());
        return n;
    };
    EXPECT_GT(colored(1, "misspelt.png"), 5);
    EXPECT_EQ(colored(2, "spelt.png"), 0);
    // 16 keeps the cell's own colour.
    CSAppSettings::Get().spellErrorColor = 16;
    EXPECT_EQ(colored(1, "own-colour.png"), 0);
    CSAppSettings::Get().autoRecognize = 0;
}

// A number format's repeat code fills the cell's width at its place: the accounting format's
// "$" stands at the cell's left and the number at its right, "*-" draws whole dashes after the
// number. The fill alignment repeats the text in whole copies and stays inside its cell.
TEST_F(Paint, RepeatCodesAndTheFillAlignmentFillTheCellsWidth)
{
    CSDoc& s = sheet();
    s.SetColumnWidth(1, 3 * s.GetColumnWidth(1));
    auto numberFormat = [&](const CSRange& range, const char16_t* code) {
        CCNumberFormat nf;
        nf.setCustomFormat(code);
        CSFormat f;
        f.Engine().SetNumberFormat(nf);
        s.ApplyFormatToRange(range, f, nullptr);
    };
    numberFormat(CSRange{1, 0, 1, 0}, u"_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)");
    numberFormat(CSRange{1, 1, 1, 1}, u"0*-");
    s.SetCellText(1, 0, u"1234.5");
    s.SetCellText(1, 1, u"7");
    s.SetCellText(1, 2, u"ab");
    s.SetCellText(1, 3, u"a text far wider than its cell with the fill alignment");
    Format(CSRange{1, 2, 1, 3}, [](CSCellFormat& f) { f.SetHAlign(3); });
    grid().RecalcAllMaps();
    const RECT b1 = grid().RangeToClientRect(RECT{1, 0, 1, 0}, 0);
    const int cellWidth = b1.right - b1.left;

    // Each text drawn, with its reference point and clip, and a dump of them. The picture has
    // no headers: the column's left is where the first text starts.
    std::vector<PictureRecord> texts;
    for (PictureRecord& r : DrawnPicture())
        if (r.type == EMR_EXTTEXTOUTW)
            texts.push_back(std::move(r));
    ASSERT_FALSE(texts.empty());
    int left = INT_MAX;
    for (const PictureRecord& r : texts)
        left = std::min<int>(left, r.at.x);
    std::map<std::u16string, POINT> drawn;
    std::map<std::u16string, RECT> clips;
    std::string dump;
    for (const PictureRecord& r : texts) {
        drawn[r.text] = r.at;
        clips[r.text] = r.clip;
        dump += "\"" + std::string(r.text.begin(), r.text.end()) + "\" at " + std::to_string(r.at.x - left) + " clip " +
                std::to_string(r.clip.left - left) + ".." + std::to_string(r.clip.right - left) + "\n";
    }
    // The accounting format: "$" at the cell's left after the room of "_(", the number at its
    // right before the room of "_)".
    ASSERT_TRUE(drawn.count(u"$") && drawn.count(u"1,234.50")) << dump;
    EXPECT_GT(drawn[u"$"].x, left) << dump;
    EXPECT_LT(drawn[u"$"].x, left + 10) << dump;
    EXPECT_GT(drawn[u"1,234.50"].x, left + cellWidth / 2) << dump;
    EXPECT_LT(drawn[u"1,234.50"].x, left + cellWidth - 20) << dump;
    EXPECT_FALSE(drawn.count(u" $1,234.50 ")) << dump;
    // "7" at the left, then dashes from just after it to the right.
    ASSERT_TRUE(drawn.count(u"7")) << dump;
    EXPECT_EQ(drawn[u"7"].x, left) << dump;
    const auto dashes = std::find_if(drawn.begin(), drawn.end(), [](const auto& d) {
        return d.first.size() >= 10 && d.first.find_first_not_of(u'-') == std::u16string::npos;
    });
    ASSERT_NE(dashes, drawn.end()) << dump;
    EXPECT_GT(dashes->second.x, drawn[u"7"].x) << dump;
    EXPECT_LT(dashes->second.x, drawn[u"7"].x + 12) << dump;
    // "ab" repeated, whole copies from the cell's left.
    const auto copies = std::find_if(drawn.begin(), drawn.end(), [](const auto& d) {
        if (d.first.size() < 6 || d.first.size() % 2)
            return false;
        for (size_t i = 0; i < d.first.size(); i += 2)
            if (d.first.compare(i, 2, u"ab") != 0)
                return false;
        return true;
    });
    ASSERT_NE(copies, drawn.end()) << dump;
    EXPECT_EQ(copies->second.x, left) << dump;
    EXPECT_FALSE(drawn.count(u"ab")) << dump;
    // A text too wide for its cell shows once, from the cell's left, and does not run on
    // over the empty cell beside it.
    const std::u16string wide = u"a text far wider than its cell with the fill alignment";
    ASSERT_TRUE(drawn.count(wide)) << dump;
    EXPECT_EQ(drawn[wide].x, left) << dump;
    EXPECT_LE(clips[wide].right, left + cellWidth + 1) << dump;
}

// A value too wide for its cell shows as many "#" as the cell holds, flush with its alignment
// inside the cell: as many as the value had characters less one, they ran past a narrow cell's
// edge and were cut mid-glyph there.
TEST_F(Paint, HashMarksFillTheCellsWidth)
{
    CSDoc& s = sheet();
    CCNumberFormat nf;
    nf.setCustomFormat(u"0.00");
    CSFormat f;
    f.Engine().SetNumberFormat(nf);
    const int widths[] = {30, 60};
    for (int c = 0; c < 2; ++c) {
        s.SetColumnWidth(c, widths[c]);
        s.SetCellText(c, 0, u"123456789.25");
        s.ApplyFormatToRange(CSRange{c, 0, c, 0}, f, nullptr);
    }
    grid().RecalcAllMaps();
    std::vector<std::pair<POINT, std::u16string>> hashes;
    for (PictureRecord& r : DrawnPicture())
        if (r.type == EMR_EXTTEXTOUTW && !r.text.empty() && r.text.find_first_not_of(u'#') == std::u16string::npos)
            hashes.emplace_back(r.at, r.text);
    ASSERT_EQ(hashes.size(), 2u);
    std::sort(hashes.begin(), hashes.end(), [](const auto& a, const auto& b) { return a.first.x < b.first.x; });
    // The picture has no headers: A1's left is its 0.
    const LONG origin = grid().RangeToClientRect(RECT{0, 0, 0, 0}, 0).left;
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        const RECT cell = grid().RangeToClientRect(RECT{c, 0, c, 0}, 0);
        EXPECT_GE(hashes[size_t(c)].first.x, cell.left - origin);
        EXPECT_LT(hashes[size_t(c)].first.x, cell.right - origin);
    }
    // The wider cell holds about twice as many.
    EXPECT_GE(hashes[1].second.size(), 2 * hashes[0].second.size() - 1);
    EXPECT_LT(hashes[0].second.size(), 11u);
}

// A skip code ("_x") leaves the room of its character, measured in the cell's font, where the
// engine's text has one blank: the digits of "0_)" end a parenthesis short of where those of "0"
// end, "_(" moves left-aligned digits on by one. An underscore in quotes is text.
TEST_F(Paint, SkipCodesLeaveTheWidthOfTheirCharacter)
{
    CSDoc& s = sheet();
    s.SetColumnWidth(1, 6 * s.GetColumnWidth(1));
    const struct {
        const char16_t* code;
        int align;                // 0 left, 2 right
        const char16_t* before;   // what stands between the cell's left and the digits (left)
        const char16_t* after;    // what stands between the digits and the cell's right (right)
        const char16_t* drawn;    // the text drawn with the digits
    } cases[] = {
        {u"0", 2, u"", u"", u"7"},
        {u"0", 0, u"", u"", u"7"},
        {u"0_)", 2, u"", u")", u"7"},
        {u"_(0", 2, u"", u"", u"7"},
        {u"_(0", 0, u"(", u"", u"7"},
        {u"0_-", 2, u"", u"-", u"7"},
        {u"0_)_%", 2, u"", u")%", u"7"},
        {u"_(0_)", 0, u"(", u"", u"7"},
        {u"0\"_)\"", 2, u"", u"_)", u"7_)"},
    };
    CSFormat big;
    big.Record().flags |= CSCF_SIZE;
    big.Record().size = 48;
    for (int row = 0; row < int(std::size(cases)); ++row) {
        CCNumberFormat nf;
        nf.setCustomFormat(cases[row].code);
        CSFormat f = big;
        f.Engine().SetNumberFormat(nf);
        f.Record().SetHAlign(cases[row].align);
        s.ApplyFormatToRange(CSRange{1, row, 1, row}, f, nullptr);
        s.SetCellText(1, row, u"7");
    }
    grid().RecalcAllMaps();

    // The texts by row (rows are told apart by their texts' heights in the picture).
    std::map<LONG, std::vector<PictureRecord>> rows;
    for (PictureRecord& r : DrawnPicture())
        if (r.type == EMR_EXTTEXTOUTW)
            rows[r.at.y].push_back(std::move(r));
    ASSERT_EQ(rows.size(), std::size(cases));
    // Widths in the cells' font.
    CSFormat shownFormat;
    CCCellValue value;
    s.GetCellPaintText(1, 0, shownFormat, value, 1);
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CSCreateCellFont(dc, shownFormat, grid().GetZoomPercent());
    HGDIOBJ old = SelectObject(dc, font);
    auto widthOf = [&](std::u16string_view t) {
        SIZE size{};
        GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(t.data()), int(t.size()), &size);
        return int(size.cx);
    };
    std::vector<std::pair<int, int>> digits; // each row's digits: left and right edge
    std::string dump;
    int row = 0;
    for (const auto& [y, texts] : rows) {
        for (const PictureRecord& r : texts)
            dump += std::to_string(row) + ": \"" + std::string(r.text.begin(), r.text.end()) + "\" at " +
                    std::to_string(r.at.x) + "\n";
        const auto withDigits = std::find_if(texts.begin(), texts.end(),
                                             [](const PictureRecord& r) { return r.text.find(u'7') != std::u16string::npos; });
        ASSERT_NE(withDigits, texts.end()) << dump;
        EXPECT_EQ(texts.size(), 1u) << "a skip draws nothing\n" << dump;
        EXPECT_EQ(withDigits->text, cases[row].drawn) << dump;
        const int from = withDigits->at.x + widthOf(std::u16string_view(withDigits->text).substr(0, withDigits->text.find(u'7')));
        digits.emplace_back(from, from + widthOf(u"7"));
        ++row;
    }
    const int right = digits[0].second, left = digits[1].first;
    for (size_t i = 2; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string(cases[i].code, cases[i].code + std::char_traits<char16_t>::length(cases[i].code)));
        if (cases[i].align == 2)
            EXPECT_NEAR(digits[i].second, right - widthOf(cases[i].after), 1) << dump;
        else
            EXPECT_NEAR(digits[i].first, left + widthOf(cases[i].before), 1) << dump;
    }
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
}

// Wrapped text that fits on one line fills its cell by its format's repeat code as unwrapped
// text does (it showed bare); text that breaks over lines shows without it. Copies before the
// text end where the text starts.
TEST_F(Paint, WrappedTextOnOneLineTakesItsRepeatCode)
{
    CSDoc& s = sheet();
    s.SetColumnWidth(1, 3 * s.GetColumnWidth(1));
    const struct {
        const char16_t* code;
        const char16_t* text;
    } cases[] = {
        {u"@*-", u"abc"},
        {u"*-@", u"xyz"},
        {u"@*-", u"a text that is far too wide for its cell and so breaks over lines"},
    };
    for (int row = 0; row < int(std::size(cases)); ++row) {
        CCNumberFormat nf;
        nf.setCustomFormat(cases[row].code);
        CSFormat f;
        f.Engine().SetNumberFormat(nf);
        f.Record().SetWrap(true);
        s.ApplyFormatToRange(CSRange{1, row, 1, row}, f, nullptr);
        s.SetCellText(1, row, cases[row].text);
        s.SetRowHeight(row, 3 * s.GetRowHeight(row));
    }
    grid().RecalcAllMaps();
    const RECT b1 = grid().RangeToClientRect(RECT{1, 0, 1, 0}, 0);
    std::vector<PictureRecord> texts;
    for (PictureRecord& r : DrawnPicture())
        if (r.type == EMR_EXTTEXTOUTW)
            texts.push_back(std::move(r));
    ASSERT_FALSE(texts.empty());
    // The picture has no headers: the cell's left is 2 pixels before the texts' left.
    int cellLeft = INT_MAX;
    for (const PictureRecord& r : texts)
        cellLeft = std::min<int>(cellLeft, r.at.x - 2);
    const int cellRight = cellLeft + (b1.right - b1.left);
    std::string dump;
    for (const PictureRecord& r : texts)
        dump += "\"" + std::string(r.text.begin(), r.text.end()) + "\" at " + std::to_string(r.at.x) + "," +
                std::to_string(r.at.y) + "\n";
    auto isDashes = [](const std::u16string& t) {
        return t.size() >= 10 && t.find_first_not_of(u'-') == std::u16string::npos;
    };
    // Only the texts on one line are filled.
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [&](const PictureRecord& r) { return isDashes(r.text); }), 2)
        << dump;
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const std::u16string text = cases[row].text;
        const auto shown = std::find_if(texts.begin(), texts.end(), [&](const PictureRecord& r) { return r.text == text; });
        ASSERT_NE(shown, texts.end()) << dump;
        const auto dashes = std::find_if(texts.begin(), texts.end(), [&](const PictureRecord& r) {
            return isDashes(r.text) && r.at.y == shown->at.y;
        });
        ASSERT_NE(dashes, texts.end()) << dump;
        const int cellWidth = cellRight - cellLeft;
        EXPECT_GT(dashes->text.size(), 40u) << "the copies fill the cell\n" << dump;
        if (cases[row].code[0] == u'@') {
            EXPECT_EQ(shown->at.x, cellLeft + 2) << dump;
            EXPECT_GT(dashes->at.x, shown->at.x) << dump;
            EXPECT_LT(dashes->at.x, shown->at.x + 30) << dump;
        } else {
            EXPECT_LT(dashes->at.x, cellLeft + 8) << "the copies start at the cell's left\n" << dump;
            EXPECT_GT(shown->at.x, cellLeft + cellWidth * 3 / 4) << "the text ends at the cell's right\n" << dump;
        }
    }
}

// A negative number shows red only where its number format asks for red negatives.
TEST_F(Paint, NegativeNumbersShowRedWhereTheFormatSaysSo)
{
    const COLORREF nine = PaletteIndexToRGB(9);
    ASSERT_TRUE(GetRValue(nine) > 160 && GetGValue(nine) < 120 && GetBValue(nine) < 120);
    CCNumberFormat currency;
    currency.setType(2);
    currency.setNegRed(TRUE);
    CSFormat red;
    red.Engine().SetNumberFormat(currency);
    sheet().ApplyFormatToRange(CSRange{1, 1, 1, 3}, red, nullptr);
    sheet().SetCellText(1, 1, u"-5");
    sheet().SetCellText(1, 2, u"5");
    sheet().SetCellText(1, 4, u"-5"); // no format of its own
    ASSERT_TRUE(sheet().FindCell(1, 1)->GetValue().IsNumber());
    CSGridView& g = grid();
    g.MoveToCell(POINT{5, 12});
    const std::string path = TempPath("negative-red.png");
    g.Invalidate(TRUE);
    ASSERT_TRUE(UserSaveWindowPng(hwnd(), path.c_str()));
    Picture p(path);
    std::remove(path.c_str());
    auto reddish = [&](int row) {
        const RECT r = g.RangeToClientRect(RECT{1, row, 1, row}, 0);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const COLORREF c = p.At(x, y);
                n += GetRValue(c) > 160 && GetGValue(c) < 120 && GetBValue(c) < 120;
            }
        return n;
    };
    EXPECT_GT(reddish(1), 5);
    EXPECT_EQ(reddish(2), 0);
    EXPECT_EQ(reddish(4), 0);
    EXPECT_GT(p.Ink(g.RangeToClientRect(RECT{1, 4, 1, 4}, 0)), 0) << "the plain negative is painted";
}

namespace {

// The longest run of one colour down column x of rows [top, bottom).
int LongestRun(HDC dc, int x, int top, int bottom)
{
    int best = 0, run = 0;
    COLORREF last = CLR_INVALID;
    for (int y = top; y < bottom; ++y) {
        const COLORREF c = GetPixel(dc, x, y);
        run = c == last ? run + 1 : 1;
        last = c;
        best = std::max(best, run);
    }
    return best;
}

// On a printer a dotted border is drawn at screen size and stretched, so its dots keep their
// screen spacing; on the screen they alternate pixel by pixel.
TEST(BorderKnot, APrintersDottedBorderKeepsItsScreenSpacing)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(dc, 120, 200);
    HGDIOBJ old = SelectObject(dc, bm);
    CSSetBorderEraseColour(RGB(255, 255, 255));
    CSBorderKnot knot;
    knot.style[2] = 4; // dotted, downwards
    const int extents[4] = {0, 0, 150, 0};
    const RECT clip{0, 0, 120, 200};
    for (bool printer : {false, true}) {
        RECT all{0, 0, 120, 200};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        const double ratio = printer ? 6.0 : 1.0;
        CSPaintBorderKnot(clip, knot, dc, extents, ratio, ratio, 60, 20, printer);
        const int run = LongestRun(dc, 60, 30, 160);
        if (printer)
            EXPECT_GE(run, 5) << "each dot is stretched to about the ratio";
        else
            EXPECT_EQ(run, 1) << "dots alternate on the screen";
    }
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
}

// A paint of part of the window visits only the cells under its clip box, and every layer of a
// pane reads the display formats computed once for it.
TEST_F(Paint, APartialPaintVisitsOnlyTheCellsUnderItsClip)
{
    CSGridView& g = grid();
    ::InvalidateRect(hwnd(), nullptr, TRUE);
    ::UpdateWindow(hwnd());
    const RECT whole = g.GetFormatCacheRange(), pane = g.GetPaneCellRange(0);
    EXPECT_TRUE(EqualRect(&whole, &pane));
    const RECT c5 = g.RangeToClientRect(RECT{2, 4, 2, 4}, 0);
    const RECT inside{c5.left + 4, c5.top + 4, c5.right - 4, c5.bottom - 4};
    ::InvalidateRect(hwnd(), &inside, TRUE);
    ::UpdateWindow(hwnd());
    const RECT cached = g.GetFormatCacheRange();
    EXPECT_EQ(cached.left, 2);
    EXPECT_EQ(cached.right, 2);
    EXPECT_EQ(cached.top, 4);
    EXPECT_EQ(cached.bottom, 4);
    // A paint of the headers alone paints no cells.
    const RECT header{c5.left + 4, 2, c5.right - 4, 6};
    ::InvalidateRect(hwnd(), &header, TRUE);
    ::UpdateWindow(hwnd());
    const RECT after = g.GetFormatCacheRange();
    EXPECT_TRUE(EqualRect(&after, &cached));
}

// The cells of a column that share their inputs share a display format on a paint; one that
// differs from the plain one above it in one input (its value's number format or kind, its own
// format, its row's, a conditional format) takes its own, and a plain one after it the plain one.
TEST_F(Paint, EachCellOfAColumnPaintsInItsOwnDisplayFormat)
{
    CSDoc& s = sheet();
    const std::u16string entries[] = {u"1.25", u"2.25", u"50%", u"3.25", u"x", u"4.25", u"5.25", u"6.25",
                                      u"7.25", u"8.25", u"9.25", u"10.25", u"=1/0", u"11.25", u"12.25"};
    const int count = int(std::size(entries));
    for (int row = 0; row < count; ++row)
        s.SetCellText(1, row, entries[row].c_str());
    Format(CSRange{1, 6, 1, 6}, [](CSCellFormat& f) { f.SetBold(true); });
    auto record = std::make_unique<CSRCFormat>();
    record->Record().SetItalic(true);
    s.SetRowFormat(8, std::move(record));
    CSConditionalFormat cf;
    auto c = CSConditionalFormat::NewCondition();
    c->op = CSCOND_FORMULA;
    c->first.reset(ParseFormula(*s.ctx(), u"=B11>1"));
    c->format = std::make_unique<CSFormat>();
    c->format->Record().SetUnderline(true);
    cf.AddCondition(std::move(c));
    cf.SetWord(10 * 256 + 1);
    s.ApplyConditionalFormats(CSRangeNode(&s, CSRange{1, 10, 1, 10}), &cf);
    const std::vector<int> own = {2, 4, 6, 8, 10, 12}; // the rows of a format of their own
    CSGridView& g = grid();
    // Columns A to C: the cells of column B sit between empty ones.
    const std::vector<CSFormat> painted = g.PaintFormatsForTesting(RECT{0, 0, 2, count - 1});
    ASSERT_EQ(painted.size(), size_t(3 * count));
    const auto same = [](const CSFormat& a, const CSFormat& b) {
        return CSCellFormat::IsEqual(a.Record(), b.Record()) && a.Engine().IsEqual(b.Engine());
    };
    const CSFormat& plain = painted[1 * 3 + 1];
    for (int row = 0; row < count; ++row) {
        for (int col = 0; col < 3; ++col) {
            CSFormat computed;
            g.GetDisplayFormat(col, row, computed);
            EXPECT_TRUE(same(painted[size_t(row * 3 + col)], computed)) << "column " << col << ", row " << row;
        }
        const bool differs = std::find(own.begin(), own.end(), row) != own.end();
        EXPECT_EQ(same(painted[size_t(row * 3 + 1)], plain), !differs) << "row " << row;
    }
}

// Cells painted one after another take their own fonts: each styled text shows unlike the
// plain one before it, and the plain one after it again like the first.
TEST_F(Paint, NeighbouringCellsOfOtherFontsShowInTheirOwn)
{
    const std::function<void(CSCellFormat&)> styles[] = {
        [](CSCellFormat& f) { f.SetBold(true); },
        [](CSCellFormat& f) { f.SetItalic(true); },
        [](CSCellFormat& f) { f.SetUnderline(true); },
        [](CSCellFormat& f) { f.SetStrikeout(true); },
        [](CSCellFormat& f) {
            f.flags |= CSCF_SIZE;
            f.size = 16;
        },
        [](CSCellFormat& f) {
            f.flags |= CSCF_FONT;
            f.fontIndex = FindOrAddFontIndex(u"Courier New");
        },
    };
    // Down column B: away from the active cell's outline, inside the window.
    CSDoc& s = sheet();
    const int count = int(std::size(styles));
    for (int row = 0; row <= 2 * count; ++row)
        s.SetCellText(1, row, u"Mm");
    for (int i = 0; i < count; ++i)
        Format(CSRange{1, 2 * i + 1, 1, 2 * i + 1}, styles[i]);
    CSGridView& g = grid();
    // The active cell's fill handle reaches into column B: the active cell goes out of the way.
    g.SelectRangeWithActive(RECT{6, 2 * count + 2, 6, 2 * count + 2}, POINT{6, 2 * count + 2});
    const std::string path = TempPath("fonts.png");
    // The rows settle on the first paint (the larger font's grows); the second shows them as they stay.
    for (int paint = 0; paint < 2; ++paint) {
        g.Invalidate(TRUE);
        ASSERT_TRUE(UserSaveWindowPng(hwnd(), path.c_str()));
    }
    Picture p(path);
    auto cell = [&](int row) {
        const RECT b = g.RangeToClientRect(RECT{1, row, 1, row}, 0);
        std::vector<COLORREF> px;
        for (int y = b.top + 1; y < b.bottom; ++y)
            for (int x = b.left + 1; x < b.right; ++x)
                px.push_back(p.At(x, y));
        return px;
    };
    const std::vector<COLORREF> plain = cell(0);
    for (int i = 0; i < count; ++i) {
        EXPECT_NE(cell(2 * i + 1), plain) << "style " << i;
        EXPECT_EQ(cell(2 * i + 2), plain) << "after style " << i;
    }
    std::remove(path.c_str());
}

} // namespace

// A cell's fill comes from the rule that holds for it, else its own format, else its column's
// or row's: each cell of a pane takes its own, whether a conditional format reaches it or not.
TEST_F(Paint, EachCellShowsTheFillItsRulesAndFormatsGiveIt)
{
    CSDoc& s = sheet();
    for (int row = 1; row <= 6; ++row)
        for (int col = 1; col <= 3; ++col)
            s.SetCellText(col, row, row == 3 ? u"0" : u"5");
    Format(CSRange{1, 1, 1, 3}, [](CSCellFormat& f) { f.SetBackground(6); }); // B2:B4
    // B3 and B4 fill with colour 4 while their value is above 1 (B4's is not).
    for (int row : {2, 3}) {
        CSConditionalFormat cf;
        auto c = CSConditionalFormat::NewCondition();
        c->op = CSCOND_FORMULA;
        const std::u16string rule = u"=B" + std::u16string(1, char16_t(u'1' + row)) + u">1";
        c->first.reset(ParseFormula(*s.ctx(), rule.c_str()));
        c->format = std::make_unique<CSFormat>();
        c->format->Record().SetBackground(4);
        cf.AddCondition(std::move(c));
        cf.SetWord(WORD(row * 256 + 1));
        s.ApplyConditionalFormats(CSRangeNode(&s, CSRange{1, row, 1, row}), &cf);
    }
    auto column = std::make_unique<CSRCFormat>();
    column->Record().SetBackground(5);
    s.SetColumnFormat(3, std::move(column)); // D
    auto row = std::make_unique<CSRCFormat>();
    row->Record().SetBackground(3);
    s.SetRowFormat(5, std::move(row)); // 6
    CSGridView& g = grid();
    g.MoveToCell(POINT{8, 12});
    g.Invalidate(TRUE);
    const std::string path = TempPath("fills.png");
    ASSERT_TRUE(UserSaveWindowPng(hwnd(), path.c_str()));
    Picture p(path);
    const RECT e2 = g.RangeToClientRect(RECT{4, 1, 4, 1}, 0);
    const COLORREF plain = p.At(e2.right - 4, e2.top + 3);
    const struct {
        int col, row;
        COLORREF fill;
    } cells[] = {
        {1, 1, PaletteIndexToRGB(6)}, // its own fill, no rule
        {1, 2, PaletteIndexToRGB(4)}, // its rule holds
        {1, 3, PaletteIndexToRGB(6)}, // its rule does not hold
        {2, 2, plain},                // nothing gives it a fill
        {3, 2, PaletteIndexToRGB(5)}, // its column's
        {2, 5, PaletteIndexToRGB(3)}, // its row's
    };
    for (const auto& c : cells) {
        const RECT r = g.RangeToClientRect(RECT{c.col, c.row, c.col, c.row}, 0);
        EXPECT_EQ(p.At(r.right - 4, r.top + 3), c.fill) << "column " << c.col << ", row " << c.row;
    }
    EXPECT_NE(PaletteIndexToRGB(6), plain);
    std::remove(path.c_str());
}
