#include "platform/win/CodePage.h"

#include "platform/win/LastError.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"

#include <array>
#include <cerrno>
#include <iconv.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr UINT kAnsiCodePage = 1252;
constexpr UINT kOemCodePage = 437;

struct PageInfo {
    UINT codePage;
    const char* iconvName;
    bool singleByte;
};

// The pages this system offers. Single-byte pages convert through tables built from iconv.
constexpr PageInfo kPages[] = {
    {437, "IBM437", true},        {850, "IBM850", true},        {874, "CP874", true},
    {932, "CP932", false},        {936, "CP936", false},        {949, "CP949", false},
    {950, "CP950", false},        {1250, "CP1250", true},       {1251, "CP1251", true},
    {1252, "CP1252", true},       {1253, "CP1253", true},       {1254, "CP1254", true},
    {1255, "CP1255", true},       {1256, "CP1256", true},       {1257, "CP1257", true},
    {1258, "CP1258", true},       {1361, "JOHAB", false},       {10000, "MACINTOSH", true},
    {20127, "US-ASCII", true},    {28591, "ISO-8859-1", true},  {28592, "ISO-8859-2", true},
    {28593, "ISO-8859-3", true},  {28594, "ISO-8859-4", true},  {28595, "ISO-8859-5", true},
    {28596, "ISO-8859-6", true},  {28597, "ISO-8859-7", true},  {28598, "ISO-8859-8", true},
    {28599, "ISO-8859-9", true},  {28605, "ISO-8859-15", true}, {CP_UTF7, "UTF-7", false},
};

UINT ResolvePage(UINT codePage)
{
    switch (codePage) {
    case CP_ACP:
    case CP_THREAD_ACP: return kAnsiCodePage;
    case CP_OEMCP: return kOemCodePage;
    case CP_MACCP: return 10000;
    default: return codePage;
    }
}

const PageInfo* FindPage(UINT codePage)
{
    for (const PageInfo& p : kPages)
        if (p.codePage == codePage)
            return &p;
    return nullptr;
}

constexpr char16_t kUnmapped = 0xFFFF; // no page maps a byte to U+FFFF

struct ByteTable {
    std::array<char16_t, 256> toWide{};
    std::vector<int16_t> fromWide; // 65536 entries, -1 when the page lacks the character
};

class Iconv {
public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (ok())
            iconv_close(m_cd);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

std::unique_ptr<ByteTable> BuildTable(const PageInfo& page)
{
    Iconv cd("UTF-16LE", page.iconvName);
    if (!cd.ok())
        return nullptr;
    auto table = std::make_unique<ByteTable>();
    table->fromWide.assign(65536, -1);
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        char out[16];
        char* inp = &in;
        size_t inLeft = 1;
        char* outp = out;
        size_t outLeft = sizeof out;
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
        size_t r = iconv(cd.get(), &inp, &inLeft, &outp, &outLeft);
        if (r != static_cast<size_t>(-1))
            iconv(cd.get(), nullptr, nullptr, &outp, &outLeft); // flush a held-back base letter
        char16_t wide = kUnmapped;
        if (r != static_cast<size_t>(-1) && outp - out == 2)
            wide = static_cast<char16_t>(static_cast<unsigned char>(out[0]) | (static_cast<unsigned char>(out[1]) << 8));
        if (wide == kUnmapped && page.codePage == 1252 && (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D))
            wide = static_cast<char16_t>(b); // Windows maps 1252's holes to the C1 controls
        table->toWide[b] = wide;
        if (wide != kUnmapped && table->fromWide[wide] < 0)
            table->fromWide[wide] = static_cast<int16_t>(b);
    }
    return table;
}

const ByteTable* TableFor(const PageInfo& page)
{
    static std::mutex lock;
    static std::array<std::unique_ptr<ByteTable>, std::size(kPages)> tables;
    static std::array<bool, std::size(kPages)> tried{};
    size_t index = static_cast<size_t>(&page - kPages);
    std::lock_guard<std::mutex> g(lock);
    if (!tried[index]) {
        tried[index] = true;
        tables[index] = BuildTable(page);
    }
    return tables[index].get();
}

bool PageAvailable(UINT codePage)
{
    codePage = ResolvePage(codePage);
    if (codePage == CP_UTF8 || codePage == CP_SYMBOL)
        return true;
    const PageInfo* page = FindPage(codePage);
    if (!page)
        return false;
    if (page->singleByte)
        return TableFor(*page) != nullptr;
    Iconv cd("UTF-16LE", page->iconvName);
    return cd.ok();
}

std::u16string Utf16FromBytes(const std::string& bytes)
{
    std::u16string out(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return out;
}

// Windows maps the user-defined areas of Big5 (code page 950) to private-use characters, which
// documents use for symbol fonts; iconv has no such mapping. 0: not in those areas.
char16_t Big5UserDefined(unsigned char lead, unsigned char trail)
{
    int t = trail >= 0x40 && trail <= 0x7E ? trail - 0x40 : trail >= 0xA1 && trail <= 0xFE ? trail - 0xA1 + 63 : -1;
    if (t < 0)
        return 0;
    auto at = [&](unsigned char first, int base, int skip) {
        return static_cast<char16_t>(base + (lead - first) * 157 + t - skip);
    };
    if (lead >= 0xFA && lead <= 0xFE)
        return at(0xFA, 0xE000, 0);
    if (lead >= 0x8E && lead <= 0xA0)
        return at(0x8E, 0xE311, 0);
    if (lead >= 0x81 && lead <= 0x8D)
        return at(0x81, 0xEEB8, 0);
    if (lead == 0xC6 && t >= 63)
        return at(0xC6, 0xF6B1, 63);
    if (lead >= 0xC7 && lead <= 0xC8)
        return at(0xC7, 0xF6B1 + 94, 0);
    return 0;
}

// Multibyte -> UTF-16 through iconv; invalid bytes become U+FFFD, or fail when strict.
// iconv is only ever called with input left (0 < inLeft <= n): a sequence it rejects may have
// been consumed whole, so the byte skipped after an error is skipped only when one remains.
bool IconvToWide(const PageInfo& page, const char* src, size_t n, bool strict, std::u16string& result)
{
    Iconv cd("UTF-16LE", page.iconvName);
    if (!cd.ok())
        return false;
    std::string out;
    char* in = const_cast<char*>(src);
    size_t inLeft = n;
    std::vector<char> buf(4 * n + 16);
    while (inLeft > 0) {
        char* outp = buf.data();
        size_t outLeft = buf.size();
        const size_t r = iconv(cd.get(), &in, &inLeft, &outp, &outLeft);
        const int error = errno; // before anything else can change it
        out.append(buf.data(), static_cast<size_t>(outp - buf.data()));
        if (r != static_cast<size_t>(-1))
            continue;
        if (error == E2BIG) {
            if (outp == buf.data())
                buf.resize(2 * buf.size());
            continue;
        }
        if (page.codePage == 950 && inLeft >= 2) {
            if (char16_t pua = Big5UserDefined(static_cast<unsigned char>(in[0]), static_cast<unsigned char>(in[1]))) {
                out += static_cast<char>(pua & 0xFF);
                out += static_cast<char>(pua >> 8);
                in += 2;
                inLeft -= 2;
                continue;
            }
        }
        if (strict)
            return false;
        out.append("\xFD\xFF", 2); // U+FFFD, little-endian
        if (error != EILSEQ) // EINVAL: the input ends inside a character (a lone lead byte)
            break;
        if (inLeft > 0) {
            ++in;
            --inLeft;
        }
    }
    char* outp = buf.data();
    size_t outLeft = buf.size();
    iconv(cd.get(), nullptr, nullptr, &outp, &outLeft); // a character the converter still holds
    out.append(buf.data(), static_cast<size_t>(outp - buf.data()));
    result = Utf16FromBytes(out);
    return true;
}

// UTF-16 -> multibyte through iconv; characters the page lacks become `defaultChar`.
bool IconvFromWide(const PageInfo& page, const char16_t* src, size_t n, const std::string& defaultChar,
                   std::string& result, bool& usedDefault)
{
    Iconv cd(page.iconvName, "UTF-16LE");
    if (!cd.ok())
        return false;
    std::string bytes(2 * n, '\0');
    for (size_t i = 0; i < n; ++i) {
        bytes[2 * i] = static_cast<char>(src[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(src[i] >> 8);
    }
    char* in = bytes.data();
    size_t inLeft = bytes.size();
    std::vector<char> buf(4 * n + 16);
    while (inLeft > 0) {
        char* outp = buf.data();
        size_t outLeft = buf.size();
        const size_t r = iconv(cd.get(), &in, &inLeft, &outp, &outLeft);
        const int error = errno; // before anything else can change it
        result.append(buf.data(), static_cast<size_t>(outp - buf.data()));
        if (r != static_cast<size_t>(-1))
            continue;
        if (error == E2BIG) {
            if (outp == buf.data())
                buf.resize(2 * buf.size());
            continue;
        }
        // The unit at `in` (a pair when it is one) cannot be written.
        size_t skip = 2;
        if (inLeft >= 4) {
            char16_t u = static_cast<char16_t>(static_cast<unsigned char>(in[0]) | (static_cast<unsigned char>(in[1]) << 8));
            char16_t v = static_cast<char16_t>(static_cast<unsigned char>(in[2]) | (static_cast<unsigned char>(in[3]) << 8));
            if (u >= 0xD800 && u <= 0xDBFF && v >= 0xDC00 && v <= 0xDFFF)
                skip = 4;
        }
        skip = std::min(skip, inLeft);
        result += defaultChar;
        usedDefault = true;
        in += skip;
        inLeft -= skip;
    }
    char* outp = buf.data();
    size_t outLeft = buf.size();
    iconv(cd.get(), nullptr, nullptr, &outp, &outLeft); // return to the initial shift state
    result.append(buf.data(), static_cast<size_t>(outp - buf.data()));
    return true;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

int MultiByteToWideChar(UINT codePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar)
{
    if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && !lpWideCharStr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    codePage = ResolvePage(codePage);
    const bool strict = (dwFlags & MB_ERR_INVALID_CHARS) != 0;
    const size_t n = cbMultiByte == -1 ? std::char_traits<char>::length(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
    std::u16string out;

    if (codePage == CP_UTF8 || codePage == CP_UTF7) {
        if (dwFlags & ~static_cast<DWORD>(codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0)) {
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
        }
    } else if ((dwFlags & ~static_cast<DWORD>(MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS)) ||
               ((dwFlags & MB_PRECOMPOSED) && (dwFlags & MB_COMPOSITE))) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }

    if (codePage == CP_UTF8) {
        std::string_view in(lpMultiByteStr, n);
        out = qvwin::FromUtf8(in);
        if (strict && qvwin::ToUtf8(out) != in) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
    } else if (codePage == CP_SYMBOL) {
        out.resize(n);
        for (size_t i = 0; i < n; ++i) {
            auto b = static_cast<unsigned char>(lpMultiByteStr[i]);
            out[i] = b < 0x20 ? b : static_cast<char16_t>(0xF000 + b);
        }
    } else {
        const PageInfo* page = FindPage(codePage);
        if (!page || !PageAvailable(codePage)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        if (page->singleByte) {
            const ByteTable* table = TableFor(*page);
            out.resize(n);
            for (size_t i = 0; i < n; ++i) {
                char16_t w = table->toWide[static_cast<unsigned char>(lpMultiByteStr[i])];
                if (w == kUnmapped) {
                    if (strict) {
                        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                        return 0;
                    }
                    w = 0xFFFD;
                }
                out[i] = w;
            }
        } else if (!IconvToWide(*page, lpMultiByteStr, n, strict, out)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
    }

    if (out.size() > static_cast<size_t>(INT32_MAX)) {
        SetLastError(ERROR_ARITHMETIC_OVERFLOW);
        return 0;
    }
    if (cchWideChar == 0)
        return static_cast<int>(out.size());
    if (out.size() > static_cast<size_t>(cchWideChar)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::char_traits<char16_t>::copy(lpWideCharStr, out.data(), out.size());
    return static_cast<int>(out.size());
}

int WideCharToMultiByte(UINT codePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar)
{
    if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && !lpMultiByteStr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    codePage = ResolvePage(codePage);
    const size_t n = cchWideChar == -1 ? std::char_traits<char16_t>::length(lpWideCharStr) + 1 : static_cast<size_t>(cchWideChar);
    std::string out;
    bool usedDefault = false;

    if (codePage == CP_UTF8 || codePage == CP_UTF7) {
        if (lpDefaultChar || lpUsedDefaultChar) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        if (dwFlags & ~static_cast<DWORD>(codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : 0)) {
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
        }
    } else if (dwFlags & ~static_cast<DWORD>(WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR |
                                              WC_NO_BEST_FIT_CHARS)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }

    // One byte, or a lead and a trail byte. Built in one step: GCC 12 misreads a short string
    // assigned twice as possibly uninitialised.
    const size_t defaultLength = lpDefaultChar && lpDefaultChar[0] ? (lpDefaultChar[1] ? 2 : 1) : 0;
    const std::string defaultChar = defaultLength ? std::string(lpDefaultChar, defaultLength) : std::string(1, '?');

    if (codePage == CP_UTF8) {
        std::u16string_view in(lpWideCharStr, n);
        out = qvwin::ToUtf8(in);
        if ((dwFlags & WC_ERR_INVALID_CHARS) && qvwin::FromUtf8(out) != in) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
    } else if (codePage == CP_SYMBOL) {
        for (size_t i = 0; i < n; ++i) {
            char16_t w = lpWideCharStr[i];
            if (w < 0x20)
                out += static_cast<char>(w);
            else if (w >= 0xF020 && w <= 0xF0FF)
                out += static_cast<char>(w - 0xF000);
            else {
                out += defaultChar;
                usedDefault = true;
            }
        }
    } else {
        const PageInfo* page = FindPage(codePage);
        if (!page || !PageAvailable(codePage)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        if (page->singleByte) {
            const ByteTable* table = TableFor(*page);
            out.reserve(n);
            for (size_t i = 0; i < n; ++i) {
                char16_t w = lpWideCharStr[i];
                int16_t b = table->fromWide[w];
                if (b >= 0 && !(w >= 0xD800 && w <= 0xDFFF)) {
                    out += static_cast<char>(b);
                    continue;
                }
                if (IsHighSurrogate(w) && i + 1 < n && IsLowSurrogate(lpWideCharStr[i + 1]))
                    ++i; // one character, one default
                out += defaultChar;
                usedDefault = true;
            }
        } else if (!IconvFromWide(*page, lpWideCharStr, n, defaultChar, out, usedDefault)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
    }

    if (out.size() > static_cast<size_t>(INT32_MAX)) {
        SetLastError(ERROR_ARITHMETIC_OVERFLOW);
        return 0;
    }
    if (lpUsedDefaultChar)
        *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
    if (cbMultiByte == 0)
        return static_cast<int>(out.size());
    if (out.size() > static_cast<size_t>(cbMultiByte)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::char_traits<char>::copy(lpMultiByteStr, out.data(), out.size());
    return static_cast<int>(out.size());
}

UINT GetACP() { return kAnsiCodePage; }
UINT GetOEMCP() { return kOemCodePage; }

BOOL IsValidCodePage(UINT codePage)
{
    if (codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_MACCP || codePage == CP_THREAD_ACP)
        return FALSE; // the symbolic values are not code pages
    return PageAvailable(codePage) ? TRUE : FALSE;
}

BOOL EnumSystemCodePagesW(CODEPAGE_ENUMPROCW lpCodePageEnumProc, DWORD dwFlags)
{
    if (!lpCodePageEnumProc || (dwFlags != CP_INSTALLED && dwFlags != CP_SUPPORTED)) {
        SetLastError(!lpCodePageEnumProc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_FLAGS);
        return FALSE;
    }
    std::vector<UINT> pages;
    for (const PageInfo& p : kPages)
        if (PageAvailable(p.codePage))
            pages.push_back(p.codePage);
    pages.push_back(CP_UTF8);
    for (UINT cp : pages) {
        std::u16string text;
        for (char c : std::to_string(cp))
            text += static_cast<char16_t>(c);
        if (!lpCodePageEnumProc(text.data()))
            break;
    }
    return TRUE;
}

namespace {

struct CharsetEntry {
    UINT charset;
    UINT codePage;
    int csbBit;
};

constexpr CharsetEntry kCharsets[] = {
    {ANSI_CHARSET, 1252, 0},         {EASTEUROPE_CHARSET, 1250, 1}, {RUSSIAN_CHARSET, 1251, 2},
    {GREEK_CHARSET, 1253, 3},        {TURKISH_CHARSET, 1254, 4},    {HEBREW_CHARSET, 1255, 5},
    {ARABIC_CHARSET, 1256, 6},       {BALTIC_CHARSET, 1257, 7},     {VIETNAMESE_CHARSET, 1258, 8},
    {THAI_CHARSET, 874, 16},         {SHIFTJIS_CHARSET, 932, 17},   {GB2312_CHARSET, 936, 18},
    {HANGEUL_CHARSET, 949, 19},      {CHINESEBIG5_CHARSET, 950, 20}, {JOHAB_CHARSET, 1361, 21},
    {SYMBOL_CHARSET, CP_SYMBOL, 31},
};

} // namespace

BOOL TranslateCharsetInfo(DWORD* lpSrc, LPCHARSETINFO lpCs, DWORD dwFlags)
{
    if (!lpCs)
        return FALSE;
    const auto value = static_cast<UINT>(reinterpret_cast<uintptr_t>(lpSrc));
    for (const CharsetEntry& e : kCharsets) {
        bool match = false;
        switch (dwFlags) {
        case TCI_SRCCHARSET: match = e.charset == value; break;
        case TCI_SRCCODEPAGE: match = e.codePage == value; break;
        case TCI_SRCFONTSIG: match = lpSrc && (lpSrc[0] & (1u << e.csbBit)); break;
        default: return FALSE;
        }
        if (match) {
            *lpCs = CHARSETINFO{};
            lpCs->ciCharset = e.charset;
            lpCs->ciACP = e.codePage;
            lpCs->fs.fsCsb[0] = 1u << e.csbBit;
            return TRUE;
        }
    }
    return FALSE;
}

namespace qvwin {

std::u16string FromAnsi(LPCSTR text)
{
    if (text == nullptr || *text == 0)
        return {};
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 1)
        return {};
    std::u16string out(size_t(n), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
    out.resize(size_t(n - 1));
    return out;
}

std::string ToAnsi(std::u16string_view text)
{
    if (text.empty())
        return {};
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

} // namespace qvwin
