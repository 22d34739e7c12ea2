// Icons made from bitmaps and loaded from resources: their pixels, transparency by mask or by
// alpha, the image a size picks, and refusals.
#include "platform/user/UserResource.h"

#include "platform/gdi/CairoPng.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"
#include "platform/user/internal/UserState.h"
#include "platform/win/LastError.h"
#include "platform/win/Module.h"
#include "platform/win/WinError.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A top-down 32-bit bitmap of the given BGRA pixels.
HBITMAP Bitmap(int cx, int cy, const std::vector<DWORD>& pixels)
{
    // The negative height puts row 0 first, so pixel (x, y) is pixels[y * cx + x]. Rows of 32-bit
    // pixels need no padding, which lets the copy below run straight through. The vector must hold
    // no more than cx * cy values.
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = cx;
    bmi.bmiHeader.biHeight = -cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bm && bits)
        std::copy(pixels.begin(), pixels.end(), static_cast<DWORD*>(bits));
    return bm;
}

// A 6 x 4 blue canvas with the icon drawn at (1, 1).
struct Canvas {
    // Members are initialised in the order they are declared, and the selection needs both the
    // context and the bitmap, so this order must stay.
    HDC dc = CreateCompatibleDC(nullptr);
    // 24 is 6 * 4 pixels. In a DIB value the low byte is blue, so 0x000000FF is the same colour as
    // kBlue.
    HBITMAP bm = Bitmap(6, 4, std::vector<DWORD>(24, 0x000000FF));
    HGDIOBJ old = SelectObject(dc, bm);
    ~Canvas()
    {
        // The bitmap has to leave the context before it is deleted, so the old object goes back
        // first.
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y) & 0xFFFFFF; }
};

// These are DIB values with red in the third byte, whereas a COLORREF such as kBlue has red in the
// lowest; the two kinds must not be compared directly.
constexpr DWORD kRed = 0x00FF0000, kWhite = 0x00FFFFFF, kBlack = 0;
constexpr COLORREF kBlue = RGB(0, 0, 255);

TEST(Icons, AMaskedIconDrawsItsPixelsAndLeavesTheMaskedOnesAlone)
{
    // Red without alpha; the mask's white corners are transparent.
    HBITMAP colour = Bitmap(4, 2, std::vector<DWORD>(8, kRed));
    // The colour pixels all have zero alpha, so the mask decides what shows. Its white entries 0
    // and 7 are icon pixels (0, 0) and (3, 1), which land on canvas pixels (1, 1) and (4, 2) when
    // drawn at (1, 1).
    HBITMAP mask = Bitmap(4, 2, {kWhite, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kWhite});
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, nullptr);
    // The icon holds its own copy: the caller's bitmaps may go.
    DeleteObject(colour);
    DeleteObject(mask);

    Canvas c;
    ASSERT_TRUE(DrawIcon(c.dc, 1, 1, icon));
    EXPECT_EQ(c.At(1, 1), kBlue) << "masked corner";
    EXPECT_EQ(c.At(4, 2), kBlue) << "masked corner";
    EXPECT_EQ(c.At(2, 1), RGB(255, 0, 0));
    EXPECT_EQ(c.At(3, 2), RGB(255, 0, 0));
    EXPECT_EQ(c.At(4, 1), RGB(255, 0, 0));
    EXPECT_EQ(c.At(1, 2), RGB(255, 0, 0));
    EXPECT_EQ(c.At(5, 2), kBlue) << "nothing beyond the icon";
    EXPECT_EQ(c.At(0, 0), kBlue);

    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DrawIcon(c.dc, 1, 1, icon)) << "a destroyed icon draws nothing";
}

TEST(Icons, AColourBitmapWithAlphaKeepsIt)
{
    // Opaque green and a fully clear pixel; the all-black mask is not consulted.
    HBITMAP colour = Bitmap(2, 1, {0xFF00FF00, 0x00000000});
    // Black in the mask means opaque, so if the mask were used the second pixel would be drawn
    // black instead of leaving the blue canvas.
    HBITMAP mask = Bitmap(2, 1, {kBlack, kBlack});
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, nullptr);
    Canvas c;
    ASSERT_TRUE(DrawIcon(c.dc, 0, 0, icon));
    EXPECT_EQ(c.At(0, 0), RGB(0, 255, 0));
    EXPECT_EQ(c.At(1, 0), kBlue);
    DestroyIcon(icon);
    DeleteObject(colour);
    DeleteObject(mask);
}

TEST(Icons, BadBitmapsAndForeignIconsAreRefused)
{
    HBITMAP colour = Bitmap(2, 2, std::vector<DWORD>(4, kRed));
    ICONINFO noMask{TRUE, 0, 0, nullptr, colour};
    // Cleared first, so the code checked below must come from this call and not from an earlier
    // one.
    SetLastError(0);
    EXPECT_EQ(CreateIconIndirect(&noMask), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(CreateIconIndirect(nullptr), nullptr);
    DeleteObject(colour);

    Canvas c;
    EXPECT_FALSE(DrawIcon(c.dc, 0, 0, reinterpret_cast<HICON>(ULONG_PTR(0x10000 + 32519))))
        << "no system icon has that id";
    EXPECT_FALSE(DrawIcon(c.dc, 0, 0, reinterpret_cast<HICON>(ULONG_PTR(0x1234))));
    EXPECT_FALSE(DrawIcon(nullptr, 0, 0, nullptr));
    // The refused draws must also leave the canvas as it was.
    EXPECT_EQ(c.At(0, 0), kBlue);
}

TEST(Icons, SystemIconsDrawTheirSigns)
{
    struct Case {
        LPCWSTR id;
        int x, y;      // a pixel of the sign's ground
        COLORREF want; // roughly
    };
    const Case cases[] = {
        {IDI_APPLICATION, 16, 6, RGB(40, 90, 200)}, // the window's title bar
        {IDI_ERROR, 8, 16, RGB(200, 40, 40)},       {IDI_QUESTION, 8, 16, RGB(40, 90, 200)},
        {IDI_WARNING, 10, 26, RGB(240, 190, 0)},    {IDI_INFORMATION, 8, 16, RGB(40, 90, 200)},
    };
    // Each sign is drawn on its own white 32 x 32 bitmap, so the corner check can tell an
    // untouched pixel from a painted one.
    for (const Case& k : cases) {
        SCOPED_TRACE(ULONG_PTR(k.id));
        HICON icon = LoadIconW(nullptr, k.id);
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bm = Bitmap(32, 32, std::vector<DWORD>(32 * 32, kWhite));
        HGDIOBJ old = SelectObject(dc, bm);
        ASSERT_TRUE(DrawIcon(dc, 0, 0, icon));
        // The comparison is exact once the top byte is masked off, so a chosen point has to lie in
        // a flat part of the sign, away from blended edges.
        EXPECT_EQ(GetPixel(dc, k.x, k.y) & 0xFFFFFF, k.want);
        EXPECT_EQ(GetPixel(dc, 0, 31) & 0xFFFFFF, RGB(255, 255, 255)) << "the corner stays clear";
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
        // Shared: the same picture after DestroyIcon.
        EXPECT_TRUE(DestroyIcon(icon));
        // Asking for the bitmaps after DestroyIcon shows that the handle still works. The bitmaps
        // returned belong to the caller, hence the two deletions.
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
}

TEST(Icons, DrawIconExScalesTheIconAndGetIconInfoGivesItsBitmapsBack)
{
    // Opaque green, then clear.
    HBITMAP colour = Bitmap(2, 1, {0xFF00FF00, 0x00000000});
    // Mask and alpha agree here: the clear pixel is white in the mask as well.
    HBITMAP mask = Bitmap(2, 1, {kBlack, kWhite});
    ICONINFO made{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&made);
    DeleteObject(colour);
    DeleteObject(mask);
    ASSERT_NE(icon, nullptr);

    Canvas c;
    // Stretching 2 x 1 to 4 x 2 turns each icon pixel into a 2 x 2 block. Green fills x 0 to 1 and
    // y 0 to 1, the clear block beside it leaves blue, and so does everything outside the target.
    ASSERT_TRUE(DrawIconEx(c.dc, 0, 0, icon, 4, 2, 0, nullptr, DI_NORMAL));
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(c.At(x, y), x < 2 && y < 2 ? RGB(0, 255, 0) : kBlue) << x << "," << y;

    // The two bitmaps filled in here are the caller's; they stay alive until the second icon has
    // been made from them and are deleted at the end.
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    EXPECT_TRUE(info.fIcon);
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(info.hbmColor, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 2);
    EXPECT_EQ(bm.bmHeight, 1);
    // The mask comes back with one bit per pixel, although it was supplied as a 32-bit bitmap.
    ASSERT_EQ(GetObjectW(info.hbmMask, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // The bitmaps make the same icon again.
    HICON again = CreateIconIndirect(&info);
    ASSERT_NE(again, nullptr);
    Canvas d;
    ASSERT_TRUE(DrawIcon(d.dc, 1, 1, again));
    EXPECT_EQ(d.At(1, 1), RGB(0, 255, 0));
    EXPECT_EQ(d.At(2, 1), kBlue);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(again);
    DestroyIcon(icon);

    SetLastError(0);
    EXPECT_FALSE(GetIconInfo(reinterpret_cast<HICON>(ULONG_PTR(0x1234)), &info)) << "not an icon";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// Little-endian fields of an icon file, written one by one.
struct Bytes {
    std::vector<BYTE> b;
    // The cast keeps the low byte and the comma expression returns the object, so calls can be
    // chained. The wider writers build on this one: u16(0x1234) appends 0x34, then 0x12.
    Bytes& u8(uint32_t v) { return b.push_back(BYTE(v)), *this; }
    Bytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
    Bytes& u32(uint32_t v) { return u16(v).u16(v >> 16); }
    Bytes& add(const std::vector<BYTE>& more) { return b.insert(b.end(), more.begin(), more.end()), *this; }
};

// An icon file's BMP image: a header of twice the height, rows from the bottom of 24 or 32 bits
// (colour(x, y) gives 0xAARRGGBB), then the AND mask (masked(x, y): transparent).
std::vector<BYTE> BmpImage(int side, int bits, const std::function<DWORD(int, int)>& colour,
                           const std::function<bool(int, int)>& masked)
{
    Bytes i;
    // The height is doubled because the colour rows and the mask rows count as one image; a side
    // of 16 is written as 32.
    i.u32(40).u32(DWORD(side)).u32(DWORD(2 * side)).u16(1).u16(DWORD(bits)).u32(BI_RGB).u32(0).u32(0).u32(0).u32(0).u32(0);
    for (int y = side - 1; y >= 0; --y) {
        // Padding is measured from the start of the row, because the header and earlier rows are
        // already in the buffer.
        const size_t start = i.b.size();
        for (int x = 0; x < side; ++x) {
            const DWORD p = colour(x, y);
            i.u8(p).u8(p >> 8).u8(p >> 16);
            if (bits == 32)
                i.u8(p >> 24);
        }
        // Bitmap rows end on a 4-byte boundary. A 24-bit row of 3 pixels has 9 bytes and gets 3
        // more; one of 16 pixels has 48 and gets none.
        while ((i.b.size() - start) % 4)
            i.u8(0);
    }
    // The mask follows the colours and also runs from the bottom row up, so both callbacks can use
    // y counted from the top.
    for (int y = side - 1; y >= 0; --y) {
        // One bit per pixel, rounded up to whole 4-byte units: a side of 16 gives 4 bytes, a side
        // of 48 gives 8.
        std::vector<BYTE> row(size_t((side + 31) / 32 * 4), 0);
        // The leftmost pixel is the highest bit of its byte, so masking x < 4 makes the first byte
        // 0xF0.
        for (int x = 0; x < side; ++x)
            if (masked(x, y))
                row[size_t(x / 8)] |= BYTE(0x80 >> (x % 8));
        i.add(row);
    }
    return i.b;
}

// An icon file of the images, each with the side the directory gives it.
std::vector<BYTE> IconFile(const std::vector<std::pair<int, std::vector<BYTE>>>& images, DWORD pastEnd = 0)
{
    Bytes f;
    f.u16(0).u16(1).u16(DWORD(images.size()));
    // Image data starts after the 6-byte header and a 16-byte entry for each image, so three
    // images put the first at offset 54.
    DWORD at = DWORD(6 + 16 * images.size());
    for (const auto& [side, bytes] : images) {
        // A side of 256 does not fit the byte and becomes 0, which the icon format reads as 256.
        // pastEnd shifts the recorded offset but not the data: with one image and a pastEnd of 4,
        // the data sits at 22 while the entry says 26, so the image appears to run 4 bytes beyond
        // the file.
        f.u8(DWORD(side) & 0xFF).u8(DWORD(side) & 0xFF).u8(0).u8(0).u16(1).u16(32).u32(DWORD(bytes.size())).u32(at + pastEnd);
        at += DWORD(bytes.size());
    }
    for (const auto& image : images)
        f.add(image.second);
    return f.b;
}

// Column sets red and row sets green, so a flipped or shifted image gives a wrong value: (4, 9) is
// 0xFF409080. Coordinates must stay below 16, or a product would spill into the next colour byte.
DWORD Gradient(int x, int y) { return 0xFF000000u | DWORD(x * 16) << 16 | DWORD(y * 16) << 8 | 0x80u; }

// A resource module compiled from a script naming the icon files, loaded as data.
class IconResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's
        // directories.
        m_dir = std::filesystem::temp_directory_path() / ("user-icons-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        // 16: 24 bits, its left four columns masked; 48: 32 bits, half-transparent red;
        // 32 (last, so its size and not its place picks it): a PNG, opaque and half-clear green.
        GdiArgbPixels png;
        png.width = png.height = 32;
        png.alpha = true;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                png.pixels.push_back(x < 16 ? 0xFF00FF00u : 0x80008000u);
        std::vector<BYTE> pngFile;
        ASSERT_TRUE(GdiPngFromPixels(png, pngFile));
        write("good.ico", IconFile({{16, BmpImage(16, 24, Gradient, [](int x, int) { return x < 4; })},
                                    {48, BmpImage(48, 32, [](int, int) { return 0x80FF0000u; },
                                                  [](int, int) { return false; })},
                                    {32, pngFile}}));
        write("past.ico", IconFile({{16, BmpImage(16, 24, Gradient, [](int, int) { return false; })}}, 4));
        write("empty.ico", IconFile({}));
        // The stream is a temporary, so the script is flushed and closed at the end of this
        // statement, before the compiler is started to read it.
        std::ofstream(m_dir / "icons.qvrc") << "ICON 1 \"good.ico\"\nICON 2 \"past.ico\"\nICON 3 \"empty.ico\"\n";
        const std::string cmd = "/usr/bin/python3 " + std::string(QV_SOURCE_ROOT) + "/tools/qvrc.py " +
                                (m_dir / "icons.qvrc").string() + " --bundle " + (m_dir / "icons.dll").string();
        // A failure here ends SetUp and skips the test body, but TearDown still runs.
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        const std::u16string path = std::filesystem::path(m_dir / "icons.dll").u16string();
        m_mod = LoadLibraryW(path.c_str());
        ASSERT_NE(m_mod, nullptr);
    }
    void TearDown() override
    {
        // The module is null when SetUp stopped early. It is released before the directory that
        // holds its file is removed.
        if (m_mod)
            FreeLibrary(m_mod);
        // With an error code passed in, a failed removal does not throw out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    void write(const char* name, const std::vector<BYTE>& bytes)
    {
        // Binary mode keeps the bytes as they are, and the temporary stream closes the file before
        // the method returns.
        std::ofstream(m_dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                            std::streamsize(bytes.size()));
    }

    std::filesystem::path m_dir;
    HMODULE m_mod = nullptr;
};

TEST_F(IconResources, TheImageNearestTheSizeLoadsWithItsPixels)
{
    struct Case {
        int cx;     // LoadImage's; 0: LoadIcon
        int side;   // the image it gives
        int x, y;   // a pixel of it
        DWORD want; // premultiplied
    };
    // The 48 image stores red as 0x80FF0000. Multiplied by its alpha, 0xFF becomes 0x80, hence the
    // expected 0x80800000.
    const Case cases[] = {
        {0, 32, 3, 3, 0xFF00FF00u},   {0, 32, 20, 30, 0x80008000u},  // LoadIcon: SM_CXICON, the PNG
        {16, 16, 3, 9, 0},             {16, 16, 4, 9, Gradient(4, 9)}, // the AND mask, the colours' rows
        {16, 16, 15, 0, Gradient(15, 0)},
        {20, 32, 0, 0, 0xFF00FF00u},                                   // the nearest larger
        {64, 48, 47, 47, 0x80800000u},                                 // the nearest smaller, by alpha
    };
    // The rows with cx 0 expect the 32 image, which holds only while the system icon size is 32,
    // so that is checked first.
    ASSERT_EQ(GetSystemMetrics(SM_CXICON), 32);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cx);
        HICON icon = c.cx ? static_cast<HICON>(LoadImageW(m_mod, MAKEINTRESOURCEW(1), IMAGE_ICON, c.cx, c.cx, 0))
                          : LoadIconW(m_mod, MAKEINTRESOURCEW(1));
        ASSERT_NE(icon, nullptr);
        int cx = 0, cy = 0;
        std::vector<DWORD> pixels;
        ASSERT_TRUE(qvuser::iconPixels(icon, cx, cy, pixels));
        EXPECT_EQ(cx, c.side);
        EXPECT_EQ(cy, c.side);
        ASSERT_EQ(pixels.size(), size_t(c.side) * size_t(c.side));
        // The pixels come row by row from the top: (4, 9) in the 16 image is index 9 * 16 + 4 =
        // 148.
        EXPECT_EQ(pixels[size_t(c.y * c.side + c.x)], c.want) << c.x << "," << c.y;
        // Icons from LoadImageW without LR_SHARED belong to the caller and are destroyed; the
        // shared ones from LoadIconW are left alone.
        if (c.cx) {
            EXPECT_TRUE(DestroyIcon(icon));
        }
    }
    // LoadIcon's icon is shared: the same each time, and drawn after a DestroyIcon too.
    HICON shared = LoadIconW(m_mod, MAKEINTRESOURCEW(1));
    EXPECT_EQ(LoadIconW(m_mod, MAKEINTRESOURCEW(1)), shared);
    EXPECT_EQ(LoadImageW(m_mod, MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0, LR_SHARED), shared);
    DestroyIcon(shared);
    Canvas c;
    EXPECT_TRUE(DrawIcon(c.dc, 0, 0, shared));
    // The left 16 columns of the 32 image are opaque green, so they cover the whole 6 x 4 canvas.
    EXPECT_EQ(c.At(1, 1), RGB(0, 255, 0));
}

LRESULT CALLBACK PlainProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, msg, wp, lp); }

TEST_F(IconResources, AClassWithoutASmallIconTakesTheSmallImageOfItsIconsResource)
{
    HICON big = LoadIconW(m_mod, MAKEINTRESOURCEW(1));
    ASSERT_NE(big, nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = u"IconTestFrame";
    // WNDCLASSW has no field for a small icon, so the one read back below has to be derived from
    // this icon's resource.
    wc.hIcon = big;
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND h = CreateWindowExW(0, u"IconTestFrame", u"", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(HICON(GetClassLongPtrW(h, GCLP_HICON)), big);
    auto small = HICON(GetClassLongPtrW(h, GCLP_HICONSM));
    int cx = 0, cy = 0;
    std::vector<DWORD> pixels;
    ASSERT_TRUE(qvuser::iconPixels(small, cx, cy, pixels));
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 16);
    // Column 4 is the first one right of the four masked columns. Its gradient value shows that
    // the 16 image itself was loaded, not the 32 one scaled down.
    EXPECT_EQ(pixels[9 * 16 + 4], Gradient(4, 9));
    // The window goes first, because a class cannot be unregistered while a window of it exists.
    DestroyWindow(h);
    UnregisterClassW(u"IconTestFrame", nullptr);

    // An icon made from bitmaps has no resource to take a small image from.
    HBITMAP colour = Bitmap(2, 2, std::vector<DWORD>(4, 0xFF00FF00));
    HBITMAP mask = Bitmap(2, 2, std::vector<DWORD>(4, kBlack));
    ICONINFO info{TRUE, 0, 0, mask, colour};
    // The same structure is used again with a new icon and class name; the window procedure
    // carries over.
    wc.hIcon = CreateIconIndirect(&info);
    wc.lpszClassName = u"IconTestMade";
    ASSERT_NE(RegisterClassW(&wc), 0);
    WNDCLASSEXW got{};
    // The size field has to be filled in before the call, as it tells which version of the
    // structure is passed.
    got.cbSize = sizeof got;
    ASSERT_TRUE(GetClassInfoExW(nullptr, u"IconTestMade", &got));
    EXPECT_EQ(got.hIconSm, nullptr);
    UnregisterClassW(u"IconTestMade", nullptr);
    // The icon is destroyed after the class that refers to it has gone.
    DestroyIcon(wc.hIcon);
    DeleteObject(colour);
    DeleteObject(mask);
}

TEST_F(IconResources, DamagedOrEmptyIconFilesAreRefused)
{
    // Resources 2 and 3 exist but cannot be used: one has an image reaching past the end, the
    // other a directory with no entries. Both give ERROR_INVALID_DATA, unlike the absent resource
    // 4 below, which gives a not-found error.
    for (int id : {2, 3}) {
        SetLastError(0);
        EXPECT_EQ(LoadIconW(m_mod, MAKEINTRESOURCEW(id)), nullptr) << id;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA)) << id;
    }
    SetLastError(0);
    EXPECT_EQ(LoadIconW(m_mod, MAKEINTRESOURCEW(4)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
}

} // namespace
