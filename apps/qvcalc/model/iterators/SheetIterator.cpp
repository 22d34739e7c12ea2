#include "apps/qvcalc/model/iterators/SheetIterator.h"

#include "apps/qvcalc/model/workbook/Workbook.h"

CSDoc* CSSheetIterator::First(CSWorkbook& workbook)
{
    m_workbook = &workbook;
    return ScanFrom(0);
}

CSDoc* CSSheetIterator::Next()
{
    return m_workbook && m_index >= 0 ? ScanFrom(m_index + 1) : nullptr;
}

CSDoc* CSSheetIterator::Current() const
{
    return m_workbook && m_index >= 0 ? m_workbook->PeekSheet(m_index) : nullptr;
}

CSDoc* CSSheetIterator::ScanFrom(int index)
{
    for (int n = index; n < m_workbook->GetSheetCount(); ++n)
        if (CSDoc* sheet = m_workbook->PeekSheet(n)) {
            m_index = n;
            return sheet;
        }
    m_index = -1;
    return nullptr;
}
