// The application's two 56-entry palettes (colour and grey) that cell records index into, and
// the conversions between palette indices and RGB values.
#pragma once

#include "platform/win/WinDef.h"

// Builds both palettes once and makes the colour palette current; later calls do nothing.
// Every function below builds them on first use.
void BuildAppPalettes();
// True: the colour palette becomes current; false: the grey one.
void SelectAppPalette(bool colour);
HPALETTE GetAppPalette(bool colour);
HPALETTE GetCurrentAppPalette();
// RGB of the current palette's entry (index taken as 16 bits; out of range gives black).
COLORREF PaletteIndexToRGB(int index);
// RGB of the colour palette's entry (low 8 bits of the index).
COLORREF ColourPaletteIndexToRGB(int index);
// The current palette's nearest entry to the colour.
BYTE NearestAppPaletteIndex(COLORREF colour);
// The nearest of the entries a border colour can name (0 to 31: a cell format keeps five bits a
// side), which the palette's other entries would wrap round to an unrelated colour.
BYTE NearestAppBorderColourIndex(COLORREF colour);
// NearestAppPaletteIndex(PaletteIndexToRGB(index)), found once per index and palette: the
// palettes never change once built, and every cell format that copies a background asks it.
BYTE NearestAppPaletteEntry(BYTE index);
// How many times an entry was searched for by colour (every nearest-entry lookup that is not
// remembered): for tests.
long AppPaletteSearchesForTesting();
// which: 1 the colour palette, 2 the grey palette, anything else the current one.
BYTE NearestPaletteIndexOf(int which, COLORREF colour);
COLORREF GreyOfRGB(COLORREF colour);
COLORREF GreyOfComponents(int red, int green, int blue);
