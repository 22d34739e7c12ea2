// The 56 colours of BIFF8's default palette (colour indexes 8 to 63).
#pragma once

#include "platform/win/WinDef.h"

#include <vector>

const std::vector<COLORREF>& ExcelDefaultPalette();
// The colour index (8 to 63) of the default palette's entry nearest to the colour.
int NearestExcelColour(COLORREF colour);
