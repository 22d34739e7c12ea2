// Hue, lightness and saturation on a 0-255 scale (a hue circle of 255 steps), and back.
#pragma once

#include "platform/win/WinDef.h"

void RgbToHls(COLORREF rgb, WORD& hue, WORD& lightness, WORD& saturation);
COLORREF HlsToRgb(WORD saturation, WORD lightness, WORD hue);
int HueToRgbComponent(int m2, int hue, int m1);
