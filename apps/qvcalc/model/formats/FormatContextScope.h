// CSFormatContextScope: makes a workbook's three format tables (its attribute table and the
// cell engine's cell-format and number-format tables) the current ones, and restores the
// previous three on every way out.
#pragma once

class CSCellFormatTable;
class CCCellFormatTable;
class CCNumberFormatTable;

class CSFormatContextScope {
public:
    CSFormatContextScope(CSCellFormatTable& records, CCCellFormatTable& cellFormats, CCNumberFormatTable& numberFormats);
    ~CSFormatContextScope();
    CSFormatContextScope(const CSFormatContextScope&) = delete;
    CSFormatContextScope& operator=(const CSFormatContextScope&) = delete;

private:
    CSCellFormatTable* m_records;
    CCCellFormatTable* m_cellFormats;
    CCNumberFormatTable* m_numberFormats;
};
