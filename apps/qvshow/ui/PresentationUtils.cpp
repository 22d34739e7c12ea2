#include "apps/qvshow/ui/PresentationUtils.h"

#include "platform/gdi/Gdi.h"

#include <cmath>
#include <cstdlib>

namespace qvshow::util {

namespace {
// Width and height in points, landscape; types 4, 6 and 9 have no size.
constexpr int kSlideSizes[14][2] = {
    {810, 540}, {1008, 756}, {779, 540}, {852, 639}, {0, 0},    {564, 423}, {0, 0},
    {576, 72},  {720, 540},  {0, 0},     {1224, 792}, {720, 540}, {720, 540}, {720, 540},
};
} // namespace

int GetStandardSlideWidth(int type) { return type >= 0 && type < 14 ? kSlideSizes[type][0] : 0; }

int GetStandardSlideHeight(int type) { return type >= 0 && type < 14 ? kSlideSizes[type][1] : 0; }

int NextLargerFontSize(int size)
{
    const int s = WORD(size);
    const int step = s < 10 ? 1 : s < 20 ? 2 : s < 48 ? 4 : s < 72 ? 6 : s < 100 ? 9 : 15;
    return s + step;
}

int NextSmallerFontSize(int size)
{
    const int s = WORD(size);
    const int step = s < 12 ? 1 : s < 23 ? 2 : s < 52 ? 4 : s < 78 ? 6 : s < 109 ? 9 : 15;
    return s - step > 0 ? s - step : 1;
}

bool IsTextArtShapeType(int type) { return (type >= 24 && type <= 31) || (type >= 136 && type <= 175); }

bool AreColorsClose(COLORREF a, COLORREF b)
{
    int sum = 0;
    for (int shift : {0, 8, 16})
        sum += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
    return sum < 20;
}

void InvertColor(COLORREF& colour) { colour = ~colour & 0x00FFFFFF; }

int FindNearestPoint(std::span<const PointF> points, const PointF& point)
{
    int best = -1;
    float bestDistance = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const float dx = points[i].x - point.x, dy = points[i].y - point.y;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (best < 0 || d < bestDistance) {
            best = int(i);
            bestDistance = d;
        }
    }
    return best;
}

bool WideStringLess(std::u16string_view a, std::u16string_view b) { return a < b; }

namespace {
RGBQUAD Entry(COLORREF c) { return RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0}; }

// The eight table entries read, changed by `change` and written back.
template <typename Change>
HBITMAP ChangeTable(HDC dc, HBITMAP bitmap, Change change)
{
    if (!bitmap)
        return bitmap;
    HDC memory = ::CreateCompatibleDC(dc);
    if (!memory)
        return bitmap;
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    RGBQUAD table[8] = {};
    const UINT read = ::GetDIBColorTable(memory, 0, 8, table);
    change(table);
    ::SetDIBColorTable(memory, 0, read ? read : 8, table);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    return bitmap;
}
} // namespace

HBITMAP SetDibColor(HDC dc, UINT index, COLORREF colour, HBITMAP bitmap)
{
    return ChangeTable(dc, bitmap, [&](RGBQUAD(&table)[8]) {
        if (index < 8)
            table[index] = Entry(colour);
    });
}

HBITMAP SetDibColors(HDC dc, const COLORREF (&colours)[8], HBITMAP bitmap)
{
    return ChangeTable(dc, bitmap, [&](RGBQUAD(&table)[8]) {
        for (int i = 0; i < 8; ++i)
            table[i] = Entry(colours[i]);
    });
}

} // namespace qvshow::util
