#include "apps/qvcalc/model/exchange/RegionIndex.h"

#include "platform/com/Unknwn.h"
#include "support/qvcells/Exchange.h"

#include <algorithm>
#include <tuple>

bool operator<(const CSRegionBox& a, const CSRegionBox& b)
{
    return std::tie(a.firstCol, a.firstRow, a.lastCol, a.lastRow, a.firstSheet, a.lastSheet) <
           std::tie(b.firstCol, b.firstRow, b.lastCol, b.lastRow, b.firstSheet, b.lastSheet);
}

void WriteFrozenPaneRecords(CCRWBase& exchange, const int* columns, const int* rows)
{
    auto write = [&](WORD id, const int* range) {
        BYTE data[8];
        for (int i = 0; i < 2; ++i)
            for (int b = 0; b < 4; ++b)
                data[i * 4 + b] = BYTE(DWORD(range[i]) >> (8 * b));
        exchange.WriteCommand(id, data, 8);
    };
    if (columns)
        write(316, columns);
    if (rows)
        write(318, rows);
}

bool FindRegionBox(const std::vector<CSRegionIndexEntry>& index, const CSRegionBox& box, size_t& position)
{
    const auto it = std::lower_bound(index.begin(), index.end(), box,
                                     [](const CSRegionIndexEntry& e, const CSRegionBox& b) { return e.box < b; });
    position = size_t(it - index.begin());
    return it != index.end() && it->box == box;
}

CSChartImportState& ChartImportState()
{
    static CSChartImportState state;
    return state;
}

void ReleaseChartImportObjects()
{
    CSChartImportState& s = ChartImportState();
    for (IUnknown** p : {&s.series, &s.element, &s.fill, &s.line, &s.font})
        if (*p) {
            (*p)->Release();
            *p = nullptr;
        }
}
