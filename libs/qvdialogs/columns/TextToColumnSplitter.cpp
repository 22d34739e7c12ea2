/*
 * Cuts one line at a time into fields, either at a set of delimiter characters or at fixed
 * positions. The setter called last decides which, and m_count then counts delimiters or breaks
 * accordingly. Split frees the fields of the previous line and passes out an array that the
 * splitter still owns, so a caller must copy what it wants to keep. Fields are separate
 * zero-terminated copies, and the given line is not changed.
 */
#include "libs/qvdialogs/columns/TextToColumnSplitter.h"

#include <algorithm>
#include <string>

namespace {

bool IsSpace(WCHAR c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r'; }

LPWSTR Copy(LPCWSTR from, size_t n)
{
    auto* out = new WCHAR[n + 1];
    std::copy(from, from + n, out);
    out[n] = 0;
    return out;
}

} // namespace

CSTextToColumnSplitter::CSTextToColumnSplitter() = default;

CSTextToColumnSplitter::CSTextToColumnSplitter(bool treatAsOne, INT n, LPCWSTR delimiters) : m_treatAsOne(treatAsOne)
{
    m_qualifier = u'"';
    SetDelimiterChars(delimiters, n);
}

CSTextToColumnSplitter::~CSTextToColumnSplitter()
{
    ClearColumns();
    delete[] m_breaks;
    delete[] m_delimiters;
}

void CSTextToColumnSplitter::SetDelimiterChars(LPCWSTR delimiters, INT n)
{
    n = delimiters ? std::max(n, 0) : 0;
    m_fixed = false;
    delete[] m_delimiters;
    m_delimiters = Copy(delimiters ? delimiters : u"", size_t(n));
    m_count = n;
}

void CSTextToColumnSplitter::SetColumnBreaks(INT n, const INT* breaks)
{
    n = breaks ? std::clamp(n, 0, INT(kMaxFields)) : 0;
    m_fixed = true;
    delete[] m_breaks;
    // Two extra slots: a 0 in front, and one at the end that SplitFixed fills with each line's
    // length, so n breaks give up to n + 1 columns.
    m_breaks = new INT[size_t(n) + 2];
    m_breaks[0] = 0;
    for (INT i = 0; i < n; ++i)
        m_breaks[i + 1] = breaks[i];
    m_breaks[n + 1] = 0;
    m_count = n;
}

void CSTextToColumnSplitter::ClearColumns()
{
    if (!m_columns)
        return;
    for (INT i = 0; i < m_slots; ++i)
        delete[] m_columns[i];
    delete[] m_columns;
    m_columns = nullptr;
    m_slots = 0;
}

INT CSTextToColumnSplitter::Split(LPCWSTR line, LPWSTR*& columns)
{
    columns = nullptr;
    if (!line)
        return -1;
    if (m_ignoreBlank) {
        const WCHAR* p = line;
        while (*p && IsSpace(*p))
            ++p;
        if (!*p)
            return 0;
    }
    ClearColumns();
    const INT n = m_fixed ? SplitFixed(line) : SplitDelimited(line);
    columns = m_columns;
    return n;
}

void CSTextToColumnSplitter::RemoveQualifiers(LPWSTR text) const
{
    if (!text || m_qualifier == 0)
        return;
    WCHAR* out = text;
    for (const WCHAR* p = text; *p; ++p)
        if (*p != m_qualifier)
            *out++ = *p;
    *out = 0;
}

bool CSTextToColumnSplitter::IsDelimiter(WCHAR c) const
{
    if (!m_delimiters || c == 0)
        return false;
    for (INT i = 0; i < m_count; ++i)
        if (m_delimiters[i] == c)
            return true;
    return false;
}

LPWSTR CSTextToColumnSplitter::MakeField(LPCWSTR from, LPCWSTR to) const
{
    if (m_qualifier != 0 && from < to && *from == m_qualifier)
        ++from;
    // A field that is a single qualifier is already empty after the first step; the test from < to
    // keeps the pointers from crossing.
    if (m_qualifier != 0 && from < to && to[-1] == m_qualifier)
        --to;
    LPWSTR field = Copy(from, size_t(to - from));
    RemoveQualifiers(field);
    return field;
}

INT CSTextToColumnSplitter::SplitDelimited(LPCWSTR line)
{
    m_columns = new LPWSTR[size_t(m_maxFields)]();
    m_slots = m_maxFields;
    INT field = 0;
    LPCWSTR start = line;
    bool outside = true;
    LPCWSTR p = line;
    while (*p) {
        // Delimiters between qualifiers do not cut: a;"b;c";d gives a, b;c and d. After an
        // unclosed qualifier the rest of the line stays in one field.
        if (m_qualifier != 0 && *p == m_qualifier) {
            outside = !outside;
            ++p;
            continue;
        }
        // The last slot takes the rest of the line, delimiters and all.
        if (outside && IsDelimiter(*p) && field < m_maxFields - 1) {
            m_columns[field++] = MakeField(start, p);
            ++p;
            // With this set, a;;b gives two fields; otherwise it gives three, the middle one
            // empty.
            if (m_treatAsOne)
                while (*p && IsDelimiter(*p))
                    ++p;
            start = p;
            continue;
        }
        ++p;
    }
    // A line that ends in a delimiter gets no empty field after it: "a;" is one field.
    if (p != start)
        m_columns[field++] = MakeField(start, p);
    return field;
}

INT CSTextToColumnSplitter::SplitFixed(LPCWSTR line)
{
    if (!m_breaks)
        return 0; // fixed mode always has its break array
    const INT length = INT(std::char_traits<char16_t>::length(line));
    INT k = 0;
    // Counts the column starts that lie inside the line, which works because the breaks ascend.
    // Breaks 5 and 12 make the starts 0, 5 and 12, so a line of 10 characters has k = 2; its
    // second column is 7 wide and is cut to 10 - 5 = 5.
    for (INT i = 0; i <= m_count; ++i)
        if (m_breaks[i] < length)
            ++k;
    m_breaks[m_count + 1] = length;
    m_columns = new LPWSTR[size_t(std::max(k, 1))]();
    m_slots = std::max(k, 1);
    for (INT j = 0; j < k; ++j) {
        const INT at = m_breaks[j];
        const INT width = m_breaks[j + 1] - at;
        if (width <= 0 || at < 0 || at >= length)
            continue; // a column of no width stays null but counts
        m_columns[j] = Copy(line + at, size_t(std::min(width, length - at)));
    }
    return k;
}
