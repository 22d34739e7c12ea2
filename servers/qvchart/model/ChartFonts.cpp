/*
 * Makes GDI fonts for chart texts, measures texts with them and finds the size at which a text
 * fits a box. MeasureText and FitFontSize both go through MeasureOnScreen, which asks a set test
 * measurer first and otherwise selects a font from CreateChartFont into a twips-mapped screen DC.
 * Sizes go in as points and extents come out as twips, 20 to a point. The caller of
 * CreateChartFont owns the font and has to delete it.
 */
#include "servers/qvchart/model/ChartFonts.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace qvchart {

namespace {

TextMeasurer& Measurer()
{
    static TextMeasurer m;
    return m;
}

// The text's extent in twips on a twips-mapped screen DC with the given font.
SIZE MeasureOnScreen(std::u16string_view text, const char16_t* face, int size, double angle)
{
    if (Measurer())
        return Measurer()(text, face, size, angle);
    SIZE extent{0, 0};
    HDC dc = GetDC(nullptr);
    if (!dc)
        return extent;
    SetMapMode(dc, MM_TWIPS);
    HFONT font = CreateChartFont(size, face, angle, dc);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    GetTextExtentPoint32W(dc, text.data(), int(text.size()), &extent);
    if (font) {
        // The old font goes back first, since GDI does not delete a font that is still selected
        // into a DC.
        SelectObject(dc, old);
        DeleteObject(font);
    }
    ReleaseDC(nullptr, dc);
    return extent;
}

int MulDivRound(int a, int b, int c) { return c ? int(std::lround(double(a) * b / c)) : -1; }

} // namespace

HFONT CreateChartFont(int size, const char16_t* face, double angle, HDC dc)
{
    LOGFONTW lf;
    std::memset(&lf, 0, sizeof lf);
    lf.lfCharSet = 1; // DEFAULT_CHARSET
    // GDI counts tenths of a degree: 45 degrees become 450, and a finer fraction is cut off.
    lf.lfEscapement = lf.lfOrientation = LONG(std::trunc(angle * 10));
    if (face) {
        size_t n = 0;
        while (face[n] && n + 1 < LF_FACESIZE)
            ++n;
        std::memcpy(lf.lfFaceName, face, n * sizeof(char16_t));
    }
    if (size > 0 && dc && GetMapMode(dc) == MM_TWIPS) {
        // Twenty twips a point: the device's resolution does not enter (scaled by it, every
        // text measured on the twips-mapped screen was a third larger than it prints, and
        // texts fitted to their boxes came out a quarter too small).
        lf.lfHeight = -20 * size;
    } else if (size > 0) {
        HDC screen = dc ? dc : GetDC(nullptr);
        lf.lfHeight = -20 * MulDivRound(size, screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96, 72);
        if (!dc && screen)
            ReleaseDC(nullptr, screen);
    } else {
        lf.lfHeight = size;
    }
    return CreateFontIndirectW(&lf);
}

SIZE MeasureText(std::u16string_view text, const char16_t* face, int size)
{
    return MeasureOnScreen(text, face, size, 0);
}

int FitFontSize(float left, float top, float right, float bottom, const char16_t* text, double angle, int startSize,
                const char16_t* face)
{
    const std::u16string_view measured = text ? std::u16string_view(text) : std::u16string_view(u"Aq");
    if (std::trunc(double(right) - left) <= 0)
        return startSize;
    int size = startSize;
    // Goes down one point at a time. A box 100 points wide holds 2000 twips, so a text 2400 twips
    // wide at the start size is tried again one point smaller.
    while (size > 0) {
        SIZE extent = MeasureOnScreen(measured, face ? face : u"Arial", size, angle);
        if (angle == 90.0)
            std::swap(extent.cx, extent.cy);
        if (extent.cy <= (double(bottom) - top) * 20 && extent.cx <= (double(right) - left) * 20)
            break;
        --size;
    }
    return size < 0 ? 0 : size;
}

const char16_t* PersistentFaceName(std::u16string_view face)
{
    static std::mutex lock;
    // The set is never deleted, so the names outlast static destruction, and its nodes do not move
    // when others are added, which keeps earlier c_str() pointers valid.
    static std::set<std::u16string, std::less<>>* names = new std::set<std::u16string, std::less<>>;
    std::lock_guard<std::mutex> guard(lock);
    return names->emplace(face).first->c_str();
}

void SetTextMeasurerForTesting(TextMeasurer measurer) { Measurer() = std::move(measurer); }

} // namespace qvchart
