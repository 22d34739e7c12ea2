#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr int W = 120, H = 80;

struct Target {
    HDC dc;
    HBITMAP bm;
    HGDIOBJ old;
    Target()
    {
        dc = CreateCompatibleDC(nullptr);
        HDC ic = CreateIC(u"DISPLAY", nullptr, nullptr, nullptr);
        bm = CreateCompatibleBitmap(ic, W, H);
        DeleteDC(ic);
        old = SelectObject(dc, bm);
        RECT r{0, 0, W, H};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Target()
    {
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
};

// The drawing both paths make: shapes, pens, brushes, text, a bitmap and a clip.
void scene(HDC dc)
{
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(200, 0, 0));
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(0, 0, 200));
    HBRUSH solid = CreateSolidBrush(RGB(0, 160, 0));
    HGDIOBJ op = SelectObject(dc, pen), ob = SelectObject(dc, hatch);
    Rectangle(dc, 5, 5, 50, 40);
    SelectObject(dc, solid);
    Ellipse(dc, 60, 5, 110, 40);
    POINT tri[3] = {{10, 75}, {40, 45}, {70, 75}};
    SelectObject(dc, GetStockObject(BLACK_PEN));
    Polygon(dc, tri, 3);
    MoveToEx(dc, 0, 42, nullptr);
    LineTo(dc, 119, 42);
    HFONT f = CreateFont(-14, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    HGDIOBJ of = SelectObject(dc, f);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOut(dc, 72, 50, u"EMF", 3);
    // A 2x2 DIB stretched.
    struct {
        BITMAPINFOHEADER h;
    } bi{};
    bi.h.biSize = sizeof(BITMAPINFOHEADER);
    bi.h.biWidth = 2;
    bi.h.biHeight = 2;
    bi.h.biPlanes = 1;
    bi.h.biBitCount = 32;
    uint32_t px[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFF00};
    StretchDIBits(dc, 90, 60, 20, 16, 0, 0, 2, 2, px, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, SRCCOPY);
    IntersectClipRect(dc, 0, 60, 60, 80);
    SelectObject(dc, GetStockObject(GRAY_BRUSH));
    SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 50, 50, 80, 80);
    SelectObject(dc, of);
    SelectObject(dc, op);
    SelectObject(dc, ob);
    DeleteObject(f);
    DeleteObject(pen);
    DeleteObject(hatch);
    DeleteObject(solid);
}

HENHMETAFILE recordScene()
{
    RECT frame{0, 0, W * 2540 / 96, H * 2540 / 96};
    HDC rec = CreateEnhMetaFile(nullptr, nullptr, &frame, u"qv\0scene\0");
    EXPECT_NE(rec, nullptr);
    scene(rec);
    return CloseEnhMetaFile(rec);
}

int differingPixels(HDC a, HDC b)
{
    int n = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            COLORREF p = GetPixel(a, x, y), q = GetPixel(b, x, y);
            int d = std::abs(int(GetRValue(p)) - GetRValue(q)) + std::abs(int(GetGValue(p)) - GetGValue(q)) +
                    std::abs(int(GetBValue(p)) - GetBValue(q));
            if (d > 60)
                ++n;
        }
    return n;
}

TEST(Emf, RecordedMetafilePlaysBackToTheDirectPixels)
{
    Target direct, played;
    scene(direct.dc);
    SelectClipRgn(direct.dc, nullptr);
    HENHMETAFILE emf = recordScene();
    ASSERT_NE(emf, nullptr);
    RECT all{0, 0, W, H};
    ASSERT_TRUE(PlayEnhMetaFile(played.dc, emf, &all));
    EXPECT_LE(differingPixels(direct.dc, played.dc), W * H / 100) << "more than 1% of the pixels differ";
    EXPECT_EQ(GetPixel(played.dc, 85, 20), RGB(0, 160, 0));
    EXPECT_EQ(GetPixel(played.dc, 95, 74), RGB(255, 0, 0)); // bottom-up DIB: first row at the bottom
    // Played into half the size, the picture scales.
    Target half;
    RECT small{0, 0, W / 2, H / 2};
    PlayEnhMetaFile(half.dc, emf, &small);
    EXPECT_EQ(GetPixel(half.dc, 42, 10), RGB(0, 160, 0));
    EXPECT_EQ(GetPixel(half.dc, 100, 60), RGB(255, 255, 255));
    DeleteEnhMetaFile(emf);
}

// Text drawn inside an outer save with a scaled world transform: the restore that ends the
// text must not leave the playback one save deep, or everything after it stays scaled.
TEST(Emf, DrawTextInsideASaveLeavesTheLaterDrawingAlone)
{
    RECT frame{0, 0, W * 2540 / 96, H * 2540 / 96};
    HDC rec = CreateEnhMetaFile(nullptr, nullptr, &frame, nullptr);
    ASSERT_NE(rec, nullptr);
    SaveDC(rec);
    SetGraphicsMode(rec, GM_ADVANCED);
    XFORM twice{2, 0, 0, 2, 0, 0};
    ModifyWorldTransform(rec, &twice, MWT_LEFTMULTIPLY);
    RECT text{0, 0, 30, 10};
    DrawTextW(rec, u"ab", 2, &text, DT_SINGLELINE | DT_NOCLIP);
    RestoreDC(rec, -1);
    HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
    RECT box{60, 40, 80, 60};
    FillRect(rec, &box, green);
    DeleteObject(green);
    HENHMETAFILE emf = CloseEnhMetaFile(rec);
    ASSERT_NE(emf, nullptr);
    Target played;
    RECT all{0, 0, W, H};
    ASSERT_TRUE(PlayEnhMetaFile(played.dc, emf, &all));
    EXPECT_EQ(GetPixel(played.dc, 70, 50), RGB(0, 160, 0));
    EXPECT_EQ(GetPixel(played.dc, 119, 79), RGB(255, 255, 255)) << "the box is not drawn twice as large";
    DeleteEnhMetaFile(emf);
}

TEST(Emf, BitsRoundTripAndHeaderDescribesThem)
{
    HENHMETAFILE emf = recordScene();
    UINT size = GetEnhMetaFileBits(emf, 0, nullptr);
    ASSERT_GT(size, 108u);
    std::vector<BYTE> bits(size);
    ASSERT_EQ(GetEnhMetaFileBits(emf, size, bits.data()), size);
    EXPECT_EQ(bits[0], EMR_HEADER);
    ENHMETAHEADER h{};
    ASSERT_GT(GetEnhMetaFileHeader(emf, sizeof h, &h), 0u);
    EXPECT_EQ(h.dSignature, static_cast<DWORD>(ENHMETA_SIGNATURE));
    EXPECT_EQ(h.nBytes, size);
    EXPECT_GT(h.nRecords, 10u);
    EXPECT_EQ(h.rclFrame.right, W * 2540 / 96);
    EXPECT_EQ(h.nDescription, 9u);
    HENHMETAFILE copy = SetEnhMetaFileBits(size, bits.data());
    ASSERT_NE(copy, nullptr);
    Target a, b;
    RECT all{0, 0, W, H};
    PlayEnhMetaFile(a.dc, emf, &all);
    PlayEnhMetaFile(b.dc, copy, &all);
    EXPECT_EQ(differingPixels(a.dc, b.dc), 0);
    DeleteEnhMetaFile(copy);
    DeleteEnhMetaFile(emf);
}

TEST(Emf, DamagedBytesAreRefusedOrEndPlayback)
{
    const BYTE junk[16] = {1, 2, 3};
    EXPECT_EQ(SetEnhMetaFileBits(sizeof junk, junk), nullptr);
    EXPECT_EQ(SetEnhMetaFileBits(0, nullptr), nullptr);
    HENHMETAFILE emf = recordScene();
    std::vector<BYTE> bits(GetEnhMetaFileBits(emf, 0, nullptr));
    GetEnhMetaFileBits(emf, static_cast<UINT>(bits.size()), bits.data());
    DeleteEnhMetaFile(emf);
    // A record claiming more bytes than there are.
    std::vector<BYTE> cut(bits.begin(), bits.begin() + static_cast<ptrdiff_t>(bits.size() / 2));
    EXPECT_EQ(SetEnhMetaFileBits(static_cast<UINT>(cut.size()), cut.data()), nullptr);
    // Damaged record contents play without harm.
    for (size_t i = 120; i < bits.size(); i += 7)
        bits[i] ^= 0x5A;
    HENHMETAFILE bad = SetEnhMetaFileBits(static_cast<UINT>(bits.size()), bits.data());
    if (bad) {
        Target t;
        RECT all{0, 0, W, H};
        PlayEnhMetaFile(t.dc, bad, &all);
        DeleteEnhMetaFile(bad);
    }
}

TEST(Emf, WritesAFileThatLoadsBack)
{
    auto path = std::filesystem::temp_directory_path() / "qv_gdi_emf_test.emf";
    RECT frame{0, 0, 1000, 1000};
    std::u16string name;
    for (char c : path.string())
        name += char16_t(static_cast<unsigned char>(c));
    HDC rec = CreateEnhMetaFile(nullptr, name.c_str(), &frame, nullptr);
    Rectangle(rec, 0, 0, 10, 10);
    HENHMETAFILE emf = CloseEnhMetaFile(rec);
    ASSERT_NE(emf, nullptr);
    HENHMETAFILE loaded = GetEnhMetaFile(name.c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(GetEnhMetaFileBits(loaded, 0, nullptr), GetEnhMetaFileBits(emf, 0, nullptr));
    DeleteEnhMetaFile(loaded);
    DeleteEnhMetaFile(emf);
    std::filesystem::remove(path);
}

// A tiny old-style metafile built from a readable list of records.
std::vector<BYTE> wmf(const std::vector<std::vector<WORD>>& records)
{
    std::vector<WORD> words = {1, 9, 0x300, 0, 0, 2, 0, 0, 0};
    for (const auto& r : records) {
        DWORD size = static_cast<DWORD>(r.size() + 2);
        words.push_back(static_cast<WORD>(size));
        words.push_back(static_cast<WORD>(size >> 16));
        words.insert(words.end(), r.begin(), r.end());
    }
    words.insert(words.end(), {3, 0, 0});
    words[3] = static_cast<WORD>(words.size());
    std::vector<BYTE> b;
    for (WORD w : words) {
        b.push_back(static_cast<BYTE>(w));
        b.push_back(static_cast<BYTE>(w >> 8));
    }
    return b;
}

// A blit from a bitmap (DIBSTRETCHBLT) takes its source rows from the bitmap's top, as from a
// bitmap in a device context; a bitmap-to-device record (STRETCHDIB) counts a bottom-up bitmap's
// rows from its bottom. A bottom-up bitmap two wide, red over blue, its upper half asked of both:
// the blit drew the blue half (an icon's mask pair drew its garbage half, in blotches).
TEST(Wmf, BlitsFromABitmapCountRowsFromItsTop)
{
    std::vector<WORD> dib = {40, 0, 2, 0, 4, 0, 1, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int row = 0; row < 4; ++row) // bottom row first: blue, blue, red, red
        for (int x = 0; x < 2; ++x) {
            dib.push_back(row < 2 ? 0x00FF : 0);
            dib.push_back(row < 2 ? 0 : 0x00FF);
        }
    auto record = [&](std::vector<WORD> head) {
        head.insert(head.end(), dib.begin(), dib.end());
        return head;
    };
    // rop (low, high), [usage,] source height, width, y, x, destination height, width, y, x
    auto bytes = wmf({record({META_DIBSTRETCHBLT, 0x0020, 0x00CC, 2, 2, 0, 0, 20, 20, 0, 0}),
                      record({META_STRETCHDIB, 0x0020, 0x00CC, DIB_RGB_COLORS, 2, 2, 0, 0, 20, 20, 0, 30})});
    HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(bytes.size()), bytes.data());
    ASSERT_NE(mf, nullptr);
    Target t;
    ASSERT_TRUE(PlayMetaFile(t.dc, mf));
    EXPECT_EQ(GetPixel(t.dc, 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(t.dc, 40, 10), RGB(0, 0, 255));
    DeleteMetaFile(mf);
}

TEST(Wmf, PlaysOldStyleRecords)
{
    // A blue brush selected, a rectangle in it.
    auto bytes = wmf({{META_CREATEBRUSHINDIRECT, BS_SOLID, 0x0000, 0x00FF, 0},
                      {META_SELECTOBJECT, 0},
                      {META_RECTANGLE, 30, 40, 10, 10},
                      {META_DELETEOBJECT, 0}});
    HMETAFILE mf = SetMetaFileBitsEx(static_cast<UINT>(bytes.size()), bytes.data());
    ASSERT_NE(mf, nullptr);
    Target t;
    ASSERT_TRUE(PlayMetaFile(t.dc, mf));
    EXPECT_EQ(GetPixel(t.dc, 20, 20), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(t.dc, 10, 10), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(t.dc, 50, 20), RGB(255, 255, 255));
    // Converted to an enhanced metafile it draws the same.
    HENHMETAFILE emf = SetWinMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data(), nullptr, nullptr);
    ASSERT_NE(emf, nullptr);
    Target u;
    ENHMETAHEADER h{};
    GetEnhMetaFileHeader(emf, sizeof h, &h);
    RECT r{10, 10, 40, 30};
    PlayEnhMetaFile(u.dc, emf, &r);
    EXPECT_EQ(GetPixel(u.dc, 20, 20), RGB(0, 0, 255));
    DeleteEnhMetaFile(emf);
    DeleteMetaFile(mf);
    const BYTE junk[4] = {9, 9, 9, 9};
    EXPECT_EQ(SetMetaFileBitsEx(sizeof junk, junk), nullptr);
}

TEST(Emf, PlaysAMetafileWrittenByLibreOffice)
{
    if (!std::filesystem::exists("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice not installed";
    auto dir = std::filesystem::temp_directory_path() / "qv_gdi_lo_emf";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        std::ofstream svg(dir / "shape.svg");
        svg << "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
               "<rect x='10' y='10' width='80' height='60' fill='#ff0000'/>"
               "<ellipse cx='150' cy='50' rx='40' ry='30' fill='#0000ff'/>"
               "<text x='20' y='95' font-family='Arial' font-size='14'>LibreOffice</text></svg>";
    }
    std::string cmd = "cd '" + dir.string() + "' && HOME='" + dir.string() + "' XDG_CONFIG_HOME='" + dir.string() +
                      "' /usr/bin/timeout 180 /usr/bin/soffice --headless --convert-to emf shape.svg >/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    if (rc != 0 || !std::filesystem::exists(dir / "shape.emf")) {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "LibreOffice could not convert here";
    }
    std::ifstream in(dir / "shape.emf", std::ios::binary);
    std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(dir);
    HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
    ASSERT_NE(emf, nullptr);
    Target t;
    RECT all{0, 0, W, H};
    EXPECT_TRUE(PlayEnhMetaFile(t.dc, emf, &all));
    // Something red and something blue arrived.
    bool red = false, blue = false;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            COLORREF c = GetPixel(t.dc, x, y);
            red |= GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60;
            blue |= GetBValue(c) > 200 && GetRValue(c) < 60 && GetGValue(c) < 60;
        }
    EXPECT_TRUE(red);
    EXPECT_TRUE(blue);
    DeleteEnhMetaFile(emf);
}

} // namespace

namespace {

struct Walk {
    std::vector<DWORD> types;
    size_t stopAfter = SIZE_MAX;
    bool play = true;
    bool greenToRed = false;
};

int CALLBACK walkRecord(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles, LPARAM param)
{
    auto* w = reinterpret_cast<Walk*>(param);
    w->types.push_back(record->iType);
    if (w->play && dc) {
        if (w->greenToRed && record->iType == EMR_CREATEBRUSHINDIRECT) {
            // The copy is played, not the metafile's own bytes: offset 16 holds the brush colour.
            std::vector<BYTE> copy(reinterpret_cast<const BYTE*>(record),
                                   reinterpret_cast<const BYTE*>(record) + record->nSize);
            if (copy[16] == 0 && copy[17] == 160 && copy[18] == 0) {
                copy[16] = 255;
                copy[17] = 0;
            }
            PlayEnhMetaFileRecord(dc, table, reinterpret_cast<const ENHMETARECORD*>(copy.data()), UINT(handles));
        } else {
            PlayEnhMetaFileRecord(dc, table, record, UINT(handles));
        }
    }
    return w->types.size() < w->stopAfter;
}

} // namespace

TEST(Emf, EnumerationHandsOverEveryRecordAndPlaysThemOneByOne)
{
    HENHMETAFILE emf = recordScene();
    ASSERT_NE(emf, nullptr);
    RECT all{0, 0, W, H};
    Target whole, byRecord, rewritten;
    ASSERT_TRUE(PlayEnhMetaFile(whole.dc, emf, &all));

    Walk w;
    ASSERT_TRUE(EnumEnhMetaFile(byRecord.dc, emf, walkRecord, &w, &all));
    ASSERT_GE(w.types.size(), 3u);
    EXPECT_EQ(w.types.front(), DWORD(EMR_HEADER));
    EXPECT_EQ(w.types.back(), DWORD(EMR_EOF));
    EXPECT_EQ(differingPixels(whole.dc, byRecord.dc), 0);

    // A record changed by the callback is drawn as changed.
    Walk r;
    r.greenToRed = true;
    ASSERT_TRUE(EnumEnhMetaFile(rewritten.dc, emf, walkRecord, &r, &all));
    EXPECT_EQ(GetPixel(whole.dc, 85, 20), RGB(0, 160, 0));
    EXPECT_EQ(GetPixel(rewritten.dc, 85, 20), RGB(255, 0, 0));

    // Without a device the same records come, and nothing can be played; a callback that
    // answers 0 ends the walk and fails it.
    Walk bare;
    EXPECT_TRUE(EnumEnhMetaFile(nullptr, emf, walkRecord, &bare, nullptr));
    EXPECT_EQ(bare.types, w.types);
    Walk stop;
    stop.stopAfter = 2;
    stop.play = false;
    EXPECT_FALSE(EnumEnhMetaFile(nullptr, emf, walkRecord, &stop, nullptr));
    EXPECT_EQ(stop.types.size(), 2u);

    // Outside an enumeration a record has no player; no callback, no metafile: failures.
    std::vector<BYTE> bytes(GetEnhMetaFileBits(emf, 0, nullptr));
    GetEnhMetaFileBits(emf, UINT(bytes.size()), bytes.data());
    HGDIOBJ table[1] = {nullptr};
    EXPECT_FALSE(PlayEnhMetaFileRecord(whole.dc, reinterpret_cast<HANDLETABLE*>(table),
                                       reinterpret_cast<const ENHMETARECORD*>(bytes.data()), 1));
    EXPECT_FALSE(EnumEnhMetaFile(whole.dc, emf, nullptr, nullptr, &all));
    EXPECT_FALSE(EnumEnhMetaFile(whole.dc, nullptr, walkRecord, &w, &all));
    DeleteEnhMetaFile(emf);
}

// A metafile played into a metafile being recorded lands on its rectangle when the outer one
// is played, and what the outer one draws afterwards keeps its own place.
TEST(Emf, AMetafilePlayedIntoARecordingKeepsItsPlacement)
{
    HENHMETAFILE inner = recordScene();
    ASSERT_NE(inner, nullptr);
    RECT placed{30, 20, 30 + W / 2, 20 + H / 2};
    Target direct;
    ASSERT_TRUE(PlayEnhMetaFile(direct.dc, inner, &placed));
    HBRUSH mark = CreateSolidBrush(RGB(255, 0, 255));
    RECT corner{0, 0, 10, 10};
    FillRect(direct.dc, &corner, mark);

    RECT frame{0, 0, W * 2540 / 96, H * 2540 / 96};
    HDC rec = CreateEnhMetaFile(nullptr, nullptr, &frame, nullptr);
    ASSERT_NE(rec, nullptr);
    ASSERT_TRUE(PlayEnhMetaFile(rec, inner, &placed));
    FillRect(rec, &corner, mark);
    HENHMETAFILE outer = CloseEnhMetaFile(rec);
    ASSERT_NE(outer, nullptr);
    Target nested;
    RECT all{0, 0, W, H};
    ASSERT_TRUE(PlayEnhMetaFile(nested.dc, outer, &all));
    EXPECT_LE(differingPixels(direct.dc, nested.dc), W * H / 100) << "more than 1% of the pixels differ";
    EXPECT_EQ(GetPixel(nested.dc, 72, 30), RGB(0, 160, 0)); // the ellipse, placed
    EXPECT_EQ(GetPixel(nested.dc, 5, 5), RGB(255, 0, 255));  // drawn after, not placed
    DeleteObject(mark);
    DeleteEnhMetaFile(outer);
    DeleteEnhMetaFile(inner);
}

// A blit whose source rectangle reaches past its bitmap records only the bitmap's part, at the
// destination that part covers: the record stays the size of the bitmap.
TEST(Emf, ABlitPastItsBitmapRecordsOnlyTheBitmap)
{
    HDC screen = CreateIC(u"DISPLAY", nullptr, nullptr, nullptr);
    HDC src = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(screen, 10, 10);
    DeleteDC(screen);
    HGDIOBJ old = SelectObject(src, bm);
    RECT all{0, 0, 10, 10};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(src, &all, red);

    RECT frame{0, 0, W * 2540 / 96, H * 2540 / 96};
    HDC rec = CreateEnhMetaFile(nullptr, nullptr, &frame, nullptr);
    ASSERT_NE(rec, nullptr);
    // Two destination pixels a source pixel; the source asks for 4000 × 4000 pixels.
    ASSERT_TRUE(StretchBlt(rec, 10, 10, 8000, 8000, src, 0, 0, 4000, 4000, SRCCOPY));
    HENHMETAFILE emf = CloseEnhMetaFile(rec);
    ASSERT_NE(emf, nullptr);
    EXPECT_LT(GetEnhMetaFileBits(emf, 0, nullptr), 4096u);
    Target played;
    RECT target{0, 0, W, H};
    ASSERT_TRUE(PlayEnhMetaFile(played.dc, emf, &target));
    EXPECT_EQ(GetPixel(played.dc, 12, 12), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(played.dc, 28, 28), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(played.dc, 33, 33), RGB(255, 255, 255));
    DeleteEnhMetaFile(emf);
    SelectObject(src, old);
    DeleteObject(bm);
    DeleteObject(red);
    DeleteDC(src);
}
