// The colour dialog on a display: the basic colours (48 swatches) and the 16 custom colours
// (the caller's lpCustColors, changed in place as the user adds to them), "Define Custom
// Colors >>" opening the hue and saturation spectrum with its luminance bar, the Hue, Sat, Lum,
// Red, Green and Blue fields and "Add to Custom Colors", the Color|Solid preview, OK and
// Cancel. Arrow keys move within a grid of swatches.
#pragma once

#include "platform/gdi/GdiTypes.h"

struct tagCHOOSECOLORW;

namespace qvmfc {

// IDOK with the colour in rgbResult, IDCANCEL; -1 when the window cannot be made.
int RunColorDialogOnDisplay(tagCHOOSECOLORW& cc);

// Hue, saturation and luminance on the dialog's 0..240 scales (hue 240 is 0 again).
struct Hls {
    int h = 0, l = 0, s = 0;
};
Hls RgbToHls(COLORREF rgb);
COLORREF HlsToRgb(Hls hls);

} // namespace qvmfc
