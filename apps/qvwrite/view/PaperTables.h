// Look-ups in the printer paper table (sizes in 0.1 mm, portrait) and the four margin presets
// of the page layout commands.
#pragma once

#include "platform/win/WinDef.h"

#include <array>

// The first row whose size matches within 2 units on each axis (landscape: width against the
// row's height); 256 when none matches.
int FindPaperRow(int width, int height, BOOL portrait);
// The size of the first row with that paper code, swapped when not portrait; {0, 0} when none.
SIZE GetPaperSizeByCode(int code, BOOL portrait);
// The portrait size of the first row with that code; FALSE (size untouched) when none.
BOOL LookupPaperCode(int code, SIZE& size);
// Preset 0..3 as left, top, right and bottom margins; FALSE for another number.
BOOL LookupMarginPreset(int number, std::array<int, 4>& margins);
