// The gridline layer: printed lines as pens three printer pixels wide lying half inside their
// cells, and the dark lines at the edges of the panes on screen.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/print/PrintViewOptions.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/win/WinBase.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using viewtest::ViewTest;

// A white 32-bit bitmap standing in for a printer page or the window's picture.
struct Bitmap {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = nullptr;
    HGDIOBJ old = nullptr;
    Bitmap(int w, int h)
    {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bm = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bm);
        const RECT all{0, 0, w, h};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    explicit Bitmap(HBITMAP loaded) : bm(loaded) { old = SelectObject(dc, bm); }
    ~Bitmap()
    {
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y) & 0xFFFFFF; }
};

class Gridlines : public ViewTest {
protected:
    COLORREF GridColour(DWORD values) const { return PaletteIndexToRGB(int((values >> 19) & 0x3F)) & 0xFFFFFF; }
};

TEST_F(Gridlines, PrintedLinesAreThreePixelsWideAndTheRangesEdgesLieInsideIt)
{
    CSPrintJob job;
    PrintOptions(job, true);
    sheet().SetCellText(3, 5, u"x");
    Bitmap page(1000, 1400);
    RECT a1{}, b2{};
    PrintFirstPage(job, page.dc, [&](CSGridView& g) {
        a1 = g.RangeToClientRect(RECT{0, 0, 0, 0}, 0);
        b2 = g.RangeToClientRect(RECT{1, 1, 1, 1}, 0);
    });
    const COLORREF line = GridColour(job.optionValues), white = RGB(255, 255, 255);
    const int x = (b2.left + b2.right) / 2, y = (b2.top + b2.bottom) / 2;
    // A line between cells runs through the cells' border.
    for (int d : {-1, 0, 1}) {
        EXPECT_EQ(page.At(x, b2.top + d), line) << d;
        EXPECT_EQ(page.At(b2.left + d, y), line) << d;
    }
    EXPECT_EQ(page.At(x, b2.top - 2), white);
    EXPECT_EQ(page.At(x, b2.top + 2), white);
    EXPECT_EQ(page.At(b2.left + 2, y), white);
    // The printed range's top and left edges lie inside its first cells.
    for (int d : {0, 1, 2}) {
        EXPECT_EQ(page.At(x, a1.top + d), line) << d;
        EXPECT_EQ(page.At(a1.left + d, y), line) << d;
    }
    EXPECT_EQ(page.At(x, a1.top + 3), white);
    EXPECT_EQ(page.At(a1.left + 3, y), white);
}

TEST_F(Gridlines, AScrolledPaneStartsWithDarkLinesAtItsEdges)
{
    CSGridView& g = grid();
    g.SetFirstRow(10, 0);
    g.SetFirstColumn(3, 0);
    const std::string path = TempPath("pane-edges.png");
    ASSERT_TRUE(UserSaveWindowPng(hwnd(), path.c_str()));
    Bitmap shot(GdiLoadBitmapPng(path.c_str()));
    std::remove(path.c_str());
    const RECT pane = g.GetPaneRect(0), e13 = g.RangeToClientRect(RECT{4, 12, 4, 12}, 0);
    const int x = (e13.left + e13.right) / 2, y = (e13.top + e13.bottom) / 2;
    const COLORREF dark = PaletteIndexToRGB(16) & 0xFFFFFF, line = GridColour(g.GetOptionValues());
    ASSERT_NE(dark, line);
    EXPECT_EQ(shot.At(x, pane.top), dark) << "row 11's top";
    EXPECT_EQ(shot.At(pane.left, y), dark) << "column D's left";
    EXPECT_EQ(shot.At(x, e13.top), line) << "row 13's top";
    EXPECT_EQ(shot.At(e13.left, y), line) << "column E's left";
}

// A file's print options are the sheet's own: over a job that prints gridlines, a sheet whose
// file asks for none prints none, and its error values print when the file asks for them.
TEST_F(Gridlines, TheSheetsOwnPrintOptionsGoOverTheJobs)
{
    CSPrintJob job;
    PrintOptions(job, true);
    sheet().SetCellText(3, 5, u"x");
    SSPrintViewOptions& own = sheet().OwnPrintOptions();
    own.Set(SSOPT_GRID, 0);
    own.Set(SSOPT_ERRORS, 1);
    Bitmap page(1000, 1400);
    DWORD printed = 0;
    RECT b2{};
    PrintFirstPage(job, page.dc, [&](CSGridView& g) {
        printed = g.GetOptionValues();
        b2 = g.RangeToClientRect(RECT{1, 1, 1, 1}, 0);
    });
    EXPECT_EQ(printed & 1u, 0u) << "no gridlines";
    EXPECT_NE(printed & (1u << 16), 0u) << "error values printed";
    const COLORREF white = RGB(255, 255, 255);
    const int x = (b2.left + b2.right) / 2, y = (b2.top + b2.bottom) / 2;
    EXPECT_EQ(page.At(x, b2.top), white);
    EXPECT_EQ(page.At(b2.left, y), white);
    // Without options of its own the job's stand.
    own = SSPrintViewOptions();
    CSGridView& g = grid();
    g.BeginPrintJob(page.dc, job);
    g.PrintPage(page.dc, job);
    EXPECT_EQ(g.GetOptionValues() & 1u, 1u);
    g.EndPrintJob(job);
}

// Printed text keeps off the grid lines as on screen: a right-aligned number ends short of its
// cell's right edge and the text of the next cell starts after it ("9000July" ran together).
TEST_F(Gridlines, PrintedTextKeepsOffTheGridLines)
{
    CSPrintJob job;
    PrintOptions(job, false);
    sheet().SetCellText(0, 0, u"9000");
    sheet().SetCellText(1, 0, u"July");
    Bitmap page(1000, 1400);
    RECT a1{}, b1{};
    PrintFirstPage(job, page.dc, [&](CSGridView& g) {
        a1 = g.RangeToClientRect(RECT{0, 0, 0, 0}, 0);
        b1 = g.RangeToClientRect(RECT{1, 0, 1, 0}, 0);
    });
    const int margin = std::max(1, MulDiv(2, GetDeviceCaps(page.dc, LOGPIXELSX), 96));
    int numberEnd = -1, textStart = -1;
    for (int x = a1.left; x < b1.right; ++x)
        for (int y = a1.top; y <= a1.bottom; ++y)
            if (page.At(x, y) != RGB(255, 255, 255)) {
                if (x < b1.left)
                    numberEnd = x;
                else if (textStart < 0)
                    textStart = x;
                break;
            }
    ASSERT_GE(numberEnd, 0);
    ASSERT_GE(textStart, 0);
    EXPECT_LE(numberEnd, b1.left - margin) << "the number ends inside its margin";
    EXPECT_GE(textStart, b1.left + margin) << "the text starts after its margin";
}

// A cut label is drawn as far as it shows: the characters past its neighbour's edge are not
// text of the picture (on paper they ran into the neighbour's words). Beside an empty cell it
// spills whole.
TEST_F(Gridlines, ACutLabelDrawsTheCharactersThatShow)
{
    const std::u16string label = u"A rather long label that its column cannot hold";
    sheet().SetCellText(0, 0, label);
    sheet().SetCellText(1, 0, u"next");
    sheet().SetCellText(0, 2, label);
    std::vector<std::u16string> texts = Texts(DrawnPicture());
    ASSERT_EQ(texts.size(), 3u);
    std::sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
    EXPECT_EQ(texts[0], u"next");
    EXPECT_FALSE(texts[1].empty());
    EXPECT_LT(texts[1].size(), label.size());
    EXPECT_EQ(label.substr(0, texts[1].size()), texts[1]) << "the cut label's first characters";
    EXPECT_EQ(texts[2], label) << "beside an empty cell the label spills whole";
}

// A centred label wider than its cell between two filled neighbours is drawn whole and
// clipped, as other programs print it: cutting it on both sides left only broken words as the
// picture's text.
TEST_F(Gridlines, ACentredLabelOverBothNeighboursIsDrawnWholeAndClipped)
{
    const std::u16string label = u"A centred label that its column cannot hold";
    sheet().SetCellText(0, 0, u"left");
    sheet().SetCellText(1, 0, label);
    sheet().SetCellText(2, 0, u"right");
    CSFormat centre;
    centre.Record().SetHAlign(1);
    sheet().ApplyFormatToRange(CSRange{1, 0, 1, 0}, centre, nullptr);
    const std::vector<std::u16string> texts = Texts(DrawnPicture());
    EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), u"left"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), u"right"), texts.end());
}

// A wrapped word too long for its column is drawn in pieces that fill the column's width, each
// on a line of its own, together the whole word (it was drawn whole, cut at the cell's edge).
TEST_F(Gridlines, AWrappedWordTooLongForItsColumnBreaksBetweenCharacters)
{
    const std::u16string word = u"benjamin.achzet@wzu.uni-augsburg.de.example.org";
    sheet().SetCellText(0, 0, word);
    CSFormat f;
    f.Record().SetWrap(true);
    sheet().ApplyFormatToRange(CSRange{0, 0, 0, 0}, f, nullptr);
    const std::vector<std::u16string> texts = Texts(DrawnPicture());
    ASSERT_GT(texts.size(), 1u);
    std::u16string joined;
    for (const std::u16string& t : texts)
        joined += t;
    EXPECT_EQ(joined, word);
}

// A label runs on over empty cells but not over a merged region that another cell holds, even in
// a row below that cell: it is cut at the region's first column, and the region's own text prints
// whole.
TEST_F(Gridlines, ALabelStopsAtAMergedRegionOfAnotherRow)
{
    const std::u16string label = u"A rather long label that its column cannot hold";
    sheet().SetCellText(1, 0, u"merged");
    sheet().MergeCells(CSRange{1, 0, 2, 1}, nullptr);
    sheet().SetCellText(0, 1, label);
    sheet().SetCellText(0, 3, label);
    HDC emf = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(emf, nullptr);
    grid().OnDraw(emf);
    HENHMETAFILE picture = CloseEnhMetaFile(emf);
    ASSERT_NE(picture, nullptr);
    std::vector<BYTE> bytes(GetEnhMetaFileBits(picture, 0, nullptr));
    GetEnhMetaFileBits(picture, UINT(bytes.size()), bytes.data());
    DeleteEnhMetaFile(picture);
    auto u32 = [&](size_t at) {
        return DWORD(bytes[at]) | DWORD(bytes[at + 1]) << 8 | DWORD(bytes[at + 2]) << 16 | DWORD(bytes[at + 3]) << 24;
    };
    std::vector<std::u16string> texts;
    for (size_t at = 0; at + 8 <= bytes.size();) {
        const DWORD type = u32(at), size = u32(at + 4);
        if (size < 8 || size > bytes.size() - at)
            break;
        if (type == EMR_EXTTEXTOUTW && size >= 76) {
            const DWORD chars = u32(at + 44), offset = u32(at + 48);
            std::u16string text;
            for (DWORD i = 0; i < chars && offset + 2 * i + 1 < size; ++i)
                text += char16_t(bytes[at + offset + 2 * i] | bytes[at + offset + 2 * i + 1] << 8);
            texts.push_back(text);
        }
        at += size;
    }
    ASSERT_EQ(texts.size(), 3u);
    std::sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
    EXPECT_EQ(texts[0], u"merged");
    EXPECT_FALSE(texts[1].empty());
    EXPECT_LT(texts[1].size(), label.size()) << "the label beside the region is cut";
    EXPECT_EQ(label.substr(0, texts[1].size()), texts[1]);
    EXPECT_EQ(texts[2], label) << "below the region the label spills whole";
}

// A right-aligned label runs on to the left over empty cells, but not over the covered cells of
// a merged region whose first cell holds a value: it stops at the region's last column.
TEST_F(Gridlines, ARightAlignedLabelStopsAtAMergedRegionHoldingAValue)
{
    CSPrintJob job;
    PrintOptions(job, false);
    const std::u16string label = u"A rather long label that its column cannot hold";
    CSFormat right;
    right.Record().SetHAlign(2);
    for (int row : {0, 2}) {
        sheet().SetCellText(0, row, u"m");
        sheet().SetCellText(2, row, label);
        sheet().ApplyFormatToRange(CSRange{2, row, 2, row}, right, nullptr);
    }
    sheet().MergeCells(CSRange{0, 0, 1, 0}, nullptr);
    Bitmap page(1000, 1400);
    RECT b1{}, b3{};
    PrintFirstPage(job, page.dc, [&](CSGridView& g) {
        b1 = g.RangeToClientRect(RECT{1, 0, 1, 0}, 0);
        b3 = g.RangeToClientRect(RECT{1, 2, 1, 2}, 0);
    });
    auto inked = [&](const RECT& r) {
        for (int x = r.left + 2; x < r.right - 2; ++x)
            for (int y = r.top + 2; y < r.bottom - 2; ++y)
                if (page.At(x, y) != RGB(255, 255, 255))
                    return true;
        return false;
    };
    EXPECT_FALSE(inked(b1)) << "the label stays out of the merged region";
    EXPECT_TRUE(inked(b3)) << "without the region it runs on over B3";
}

} // namespace
