#include "libs/qvo/core/ClassDesc.h"

#include <algorithm>

namespace qvo {

struct D_cdesc::Record {
    INT32 count;
    std::u16string name;
};

D_cdesc::D_cdesc(const WCHAR* name) : m_record(new Record{1, name ? std::u16string(name) : std::u16string()}) {}

D_cdesc::D_cdesc(const std::u16string& name) : m_record(new Record{1, name}) {}

D_cdesc::D_cdesc(const D_cdesc& other) : m_record(other.m_record)
{
    ++m_record->count;
}

D_cdesc& D_cdesc::operator=(const D_cdesc& other)
{
    if (this == &other || m_record == other.m_record)
        return *this;
    ++other.m_record->count;
    if (--m_record->count == 0)
        delete m_record;
    m_record = other.m_record;
    return *this;
}

D_cdesc::~D_cdesc()
{
    if (--m_record->count == 0)
        delete m_record;
}

bool D_cdesc::is_equal(const D_cdesc& other) const
{
    return m_record->name == other.m_record->name;
}

bool D_cdesc::is_less(const D_cdesc& other) const
{
    // char16_t compares as an unsigned 16-bit number.
    const std::u16string& a = m_record->name;
    const std::u16string& b = other.m_record->name;
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

WCHAR* D_cdesc::extract() const
{
    const std::u16string& s = m_record->name;
    auto* copy = new WCHAR[s.size() + 1];
    std::copy(s.begin(), s.end(), copy);
    copy[s.size()] = 0;
    return copy;
}

const std::u16string& D_cdesc::name() const
{
    return m_record->name;
}

} // namespace qvo
