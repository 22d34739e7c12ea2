// CString (UTF-16) and CStringA (ANSI code page) with MFC's operations. Positions and lengths
// count code units. Text of the other width converts through the ANSI code page (Windows-1252).
// A null pointer argument is an empty string; out-of-range positions are clamped as MFC does.
#pragma once

#include "platform/mfc/Afx.h"
// LoadString is a macro there (LoadStringW); included first so every CString user agrees on the member name.
#include "platform/win/Resource.h"

#include <cstdarg>
#include <string>
#include <string_view>
#include <type_traits>

namespace qvmfc {
// CString::LoadString reads the module's string table; a test may put another loader in its
// place (null: the string table again). The loader returns FALSE when the string does not exist.
using StringLoader = BOOL (*)(HINSTANCE hInstance, UINT nID, std::u16string& out);
// A BSTR copy of the text (platform/mfc/Dispatch.cpp); null when out of memory.
OLECHAR* AllocBstr(const char16_t* text, int length);
void SetStringLoader(StringLoader loader);
BOOL LoadResourceString(HINSTANCE hInstance, UINT nID, std::u16string& out);

// The ANSI code page conversions CString uses at its boundary.
std::u16string AnsiToWide(std::string_view text);
std::string WideToAnsi(std::u16string_view text);
} // namespace qvmfc

#ifndef IS_INTRESOURCE
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)
#endif

template <typename T>
class CStringT {
public:
    typedef T XCHAR;
    typedef const T* PCXSTR;
    typedef T* PXSTR;
    using Other = std::conditional_t<std::is_same_v<T, char>, char16_t, char>;
    typedef const Other* PCYSTR;

    CStringT() = default;
    CStringT(const CStringT&) = default;
    CStringT(CStringT&&) noexcept = default;
    // A pointer below 0x10000 is a string id (MAKEINTRESOURCE), loaded as LoadString does.
    CStringT(PCXSTR psz);
    CStringT(PCYSTR psz);
    CStringT(PCXSTR pch, int nLength);
    CStringT(T ch, int nRepeat = 1);
    CStringT(const CStringT<Other>& other);
    explicit CStringT(std::basic_string_view<T> s) : m_str(s) {}

    CStringT& operator=(const CStringT&) = default;
    CStringT& operator=(CStringT&&) noexcept = default;
    CStringT& operator=(PCXSTR psz);
    CStringT& operator=(PCYSTR psz);
    CStringT& operator=(T ch);
    CStringT& operator=(const CStringT<Other>& other);

    CStringT& operator+=(const CStringT& s);
    CStringT& operator+=(PCXSTR psz);
    CStringT& operator+=(PCYSTR psz);
    CStringT& operator+=(T ch);

    // ---- access ----
    int GetLength() const { return int(m_str.size()); }
    // A new BSTR holding the text (an 8-bit text widened from the ANSI code page); the caller
    // frees it (SysFreeString).
    OLECHAR* AllocSysString() const
    {
        if constexpr (std::is_same_v<T, char16_t>) {
            return qvmfc::AllocBstr(m_str.data(), int(m_str.size()));
        } else {
            const std::u16string wide = qvmfc::AnsiToWide(std::string_view(m_str.data(), m_str.size()));
            return qvmfc::AllocBstr(wide.data(), int(wide.size()));
        }
    }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    PCXSTR GetString() const { return m_str.c_str(); }
    operator PCXSTR() const { return m_str.c_str(); }
    // Out of range throws CInvalidArgException.
    T GetAt(int iChar) const;
    void SetAt(int iChar, T ch);
    T operator[](int iChar) const { return GetAt(iChar); }
    const std::basic_string<T>& Str() const { return m_str; }
    std::basic_string_view<T> View() const { return m_str; }

    void SetString(PCXSTR psz);
    void SetString(PCXSTR psz, int nLength);
    void Append(PCXSTR psz);
    void Append(PCXSTR psz, int nLength);
    void Append(const CStringT& s) { m_str += s.m_str; }
    void AppendChar(T ch) { m_str.push_back(ch); }
    void Truncate(int nNewLength);

    // ---- comparison (ordinal by code unit; NoCase folds case as _wcsicmp does) ----
    int Compare(PCXSTR psz) const;
    int CompareNoCase(PCXSTR psz) const;
    int Collate(PCXSTR psz) const { return Compare(psz); }
    int CollateNoCase(PCXSTR psz) const { return CompareNoCase(psz); }

    // ---- extraction ----
    CStringT Mid(int iFirst) const;
    CStringT Mid(int iFirst, int nCount) const;
    CStringT Left(int nCount) const;
    CStringT Right(int nCount) const;
    CStringT SpanIncluding(PCXSTR pszCharSet) const;
    CStringT SpanExcluding(PCXSTR pszCharSet) const;
    // The next token after iStart, skipping leading delimiters; iStart becomes -1 at the end.
    CStringT Tokenize(PCXSTR pszTokens, int& iStart) const;

    // ---- searching: -1 when not found or iStart is past the end ----
    int Find(T ch, int iStart = 0) const;
    int Find(PCXSTR pszSub, int iStart = 0) const;
    int ReverseFind(T ch) const;
    int FindOneOf(PCXSTR pszCharSet) const;

    // ---- changing ----
    CStringT& MakeUpper();
    CStringT& MakeLower();
    CStringT& MakeReverse();
    int Replace(T chOld, T chNew);
    int Replace(PCXSTR pszOld, PCXSTR pszNew); // an empty pszOld replaces nothing
    int Remove(T chRemove);
    int Insert(int iIndex, T ch);
    int Insert(int iIndex, PCXSTR psz);
    int Delete(int iIndex, int nCount = 1);
    CStringT& Trim();
    CStringT& Trim(T chTarget);
    CStringT& Trim(PCXSTR pszTargets);
    CStringT& TrimLeft();
    CStringT& TrimLeft(T chTarget);
    CStringT& TrimLeft(PCXSTR pszTargets);
    CStringT& TrimRight();
    CStringT& TrimRight(T chTarget);
    CStringT& TrimRight(PCXSTR pszTargets);

    // ---- formatting (platform/win/WFormat.h conventions) ----
    void Format(PCXSTR pszFormat, ...);
    void FormatV(PCXSTR pszFormat, va_list args);
    void AppendFormat(PCXSTR pszFormat, ...);
    void AppendFormatV(PCXSTR pszFormat, va_list args);
    // Format with the string nFormatID of the resources; empty when it is missing.
    void Format(UINT nFormatID, ...);
    void AppendFormat(UINT nFormatID, ...);
    // %1 .. %9 inserts (with an optional !printf-spec!), as FormatMessage does.
    void FormatMessage(PCXSTR pszFormat, ...);
    void FormatMessageV(PCXSTR pszFormat, va_list* pArgList);

    // ---- buffers ----
    // A writable buffer of at least nMinBufferLength units plus the terminator; the text is
    // kept. ReleaseBuffer(-1) takes the length up to the first null.
    PXSTR GetBuffer(int nMinBufferLength);
    PXSTR GetBuffer();
    PXSTR GetBufferSetLength(int nLength);
    void ReleaseBuffer(int nNewLength = -1);
    void ReleaseBufferSetLength(int nNewLength) { ReleaseBuffer(nNewLength); }
    PXSTR LockBuffer() { return m_str.data(); }
    void UnlockBuffer() {}
    void FreeExtra() { m_str.shrink_to_fit(); }
    void Preallocate(int nLength);
    int GetAllocLength() const { return int(m_str.capacity()); }

    // ---- resources ----
    BOOL LoadString(UINT nID);
    BOOL LoadString(HINSTANCE hInstance, UINT nID);

    friend bool operator==(const CStringT& a, const CStringT& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CStringT& a, PCXSTR b) { return a.Compare(b) == 0; }
    friend bool operator==(PCXSTR a, const CStringT& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CStringT& a, const CStringT& b) { return a.m_str != b.m_str; }
    friend bool operator!=(const CStringT& a, PCXSTR b) { return a.Compare(b) != 0; }
    friend bool operator!=(PCXSTR a, const CStringT& b) { return b.Compare(a) != 0; }
    friend bool operator<(const CStringT& a, const CStringT& b) { return a.m_str < b.m_str; }
    friend bool operator<(const CStringT& a, PCXSTR b) { return a.Compare(b) < 0; }
    friend bool operator>(const CStringT& a, const CStringT& b) { return a.m_str > b.m_str; }
    friend bool operator>(const CStringT& a, PCXSTR b) { return a.Compare(b) > 0; }
    friend bool operator<=(const CStringT& a, const CStringT& b) { return a.m_str <= b.m_str; }
    friend bool operator>=(const CStringT& a, const CStringT& b) { return a.m_str >= b.m_str; }

    friend CStringT operator+(const CStringT& a, const CStringT& b)
    {
        CStringT r(a);
        r.m_str += b.m_str;
        return r;
    }
    friend CStringT operator+(const CStringT& a, PCXSTR b)
    {
        CStringT r(a);
        r += b;
        return r;
    }
    friend CStringT operator+(PCXSTR a, const CStringT& b)
    {
        CStringT r(a);
        r.m_str += b.m_str;
        return r;
    }
    friend CStringT operator+(const CStringT& a, T ch)
    {
        CStringT r(a);
        r.m_str.push_back(ch);
        return r;
    }
    friend CStringT operator+(T ch, const CStringT& b)
    {
        CStringT r(ch, 1);
        r.m_str += b.m_str;
        return r;
    }

private:
    std::basic_string<T> m_str;
};

extern template class CStringT<char16_t>;
extern template class CStringT<char>;

// The nth substring of a full string separated by chSep; FALSE when there are fewer.
BOOL AFXAPI AfxExtractSubString(CString& rString, LPCTSTR lpszFullString, int iSubString, TCHAR chSep = u'\n');
// "%1" in the format replaced by lpsz1 (and "%2" by lpsz2).
void AFXAPI AfxFormatString1(CString& rString, UINT nIDS, LPCTSTR lpsz1);
void AFXAPI AfxFormatString2(CString& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2);
void AFXAPI AfxFormatStrings(CString& rString, LPCTSTR lpszFormat, LPCTSTR const* rglpsz, int nString);
