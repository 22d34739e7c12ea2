/*
 * Keeps an optional criterion formula for each column of a filter range and combines them on
 * request. Formulas are copied on the way in and out, so callers keep what they pass and own what
 * they receive.
 */
#include "apps/qvcalc/datadlg/DataFilter.h"

#include "support/qvcells/Formula.h"
#include "support/qvcells/Functions.h"

CSDataFilter::CSDataFilter(int firstColumn, int firstRow, int lastColumn, int lastRow)
    : m_firstCol(firstColumn), m_firstRow(firstRow), m_lastCol(lastColumn), m_lastRow(lastRow)
{
}

CSDataFilter::~CSDataFilter() = default;

bool CSDataFilter::SetCriterion(int column, const CCFormula* criterion)
{
    if (column < m_firstCol || column > m_lastCol)
        return false;
    // The slots are created by the first call with a column in range and are indexed from the
    // first column: for columns 3 to 6 there are four, and column 5 uses slot 2.
    if (m_criteria.empty())
        m_criteria.resize(size_t(m_lastCol - m_firstCol + 1));
    auto& slot = m_criteria[size_t(column - m_firstCol)];
    // This also catches clearing an empty slot, which must leave m_count unchanged.
    if (slot.get() == criterion)
        return true;
    if (slot) {
        slot.reset();
        --m_count;
    }
    if (criterion) {
        slot.reset(criterion->Copy());
        ++m_count;
    }
    return true;
}

CCFormula* CSDataFilter::GetCriterion(int column) const
{
    if (column < m_firstCol || column > m_lastCol || m_criteria.empty())
        return nullptr;
    const auto& slot = m_criteria[size_t(column - m_firstCol)];
    return slot ? slot->Copy() : nullptr;
}

CCFormula* CSDataFilter::GetCombinedCriterion() const
{
    if (m_count == 0)
        return nullptr;
    CCFormulaList all;
    for (auto it = m_criteria.rbegin(); it != m_criteria.rend(); ++it)
        if (*it)
            all.Add((*it)->Copy());
    if (all.GetCount() == 1)
        return all.RemoveAt(0);
    return ConstructOpFormula(&ANDFunc, std::move(all));
}
