#include "apps/qvcalc/views/BorderKnot.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "platform/win/WinBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"

#include <algorithm>

namespace {

COLORREF g_erase = RGB(255, 255, 255);
const int kBaseWidth[8] = {0, 1, 2, 3, 1, 1, 1, 1};

// 8x8 patterns by style (1 bits show the erase colour): vertical bands, then horizontal ones.
using Pattern = BYTE[8];
const Pattern kSolid = {0, 0, 0, 0, 0, 0, 0, 0};
const Pattern kChecker = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
const Pattern kBottomHalf = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};       // dashes 4 on 4 off, vertical
const Pattern kRightHalf = {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}; // the same horizontally
const Pattern kBottomTwo = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
const Pattern kRightTwo = {0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03};
const Pattern kRowStripes = {0, 0, 0, 0xFF, 0xFF, 0, 0xFF, 0xFF};
const Pattern kColStripes = {0x1B, 0x1B, 0x1B, 0x1B, 0x1B, 0x1B, 0x1B, 0x1B};

const BYTE* PatternFor(int style, bool vertical)
{
    switch (style) {
    case 1:
    case 2:
    case 3:
        return kSolid;
    case 4:
        return kChecker;
    case 5:
        return vertical ? kBottomHalf : kRightHalf;
    case 6:
        return vertical ? kBottomTwo : kRightTwo;
    case 7:
        return vertical ? kRowStripes : kColStripes;
    default:
        return nullptr;
    }
}

// How a printer's bands are drawn: at screen size, then stretched by the DPI ratios, so that
// dash patterns keep their screen spacing.
struct PrinterScale {
    bool on = false;
    double x = 1, y = 1;
};
PrinterScale g_printer;

void Band(HDC dc, const RECT& clip, int style, int colour, RECT band, bool vertical)
{
    const BYTE* pattern = PatternFor(style, vertical);
    if (!pattern)
        return;
    RECT cut;
    if (!IntersectRect(&cut, &band, &clip))
        return;
    SetTextColor(dc, PaletteIndexToRGB(colour));
    SetBkColor(dc, g_erase);
    if (pattern == kSolid) {
        HBRUSH b = CreateSolidBrush(PaletteIndexToRGB(colour));
        FillRect(dc, &cut, b);
        DeleteObject(b);
        return;
    }
    BYTE bits[16] = {}; // rows of a monochrome bitmap are padded to 16 bits
    for (int i = 0; i < 8; ++i)
        bits[2 * i] = pattern[i];
    HBITMAP bm = CreateBitmap(8, 8, 1, 1, bits);
    HBRUSH b = CreatePatternBrush(bm);
    if (!g_printer.on) {
        FillRect(dc, &cut, b);
    } else {
        const int w = cut.right - cut.left, h = cut.bottom - cut.top;
        const int sw = std::max(vertical ? 1 : 0, int(w / g_printer.x));
        const int sh = std::max(vertical ? 0 : 1, int(h / g_printer.y));
        HDC mem = sw > 0 && sh > 0 ? CreateCompatibleDC(dc) : nullptr;
        HBITMAP small = mem ? CreateCompatibleBitmap(dc, sw, sh) : nullptr;
        if (small) {
            HGDIOBJ oldBm = SelectObject(mem, small);
            HGDIOBJ oldBrush = SelectObject(mem, b);
            HGDIOBJ oldPen = SelectObject(mem, GetStockObject(NULL_PEN));
            SetTextColor(mem, PaletteIndexToRGB(colour));
            SetBkColor(mem, g_erase);
            Rectangle(mem, -1, -1, sw + 1, sh + 1);
            StretchBlt(dc, cut.left, cut.top, w, h, mem, 0, 0, sw, sh, SRCCOPY);
            SelectObject(mem, oldPen);
            SelectObject(mem, oldBrush);
            SelectObject(mem, oldBm);
            DeleteObject(small);
        }
        if (mem)
            DeleteDC(mem);
    }
    DeleteObject(b);
    DeleteObject(bm);
}

void Erase(HDC dc, const RECT& clip, const RECT& r)
{
    RECT cut;
    if (!IntersectRect(&cut, &r, &clip))
        return;
    HBRUSH b = CreateSolidBrush(g_erase);
    FillRect(dc, &cut, b);
    DeleteObject(b);
}

} // namespace

void CSSetBorderEraseColour(COLORREF colour) { g_erase = colour; }

void CSTrimKnotToRange(CSBorderKnot& k, const RECT& range)
{
    if (k.column < range.left || k.column > range.right || k.row < range.top || k.row > range.bottom)
        return;
    auto clear = [&](int i) {
        k.style[i] = 0;
        k.colour[i] = 0;
        k.doubles &= BYTE(~(1 << i));
    };
    if (k.column == range.left)
        clear(3);
    if (k.column == range.right)
        clear(1);
    if (k.row == range.top)
        clear(0);
    if (k.row == range.bottom)
        clear(2);
}

void CSPaintBorderKnot(const RECT& clip, const CSBorderKnot& k, HDC dc, const int E[4], double ratioX, double ratioY,
                       int x, int y, bool printer)
{
    g_printer = PrinterScale{printer, ratioX > 0 ? ratioX : 1, ratioY > 0 ? ratioY : 1};
    int width[8];
    for (int s = 0; s < 8; ++s)
        width[s] = std::max(kBaseWidth[s] ? 1 : 0, int(kBaseWidth[s] * ratioX));
    auto styleWidth = [&](int style) { return style >= 0 && style < 8 ? width[style] : 0; };
    int plain[4];
    for (int i = 0; i < 4; ++i)
        plain[i] = (k.doubles >> i) & 1 ? 0 : k.style[i];
    const int W0 = styleWidth(plain[0]), W1 = styleWidth(plain[1]), W2 = styleWidth(plain[2]),
              W3 = styleWidth(plain[3]);
    const int V = std::max(W0, W2), H = std::max(W1, W3);
    const bool lone = k.doubles == 1 || k.doubles == 2 || k.doubles == 4 || k.doubles == 8;

    // Double segments: two lines of width w, w apart, centred on the knot's line.
    auto drawDoubles = [&](bool joined) {
        const bool d[4] = {(k.doubles & 1) != 0, (k.doubles & 2) != 0, (k.doubles & 4) != 0, (k.doubles & 8) != 0};
        int w[4];
        for (int i = 0; i < 4; ++i)
            w[i] = styleWidth(k.style[i]);
        const int wv = std::max(d[0] ? w[0] : 0, d[2] ? w[2] : 0), wh = std::max(d[1] ? w[1] : 0, d[3] ? w[3] : 0);
        // Line positions across: near (left / upper) and far (right / lower).
        auto nearLo = [](int c, int ww) { return c - ww / 2 - ww; };
        auto farLo = [](int c, int ww) { return c + ww / 2 + ww % 2; };
        for (int i = 0; i < 4; ++i)
            if (d[i]) {
                const int ww = w[i];
                if (i == 0)
                    Erase(dc, clip, RECT{nearLo(x, ww), y - ww / 2 - E[0], farLo(x, ww) + ww, y});
                if (i == 2)
                    Erase(dc, clip, RECT{nearLo(x, ww), y, farLo(x, ww) + ww, y + ww / 2 + E[2]});
                if (i == 1)
                    Erase(dc, clip, RECT{x, nearLo(y, ww), x + E[1] + ww / 2, farLo(y, ww) + ww});
                if (i == 3)
                    Erase(dc, clip, RECT{x - ww / 2 - E[3], nearLo(y, ww), x, farLo(y, ww) + ww});
            }
        // A line facing a quadrant ends at the crossing square when the quadrant's other
        // segment is double (inner corner), meets the opposite double straight on, or else runs
        // to the outer edge of the perpendicular double (outer corner).
        if (d[0]) { // up: left line faces left-up (other: left), right line faces up-right (other: right)
            const int ww = w[0];
            const int endL = y + (joined ? (d[3] ? -(wh / 2) : d[2] ? 0 : wh / 2 + wh % 2 + wh) : 0);
            const int endR = y + (joined ? (d[1] ? -(wh / 2) : d[2] ? 0 : wh / 2 + wh % 2 + wh) : 0);
            Band(dc, clip, k.style[0], k.colour[0], RECT{nearLo(x, ww), y - ww / 2 - E[0], nearLo(x, ww) + ww, endL}, true);
            Band(dc, clip, k.style[0], k.colour[0], RECT{farLo(x, ww), y - ww / 2 - E[0], farLo(x, ww) + ww, endR}, true);
        }
        if (d[2]) { // down: left line faces down-left (other: left), right line faces right-down
            const int ww = w[2];
            const int startL = y - (joined ? (d[3] ? -(wh / 2 + wh % 2) : d[0] ? 0 : wh / 2 + wh) : 0);
            const int startR = y - (joined ? (d[1] ? -(wh / 2 + wh % 2) : d[0] ? 0 : wh / 2 + wh) : 0);
            Band(dc, clip, k.style[2], k.colour[2], RECT{nearLo(x, ww), startL, nearLo(x, ww) + ww, y + ww / 2 + E[2]}, true);
            Band(dc, clip, k.style[2], k.colour[2], RECT{farLo(x, ww), startR, farLo(x, ww) + ww, y + ww / 2 + E[2]}, true);
        }
        if (d[1]) { // right: upper line faces up-right (other: up), lower faces right-down (other: down)
            const int ww = w[1];
            const int startU = x - (joined ? (d[0] ? -(wv / 2 + wv % 2) : d[3] ? 0 : wv / 2 + wv) : 0);
            const int startD = x - (joined ? (d[2] ? -(wv / 2 + wv % 2) : d[3] ? 0 : wv / 2 + wv) : 0);
            Band(dc, clip, k.style[1], k.colour[1], RECT{startU, nearLo(y, ww), x + E[1] + ww / 2, nearLo(y, ww) + ww}, false);
            Band(dc, clip, k.style[1], k.colour[1], RECT{startD, farLo(y, ww), x + E[1] + ww / 2, farLo(y, ww) + ww}, false);
        }
        if (d[3]) { // left: upper faces left-up (other: up), lower faces down-left (other: down)
            const int ww = w[3];
            const int endU = x + (joined ? (d[0] ? -(wv / 2) : d[1] ? 0 : wv / 2 + wv % 2 + wv) : 0);
            const int endD = x + (joined ? (d[2] ? -(wv / 2) : d[1] ? 0 : wv / 2 + wv % 2 + wv) : 0);
            Band(dc, clip, k.style[3], k.colour[3], RECT{x - ww / 2 - E[3], nearLo(y, ww), endU, nearLo(y, ww) + ww}, false);
            Band(dc, clip, k.style[3], k.colour[3], RECT{x - ww / 2 - E[3], farLo(y, ww), endD, farLo(y, ww) + ww}, false);
        }
    };
    if (lone)
        drawDoubles(false);
    Band(dc, clip, plain[0], k.colour[0], RECT{x - W0 / 2, y - W0 / 2 - E[0], x + W0 - W0 / 2, y + H / 2 + H % 2}, true);
    Band(dc, clip, plain[2], k.colour[2], RECT{x - W2 / 2, y - H / 2, x + W2 - W2 / 2, y + W2 / 2 + W2 % 2 + E[2]}, true);
    Band(dc, clip, plain[1], k.colour[1], RECT{x - V / 2, y - W1 / 2, x - V / 2 + E[1] + W1 / 2, y + W1 - W1 / 2}, false);
    Band(dc, clip, plain[3], k.colour[3], RECT{x - W3 / 2 - E[3], y - W3 / 2, x + V / 2 + V % 2, y - W3 / 2 + W3}, false);
    if (k.doubles && !lone)
        drawDoubles(true);
}
