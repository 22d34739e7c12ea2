// The field drawn into a bitmap: background and patterns, transparency, borders, text placement
// and wrapping, checked by pixels.
#include "servers/fieldctl/control/FieldCtrl.h"

#include "platform/mfcui/Dc.h"
#include "platform/win/WinBase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A memory DC holding a 32-bit bitmap filled with mid-grey, so a pixel that still reads RGB(128,
// 128, 128) was not painted by the drawing. Tests draw into dc and then read single pixels back
// with At, Has and HasInk.
class Canvas {
public:
    Canvas(int w, int h) : width(w), height(h)
    {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        // A negative height asks for a top-down bitmap, whose first row in memory is the top one.
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0);
        // The DC's previous bitmap is kept because the destructor has to select it back.
        old = SelectObject(dc, bmp);
        RECT all{0, 0, w, h};
        HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
        FillRect(dc, &all, grey);
        DeleteObject(grey);
    }
    ~Canvas()
    {
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first, then the bitmap and the DC are deleted.
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
    // Columns in [x0, x1) with any pixel of the colour.
    bool Has(COLORREF c, int x0, int y0, int x1, int y1) const
    {
        // Both ranges leave out their end: Has(kWhite, 6, 6, 54, 24) looks at x 6 to 53 and y 6 to
        // 23. GetPixel gives CLR_INVALID outside the bitmap, which equals no RGB colour.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (At(x, y) == c)
                    return true;
        return false;
    }
    // Ink of antialiased text: a pixel darker than mid-grey in every channel.
    bool HasInk(int x0, int y0, int x1, int y1) const
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                COLORREF p = At(x, y);
                // The limit of 100 lies below the canvas grey of 128, so untouched background is
                // not taken for ink.
                if (GetRValue(p) < 100 && GetGValue(p) < 100 && GetBValue(p) < 100)
                    return true;
            }
        return false;
    }
    int width, height;
    HDC dc;
    HBITMAP bmp;
    HGDIOBJ old;
};

// A new fixture object is made for each test, so each starts from a newly constructed control and
// sets just the properties it needs.
class FieldDraw : public ::testing::Test {
protected:
    // The control is reference counted, so the fixture gives up its reference instead of deleting
    // the object.
    void TearDown() override { c->ExternalRelease(); }
    void Draw(Canvas& canvas, const CRect& bounds)
    {
        CDC dc;
        // The CDC only borrows the handle. Detach must follow before the CDC goes out of scope,
        // because its destructor deletes a DC it still holds, and the canvas is read after Draw
        // returns.
        dc.Attach(canvas.dc);
        // The bounds are passed as the invalid rectangle as well, so the whole field is asked to
        // paint.
        c->OnDraw(&dc, bounds, bounds);
        dc.Detach();
    }
    CFFieldCtrl* c = new CFFieldCtrl;
};

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGrey = RGB(128, 128, 128);

TEST_F(FieldDraw, PatternsPaintTheBackground)
{
    c->SetBackColor(kRed);
    c->SetForeColor(kBlue);
    struct Row {
        LONG pattern;
        bool white, red, blue;
    };
    // Style 0 gives white even though the back colour is red, style 1 gives the back colour alone,
    // and styles 2 and 9 mix the fore colour into the back colour.
    const Row rows[] = {{0, true, false, false}, {1, false, true, false}, {2, false, true, true}, {9, false, true, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pattern);
        Canvas canvas(60, 30);
        c->m_nPatternStyle = r.pattern;
        // The field leaves five pixels free on each side. The colour checks stay one pixel inside
        // its bounds, and (2, 2) lies outside them.
        Draw(canvas, CRect(5, 5, 55, 25));
        EXPECT_EQ(canvas.Has(kWhite, 6, 6, 54, 24), r.white);
        EXPECT_EQ(canvas.Has(kRed, 6, 6, 54, 24), r.red);
        EXPECT_EQ(canvas.Has(kBlue, 6, 6, 54, 24), r.blue);
        EXPECT_EQ(canvas.At(2, 2), kGrey); // nothing outside
    }
    // Style 9 is cross hatching: lines in both directions.
    Canvas cross(60, 30);
    c->m_nPatternStyle = 9;
    Draw(cross, CRect(0, 0, 60, 30));
    int rowsWithBlueLine = 0, colsWithBlueLine = 0;
    for (int y = 0; y < 30; ++y) {
        int n = 0;
        for (int x = 0; x < 60; ++x)
            n += cross.At(x, y) == kBlue;
        // The comparison adds 0 or 1 per row. With 55 of 60 pixels required, a row that merely
        // crosses vertical lines does not count as a horizontal line.
        rowsWithBlueLine += n >= 55;
    }
    for (int x = 0; x < 60; ++x) {
        int n = 0;
        for (int y = 0; y < 30; ++y)
            n += cross.At(x, y) == kBlue;
        // The same test for vertical lines, with 28 of the 30 pixels in a column required.
        colsWithBlueLine += n >= 28;
    }
    EXPECT_GT(rowsWithBlueLine, 0);
    EXPECT_GT(colsWithBlueLine, 0);
}

TEST_F(FieldDraw, TransparentPaintsOnlyTextAndBorder)
{
    c->SetBackColor(kRed);
    c->m_bTransparent = TRUE;
    c->m_nFieldBorderStyle = 1;
    c->m_nLineStyle = 1;
    Canvas canvas(60, 30);
    Draw(canvas, CRect(0, 0, 60, 30));
    // Red is the back colour, so its absence shows that the background was not filled. The grey
    // centre below shows that nothing else was filled in its place.
    EXPECT_FALSE(canvas.Has(kRed, 0, 0, 60, 30));
    EXPECT_EQ(canvas.At(30, 15), kGrey);
    EXPECT_EQ(canvas.At(1, 15), kBlack); // the frame, inset by one
}

TEST_F(FieldDraw, BorderStyleFourKeepsItsShadowWithoutALine)
{
    c->m_nPatternStyle = 0;
    c->m_nFieldBorderStyle = 4;
    c->m_nLineStyle = 0;
    Canvas canvas(80, 40);
    Draw(canvas, CRect(5, 5, 65, 30));
    // No frame line (style 0), but the bars below and right of the frame.
    EXPECT_EQ(canvas.At(6, 15), kWhite);
    // The bounds cover x 5 to 64 and y 5 to 29, so (30, 30) and (65, 15) are the first pixels
    // beyond the bottom and right edges. The shadow is drawn outside the bounds, which is why the
    // canvas is larger than the field.
    EXPECT_EQ(canvas.At(30, 30), kBlack);
    EXPECT_EQ(canvas.At(65, 15), kBlack);
    // Style 1 with LineStyle 0 draws nothing.
    c->m_nFieldBorderStyle = 1;
    Canvas none(80, 40);
    Draw(none, CRect(5, 5, 65, 30));
    EXPECT_FALSE(none.Has(kBlack, 0, 0, 80, 40));
}

TEST_F(FieldDraw, CentredTextWiderThanTheFieldIsClippedOnBothSides)
{
    c->m_nPatternStyle = 0;
    c->SetForeColor(kBlack);
    c->m_nHAlignment = 1;
    c->m_strCellValue = u"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
    Canvas canvas(60, 30);
    Draw(canvas, CRect(0, 0, 60, 30));
    // The text rectangle spans columns 2 to 57. Ink in its first and last four columns shows that
    // the text fills it from edge to edge.
    EXPECT_TRUE(canvas.HasInk(2, 0, 6, 30));
    EXPECT_TRUE(canvas.HasInk(54, 0, 58, 30));
    // Nothing outside the text rectangle (bounds inset by 2).
    EXPECT_FALSE(canvas.HasInk(0, 0, 2, 30));
    EXPECT_FALSE(canvas.HasInk(58, 0, 60, 30));
    // Left-aligned, the same text starts at the left edge and runs on.
    c->m_nHAlignment = 0;
    Canvas left(60, 30);
    Draw(left, CRect(0, 0, 60, 30));
    EXPECT_FALSE(left.HasInk(0, 0, 2, 30));
    EXPECT_TRUE(left.HasInk(2, 0, 5, 30));
}

TEST_F(FieldDraw, BaselinePositionOverridesTheVerticalAlignment)
{
    c->m_nPatternStyle = 0;
    c->SetForeColor(kBlack);
    c->m_strCellValue = u"H";
    c->m_nVAlignment = 0;
    c->SetBaseLinePos(20, 15);
    Canvas canvas(40, 104);
    Draw(canvas, CRect(0, 0, 40, 104));
    // Text rectangle 2..102: the baseline at 2 + 100 * 15 / 20 = 77.
    int lowest = -1;
    // The rows are tested one at a time, so lowest ends as the last row with ink. It stays -1 when
    // no text was drawn, which fails the lower bound.
    for (int y = 0; y < 104; ++y)
        if (canvas.HasInk(0, y, 40, y + 1))
            lowest = y;
    // The letter H has no descender, so its last row sits on or just above the baseline. Three
    // pixels are left for rounding and antialiasing.
    EXPECT_GE(lowest, 74);
    EXPECT_LE(lowest, 77);
    // Without it, the top alignment puts the letter near the top.
    c->SetBaseLinePos(0, 0);
    Canvas top(40, 104);
    Draw(top, CRect(0, 0, 40, 104));
    EXPECT_TRUE(top.HasInk(0, 2, 40, 16));
    EXPECT_FALSE(top.HasInk(0, 30, 40, 104));
}

TEST(WrapText, BreaksAtWordsElseAtCharacters)
{
    HDC dc = CreateCompatibleDC(nullptr);
    // In a fixed-pitch font a width can be given as a number of characters, measured once from a
    // single x. The negative height sets the character height instead of the cell height.
    HFONT font = CreateFontW(-16, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans Mono");
    HGDIOBJ old = SelectObject(dc, font);
    SIZE one{};
    GetTextExtentPoint32W(dc, u"x", 1, &one);
    const int w = one.cx;
    // "aaa bbb ccc": room for "aaa bbb " and a little more.
    EXPECT_EQ(fieldctl::WrapText(dc, u"aaa bbb ccc", 9 * w + w / 2), u"aaa bbb \nccc");
    // A word wider than the width is broken by characters.
    EXPECT_EQ(fieldctl::WrapText(dc, u"abcdefgh", 3 * w + w / 2), u"abc\ndef\ngh");
    // At least one character a line.
    EXPECT_EQ(fieldctl::WrapText(dc, u"abc", 1), u"a\nb\nc");
    EXPECT_EQ(fieldctl::WrapText(dc, u"", 100), u"");
    // The font has to leave the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
}

TEST(FontScaler, TenPointsAtNinetySixDotsAndScaledToTheDrawingHeight)
{
    CFFieldCtrl* c = new CFFieldCtrl;
    LOGFONTW lf = c->m_fontScaler.Describe(FALSE);
    // Ten points at 96 dots per inch are 10 * 96 / 72 = 13.3 pixels, rounded to 13. The minus sign
    // marks a character height.
    EXPECT_EQ(lf.lfHeight, -13);
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"Arial");
    EXPECT_EQ(lf.lfCharSet, 1);
    EXPECT_EQ(lf.lfWeight, 400);
    // Twice the natural height draws twice as large.
    c->m_fontScaler.m_refHeight = 60;
    // An extent of 794 hundredths of a millimetre is 794 * 96 / 2540 = 30 pixels. The reference
    // height of 60 is twice that, so -13 becomes -26 when scaling is asked for and stays -13 when
    // it is not.
    c->m_fontScaler.m_refExtent = 794;
    EXPECT_EQ(c->m_fontScaler.Describe(TRUE).lfHeight, -26);
    EXPECT_EQ(c->m_fontScaler.Describe(FALSE).lfHeight, -13);
    c->ExternalRelease();
}

} // namespace

namespace {

TEST_F(FieldDraw, MetafileRecordingPlaysBackAsTheDirectDrawing)
{
    c->SetBackColor(RGB(255, 255, 200));
    c->SetForeColor(RGB(0, 0, 128));
    c->m_nPatternStyle = 4;
    c->m_nFieldBorderStyle = 5;
    c->m_nLineStyle = 2;
    c->m_nHAlignment = 1;
    c->m_strCellValue = u"Field 42";
    const CRect bounds(0, 0, 130, 30);
    Canvas direct(130, 30);
    Draw(direct, bounds);

    // The frame of an enhanced metafile is given in hundredths of a millimetre. At 96 dots per
    // inch, 130 by 30 pixels become 3440 by 794 after rounding.
    RECT frame{0, 0, MulDiv(130, 2540, 96), MulDiv(30, 2540, 96)};
    HDC rec = CreateEnhMetaFileW(direct.dc, nullptr, &frame, nullptr);
    ASSERT_TRUE(rec);
    CDC dc;
    dc.Attach(rec);
    c->OnDrawMetafile(&dc, bounds);
    // The wrapper must let go of the handle first, since CloseEnhMetaFile ends the recording DC
    // and returns the metafile in its place.
    dc.Detach();
    HENHMETAFILE emf = CloseEnhMetaFile(rec);
    ASSERT_TRUE(emf);
    Canvas played(130, 30);
    // The playback rectangle has the size of the recorded bounds, so the picture is not stretched
    // and can be compared pixel by pixel.
    RECT all{0, 0, 130, 30};
    ASSERT_TRUE(PlayEnhMetaFile(played.dc, emf, &all));
    DeleteEnhMetaFile(emf);
    int differing = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 130; ++x)
            differing += direct.At(x, y) != played.At(x, y);
    // One pixel in a hundred may differ, which is 39 of 3900.
    EXPECT_LE(differing, 130 * 30 / 100);
    // Both show the hatching in the foreground colour and the inner frame.
    EXPECT_TRUE(played.Has(RGB(0, 0, 128), 5, 5, 125, 25));
    EXPECT_EQ(played.At(3, 15), direct.At(3, 15));
}

} // namespace
