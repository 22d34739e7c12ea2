#include "platform/winmm/Vfw.h"

#include "platform/gdi/Gdi.h"

#include <mutex>
#include <set>

struct HDRAWDIB__ {
    int unused = 0;
};

namespace {

std::mutex g_lock;
std::set<HDRAWDIB>& handles()
{
    static std::set<HDRAWDIB> s;
    return s;
}

bool known(HDRAWDIB h)
{
    std::lock_guard g(g_lock);
    return handles().count(h) != 0;
}

} // namespace

HDRAWDIB DrawDibOpen()
{
    auto* h = new HDRAWDIB__;
    std::lock_guard g(g_lock);
    handles().insert(h);
    return h;
}

BOOL DrawDibClose(HDRAWDIB h)
{
    {
        std::lock_guard g(g_lock);
        if (!handles().erase(h))
            return FALSE;
    }
    delete h;
    return TRUE;
}

BOOL DrawDibDraw(HDRAWDIB h, HDC hdc, int xDst, int yDst, int dxDst, int dyDst, LPBITMAPINFOHEADER bi, LPVOID bits,
                 int xSrc, int ySrc, int dxSrc, int dySrc, UINT)
{
    if (!known(h) || !hdc || !bi || bi->biSize < sizeof(BITMAPINFOHEADER) || bi->biWidth <= 0 || bi->biHeight == 0)
        return FALSE;
    const int width = bi->biWidth;
    const int height = bi->biHeight < 0 ? -bi->biHeight : bi->biHeight;
    if (dxSrc < 0)
        dxSrc = width - xSrc;
    if (dySrc < 0)
        dySrc = height - ySrc;
    if (dxDst < 0)
        dxDst = dxSrc;
    if (dyDst < 0)
        dyDst = dySrc;
    if (xSrc < 0 || ySrc < 0 || dxSrc <= 0 || dySrc <= 0 || xSrc + dxSrc > width || ySrc + dySrc > height)
        return FALSE;
    if (!bits) {
        size_t colours = bi->biClrUsed;
        if (!colours && bi->biBitCount <= 8)
            colours = size_t(1) << bi->biBitCount;
        if (bi->biCompression == BI_BITFIELDS)
            colours = 3;
        bits = reinterpret_cast<BYTE*>(bi) + bi->biSize + colours * sizeof(RGBQUAD);
    }
    // Source rows count from the top here; a bottom-up DIB's stretch counts from the bottom.
    const int ySrcDib = bi->biHeight > 0 ? height - ySrc - dySrc : ySrc;
    return StretchDIBits(hdc, xDst, yDst, dxDst, dyDst, xSrc, ySrcDib, dxSrc, dySrc, bits,
                         reinterpret_cast<const BITMAPINFO*>(bi), DIB_RGB_COLORS, SRCCOPY) != 0;
}
