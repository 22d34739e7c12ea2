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

bool CSCellFormatTable::Matches(const CSCellFormat& entry, const CSCellFormat& record)
{
    return CSCellFormat::IsEqual(entry, record) && !((entry.flags ^ record.flags) & CSCF_NOFILL);
}

int CSCellFormatTable::Find(const CSCellFormat& record) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (Matches(*m_entries[i], record))
            return int(i);
    return -1;
}

int CSCellFormatTable::FindOrAdd(const CSCellFormat& record)
{
    // Cells one after another mostly take the same record: the entry answered last is tried
    // first. Only FindOrAdd adds, so no two entries match a record without a background: that
    // entry is the one Find answers. Backgrounds compare by the current palette's colours, and
    // after a change of palette two entries may match one record.
    if (!(record.flags & CSCF_BACKGROUND) && m_lastFound < m_entries.size() &&
        Matches(*m_entries[m_lastFound], record))
        return int(m_lastFound);
    int found = Find(record);
    if (found < 0) {
        m_entries.push_back(std::make_unique<CSCellFormat>(record));
        found = int(m_entries.size() - 1);
    }
    m_lastFound = size_t(found);
    return found;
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
