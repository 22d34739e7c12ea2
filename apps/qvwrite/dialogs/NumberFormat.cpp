#include "apps/qvwrite/dialogs/NumberFormat.h"

#include "platform/mfc/CString.h"

#include <array>
#include <vector>

namespace numfmt {

namespace {
std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

constexpr const char* kOnes[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
                                 "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen",
                                 "eighteen", "nineteen"};
constexpr const char* kTens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

std::string WordsBelow1000(int v)
{
    std::string out;
    if (v >= 100) {
        out = std::string(kOnes[v / 100]) + " hundred";
        v %= 100;
        if (!v)
            return out;
        out += " ";
    }
    if (v < 20)
        return out + kOnes[v];
    out += kTens[v / 10];
    if (v % 10)
        out += std::string("-") + kOnes[v % 10];
    return out;
}
} // namespace

std::u16string Decimal(int v) { return v <= 0 ? std::u16string() : Ascii(std::to_string(v)); }

std::u16string Letters(int v, bool upper)
{
    if (v <= 0 || v >= 26000)
        return {};
    std::u16string out(1, char16_t((upper ? u'A' : u'a') + (v - 1) % 26));
    if ((v - 1) / 26 > 0)
        out += Ascii(std::to_string((v - 1) / 26));
    return out;
}

std::u16string Roman(int v, bool upper)
{
    if (v <= 0 || v >= 4000)
        return {};
    static constexpr std::pair<int, const char*> kParts[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                             {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                             {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"},
                                                             {1, "i"}};
    std::string out;
    for (auto [n, s] : kParts)
        while (v >= n) {
            out += s;
            v -= n;
        }
    if (upper)
        for (char& c : out)
            c = char(c - 'a' + 'A');
    return Ascii(out);
}

std::u16string Ordinal(int v)
{
    if (v < 1 || v > 1000)
        return {};
    // String 14646 lists the suffixes of 1, 2, 3 and the rest, separated by commas.
    CString list;
    std::vector<std::u16string> parts;
    if (list.LoadString(14646)) {
        std::u16string all(list.GetString());
        size_t at = 0;
        for (size_t comma; (comma = all.find(u',', at)) != std::u16string::npos; at = comma + 1)
            parts.push_back(all.substr(at, comma - at));
        parts.push_back(all.substr(at));
    }
    if (parts.size() < 4)
        parts = {u"st", u"nd", u"rd", u"th"};
    const int last = v % 10;
    const bool teen = v % 100 >= 11 && v % 100 <= 13;
    const std::u16string& suffix = (!teen && last >= 1 && last <= 3) ? parts[size_t(last - 1)] : parts[3];
    return Decimal(v) + suffix;
}

std::u16string Words(int v)
{
    if (v < 0)
        return {};
    std::string out;
    if (v >= 1000000) {
        out = WordsBelow1000(v / 1000000 % 1000) + " million";
        v %= 1000000;
        if (!v)
            return Ascii(out);
        out += " ";
    }
    if (v >= 1000) {
        out += WordsBelow1000(v / 1000) + " thousand";
        v %= 1000;
        if (!v)
            return Ascii(out);
        out += " ";
    }
    return Ascii(out + WordsBelow1000(v));
}

std::u16string OrdinalWords(int v)
{
    if (v < 1)
        return {};
    std::u16string w = Words(v);
    static constexpr std::pair<const char16_t*, const char16_t*> kIrregular[] = {
        {u"one", u"first"}, {u"two", u"second"}, {u"three", u"third"}, {u"five", u"fifth"},
        {u"eight", u"eighth"}, {u"nine", u"ninth"}, {u"twelve", u"twelfth"}};
    for (auto [from, to] : kIrregular) {
        std::u16string_view f(from);
        if (w.size() >= f.size() && w.compare(w.size() - f.size(), f.size(), f) == 0)
            return w.substr(0, w.size() - f.size()) + to;
    }
    if (w.back() == u'y')
        return w.substr(0, w.size() - 1) + u"ieth";
    return w + u"th";
}

std::u16string Further(int kind, int v)
{
    if (v <= 0)
        return {};
    switch (kind) {
    case 9: { // full-width digits
        std::u16string d = Decimal(v);
        for (char16_t& c : d)
            c = char16_t(c - u'0' + 0xFF10);
        return d;
    }
    case 10: // circled numbers 1 to 20
        return v <= 20 ? std::u16string(1, char16_t(0x2460 + v - 1)) : Decimal(v);
    case 11: { // leading zero
        std::u16string d = Decimal(v);
        return v < 10 ? u"0" + d : d;
    }
    default:
        return Decimal(v);
    }
}

} // namespace numfmt
