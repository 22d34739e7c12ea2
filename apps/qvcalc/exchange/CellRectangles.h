// Rectangles of neighbouring cells that carry the same item (a conditional format, a
// validation rule) as their top left cell once moved to them, and runs of neighbouring columns
// or rows whose line records carry alike conditional formats: the writers of files that keep
// such items per range rather than per cell.
#pragma once

#include "platform/win/WinDef.h"

#include <cstddef>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

// The cells come as (row, column, item) in row-major order; same(anchor, columns, rows, other)
// compares the anchor's item moved by the offset with another. Runs along a row first, then
// runs of the same span in the rows below. No cells, no rectangles.
template <class T, class Same>
std::vector<std::pair<RECT, const T*>> CellRectangles(const std::vector<std::tuple<int, int, const T*>>& cells, Same same)
{
    std::vector<std::pair<RECT, const T*>> areas;
    // The area of each column span that reaches the row above, and those reaching this row.
    std::map<std::pair<int, int>, size_t> open, next;
    int previous = -2;
    for (size_t i = 0; i < cells.size();) {
        const int row = std::get<0>(cells[i]);
        open = row == previous + 1 ? std::move(next) : std::map<std::pair<int, int>, size_t>();
        next.clear();
        previous = row;
        while (i < cells.size() && std::get<0>(cells[i]) == row) {
            const int col = std::get<1>(cells[i]);
            const T* first = std::get<2>(cells[i]);
            size_t j = i;
            int end = col;
            while (j + 1 < cells.size() && std::get<0>(cells[j + 1]) == row && std::get<1>(cells[j + 1]) == end + 1 &&
                   same(*first, end + 1 - col, 0, *std::get<2>(cells[j + 1]))) {
                ++j;
                ++end;
            }
            auto above = open.find({col, end});
            if (above != open.end() &&
                same(*areas[above->second].second, 0, row - int(areas[above->second].first.top), *first)) {
                areas[above->second].first.bottom = row;
                next[{col, end}] = above->second;
            } else {
                areas.push_back({RECT{col, row, end, row}, first});
                next[{col, end}] = areas.size() - 1;
            }
            i = j + 1;
        }
    }
    return areas;
}

// The runs of neighbouring columns (rows) of the sheet whose line records carry conditional
// formats with conditions that same(first, other) finds alike, each as run(first line, last
// line, the first line's conditional format), in line order. Lines without one end a run.
template <class Sheet, class Same, class Run>
void ConditionalFormatLineRuns(Sheet& sheet, bool rows, Same same, Run run)
{
    const int last = rows ? sheet.GetLastRowRecord() : sheet.GetLastColumnRecord();
    const auto conditions = [&](int i) {
        const auto* record = rows ? sheet.GetRowRecord(i) : sheet.GetColumnRecord(i);
        const auto* cf = record ? record->GetConditionalFormat() : nullptr;
        return cf && cf->GetConditionCount() > 0 ? cf : nullptr;
    };
    for (int i = 0; i <= last; ++i) {
        const auto* first = conditions(i);
        if (!first)
            continue;
        int end = i;
        for (; end < last; ++end) {
            const auto* next = conditions(end + 1);
            if (!next || !same(*first, *next))
                break;
        }
        run(i, end, *first);
        i = end;
    }
}
