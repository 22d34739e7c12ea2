#include "platform/win/TextEncoding.h"

#include "platform/win/CodePage.h"
#include "platform/win/Utf.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace qvwin {

namespace {

// The locale's character set as its name gives it ("de_DE.ISO-8859-1" → "ISO-8859-1"); empty
// for the C and POSIX locales and names without one.
std::string_view CharsetOfLocale(std::string_view name)
{
    const size_t dot = name.find('.');
    if (dot == std::string_view::npos)
        return {};
    std::string_view set = name.substr(dot + 1);
    return set.substr(0, set.find('@'));
}

bool IsUtf8Name(std::string_view set)
{
    std::string folded;
    for (char c : set)
        if (c != '-' && c != '_')
            folded += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return folded == "utf8";
}

} // namespace

bool LocaleTextIsUtf8()
{
    std::string_view name;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(variable); value && *value) {
            name = value;
            break;
        }
    if (name.empty() || name == "C" || name == "POSIX")
        return true;
    const std::string_view set = CharsetOfLocale(name);
    // A language without a character set ("en_US", "de_DE@euro") is one of the 8-bit ones.
    return !set.empty() && IsUtf8Name(set);
}

TextEncoding DefaultTextEncoding()
{
    return LocaleTextIsUtf8() ? TextEncoding::Utf8 : TextEncoding::Ansi;
}

bool IsValidUtf8(std::span<const char> bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        size_t more = 0;
        unsigned lo = 0x80, hi = 0xBF; // the second byte's range
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2;
            if (b == 0xE0)
                lo = 0xA0; // overlong
            else if (b == 0xED)
                hi = 0x9F; // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3;
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F; // past U+10FFFF
        } else {
            return false;
        }
        if (n - i <= more)
            return false;
        if (p[i + 1] < lo || p[i + 1] > hi)
            return false;
        for (size_t k = 2; k <= more; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return false;
        i += more + 1;
    }
    return true;
}

size_t ByteOrderMarkSize(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8Bom: return 3;
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be: return 2;
    default: return 0;
    }
}

TextEncoding DetectTextEncoding(std::span<const char> bytes)
{
    const auto at = [&](size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x100u; };
    if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
        return TextEncoding::Utf8Bom;
    if (at(0) == 0xFF && at(1) == 0xFE)
        return TextEncoding::Utf16Le;
    if (at(0) == 0xFE && at(1) == 0xFF)
        return TextEncoding::Utf16Be;
    return LocaleTextIsUtf8() && IsValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Ansi;
}

std::u16string DecodeText(std::span<const char> bytes, TextEncoding encoding)
{
    std::span<const char> body = bytes;
    const size_t mark = ByteOrderMarkSize(encoding);
    if (mark && body.size() >= mark)
        body = body.subspan(mark);
    switch (encoding) {
    case TextEncoding::Utf8:
    case TextEncoding::Utf8Bom: return FromUtf8(std::string_view(body.data(), body.size()));
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be: {
        std::u16string units(body.size() / 2, u'\0');
        const int high = encoding == TextEncoding::Utf16Be ? 0 : 1;
        for (size_t i = 0; i < units.size(); ++i)
            units[i] = char16_t(static_cast<unsigned char>(body[2 * i + 1 - high]) |
                                static_cast<unsigned char>(body[2 * i + high]) << 8);
        return units;
    }
    case TextEncoding::Ansi: break;
    }
    if (body.empty())
        return {};
    const int n = MultiByteToWideChar(CP_ACP, 0, body.data(), int(std::min<size_t>(body.size(), 0x7FFFFFFF)), nullptr, 0);
    std::u16string out(size_t(std::max(n, 0)), u'\0');
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, body.data(), int(body.size()), out.data(), n);
    return out;
}

std::string EncodeText(std::u16string_view text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8: return ToUtf8(text);
    case TextEncoding::Utf8Bom: return "\xEF\xBB\xBF" + ToUtf8(text);
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be: {
        const bool big = encoding == TextEncoding::Utf16Be;
        std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
        out.reserve(2 + 2 * text.size());
        for (char16_t c : text) {
            const char lo = char(c & 0xFF), hi = char(c >> 8);
            out += big ? hi : lo;
            out += big ? lo : hi;
        }
        return out;
    }
    case TextEncoding::Ansi: break;
    }
    if (text.empty())
        return {};
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(std::max(n, 0)), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

} // namespace qvwin
