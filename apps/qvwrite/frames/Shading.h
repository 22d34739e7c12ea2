// The shading of paragraphs and table cells: the four-word value, the process's 19 presets
// (commands 38947 to 38965), the brush that paints a shading and DrawShading, which every
// shading sample goes through.
#pragma once

#include "platform/gdi/GdiTypes.h"

class CDC;

struct WShading {
    COLORREF background = RGB(255, 255, 255);
    COLORREF foreground = RGB(192, 192, 192);
    INT percent = 0;
    // 0 none, 1 percentage, 2 to 7 hatches, -1 painted as 1 at 100 %.
    INT kind = 0;
    bool operator==(const WShading&) const = default;
};

constexpr int kShadingPresetCount = 19;
constexpr UINT kFirstShadingCommand = 38947;

// The presets, row i for command 38947 + i. Their colours follow the shading page's last
// confirmed colours; percentages and kinds never change.
WShading* ShadingPresets();
// The row of the same kind nearest in percentage (the first of equal distances); 0 when no row
// has that kind.
int FindShadingPresetIndex(int percent, int kind);
// The colour of a percentage shading; CLR_INVALID (-1) for none; the background colour for
// kinds other than 1.
COLORREF MixShadingColour(const WShading& shading);
// The brush of a shading; null when the kind paints nothing. The caller owns it.
HBRUSH CreateShadingBrush(const WShading& shading, int patternIndex);
// Paints the shading into the rectangle; nothing for kind 0. The DC's colours are restored.
void DrawShading(const RECT& rect, const WShading& shading, CDC* pDC);
// Once: the eleven percentage patterns 14218 to 14228 of the resource module. A missing one
// makes its percentages paint as their mixed colour.
void LoadShadingPatternBitmaps();
// Deletes them at exit; a later load reads them again.
void FreeShadingPatternBitmaps();
// -1 asks the application whether it prints to PDF; 0 or 1 answer for it.
void SetPrintingToPdfForTesting(int answer);
