// The selection list: a multi-area selection as a singly linked list of ranges, each with its
// sheet; queries, its archive form and its text form.
#pragma once

#include "apps/qvcalc/model/sheet/CellContainer.h"

#include <memory>
#include <string>
#include <vector>

class CArchive;

struct CSRangeNode {
    CSCellContainer* sheet = nullptr; // not owned
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0; // corners may be in either order
    std::unique_ptr<CSRangeNode> next;

    CSRangeNode() = default;
    CSRangeNode(CSCellContainer* s, const CSRange& r) : sheet(s), left(r.left), top(r.top), right(r.right), bottom(r.bottom) {}
    CSRange Range() const { return CSRange{left, top, right, bottom}; }
    // Appends an area after the last node; answers it.
    CSRangeNode* Append(CSCellContainer* s, const CSRange& r);
};

int GetAreaCount(const CSRangeNode& list);
bool IsSingleArea(const CSRangeNode& list);
// Largest right column and bottom row; smallest left column and top row.
void GetMaxCorner(const CSRangeNode& list, int& col, int& row);
void GetMinCorner(const CSRangeNode& list, int& col, int& row);
long long GetTotalCellCount(const CSRangeNode& list);
// Every area normalised, ordered by descending bottom row (or right column).
std::unique_ptr<CSRangeNode> CopyNormalizedRangeList(const CSRangeNode& list, bool byRightColumn);
bool RangeListHasOverlap(const CSRangeNode& list);
bool IsPointInList(const CSRangeNode& list, int col, int row);
bool IsColumnInList(const CSRangeNode& list, int col);
bool ListsEqual(const CSRangeNode& a, const CSRangeNode& b);
// Some area differs from the first in covering whole rows or whole columns of the sheet.
bool IsMixedRangeSelection(const CSRangeNode& list, const CSCellContainer& sheet);
// Every column of every area, in order, as column names.
void ListColumnNames(const CSRangeNode& list, std::vector<std::u16string>& names);
// Count, then four i32 per area. Loading fills the first node and appends the others; a short,
// negative or inconsistent block raises CArchiveException.
void SerializeRangeList(CArchive& ar, CSRangeNode& list);
// Flags: 4 a leading "=", 1 each area with its sheet's name and "!", 2 absolute references.
std::u16string PrintRangeList(int flags, const CSRangeNode& list, const CSCellContainer* sheet);
