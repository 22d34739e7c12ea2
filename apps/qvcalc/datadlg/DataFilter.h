// CSDataFilter: the auto-filter criteria of a sheet, one formula per column of the filter
// range, each with references to its column's header cell.
#pragma once

#include <memory>
#include <vector>

class CCFormula;

class CSDataFilter {
public:
    // The filter range: first column, header row, last column, last row.
    CSDataFilter(int firstColumn, int firstRow, int lastColumn, int lastRow);
    CSDataFilter(const CSDataFilter&) = delete;
    CSDataFilter& operator=(const CSDataFilter&) = delete;
    virtual ~CSDataFilter();

    // Stores a copy of the criterion (null clears the column); false for a column outside the
    // range.
    bool SetCriterion(int column, const CCFormula* criterion);
    // A copy of the column's criterion (the caller owns it); null without one.
    CCFormula* GetCriterion(int column) const;
    // Null without criteria, a copy of the only one, else AND over copies of all of them from
    // the last column to the first. The caller owns it.
    CCFormula* GetCombinedCriterion() const;
    int GetCount() const { return m_count; }
    int GetFirstColumn() const { return m_firstCol; }
    int GetFirstRow() const { return m_firstRow; }
    int GetLastColumn() const { return m_lastCol; }
    int GetLastRow() const { return m_lastRow; }

private:
    int m_firstCol, m_firstRow, m_lastCol, m_lastRow;
    std::vector<std::unique_ptr<CCFormula>> m_criteria;
    int m_count = 0;
};
