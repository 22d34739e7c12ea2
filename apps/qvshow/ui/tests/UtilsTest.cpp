// The shared routines and the layout grid's table.
#include "apps/qvshow/doc/Settings.h"
#include "apps/qvshow/ui/PresentationUtils.h"
#include "apps/qvshow/ui/SlideLayouts.h"
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace qvshow::util;

TEST(PresentationUtils, SizesStepsAndColours)
{
    const struct {
        int type, width, height;
    } sizes[] = {{0, 810, 540}, {1, 1008, 756}, {4, 0, 0}, {7, 576, 72}, {8, 720, 540},
                 {9, 0, 0},     {10, 1224, 792}, {13, 720, 540}, {14, 0, 0}, {-1, 0, 0}};
    // Numbers without a standard size, such as -1, 4, 9 and 14, give 0 x 0 instead of a default,
    // so callers must handle zero.
    for (const auto& s : sizes) {
        EXPECT_EQ(GetStandardSlideWidth(s.type), s.width) << s.type;
        EXPECT_EQ(GetStandardSlideHeight(s.type), s.height) << s.type;
    }
    // 65536 + 9 steps to 10 just as 9 does, as if only the low 16 bits count.
    const int larger[][2] = {{9, 10}, {10, 12}, {47, 51}, {48, 54}, {99, 108}, {100, 115}, {65536 + 9, 10}};
    for (const auto& l : larger)
        EXPECT_EQ(NextLargerFontSize(l[0]), l[1]) << l[0];
    // Size 1 is the floor. The steps are not monotonic: 108 goes down to 99, but 109 goes to 94.
    const int smaller[][2] = {{12, 10}, {1, 1}, {2, 1}, {109, 94}, {108, 99}, {52, 46}};
    for (const auto& s : smaller)
        EXPECT_EQ(NextSmallerFontSize(s[0]), s[1]) << s[0];
    // The accepted numbers have gaps: 24 and 175 belong, while 32, which lies between them, does
    // not.
    EXPECT_TRUE(IsTextArtShapeType(24));
    EXPECT_TRUE(IsTextArtShapeType(175));
    EXPECT_FALSE(IsTextArtShapeType(32));
    EXPECT_FALSE(IsTextArtShapeType(176));
    EXPECT_TRUE(AreColorsClose(0, RGB(10, 9, 0)));
    EXPECT_FALSE(AreColorsClose(0, RGB(10, 10, 0)));
    // Each channel becomes 255 minus itself, 0x10 to 0xEF for example, and the top byte is
    // cleared.
    COLORREF c = 0xFF102030;
    InvertColor(c);
    EXPECT_EQ(c, 0x00EFDFCFu);
    const std::vector<PointF> points{{0, 0}, {10, 0}, {10, 0}, {5, 5}};
    // Points 1 and 2 coincide at a squared distance of 2 from (9, 1); (5, 5) is at 32 and the
    // origin at 82.
    EXPECT_EQ(FindNearestPoint(points, {9, 1}), 1) << "the first of equal distances";
    // No points gives -1, which must be checked before it is used as an index.
    EXPECT_EQ(FindNearestPoint({}, {9, 1}), -1);
    // Both results agree with comparing code units: 0x41 before 0x61, and 0x7A before 0xE9.
    EXPECT_TRUE(WideStringLess(u"A", u"a"));
    EXPECT_TRUE(WideStringLess(u"z", u"\u00e9"));
}

// The colour-table setters of the preview pictures: eight entries at once, or one of them.
TEST(PresentationUtils, PaletteSettersChangeTheColourTable)
{
    // BITMAPINFO declares room for one colour only, so this struct places eight directly behind
    // the header and is cast to it below.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[8];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = 4;
    info.header.biHeight = 4;
    info.header.biPlanes = 1;
    info.header.biBitCount = 4;
    // Four bits per pixel would otherwise mean a table of sixteen entries.
    info.header.biClrUsed = 8;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    // GDI reads a colour table only through a DC that has the bitmap selected. The old object is
    // put back each time, because a bitmap can be in just one DC and the setters need it free.
    auto table = [&] {
        RGBQUAD read[8] = {};
        HDC memory = ::CreateCompatibleDC(nullptr);
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        ::GetDIBColorTable(memory, 0, 8, read);
        ::SelectObject(memory, old);
        ::DeleteDC(memory);
        std::vector<COLORREF> out;
        for (const RGBQUAD& q : read)
            out.push_back(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
        return out;
    };
    const COLORREF eight[8] = {RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9), RGB(10, 11, 12),
                               RGB(13, 14, 15), RGB(16, 17, 18), RGB(19, 20, 21), RGB(255, 0, 128)};
    EXPECT_EQ(SetDibColors(nullptr, eight, bitmap), bitmap);
    EXPECT_EQ(table(), std::vector<COLORREF>(eight, eight + 8));
    EXPECT_EQ(SetDibColor(nullptr, 2, RGB(200, 100, 50), bitmap), bitmap);
    std::vector<COLORREF> expected(eight, eight + 8);
    expected[2] = RGB(200, 100, 50);
    EXPECT_EQ(table(), expected) << "only entry 2 changes";
    EXPECT_EQ(SetDibColor(nullptr, 8, RGB(1, 1, 1), bitmap), bitmap);
    EXPECT_EQ(table(), expected) << "an entry past the eight is not there";
    // A null bitmap is handed back as null.
    EXPECT_EQ(SetDibColor(nullptr, 0, 0, nullptr), nullptr);
    ::DeleteObject(bitmap);
}

TEST(LayoutGrid, RowsCodesAndTheNewSlideDialog)
{
    // Layout codes and grid rows are separate numberings: code 22 sits in row 18. An unknown code
    // falls back to row 0, while a row outside the grid gives -1.
    EXPECT_EQ(qvshow::layoutgrid::RowOfCode(22), 18);
    EXPECT_EQ(qvshow::layoutgrid::RowOfCode(28), 19);
    EXPECT_EQ(qvshow::layoutgrid::RowOfCode(99), 0);
    EXPECT_EQ(qvshow::layoutgrid::CodeOfRow(20), -1);
    EXPECT_EQ(qvshow::layoutgrid::ResourceOfRow(8), 17357u);
    EXPECT_EQ(CPNewSlideDlg(2).m_row, 1) << "code 2 preselects the next layout";
    EXPECT_EQ(CPNewSlideDlg(28).m_row, 19);
    EXPECT_EQ(CPNewSlideDlg(55).m_row, 0);
    EXPECT_EQ(CPNewSlideDlg(1, 2).m_row, 0) << "changing a slide's layout keeps its own row";
    // The settings are one shared instance, so they are reset before and after to keep this test
    // and others apart.
    CPGlobalSettings::Instance().ResetForTesting();
    CPNewSlideDlg dlg(2);
    dlg.OnSelectCell(18);
    EXPECT_EQ(dlg.GetLayout(), 22);
    dlg.OnOK();
    EXPECT_EQ(CPGlobalSettings::Instance().newSlideDialog, 1);
    // Confirming with this set stores 0, which turns the dialog off for later new slides;
    // otherwise OnOK stores 1.
    dlg.m_dontShow = true;
    dlg.OnOK();
    EXPECT_EQ(CPGlobalSettings::Instance().newSlideDialog, 0);
    CPGlobalSettings::Instance().ResetForTesting();
}

} // namespace
