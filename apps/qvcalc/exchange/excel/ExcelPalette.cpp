/*
 * Holds one fixed colour table, converts it to COLORREFs on first use, and matches a given colour
 * to it by squared RGB distance.
 */
#include "apps/qvcalc/exchange/excel/ExcelPalette.h"

namespace {

// As 0xRRGGBB, in index order.
constexpr DWORD kRgb[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000, 0x000080,
    0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080,
    0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF, 0x00CCFF,
    0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99, 0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00,
    0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399,
    0x333333,
};

} // namespace

const std::vector<COLORREF>& ExcelDefaultPalette()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<COLORREF> palette = [] {
        std::vector<COLORREF> p;
        // The table has red in the high byte, a COLORREF in the low one: 0xFF0000 becomes
        // 0x0000FF.
        for (DWORD v : kRgb)
            p.push_back(RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
        return p;
    }();
    return palette;
}

int NearestExcelColour(COLORREF colour)
{
    const auto& p = ExcelDefaultPalette();
    int best = 0;
    long long bestDistance = -1;
    for (size_t i = 0; i < p.size(); ++i) {
        const long long dr = static_cast<long long>(GetRValue(p[i])) - GetRValue(colour);
        const long long dg = static_cast<long long>(GetGValue(p[i])) - GetGValue(colour);
        const long long db = static_cast<long long>(GetBValue(p[i])) - GetBValue(colour);
        const long long d = dr * dr + dg * dg + db * db;
        // The strict comparison gives repeated colours their lowest index: navy 0x000080 stands at
        // positions 10 and 24, and 18 is returned, not 32.
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best + 8;
}
