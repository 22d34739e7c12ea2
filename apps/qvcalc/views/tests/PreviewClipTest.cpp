// Clipping a print-preview DC to a rectangle in printer pixels: the clip lands where the preview
// shows those printer pixels, and the DC's mapping stays as it was.
#include "apps/qvcalc/views/HeaderFooter.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/PreviewDC.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Measures a clip by its effect instead of asking the DC for it: a white 400 by 400 bitmap is
// filled with black through whatever clip is set, and the bounds of the black pixels are the
// clip's device rectangle. Both tests set up a mapping, take a Mapping snapshot, call
// IntersectPreviewClipRect, compare a second snapshot with the first and only then call Painted.
// The struct owns its DC and bitmap, so it must outlive any CPreviewDC or CDC that draws on them.
struct Bitmap {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = nullptr;
    HGDIOBJ old = nullptr;
    Bitmap()
    {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = 400;
        bi.bmiHeader.biHeight = -400;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bm = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bm);
        const RECT all{0, 0, 400, 400};
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(dc, &all, white);
        DeleteObject(white);
    }
    ~Bitmap()
    {
        // The old bitmap goes back first, because GDI does not delete a bitmap that is still
        // selected into a DC.
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    // Fills everything the clip lets through, then answers the painted pixels' bounds.
    RECT Painted() const
    {
        // These are logical units, so the rectangle must cover the bitmap under either test's
        // mapping; at half a pixel a unit it still reaches 50000 pixels each way.
        const RECT huge{-100000, -100000, 100000, 100000};
        HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
        FillRect(dc, &huge, black);
        DeleteObject(black);
        // Pixels are read in device units.
        const int saved = SaveDC(dc);
        SetMapMode(dc, MM_TEXT);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SetViewportOrgEx(dc, 0, 0, nullptr);
        // Inverted start values: if nothing was painted they come back unchanged and match no
        // expected rectangle. Right and bottom are exclusive, hence the + 1 below.
        RECT r{400, 400, -1, -1};
        // GetPixel answers CLR_INVALID outside the clip; masked to 24 bits that equals white, so
        // such pixels are not counted.
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 400; ++x)
                if ((GetPixel(dc, x, y) & 0xFFFFFF) == 0) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        RestoreDC(dc, saved);
        return r;
    }
};

struct Mapping {
    int mode;
    SIZE wext, vext;
    POINT worg, vorg;
    explicit Mapping(HDC dc) : mode(GetMapMode(dc)), wext{}, vext{}, worg{}, vorg{}
    {
        GetWindowExtEx(dc, &wext);
        GetViewportExtEx(dc, &vext);
        GetWindowOrgEx(dc, &worg);
        GetViewportOrgEx(dc, &vorg);
    }
    bool operator==(const Mapping& o) const
    {
        return mode == o.mode && wext.cx == o.wext.cx && wext.cy == o.wext.cy && vext.cx == o.vext.cx &&
               vext.cy == o.vext.cy && worg.x == o.worg.x && worg.y == o.worg.y && vorg.x == o.vorg.x &&
               vorg.y == o.vorg.y;
    }
};

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(PreviewClip, APrinterRectangleClipsWhereThePreviewShowsIt)
{
    HDC printer = CreateDCW(u"winspool", u"PDF Printer", nullptr, nullptr);
    ASSERT_NE(printer, nullptr);
    const int dpi = GetDeviceCaps(printer, LOGPIXELSX);
    // One dpi value serves both axes in the viewport extent and the rectangle below.
    ASSERT_EQ(dpi, GetDeviceCaps(printer, LOGPIXELSY));
    Bitmap screen;
    {
        CPreviewDC preview;
        preview.SetAttribDC(printer);
        preview.SetOutputDC(screen.dc);
        preview.SetScaleRatio(1, 2);
        preview.SetTopLeftOffset(CSize(10, 20));
        // The grid's printing mapping: 1/96 inch logical units on the printer.
        preview.SetMapMode(MM_ANISOTROPIC);
        preview.SetWindowExt(96, 96);
        preview.SetViewportExt(dpi, dpi);
        // An origin other than zero would shift the clip if the printer pixels were taken as
        // logical units.
        preview.SetWindowOrg(5, 7);
        // Taken after the whole preview set-up, so that a difference can come only from the
        // clipping call.
        const Mapping out(screen.dc), attrib(printer);

        // One inch in from the page's corner, one inch wide and two high: at 96 dpi and half
        // size that is 48 screen pixels in, 48 wide and 96 high, from the page at (10, 20).
        IntersectPreviewClipRect(RECT{dpi, dpi, 2 * dpi, 3 * dpi}, &preview);
        EXPECT_TRUE(Mapping(screen.dc) == out);
        EXPECT_TRUE(Mapping(printer) == attrib);
        const RECT painted = screen.Painted();
        EXPECT_TRUE(Same(painted, RECT{58, 68, 106, 164}))
            << painted.left << "," << painted.top << "," << painted.right << "," << painted.bottom;
    }
    DeleteDC(printer);
}

TEST(PreviewClip, AnotherDCIsClippedInItsOwnPixelsWhateverItsMapping)
{
    Bitmap bitmap;
    SetMapMode(bitmap.dc, MM_ANISOTROPIC);
    SetWindowExtEx(bitmap.dc, 1, 1, nullptr);
    SetViewportExtEx(bitmap.dc, 2, 2, nullptr);
    // Taken as logical units, the rectangle below would land at 230, 140, 330, 200 (100 * 2 + 30
    // and so on) instead of at its own numbers.
    SetViewportOrgEx(bitmap.dc, 30, 40, nullptr);
    const Mapping before(bitmap.dc);
    CDC dc;
    dc.m_hDC = dc.m_hAttribDC = bitmap.dc;
    IntersectPreviewClipRect(RECT{100, 50, 150, 80}, &dc);
    // Detached by hand, since the CDC destructor deletes a handle it still holds and this one
    // belongs to the bitmap.
    dc.m_hDC = dc.m_hAttribDC = nullptr;
    EXPECT_TRUE(Mapping(bitmap.dc) == before);
    const RECT painted = bitmap.Painted();
    EXPECT_TRUE(Same(painted, RECT{100, 50, 150, 80}))
        << painted.left << "," << painted.top << "," << painted.right << "," << painted.bottom;
}

} // namespace
