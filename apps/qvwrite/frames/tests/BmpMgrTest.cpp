// The bar framework's image strips: the built-in strip, first registration wins, sizes and
// their release, external strips, the system colours of palette strips, damaged bitmaps, and
// tiling.
#include "apps/qvwrite/frames/XCBmpMgr.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Makes the language DLL the resource module for each test, so that bitmap ids resolve there.
// Without the DLL the tests are skipped.
class BmpMgr : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_language = ::LoadLibraryW(u"QVEnu.dll");
        if (!m_language)
            GTEST_SKIP() << "QVEnu.dll is not built";
        m_old = AfxGetResourceHandle();
        AfxSetResourceHandle(m_language);
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, when there is no handle to restore.
        if (!m_language)
            return;
        // Restored before the library is freed, so that the resource handle never names an
        // unloaded module.
        AfxSetResourceHandle(m_old);
        ::FreeLibrary(m_language);
    }
    static COLORREF Pixel(HBITMAP bitmap, int x, int y)
    {
        HDC dc = ::CreateCompatibleDC(nullptr);
        // A bitmap can be selected into only one device context at a time, so the previous object
        // is put back before the context is deleted.
        HGDIOBJ old = ::SelectObject(dc, bitmap);
        const COLORREF c = ::GetPixel(dc, x, y);
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
        return c;
    }
    HMODULE m_language = nullptr;
    HINSTANCE m_old = nullptr;
};

// A 4-bit packed bitmap of 2 x 1 pixels: light grey then red (table entry 0xFF0000), with the given table size and
// colour count.
std::vector<BYTE> TinyDib(uint32_t used, size_t tableEntries, bool cutPixels = false)
{
    // The parts are a 40-byte header, the colour table at 4 bytes an entry, and one pixel row.
    // With 16 entries that is 40 + 64 + 4 = 108 bytes.
    std::vector<BYTE> out;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(BYTE(v >> (8 * i)));
    };
    put32(40);
    put32(2);
    put32(1);
    out.push_back(1), out.push_back(0); // planes
    out.push_back(4), out.push_back(0); // bits
    put32(0);                           // BI_RGB
    put32(4);
    put32(0), put32(0);
    // A count of 0 means the full table of 16 entries for 4-bit pixels, whatever number is really
    // written below.
    put32(used);
    put32(0);
    // Table entries are stored as blue, green, red, zero. Written low byte first, 0xFF0000 is
    // therefore red, while a COLORREF of that value would be blue.
    const uint32_t colours[] = {0xC0C0C0, 0xFF0000};
    for (size_t i = 0; i < tableEntries; ++i)
        put32(i < 2 ? colours[i] : 0);
    if (!cutPixels) {
        // The high half of the byte is the left pixel (entry 0), the low half the right one (entry
        // 1). Three zero bytes pad the row to a multiple of four.
        out.push_back(0x01);
        out.push_back(0), out.push_back(0), out.push_back(0);
    }
    return out;
}

} // namespace

TEST_F(BmpMgr, BuiltInStripAndFirstRegistrationWins)
{
    CXCBmpMgr manager;
    EXPECT_EQ(manager.GetImageCount(CXCBmpMgr::BuiltInStrip), 8);
    EXPECT_TRUE(manager.HasImage(CXCBmpMgr::BuiltInFirstId));
    EXPECT_TRUE(manager.HasImage(CXCBmpMgr::BuiltInFirstId + 7));
    EXPECT_FALSE(manager.HasImage(CXCBmpMgr::BuiltInFirstId + 8));
    EXPECT_EQ(manager.GetImageCount(14237), 0) << "a bitmap narrower than a cell";

    // Id 101 is in both lists, at cell 1 here and at cell 0 in the second. The index 1 checked
    // below therefore shows which registration was used.
    const UINT first[] = {100, 101};
    const UINT second[] = {101, 102};
    manager.AddBitmap(CXCBmpMgr::BuiltInStrip, 0, first, 2);
    manager.AddBitmap(CXCBmpMgr::BuiltInStrip, 0, second, 2);
    HBITMAP strip = nullptr;
    int index = -1;
    ASSERT_TRUE(manager.GetImage(101, strip, index));
    EXPECT_EQ(index, 1) << "the first strip's cell";
    // Strip 0 is the built-in one that the manager starts with, so the first strip added is number
    // 1.
    EXPECT_EQ(strip, manager.GetStrip(1).hSmall);
    ASSERT_TRUE(manager.GetImage(102, strip, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(manager.GetImage(999, strip, index));
    EXPECT_FALSE(manager.AddBitmap(1, 0, nullptr, 0)) << "a missing resource";
    // The built-in strip, the two good registrations and the one that failed.
    EXPECT_EQ(manager.GetStripCount(), 4) << "it stays registered";

    // A separate bitmap of one 16 x 15 cell, which the caller must delete.
    HBITMAP single = manager.GetImageBitmap(CXCBmpMgr::BuiltInFirstId + 2);
    BITMAP bm{};
    ASSERT_TRUE(::GetObjectW(single, sizeof bm, &bm));
    EXPECT_EQ(CSize(bm.bmWidth, bm.bmHeight), CSize(16, 15));
    ::DeleteObject(single);
}

TEST_F(BmpMgr, LargeModeReleasesTheSmallStripButNotAnExternalOne)
{
    CXCBmpMgr manager;
    HDC screen = ::GetDC(nullptr);
    // Wide enough for two cells of 16 pixels, one for each id.
    HBITMAP own = ::CreateCompatibleBitmap(screen, 32, 15);
    ::ReleaseDC(nullptr, screen);
    const UINT ids[] = {7, 8};
    manager.AddExternalBitmap(own, ids, 2);
    manager.SetSmallImages(FALSE);
    EXPECT_TRUE(manager.RealiseAll());
    HBITMAP strip = nullptr;
    int index = 0;
    // The last argument asks for the small strip even in large mode. The image is still found, so
    // the call succeeds with a null bitmap.
    ASSERT_TRUE(manager.GetImage(CXCBmpMgr::BuiltInFirstId, strip, index, TRUE));
    EXPECT_EQ(strip, nullptr) << "released in large mode";
    ASSERT_TRUE(manager.GetImage(CXCBmpMgr::BuiltInFirstId, strip, index));
    BITMAP bm{};
    ASSERT_TRUE(::GetObjectW(strip, sizeof bm, &bm));
    // Eight cells of 32 x 30, twice the small size in both directions.
    EXPECT_EQ(CSize(bm.bmWidth, bm.bmHeight), CSize(8 * 32, 30)) << "made from the small strip";
    // The small image sits centred: its corner (8, 7) is the small strip's corner.
    EXPECT_EQ(Pixel(strip, 0, 0), GetSysColor(COLOR_BTNFACE));
    ASSERT_TRUE(manager.GetImage(8, strip, index, TRUE));
    EXPECT_EQ(strip, own);
    {
        // This manager is destroyed at the end of the block while the bitmap still exists; the
        // query after it shows that the destructor left the bitmap alone.
        CXCBmpMgr other;
        other.AddExternalBitmap(own, ids, 2);
    }
    BITMAP still{};
    EXPECT_TRUE(::GetObjectW(own, sizeof still, &still)) << "an external strip is never freed";
    ::DeleteObject(own);
}

TEST_F(BmpMgr, PaletteStripsTakeTheSystemColoursAndDamageIsRefused)
{
    HBITMAP mapped = CXCBmpMgr::LoadSysColorBitmap(TinyDib(0, 16));
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(Pixel(mapped, 0, 0), GetSysColor(COLOR_BTNFACE)) << "light grey follows the button face";
    EXPECT_EQ(Pixel(mapped, 1, 0), RGB(255, 0, 0)) << "other colours stay";
    ::DeleteObject(mapped);
    // A table of only the colours in use.
    HBITMAP short_ = CXCBmpMgr::LoadSysColorBitmap(TinyDib(2, 2));
    ASSERT_NE(short_, nullptr);
    EXPECT_EQ(Pixel(short_, 1, 0), RGB(255, 0, 0));
    ::DeleteObject(short_);
    std::vector<BYTE> headerOnly = TinyDib(0, 16);
    headerOnly.resize(40);
    struct Bad {
        const char* what;
        std::vector<BYTE> bytes;
    };
    // The first case announces a full table of 64 bytes, but only 16 bytes follow the header. The
    // second has a complete table and no pixel row. The last is shorter than the header itself.
    const Bad bad[] = {
        {"table past the end", TinyDib(0, 3)},
        {"pixels cut", TinyDib(2, 2, true)},
        {"header only", headerOnly},
        {"too short", std::vector<BYTE>(12, 0)},
    };
    for (const Bad& b : bad)
        EXPECT_EQ(CXCBmpMgr::LoadSysColorBitmap(b.bytes), nullptr) << b.what;
}

TEST_F(BmpMgr, TilesCoverTheArea)
{
    CDC screen;
    // A context from GetDC must go back through ReleaseDC, so it is detached at the end before the
    // CDC destructor could delete it.
    screen.Attach(::GetDC(nullptr));
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap target;
    target.CreateCompatibleBitmap(&screen, 40, 12);
    CBitmap* old = dc.SelectObject(&target);
    // A colour that marks pixels the tiling has not touched.
    dc.FillSolidRect(0, 0, 40, 12, RGB(1, 2, 3));
    EXPECT_FALSE(CXCBmpMgr::TileBitmap(&dc, 0, 0, 0, 40, 12));
    EXPECT_FALSE(CXCBmpMgr::TileBitmap(&dc, 1, 0, 0, 40, 12));
    // The left-tab glyph is 16 x 5: three columns and three rows of tiles.
    ASSERT_TRUE(CXCBmpMgr::TileBitmap(&dc, 14242, 0, 0, 40, 12));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(dc.GetPixel(x, y), dc.GetPixel(x % 16, y % 5)) << x << "," << y;
    // The loop above would also pass on an untouched, single-coloured target. The far corner, in
    // the partly cut last tile, shows that something was drawn there.
    EXPECT_NE(dc.GetPixel(39, 11), RGB(1, 2, 3));
    // Puts the old bitmap back first, because GDI does not delete a bitmap that is still selected,
    // and target is destroyed before dc.
    dc.SelectObject(old);
    ::ReleaseDC(nullptr, screen.Detach());
}
