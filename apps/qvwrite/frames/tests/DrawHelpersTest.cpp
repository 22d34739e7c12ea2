// The shared drawing helpers: ruler bitmap recolouring and key colours, transparent drawing,
// the 3-D frame, the heap array and number text.
#include "apps/qvwrite/frames/DrawHelpers.h"
#include "apps/qvwrite/frames/RulerBitmaps.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/win/Module.h"
#include "platform/user/WinUser.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/GdiObject.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A COLORREF holds blue in the high of its three bytes and red in the lowest, so 0xFF0000 is blue.
constexpr COLORREF kBlue = 0xFF0000, kGreen = 0x00FF00, kRed = 0x0000FF;

// A bitmap of the given pixels, one row.
void MakeRow(CBitmap& bitmap, const std::vector<COLORREF>& pixels)
{
    CDC screen;
    screen.Attach(::GetDC(nullptr));
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, int(pixels.size()), 1));
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap* old = dc.SelectObject(&bitmap);
    for (size_t i = 0; i < pixels.size(); ++i)
        dc.SetPixelV(int(i), 0, pixels[i]);
    // The bitmap must leave this DC before it is handed back: GDI allows it in only one DC at a
    // time, and the callers select it into others.
    dc.SelectObject(old);
    ::ReleaseDC(nullptr, screen.Detach());
}

// Reads the first n pixels of the top row. The bitmap must not be selected elsewhere when this is
// called.
std::vector<COLORREF> Row(CBitmap& bitmap, int n)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    std::vector<COLORREF> out;
    for (int i = 0; i < n; ++i)
        out.push_back(dc.GetPixel(i, 0));
    dc.SelectObject(old);
    return out;
}

TEST(RulerBitmaps, KeyColourAvoidsTheThemeColours)
{
    struct Case {
        RulerColours colours;
        COLORREF key;
    };
    const COLORREF grey = 0x808080, face = 0xC0C0C0;
    // Blue is tried first, then green, then red. With blue and green both among the theme's
    // colours, the third row ends at red.
    const Case cases[] = {
        {{face, grey, 0xFFFFFF, 0x404040, face}, kBlue},
        {{kBlue, grey, 0xFFFFFF, 0x404040, face}, kGreen},
        {{kBlue, kGreen, 0xFFFFFF, 0x404040, face}, kRed},
        {{kBlue, kGreen, kRed, 0x404040, face}, kBlue}, // three changes: blue again
        {{kBlue, kGreen, kRed, 0x404040, kBlue}, kRed}, // unless the face is blue
    };
    for (const Case& c : cases) {
        CBitmap bitmap;
        // One pixel is enough, as only the returned key is compared.
        MakeRow(bitmap, {kBlue});
        EXPECT_EQ(RecolorRulerBitmap(bitmap, c.colours), c.key);
    }
}

TEST(RulerBitmaps, RecolouringMapsTheStandardGreysAndTheKey)
{
    // The first theme colour is blue, the key tried first, so the key has to move to green.
    const RulerColours colours{kBlue, RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9), 0xC0C0C0};
    CBitmap bitmap;
    // The four greys map to the first four theme colours in turn, the old key to the new one, and
    // the last pixel matches nothing and stays. The mapping must go by the source pixels: the
    // first one becomes blue and must not then be taken for the old key and turned green.
    MakeRow(bitmap, {0xC0C0C0, 0x808080, 0xFFFFFF, 0x000000, kBlue, RGB(10, 20, 30)});
    const HGDIOBJ before = bitmap.m_hObject;
    EXPECT_EQ(RecolorRulerBitmap(bitmap, colours), kGreen);
    EXPECT_NE(bitmap.m_hObject, before); // replaced by the recoloured copy
    EXPECT_EQ(Row(bitmap, 6),
              (std::vector<COLORREF>{kBlue, RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9), kGreen, RGB(10, 20, 30)}));
    CBitmap empty;
    // With no bitmap to recolour, the key is still worked out and returned.
    EXPECT_EQ(RecolorRulerBitmap(empty, colours), kGreen);
}

TEST(RulerBitmaps, LoadsOnce)
{
    CWHRulersBarBitmaps bitmaps;
    bitmaps.Load();
    ASSERT_TRUE(bitmaps.IsLoaded());
    COLORREF keys[14];
    // A copy to compare with after the second Load, which must leave the keys as they are.
    std::memcpy(keys, bitmaps.m_keys, sizeof keys);
    bitmaps.Load();
    EXPECT_EQ(std::memcmp(keys, bitmaps.m_keys, sizeof keys), 0);
    EXPECT_EQ(bitmaps.m_keys[4], bitmaps.m_keys[2]);
    EXPECT_EQ(bitmaps.m_keys[5], bitmaps.m_keys[3]);
}

TEST(DrawHelpers, TransparentBitmapLeavesKeyPixelsAndFrameDrawsItsParts)
{
    CDC screen;
    screen.Attach(::GetDC(nullptr));
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap target;
    target.CreateCompatibleBitmap(&screen, 20, 20);
    CBitmap* old = dc.SelectObject(&target);
    dc.FillSolidRect(0, 0, 20, 20, RGB(200, 200, 200));
    CBitmap glyph;
    // Key colour on both sides of one red pixel: drawn at x = 2, only x = 3 may change.
    MakeRow(glyph, {kGreen, RGB(255, 0, 0), kGreen});
    DrawTransparentBitmap(&glyph, &dc, 2, 2, kGreen);
    EXPECT_EQ(dc.GetPixel(2, 2), RGB(200, 200, 200));
    EXPECT_EQ(dc.GetPixel(3, 2), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(4, 2), RGB(200, 200, 200));

    // In order: shadow, fill, highlight, as the pixel checks below show.
    const COLORREF parts[3] = {RGB(0, 0, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
    // Ten pixels from 5 reach to 14, so the shadow lies on row and column 14.
    DrawFrame3D(&dc, 5, 5, 10, 10, parts);
    EXPECT_EQ(dc.GetPixel(10, 14), RGB(0, 0, 0));       // shadow: bottom and right
    EXPECT_EQ(dc.GetPixel(14, 10), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetPixel(5, 5), RGB(255, 255, 255));   // highlight: top and left
    EXPECT_EQ(dc.GetPixel(9, 9), RGB(0, 0, 255));       // fill
    // 0x80000000 in place of a colour leaves that part undrawn, so the grey background stays in
    // the fill and the highlight.
    const COLORREF noFill[3] = {RGB(0, 0, 0), 0x80000000, 0x80000000};
    dc.FillSolidRect(0, 0, 20, 20, RGB(200, 200, 200));
    DrawFrame3D(&dc, 5, 5, 10, 10, noFill);
    EXPECT_EQ(dc.GetPixel(9, 9), RGB(200, 200, 200));
    EXPECT_EQ(dc.GetPixel(5, 5), RGB(200, 200, 200));
    dc.SelectObject(old);
    ::ReleaseDC(nullptr, screen.Detach());
}

TEST(DrawHelpers, HeapArrayInsertsAndRemovesInPlace)
{
    int count = 3;
    auto* block = static_cast<int*>(std::malloc(sizeof(int) * 3 + 1));
    block[0] = 1, block[1] = 2, block[2] = 3;
    // The first argument is the signed change and the fifth the place: two elements go in at index
    // 1, they are zeroed, and 2 and 3 move up. The block may move as it grows, so the result is
    // assigned back.
    block = static_cast<int*>(GrowHeapArray(2, sizeof(int), block, &count, 1, TRUE));
    ASSERT_EQ(count, 5);
    EXPECT_EQ((std::vector<int>(block, block + 5)), (std::vector<int>{1, 0, 0, 2, 3}));
    // A negative change removes: three elements from index 0, the 1 and both zeros, which leaves 2
    // and 3.
    block = static_cast<int*>(GrowHeapArray(-3, sizeof(int), block, &count, 0, TRUE));
    ASSERT_EQ(count, 2);
    EXPECT_EQ((std::vector<int>(block, block + 2)), (std::vector<int>{2, 3}));
    // Outside the array nothing changes.
    EXPECT_EQ(GrowHeapArray(-3, sizeof(int), block, &count, 1, TRUE), block);
    // Place 5 lies past the two elements, just as the call above asks to remove three where only
    // one follows index 1. Both give back the same block and leave count alone.
    EXPECT_EQ(GrowHeapArray(1, sizeof(int), block, &count, 5, TRUE), block);
    EXPECT_EQ(count, 2);
    FreeHeapArray(block);
}

TEST(DrawHelpers, NumberTextAndRounding)
{
    // Only zeros at the end of a fraction go: 100 has no point and keeps its zeros, 1.05 keeps the
    // inner one, and .0 would become empty and gives 0.
    const std::pair<const char16_t*, const char16_t*> texts[] = {
        {u"12.500", u"12.5"}, {u"3.000", u"3"}, {u".0", u"0"}, {u"100", u"100"}, {u"2.50", u"2.5"}, {u"1.05", u"1.05"}};
    for (const auto& [in, out] : texts) {
        CString text(in);
        TrimNumberZeros(text);
        EXPECT_EQ(text, out);
    }
    // Halves go up towards plus infinity, so -2.5 gives -2, where std::round would give -3.
    EXPECT_EQ(RoundToInt(2.5), 3);
    EXPECT_EQ(RoundToInt(-2.5), -2);
    EXPECT_EQ(RoundToInt(1.49), 1);
}

} // namespace

TEST(RulerBitmaps, GlyphsComeFromTheLanguageLibraryRecolouredWithTheirKey)
{
    HMODULE language = ::LoadLibraryW(u"QVEnu.dll");
    if (!language)
        GTEST_SKIP() << "QVEnu.dll is not built";
    HINSTANCE old = AfxGetResourceHandle();
    // Load takes the glyphs through the current resource handle, so this has to come first.
    AfxSetResourceHandle(language);
    CWHRulersBarBitmaps bitmaps;
    bitmaps.Load();
    // The pixels below are compared with these colours, so they must be those of the theme that
    // Load used.
    const RulerColours theme = CurrentRulerColours();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    for (int i = 0; i < 12; ++i) {
        BITMAP bm{};
        ASSERT_NE(bitmaps.m_bitmaps[i].GetSafeHandle(), nullptr) << CWHRulersBarBitmaps::kResources[i];
        bitmaps.m_bitmaps[i].GetObject(sizeof bm, &bm);
        // Indent glyphs first (four), then the tab glyphs.
        EXPECT_EQ(CSize(bm.bmWidth, bm.bmHeight), i < 4 ? CSize(9, 6) : CSize(16, 5)) << CWHRulersBarBitmaps::kResources[i];
    }
    EXPECT_EQ(bitmaps.m_keys[0], COLORREF(0xFF0000)) << "blue clashes with nothing of the default theme";
    // The first-line glyph: key colour in its bottom corners, black ink mapped to the dark
    // shadow and the face grey to the bars' colour 51.
    CBitmap* previous = dc.SelectObject(&bitmaps.m_bitmaps[0]);
    // The glyph is 9 by 6, so row 5 is its bottom row.
    EXPECT_EQ(dc.GetPixel(0, 5), bitmaps.m_keys[0]);
    EXPECT_EQ(dc.GetPixel(0, 0), theme.darkShadow);
    EXPECT_EQ(dc.GetPixel(4, 2), theme.bar51);
    dc.SelectObject(previous);
    // Restored before the library is freed. The loaded bitmaps are GDI objects of their own and
    // outlive the module until the end of the test.
    AfxSetResourceHandle(old);
    ::FreeLibrary(language);
}
