/*
 * Keeps the styles in a vector of owning pointers and searches it from the front, so the lowest
 * matching index wins. An index is just a position, while a pointer from GetAt outlives later
 * additions, since growing the vector moves the pointers and not the styles.
 */
#include "apps/qvcalc/model/formats/FormatTable.h"

CSFormatTable::CSFormatTable() = default;
CSFormatTable::~CSFormatTable() = default;

int CSFormatTable::Find(const CSFormat& format) const
{
    for (size_t i = 0; i < m_styles.size(); ++i)
        if (CSFormat::IsEqual(*m_styles[i], format))
            return int(i);
    return -1;
}

int CSFormatTable::FindByAttributes(const CSFormat& format) const
{
    for (size_t i = 0; i < m_styles.size(); ++i)
        if (m_styles[i]->Engine().IsEqual(format.Engine()) &&
            CSCellFormat::IsEqual(m_styles[i]->Record(), format.Record()))
            return int(i);
    return -1;
}

int CSFormatTable::Add(std::unique_ptr<CSFormat> style)
{
    m_styles.push_back(std::move(style));
    return int(m_styles.size() - 1);
}

const CSFormat* CSFormatTable::GetAt(int index) const
{
    return index >= 0 && size_t(index) < m_styles.size() ? m_styles[size_t(index)].get() : nullptr;
}

void CSFormatTable::RemoveAt(int index)
{
    // Later styles move down by one, so indexes above this one that are held elsewhere go stale:
    // after removing 1, the old 2 is 1.
    if (index >= 0 && index < int(m_styles.size()))
        m_styles.erase(m_styles.begin() + index);
}
