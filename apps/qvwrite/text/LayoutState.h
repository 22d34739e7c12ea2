// Process-wide state that measuring, line breaking and drawing share (UI thread only).
#pragma once

#include "platform/win/WinDef.h"

class GFontStyle;

namespace wlayout {

// The line being justified: from `start` on, `extra` units spread over `breaks` blanks.
struct Justification {
    INT start = -1;
    INT breaks = 1;
    INT extra = 0;
};
Justification& JustifyState();
void ResetJustification();

// The horizontal shift that centring, right alignment or justification gave the last
// measured range (0 for left-aligned lines).
INT& AlignmentOffset();
// Set while paragraphs are re-laid out: a hyphenation point at a span's end adds a hyphen.
INT& LineBreaking();
// Line breaking remembers how far it looked for a character that ends a line on its own (line
// feed, page or column break, table), so that the lines of one long paragraph do not each look
// to its end; each paragraph's breaking starts afresh.
void ForgetLineEndScan();
// While pagination re-lays out a paragraph: drawing objects anchored at or after this position
// (-1: none) have no page yet, so no line wraps around them.
INT& AnchorLimit();
// While raised, measuring also gives the span's height in tenths of the unit (the fonts'
// ten-times metrics): the tallest ascent plus the tallest descent, and that of its text alone.
struct FineExtent {
    INT height = 0;
    INT text = 0;
};
INT& FineMeasuring();
// While raised, a span is measured for its heights alone: its text is not measured across (the
// width measuring gives leaves the text out); its heights and ascent are those of a whole measure.
INT& HeightsOnly();
FineExtent& LastFineExtent();
// Raised while a grouped undo or redo replays (inline objects are not split then).
INT& UndoReplayDepth();
// Raised while the shared measuring context has another mapping than its own (its fonts'
// metrics are then measured anew, not taken from those kept for its own mapping).
INT& MeasureMappingChanged();
// Percent of the font size added at a boundary between Latin and East Asian text.
INT ScriptSpacingOption();

// Selects the run's font into dc (its ten-times font at measuring scale 10); the font's
// ascent (with leading) and descent in dc's units. A format without a usable face falls back
// to the stock GUI font.
void SelectRunFont(HDC dc, GFontStyle& format, int* ascent = nullptr, int* descent = nullptr);
// The run's ascent (with leading) and descent in tenths of dc's units, from its ten-times font
// (with exactSize, from the face's design metrics at the exact size the whole one stands for);
// the run's own font is selected into dc afterwards.
void FineRunMetrics(HDC dc, GFontStyle& format, int& ascent, int& descent, bool exactSize = false);
// A length in 0.1 mm (a spacing or line height) in tenths of the unit: a whole number of points
// stands for the exact length it was rounded from; any other is ten times itself.
int FineLength(int length);
// The cumulative extents of n characters in tenths of dc's units, from the run's ten-times font
// at measuring scale 1 (a size kept in whole 0.1 mm measures at the size it stands for), with
// justification of extra tenths over breaks when breaks > 0; the run's own font is selected into
// dc afterwards. False, with nothing measured, where the run has no ten-times font or the scale
// is 10.
bool FineExtents(HDC dc, GFontStyle& format, const char16_t* text, int n, INT* extents, int extra = 0,
                 int breaks = 0);

// An underline of a kind (2 dots, 3 dashes, 4 heavy, any other a line) under [x0, x1) at a
// baseline of the flow, its width and depth from thickness (a font size, 0.1 mm).
void DrawUnderline(HDC dc, int kind, int thickness, COLORREF colour, int x0, int x1, int baseline);
bool HasContinuousUnderline(const GFontStyle& format);
// Text colour of a format (automatic: black).
COLORREF InkOf(const GFontStyle& format);
// Selects a copy of dc's font without its underline and returns it for the caller to delete;
// null (nothing selected) when the font has no underline.
HFONT SelectWithoutUnderline(HDC dc);

// The standard frame-line styles 0..9: the pen style and width (0.1 mm) of each; 9 is no line.
// Styles outside the table count as no line.
struct FrameLineStyle {
    INT pen;
    INT width;
};
FrameLineStyle StandardFrameLine(int style);

} // namespace wlayout
