// Selection iterators: walk the positions a list of (possibly touching or overlapping) ranges
// covers, row by row or column by column, answering the cell at each; the all-cells kind walks
// each range in turn and creates the cells it visits.
#pragma once

#include "apps/qvcalc/model/sheet/CellContainer.h"

#include <vector>

class CSCell;
struct CSRangeNode;

class CSSelectionIterator {
public:
    // The ranges are copied (normalised) from the list in list order.
    CSSelectionIterator(CSCellContainer* sheet, const CSRangeNode* list);
    virtual ~CSSelectionIterator();
    virtual CSCell* Next() = 0;
    virtual CSCell* Prev() = 0;
    // Null, and at the end, without ranges.
    virtual CSCell* First();
    virtual CSCell* Last();
    virtual CSCell* Current();
    virtual bool AtEnd() const { return m_cur >= m_ranges.size(); }
    bool IsColumnStart() const;
    bool IsRowStart() const;
    int GetColumn() const { return m_col; }
    int GetRow() const { return m_row; }

protected:
    static bool HoldsRow(const CSRange& r, int row) { return r.top <= row && row <= r.bottom; }
    static bool HoldsColumn(const CSRange& r, int col) { return r.left <= col && col <= r.right; }
    CSCell* Found();
    CSCell* End()
    {
        m_cur = m_ranges.size();
        return nullptr;
    }

    CSCellContainer* m_sheet;
    int m_col = 0;
    int m_row = 0;
    std::vector<CSRange> m_ranges;
    size_t m_cur = 0;
};

class CSSelectionIteratorByRow : public CSSelectionIterator {
public:
    // Ranges ordered by top row, then left column.
    CSSelectionIteratorByRow(CSCellContainer* sheet, const CSRangeNode* list);
    CSCell* Next() override;
    CSCell* Prev() override;
};

class CSSelectionIteratorByCol : public CSSelectionIterator {
public:
    // Ranges ordered by left column, then top row.
    CSSelectionIteratorByCol(CSCellContainer* sheet, const CSRangeNode* list);
    CSCell* Next() override;
    CSCell* Prev() override;
};

class CSAllSelIter : public CSSelectionIterator {
public:
    using CSSelectionIterator::CSSelectionIterator;
    CSCell* Next() override;
    CSCell* Prev() override;
    CSCell* Current() override;
};
