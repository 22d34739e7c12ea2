/*
 * Turns a page's raw bytes into UTF-8 for the HTML parser. DecodeToUtf8 asks ChooseEncoding for a
 * name, then picks a built-in decoder or iconv by that name, and falls back to Windows-1252 when
 * iconv does not know it. The built-in decoders pass what they cannot decode to PutUtf8 as U+FFFD
 * or a lone surrogate, so a bad sequence costs a character, not the page. Nothing is kept between
 * calls.
 */
#include "support/qvhtmlparse/HtmlEncoding.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string_view>

namespace qvhtml {
namespace {

// A META is looked for in this many leading bytes only; a tag cut off at the edge is still read as
// far as it goes.
constexpr size_t kMetaWindow = 4096;

// Windows-1252's 0x80..0x9F; the five unassigned bytes keep their C1 code points.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string Upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Appends one code point in one to four bytes. NUL, surrogates and values above 0x10FFFF come out
// as U+FFFD, so a caller may pass a lone surrogate without checking it. U+20AC takes the
// three-byte branch: E2 82 AC.
void PutUtf8(std::string& out, char32_t c)
{
    if (c == 0 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        c = 0xFFFD;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

void FromUtf8(std::span<const uint8_t> in, std::string& out)
{
    // The smallest code point each count of continuation bytes may carry: C0 80 yields 0, which is
    // below 0x80, and becomes U+FFFD.
    static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    size_t i = 0;
    while (i < in.size()) {
        const uint8_t b = in[i];
        if (b < 0x80) {
            out += char(b);
            ++i;
            continue;
        }
        // A stray continuation byte or F8..FF gives -1 and costs one byte.
        const int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0) {
            PutUtf8(out, 0xFFFD);
            ++i;
            continue;
        }
        char32_t c = extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        int k = 1;
        for (; k <= extra; ++k) {
            if (i + size_t(k) >= in.size() || (in[i + size_t(k)] & 0xC0) != 0x80)
                break;
            c = (c << 6) | (in[i + size_t(k)] & 0x3F);
        }
        // A broken sequence gives one U+FFFD and skips the lead byte and the good continuation
        // bytes, not the byte that broke it. For E2 82 41, k stops at 2, so 41 is read next as
        // "A".
        if (k <= extra) {
            PutUtf8(out, 0xFFFD);
            i += size_t(k);
            continue;
        }
        // Overlong forms are as bad as broken ones.
        PutUtf8(out, c < kMin[extra] ? 0xFFFD : c);
        i += size_t(extra) + 1;
    }
}

void FromUtf16(std::span<const uint8_t> in, bool bigEndian, std::string& out)
{
    const size_t units = in.size() / 2;
    auto unit = [&](size_t k) -> char16_t {
        const uint8_t a = in[2 * k], b = in[2 * k + 1];
        return bigEndian ? char16_t((a << 8) | b) : char16_t((b << 8) | a);
    };
    for (size_t k = 0; k < units; ++k) {
        const char16_t u = unit(k);
        // A high surrogate pairs only with a low one right after it; otherwise it goes to PutUtf8
        // alone and the next unit is read on its own.
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
            const char16_t v = unit(k + 1);
            if (v >= 0xDC00 && v <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                PutUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (v - 0xDC00));
                ++k;
                continue;
            }
        }
        PutUtf8(out, u);
    }
    if (in.size() % 2)
        PutUtf8(out, 0xFFFD);
}

void FromCp1252(std::span<const uint8_t> in, std::string& out)
{
    for (uint8_t b : in)
        PutUtf8(out, b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char32_t(b));
}

// Any other encoding through iconv; undecodable bytes become U+FFFD one at a time.
bool FromIconv(std::span<const uint8_t> in, const std::string& encoding, std::string& out)
{
    iconv_t cd = iconv_open("UTF-8", encoding.c_str());
    if (cd == iconv_t(-1))
        return false;
    std::string buffer(4096, '\0');
    char* src = const_cast<char*>(reinterpret_cast<const char*>(in.data()));
    size_t left = in.size();
    while (left > 0) {
        char* dst = buffer.data();
        size_t room = buffer.size();
        const size_t rc = iconv(cd, &src, &left, &dst, &room);
        // Output is kept before the error test, since iconv may have converted good bytes ahead of
        // the one it stopped at. E2BIG only means the buffer is full: src and left have moved on,
        // and the loop goes round again.
        out.append(buffer.data(), size_t(dst - buffer.data()));
        if (rc == size_t(-1) && errno != E2BIG) {
            PutUtf8(out, 0xFFFD);
            ++src;
            --left;
            // The null call returns the converter to its initial shift state, so the bad byte does
            // not colour what follows.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    // NUL would end libxml2's text early.
    std::replace(out.begin(), out.end(), '\0', ' ');
    return true;
}

// The charset of the first META that names one, from `charset=` inside its tag.
std::string MetaCharset(std::span<const uint8_t> bytes)
{
    const size_t n = std::min(bytes.size(), kMetaWindow);
    std::string head(reinterpret_cast<const char*>(bytes.data()), n);
    for (char& c : head)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (size_t at = head.find("<meta"); at != std::string::npos; at = head.find("<meta", at + 5)) {
        const size_t end = head.find('>', at);
        const std::string tag = head.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // Both forms are met here: charset="utf-8" and content="text/html; charset=iso-8859-2".
        // Spaces and quotes before the name are skipped, and the name ends at the first character
        // that cannot belong to one.
        size_t cs = tag.find("charset");
        if (cs == std::string::npos)
            continue;
        cs += 7;
        while (cs < tag.size() && (std::isspace(static_cast<unsigned char>(tag[cs])) != 0))
            ++cs;
        if (cs >= tag.size() || tag[cs] != '=')
            continue;
        ++cs;
        while (cs < tag.size() && (tag[cs] == '"' || tag[cs] == '\'' || std::isspace(static_cast<unsigned char>(tag[cs])) != 0))
            ++cs;
        size_t stop = cs;
        while (stop < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[stop])) != 0 || tag[stop] == '-' ||
                                     tag[stop] == '_' || tag[stop] == '.' || tag[stop] == ':'))
            ++stop;
        if (stop > cs && stop - cs <= 40)
            return Upper(tag.substr(cs, stop - cs));
    }
    return {};
}

// These names share the Windows-1252 decoder, which differs from ISO-8859-1 only in 0x80..0x9F.
bool IsWestern(const std::string& e)
{
    return e == "WINDOWS-1252" || e == "CP1252" || e == "ISO-8859-1" || e == "LATIN1" || e == "US-ASCII" ||
           e == "ASCII" || e == "ISO8859-1" || e == "ISO_8859-1";
}

} // namespace

std::string ChooseEncoding(std::span<const uint8_t> bytes)
{
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return "UTF-8";
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return "UTF-16LE";
    if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        return "UTF-16BE";
    std::string meta = MetaCharset(bytes);
    if (meta.empty())
        return "WINDOWS-1252";
    if (meta == "UTF8")
        return "UTF-8";
    // A page that claims UTF-16 but had no byte order mark was read as bytes to find the META:
    // it is not UTF-16.
    if (meta.rfind("UTF-16", 0) == 0 || meta == "UNICODE")
        return "UTF-8";
    return meta;
}

std::string DecodeToUtf8(std::span<const uint8_t> bytes, std::string& encoding)
{
    encoding = ChooseEncoding(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    if (encoding == "UTF-8") {
        if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
            bytes = bytes.subspan(3);
        FromUtf8(bytes, out);
    } else if (encoding == "UTF-16LE" || encoding == "UTF-16BE") {
        // ChooseEncoding gives a UTF-16 name only after seeing a byte order mark, so there are two
        // bytes to drop.
        FromUtf16(bytes.subspan(2), encoding == "UTF-16BE", out);
    } else if (IsWestern(encoding)) {
        FromCp1252(bytes, out);
    } else if (!FromIconv(bytes, encoding, out)) {
        encoding = "WINDOWS-1252";
        out.clear();
        FromCp1252(bytes, out);
    }
    return out;
}

} // namespace qvhtml
