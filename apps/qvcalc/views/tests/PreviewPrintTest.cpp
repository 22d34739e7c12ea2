// Printed pages drawn through a print-preview DC: the page is laid out on the printer and drawn
// on a screen bitmap at the preview's scale and corner, so printed pixels can be read back.
#include "apps/qvcalc/views/tests/ViewTesting.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/print/PrintViewOptions.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/PreviewDC.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using viewtest::ViewTest;

// A white screen bitmap, read back in its own pixels whatever mapping it was left with.
struct Screen {
    static constexpr int kSize = 900;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = nullptr;
    HGDIOBJ old = nullptr;
    Screen()
    {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = kSize;
        bi.bmiHeader.biHeight = -kSize;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bm = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bm);
        const RECT all{0, 0, kSize, kSize};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Screen()
    {
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    COLORREF At(int x, int y) const
    {
        const int saved = SaveDC(dc);
        SetMapMode(dc, MM_TEXT);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SetViewportOrgEx(dc, 0, 0, nullptr);
        const COLORREF c = GetPixel(dc, x, y) & 0xFFFFFF;
        RestoreDC(dc, saved);
        return c;
    }
    // The bounds of the pixels of one colour; empty when there are none.
    RECT Bounds(COLORREF colour) const
    {
        RECT r{kSize, kSize, -1, -1};
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (At(x, y) == colour) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r.right < 0 ? RECT{} : r;
    }
};

class PreviewPrint : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        printer = CreateDCW(u"winspool", u"PDF Printer", nullptr, nullptr);
        ASSERT_NE(printer, nullptr);
        dpiX = GetDeviceCaps(printer, LOGPIXELSX);
        dpiY = GetDeviceCaps(printer, LOGPIXELSY);
    }
    void TearDown() override
    {
        if (printer)
            DeleteDC(printer);
        ViewTest::TearDown();
    }
    void Format(const CSRange& range, const std::function<void(CSCellFormat&)>& set)
    {
        CSFormat f;
        set(f.Record());
        sheet().ApplyFormatToRange(range, f, nullptr);
    }
    // Prints the first page of the job (the cells of `range`, or the sheet's first page) through a
    // preview DC onto `screen`; answers the printer rectangles of `cells` on that page.
    std::vector<RECT> PrintThroughPreview(Screen& screen, int num, int den, CSize corner, std::vector<RECT> cells,
                                          const RECT* range = nullptr)
    {
        CSPrintJob job;
        job.optionMask = SSPrintViewOptions::PrintDefaults().mask;
        job.optionValues = SSPrintViewOptions::PrintDefaults().values & ~DWORD(1); // no gridlines
        if (range) {
            job.scope = 0;
            job.ranges = {*range};
            job.pages = {1};
        } else {
            sheet().PaginateForPrint(job.pages, false);
        }
        job.curPage = 1;
        CSGridView& g = grid();
        g.BeginPrintJob(printer, job);
        CPreviewDC preview;
        preview.SetAttribDC(printer);
        preview.SetOutputDC(screen.dc);
        preview.m_bPrinting = TRUE;
        preview.SetScaleRatio(num, den);
        preview.SetTopLeftOffset(corner);
        g.PrintPage(&preview, job);
        std::vector<RECT> printed;
        for (const RECT& cell : cells)
            printed.push_back(g.RangeToClientRect(cell, 0));
        g.OnDraw(screen.dc);
        g.EndPrintJob(job);
        return printed;
    }
    // A printer x or y as the screen pixel of a preview at num/den with its corner at c.
    int ScreenX(int x, int num, int den, int c) const { return c + int(int64_t(x) * 96 * num / (int64_t(dpiX) * den)); }
    int ScreenY(int y, int num, int den, int c) const { return c + int(int64_t(y) * 96 * num / (int64_t(dpiY) * den)); }

    HDC printer = nullptr;
    int dpiX = 96, dpiY = 96;
};

TEST_F(PreviewPrint, APageDrawsOnTheScreenAtThePreviewsScaleFromItsCorner)
{
    sheet().SetCellText(0, 0, u"first");
    Format(CSRange{1, 1, 1, 1}, [](CSCellFormat& f) { f.SetBackground(6); });
    const COLORREF fill = PaletteIndexToRGB(6);
    struct Case {
        int num, den;
        CSize corner;
    };
    for (const Case c : {Case{1, 2, CSize(10, 20)}, Case{1, 1, CSize(0, 0)}, Case{3, 4, CSize(35, 5)}}) {
        Screen screen;
        const RECT b2 = PrintThroughPreview(screen, c.num, c.den, c.corner, {RECT{1, 1, 1, 1}})[0];
        const RECT shown = screen.Bounds(fill);
        ASSERT_LT(shown.left, shown.right) << c.num << "/" << c.den;
        // The cell's fill lies where the preview maps the cell's printer pixels, within the
        // line of its borders.
        EXPECT_NEAR(shown.left, ScreenX(b2.left, c.num, c.den, c.corner.cx), 2) << c.num << "/" << c.den;
        EXPECT_NEAR(shown.top, ScreenY(b2.top, c.num, c.den, c.corner.cy), 2) << c.num << "/" << c.den;
        EXPECT_NEAR(shown.right, ScreenX(b2.right, c.num, c.den, c.corner.cx), 2) << c.num << "/" << c.den;
        EXPECT_NEAR(shown.bottom, ScreenY(b2.bottom, c.num, c.den, c.corner.cy), 2) << c.num << "/" << c.den;
        // Nothing of the page lies above or left of its corner.
        for (int x = 0; x < c.corner.cx; ++x)
            for (int y = 0; y < Screen::kSize; y += 7)
                ASSERT_EQ(screen.At(x, y), RGB(255, 255, 255)) << x << "," << y;
    }
}

TEST_F(PreviewPrint, TheLeftAndUpperNeighboursBordersPrintOnTheRangesEdgesTheRightOnesNot)
{
    // Printed cells B2:C3. A2's right border and B1's bottom border lie on the range's edges;
    // D2's left border lies on its right edge; B4's top border on its bottom edge.
    Format(CSRange{0, 1, 0, 1}, [](CSCellFormat& f) { f.SetRightBorder(3); });
    Format(CSRange{1, 0, 1, 0}, [](CSCellFormat& f) { f.SetBottomBorder(3); });
    Format(CSRange{3, 1, 3, 1}, [](CSCellFormat& f) { f.SetLeftBorder(3); });
    Format(CSRange{1, 3, 1, 3}, [](CSCellFormat& f) { f.SetTopBorder(3); });
    sheet().SetCellText(2, 2, u"c3");
    const RECT range{1, 1, 2, 2};
    Screen screen;
    const std::vector<RECT> cells =
        PrintThroughPreview(screen, 2, 1, CSize(0, 0), {RECT{1, 1, 1, 1}, RECT{2, 2, 2, 2}}, &range);
    const RECT b2 = cells[0], c3 = cells[1];
    auto dark = [&](int x, int y) {
        const COLORREF c = screen.At(x, y);
        return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 100;
    };
    // Dark within 3 pixels across the line.
    auto vertical = [&](int x, int y) {
        for (int d = -3; d <= 3; ++d)
            if (dark(ScreenX(x, 2, 1, 0) + d, ScreenY(y, 2, 1, 0)))
                return true;
        return false;
    };
    auto horizontal = [&](int x, int y) {
        for (int d = -3; d <= 3; ++d)
            if (dark(ScreenX(x, 2, 1, 0), ScreenY(y, 2, 1, 0) + d))
                return true;
        return false;
    };
    const int midB2y = (b2.top + b2.bottom) / 2, midB2x = (b2.left + b2.right) / 2;
    EXPECT_TRUE(vertical(b2.left, midB2y)) << "the left neighbour's right border";
    EXPECT_TRUE(horizontal(midB2x, b2.top)) << "the upper neighbour's bottom border";
    EXPECT_TRUE(horizontal(midB2x, c3.bottom)) << "the lower neighbour's top border";
    EXPECT_FALSE(vertical(c3.right, midB2y)) << "the right neighbour's left border";
}

TEST_F(PreviewPrint, ASheetPrintedAtHalfSizeGetsBordersHalfAsThick)
{
    Format(CSRange{1, 1, 1, 1}, [](CSCellFormat& f) { f.SetBottomBorder(3); });
    sheet().SetCellText(0, 0, u"a");
    auto thickness = [&](int percent) {
        std::array<int, 5> scaling = sheet().GetScaling();
        scaling[1] = 1;
        scaling[2] = percent;
        sheet().SetScaling(scaling);
        Screen screen;
        const RECT b2 = PrintThroughPreview(screen, 4, 1, CSize(0, 0), {RECT{1, 1, 1, 1}})[0];
        const int x = ScreenX((b2.left + b2.right) / 2, 4, 1, 0);
        const int y = ScreenY(b2.bottom, 4, 1, 0);
        int n = 0;
        for (int yy = std::max(0, y - 40); yy < std::min(Screen::kSize, y + 40); ++yy) {
            const COLORREF c = screen.At(x, yy);
            n += GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 100;
        }
        return n;
    };
    const int full = thickness(100), half = thickness(50);
    ASSERT_GT(full, 4);
    EXPECT_NEAR(double(half), full / 2.0, 1.5) << full << " " << half;
}

} // namespace

namespace {

TEST_F(PreviewPrint, ASheetFittedToOnePagePrintsItsLastColumnOnThePage)
{
    // Twenty columns of 100 pixels are far wider than the page; fitted to one page across they
    // print smaller, and the last column's fill lands on the paper.
    for (int c = 0; c < 20; ++c)
        sheet().SetColumnWidth(c, 100);
    sheet().SetCellText(0, 0, u"a");
    Format(CSRange{19, 0, 19, 0}, [](CSCellFormat& f) { f.SetBackground(6); });
    std::array<int, 5> scaling = sheet().GetScaling();
    scaling[1] = 2;
    scaling[3] = 1;
    scaling[4] = 1;
    sheet().SetScaling(scaling);
    ASSERT_LT(sheet().GetPrintedScale(), 50);
    Screen screen;
    const RECT t1 = PrintThroughPreview(screen, 1, 1, CSize(0, 0), {RECT{19, 0, 19, 0}})[0];
    int width = 0, height = 0;
    CSDoc::GetPaperPixels(sheet().GetPaperSize(), width, height);
    EXPECT_LE(ScreenX(t1.right, 1, 1, 0), width);
    const RECT shown = screen.Bounds(PaletteIndexToRGB(6));
    EXPECT_LT(shown.left, shown.right);
    EXPECT_LE(shown.right, width);
    EXPECT_EQ(sheet().GetZoom(), 100) << "the sheet's zoom comes back";
}

// Breaks shown on screen are computed again when a job ends; a sheet that neither shows nor
// reads them is left alone.
TEST_F(PreviewPrint, AJobEndsWithTheShownPageBreaksComputedAgain)
{
    for (int r = 0; r < 80; ++r)
        sheet().SetCellText(0, r, u"x");
    for (const BOOL shown : {TRUE, FALSE}) {
        sheet().SetShowPageBreaks(shown);
        CSPrintJob job;
        job.optionMask = SSPrintViewOptions::PrintDefaults().mask;
        job.optionValues = SSPrintViewOptions::PrintDefaults().values;
        ASSERT_GT(sheet().PaginateForPrint(job.pages, false), 1);
        CSGridView& g = grid();
        g.BeginPrintJob(printer, job);
        sheet().InvalidateBreaks(); // as a page set-up changed while the job ran
        g.EndPrintJob(job);
        EXPECT_EQ(sheet().AreBreaksValid() != FALSE, shown != FALSE) << shown;
    }
}

} // namespace
