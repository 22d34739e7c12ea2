/*
 * Checks pictures made from bitmaps and metafiles, and pictures loaded from streams, by measuring
 * them, drawing them and reading pixels back. Sizes are compared in hundredths of a millimetre,
 * and ownership is checked by asking GDI whether a handle is still alive after the picture is
 * released. Bitmap, BmpFile and StreamOf build the input: a marked bitmap, the bytes of a small
 * .bmp file, and a stream rewound to its start. Refused input is covered as well, with both the
 * result code and the output pointer looked at.
 */
#include "platform/com/OleCtl.h"

#include "platform/com/StgApi.h"
#include "platform/gdi/Gdi.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Draws a 32-bit bitmap of one colour with a yellow corner pixel that tells top from bottom and
// left from right. The caller owns the handle and must delete it or pass it on.
HBITMAP Bitmap(int w, int h, COLORREF color)
{
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // A negative height orders the rows from the top down.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bm);
    RECT all{0, 0, w, h};
    HBRUSH b = CreateSolidBrush(color);
    FillRect(dc, &all, b);
    DeleteObject(b);
    SetPixel(dc, 0, 0, RGB(255, 255, 0)); // marks the top-left corner
    // The bitmap has to leave this DC before it is returned: GDI allows a bitmap in one DC at a
    // time, and the tests select it into another.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bm;
}

TEST(OlePicture, BitmapPictureRendersUpright)
{
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.picType = PICTYPE_BITMAP;
    desc.bmp.hbitmap = Bitmap(8, 4, RGB(0, 0, 255));
    IPicture* pic = nullptr;
    // TRUE hands the bitmap over, so from here on the test must not delete it.
    ASSERT_EQ(OleCreatePictureIndirect(&desc, IID_IPicture, TRUE, reinterpret_cast<void**>(&pic)), S_OK);
    SHORT type = 0;
    pic->get_Type(&type);
    EXPECT_EQ(type, PICTYPE_BITMAP);
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    pic->get_Width(&w);
    pic->get_Height(&h);
    // 8 * 2540 / 96 = 211.67, rounded to 212; the height gives 4 * 2540 / 96 = 105.83, rounded to
    // 106.
    EXPECT_EQ(w, 212); // 8 pixels at 96 dpi
    EXPECT_EQ(h, 106);
    OLE_HANDLE handle = 0;
    pic->get_Handle(&handle);
    EXPECT_EQ(handle, OLE_HANDLE(desc.bmp.hbitmap));

    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP target = Bitmap(16, 8, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(dc, target);
    // The whole picture, upright: source origin at its bottom, negative height.
    ASSERT_EQ(pic->Render(dc, 0, 0, 16, 8, 0, h, w, -h, nullptr), S_OK);
    // The 8 x 4 picture is drawn at twice its size, so its yellow pixel covers (0,0) to (1,1).
    // Drawn upside down, it would land in the bottom rows.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 0));
    EXPECT_EQ(GetPixel(dc, 10, 6), RGB(0, 0, 255));
    EXPECT_EQ(pic->Render(nullptr, 0, 0, 1, 1, 0, h, w, -h, nullptr), E_INVALIDARG);
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
    pic->Release(); // owns the bitmap: deleted now
    // GetObjectType answers 0 for a handle that no longer exists.
    EXPECT_EQ(GetObjectType(desc.bmp.hbitmap), 0u);
}

TEST(OlePicture, MetafilePictureAndBadDescriptions)
{
    // The frame of an enhanced metafile is already in hundredths of a millimetre, so the picture's
    // width is 1000 with no conversion through pixels.
    RECT frame{0, 0, 1000, 500};
    HDC rec = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    Rectangle(rec, 0, 0, 10, 10);
    HENHMETAFILE emf = CloseEnhMetaFile(rec);
    PICTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    desc.picType = PICTYPE_ENHMETAFILE;
    desc.emf.hemf = emf;
    IPicture* pic = nullptr;
    ASSERT_EQ(OleCreatePictureIndirect(&desc, IID_IPicture, FALSE, reinterpret_cast<void**>(&pic)), S_OK);
    OLE_XSIZE_HIMETRIC w = 0;
    pic->get_Width(&w);
    EXPECT_EQ(w, 1000);
    DWORD attr = 0;
    pic->get_Attributes(&attr);
    EXPECT_EQ(attr, DWORD(PICTURE_SCALABLE | PICTURE_TRANSPARENT));
    pic->Release();
    EXPECT_TRUE(DeleteEnhMetaFile(emf)); // not owned: still the caller's

    desc.cbSizeofstruct = 3;
    EXPECT_EQ(OleCreatePictureIndirect(&desc, IID_IPicture, TRUE, reinterpret_cast<void**>(&pic)), E_INVALIDARG);
    desc.cbSizeofstruct = sizeof desc;
    desc.picType = PICTYPE_BITMAP;
    // The description is well formed here and the handle is not a bitmap, so it is the handle that
    // gets refused.
    desc.bmp.hbitmap = reinterpret_cast<HBITMAP>(0x1234);
    EXPECT_EQ(OleCreatePictureIndirect(&desc, IID_IPicture, TRUE, reinterpret_cast<void**>(&pic)), E_INVALIDARG);
    desc.picType = PICTYPE_ICON;
    EXPECT_EQ(OleCreatePictureIndirect(&desc, IID_IPicture, TRUE, reinterpret_cast<void**>(&pic)), E_NOTIMPL);
    // A refused interface leaves the caller its bitmap.
    desc.picType = PICTYPE_BITMAP;
    desc.bmp.hbitmap = Bitmap(2, 2, RGB(0, 0, 0));
    EXPECT_EQ(OleCreatePictureIndirect(&desc, IID_IStream, TRUE, reinterpret_cast<void**>(&pic)), E_NOINTERFACE);
    EXPECT_EQ(GetObjectType(desc.bmp.hbitmap), DWORD(OBJ_BITMAP));
    DeleteObject(desc.bmp.hbitmap);
    // No description: an empty picture.
    ASSERT_EQ(OleCreatePictureIndirect(nullptr, IID_IPicture, FALSE, reinterpret_cast<void**>(&pic)), S_OK);
    // Starts at -1 because PICTYPE_NONE is 0 and a zero start would hide a type that was never
    // written.
    SHORT type = -1;
    pic->get_Type(&type);
    EXPECT_EQ(type, PICTYPE_NONE);
    pic->Release();
}

// A 3 x 2 24-bit .bmp file with a gap of 2 bytes before its bits: red bottom row, blue top row.
std::vector<BYTE> BmpFile()
{
    // 14 bytes of file header, 40 of info header, the gap and two rows: 80 bytes, all zero until
    // set below.
    std::vector<BYTE> f(14 + 40 + 2 + 2 * 12); // rows of 3 pixels padded to 12 bytes
    // Goes through memcpy because the fields sit at offsets such as 2 and 18, which are not
    // aligned for a 32-bit access.
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, uint32_t(f.size()));
    // The file header gives the start of the bits as 56, which is how a reader knows to skip the
    // gap instead of taking the bits to follow the headers at 54.
    put32(10, 14 + 40 + 2);
    put32(14, 40);
    put32(18, 3);
    // A positive height means the rows are stored from the bottom up.
    put32(22, 2);
    f[26] = 1;
    f[28] = 24;
    for (int x = 0; x < 3; ++x) {
        f[56 + 3 * x + 2] = 255; // bottom row red (blue, green, red order)
        f[68 + 3 * x] = 255;     // top row blue
    }
    return f;
}

// Returns null if no stream could be made, otherwise one reference for the caller. Writing leaves
// the position at the end, so the stream is rewound for the loader, which reads from the current
// position.
IStream* StreamOf(const std::vector<BYTE>& bytes)
{
    IStream* s = nullptr;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &s)))
        return nullptr;
    ULONG written = 0;
    s->Write(bytes.data(), ULONG(bytes.size()), &written);
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    return s;
}

TEST(OlePicture, LoadPictureReadsBitmapAndMetafileFilesAndRefusesTheRest)
{
    IStream* s = StreamOf(BmpFile());
    ASSERT_NE(s, nullptr);
    IPicture* pic = nullptr;
    ASSERT_EQ(OleLoadPicture(s, 0, FALSE, IID_IPicture, reinterpret_cast<void**>(&pic)), S_OK);
    // The picture is used after its stream is gone, so it must hold the loaded bits itself.
    s->Release();
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    pic->get_Width(&w);
    pic->get_Height(&h);
    // 3 * 2540 / 96 = 79.4 gives 79, and 2 * 2540 / 96 = 52.9 gives 53.
    EXPECT_EQ(w, 79); // 3 pixels at 96 dpi
    EXPECT_EQ(h, 53);
    OLE_HANDLE handle = 0;
    pic->get_Handle(&handle);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, HBITMAP(handle));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 255)); // bottom-up rows: the second stored row is on top
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 0, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    pic->Release();

    RECT frame{0, 0, 2000, 1000};
    HDC rec = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    Rectangle(rec, 0, 0, 10, 10);
    HENHMETAFILE emf = CloseEnhMetaFile(rec);
    // Called with no buffer, GetEnhMetaFileBits returns the size needed; the second call fills the
    // vector.
    std::vector<BYTE> emfBytes(GetEnhMetaFileBits(emf, 0, nullptr));
    GetEnhMetaFileBits(emf, UINT(emfBytes.size()), emfBytes.data());
    DeleteEnhMetaFile(emf);
    s = StreamOf(emfBytes);
    ASSERT_EQ(OleLoadPicture(s, LONG(emfBytes.size()), FALSE, IID_IPicture, reinterpret_cast<void**>(&pic)), S_OK);
    s->Release();
    SHORT type = 0;
    pic->get_Type(&type);
    EXPECT_EQ(type, PICTYPE_ENHMETAFILE);
    pic->get_Width(&w);
    EXPECT_EQ(w, 2000);
    pic->Release();

    // Damaged, foreign and short files, and a size the stream does not hold.
    std::vector<BYTE> bits = BmpFile();
    // 75 of 80 bytes remain. The last row's pixels end at byte 76, so the cut takes pixel data and
    // not just row padding.
    std::vector<BYTE> truncated(bits.begin(), bits.end() - 5);
    std::vector<BYTE> insideTable = bits;
    // 20 lies below 54, the end of both headers.
    insideTable[10] = 20; // bits said to start inside the header
    std::vector<BYTE> png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    for (const auto& bad : {truncated, insideTable, png, std::vector<BYTE>{}}) {
        s = StreamOf(bad);
        // A pointer that is not null beforehand, so that null afterwards shows the failing call
        // cleared it.
        pic = reinterpret_cast<IPicture*>(0x1);
        EXPECT_EQ(OleLoadPicture(s, 0, FALSE, IID_IPicture, reinterpret_cast<void**>(&pic)), CTL_E_INVALIDPICTURE);
        EXPECT_EQ(pic, nullptr);
        s->Release();
    }
    s = StreamOf(bits);
    // Asks for 81 bytes of a stream that holds 80. The file itself is good, so the refusal comes
    // from the size alone.
    EXPECT_EQ(OleLoadPicture(s, LONG(bits.size() + 1), FALSE, IID_IPicture, reinterpret_cast<void**>(&pic)),
              CTL_E_INVALIDPICTURE);
    s->Release();
}

} // namespace
