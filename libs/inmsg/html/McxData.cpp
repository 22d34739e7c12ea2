#include "libs/inmsg/html/McxData.h"

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string Trim(const std::u16string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// scanf's "%d": blanks skipped, an optional sign, digits (saturating); false when no digit.
bool ScanInt(const std::u16string& s, size_t& pos, int& out)
{
    while (pos < s.size() && IsBlank(s[pos]))
        ++pos;
    const size_t start = pos;
    bool negative = false;
    if (pos < s.size() && (s[pos] == u'-' || s[pos] == u'+'))
        negative = s[pos++] == u'-';
    long long value = 0;
    const size_t digits = pos;
    while (pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9') {
        if (value < 0x7FFFFFFF)
            value = value * 10 + (s[pos] - u'0');
        ++pos;
    }
    if (pos == digits) {
        pos = start;
        return false;
    }
    if (value > 0x7FFFFFFF)
        value = 0x7FFFFFFF;
    out = int(negative ? -value : value);
    return true;
}

} // namespace

void ParseMcxData(const std::u16string& text, std::map<std::u16string, std::u16string>& data)
{
    data.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t colon = text.find(u':', pos);
        if (colon == std::u16string::npos)
            break;
        const std::u16string name = Trim(text.substr(pos, colon - pos));
        size_t start = colon + 1;
        while (start < text.size() && text[start] == u' ')
            ++start;
        size_t end = text.find(u' ', start);
        if (end == std::u16string::npos)
            end = text.size();
        std::u16string value = text.substr(start, end - start);
        while (!value.empty() && IsBlank(value.back()))
            value.pop_back();
        if (value.empty())
            break;
        pos = end < text.size() ? end + 1 : end;
        data[name] = value;
    }
}

int ReadPageDimension(const std::u16string& value, int& width, int& height)
{
    size_t pos = 0;
    if (!ScanInt(value, pos, width))
        return 0;
    if (pos >= value.size() || value[pos] != u',')
        return 1;
    ++pos;
    return ScanInt(value, pos, height) ? 2 : 1;
}
