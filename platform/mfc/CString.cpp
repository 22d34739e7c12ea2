/*
 * Implements the CStringT members once for char16_t and char over the std::basic_string m_str,
 * with both instantiations after the last member. Text of the other width is converted through the
 * system ANSI code page, and resource text comes from an installed loader or from LoadStringW. The
 * formatting members build their result apart and then store it, and the message form first splits
 * its format into numbered inserts. GetBuffer lends out the storage, and ReleaseBuffer then
 * settles the length. The free functions at the end cut fields out of a text and fill
 * placeholders, using CString for input and result.
 */
#include "platform/mfc/CString.h"

#include "platform/mfc/AfxResource.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/CodePage.h"
#include "platform/win/Resource.h"
#include "platform/win/WFormat.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace {

// Null means that strings come from the module's resources. Being atomic, it can be exchanged
// while another thread loads a string.
std::atomic<qvmfc::StringLoader> g_loader{nullptr};

// Length in units up to the terminator, with null counting as empty. Replace relies on that to
// treat a null search text as nothing to do.
template <typename T>
size_t Len(const T* p)
{
    if (!p)
        return 0;
    size_t n = 0;
    while (p[n])
        ++n;
    return n;
}

// The char form changes only ASCII letters ('a', 97, becomes 65, 'A'), so an accented letter in
// ANSI text keeps its case, while UTF-16 text goes through the platform table.
template <typename T>
T Upper(T ch)
{
    if constexpr (std::is_same_v<T, char16_t>)
        return qvwin::ToUpper(ch);
    else
        return (ch >= 'a' && ch <= 'z') ? T(ch - 32) : ch;
}

template <typename T>
T Lower(T ch)
{
    if constexpr (std::is_same_v<T, char16_t>)
        return qvwin::ToLower(ch);
    else
        return (ch >= 'A' && ch <= 'Z') ? T(ch + 32) : ch;
}

template <typename T>
bool IsSpace(T ch)
{
    // The range covers tab, line feed, vertical tab, form feed and carriage return, 9 to 13. A
    // no-break space does not count.
    return ch == T(' ') || (ch >= T('\t') && ch <= T('\r'));
}

// A null set contains nothing, so SpanIncluding(null) gives an empty string and
// SpanExcluding(null) the whole one. The terminator is never a member.
template <typename T>
bool InSet(T ch, const T* set)
{
    if (!set)
        return false;
    for (; *set; ++set)
        if (*set == ch)
            return true;
    return false;
}

// T is the target type and p must point to text of the other width; void* lets one name serve both
// directions, so the compiler cannot check this. p must not be null, as a string_view is built
// from it.
template <typename T>
std::basic_string<T> Convert(const void* p);

template <>
std::basic_string<char16_t> Convert<char16_t>(const void* p)
{
    return qvmfc::AnsiToWide(static_cast<const char*>(p));
}

template <>
std::basic_string<char> Convert<char>(const void* p)
{
    return qvmfc::WideToAnsi(static_cast<const char16_t*>(p));
}

template <typename T>
std::basic_string<T> FormatWith(const T* fmt, va_list args)
{
    if constexpr (std::is_same_v<T, char16_t>)
        return qvwin::FormatV(fmt, args);
    else
        return qvwin::FormatVA(fmt, args);
}

// out is written only on success, and callers depend on that to keep their old text or an empty
// format.
template <typename T>
bool LoadInto(HINSTANCE hInstance, UINT nID, std::basic_string<T>& out)
{
    std::u16string text;
    if (!qvmfc::LoadResourceString(hInstance, nID, text))
        return false;
    if constexpr (std::is_same_v<T, char16_t>)
        out = std::move(text);
    else
        out = qvmfc::WideToAnsi(text);
    return true;
}

} // namespace

namespace qvmfc {

void SetStringLoader(StringLoader loader) { g_loader.store(loader); }

BOOL LoadResourceString(HINSTANCE hInstance, UINT nID, std::u16string& out)
{
    // Read once into a local, so the pointer tested is the one called. An installed loader has the
    // last word: its failure does not fall back to the resources.
    if (StringLoader loader = g_loader.load())
        return loader(hInstance, nID, out);
    const WCHAR* text = nullptr;
    // A buffer size of 0 makes LoadStringW store a pointer to the resource text itself instead of
    // copying it. That text need not end in a null, so the returned length has to be used.
    const int n = LoadStringW(hInstance, nID, reinterpret_cast<LPWSTR>(&text), 0);
    // 0 comes back for a missing string and for an empty one, so both count as not found.
    if (n <= 0 || text == nullptr)
        return FALSE;
    out.assign(text, size_t(n));
    return TRUE;
}

std::u16string AnsiToWide(std::string_view text)
{
    if (text.empty())
        return {};
    // One ANSI byte never yields more than one UTF-16 unit, so the byte count is enough room; a
    // two-byte character leaves a unit over, which the resize below cuts off.
    std::u16string out(text.size(), u'\0');
    // The explicit length means embedded nulls are converted too and no terminator is added to the
    // count.
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), out.data(), int(out.size()));
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}

std::string WideToAnsi(std::u16string_view text)
{
    if (text.empty())
        return {};
    // One unit can need several bytes, so a first call with no buffer measures the result.
    int need = WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    if (need <= 0)
        return {};
    std::string out(size_t(need), '\0');
    int n = WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), out.data(), need, nullptr, nullptr);
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}

} // namespace qvmfc

template <typename T>
CStringT<T>::CStringT(PCXSTR psz)
{
    // A pointer value below 65536, as MAKEINTRESOURCE makes, is a string ID and must not be read
    // as text. Null is excluded first because it also passes that test. If the string is not
    // found, the object stays empty.
    if (psz && IS_INTRESOURCE(psz))
        LoadString(UINT(reinterpret_cast<ULONG_PTR>(psz)));
    else if (psz)
        m_str.assign(psz);
}

template <typename T>
CStringT<T>::CStringT(PCYSTR psz)
{
    if (psz && IS_INTRESOURCE(psz))
        LoadString(UINT(reinterpret_cast<ULONG_PTR>(psz)));
    else if (psz)
        m_str = Convert<T>(psz);
}

template <typename T>
CStringT<T>::CStringT(PCXSTR pch, int nLength)
{
    if (nLength < 0)
        AfxThrowInvalidArgException();
    // Takes exactly nLength units without stopping at a null, so all of them must be readable.
    if (pch && nLength > 0)
        m_str.assign(pch, size_t(nLength));
}

template <typename T>
CStringT<T>::CStringT(T ch, int nRepeat)
{
    // Zero or a negative count gives an empty string, where the length constructor above throws
    // for a negative length.
    if (nRepeat > 0)
        m_str.assign(size_t(nRepeat), ch);
}

template <typename T>
CStringT<T>::CStringT(const CStringT<Other>& other) : m_str(Convert<T>(other.GetString()))
{
}

template <typename T>
CStringT<T>& CStringT<T>::operator=(PCXSTR psz)
{
    SetString(psz);
    return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::operator=(PCYSTR psz)
{
    m_str = psz ? Convert<T>(psz) : std::basic_string<T>();
    return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::operator=(T ch)
{
    m_str.assign(1, ch);
    return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::operator=(const CStringT<Other>& other)
{
    m_str = Convert<T>(other.GetString());
    return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::operator+=(const CStringT& s)
{
    m_str += s.m_str;
    return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::operator+=(PCXSTR psz)
{
    if (psz)
        m_str.append(psz); // also right when psz points into this string
    return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::operator+=(PCYSTR psz)
{
    if (psz)
        m_str += Convert<T>(psz);
    return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::operator+=(T ch)
{
    m_str.push_back(ch);
    return *this;
}

template <typename T>
T CStringT<T>::GetAt(int iChar) const
{
    // An index equal to the length is refused too, so the terminator cannot be read this way.
    if (iChar < 0 || iChar >= GetLength())
        AfxThrowInvalidArgException();
    return m_str[size_t(iChar)];
}

template <typename T>
void CStringT<T>::SetAt(int iChar, T ch)
{
    if (iChar < 0 || iChar >= GetLength())
        AfxThrowInvalidArgException();
    m_str[size_t(iChar)] = ch;
}

template <typename T>
void CStringT<T>::SetString(PCXSTR psz)
{
    // The temporary copy keeps the text intact when psz points into this string.
    if (psz)
        m_str.assign(std::basic_string<T>(psz));
    else
        m_str.clear();
}

template <typename T>
void CStringT<T>::SetString(PCXSTR psz, int nLength)
{
    if (nLength < 0)
        AfxThrowInvalidArgException();
    if (!psz || nLength == 0)
        m_str.clear();
    else
        m_str.assign(std::basic_string<T>(psz, size_t(nLength)));
}

template <typename T>
void CStringT<T>::Append(PCXSTR psz)
{
    if (psz)
        m_str.append(std::basic_string<T>(psz));
}

template <typename T>
void CStringT<T>::Append(PCXSTR psz, int nLength)
{
    if (nLength < 0)
        AfxThrowInvalidArgException();
    // nLength is an upper limit: Append("abc", 10) adds 3 units. Len runs to the terminator, so
    // psz must have one even when nLength is small.
    if (psz && nLength > 0)
        m_str.append(std::basic_string<T>(psz, std::min(size_t(nLength), Len(psz))));
}

template <typename T>
void CStringT<T>::Truncate(int nNewLength)
{
    // Can only shorten; a length beyond the present one throws instead of padding.
    if (nNewLength < 0 || nNewLength > GetLength())
        AfxThrowInvalidArgException();
    m_str.resize(size_t(nNewLength));
}

template <typename T>
int CStringT<T>::Compare(PCXSTR psz) const
{
    // Null compares as an empty text, so it equals an empty string.
    std::basic_string_view<T> other = psz ? std::basic_string_view<T>(psz) : std::basic_string_view<T>();
    int c = std::basic_string_view<T>(m_str).compare(other);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

template <typename T>
int CStringT<T>::CompareNoCase(PCXSTR psz) const
{
    // Points at this string's own terminator, which makes null behave as an empty text.
    if (!psz)
        psz = m_str.c_str() + m_str.size();
    for (size_t i = 0;; ++i) {
        // Past the end, this string supplies zeros. Comparing "ab" with "ABC" reaches i = 2 with 0
        // against 'c' and answers -1; psz is not read beyond its terminator.
        T a = i < m_str.size() ? Lower(m_str[i]) : T(0);
        T b = Lower(psz[i]);
        if (a != b)
            return a < b ? -1 : 1;
        if (!b)
            return 0;
    }
}

template <typename T>
CStringT<T> CStringT<T>::Mid(int iFirst) const
{
    // A negative start counts as 0, so Mid(-2) of "abc" asks for 3 units, not 5.
    return Mid(iFirst, GetLength() - std::max(iFirst, 0));
}

template <typename T>
CStringT<T> CStringT<T>::Mid(int iFirst, int nCount) const
{
    if (iFirst < 0)
        iFirst = 0;
    if (nCount < 0)
        nCount = 0;
    if (iFirst >= GetLength())
        return CStringT();
    // Subtracting avoids the overflow that iFirst + nCount could have with a very large count. For
    // "hello", Mid(3, 10) becomes 2 units, "lo".
    if (nCount > GetLength() - iFirst)
        nCount = GetLength() - iFirst;
    return CStringT(std::basic_string_view<T>(m_str).substr(size_t(iFirst), size_t(nCount)));
}

template <typename T>
CStringT<T> CStringT<T>::Left(int nCount) const
{
    if (nCount < 0)
        nCount = 0;
    // substr itself limits a count beyond the end, so no upper check is needed.
    return CStringT(std::basic_string_view<T>(m_str).substr(0, size_t(nCount)));
}

template <typename T>
CStringT<T> CStringT<T>::Right(int nCount) const
{
    if (nCount < 0)
        nCount = 0;
    // Needed before the subtraction below, which would otherwise give a negative start.
    if (nCount >= GetLength())
        return *this;
    return CStringT(std::basic_string_view<T>(m_str).substr(size_t(GetLength() - nCount)));
}

template <typename T>
CStringT<T> CStringT<T>::SpanIncluding(PCXSTR pszCharSet) const
{
    size_t n = 0;
    while (n < m_str.size() && InSet(m_str[n], pszCharSet))
        ++n;
    return Left(int(n));
}

template <typename T>
CStringT<T> CStringT<T>::SpanExcluding(PCXSTR pszCharSet) const
{
    size_t n = 0;
    while (n < m_str.size() && !InSet(m_str[n], pszCharSet))
        ++n;
    return Left(int(n));
}

// Call with iStart 0 and repeat until it becomes -1. For "a,,b" and "," the calls give "a" (iStart
// 2), "b" (iStart 5), then an empty string and -1. Runs of delimiters are skipped, so no empty
// token is returned, and calling again with -1 throws.
template <typename T>
CStringT<T> CStringT<T>::Tokenize(PCXSTR pszTokens, int& iStart) const
{
    if (iStart < 0)
        AfxThrowInvalidArgException();
    // Without delimiters the whole rest is one token.
    if (!pszTokens || !*pszTokens) {
        if (iStart < GetLength()) {
            CStringT r = Mid(iStart);
            iStart = GetLength();
            return r;
        }
    } else if (iStart < GetLength()) {
        size_t i = size_t(iStart);
        while (i < m_str.size() && InSet(m_str[i], pszTokens))
            ++i;
        if (i < m_str.size()) {
            size_t end = i;
            while (end < m_str.size() && !InSet(m_str[end], pszTokens))
                ++end;
            // Steps over the delimiter. After the last token it may be length + 1, which the next
            // call sees as the end.
            iStart = int(end) + 1;
            return Mid(int(i), int(end - i));
        }
    }
    // Reached at the end of the text and also when only delimiters were left.
    iStart = -1;
    return CStringT();
}

template <typename T>
int CStringT<T>::Find(T ch, int iStart) const
{
    if (iStart < 0 || iStart >= GetLength())
        return -1;
    size_t p = m_str.find(ch, size_t(iStart));
    return p == std::basic_string<T>::npos ? -1 : int(p);
}

template <typename T>
int CStringT<T>::Find(PCXSTR pszSub, int iStart) const
{
    // Unlike the single-unit search, a start equal to the length is allowed: an empty pszSub is
    // found there.
    if (!pszSub || iStart < 0 || iStart > GetLength())
        return -1;
    size_t p = m_str.find(pszSub, size_t(iStart));
    return p == std::basic_string<T>::npos ? -1 : int(p);
}

template <typename T>
int CStringT<T>::ReverseFind(T ch) const
{
    size_t p = m_str.rfind(ch);
    return p == std::basic_string<T>::npos ? -1 : int(p);
}

template <typename T>
int CStringT<T>::FindOneOf(PCXSTR pszCharSet) const
{
    for (size_t i = 0; i < m_str.size(); ++i)
        if (InSet(m_str[i], pszCharSet))
            return int(i);
    return -1;
}

template <typename T>
CStringT<T>& CStringT<T>::MakeUpper()
{
    // Works unit by unit in place, so the length never changes.
    for (T& c : m_str)
        c = Upper(c);
    return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::MakeLower()
{
    for (T& c : m_str)
        c = Lower(c);
    return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::MakeReverse()
{
    std::reverse(m_str.begin(), m_str.end());
    return *this;
}

template <typename T>
int CStringT<T>::Replace(T chOld, T chNew)
{
    int n = 0;
    for (T& c : m_str)
        if (c == chOld) {
            c = chNew;
            ++n;
        }
    return n;
}

template <typename T>
int CStringT<T>::Replace(PCXSTR pszOld, PCXSTR pszNew)
{
    size_t oldLen = Len(pszOld);
    // An empty search text would match at every position without advancing pos, and the loop below
    // would not end.
    if (oldLen == 0)
        return 0;
    // Copies are taken because either pointer may lie inside this string. A null pszNew becomes
    // the own terminator, an empty text, so the matches are deleted.
    std::basic_string<T> from(pszOld), to(pszNew ? pszNew : m_str.c_str() + m_str.size());
    std::basic_string<T> out;
    int n = 0;
    size_t pos = 0;
    for (;;) {
        size_t hit = m_str.find(from, pos);
        if (hit == std::basic_string<T>::npos)
            break;
        out.append(m_str, pos, hit - pos);
        out += to;
        // The search goes on behind the match in the old text, so inserted text is not searched
        // again: "a" to "aa" in "aba" gives "aabaa" and answers 2.
        pos = hit + oldLen;
        ++n;
    }
    // Without a match the string and its buffer stay as they were.
    if (n) {
        out.append(m_str, pos, std::basic_string<T>::npos);
        m_str.swap(out);
    }
    return n;
}

template <typename T>
int CStringT<T>::Remove(T chRemove)
{
    size_t before = m_str.size();
    // std::remove only moves the kept units forward; erase then cuts off the leftover tail.
    m_str.erase(std::remove(m_str.begin(), m_str.end(), chRemove), m_str.end());
    return int(before - m_str.size());
}

template <typename T>
int CStringT<T>::Insert(int iIndex, T ch)
{
    // An index outside the text moves to the nearest end instead of throwing.
    iIndex = std::clamp(iIndex, 0, GetLength());
    m_str.insert(size_t(iIndex), 1, ch);
    return GetLength();
}

template <typename T>
int CStringT<T>::Insert(int iIndex, PCXSTR psz)
{
    iIndex = std::clamp(iIndex, 0, GetLength());
    // Inserting from a temporary allows psz to point into this string.
    if (psz)
        m_str.insert(size_t(iIndex), std::basic_string<T>(psz));
    return GetLength();
}

template <typename T>
int CStringT<T>::Delete(int iIndex, int nCount)
{
    if (iIndex < 0)
        iIndex = 0;
    // The count is cut to what is left: Delete(3, 10) on "hello" removes 2 units and answers 3. A
    // count of zero or less changes nothing.
    if (nCount > 0 && iIndex < GetLength())
        m_str.erase(size_t(iIndex), size_t(std::min(nCount, GetLength() - iIndex)));
    return GetLength();
}

template <typename T>
CStringT<T>& CStringT<T>::Trim()
{
    // Cutting the tail first leaves fewer units for TrimLeft to move down.
    return TrimRight().TrimLeft();
}

template <typename T>
CStringT<T>& CStringT<T>::Trim(T chTarget)
{
    return TrimRight(chTarget).TrimLeft(chTarget);
}

template <typename T>
CStringT<T>& CStringT<T>::Trim(PCXSTR pszTargets)
{
    return TrimRight(pszTargets).TrimLeft(pszTargets);
}

template <typename T>
CStringT<T>& CStringT<T>::TrimLeft()
{
    size_t i = 0;
    while (i < m_str.size() && IsSpace(m_str[i]))
        ++i;
    m_str.erase(0, i);
    return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::TrimLeft(T chTarget)
{
    size_t i = 0;
    while (i < m_str.size() && m_str[i] == chTarget)
        ++i;
    m_str.erase(0, i);
    return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::TrimLeft(PCXSTR pszTargets)
{
    if (!pszTargets || !*pszTargets)
        return *this;
    size_t i = 0;
    while (i < m_str.size() && InSet(m_str[i], pszTargets))
        ++i;
    m_str.erase(0, i);
    return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::TrimRight()
{
    size_t n = m_str.size();
    // The test of n comes first, so a string of nothing but blanks ends at 0 without reading
    // before its start.
    while (n > 0 && IsSpace(m_str[n - 1]))
        --n;
    m_str.resize(n);
    return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::TrimRight(T chTarget)
{
    size_t n = m_str.size();
    while (n > 0 && m_str[n - 1] == chTarget)
        --n;
    m_str.resize(n);
    return *this;
}

template <typename T>
CStringT<T>& CStringT<T>::TrimRight(PCXSTR pszTargets)
{
    if (!pszTargets || !*pszTargets)
        return *this;
    size_t n = m_str.size();
    while (n > 0 && InSet(m_str[n - 1], pszTargets))
        --n;
    m_str.resize(n);
    return *this;
}

template <typename T>
void CStringT<T>::Format(PCXSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

template <typename T>
void CStringT<T>::FormatV(PCXSTR pszFormat, va_list args)
{
    if (!pszFormat)
        AfxThrowInvalidArgException();
    // The result is complete before it replaces m_str, so an argument may point to this string's
    // own text.
    m_str = FormatWith<T>(pszFormat, args);
}

template <typename T>
void CStringT<T>::AppendFormat(PCXSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    AppendFormatV(pszFormat, args);
    va_end(args);
}

template <typename T>
void CStringT<T>::AppendFormatV(PCXSTR pszFormat, va_list args)
{
    if (!pszFormat)
        AfxThrowInvalidArgException();
    m_str += FormatWith<T>(pszFormat, args);
}

template <typename T>
void CStringT<T>::Format(UINT nFormatID, ...)
{
    std::basic_string<T> fmt;
    // When the string is not found, fmt stays empty, and m_str is still replaced by what the empty
    // format gives.
    LoadInto(nullptr, nFormatID, fmt);
    va_list args;
    va_start(args, nFormatID);
    m_str = FormatWith<T>(fmt.c_str(), args);
    va_end(args);
}

template <typename T>
void CStringT<T>::AppendFormat(UINT nFormatID, ...)
{
    std::basic_string<T> fmt;
    LoadInto(nullptr, nFormatID, fmt);
    va_list args;
    va_start(args, nFormatID);
    m_str += FormatWith<T>(fmt.c_str(), args);
    va_end(args);
}

template <typename T>
void CStringT<T>::FormatMessage(PCXSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatMessageV(pszFormat, &args);
    va_end(args);
}

namespace {

// For "%2!d!" len is 5, index 2 and spec "d"; a bare "%2" has len 2 and spec "s".
struct FmtInsert {
    size_t at, len;  // place of the whole "%n!spec!" in the format
    int index;       // 1-based
    std::string spec; // printf conversion without '%', "s" by default
};

enum class ArgKind { Pointer, Int, Int64, Double };

// Picks the type for va_arg, which must match what the caller passed. The last letter decides
// first; only integers look for a 64-bit prefix, so "I64d" and "lld" are Int64 while "d", "08X"
// and "c" are Int.
ArgKind KindOf(const std::string& spec)
{
    char conv = spec.empty() ? 's' : spec.back();
    if (conv == 's' || conv == 'S' || conv == 'p')
        return ArgKind::Pointer;
    if (conv == 'e' || conv == 'E' || conv == 'f' || conv == 'g' || conv == 'G')
        return ArgKind::Double;
    if (spec.find("I64") != std::string::npos || spec.find("ll") != std::string::npos)
        return ArgKind::Int64;
    return ArgKind::Int;
}

} // namespace

// Works in three passes: find the inserts, format each argument, join the pieces. "%1 has %2!d!
// items" with "Ann" and 3 gives inserts at 0 (len 2) and 7 (len 5), and the result "Ann has 3
// items".
template <typename T>
void CStringT<T>::FormatMessageV(PCXSTR pszFormat, va_list* pArgList)
{
    if (!pszFormat)
        AfxThrowInvalidArgException();
    std::basic_string<T> fmt(pszFormat);
    std::vector<FmtInsert> inserts;
    for (size_t i = 0; i + 1 < fmt.size(); ++i) {
        if (fmt[i] != T('%'))
            continue;
        T c = fmt[i + 1];
        // An insert starts with a digit from 1 to 9; a '%' before anything else stays in the
        // output as it is.
        if (c < T('1') || c > T('9'))
            continue;
        size_t j = i + 1;
        int index = 0;
        // Reading stops once the index has three digits, so it is at most 999, which also bounds
        // the table of values below.
        while (j < fmt.size() && fmt[j] >= T('0') && fmt[j] <= T('9') && index < 100)
            index = index * 10 + int(fmt[j++] - T('0'));
        std::string spec = "s";
        if (j < fmt.size() && fmt[j] == T('!')) {
            size_t end = fmt.find(T('!'), j + 1);
            // Without a closing '!' the insert ends after its digits, keeps "s", and the '!'
            // remains ordinary text.
            if (end != std::basic_string<T>::npos) {
                spec.clear();
                for (size_t k = j + 1; k < end; ++k)
                    spec.push_back(char(fmt[k]));
                j = end + 1;
            }
        }
        inserts.push_back({i, j - i, index, spec});
        // The loop's ++i then lands on j, the first unit after the insert.
        i = j - 1;
    }
    // Read the arguments in index order, each by the type its spec names.
    int maxIndex = 0;
    for (const FmtInsert& ins : inserts)
        maxIndex = std::max(maxIndex, ins.index);
    // Slot 0 stays empty so that the 1-based index can be used directly.
    std::vector<std::basic_string<T>> values(size_t(maxIndex) + 1);
    // A va_list can only be read forwards, so the values are fetched from 1 up even when the text
    // names %2 before %1.
    for (int k = 1; k <= maxIndex; ++k) {
        const FmtInsert* ins = nullptr;
        // The first insert with an index decides its type and format; later ones with that index
        // reuse the same value.
        for (const FmtInsert& x : inserts)
            if (x.index == k) {
                ins = &x;
                break;
            }
        std::string spec = ins ? ins->spec : std::string("s");
        std::basic_string<T> f;
        f.push_back(T('%'));
        for (char ch : spec)
            f.push_back(T(ch));
        switch (KindOf(spec)) {
        case ArgKind::Pointer: {
            void* p = va_arg(*pArgList, void*);
            if constexpr (std::is_same_v<T, char16_t>)
                values[size_t(k)] = qvwin::Format(f.c_str(), p);
            else
                values[size_t(k)] = qvwin::FormatA(f.c_str(), p);
            break;
        }
        case ArgKind::Int64: {
            long long v = va_arg(*pArgList, long long);
            if constexpr (std::is_same_v<T, char16_t>)
                values[size_t(k)] = qvwin::Format(f.c_str(), v);
            else
                values[size_t(k)] = qvwin::FormatA(f.c_str(), v);
            break;
        }
        case ArgKind::Double: {
            double v = va_arg(*pArgList, double);
            if constexpr (std::is_same_v<T, char16_t>)
                values[size_t(k)] = qvwin::Format(f.c_str(), v);
            else
                values[size_t(k)] = qvwin::FormatA(f.c_str(), v);
            break;
        }
        case ArgKind::Int: {
            int v = va_arg(*pArgList, int);
            if constexpr (std::is_same_v<T, char16_t>)
                values[size_t(k)] = qvwin::Format(f.c_str(), v);
            else
                values[size_t(k)] = qvwin::FormatA(f.c_str(), v);
            break;
        }
        }
    }
    std::basic_string<T> out;
    size_t pos = 0;
    for (const FmtInsert& ins : inserts) {
        out.append(fmt, pos, ins.at - pos);
        out += values[size_t(ins.index)];
        pos = ins.at + ins.len;
    }
    // Adds the text after the last insert, or the whole format when there was none.
    out.append(fmt, pos, std::basic_string<T>::npos);
    // Done last, as arguments may point into the old text until they have been formatted.
    m_str.swap(out);
}

template <typename T>
typename CStringT<T>::PXSTR CStringT<T>::GetBuffer(int nMinBufferLength)
{
    if (nMinBufferLength < 0)
        AfxThrowInvalidArgException();
    // The string's length really grows here, so ReleaseBuffer must follow to set the true one. A
    // request no larger than the present text changes nothing, and the pointer holds only until
    // the string is next changed.
    if (size_t(nMinBufferLength) > m_str.size()) {
        size_t old = m_str.size();
        m_str.resize(size_t(nMinBufferLength));
        m_str[old] = T(0); // a caller reading up to the null finds the old text
    }
    return m_str.data();
}

template <typename T>
typename CStringT<T>::PXSTR CStringT<T>::GetBuffer()
{
    return m_str.data();
}

template <typename T>
typename CStringT<T>::PXSTR CStringT<T>::GetBufferSetLength(int nLength)
{
    if (nLength < 0)
        AfxThrowInvalidArgException();
    // The length is final at once, with added units set to null, so no ReleaseBuffer is needed to
    // fix it.
    m_str.resize(size_t(nLength));
    return m_str.data();
}

template <typename T>
void CStringT<T>::ReleaseBuffer(int nNewLength)
{
    // A negative length means up to the first null. The search is bounded by the buffer, so if the
    // caller filled all of it, all of it is kept.
    if (nNewLength < 0) {
        size_t n = 0;
        while (n < m_str.size() && m_str[n])
            ++n;
        m_str.resize(n);
    } else {
        // More than the buffer that was lent out cannot have been written, so it throws.
        if (size_t(nNewLength) > m_str.size())
            AfxThrowInvalidArgException();
        m_str.resize(size_t(nNewLength));
    }
}

template <typename T>
void CStringT<T>::Preallocate(int nLength)
{
    if (nLength > 0)
        m_str.reserve(size_t(nLength));
}

template <typename T>
BOOL CStringT<T>::LoadString(UINT nID)
{
    return LoadString(AfxFindStringResourceHandle(nID), nID);
}

template <typename T>
BOOL CStringT<T>::LoadString(HINSTANCE hInstance, UINT nID)
{
    // Loading into a separate string leaves the old text in place on failure.
    std::basic_string<T> text;
    if (!LoadInto(hInstance, nID, text))
        return FALSE;
    m_str.swap(text);
    return TRUE;
}

// Other translation units link against the members generated here. A member defined below these
// lines would not be included.
template class CStringT<char16_t>;
template class CStringT<char>;

BOOL AFXAPI AfxExtractSubString(CString& rString, LPCTSTR lpszFullString, int iSubString, TCHAR chSep)
{
    // Emptied before anything is read, so rString is empty on each FALSE return and lpszFullString
    // must not point into it.
    rString.Empty();
    if (!lpszFullString || iSubString < 0)
        return FALSE;
    const char16_t* p = lpszFullString;
    // Skips one field per pass. For "a|b|" with '|', field 2 is empty but present and answers
    // TRUE; field 3 meets the terminator and answers FALSE.
    while (iSubString--) {
        while (*p && *p != chSep)
            ++p;
        if (!*p)
            return FALSE;
        ++p;
    }
    const char16_t* end = p;
    while (*end && *end != chSep)
        ++end;
    rString.SetString(p, int(end - p));
    return TRUE;
}

void AFXAPI AfxFormatStrings(CString& rString, LPCTSTR lpszFormat, LPCTSTR const* rglpsz, int nString)
{
    std::u16string out;
    int next = 0; // the argument the next "%s" takes
    for (const char16_t* p = lpszFormat ? lpszFormat : u""; *p; ++p) {
        if (*p == u'%' && ((p[1] >= u'1' && p[1] <= u'9') || (p[1] >= u'A' && p[1] <= u'Z'))) {
            // "%1" to "%9" are arguments 0 to 8 and "%A" to "%Z" continue with 9 to 34.
            int i = p[1] <= u'9' ? int(p[1] - u'1') : int(p[1] - u'A') + 9;
            // A placeholder without an argument, or with a null one, disappears from the result.
            if (i < nString && rglpsz && rglpsz[i])
                out += rglpsz[i];
            ++p;
        } else if (*p == u'%' && p[1] == u's' && next < nString) {
            // The language library's messages written for CString::Format take their texts in
            // order; left raw they would show "%s" where the caller gave a name.
            if (rglpsz && rglpsz[next])
                out += rglpsz[next];
            // Counts only the "%s" uses; numbered placeholders do not advance it. Once the
            // arguments are used up, further "%s" are copied as text.
            ++next;
            ++p;
        } else {
            out.push_back(*p);
        }
    }
    // Assigned at the end, so the format and the arguments may come from rString itself.
    rString = CString(std::u16string_view(out));
}

void AFXAPI AfxFormatString1(CString& rString, UINT nIDS, LPCTSTR lpsz1)
{
    CString fmt;
    fmt.LoadString(nIDS);
    // If the string was not found, fmt is empty and so rString becomes empty. The address of the
    // one parameter serves as an array of one.
    AfxFormatStrings(rString, fmt, &lpsz1, 1);
}

void AFXAPI AfxFormatString2(CString& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2)
{
    CString fmt;
    fmt.LoadString(nIDS);
    LPCTSTR args[2] = {lpsz1, lpsz2};
    AfxFormatStrings(rString, fmt, args, 2);
}
