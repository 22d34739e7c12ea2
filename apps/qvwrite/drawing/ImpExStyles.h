// What the exchange objects and the filter site share: the unit conversions of the exchange,
// the style-table lookups and the border record.
#pragma once

#include "apps/qvwrite/text/BodyRecords.h"
#include "platform/win/WinDef.h"

#include <vector>

struct FontStyleEntry;
struct NamedStyleEntry;

namespace impex {

// Twips to 0.1 mm and back, each rounded by adding 0.5 and truncating.
LONG TwipsToTenthMm(LONG twips);
LONG TenthMmToTwips(LONG tenths);

// A border record has the layout of a paragraph border group: start, end, distance,
// side mask, then the sides top, bottom, left, right (colour, 0, width code).
using BorderSpec = BorderGroup;
// The four ints of a shading record: other colour, colour, percentage, present flag (0 none,
// -1 plain colour, else a blend).
struct ShadeRecord {
    INT other = 0;
    INT colour = 0;
    INT percentage = 0;
    INT present = 0;
};

// Line width in points × 20 of a border width code; 0 for "none" and codes outside 0..9.
INT WidthCodeToTwips(INT code);

} // namespace impex

// Index of the first style-list entry whose name equals name ignoring case; -1 when none (or
// for a null name).
int FindNamedStyleIndex(const std::vector<NamedStyleEntry>& styles, const char16_t* name);
// Deletes the entry's two cached fonts.
void FreeStyleFonts(FontStyleEntry& entry);
// Same distance and side mask, and the same side records for every side in the mask.
bool BorderSpecsEqual(const impex::BorderSpec& a, const impex::BorderSpec& b);
