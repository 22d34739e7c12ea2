#include "platform/win/Utf.h"

namespace qvwin {

namespace {

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

namespace {

// Decodes UTF-8; each invalid sequence becomes U+FFFD, or with `keepBytes` each of its bytes
// becomes U+DC00 + byte.
std::u16string Decode(std::string_view text, bool keepBytes)
{
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    while (i < n) {
        unsigned char b = byte(i);
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        // Decode one sequence; on a bad byte emit U+FFFD for the maximal valid prefix.
        int len = 0;
        char32_t c = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            c = b & 0x0F;
            if (b == 0xE0)
                lo = 0xA0;
            else if (b == 0xED)
                hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            c = b & 0x07;
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F;
        } else {
            out += keepBytes ? static_cast<char16_t>(0xDC00 + b) : u'\xFFFD';
            ++i;
            continue;
        }
        size_t k = 1;
        bool ok = true;
        for (; k < static_cast<size_t>(len); ++k) {
            if (i + k >= n) {
                ok = false;
                break;
            }
            unsigned char t = byte(i + k);
            unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
            if (t < l || t > h) {
                ok = false;
                break;
            }
            c = (c << 6) | (t & 0x3F);
        }
        if (!ok) {
            if (keepBytes)
                for (size_t j = 0; j < k; ++j)
                    out += static_cast<char16_t>(0xDC00 + byte(i + j));
            else
                out += u'\xFFFD';
            i += k;
            continue;
        }
        i += len;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

// A lone unit U+DC80 to U+DCFF: a byte a name kept.
bool IsKeptByte(std::u16string_view text, size_t i)
{
    const char16_t c = text[i];
    if (c < 0xDC80 || c > 0xDCFF)
        return false;
    return i == 0 || text[i - 1] < 0xD800 || text[i - 1] > 0xDBFF;
}

} // namespace

std::u16string FromUtf8(std::string_view text) { return Decode(text, false); }

std::u16string FromUtf8Name(std::string_view bytes) { return Decode(bytes, true); }

std::string ToUtf8Name(std::u16string_view name)
{
    std::string out;
    size_t from = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if (!IsKeptByte(name, i))
            continue;
        out += ToUtf8(name.substr(from, i - from));
        out += static_cast<char>(name[i] - 0xDC00);
        from = i + 1;
    }
    return out + ToUtf8(name.substr(from));
}

std::string ToUtf8Shown(std::u16string_view text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsKeptByte(text, i))
            continue;
        const unsigned b = text[i] - 0xDC00u;
        out += ToUtf8(text.substr(from, i - from));
        out += "\\x";
        out += digits[b >> 4];
        out += digits[b & 15];
        from = i + 1;
    }
    return out + ToUtf8(text.substr(from));
}

} // namespace qvwin
