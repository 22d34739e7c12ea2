// The word processor's process-wide table of named text colours: sixteen standard colours and
// the automatic colour (entry 16), each with its display name.
#pragma once

#include "platform/win/WinDef.h"

struct PaletteColorEntry {
    // At most 31 characters and the terminator; a longer resource string is cut.
    WCHAR name[32];
    COLORREF colour;
};

constexpr int PaletteColorCount = 17;
constexpr int PaletteAutomaticIndex = 16;
extern PaletteColorEntry PaletteColorTable[PaletteColorCount];

// Names from string resources 14679..14695 (empty when missing); colours from the stock default
// palette, the window-text colour where an entry cannot be read and for the automatic entry.
void BuildPaletteColorTable();
// The standard entry (0..15) nearest to the value's red, green and blue bytes; ties go to the
// lower index. Never the automatic entry.
int FindPaletteColorIndex(COLORREF colour);
