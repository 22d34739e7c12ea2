// The field's drawing pieces: pattern brushes, line pens and borders, the background, text
// wrapping and placement, and the field font as a GDI font (CFFontScaler). Shared by the
// control and its Alignment page's preview.
#pragma once

#include "platform/gdi/Gdi.h"

#include <string>
#include <string_view>

struct IFont;

namespace fieldctl {

// PatternStyle 0 white, 1 the background colour, 2..6 hatchings in the foreground colour,
// anything else cross hatching.
HBRUSH CreatePatternBrush(LONG patternStyle, COLORREF fore, COLORREF back);
// LineStyle 0..8 as the control draws them, always black; null for other styles.
HPEN CreateLinePen(HDC hdc, LONG lineStyle);
// The border of FieldBorderStyle 0..5 with the pen selected in the DC.
void DrawBorderShape(HDC hdc, const RECT& rect, LONG borderStyle);
// The pen of lineStyle selected around DrawBorderShape.
void DrawFieldBorder(HDC hdc, const RECT& rect, LONG borderStyle, LONG lineStyle);
// The bounds widened by one unit right and below, filled with the background colour and the
// pattern.
void PaintBackground(HDC hdc, const RECT& bounds, LONG patternStyle, COLORREF fore, COLORREF back);
// Lines of at most `width` units by words (runs of letters and digits), else by characters
// (at least one a line), joined with U+000A.
std::u16string WrapText(HDC hdc, std::u16string_view text, int width);

struct TextPlacement {
    LONG hAlign = 0;      // 0 left, 1 centre, 2 right, others left
    LONG vAlign = 0;      // 0 top, 1 centre, 2 bottom, others top
    BOOL wrap = FALSE;
    LONG baseFromTop = 0; // both non-zero: the baseline at top + height * fromTop / baseHeight
    LONG baseHeight = 0;
};
// Draws the text with the DC's selected font, clipped to the rectangle.
void DrawPlacedText(HDC hdc, const RECT& rect, std::u16string_view text, const TextPlacement& place);

// The field font as a GDI font, scaled to a drawing height when asked.
class CFFontScaler {
public:
    explicit CFFontScaler(IFont** ppFont) : m_ppFont(ppFont) {}
    // A new font (the caller deletes it); null without a font object.
    HFONT CreateFont(BOOL bScaled) const;
    // Stores the references when scaled and selects a new font; the previous font, or null.
    HFONT Select(HDC hdc, LONG refHeight, LONG refExtent, BOOL bScaled, HFONT* phCreated);
    // The description CreateFont makes a font of.
    LOGFONTW Describe(BOOL bScaled) const;

    LONG m_refHeight = 0;
    LONG m_refExtent = 0;

private:
    IFont** m_ppFont;
};

// LOGPIXELSY of the display.
int DisplayLogPixelsY();

} // namespace fieldctl
