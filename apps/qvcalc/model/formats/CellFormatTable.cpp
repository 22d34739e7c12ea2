#include "apps/qvcalc/model/formats/CellFormatTable.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "platform/mfc/Exceptions.h"

CSCellFormatTable::CSCellFormatTable()
{
    m_entries.push_back(std::make_unique<CSCellFormat>());
}

CSCellFormatTable::CSCellFormatTable(const CSCellFormatTable& other)
    : m_palette(other.m_palette ? std::make_unique<CSWorkbookPalette>(*other.m_palette)
                                : std::make_unique<CSWorkbookPalette>())
{
    m_entries.reserve(other.m_entries.size());
    for (const auto& e : other.m_entries)
        m_entries.push_back(std::make_unique<CSCellFormat>(*e));
}

CSCellFormatTable::~CSCellFormatTable() = default;

int CSCellFormatTable::Find(const CSCellFormat& record) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (CSCellFormat::IsEqual(*m_entries[i], record) && !((m_entries[i]->flags ^ record.flags) & CSCF_NOFILL))
            return int(i);
    return -1;
}

int CSCellFormatTable::FindOrAdd(const CSCellFormat& record)
{
    int found = Find(record);
    if (found >= 0)
        return found;
    m_entries.push_back(std::make_unique<CSCellFormat>(record));
    return int(m_entries.size() - 1);
}

const CSCellFormat& CSCellFormatTable::GetAt(int index) const
{
    if (m_entries.empty())
        AfxThrowInvalidArgException();
    if (index < 0 || size_t(index) >= m_entries.size())
        index = 0;
    return *m_entries[size_t(index)];
}

namespace {
CSCellFormatTable* g_current = nullptr;
}

CSCellFormatTable& CSCellFormatTable::Default()
{
    static CSCellFormatTable table;
    return table;
}

CSCellFormatTable* CSCellFormatTable::Current()
{
    return g_current ? g_current : &Default();
}

void CSCellFormatTable::SetCurrent(CSCellFormatTable* table)
{
    g_current = table;
    CSWorkbookPalette::MakeCurrent(table ? table->m_palette.get() : nullptr);
}
