#include "platform/gdi/GdiSurface.h"
#include "platform/mfcui/Dc.h"

#include <gtest/gtest.h>

namespace {

// A 40x30 memory DC over a 32-bit bitmap, filled white.
struct MemoryDC {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    MemoryDC()
    {
        CClientDC screen(nullptr);
        EXPECT_TRUE(dc.CreateCompatibleDC(&screen));
        EXPECT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 40, 30));
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 40, 30, RGB(255, 255, 255));
    }
    ~MemoryDC() { dc.SelectObject(old); }
};

TEST(CDC, SelectObjectReturnsThePreviousObjectOfItsKind)
{
    MemoryDC m;
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* pOld = m.dc.SelectObject(&red);
    ASSERT_NE(pOld, nullptr);
    EXPECT_EQ(pOld->m_hObject, ::GetStockObject(BLACK_PEN));
    CBrush blue(RGB(0, 0, 255));
    CBrush* pOldBrush = m.dc.SelectObject(&blue);
    ASSERT_NE(pOldBrush, nullptr);
    EXPECT_EQ(pOldBrush->m_hObject, ::GetStockObject(WHITE_BRUSH));

    m.dc.Rectangle(5, 5, 15, 15);
    EXPECT_EQ(m.dc.GetPixel(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(m.dc.GetPixel(10, 10), RGB(0, 0, 255));
    EXPECT_EQ(m.dc.GetPixel(20, 20), RGB(255, 255, 255));

    // Selecting back hands out the permanent wrappers, and the current objects agree.
    EXPECT_EQ(m.dc.SelectObject(pOld), &red);
    EXPECT_EQ(m.dc.SelectObject(pOldBrush), &blue);
    EXPECT_EQ(m.dc.GetCurrentPen()->m_hObject, ::GetStockObject(BLACK_PEN));
    CGdiObject* pStock = m.dc.SelectStockObject(NULL_BRUSH);
    ASSERT_NE(pStock, nullptr);
    EXPECT_EQ(pStock->m_hObject, ::GetStockObject(WHITE_BRUSH));
}

TEST(CDC, SaveAndRestoreBringBackMappingAndObjects)
{
    MemoryDC m;
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(120, u"Arial", &m.dc));
    LOGFONTW lf{};
    ASSERT_GT(font.GetLogFont(&lf), 0);
    EXPECT_EQ(lf.lfHeight, -16); // 12 pt at 96 dpi
    int level = m.dc.SaveDC();
    ASSERT_NE(level, 0);
    m.dc.SetMapMode(MM_LOENGLISH);
    m.dc.SelectObject(&font);
    m.dc.SetViewportOrg(10, 20);
    EXPECT_EQ(m.dc.GetMapMode(), MM_LOENGLISH);
    ASSERT_TRUE(m.dc.RestoreDC(level));
    EXPECT_EQ(m.dc.GetMapMode(), MM_TEXT);
    EXPECT_EQ(m.dc.GetViewportOrg(), CPoint(0, 0));
    EXPECT_NE(m.dc.GetCurrentFont()->m_hObject, font.m_hObject);
}

TEST(CDC, ConvertsPointsRectanglesAndSizesUnderMappingModes)
{
    MemoryDC m;
    m.dc.SetMapMode(MM_LOENGLISH); // 0.01 inch, y up
    m.dc.SetViewportOrg(5, 7);
    CPoint pt(100, -200);
    m.dc.LPtoDP(&pt);
    EXPECT_EQ(pt, CPoint(5 + 96, 7 + 192));
    m.dc.DPtoLP(&pt);
    EXPECT_EQ(pt, CPoint(100, -200));
    CSize sz(100, 50); // sizes are lengths: no origin, no flip
    m.dc.LPtoDP(&sz);
    EXPECT_EQ(sz, CSize(96, 48));
    m.dc.DPtoLP(&sz);
    EXPECT_EQ(sz, CSize(100, 50));
    CRect rc(0, 0, 100, -100);
    m.dc.LPtoDP(&rc);
    EXPECT_EQ(rc, CRect(5, 7, 101, 103));

    m.dc.SetMapMode(MM_ANISOTROPIC);
    m.dc.SetViewportOrg(0, 0);
    m.dc.SetWindowExt(1000, 1000);
    m.dc.SetViewportExt(100, 200);
    EXPECT_EQ(m.dc.GetWindowExt(), CSize(1000, 1000));
    CSize s2(500, 500);
    m.dc.LPtoDP(&s2);
    EXPECT_EQ(s2, CSize(50, 100));

    CSize him(2540, 2540); // one inch
    m.dc.HIMETRICtoDP(&him);
    EXPECT_EQ(him, CSize(96, 96));
    m.dc.DPtoHIMETRIC(&him);
    EXPECT_EQ(him, CSize(2540, 2540));
}

TEST(CDC, FromHandleFindsTheAttachedObjectElseATemporaryOne)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    EXPECT_EQ(CDC::FromHandle(dc.m_hDC), &dc);
    EXPECT_FALSE(dc.Attach(dc.m_hDC)); // already attached

    HDC raw = ::CreateCompatibleDC(nullptr);
    CDC* temp = CDC::FromHandle(raw);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hDC, raw);
    EXPECT_EQ(CDC::FromHandle(raw), temp);
    CDC::DeleteTempMap();
    // The temporary object never owned the DC.
    EXPECT_EQ(::GetDeviceCaps(raw, LOGPIXELSX), 96);
    EXPECT_TRUE(::DeleteDC(raw));
    EXPECT_EQ(CDC::FromHandle(nullptr), nullptr);

    HDC h = dc.Detach();
    EXPECT_EQ(dc.m_hDC, nullptr);
    EXPECT_EQ(dc.m_hAttribDC, nullptr);
    EXPECT_TRUE(::DeleteDC(h));
}

TEST(CGdiObject, OwnsItsHandleUntilDetached)
{
    size_t before = GdiLiveObjectCountForTesting();
    {
        CBrush brush(RGB(1, 2, 3));
        CRgn a, b, both;
        ASSERT_TRUE(a.CreateRectRgn(0, 0, 10, 10));
        ASSERT_TRUE(b.CreateRectRgn(5, 5, 20, 20));
        ASSERT_TRUE(both.CreateRectRgn(0, 0, 0, 0));
        EXPECT_EQ(both.CombineRgn(&a, &b, RGN_AND), SIMPLEREGION);
        CRect box;
        both.GetRgnBox(&box);
        EXPECT_EQ(box, CRect(5, 5, 10, 10));
        EXPECT_EQ(both.CombineRgn(&a, nullptr, RGN_AND), ERROR);
        EXPECT_FALSE(brush.CreateSolidBrush(RGB(0, 0, 0))); // holds one already
        LOGBRUSH lb{};
        ASSERT_GT(brush.GetLogBrush(&lb), 0);
        EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));
        EXPECT_EQ(CBrush::FromHandle(brush), &brush);
        EXPECT_EQ(CPen::FromHandle(static_cast<HPEN>(brush.m_hObject)), nullptr); // wrong kind
        EXPECT_EQ(GdiLiveObjectCountForTesting(), before + 4);
    }
    EXPECT_EQ(GdiLiveObjectCountForTesting(), before);

    CPen pen(PS_DASH, 1, RGB(0, 128, 0));
    HGDIOBJ h = pen.Detach();
    EXPECT_EQ(pen.m_hObject, nullptr);
    EXPECT_EQ(GdiLiveObjectCountForTesting(), before + 1);
    EXPECT_TRUE(::DeleteObject(h));
    EXPECT_FALSE(pen.DeleteObject());
}

TEST(CDC, DrawDragRectTwiceLeavesThePicture)
{
    MemoryDC m;
    m.dc.FillSolidRect(0, 0, 40, 30, RGB(200, 100, 50));
    m.dc.SetBkColor(RGB(255, 255, 255)); // the pattern's colours: XOR with white inverts
    m.dc.SetTextColor(RGB(0, 0, 0));
    CRect r(4, 4, 30, 20);
    m.dc.DrawDragRect(&r, CSize(2, 2), nullptr, CSize(0, 0));
    // The halftone frame inverts every other pixel of the border.
    EXPECT_TRUE(m.dc.GetPixel(4, 4) == RGB(55, 155, 205) || m.dc.GetPixel(5, 4) == RGB(55, 155, 205));
    EXPECT_EQ(m.dc.GetPixel(15, 10), RGB(200, 100, 50));                     // inside untouched
    CRect moved(6, 6, 32, 22);
    m.dc.DrawDragRect(&moved, CSize(2, 2), &r, CSize(2, 2));
    m.dc.DrawDragRect(&moved, CSize(2, 2), nullptr, CSize(0, 0));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(m.dc.GetPixel(x, y), RGB(200, 100, 50)) << x << "," << y;
}

TEST(CDC, Draw3dRectAndTextUseTheirColours)
{
    MemoryDC m;
    m.dc.Draw3dRect(0, 0, 10, 10, RGB(255, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(m.dc.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(m.dc.GetPixel(9, 9), RGB(0, 0, 255));
    EXPECT_EQ(m.dc.GetPixel(5, 5), RGB(255, 255, 255));
    CSize ext = m.dc.GetTextExtent(CString(u"Wide"));
    EXPECT_GT(ext.cx, 0);
    TEXTMETRICW tm{};
    ASSERT_TRUE(m.dc.GetTextMetrics(&tm));
    EXPECT_EQ(ext.cy, tm.tmHeight);
}

} // namespace
