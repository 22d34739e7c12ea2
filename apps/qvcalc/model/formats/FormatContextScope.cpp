/*
 * Saves the three current-table pointers before replacing them and puts them back on destruction,
 * so scopes must end in reverse order of creation.
 */
#include "apps/qvcalc/model/formats/FormatContextScope.h"

#include "apps/qvcalc/model/formats/CellFormatTable.h"
#include "support/qvcells/CellFormat.h"

CSFormatContextScope::CSFormatContextScope(CSCellFormatTable& records, CCCellFormatTable& cellFormats,
                                           CCNumberFormatTable& numberFormats)
    : m_records(CSCellFormatTable::Current()), m_cellFormats(CCCellFormatTable::CCellFormats),
      m_numberFormats(CCNumberFormatTable::NumFormats)
{
    CSCellFormatTable::SetCurrent(&records);
    CCCellFormatTable::CCellFormats = &cellFormats;
    CCNumberFormatTable::NumFormats = &numberFormats;
}

CSFormatContextScope::~CSFormatContextScope()
{
    // If no table had been set, this installs the default one explicitly, and its null palette
    // goes to MakeCurrent.
    CSCellFormatTable::SetCurrent(m_records);
    CCCellFormatTable::CCellFormats = m_cellFormats;
    CCNumberFormatTable::NumFormats = m_numberFormats;
}
