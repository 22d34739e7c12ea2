/*
 * Splits and compares keys whose levels are joined with a separator, and clears the base object's
 * alive marker on destruction.
 */
#include "support/qvpivot/PivotString.h"

namespace orvanta::types {

CObject::~CObject()
{
    m_magic = 0;
}

// Skips one separator per level, then cuts at the next one or at the end: for "a", "b" and "c"
// joined, level 1 gives "b" and level 3 an empty string. A negative level reads as level 0.
CString CString::extract(int level, char16_t sep) const
{
    size_t start = 0;
    for (int i = 0; i < level; ++i) {
        const size_t at = m_text.find(sep, start);
        if (at == std::u16string::npos)
            return CString();
        start = at + 1;
    }
    const size_t end = m_text.find(sep, start);
    return CString(std::u16string_view(m_text).substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
}

CString CString::stripendTo(char16_t c) const
{
    const size_t at = m_text.rfind(c);
    return at == std::u16string::npos ? *this : CString(std::u16string_view(m_text).substr(0, at));
}

int CString::countofchar(char16_t c) const
{
    int n = 0;
    for (char16_t u : m_text)
        n += u == c;
    return n;
}

int CString::getdiffPos(const CString& other) const
{
    const size_t n = std::min(m_text.size(), other.m_text.size());
    for (size_t i = 0; i < n; ++i)
        if (m_text[i] != other.m_text[i])
            return int(i);
    return m_text.size() == other.m_text.size() ? -1 : int(n);
}

} // namespace orvanta::types
