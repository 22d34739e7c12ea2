// Icons made from bitmaps or loaded from resources: each holds premultiplied BGRA pixels,
// top-down. Handles are ids checked against the live icons, so a destroyed or foreign handle is
// never followed.
#include "platform/user/UserResource.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/internal/UserState.h"
#include "platform/win/LastError.h"
#include "platform/win/WinError.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace {

struct Icon {
    int cx = 0, cy = 0;
    std::vector<DWORD> pixels;
    bool shared = false; // loaded for everyone who asks (LoadIcon): DestroyIcon leaves it
    qvuser::IconOrigin origin; // the resource it was loaded from, if any
};

// Far above the loaded icons' handles and the system icons'.
constexpr ULONG_PTR kFirstHandle = 0x7F000000;

std::mutex g_mutex;
std::map<HICON, Icon> g_icons;
ULONG_PTR g_next = kFirstHandle;

// The bitmap as top-down 32-bit rows; false for a bad bitmap.
bool ReadRows(HBITMAP hbm, int& width, int& height, std::vector<DWORD>& out)
{
    BITMAP bm{};
    if (!hbm || GetObjectW(hbm, sizeof bm, &bm) != int(sizeof bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0 ||
        bm.bmWidth > 1024 || bm.bmHeight > 1024)
        return false;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = bm.bmWidth;
    bmi.bmiHeader.biHeight = -bm.bmHeight;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    out.assign(size_t(bm.bmWidth) * size_t(bm.bmHeight), 0);
    HDC dc = CreateCompatibleDC(nullptr);
    const int lines = GetDIBits(dc, hbm, 0, UINT(bm.bmHeight), out.data(), &bmi, DIB_RGB_COLORS);
    DeleteDC(dc);
    width = bm.bmWidth;
    height = bm.bmHeight;
    return lines > 0;
}

} // namespace

HICON CreateIconIndirect(PICONINFO info)
{
    Icon icon;
    std::vector<DWORD> mask;
    int mw = 0, mh = 0;
    if (!info || !info->hbmMask || !info->hbmColor || !ReadRows(info->hbmColor, icon.cx, icon.cy, icon.pixels) ||
        !ReadRows(info->hbmMask, mw, mh, mask)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool alpha = std::any_of(icon.pixels.begin(), icon.pixels.end(), [](DWORD p) { return (p >> 24) != 0; });
    for (int y = 0; y < icon.cy; ++y)
        for (int x = 0; x < icon.cx; ++x) {
            DWORD& p = icon.pixels[size_t(y) * size_t(icon.cx) + size_t(x)];
            DWORD a = alpha ? p >> 24 : 255;
            if (!alpha && x < mw && y < mh && (mask[size_t(y) * size_t(mw) + size_t(x)] & 0xFFFFFF) != 0)
                a = 0;
            const DWORD r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
            p = a << 24 | r << 16 | g << 8 | b;
        }
    return qvuser::iconFromPixels(icon.cx, icon.cy, std::move(icon.pixels), false);
}

HICON qvuser::iconFromPixels(int cx, int cy, std::vector<DWORD> pixels, bool shared, IconOrigin origin)
{
    std::lock_guard lock(g_mutex);
    auto h = reinterpret_cast<HICON>(g_next);
    g_next += 4;
    g_icons[h] = Icon{cx, cy, std::move(pixels), shared, std::move(origin)};
    return h;
}

bool qvuser::iconOrigin(HICON hIcon, IconOrigin& origin)
{
    std::lock_guard lock(g_mutex);
    auto it = g_icons.find(hIcon);
    if (it == g_icons.end() || !it->second.origin.module)
        return false;
    origin = it->second.origin;
    return true;
}

BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon) { return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL); }

BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT, HBRUSH, UINT diFlags)
{
    Icon icon;
    {
        std::lock_guard lock(g_mutex);
        auto it = g_icons.find(hIcon);
        if (!hdc || it == g_icons.end())
            return FALSE;
        icon = it->second;
    }
    if ((diFlags & DI_NORMAL) == 0)
        return TRUE;
    const int metric = (diFlags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : 0;
    const int cx = cxWidth > 0 ? cxWidth : metric ? metric : icon.cx;
    const int cy = cyWidth > 0 ? cyWidth : metric ? GetSystemMetrics(SM_CYICON) : icon.cy;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = icon.cx;
    bmi.bmiHeader.biHeight = -icon.cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib || !bits) {
        if (dib)
            DeleteObject(dib);
        return FALSE;
    }
    std::copy(icon.pixels.begin(), icon.pixels.end(), static_cast<DWORD*>(bits));
    HDC src = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(src, dib);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const BOOL ok = AlphaBlend(hdc, xLeft, yTop, cx, cy, src, 0, 0, icon.cx, icon.cy, blend);
    SelectObject(src, old);
    DeleteDC(src);
    DeleteObject(dib);
    return ok;
}

bool qvuser::iconPixels(HICON hIcon, int& cx, int& cy, std::vector<DWORD>& pixels)
{
    std::lock_guard lock(g_mutex);
    auto it = g_icons.find(hIcon);
    if (it == g_icons.end())
        return false;
    cx = it->second.cx;
    cy = it->second.cy;
    pixels = it->second.pixels;
    return true;
}

BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo)
{
    int cx = 0, cy = 0;
    std::vector<DWORD> pixels;
    if (!piconinfo || !qvuser::iconPixels(hIcon, cx, cy, pixels)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = cx;
    bmi.bmiHeader.biHeight = -cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The mask: one bit a pixel, rows of whole WORDs, set where the icon is transparent.
    const size_t stride = (size_t(cx) + 15) / 16 * 2;
    std::vector<BYTE> mask(stride * size_t(cy), 0);
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x)
            if ((pixels[size_t(y) * size_t(cx) + size_t(x)] >> 24) == 0)
                mask[size_t(y) * stride + size_t(x) / 8] |= BYTE(0x80 >> (x % 8));
    HBITMAP monochrome = CreateBitmap(cx, cy, 1, 1, mask.data());
    if (!colour || !bits || !monochrome) {
        if (colour)
            DeleteObject(colour);
        if (monochrome)
            DeleteObject(monochrome);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    // The colour bitmap holds straight colours with their alpha, as CreateIconIndirect takes them.
    auto* out = static_cast<DWORD*>(bits);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const DWORD p = pixels[i], a = p >> 24;
        auto straight = [a](DWORD v) { return a ? std::min<DWORD>(255, v * 255 / a) : 0; };
        out[i] = a << 24 | straight((p >> 16) & 0xFF) << 16 | straight((p >> 8) & 0xFF) << 8 | straight(p & 0xFF);
    }
    *piconinfo = ICONINFO{TRUE, DWORD(cx / 2), DWORD(cy / 2), monochrome, colour};
    return TRUE;
}

BOOL DestroyIcon(HICON hIcon)
{
    if (!hIcon)
        return FALSE;
    std::lock_guard lock(g_mutex);
    if (auto it = g_icons.find(hIcon); it != g_icons.end() && !it->second.shared)
        g_icons.erase(it);
    return TRUE;
}
