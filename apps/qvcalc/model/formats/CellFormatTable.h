// CSCellFormatTable: a workbook's interned attribute records, addressed by index; entry 0 is the
// record with no attributes. Entries are never removed or reordered while the table lives.
#pragma once

#include "apps/qvcalc/model/formats/CellFormat.h"

#include <memory>
#include <vector>

class CSWorkbookPalette;

class CSCellFormatTable {
public:
    // Holds entry 0 alone.
    CSCellFormatTable();
    // A copy of every entry of the other table, with a copy of its palette (the default table's
    // is the application's).
    CSCellFormatTable(const CSCellFormatTable& other);
    CSCellFormatTable& operator=(const CSCellFormatTable&) = delete;
    ~CSCellFormatTable();

    // Index of the first entry equal to the record, -1 when absent.
    int Find(const CSCellFormat& record) const;
    // As Find; when absent appends a copy and answers its index.
    int FindOrAdd(const CSCellFormat& record);
    // Entry 0 for an index outside the table; the invalid-argument exception when empty.
    const CSCellFormat& GetAt(int index) const;
    int GetSize() const { return int(m_entries.size()); }

    // The process-wide default table (entry 0 alone), and the current table: the default one
    // until a workbook's is made current.
    static CSCellFormatTable& Default();
    static CSCellFormatTable* Current();
    // Also makes the table's palette the current one.
    static void SetCurrent(CSCellFormatTable* table);

private:
    static bool Matches(const CSCellFormat& entry, const CSCellFormat& record);

    std::vector<std::unique_ptr<CSCellFormat>> m_entries;
    size_t m_lastFound = 0; // the entry FindOrAdd answered last
    // The palette the entries' colour indices name: null for the default table, whose
    // palette is the application's.
    std::unique_ptr<CSWorkbookPalette> m_palette;
};
