/*
 * Checks image lists by drawing their images into a bitmap whose pixels can be read back, and by
 * calling them with bad sizes, bitmaps and handles. Target supplies that bitmap and its memory DC,
 * filled with a known colour, so a pixel left alone is recognisable. The last test does the same
 * for the CImageList wrapper, including a drag, whose state belongs to no single list and is
 * therefore reached through static calls.
 */
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/GdiObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// These are pixel values with red in the high colour byte. RGB() puts red in the low byte, so the
// two forms cannot be swapped: RGB(255, 0, 0) has the value of kBlue.
constexpr DWORD kRed = 0x00FF0000, kGreen = 0x0000FF00, kWhite = 0x00FFFFFF, kBlue = 0x000000FF;

// A 32-bit bitmap from rows of 0x00RRGGBB pixels.
HBITMAP makeBitmap(int w, int h, const std::vector<DWORD>& pixels)
{
    return CreateBitmap(w, h, 1, 32, pixels.data());
}

// A w x h target filled with `fill`, drawn into through a memory DC.
struct Target {
    Target(int w, int h, DWORD fill) : width(w)
    {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = w;
        // A negative height makes the bitmap top-down, so row 0 comes first in memory, as the
        // index in at() assumes.
        bmi.bmiHeader.biHeight = -h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        dib = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        for (int i = 0; i < w * h; ++i)
            bits[i] = fill;
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, dib);
    }
    ~Target()
    {
        // The old bitmap goes back first, because a bitmap cannot be deleted while it is selected
        // into a DC.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(dib);
    }
    // The top byte is not part of the colour and is masked off. With a width of 2, pixel (1, 0) is
    // bits[1].
    DWORD at(int x, int y) const { return bits[y * width + x] & 0xFFFFFF; }

    int width;
    HBITMAP dib = nullptr;
    DWORD* bits = nullptr;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
};

TEST(ImageList, BitmapIsCutIntoImagesAndTheMaskColourIsTransparent)
{
    HIMAGELIST list = ImageList_Create(2, 1, ILC_COLOR32 | ILC_MASK, 0, 2);
    ASSERT_NE(list, nullptr);
    HBITMAP strip = makeBitmap(4, 1, {kRed, kWhite, kGreen, kGreen});
    // The strip is 4 wide and an image 2, so each call adds two images, red/white and green/green,
    // and returns the index of the first: 0, then 2.
    EXPECT_EQ(ImageList_AddMasked(list, strip, RGB(255, 255, 255)), 0);
    EXPECT_EQ(ImageList_AddMasked(list, strip, RGB(255, 255, 255)), 2);
    EXPECT_EQ(ImageList_GetImageCount(list), 4);

    Target t(2, 1, kBlue);
    EXPECT_TRUE(ImageList_Draw(list, 0, t.dc, 0, 0, ILD_TRANSPARENT));
    EXPECT_EQ(t.at(0, 0), kRed);
    EXPECT_EQ(t.at(1, 0), kBlue); // the white pixel let the background through
    EXPECT_TRUE(ImageList_Draw(list, 1, t.dc, 0, 0, ILD_NORMAL));
    EXPECT_EQ(t.at(1, 0), kGreen);

    // A background colour fills behind a normal draw.
    ImageList_SetBkColor(list, RGB(0, 0, 0));
    Target t2(2, 1, kBlue);
    EXPECT_TRUE(ImageList_Draw(list, 0, t2.dc, 0, 0, ILD_NORMAL));
    // The transparent white pixel now shows the list's black background instead of the target's
    // blue.
    EXPECT_EQ(t2.at(1, 0), 0u);

    EXPECT_TRUE(ImageList_Remove(list, 0));
    EXPECT_EQ(ImageList_GetImageCount(list), 3);
    // Three images are left, at 0 to 2, so index 3 is out of range.
    EXPECT_FALSE(ImageList_Draw(list, 3, t.dc, 0, 0, ILD_NORMAL));
    // An index of -1 removes all images.
    EXPECT_TRUE(ImageList_Remove(list, -1));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    DeleteObject(strip);
    EXPECT_TRUE(ImageList_Destroy(list));
}

TEST(ImageList, BadHandlesAndBitmapsFail)
{
    EXPECT_EQ(ImageList_Create(0, 16, ILC_COLOR32, 0, 1), nullptr);
    EXPECT_EQ(ImageList_Create(16, 5000, ILC_COLOR32, 0, 1), nullptr);
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32, 0, 1);
    EXPECT_EQ(ImageList_Add(list, nullptr, nullptr), -1);
    EXPECT_TRUE(ImageList_Destroy(list));
    // The handle is dead now.
    HBITMAP bm = makeBitmap(16, 16, std::vector<DWORD>(256, kRed));
    EXPECT_EQ(ImageList_Add(list, bm, nullptr), -1);
    // A dead handle counts as an empty list, and destroying it again reports failure.
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    EXPECT_FALSE(ImageList_Destroy(list));
    int cx = 0, cy = 0;
    EXPECT_FALSE(ImageList_GetIconSize(list, &cx, &cy));
    DeleteObject(bm);
}

TEST(ImageList, WrapperAddsBitmapsAndTracksADrag)
{
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32, 0, 2));
    // A wrapper that already holds a list refuses to create another, so the first is not lost.
    EXPECT_FALSE(images.Create(16, 16, ILC_COLOR32, 0, 2));
    CBitmap item, selected;
    ASSERT_TRUE(item.CreateBitmap(16, 16, 1, 32, std::vector<DWORD>(256, kRed).data()));
    ASSERT_TRUE(selected.CreateBitmap(32, 16, 1, 32, std::vector<DWORD>(512, kGreen).data()));
    EXPECT_EQ(images.Add(&item, RGB(255, 255, 255)), 0);
    // This bitmap is 32 wide and makes two images, the first at index 1, which brings the count to
    // 3.
    EXPECT_EQ(images.Add(&selected, nullptr), 1);
    EXPECT_EQ(images.GetImageCount(), 3);
    EXPECT_EQ(images.Add(nullptr, RGB(0, 0, 0)), -1);

    // The hot spot may lie outside the image; it comes back unchanged below.
    EXPECT_TRUE(images.BeginDrag(1, CPoint(-20, -5)));
    EXPECT_TRUE(CImageList::DragEnter(nullptr, CPoint(100, 50)));
    EXPECT_TRUE(CImageList::DragMove(CPoint(110, 60)));
    POINT pos{}, hot{};
    HIMAGELIST drag = ImageList_GetDragImage(&pos, &hot);
    EXPECT_NE(drag, nullptr);
    // The drag uses a list of its own that holds just the dragged image.
    EXPECT_EQ(ImageList_GetImageCount(drag), 1);
    EXPECT_EQ(pos.x, 110);
    EXPECT_EQ(hot.x, -20);
    CImageList::DragLeave(nullptr);
    CImageList::EndDrag();
    EXPECT_EQ(ImageList_GetDragImage(nullptr, nullptr), nullptr);
    EXPECT_FALSE(CImageList::DragMove(CPoint(0, 0)));

    // After Detach the wrapper no longer owns the list, so the test destroys it.
    HIMAGELIST h = images.Detach();
    EXPECT_EQ(images.GetSafeHandle(), nullptr);
    EXPECT_TRUE(ImageList_Destroy(h));
}

} // namespace
