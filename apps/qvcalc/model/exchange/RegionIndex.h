// Helpers of the native exchange: the frozen panes as records 316 and 318, the lookup of a range
// box in the sorted region index, and the release of the chart objects the chart-record reader
// holds while it reads a chart.
#pragma once

#include "platform/win/WinDef.h"

#include <vector>

class CCRWBase;
struct IUnknown;

// A range box: sheets, columns and rows (inclusive).
struct CSRegionBox {
    WORD firstSheet = 0;
    WORD lastSheet = 0;
    BYTE firstCol = 0;
    BYTE lastCol = 0;
    WORD firstRow = 0;
    WORD lastRow = 0;
    bool operator==(const CSRegionBox&) const = default;
};

// Ordered by first column, first row, last column, last row, first sheet, last sheet.
bool operator<(const CSRegionBox& a, const CSRegionBox& b);

struct CSRegionIndexEntry {
    CSRegionBox box;
    void* item = nullptr; // the range item the box belongs to; not owned
};

// Writes 316 (the frozen columns' first and last) and then 318 (the rows'), each only when given.
void WriteFrozenPaneRecords(CCRWBase& exchange, const int* columns, const int* rows);

// position: where the box's run starts, or where an entry for it belongs; true when an entry
// with exactly this box is there.
bool FindRegionBox(const std::vector<CSRegionIndexEntry>& index, const CSRegionBox& box, size_t& position);

// The chart objects the chart-record reader holds, one reference each.
struct CSChartImportState {
    IUnknown* series = nullptr;
    IUnknown* element = nullptr;
    IUnknown* fill = nullptr;
    IUnknown* line = nullptr;
    IUnknown* font = nullptr;
};
CSChartImportState& ChartImportState();
// Releases each held object once, in the order series, element, fill, line, font.
void ReleaseChartImportObjects();
