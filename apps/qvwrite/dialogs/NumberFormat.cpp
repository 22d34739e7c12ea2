/*
 * Turns a number into text in one of several styles. FormatNumberStyle picks the formatter from a
 * style code; some formatters compute the text, others look it up in word lists that NumberList
 * reads from resources and keeps for the process. When a word list is empty, number words are
 * composed from comma-separated string resources instead. Numbers that a style can't express give
 * an empty string or plain digits, depending on the formatter.
 */
#include "apps/qvwrite/dialogs/NumberFormat.h"

#include "platform/mfc/AfxResource.h"
#include "platform/mfc/CString.h"
#include "platform/win/Resource.h"

#include <array>
#include <map>
#include <string_view>

namespace {

std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }
std::u16string Digits(int n) { return Ascii(std::to_string(n)); }

void Upper(std::u16string& s)
{
    for (char16_t& c : s)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
}

void TrimTrailingSpace(std::u16string& s)
{
    if (!s.empty() && s.back() == u' ')
        s.pop_back();
}

// A comma-separated string resource; entries past its end read as empty.
std::vector<std::u16string> SplitString(UINT id)
{
    // "a,,b" gives three entries, the middle one empty, so positions keep their meaning; a string
    // that can't be loaded gives no entries at all.
    std::vector<std::u16string> out;
    CString text;
    if (!text.LoadString(id))
        return out;
    std::u16string_view all(text.GetString());
    size_t at = 0;
    for (size_t comma; (comma = all.find(u',', at)) != std::u16string_view::npos; at = comma + 1)
        out.emplace_back(all.substr(at, comma - at));
    out.emplace_back(all.substr(at));
    return out;
}

const std::u16string& Entry(const std::vector<std::u16string>& words, size_t i)
{
    // Static because the function returns a reference, which must outlive the call.
    static const std::u16string empty;
    return i < words.size() ? words[i] : empty;
}

std::u16string Text(UINT id)
{
    CString text;
    return text.LoadString(id) ? std::u16string(text.GetString()) : std::u16string();
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0x3000; }

// Entries 0 to 19 of the word string serve the numbers up to 19, and entries from 22 the tens: 342
// takes entry 3 and string 14737, then entry 24, a hyphen and entry 2. No space is added between
// the parts, so the strings have to bring their own.
std::u16string ComposedCardinal(int n)
{
    if (n < 1 || n > 1000)
        return {};
    const auto words = SplitString(14802);
    std::u16string out;
    if (const int d = n / 1000 % 10)
        out += Entry(words, size_t(d)) + Text(14910);
    if (const int h = n / 100 % 10)
        out += Entry(words, size_t(h)) + Text(14737);
    const int r = n % 100;
    if (r <= 19)
        out += Entry(words, size_t(r));
    else {
        out += Entry(words, size_t(20 + r / 10));
        if (r % 10)
            out += u"-" + Entry(words, size_t(r % 10));
    }
    TrimTrailingSpace(out);
    Upper(out);
    return out;
}

// Just the last part is ordinal: 45 joins cardinal entry 24 to ordinal entry 5, while 40 takes
// ordinal entry 24. Round hundreds and thousands use strings of their own, 14738 and 14911, since
// nothing is left over to carry the ordinal ending.
std::u16string ComposedOrdinal(int n)
{
    if (n < 1 || n > 9999)
        return {};
    const auto cardinal = SplitString(14802);
    const auto ordinal = SplitString(14803);
    std::u16string out;
    bool hundreds = true;
    if (const int d = n / 1000) {
        const bool round = n % 1000 == 0;
        out += Entry(cardinal, size_t(d)) + Text(round ? 14911 : 14910);
        hundreds = !round;
    }
    const int h = n / 100 % 10;
    if (hundreds && h)
        out += Entry(cardinal, size_t(h)) + Text(n % 100 == 0 ? 14738 : 14737);
    const int r = n % 100;
    if (r <= 19)
        out += Entry(ordinal, size_t(r));
    else if (r % 10)
        out += Entry(cardinal, size_t(20 + r / 10)) + u"-" + Entry(ordinal, size_t(r % 10));
    else
        out += Entry(ordinal, size_t(20 + r / 10));
    TrimTrailingSpace(out);
    Upper(out);
    return out;
}

} // namespace

std::u16string FormatDecimal(int n) { return n <= 0 ? std::u16string() : Digits(n); }

std::u16string FormatLetters(int n, bool lower)
{
    if (n < 1 || n >= 26000)
        return {};
    // 28 gives 27 % 26 = 1, so 'b', and 27 / 26 = 1, so "b1". The limit of 25999 keeps the
    // appended number at 999 or less.
    std::u16string out(1, char16_t((lower ? u'a' : u'A') + (n - 1) % 26));
    if ((n - 1) / 26 > 0)
        out += Digits((n - 1) / 26);
    return out;
}

std::u16string FormatRoman(int n, bool lower)
{
    if (n < 1 || n > 3999)
        return {};
    // One row for each decimal place, indexed by its digit: 1994 joins m, cm, xc and iv. The
    // thousands row ends at 3, hence the limit of 3999.
    static constexpr std::array<std::array<const char*, 10>, 4> kRows = {{
        {"", "m", "mm", "mmm", "", "", "", "", "", ""},
        {"", "c", "cc", "ccc", "cd", "d", "dc", "dcc", "dccc", "cm"},
        {"", "x", "xx", "xxx", "xl", "l", "lx", "lxx", "lxxx", "xc"},
        {"", "i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix"},
    }};
    std::u16string out = Ascii(std::string(kRows[0][n / 1000]) + kRows[1][n / 100 % 10] + kRows[2][n / 10 % 10] +
                               kRows[3][n % 10]);
    if (!lower)
        Upper(out);
    return out;
}

std::u16string FormatOrdinalSuffix(int n)
{
    if (n < 1 || n > 1000)
        return {};
    const auto suffixes = SplitString(14646);
    const int r = n % 100;
    // 11 to 13, also after hundreds as in 112, take entry 0 instead of the one for their last
    // digit; 22 takes entry 2.
    const size_t which = (r >= 11 && r <= 13) ? 0 : size_t(n % 10);
    // A suffix holds at most four characters.
    return Digits(n) + Entry(suffixes, which).substr(0, 4);
}

std::u16string FormatCardinalWords(int n)
{
    const auto& list = NumberList(14027);
    if (list.empty())
        return ComposedCardinal(n);
    if (n < 1 || size_t(n) > list.size())
        return Digits(n);
    std::u16string out = list[size_t(n - 1)];
    Upper(out);
    return out;
}

std::u16string FormatOrdinalWords(int n)
{
    const auto& list = NumberList(14026);
    if (list.empty())
        return ComposedOrdinal(n);
    if (n < 1)
        return {};
    // Past the end of the list the text falls back to digits with a suffix, where
    // FormatCardinalWords gives bare digits.
    if (size_t(n) > list.size())
        return FormatOrdinalSuffix(n);
    std::u16string out = list[size_t(n - 1)];
    Upper(out);
    return out;
}

std::u16string FormatFromList(const std::vector<std::u16string>& list, int n)
{
    return n >= 1 && size_t(n) <= list.size() ? list[size_t(n - 1)] : Digits(n);
}

std::u16string FormatFromListCyclic(const std::vector<std::u16string>& list, int n)
{
    if (n < 1)
        return {};
    if (list.empty())
        return Digits(n);
    // With 12 entries, 13 gives 12 % 12 = 0 and starts again at the first.
    return list[size_t(n - 1) % list.size()];
}

std::vector<std::u16string> ParseNumberList(const BYTE* data, size_t size)
{
    std::u16string text;
    text.reserve(size / 2);
    for (size_t i = 0; i + 1 < size; i += 2)
        text.push_back(char16_t(data[i] | data[i + 1] << 8));
    if (!text.empty() && text.front() == 0xFEFF)
        text.erase(0, 1);
    std::vector<std::u16string> out;
    size_t at = 0;
    // An entry's place is its line, not the number at the start of the line, so blank lines and
    // lines with a single token still add an empty entry. A final line break adds none.
    while (at < text.size()) {
        size_t end = text.find(u'\n', at);
        if (end == std::u16string::npos)
            end = text.size();
        std::u16string line;
        for (size_t i = at; i < end; ++i)
            if (text[i] != u'\r')
                line.push_back(text[i]);
        at = end + 1;
        size_t b = 0, e = line.size();
        while (b < e && IsSpace(line[b]))
            ++b;
        while (e > b && IsSpace(line[e - 1]))
            --e;
        size_t rest = b;
        while (rest < e && !IsSpace(line[rest]))
            ++rest;
        while (rest < e && IsSpace(line[rest]))
            ++rest;
        out.push_back(line.substr(rest, e - rest));
    }
    return out;
}

bool LoadNumberList(UINT resourceId, std::vector<std::u16string>& list)
{
    list.clear();
    LPCWSTR name = MAKEINTRESOURCEW(resourceId);
    HINSTANCE module = AfxFindResourceHandle(name, u"BINARY");
    HRSRC found = module ? ::FindResourceW(module, name, u"BINARY") : nullptr;
    if (!found)
        return false;
    HGLOBAL loaded = ::LoadResource(module, found);
    const auto* bytes = static_cast<const BYTE*>(loaded ? ::LockResource(loaded) : nullptr);
    if (bytes)
        list = ParseNumberList(bytes, ::SizeofResource(module, found));
    // True means that the resource exists; the list may still be empty.
    return true;
}

const std::vector<std::u16string>& NumberList(UINT resourceId)
{
    // A map keeps references to its elements valid when other ids are added, so callers may hold
    // on to the returned list.
    static std::map<UINT, std::vector<std::u16string>> lists;
    std::vector<std::u16string>& list = lists[resourceId];
    if (list.empty())
        LoadNumberList(resourceId, list);
    return list;
}

std::u16string FormatNumberStyle(int code, int n)
{
    // Indexed by code minus 9, the next table by code minus 17. The ids are not in ascending
    // order: code 9 reads 14021 and code 10 reads 14018.
    static constexpr UINT kListed[] = {14021, 14018, 14019, 14020, 14025, 14022, 14023, 14024};
    static constexpr UINT kCyclic[] = {14028, 14029, 14030, 14032, 14031, 14033, 14035, 14034};
    // The character codes start at '1', which is 49, so they can't clash with the codes 1 to 24.
    switch (code) {
    case 1: case '1': return FormatDecimal(n);
    case 2: case 'a': return FormatLetters(n, true);
    case 3: case 'A': return FormatLetters(n, false);
    case 4: case 'i': return FormatRoman(n, true);
    case 5: case 'I': return FormatRoman(n, false);
    case 6: case 'S': return FormatOrdinalSuffix(n);
    case 7: case 'F': return FormatOrdinalWords(n);
    case 8: case 'O': return FormatCardinalWords(n);
    default: break;
    }
    if (code >= 9 && code <= 16)
        return FormatFromList(NumberList(kListed[code - 9]), n);
    if (code >= 17 && code <= 24)
        return FormatFromListCyclic(NumberList(kCyclic[code - 17]), n);
    return {};
}
