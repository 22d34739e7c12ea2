// Helpers of the native exchange: the frozen panes as records 316 and 318, the lookup of a range
// box in the sorted region index, and the release of the chart objects the chart-record reader
// holds while it reads a chart.
#pragma once

#include "platform/win/WinDef.h"

#include <functional>
#include <vector>

class CCRef;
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

// Writes 316 (the frozen columns' first and last) and then 318 (the rows'), each only when given,
// as counted records (the native sheet writer's count covers them).
void WriteFrozenPaneRecords(CCRWBase& exchange, const int* columns, const int* rows);

// position: where the box's run starts, or where an entry for it belongs; true when an entry
// with exactly this box is there.
bool FindRegionBox(const std::vector<CSRegionIndexEntry>& index, const CSRegionBox& box, size_t& position);

// A normalised box: a last sheet of 0 takes the first sheet, each pair in ascending order.
CSRegionBox MakeRangeKey(int firstSheet, int firstCol, int lastSheet, int lastCol, int firstRow, int lastRow);
// True when inner's sheets, columns and rows each lie within outer's.
bool RangeContains(const CSRegionBox& outer, const CSRegionBox& inner);
// The key of a cell, region or 3-D reference; sheet is the sheet's index (-1: none, keyed 0).
// A 3-D reference keys the sheet sheetOf gives for its id (-1: unknown, keyed 0) and its inner
// reference. Any other kind, or a 3-D reference without a cell or region inside, leaves key as
// it was and answers false.
bool RefToRangeKey(const CCRef& ref, int sheet, CSRegionBox& key,
                   const std::function<int(DWORD sheetId)>& sheetOf = {});

// The sorted index of the boxes the names refer to (one entry per distinct box of an item).
class CSRegionIndex {
public:
    // Inserts each box at its sorted place, after any equal box of another item; a box the
    // item holds already is not added twice.
    void Add(void* item, const std::vector<CSRegionBox>& boxes);
    void Clear() { m_entries.clear(); }
    // Every entry of the item.
    void Remove(void* item);
    const std::vector<CSRegionIndexEntry>& Entries() const { return m_entries; }
    // Queries append each item once to out and answer whether out is not empty.
    bool NamesContainingRange(const CSRegionBox& box, std::vector<void*>& out) const;
    // Scanned from the first corner's one-cell entry (else the first entry) to the last
    // corner's (else the last entry).
    bool NamesInsideRange(const CSRegionBox& box, std::vector<void*>& out) const;
    bool NamesEqualToRange(const CSRegionBox& box, std::vector<void*>& out) const;
    // Boxes that hold the cell on every sheet of [firstSheet, lastSheet] (0, 0: no sheet).
    bool NamesCoveringCell(int col, int row, WORD firstSheet, WORD lastSheet, std::vector<void*>& out) const;
    // Boxes on those sheets that hold the cell or border it on one side (the cell just past an
    // edge, within the box's span the other way): where a name would grow to take the cell.
    bool NamesTouchingCell(int col, int row, WORD firstSheet, WORD lastSheet, std::vector<void*>& out) const;
    // Boxes that reach column (columns) or row (rows) from, that is end at or past it: the
    // names an insertion or deletion there may move.
    bool NamesMatching(bool columns, int from, std::vector<void*>& out) const;
    // The items that contain every box; empty for no box.
    bool NamesContainingAll(const std::vector<CSRegionBox>& boxes, std::vector<void*>& out) const;

private:
    std::vector<CSRegionIndexEntry> m_entries;
};

// A name's rectangle {first column, first row, last column, last row} after rows (columns) of
// block were inserted or deleted; true when it was affected. Deleting reports through
// wholeDeleted when the rectangle lay inside the block.
struct CSRegionRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const CSRegionRect&) const = default;
};
bool InsertRowsAdjust(const CSRegionRect& block, CSRegionRect& name);
bool InsertColumnsAdjust(const CSRegionRect& block, CSRegionRect& name);
bool DeleteRowsAdjust(const CSRegionRect& block, CSRegionRect& name, bool& wholeDeleted);
bool DeleteColumnsAdjust(const CSRegionRect& block, CSRegionRect& name, bool& wholeDeleted);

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
