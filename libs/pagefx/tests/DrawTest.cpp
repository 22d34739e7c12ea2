/*
 * Draws effects end to end, onto test surfaces and a printer context, and checks pixels, the
 * bitmap header and the image pool. A test builds a CFX, calls Draw with a device context and a
 * rectangle, then reads the members Draw leaves behind, such as m_pBits and m_bRegenerate.
 * Rendered images sit in the static CFX::m_dibpool, which outlives a single test, so its count is
 * compared with one taken beforehand.
 */
#include "libs/pagefx/effect/FX.h"

#include "TestSupport.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using pagefx_test::Surface;

std::unique_ptr<CFX> Effect(const char16_t* text = u"Effect")
{
    auto fx = std::make_unique<CFX>();
    fx->SetText(CString(text));
    fx->SetFontName(CString(u"Arial"));
    return fx;
}

// Channels are compared one by one and the limit is inclusive: with tolerance 40, RGB(215, 40, 40)
// still counts as red and RGB(214, 0, 0) does not. Tolerance 0 asks for the exact colour.
int CountNear(Surface& s, COLORREF c, int tolerance = 40)
{
    int n = 0;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            COLORREF p = s.at(x, y);
            if (std::abs(int(GetRValue(p)) - int(GetRValue(c))) <= tolerance &&
                std::abs(int(GetGValue(p)) - int(GetGValue(c))) <= tolerance &&
                std::abs(int(GetBValue(p)) - int(GetBValue(c))) <= tolerance)
                ++n;
        }
    return n;
}

TEST(EffectDrawing, DrawsTextOverTheBackgroundWithAShadow)
{
    auto fx = Effect();
    // This also switches the background from the default texture to a gradient fill. Gradient 0
    // paints the first colour alone, by default 0x0000FF00, so the corners can be compared
    // exactly.
    fx->SetBackGradient(0); // plain green background
    fx->SetShadowColor(0x00000000UL);
    Surface s(240, 100);
    fx->Draw(&s.dc, CRect(0, 0, 240, 100));
    auto dir = pagefx_test::TempDir("draw");
    s.save((dir / "default.png").string());
    EXPECT_EQ(s.at(1, 1), RGB(0, 255, 0)) << "the background colour in the corner";
    EXPECT_EQ(s.at(238, 98), RGB(0, 255, 0));
    EXPECT_GT(CountNear(s, RGB(255, 0, 0)), 300) << "the red body";
    EXPECT_GT(CountNear(s, RGB(0, 0, 0)), 100) << "border and shadow";
    EXPECT_EQ(fx->m_bmi.bmiHeader.biWidth, 240);
    EXPECT_EQ(fx->m_bmi.bmiHeader.biHeight, 100);
    EXPECT_EQ(fx->m_bmi.bmiHeader.biBitCount, 32);
    EXPECT_EQ(fx->m_bRegenerate, 0);
    EXPECT_EQ(fx->m_bPooled, 1);
    std::filesystem::remove_all(dir);
}

TEST(EffectDrawing, TheDefaultEffectDrawsItsTexturedLook)
{
    auto fx = Effect(u"Orvanta");
    Surface s(300, 120);
    fx->Draw(&s.dc, CRect(0, 0, 300, 120));
    auto dir = pagefx_test::TempDir("default");
    s.save((dir / "default.png").string());
    EXPECT_NE(s.at(2, 2), RGB(255, 255, 255)) << "texture 4029 behind";
    EXPECT_GT(CountNear(s, RGB(255, 0, 0)), 500);
    std::filesystem::remove_all(dir);
}

TEST(EffectDrawing, AnEmptyTextDrawsTheBackgroundOnly)
{
    auto fx = Effect(u"");
    fx->SetBackGradient(0);
    Surface s(50, 30);
    fx->Draw(&s.dc, CRect(0, 0, 50, 30));
    EXPECT_EQ(CountNear(s, RGB(0, 255, 0), 0), 50 * 30);
}

TEST(EffectDrawing, AZeroSizeRectangleDrawsNothing)
{
    auto fx = Effect();
    Surface s(20, 20);
    fx->Draw(&s.dc, CRect(5, 5, 5, 5));
    // 400 is the whole 20 x 20 surface, so not one pixel may change from white.
    EXPECT_EQ(CountNear(s, RGB(255, 255, 255), 0), 400);
}

TEST(EffectPool, EffectsDifferingOnlyInContoursShareOneImage)
{
    auto a = Effect(u"Share"), b = Effect(u"Share");
    // If the contours or the last rectangle took part in matching pool entries, b would get its
    // own image and the count would rise by two.
    b->m_lower.pt[2] = {123, 45};
    b->m_rcLast = CRect(0, 0, 7, 7);
    Surface s(100, 40);
    int before = CFX::m_dibpool.GetCount();
    a->Draw(&s.dc, CRect(0, 0, 100, 40));
    b->Draw(&s.dc, CRect(0, 0, 100, 40));
    EXPECT_EQ(a->m_pBits, b->m_pBits);
    EXPECT_EQ(CFX::m_dibpool.GetCount(), before + 1);
    EXPECT_EQ(CFX::m_dibpool.BorrowersOf(a->m_pBits), 2);
    // Both effects are about to be destroyed; from here the pointer serves only as a key into the
    // pool and is not read through.
    const BYTE* shared = a->m_pBits;
    b.reset();
    EXPECT_EQ(CFX::m_dibpool.BorrowersOf(shared), 1) << "one borrower left keeps the entry";
    a.reset();
    EXPECT_EQ(CFX::m_dibpool.GetCount(), before) << "the last borrower frees it";
}

TEST(EffectPool, SizeChangesOfUpToFivePixelsKeepTheImage)
{
    auto fx = Effect(u"Size");
    Surface s(120, 60);
    fx->Draw(&s.dc, CRect(0, 0, 100, 40));
    const BYTE* first = fx->m_pBits;
    fx->Draw(&s.dc, CRect(0, 0, 104, 44));
    EXPECT_EQ(fx->m_pBits, first);
    EXPECT_EQ(fx->m_bmi.bmiHeader.biWidth, 100);
    // 106 is 6 pixels from the image's width of 100 but only 2 from the last request of 104. A new
    // image here shows that sizes are measured against the image itself, so small steps cannot add
    // up unnoticed.
    fx->Draw(&s.dc, CRect(0, 0, 106, 40));
    EXPECT_NE(fx->m_pBits, first);
    EXPECT_EQ(fx->m_bmi.bmiHeader.biWidth, 106);
}

TEST(EffectPool, AnEditRendersAgain)
{
    auto fx = Effect(u"Edit");
    Surface s(100, 40);
    fx->Draw(&s.dc, CRect(0, 0, 100, 40));
    fx->SetShadowX(-20);
    // Raised by hand, so the second Draw must render even though the rectangle is unchanged.
    fx->m_bRegenerate = 1;
    fx->Draw(&s.dc, CRect(0, 0, 100, 40));
    EXPECT_EQ(fx->m_bRegenerate, 0);
    CFX copy(*fx);
    EXPECT_EQ(copy.m_bPooled, 0);
    ASSERT_NE(copy.m_pBits, nullptr);
    EXPECT_NE(copy.m_pBits, fx->m_pBits) << "a copy by construction gets a private image";
    CFX assigned;
    assigned.SetText(CString(u"Other"));
    assigned.Draw(&s.dc, CRect(0, 0, 100, 40));
    // The target already borrows a pooled image from its own Draw. It ends with no image and the
    // flag raised, so its next Draw has to render.
    assigned = *fx;
    EXPECT_EQ(assigned.m_pBits, nullptr) << "assignment into a borrower leaves it without an image";
    EXPECT_EQ(assigned.m_bRegenerate, 1);
    HBITMAP bmp = fx->GetBitmapDIB();
    EXPECT_NE(bmp, nullptr);
    // The bitmap handle belongs to the caller, who must delete it.
    DeleteObject(bmp);
}

TEST(EffectDrawing, RendersAtMostThreeHundredDotsPerInch)
{
    HDC printer = CreateDCW(u"WINSPOOL", u"Effects Test Printer", nullptr, nullptr);
    ASSERT_NE(printer, nullptr);
    ASSERT_EQ(GetDeviceCaps(printer, LOGPIXELSX), 600);
    CDC dc;
    dc.Attach(printer);
    auto fx = Effect(u"Print");
    // At 600 dots per inch this is 1 inch by 1/3 inch; held to 300 dots per inch it becomes 300 x
    // 100 pixels, which Draw then has to stretch to the rectangle.
    fx->Draw(&dc, CRect(0, 0, 600, 200));
    EXPECT_EQ(fx->m_bmi.bmiHeader.biWidth, 300);
    EXPECT_EQ(fx->m_bmi.bmiHeader.biHeight, 100);
    // Detached first, because CDC's destructor would otherwise delete the same handle a second
    // time.
    dc.Detach();
    DeleteDC(printer);
}

TEST(EffectDrawing, LogicalUnitsBecomePixels)
{
    Surface s(10, 10);
    // One unit is 0.1 mm and y grows upwards, so 254 units are 25.4 mm, or 96 pixels at 96 dots
    // per inch. The negative height must come back positive.
    SetMapMode(s.hdc, MM_LOMETRIC);
    CSize size(254, -254); // one inch
    CFX::LP2Pix(&s.dc, size);
    EXPECT_EQ(size.cx, 96);
    EXPECT_EQ(size.cy, 96);
    SetMapMode(s.hdc, MM_TEXT);
    CRect r(1, 2, 3, 4);
    CFX::LP2Pix(&s.dc, r);
    EXPECT_EQ(r, CRect(1, 2, 3, 4));
}

} // namespace
