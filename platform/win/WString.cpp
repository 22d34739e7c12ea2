/*
 * Supplies UTF-16 forms of Windows string calls and C library functions, since wchar_t is 32 bits
 * wide on Linux and the system's wide functions can't take this text. ToUpper and ToLower serve
 * the Char functions and the comparisons without case, and the classifiers share one Unicode
 * locale that setlocale does not affect. Integer parsing goes through ParseInteger, whose callers
 * apply their own range limits. The calls that open, remove or stat a file convert its name to a
 * Linux path and then use the ordinary C library.
 */
#include "platform/win/WString.h"

#include "platform/win/Path.h"
#include "platform/win/Utf.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

namespace qvwin {

namespace {

// Made once, on first use, and kept for the life of the process. Where C.UTF-8 can't be had the
// plain C locale stands in.
locale_t UnicodeLocale()
{
    static locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
    }();
    return loc;
}

// Latin Extended-A pairs upper/lower as (even, odd) or (odd, even).
bool InLatinExtAEvenUpper(char16_t c)
{
    // 0x0130, 0x0131, 0x0138, 0x0149 and 0x017F are in no range here or in the next function, so
    // both mappings leave them unchanged. 0x0178 pairs with 0x00FF and is handled apart.
    return (c >= 0x0100 && c <= 0x012F) || (c >= 0x0132 && c <= 0x0137) || (c >= 0x014A && c <= 0x0177);
}
// Here the capital is the odd one: 0x0139 pairs with 0x013A.
bool InLatinExtAOddUpper(char16_t c) { return (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E); }

} // namespace

// Maps one unit to one unit, so a string never changes its length. Below 0x180 the answer comes
// from arithmetic, above that from the Unicode locale.
char16_t ToUpper(char16_t c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    if (c < 0x100) {
        // 0xF7 is the division sign, which sits among the small letters. 0xDF, the sharp s, is
        // below the range and stays as it is.
        if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
            return static_cast<char16_t>(c - 32);
        if (c == 0xFF)
            return 0x178;
        return c;
    }
    if (c < 0x180) {
        // 0x0101 is odd and becomes 0x0100; 0x0100 is a capital already and is returned.
        if (InLatinExtAEvenUpper(c))
            return (c & 1) ? static_cast<char16_t>(c - 1) : c;
        if (InLatinExtAOddUpper(c))
            return (c & 1) ? c : static_cast<char16_t>(c - 1);
        return c;
    }
    // Half of a surrogate pair is no character by itself; keeping it unchanged keeps the pair
    // whole.
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    wint_t u = towupper_l(c, UnicodeLocale());
    // A result beyond 16 bits would not fit in one unit, so the original is kept.
    return u <= 0xFFFF ? static_cast<char16_t>(u) : c;
}

char16_t ToLower(char16_t c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    if (c < 0x100) {
        // 0xD7 is the multiplication sign, which sits among the capitals.
        if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
            return static_cast<char16_t>(c + 32);
        return c;
    }
    if (c < 0x180) {
        if (c == 0x178)
            return 0xFF;
        if (InLatinExtAEvenUpper(c))
            return (c & 1) ? c : static_cast<char16_t>(c + 1);
        if (InLatinExtAOddUpper(c))
            return (c & 1) ? static_cast<char16_t>(c + 1) : c;
        return c;
    }
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    wint_t l = towlower_l(c, UnicodeLocale());
    return l <= 0xFFFF ? static_cast<char16_t>(l) : c;
}

} // namespace qvwin

using qvwin::ToLower;
using qvwin::ToUpper;

int lstrlenW(LPCWSTR s) { return s ? static_cast<int>(wcslen(s)) : 0; }
int lstrlenA(LPCSTR s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

LPWSTR lstrcpyW(LPWSTR dst, LPCWSTR src)
{
    if (!dst || !src)
        return nullptr;
    size_t n = wcslen(src);
    // memmove lets src and dst overlap, and n + 1 takes the null along.
    std::memmove(dst, src, (n + 1) * sizeof(WCHAR));
    return dst;
}

// max counts the null: with max 4, hello is copied as hel. A max of 0 writes nothing and returns
// dst; a negative one returns null.
LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int max)
{
    if (!dst || !src || max <= 0)
        return max == 0 ? dst : nullptr;
    int i = 0;
    for (; i < max - 1 && src[i]; ++i)
        dst[i] = src[i];
    dst[i] = 0;
    return dst;
}

LPWSTR lstrcatW(LPWSTR dst, LPCWSTR src)
{
    if (!dst || !src)
        return nullptr;
    // dst comes without a size, so the caller must have room for both texts and one null.
    lstrcpyW(dst + wcslen(dst), src);
    return dst;
}

// A null pointer sorts before any string and equals another null. The order is by unit value, and
// the result is reduced to -1, 0 or 1.
int lstrcmpW(LPCWSTR a, LPCWSTR b)
{
    if (!a || !b)
        return a ? 1 : (b ? -1 : 0);
    int r = wcscmp(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int lstrcmpiW(LPCWSTR a, LPCWSTR b)
{
    if (!a || !b)
        return a ? 1 : (b ? -1 : 0);
    int r = _wcsicmp(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

namespace {

// By the Windows convention for these calls, a value below 0x10000 is a character and not an
// address. Null falls under it too and comes back as null.
bool IsSingleChar(LPWSTR sz) { return (reinterpret_cast<uintptr_t>(sz) >> 16) == 0; }

} // namespace

LPWSTR CharUpperW(LPWSTR sz)
{
    if (IsSingleChar(sz))
        return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(ToUpper(static_cast<char16_t>(reinterpret_cast<uintptr_t>(sz)))));
    for (LPWSTR p = sz; *p; ++p)
        *p = ToUpper(*p);
    return sz;
}

LPWSTR CharLowerW(LPWSTR sz)
{
    if (IsSingleChar(sz))
        return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(ToLower(static_cast<char16_t>(reinterpret_cast<uintptr_t>(sz)))));
    for (LPWSTR p = sz; *p; ++p)
        *p = ToLower(*p);
    return sz;
}

// len alone decides the end, so nulls inside the buffer don't stop the mapping.
DWORD CharUpperBuffW(LPWSTR sz, DWORD len)
{
    if (!sz)
        return 0;
    for (DWORD i = 0; i < len; ++i)
        sz[i] = ToUpper(sz[i]);
    return len;
}

DWORD CharLowerBuffW(LPWSTR sz, DWORD len)
{
    if (!sz)
        return 0;
    for (DWORD i = 0; i < len; ++i)
        sz[i] = ToLower(sz[i]);
    return len;
}

// Half of a surrogate pair belongs to no class, here and in the classifiers below.
BOOL IsCharAlphaW(WCHAR ch)
{
    if (ch >= 0xD800 && ch <= 0xDFFF)
        return FALSE;
    return iswalpha_l(ch, qvwin::UnicodeLocale()) ? TRUE : FALSE;
}

BOOL IsCharAlphaNumericW(WCHAR ch)
{
    if (ch >= 0xD800 && ch <= 0xDFFF)
        return FALSE;
    return iswalnum_l(ch, qvwin::UnicodeLocale()) ? TRUE : FALSE;
}

BOOL IsCharUpperW(WCHAR ch)
{
    if (ch >= 0xD800 && ch <= 0xDFFF)
        return FALSE;
    return iswupper_l(ch, qvwin::UnicodeLocale()) ? TRUE : FALSE;
}

BOOL IsCharLowerW(WCHAR ch)
{
    if (ch >= 0xD800 && ch <= 0xDFFF)
        return FALSE;
    return iswlower_l(ch, qvwin::UnicodeLocale()) ? TRUE : FALSE;
}

namespace qvwin {

bool IsDigit(char16_t ch)
{
    if (ch >= 0xD800 && ch <= 0xDFFF)
        return false;
    return iswdigit_l(ch, UnicodeLocale()) != 0;
}

bool IsSpace(char16_t ch)
{
    if (ch >= 0xD800 && ch <= 0xDFFF)
        return false;
    // glibc leaves the no-break spaces out of its space class; Windows counts them.
    if (ch == 0x00A0 || ch == 0x2007 || ch == 0x202F)
        return true;
    return iswspace_l(ch, UnicodeLocale()) != 0;
}

bool IsPunct(char16_t ch)
{
    if (ch >= 0xD800 && ch <= 0xDFFF)
        return false;
    return iswpunct_l(ch, UnicodeLocale()) != 0;
}

} // namespace qvwin

// ---- C library equivalents ----

size_t wcslen(const char16_t* s)
{
    const char16_t* p = s;
    while (*p)
        ++p;
    return static_cast<size_t>(p - s);
}

size_t wcsnlen(const char16_t* s, size_t max)
{
    size_t n = 0;
    // The bound is tested before the unit is read, so s needs no null within max.
    while (n < max && s[n])
        ++n;
    return n;
}

int wcscmp(const char16_t* a, const char16_t* b)
{
    // Stops at the first difference or at the null of a. If b ends first its null is that
    // difference, so neither string is read past its end.
    while (*a && *a == *b)
        ++a, ++b;
    // Both units widen to int, so the difference can't wrap. Surrogates sort before U+E000 and
    // above, which differs from code point order.
    return static_cast<int>(*a) - static_cast<int>(*b);
}

int wcsncmp(const char16_t* a, const char16_t* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        // Equal strings stop at their common null, and the subtraction then gives 0.
        if (a[i] != b[i] || !a[i])
            return static_cast<int>(a[i]) - static_cast<int>(b[i]);
    }
    return 0;
}

// SIZE_MAX stands for no limit; the null ends the comparison.
int _wcsicmp(const char16_t* a, const char16_t* b) { return _wcsnicmp(a, b, SIZE_MAX); }

int _wcsnicmp(const char16_t* a, const char16_t* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        // Comparing the small letters places an underscore (0x5F) before the letters of either
        // case.
        char16_t x = ToLower(a[i]), y = ToLower(b[i]);
        if (x != y || !x)
            return static_cast<int>(x) - static_cast<int>(y);
    }
    return 0;
}

const char16_t* wcschr(const char16_t* s, char16_t c)
{
    for (;; ++s) {
        // The match is tested before the end, so a search for 0 finds the terminator.
        if (*s == c)
            return s;
        if (!*s)
            return nullptr;
    }
}
// s is not const here, so casting the const away only gives back the access the caller had.
char16_t* wcschr(char16_t* s, char16_t c) { return const_cast<char16_t*>(wcschr(static_cast<const char16_t*>(s), c)); }

const char16_t* wcsrchr(const char16_t* s, char16_t c)
{
    const char16_t* found = nullptr;
    for (;; ++s) {
        if (*s == c)
            found = s;
        if (!*s)
            return found;
    }
}
char16_t* wcsrchr(char16_t* s, char16_t c) { return const_cast<char16_t*>(wcsrchr(static_cast<const char16_t*>(s), c)); }

const char16_t* wcsstr(const char16_t* s, const char16_t* find)
{
    size_t n = wcslen(find);
    // An empty find matches at the start, even when s is empty too.
    if (n == 0)
        return s;
    // Comparing the first unit saves most calls of wcsncmp, which stops at the null of s when the
    // rest is shorter than find.
    for (; *s; ++s)
        if (*s == *find && wcsncmp(s, find, n) == 0)
            return s;
    return nullptr;
}
char16_t* wcsstr(char16_t* s, const char16_t* find)
{
    return const_cast<char16_t*>(wcsstr(static_cast<const char16_t*>(s), find));
}

// The copy comes from malloc, so the caller has to release it with free.
char16_t* _wcsdup(const char16_t* s)
{
    if (!s)
        return nullptr;
    size_t bytes = (wcslen(s) + 1) * sizeof(char16_t);
    auto* p = static_cast<char16_t*>(std::malloc(bytes));
    if (p)
        std::memcpy(p, s, bytes);
    return p;
}

// Copies at most count units and adds a null. With dstSize 4 and the text hello, count 3 stores
// hel; count 4 would need five places, so dst is emptied and ERANGE returned.
errno_t wcsncpy_s(char16_t* dst, size_t dstSize, const char16_t* src, size_t count)
{
    if (!dst || dstSize == 0)
        return EINVAL;
    if (!src) {
        dst[0] = 0;
        return EINVAL;
    }
    size_t n = wcsnlen(src, count);
    if (n >= dstSize) {
        dst[0] = 0;
        return ERANGE;
    }
    std::memmove(dst, src, n * sizeof(char16_t));
    dst[n] = 0;
    return 0;
}

errno_t wcscpy_s(char16_t* dst, size_t dstSize, const char16_t* src)
{
    return wcsncpy_s(dst, dstSize, src, SIZE_MAX);
}

errno_t wcscat_s(char16_t* dst, size_t dstSize, const char16_t* src)
{
    if (!dst || dstSize == 0)
        return EINVAL;
    // Bounded by dstSize, so a dst without a null is noticed and not read past its end.
    size_t used = wcsnlen(dst, dstSize);
    if (used == dstSize) { // not terminated
        dst[0] = 0;
        return EINVAL;
    }
    if (!src) {
        dst[0] = 0;
        return EINVAL;
    }
    size_t n = wcslen(src);
    // The null needs a place as well: with dstSize 6, abc and de just fit, while abc and def empty
    // dst.
    if (used + n >= dstSize) {
        dst[0] = 0;
        return ERANGE;
    }
    std::memmove(dst + used, src, (n + 1) * sizeof(char16_t));
    return 0;
}

namespace {

// Only the white space of the C locale, unlike qvwin::IsSpace, which also knows the Unicode
// spaces.
bool IsSpace16(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

int DigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z')
        return c - u'A' + 10;
    // Above any base that ParseInteger accepts, so its digit loop stops at such a unit.
    return 99;
}

// Parses like strtoull; returns the magnitude, sets *negative, *overflow and the end.
unsigned long long ParseInteger(const char16_t* s, const char16_t** end, int base, bool* negative, bool* overflow)
{
    const char16_t* p = s;
    *negative = false;
    *overflow = false;
    while (IsSpace16(*p))
        ++p;
    if (*p == u'+' || *p == u'-')
        *negative = *p++ == u'-';
    // The prefix counts only when a hexadecimal digit follows. 0x1F gives 31, but of 0xg just the
    // 0 is parsed and the end is at the x.
    if ((base == 0 || base == 16) && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && DigitValue(p[2]) < 16) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = p[0] == u'0' ? 8 : 10;
    }
    // Tested after base 0 has been replaced, so 0 is accepted while 1, 37 or a negative base parse
    // nothing.
    if (base < 2 || base > 36) {
        if (end)
            *end = s;
        return 0;
    }
    const char16_t* digits = p;
    unsigned long long value = 0;
    for (; DigitValue(*p) < base; ++p) {
        unsigned long long next = value * base + DigitValue(*p);
        // Tells whether value * base plus the digit would pass ULLONG_MAX, without relying on the
        // wrapped sum. The loop goes on after an overflow so that the end still lands behind the
        // last digit; callers must look at *overflow before they use the value.
        if (value > (ULLONG_MAX - DigitValue(*p)) / base)
            *overflow = true;
        value = next;
    }
    // Without digits nothing was parsed, so the end goes back to s, ahead of any white space and
    // sign.
    if (end)
        *end = p == digits ? s : p;
    return value;
}

} // namespace

LONG wcstol(const char16_t* s, char16_t** end, int base)
{
    bool neg, over;
    const char16_t* e;
    unsigned long long v = ParseInteger(s, &e, base, &neg, &over);
    if (end)
        *end = const_cast<char16_t*>(e);
    if (!neg && (over || v > static_cast<unsigned long long>(INT32_MAX))) {
        errno = ERANGE;
        return INT32_MAX;
    }
    // A negative magnitude may be one larger: -2147483648 is INT32_MIN itself and no overflow.
    if (neg && (over || v > static_cast<unsigned long long>(INT32_MAX) + 1)) {
        errno = ERANGE;
        return INT32_MIN;
    }
    return neg ? static_cast<LONG>(-static_cast<long long>(v)) : static_cast<LONG>(v);
}

// The range test looks at the magnitude and the sign is applied afterwards, modulo 2^32: -1 gives
// 4294967295, while 4294967296 gives UINT32_MAX with ERANGE.
ULONG wcstoul(const char16_t* s, char16_t** end, int base)
{
    bool neg, over;
    const char16_t* e;
    unsigned long long v = ParseInteger(s, &e, base, &neg, &over);
    if (end)
        *end = const_cast<char16_t*>(e);
    if (over || v > UINT32_MAX) {
        errno = ERANGE;
        return UINT32_MAX;
    }
    return neg ? static_cast<ULONG>(0u - static_cast<ULONG>(v)) : static_cast<ULONG>(v);
}

double wcstod(const char16_t* s, char16_t** end)
{
    // Only ASCII can take part in a number: narrow the longest candidate and let strtod_l
    // parse it in the C locale ('.' as the decimal point).
    std::string narrow;
    const char16_t* p = s;
    for (; *p && *p < 0x80; ++p)
        narrow += static_cast<char>(*p);
    static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    char* e = nullptr;
    double v = strtod_l(narrow.c_str(), &e, cLocale);
    // Each unit became one char, so an offset in narrow is the same offset in s. When nothing was
    // parsed it is 0, and *end is s.
    if (end)
        *end = const_cast<char16_t*>(s + (e - narrow.c_str()));
    return v;
}

// Text out of range is limited as in wcstol: 3000000000 gives 2147483647.
int _wtoi(const char16_t* s) { return s ? static_cast<int>(wcstol(s, nullptr, 10)) : 0; }
LONG _wtol(const char16_t* s) { return s ? wcstol(s, nullptr, 10) : 0; }

// Like wcstol with 64-bit limits, but errno is not set when the value is out of range.
LONGLONG _wtoi64(const char16_t* s)
{
    if (!s)
        return 0;
    bool neg, over;
    unsigned long long v = ParseInteger(s, nullptr, 10, &neg, &over);
    if (!neg && (over || v > static_cast<unsigned long long>(INT64_MAX)))
        return INT64_MAX;
    if (neg && (over || v > static_cast<unsigned long long>(INT64_MAX) + 1))
        return INT64_MIN;
    // Subtracting in unsigned arithmetic turns the magnitude 2^63 into INT64_MIN without signed
    // overflow.
    return neg ? static_cast<LONGLONG>(0ull - v) : static_cast<LONGLONG>(v);
}

double _wtof(const char16_t* s) { return s ? wcstod(s, nullptr) : 0.0; }

// The four parts joined give the path again: C:/dir/a.tar.gz splits into C:, /dir/, a.tar and .gz.
// A null buffer skips its part.
errno_t _wsplitpath_s(const char16_t* path, char16_t* drive, size_t driveSize, char16_t* dir, size_t dirSize,
                      char16_t* fname, size_t fnameSize, char16_t* ext, size_t extSize)
{
    auto clear = [&] {
        if (drive && driveSize)
            drive[0] = 0;
        if (dir && dirSize)
            dir[0] = 0;
        if (fname && fnameSize)
            fname[0] = 0;
        if (ext && extSize)
            ext[0] = 0;
    };
    if (!path || (drive && !driveSize) || (dir && !dirSize) || (fname && !fnameSize) || (ext && !extSize)) {
        clear();
        return EINVAL;
    }
    std::u16string_view p(path);
    size_t driveLen = (p.size() >= 2 && p[1] == u':') ? 2 : 0;
    size_t lastSep = std::u16string_view::npos;
    for (size_t i = driveLen; i < p.size(); ++i)
        if (p[i] == u'\\' || p[i] == u'/')
            lastSep = i;
    size_t nameStart = lastSep == std::u16string_view::npos ? driveLen : lastSep + 1;
    size_t dot = p.rfind(u'.');
    // A dot ahead of the name belongs to a folder: /a.b/c has no extension, so extStart is the end
    // of the path and ext comes out empty.
    size_t extStart = (dot != std::u16string_view::npos && dot >= nameStart) ? dot : p.size();
    struct Part {
        char16_t* buf;
        size_t size;
        std::u16string_view text;
    } parts[] = {{drive, driveSize, p.substr(0, driveLen)},
                 {dir, dirSize, p.substr(driveLen, nameStart - driveLen)},
                 {fname, fnameSize, p.substr(nameStart, extStart - nameStart)},
                 {ext, extSize, p.substr(extStart)}};
    // All sizes are checked before the first copy, so an error leaves the given buffers empty and
    // never some of them filled.
    for (const Part& part : parts) {
        if (part.buf && part.text.size() >= part.size) {
            clear();
            return ERANGE;
        }
    }
    for (const Part& part : parts) {
        if (part.buf) {
            std::memcpy(part.buf, part.text.data(), part.text.size() * sizeof(char16_t));
            part.buf[part.text.size()] = 0;
        }
    }
    return 0;
}

errno_t _wfopen_s(FILE** file, const char16_t* name, const char16_t* mode)
{
    if (!file)
        return EINVAL;
    *file = nullptr;
    if (!name || !mode)
        return EINVAL;
    std::string path = qvwin::ToLinuxPath(name);
    std::string m;
    for (const char16_t* p = mode; *p; ++p) {
        if (*p == u',' || *p >= 0x80) // ",ccs=" encodings are not supported
            return EINVAL;
        if (*p == u't') // text mode is the only mode here
            continue;
        m += static_cast<char>(*p);
    }
    // A mode of nothing but t is empty by now and is refused like an empty one.
    if (path.empty() || m.empty())
        return path.empty() ? ENOENT : EINVAL;
    m += 'e'; // close on exec
    FILE* f = std::fopen(path.c_str(), m.c_str());
    if (!f)
        return errno;
    *file = f;
    return 0;
}

FILE* _wfopen(const char16_t* name, const char16_t* mode)
{
    FILE* f = nullptr;
    errno_t e = _wfopen_s(&f, name, mode);
    // _wfopen_s reports by its return value, while callers of this form look at errno.
    if (e)
        errno = e;
    return f;
}

int _wremove(const char16_t* name)
{
    std::string path = name ? qvwin::ToLinuxPath(name) : std::string();
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    // unlink and not remove(), which would delete an empty folder too.
    return ::unlink(path.c_str()) == 0 ? 0 : -1;
}

// ---- locales ----

struct qvwin_locale {
    // Owned by the handle and released in _free_locale.
    locale_t numeric;
};

// Offers the C locale alone, whatever the category; another name gives null. The caller owns the
// handle and passes it to _free_locale.
_locale_t _create_locale(int /*category*/, const char* locale)
{
    if (!locale || std::strcmp(locale, "C") != 0)
        return nullptr;
    locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (!c)
        return nullptr;
    return new qvwin_locale{c};
}

void _free_locale(_locale_t locale)
{
    if (!locale)
        return;
    freelocale(locale->numeric);
    delete locale;
}

// The handle can be ignored, as wcstod reads by the C locale anyway and _create_locale hands out
// no other.
double _wcstod_l(const char16_t* s, char16_t** end, _locale_t) { return wcstod(s, end); }

char16_t* _wsetlocale(int category, const char16_t* locale)
{
    // Holds the returned text until this thread's next successful call overwrites it. The locale
    // itself is set for the whole process.
    thread_local std::u16string result;
    std::string name;
    if (locale)
        name = qvwin::ToUtf8(locale);
    // A null locale asks for the current name and changes nothing.
    const char* r = std::setlocale(category, locale ? name.c_str() : nullptr);
    if (!r)
        return nullptr;
    result = qvwin::FromUtf8(r);
    return result.data();
}

// With a null dst and dstSize 0 it only measures: *converted gets the bytes needed, null included.
// On EINVAL, EILSEQ and ERANGE *converted stays 0, and a usable dst holds an empty string.
errno_t wcstombs_s(size_t* converted, char* dst, size_t dstSize, const char16_t* src, size_t count)
{
    if (converted)
        *converted = 0;
    if ((!dst && dstSize) || (dst && !dstSize) || !src) {
        if (dst && dstSize)
            dst[0] = 0;
        return EINVAL;
    }
    size_t n = wcsnlen(src, count);
    std::u16string_view text(src, n);
    std::string out;
    // C.UTF-8 is the process's start locale (CTypeLocale.cpp), standing for Windows' "C": its
    // multibyte side stays one byte per character.
    const char* codeset = nl_langinfo(CODESET);
    const char* ctype = std::setlocale(LC_CTYPE, nullptr);
    const bool startLocale = ctype && (std::strcmp(ctype, "C.UTF-8") == 0 || std::strcmp(ctype, "C.utf8") == 0);
    if (!startLocale && codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0)) {
        out = qvwin::ToUtf8(text);
        // ToUtf8 writes U+FFFD for a lone surrogate, so the text read back differs from the
        // source.
        if (qvwin::FromUtf8(out) != text) { // a lone surrogate has no form
            if (dst)
                dst[0] = 0;
            return EILSEQ;
        }
    } else {
        for (char16_t c : text) {
            // A unit above 0xFF doesn't fit in one byte and fails the call; no substitute
            // character is written.
            if (c > 0xFF) {
                if (dst)
                    dst[0] = 0;
                return EILSEQ;
            }
            out += static_cast<char>(c);
        }
    }
    bool truncated = false;
    if (dst) {
        // The null needs a byte too. With dstSize 4 and _TRUNCATE, hello is stored as hel,
        // *converted is 4 and the result is STRUNCATE.
        if (out.size() >= dstSize) {
            if (count != _TRUNCATE) {
                dst[0] = 0;
                return ERANGE;
            }
            out.resize(dstSize - 1); // may cut a UTF-8 sequence, as the CRT does
            truncated = true;
        }
        std::memcpy(dst, out.data(), out.size());
        dst[out.size()] = 0;
    }
    if (converted)
        *converted = out.size() + 1;
    return truncated ? STRUNCATE : 0;
}

int _wstat64i32(const char16_t* path, struct _stat64i32* buffer)
{
    std::string p = path ? qvwin::ToLinuxPath(path) : std::string();
    if (p.empty() || !buffer) {
        errno = p.empty() ? ENOENT : EINVAL;
        return -1;
    }
    struct stat st;
    // On failure stat has set errno, and the buffer is left as it was.
    if (::stat(p.c_str(), &st) != 0)
        return -1;
    *buffer = {};
    // Anything but a folder, a device or pipe included, is reported as a regular file. Of the
    // Linux mode only the nine permission bits are passed on.
    buffer->st_mode = static_cast<unsigned short>((S_ISDIR(st.st_mode) ? _S_IFDIR : _S_IFREG) | (st.st_mode & 0777));
    buffer->st_nlink = static_cast<short>(st.st_nlink);
    buffer->st_size = static_cast<LONG>(static_cast<uint32_t>(st.st_size));
    return 0;
}
