/*
 * Fills the shared colour table from string resources and the stock palette, and finds the entry
 * closest to a given colour. BuildPaletteColorTable has to run first: before that the colours are
 * all zero, so FindPaletteColorIndex returns 0 whatever it is asked.
 */
#include "apps/qvwrite/drawing/PaletteColors.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/CString.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <cstdlib>

PaletteColorEntry PaletteColorTable[PaletteColorCount] = {};

namespace {

constexpr UINT FirstNameId = 14679;
constexpr UINT AutomaticNameId = 14695;
// Palette entry read for each table position. The two orders part at position 7, which takes entry
// 12, while position 8 takes entry 7; entries 8 to 11 are not used.
constexpr UINT PaletteIndex[16] = {0, 1, 2, 3, 4, 5, 6, 12, 7, 13, 14, 15, 16, 17, 18, 19};

void SetName(PaletteColorEntry& entry, UINT id)
{
    CString text;
    if (!text.LoadString(id))
        text.Empty();
    // Leaves the last of the 32 places for the terminator.
    const int n = std::min(text.GetLength(), 31);
    for (int i = 0; i < n; ++i)
        entry.name[i] = text[i];
    entry.name[n] = 0;
}

} // namespace

void BuildPaletteColorTable()
{
    const COLORREF windowText = GetSysColor(COLOR_WINDOWTEXT);
    auto* palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    for (int i = 0; i < 16; ++i) {
        PaletteColorEntry& entry = PaletteColorTable[i];
        SetName(entry, FirstNameId + UINT(i));
        PALETTEENTRY pe{};
        if (palette && GetPaletteEntries(palette, PaletteIndex[i], 1, &pe) == 1)
            entry.colour = RGB(pe.peRed, pe.peGreen, pe.peBlue);
        else
            entry.colour = windowText;
    }
    SetName(PaletteColorTable[PaletteAutomaticIndex], AutomaticNameId);
    PaletteColorTable[PaletteAutomaticIndex].colour = windowText;
}

int FindPaletteColorIndex(COLORREF colour)
{
    int best = 0;
    int bestDistance = -1;
    for (int i = 0; i < 16; ++i) {
        const COLORREF c = PaletteColorTable[i].colour;
        // Sum of the channel differences: RGB(250, 10, 0) lies 5 + 10 + 0 = 15 from RGB(255, 0,
        // 0).
        const int d = std::abs(int(GetRValue(c)) - int(GetRValue(colour))) +
                      std::abs(int(GetGValue(c)) - int(GetGValue(colour))) +
                      std::abs(int(GetBValue(c)) - int(GetBValue(colour)));
        if (d == 0)
            return i;
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}
