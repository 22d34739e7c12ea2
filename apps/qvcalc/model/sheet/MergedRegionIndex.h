// CSMergedRegionIndex: a sheet's merged regions found by position without walking them all: each
// region is listed under the blocks of rows it covers (a tall one on a short list of its own), so
// a lookup reads the few regions near the rows it asks about.
#pragma once

#include "apps/qvcalc/model/sheet/CellContainer.h"

#include <vector>

class CSMergedRegionIndex {
public:
    // The region must be normalised; an equal one added twice is held twice.
    void Add(const CSRange& region);
    // Takes out one copy of the region; nothing when it is not held.
    void Remove(const CSRange& region);
    void Clear();
    bool IsEmpty() const { return m_count == 0; }

    // Appends every region meeting the rectangle (normalised, inclusive) once, ordered by top row
    // then left column; nothing for an empty rectangle.
    void AppendMeeting(const CSRange& rect, std::vector<CSRange>& out) const;
    // A region holding the cell (one of them where regions overlap); null when none does.
    const CSRange* FindAt(int col, int row) const;
    // Whether any region meets the rectangle.
    bool AnyMeeting(const CSRange& rect) const;

private:
    static constexpr int kBlockShift = 6;   // 64 rows a block
    static constexpr int kTallBlocks = 16;  // a region over more blocks is kept on m_tall
    template <class F> bool Visit(const CSRange& rect, F&& f) const;

    std::vector<std::vector<CSRange>> m_blocks;
    std::vector<CSRange> m_tall;
    size_t m_count = 0;
};
