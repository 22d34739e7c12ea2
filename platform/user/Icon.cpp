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

HICON qvuser::iconFromPixels(int cx, int cy, std::vector<DWORD> pixels, bool shared)
{
    std::lock_guard lock(g_mutex);
    auto h = reinterpret_cast<HICON>(g_next);
    g_next += 4;
    g_icons[h] = Icon{cx, cy, std::move(pixels), shared};
    return h;
}

BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon)
{
    Icon icon;
    {
        std::lock_guard lock(g_mutex);
        auto it = g_icons.find(hIcon);
        if (!hDC || it == g_icons.end())
            return FALSE;
        icon = it->second;
    }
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
    HDC src = CreateCompatibleDC(hDC);
    HGDIOBJ old = SelectObject(src, dib);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const BOOL ok = AlphaBlend(hDC, X, Y, icon.cx, icon.cy, src, 0, 0, icon.cx, icon.cy, blend);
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

BOOL DestroyIcon(HICON hIcon)
{
    if (!hIcon)
        return FALSE;
    std::lock_guard lock(g_mutex);
    if (auto it = g_icons.find(hIcon); it != g_icons.end() && !it->second.shared)
        g_icons.erase(it);
    return TRUE;
}
