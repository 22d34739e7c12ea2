#include "apps/qvcalc/xlsx/HlsColor.h"

#include <algorithm>

void RgbToHls(COLORREF rgb, WORD& hue, WORD& lightness, WORD& saturation)
{
    const int r = GetRValue(rgb), g = GetGValue(rgb), b = GetBValue(rgb);
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const int l = ((mx + mn) * 255 + 255) / 510;
    lightness = WORD(l);
    if (mx == mn) {
        saturation = 0;
        hue = 170;
        return;
    }
    const int d = mx - mn;
    int s = l <= 127 ? (d * 255 + (mx + mn) / 2) / (mx + mn) : (d * 255 + (510 - mx - mn) / 2) / (510 - mx - mn);
    auto delta = [&](int x) { return ((mx - x) * 42 + d / 2) / d; };
    int h = r == mx ? delta(b) - delta(g) : g == mx ? 85 + delta(r) - delta(b) : 170 + delta(g) - delta(r);
    if (h < 0)
        h += 255;
    if (h > 255)
        h -= 255;
    hue = WORD(h);
    saturation = WORD(s);
}

int HueToRgbComponent(int m2, int h, int m1)
{
    if (h < 0)
        h += 255;
    if (h > 255)
        h -= 255;
    if (h <= 41)
        return m1 + ((m2 - m1) * h + 21) / 42;
    if (h <= 126)
        return m2;
    if (h <= 169)
        return m1 + ((m2 - m1) * (170 - h) + 21) / 42;
    return m1;
}

COLORREF HlsToRgb(WORD saturation, WORD lightness, WORD hue)
{
    const int s = saturation, l = lightness, h = hue;
    if (s == 0)
        return RGB(std::min(l, 255), std::min(l, 255), std::min(l, 255));
    const int m2 = l >= 128 ? l + s - (l * s + 127) / 255 : (l * (s + 255) + 127) / 255;
    const int m1 = 2 * l - m2;
    auto channel = [&](int hh) { return std::clamp((HueToRgbComponent(m2, hh, m1) * 255 + 127) / 255, 0, 255); };
    return RGB(channel(h + 85), channel(h), channel(h - 85));
}
