// Icons made from bitmaps or loaded from resources, and the system icons: each holds
// premultiplied BGRA pixels, top-down. Handles are ids checked against the live icons, so a destroyed or foreign handle is
// never followed.
#include "platform/user/UserResource.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/internal/UserState.h"
#include "platform/win/LastError.h"
#include "platform/win/WinError.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Keeps a process-wide table from icon handles to premultiplied pixels, and converts between that
// form and GDI bitmaps. Icons enter through CreateIconIndirect or iconFromPixels, while a system
// icon is drawn and entered by makeSystemIcon when DrawIconEx or iconPixels first meets its
// handle. GetIconInfo works from the copy that iconPixels makes. The table and the handle counter
// are shared between threads under g_mutex, which is not recursive, so makeSystemIcon has to run
// before its caller takes the lock. Bitmap work and blending use copies, after the lock is
// released.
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
// Guarded by g_mutex like the table. It moves on by 4 for each icon and never goes back, so a
// destroyed icon's handle is not given out again.
ULONG_PTR g_next = kFirstHandle;

// The bitmap as top-down 32-bit rows; false for a bad bitmap.
bool ReadRows(HBITMAP hbm, int& width, int& height, std::vector<DWORD>& out)
{
    BITMAP bm{};
    // The side limit of 1024 bounds the buffer below at 4 MiB and keeps the size arithmetic far
    // from overflow.
    if (!hbm || GetObjectW(hbm, sizeof bm, &bm) != int(sizeof bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0 ||
        bm.bmWidth > 1024 || bm.bmHeight > 1024)
        return false;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = bm.bmWidth;
    // A negative height asks for top-down rows, so pixel (x, y) is at y * width + x. At 32 bits a
    // pixel the rows have no padding.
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

// The pictures of the system icons (the handles LoadIcon gives for IDI_*), SM_CXICON pixels a
// side, drawn in a unit square: shapes are tested at 4 x 4 points a pixel and laid over each other.
class SystemPicture {
public:
    explicit SystemPicture(int side) : m_side(side), m_pixels(size_t(side) * size_t(side), 0) {}
    // Shapes are laid down in call order, a later one covering an earlier one. `inside` gets a
    // point of the unit square, so the same shape serves for any side.
    template <class Inside>
    void paint(Inside inside, DWORD rgb)
    {
        for (int y = 0; y < m_side; ++y)
            for (int x = 0; x < m_side; ++x) {
                // Counts how many of the pixel's 16 sample points fall in the shape; the share
                // becomes its coverage, which smooths the edges.
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        hits += inside((x + (sx + 0.5) / 4) / m_side, (y + (sy + 0.5) / 4) / m_side) ? 1 : 0;
                if (!hits)
                    continue;
                // Over what lies beneath, premultiplied.
                DWORD& p = m_pixels[size_t(y) * size_t(m_side) + size_t(x)];
                // Half coverage, 8 hits, gives a = 127 and keep = 128. Over an opaque white pixel
                // a white shape then yields 127 + 255 * 128 / 255 = 255, so opaque stays opaque.
                const DWORD a = DWORD(hits * 255 / 16), keep = 255 - a;
                const DWORD source = a << 24 | (((rgb >> 16) & 0xFF) * a / 255) << 16 |
                                     (((rgb >> 8) & 0xFF) * a / 255) << 8 | ((rgb & 0xFF) * a / 255);
                DWORD out = 0;
                // Alpha goes through the same sum as the colours, which works because both layers
                // are premultiplied.
                for (int shift = 0; shift < 32; shift += 8)
                    out |= std::min<DWORD>(255, ((source >> shift) & 0xFF) + ((p >> shift) & 0xFF) * keep / 255)
                           << shift;
                p = out;
            }
    }
    // Moves the pixels out and leaves the picture empty, so it has to be the last call.
    std::vector<DWORD> take() { return std::move(m_pixels); }

private:
    int m_side;
    std::vector<DWORD> m_pixels;
};

bool disc(double u, double v, double cx, double cy, double r) { return (u - cx) * (u - cx) + (v - cy) * (v - cy) <= r * r; }
// The right and bottom edges are left out, so boxes that share an edge do not both claim its
// points.
bool box(double u, double v, double x0, double y0, double x1, double y1) { return u >= x0 && u < x1 && v >= y0 && v < y1; }
// Within `half` of the segment from a to b.
bool stroke(double u, double v, double ax, double ay, double bx, double by, double half)
{
    const double dx = bx - ax, dy = by - ay;
    // t is the place on the segment nearest the point: 0 at a, 1 at b. Clamping it rounds the ends
    // off. The two ends must differ, or the division is by zero.
    const double t = std::clamp(((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    const double ex = ax + t * dx - u, ey = ay + t * dy - v;
    return ex * ex + ey * ey <= half * half;
}
// The warning sign's triangle, its apex at the top, `inset` inside its edge.
bool triangle(double u, double v, double inset)
{
    // The half width grows linearly from 0 at the apex to its full value at the base. With inset 0
    // the triangle runs from v = 0.08 to 0.9 and is 0.46 wide on each side of the middle; with
    // 0.03 it runs from 0.14 to 0.87 with 0.409.
    const double top = 0.08 + 2 * inset, bottom = 0.9 - inset;
    return v >= top && v <= bottom && std::abs(u - 0.5) <= (v - top) / (bottom - top) * (0.46 - 1.7 * inset);
}

constexpr ULONG_PTR kSystemIcons = 0x10000; // LoadIcon's handles of the system icons: this | id
constexpr DWORD kSignRed = 0xC82828, kSignBlue = 0x285AC8, kSignYellow = 0xF0BE00, kSignEdge = 0xB08800,
                kSignWhite = 0xFFFFFF, kSignInk = 0x202020, kFrameGrey = 0x606060;

// The system icon's id (IDI_*), or 0 for other handles.
UINT systemIconId(HICON h)
{
    const auto v = reinterpret_cast<ULONG_PTR>(h);
    // The high part must match exactly and the low word must be a known id: 0x17F01 gives 0x7F01,
    // that is 32513. Handles from g_next start at 0x7F000000 and fail the first test.
    return (v & ~ULONG_PTR(0xFFFF)) == kSystemIcons && (v & 0xFFFF) >= 32512 && (v & 0xFFFF) <= 32518
               ? UINT(v & 0xFFFF)
               : 0;
}

std::vector<DWORD> systemPixels(UINT id, int side)
{
    // Each case paints from the back to the front, so changing the order of the paint calls hides
    // parts of the sign.
    SystemPicture c(side);
    switch (id) {
    case 32513: // IDI_ERROR: a red disc with a cross
        c.paint([](double u, double v) { return disc(u, v, 0.5, 0.5, 0.45); }, kSignRed);
        c.paint([](double u, double v) {
            return stroke(u, v, 0.33, 0.33, 0.67, 0.67, 0.06) || stroke(u, v, 0.67, 0.33, 0.33, 0.67, 0.06);
        }, kSignWhite);
        break;
    case 32514: // IDI_QUESTION
        c.paint([](double u, double v) { return disc(u, v, 0.5, 0.5, 0.45); }, kSignBlue);
        c.paint([](double u, double v) {
            const double d = std::hypot(u - 0.5, v - 0.38);
            // The hook is a ring around (0.5, 0.38) without its lower left quarter. A short stroke
            // leads from the ring's lower right to the stem, and the disc is the dot.
            return (d >= 0.09 && d <= 0.17 && (v < 0.38 || u > 0.5)) || stroke(u, v, 0.6, 0.49, 0.5, 0.56, 0.045) ||
                   box(u, v, 0.455, 0.56, 0.545, 0.64) || disc(u, v, 0.5, 0.75, 0.055);
        }, kSignWhite);
        break;
    case 32515: // IDI_WARNING: a yellow triangle with "!"
        c.paint([](double u, double v) { return triangle(u, v, 0); }, kSignEdge);
        // The smaller triangle covers all but a rim of the first one, which remains as the darker
        // edge.
        c.paint([](double u, double v) { return triangle(u, v, 0.03); }, kSignYellow);
        c.paint([](double u, double v) { return box(u, v, 0.455, 0.36, 0.545, 0.66) || disc(u, v, 0.5, 0.77, 0.05); },
                kSignInk);
        break;
    case 32516: // IDI_INFORMATION: a blue disc with "i"
        c.paint([](double u, double v) { return disc(u, v, 0.5, 0.5, 0.45); }, kSignBlue);
        c.paint([](double u, double v) { return disc(u, v, 0.5, 0.28, 0.065) || box(u, v, 0.44, 0.4, 0.56, 0.76); },
                kSignWhite);
        break;
    case 32518: // IDI_SHIELD
        c.paint([](double u, double v) {
            // The sides are straight down to v = 0.55 and then close in to a point at 0.94; at
            // 0.745 half the width is left, 0.2. Further down `half` is negative and no point
            // passes.
            const double half = v < 0.55 ? 0.4 : 0.4 * (0.94 - v) / (0.94 - 0.55);
            return v >= 0.08 && std::abs(u - 0.5) <= half;
        }, kSignBlue);
        c.paint([](double u, double v) {
            const double half = v < 0.55 ? 0.34 : 0.34 * (0.88 - v) / (0.88 - 0.55);
            // The last test is true in the upper left and lower right quarters, so the blue
            // beneath shows in the other two.
            return v >= 0.14 && std::abs(u - 0.5) <= half && (u < 0.5) == (v < 0.5);
        }, kSignYellow);
        break;
    // The grey box is the frame: it stays visible around the title bar and the client area and in
    // the gap between them.
    default: // IDI_APPLICATION, IDI_WINLOGO: a window
        c.paint([](double u, double v) { return box(u, v, 0.06, 0.12, 0.94, 0.88); }, kFrameGrey);
        c.paint([](double u, double v) { return box(u, v, 0.09, 0.15, 0.91, 0.25); }, kSignBlue);
        c.paint([](double u, double v) { return box(u, v, 0.09, 0.28, 0.91, 0.85); }, kSignWhite);
        break;
    }
    return c.take();
}

// A system icon gets its picture the first time it is asked for, drawn outside the lock.
void makeSystemIcon(HICON h)
{
    const UINT id = systemIconId(h);
    if (!id)
        return;
    {
        // The lock is dropped again before drawing, so two threads may both get past this test.
        std::lock_guard lock(g_mutex);
        if (g_icons.count(h))
            return;
    }
    const int side = GetSystemMetrics(SM_CXICON);
    std::vector<DWORD> pixels = systemPixels(id, side);
    std::lock_guard lock(g_mutex);
    // emplace keeps an entry that is already there, so when two threads drew the same icon the
    // first picture stays. It is marked shared, so DestroyIcon cannot remove it.
    g_icons.emplace(h, Icon{side, side, std::move(pixels), true, {}});
}

} // namespace

HICON CreateIconIndirect(PICONINFO info)
{
    Icon icon;
    std::vector<DWORD> mask;
    int mw = 0, mh = 0;
    // Both bitmaps are required; a mask without a colour bitmap is refused. They are read and not
    // deleted, so they remain the caller's.
    if (!info || !info->hbmMask || !info->hbmColor || !ReadRows(info->hbmColor, icon.cx, icon.cy, icon.pixels) ||
        !ReadRows(info->hbmMask, mw, mh, mask)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // One pixel with a nonzero alpha is enough for the alpha channel to decide everywhere. When
    // all are zero the bitmap is taken to have no alpha, and the mask decides instead.
    const bool alpha = std::any_of(icon.pixels.begin(), icon.pixels.end(), [](DWORD p) { return (p >> 24) != 0; });
    for (int y = 0; y < icon.cy; ++y)
        for (int x = 0; x < icon.cx; ++x) {
            DWORD& p = icon.pixels[size_t(y) * size_t(icon.cx) + size_t(x)];
            DWORD a = alpha ? p >> 24 : 255;
            // A mask pixel that is not black makes the icon transparent there. Where the mask is
            // smaller than the colours, the pixels outside it stay opaque.
            if (!alpha && x < mw && y < mh && (mask[size_t(y) * size_t(mw) + size_t(x)] & 0xFFFFFF) != 0)
                a = 0;
            // Premultiplies, rounding down: a channel of 200 at alpha 128 becomes 100.
            const DWORD r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
            p = a << 24 | r << 16 | g << 8 | b;
        }
    return qvuser::iconFromPixels(icon.cx, icon.cy, std::move(icon.pixels), false);
}

// `pixels` must hold cx * cy premultiplied values in top-down rows, because DrawIconEx copies the
// whole vector into a bitmap of exactly that size.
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
    // An origin without a module means the icon came from no resource; `origin` is then left as it
    // was.
    if (it == g_icons.end() || !it->second.origin.module)
        return false;
    origin = it->second.origin;
    return true;
}

BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon) { return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL); }

BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT, HBRUSH, UINT diFlags)
{
    makeSystemIcon(hIcon);
    Icon icon;
    {
        std::lock_guard lock(g_mutex);
        auto it = g_icons.find(hIcon);
        if (!hdc || it == g_icons.end())
            return FALSE;
        // A copy, so that another thread may destroy the icon while this one draws it.
        icon = it->second;
    }
    // With neither the mask nor the image asked for there is nothing to draw, and that counts as
    // success. Either flag alone draws the full blended icon.
    if ((diFlags & DI_NORMAL) == 0)
        return TRUE;
    const int metric = (diFlags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : 0;
    // A size given by the caller wins, then the system size under DI_DEFAULTSIZE, then the icon's
    // own. DrawIcon passes 0 and DI_NORMAL, so a 48 pixel icon is drawn at 48. Width and height
    // are chosen separately.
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
    // AC_SRC_ALPHA expects premultiplied colours, which is the form the table keeps.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const BOOL ok = AlphaBlend(hdc, xLeft, yTop, cx, cy, src, 0, 0, icon.cx, icon.cy, blend);
    // The bitmap has to be out of the DC before it can be deleted.
    SelectObject(src, old);
    DeleteDC(src);
    DeleteObject(dib);
    return ok;
}

bool qvuser::iconPixels(HICON hIcon, int& cx, int& cy, std::vector<DWORD>& pixels)
{
    makeSystemIcon(hIcon);
    std::lock_guard lock(g_mutex);
    auto it = g_icons.find(hIcon);
    if (it == g_icons.end())
        return false;
    cx = it->second.cx;
    cy = it->second.cy;
    pixels = it->second.pixels;
    return true;
}

// On success the caller receives two new bitmaps and has to delete them; they are independent of
// the icon.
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
    // Zero means opaque. For a width of 17 a row takes (17 + 15) / 16 * 2 = 4 bytes, and the pixel
    // at x = 9 is bit 0x40 of byte 1.
    std::vector<BYTE> mask(stride * size_t(cy), 0);
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x)
            if ((pixels[size_t(y) * size_t(cx) + size_t(x)] >> 24) == 0)
                mask[size_t(y) * stride + size_t(x) / 8] |= BYTE(0x80 >> (x % 8));
    HBITMAP monochrome = CreateBitmap(cx, cy, 1, 1, mask.data());
    // One bitmap may exist without the other, so whichever was made is deleted before failing.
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
        // Undoes the premultiplying, guarding against a zero alpha. Rounding can lose a step: 200
        // at alpha 128 was stored as 100 and comes back as 199.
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
    // A shared icon or an unknown handle changes nothing, yet the answer is still TRUE; a null
    // handle alone gives FALSE.
    if (auto it = g_icons.find(hIcon); it != g_icons.end() && !it->second.shared)
        g_icons.erase(it);
    return TRUE;
}
