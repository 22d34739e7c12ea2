/*
 * Searches the paper table by size or by code, and hands out fixed sets of page margins.
 */
#include "apps/qvwrite/view/PaperTables.h"

#include "apps/qvwrite/document/Section.h"

#include <cstdlib>

int FindPaperRow(int width, int height, BOOL portrait)
{
    const auto table = PaperTable();
    for (size_t i = 0; i < table.size(); ++i) {
        const int w = portrait ? table[i].width : table[i].height;
        const int h = portrait ? table[i].height : table[i].width;
        // With this tolerance 2102 by 2968 matches a portrait row of 2100 by 2970, and 2968 by
        // 2102 matches it in landscape. The first match wins, so row order counts.
        if (std::abs(width - w) <= 2 && std::abs(height - h) <= 2)
            return int(i);
    }
    return PageFormat::NoPaper;
}

BOOL LookupPaperCode(int code, SIZE& size)
{
    for (const PaperSize& p : PaperTable())
        if (p.code == code) {
            size = SIZE{p.width, p.height};
            return TRUE;
        }
    return FALSE;
}

SIZE GetPaperSizeByCode(int code, BOOL portrait)
{
    SIZE size{0, 0};
    if (!LookupPaperCode(code, size))
        return SIZE{0, 0};
    return portrait ? size : SIZE{size.cy, size.cx};
}

BOOL LookupMarginPreset(int number, std::array<int, 4>& margins)
{
    // The order within a row is left, top, right, bottom: preset 1 has 182 at the top and 202 at
    // the bottom.
    static constexpr std::array<std::array<int, 4>, 4> presets{
        {{254, 254, 254, 254}, {127, 182, 127, 202}, {191, 254, 191, 254}, {508, 254, 508, 254}}};
    if (number < 0 || number >= int(presets.size()))
        return FALSE;
    margins = presets[size_t(number)];
    return TRUE;
}
