/*
 * Checks that surfaces made through COM keep their size limits, pixels and file formats. The tests
 * draw through a surface's DC with plain GDI calls or let the surface clear, recolour, stretch or
 * save itself, then read the outcome back with GetPixel, from the locked DIB or by decoding the
 * saved file. A Canvas holds a surface together with its DC for the length of a test, and the
 * result codes are checked as closely as the pixels.
 */
#include "TestUtil.h"

using namespace gfx_test;

namespace {

class Surface : public ServerTest {};

TEST_F(Surface, CreationSizesAndClearing)
{
    auto s = Create<ISurface>(CLSID_QVSurface);
    EXPECT_EQ(s->CreateSurface32(-1, 10), E_INVALIDARG);
    EXPECT_EQ(s->CreateSurface32(10, -5), E_INVALIDARG);
    // 2^20 by 2^20 pixels at 4 bytes each come to 2^42 bytes, so this size has to fail for want of
    // memory and not as a bad argument.
    EXPECT_EQ(s->CreateSurface32(1 << 20, 1 << 20), E_OUTOFMEMORY);
    ASSERT_EQ(s->CreateSurface32(30, 20), S_OK);
    LONG w = 0, h = 0;
    s->Width(&w);
    s->Height(&h);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 20);
    HDC dc = nullptr;
    ASSERT_EQ(s->GetDC(&dc), S_OK);
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 255, 255));
    EXPECT_EQ(s->ClearSurface(RGB(10, 20, 30)), S_OK);
    // The last pixel of a 30 by 20 surface, so the clearing must reach the far corner.
    EXPECT_EQ(GetPixel(dc, 29, 19), RGB(10, 20, 30));
    EXPECT_EQ(s->ReleaseDC(dc), S_OK);
    EXPECT_EQ(s->ReleaseDC(reinterpret_cast<HDC>(0x1234)), E_INVALIDARG);
    // An empty surface has nothing to copy.
    ASSERT_EQ(s->CreateSurface32(0, 0), S_OK);
    EXPECT_EQ(s->StretchDIBits(dc, 0, 0, 1, 1, 0, 0, -1, -1), S_FALSE);
}

TEST_F(Surface, ReplaceColourAndWholeSurfaceCopies)
{
    Canvas src(Create<ISurface>(CLSID_QVSurface), 4, 2);
    src.surface->ClearSurface(RGB(255, 0, 0));
    // FillRect leaves out the right and bottom edges: columns 0 and 1 turn green, 2 and 3 stay
    // red.
    RECT left{0, 0, 2, 2};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(src.dc, &left, green);
    DeleteObject(green);
    ASSERT_EQ(src.surface->ReplaceColor(0xFF0000, 0x0000FF), S_OK); // red to blue, as 0x00RRGGBB
    EXPECT_EQ(src.at(3, 1), RGB(0, 0, 255));
    EXPECT_EQ(src.at(0, 0), RGB(0, 255, 0));

    Canvas dst(Create<ISurface>(CLSID_QVSurface), 8, 4);
    ASSERT_EQ(src.surface->StretchDIBits(dst.dc, 0, 0, 8, 4, 0, 0, -1, -1), S_OK);
    // The 4 by 2 source is doubled, so target column 1 comes from source column 0 (green) and
    // column 6 from column 3 (blue).
    EXPECT_EQ(dst.at(1, 1), RGB(0, 255, 0));
    EXPECT_EQ(dst.at(6, 3), RGB(0, 0, 255));
    // A part of the source, counted from the top.
    ASSERT_EQ(src.surface->StretchDIBits(dst.dc, 0, 0, 8, 4, 2, 0, 2, 2), S_OK);
    EXPECT_EQ(dst.at(1, 1), RGB(0, 0, 255));
    ASSERT_EQ(src.surface->StretchBlt(dst.dc, 0, 0, 4, 2, 0, 0, -1, -1, NOTSRCCOPY, COLORONCOLOR), S_OK);
    // Source pixel (0, 0) is green, and (0, 255, 0) inverted is (255, 0, 255).
    EXPECT_EQ(dst.at(0, 0), RGB(255, 0, 255));
    // One surface stretched into another.
    ASSERT_EQ(dst.surface->Stretch(src.surface, 0, 0, 8, 4, 0, 0, -1, -1), S_OK);
    EXPECT_EQ(dst.at(7, 3), RGB(0, 0, 255));
    EXPECT_EQ(dst.surface->Stretch(nullptr, 0, 0, 1, 1, 0, 0, 1, 1), E_INVALIDARG);
}

TEST_F(Surface, LockedBitsAreAPackedBottomUpDib)
{
    Canvas c(Create<ISurface>(CLSID_QVSurface), 3, 2);
    SetPixel(c.dc, 0, 0, RGB(1, 2, 3));
    BYTE* dib = nullptr;
    ASSERT_EQ(c.surface->LockBits(&dib), S_OK);
    BITMAPINFOHEADER h;
    std::memcpy(&h, dib, sizeof h);
    EXPECT_EQ(h.biWidth, 3);
    EXPECT_EQ(h.biHeight, 2);
    EXPECT_EQ(h.biBitCount, 32);
    auto* px = reinterpret_cast<uint32_t*>(dib + sizeof h);
    // Rows of three 32-bit pixels need no padding, so index 3 starts the second stored row. The
    // mask drops the top byte, which is no part of the colour.
    EXPECT_EQ(px[3] & 0xFFFFFF, 0x010203u); // the top row is the last one
    px[0] = 0x00ABCDEF;                     // bottom left
    ASSERT_EQ(c.surface->UnlockBits(), S_OK);
    EXPECT_EQ(c.at(0, 1), RGB(0xAB, 0xCD, 0xEF));
    EXPECT_EQ(c.surface->UnlockBits(), S_FALSE);
}

TEST_F(Surface, SaveFileFollowsTheExtensionAndReplacesAtomically)
{
    auto dir = MakeTempDir("surface");
    Canvas c(Create<ISurface>(CLSID_QVSurface), 6, 5);
    c.surface->ClearSurface(RGB(200, 100, 50));
    for (const char* name : {"a.png", "a.bmp", "a.jpg", "a.emf"}) {
        std::u16string file = U16((dir / name).string());
        ASSERT_EQ(c.surface->SaveFile(CComBSTR(file.c_str())), S_OK) << name;
        auto pic = qvgfx::Picture::decode(ReadFile(dir / name), file);
        ASSERT_TRUE(pic) << name;
        EXPECT_EQ(pic->type(), qvgfx::TypeForExtension(file));
        EXPECT_EQ(pic->width(), 6);
    }
    EXPECT_EQ(c.surface->SaveFile(CComBSTR(u"/tmp/x.unknown")), E_INVALIDARG);
    EXPECT_EQ(c.surface->SaveFile(CComBSTR(U16((dir / "b.gif").string()).c_str())), E_FAIL);
    // A failed rename leaves the old file as it was and no temporary file behind.
    std::vector<uint8_t> before = ReadFile(dir / "a.png");
    // Black differs from the saved picture, so a file that was replaced after all would fail the
    // comparison with its old bytes.
    c.surface->ClearSurface(RGB(0, 0, 0));
    qvgfx::SetFailRenameForTesting(true);
    EXPECT_EQ(c.surface->SaveFile(CComBSTR(U16((dir / "a.png").string()).c_str())), STG_E_WRITEFAULT);
    qvgfx::SetFailRenameForTesting(false);
    EXPECT_EQ(ReadFile(dir / "a.png"), before);
    // Just the four pictures of the loop: the GIF that failed and the failed rename must add no
    // entry.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 4);
    if (::access("/usr/bin/identify", X_OK) == 0) {
        std::string cmd = "/usr/bin/identify " + (dir / "a.png").string() + " " + (dir / "a.jpg").string() + " " +
                          (dir / "a.bmp").string() + " >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
