/*
 * Converts the text of HTML attributes and CSS values into numbers, colours, faces and paths.
 * Lengths go through SplitNumber, which parts the number from its unit, and then through Round,
 * which keeps them within int. Font sizes are built on the seven HTML steps, and relative sizes
 * start from step 3. The only state is the DPI, fixed by the constructor and used for pixels, so
 * the methods can be called in any order.
 */
#include "support/qvhtmlparse/QVHTMLHelper.h"

#include "platform/gdi/Gdi.h"
#include "platform/win/Utf.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The seven HTML size steps in points.
constexpr int kStepPoints[7] = {8, 10, 12, 14, 18, 24, 36};

// Red is the low byte, so the table's values read backwards from HTML's: red is 0x0000FF here and
// "#ff0000" on a page.
struct NamedColour {
    const char16_t* name;
    COLORREF rgb; // 0x00BBGGRR
};
constexpr NamedColour kColours[] = {
    {u"black", 0x000000},  {u"silver", 0xC0C0C0}, {u"gray", 0x808080},    {u"grey", 0x808080},
    {u"white", 0xFFFFFF},  {u"maroon", 0x000080}, {u"red", 0x0000FF},     {u"purple", 0x800080},
    {u"fuchsia", 0xFF00FF}, {u"green", 0x008000}, {u"lime", 0x00FF00},    {u"olive", 0x008080},
    {u"yellow", 0x00FFFF}, {u"navy", 0x800000},   {u"blue", 0xFF0000},    {u"teal", 0x808000},
    {u"aqua", 0xFFFF00},   {u"orange", 0x00A5FF}, {u"magenta", 0xFF00FF}, {u"cyan", 0xFFFF00}};

// Folds ASCII letters only, which is enough for units, keywords and colour names.
std::u16string Lower(std::u16string_view s)
{
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return out;
}

// Strips quotes as well as blanks, so that a face written as "Arial" in a list compares and
// returns without them.
std::u16string Trim(std::u16string_view s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == u' ' || s[a] == u'\t' || s[a] == u'"' || s[a] == u'\''))
        ++a;
    while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t' || s[b - 1] == u'"' || s[b - 1] == u'\''))
        --b;
    return std::u16string(s.substr(a, b - a));
}

// A leading decimal number and what follows it; false when there is none.
bool SplitNumber(std::u16string_view text, double& value, std::u16string& unit)
{
    // Only a sign, digits and dots are collected, so strtod never sees an exponent, hex or "inf":
    // "1e3" is the number 1 with the unit "e3".
    std::string ascii;
    size_t i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ascii += char(text[i++]);
    bool digits = false;
    while (i < text.size() && ((text[i] >= u'0' && text[i] <= u'9') || text[i] == u'.')) {
        digits = digits || text[i] != u'.';
        ascii += char(text[i++]);
    }
    if (!digits)
        return false;
    value = std::strtod(ascii.c_str(), nullptr);
    unit = Lower(Trim(text.substr(i)));
    // A run of digits too long for a double becomes infinity and counts as no number.
    return std::isfinite(value);
}

// Rounds halves away from zero and clamps first, because lround's result could not be held by an
// int beyond that range. The limit also leaves room for small additions such as 3 + step.
int Round(double v)
{
    if (!(v > -2e9 && v < 2e9))
        return v < 0 ? -2000000000 : 2000000000;
    return int(std::lround(v));
}

// An inch is 72 points and 254 tenths of a millimetre, so 12 points give 42.33, rounded to 42.
int PointsToTenthMm(double points)
{
    return Round(points * 254.0 / 72.0);
}

} // namespace

inline namespace qvhtmlparse {

CQVHTMLHelper::CQVHTMLHelper(HDC measuringDC)
{
    if (measuringDC) {
        const int dpi = GetDeviceCaps(measuringDC, LOGPIXELSX);
        // Only a positive resolution replaces the default, which keeps the divisions by m_dpi
        // valid.
        if (dpi > 0)
            m_dpi = dpi;
    }
}

CString CQVHTMLHelper::get_abs_url(const CString& base, const CString& reference) const
{
    const std::u16string ref = Trim(reference.GetString());
    const std::u16string b(base.GetString());
    // A scheme is two or more letters before ':' ("C:" is a drive).
    const size_t colon = ref.find(u':');
    // The colon must come before any slash, "?" or "#", so "a/b:c" stays relative.
    if (colon != std::u16string::npos && colon > 1 && ref.find_first_of(u"/\\?#") > colon)
        return ref.c_str();
    if (b.empty() || ref.empty())
        return ref.c_str();
    if (ref[0] == u'/' || ref[0] == u'\\') {
        const size_t scheme = b.find(u"://");
        if (scheme != std::u16string::npos) {
            const size_t host = b.find(u'/', scheme + 3);
            return (b.substr(0, host) + ref).c_str();
        }
        return ref.c_str();
    }
    const size_t slash = b.find_last_of(u"/\\");
    return (slash == std::u16string::npos ? ref : b.substr(0, slash + 1) + ref).c_str();
}

CString CQVHTMLHelper::get_local_file(const CString& address) const
{
    std::u16string a(address.GetString());
    const std::u16string lower = Lower(a);
    if (lower.rfind(u"file://", 0) == 0) {
        a = a.substr(7);
        // Nine characters go, not ten, to keep the slash that starts the path.
        if (a.rfind(u"localhost/", 0) == 0)
            a = a.substr(9);
    } else {
        const size_t colon = a.find(u':');
        if (colon != std::u16string::npos && colon > 1 && a.find_first_of(u"/\\") > colon)
            return CString();
    }
    // Query and fragment are cut before decoding, so an escaped "%23" survives as a "#" in the
    // file name.
    const size_t stop = a.find_first_of(u"?#");
    if (stop != std::u16string::npos)
        a.resize(stop);
    // Escapes stand for bytes, so decoding works on UTF-8: "%C3%A9" must become two bytes before
    // they are read as one character. A "%" without two hex digits is kept.
    std::string bytes = qvwin::ToUtf8(a);
    std::string decoded;
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto hex = [](char c) {
            return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        };
        if (bytes[i] == '%' && i + 2 < bytes.size() && hex(bytes[i + 1]) >= 0 && hex(bytes[i + 2]) >= 0) {
            decoded += char(hex(bytes[i + 1]) * 16 + hex(bytes[i + 2]));
            i += 2;
        } else {
            decoded += bytes[i];
        }
    }
    return qvwin::FromUtf8(decoded).c_str();
}

int CQVHTMLHelper::dc_to_lc(int pixels) const
{
    return Round(double(pixels) * 254.0 / m_dpi);
}

int CQVHTMLHelper::get_number(const CString& text, int reference) const
{
    double v = 0;
    std::u16string unit;
    if (!SplitNumber(text.GetString(), v, unit)) {
        // Success does not clear errno, so a caller that tests it must set it to 0 before the
        // call.
        errno = ERANGE;
        return 0;
    }
    if (unit == u"%")
        return Round(v * reference / 100.0);
    if (unit == u"pt")
        return PointsToTenthMm(v);
    if (unit == u"pc")
        return PointsToTenthMm(v * 12);
    if (unit == u"mm")
        return Round(v * 10);
    if (unit == u"cm")
        return Round(v * 100);
    if (unit == u"in")
        return Round(v * 254);
    // There is no font at hand here, so an em counts as 12 points, the size of step 3.
    if (unit == u"em")
        return PointsToTenthMm(v * 12);
    // At 96 DPI "40" gives 105.83, rounded to 106. Unknown units end here too.
    return Round(v * 254.0 / m_dpi); // pixels, with or without "px"
}

CString CQVHTMLHelper::get_font_from_list(const CString& list) const
{
    const std::u16string all(list.GetString());
    size_t at = 0;
    while (at <= all.size()) {
        size_t comma = all.find(u',', at);
        if (comma == std::u16string::npos)
            comma = all.size();
        const std::u16string face = Trim(std::u16string_view(all).substr(at, comma - at));
        // Moved past the comma before any continue; after the last entry it exceeds the size and
        // ends the loop.
        at = comma + 1;
        if (face.empty())
            continue;
        // Installed when fontconfig lists a face of exactly that family.
        const std::string utf8 = qvwin::ToUtf8(face);
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.c_str()));
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
        FcFontSet* set = FcFontList(nullptr, pattern, objects);
        const bool found = set && set->nfont > 0;
        if (set)
            FcFontSetDestroy(set);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        if (found)
            return face.c_str();
    }
    return CString();
}

COLORREF CQVHTMLHelper::get_color_from_html_attr(const CString& text) const
{
    const std::u16string t = Lower(Trim(text.GetString()));
    // Names go first; what matches none is tried as rgb() and then as hex digits.
    for (const NamedColour& c : kColours)
        if (t == c.name)
            return c.rgb;
    // The CSS form "rgb(r, g, b)" (as style sheets, ours among them, write colours): each
    // channel a number to 255 or a percentage, held to the range.
    if (t.size() > 5 && t.substr(0, 4) == u"rgb(" && t.back() == u')') {
        int channels[3] = {};
        size_t at = 4;
        for (int k = 0; k < 3; ++k) {
            while (at < t.size() && (t[at] == u' ' || (k > 0 && t[at] == u',')))
                ++at;
            int n = 0;
            bool digits = false;
            // The cap keeps both n * 10 and the later n * 255 within int, however many digits
            // there are.
            for (; at < t.size() && t[at] >= u'0' && t[at] <= u'9'; ++at, digits = true)
                n = std::min(n * 10 + (t[at] - u'0'), 100000);
            // A fraction does not change the channel enough to be seen.
            if (at < t.size() && t[at] == u'.')
                for (++at; at < t.size() && t[at] >= u'0' && t[at] <= u'9'; ++at)
                    ;
            if (!digits)
                return 0x80000000;
            if (at < t.size() && t[at] == u'%') {
                // "rgb(255, 50%, 0)" gives 255, 127 and 0, which is 0x007FFF.
                n = n * 255 / 100;
                ++at;
            }
            channels[k] = std::min(n, 255);
        }
        while (at < t.size() && t[at] == u' ')
            ++at;
        // Only the closing parenthesis may be left, so a fourth value makes the text no colour.
        if (at + 1 != t.size())
            return 0x80000000;
        return COLORREF(channels[0] | (channels[1] << 8) | (channels[2] << 16));
    }
    // The "#" is optional. "#f80" is doubled to "ff8800" and gives 0x0088FF.
    std::u16string hex = t.size() > 0 && t[0] == u'#' ? t.substr(1) : t;
    auto digit = [](char16_t c) {
        return c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10 : -1;
    };
    for (char16_t c : hex)
        if (digit(c) < 0)
            return 0x80000000;
    if (hex.size() == 3)
        hex = {hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
    if (hex.size() != 6)
        return 0x80000000;
    const int r = digit(hex[0]) * 16 + digit(hex[1]);
    const int g = digit(hex[2]) * 16 + digit(hex[3]);
    const int b = digit(hex[4]) * 16 + digit(hex[5]);
    return COLORREF(r | (g << 8) | (b << 16));
}

int CQVHTMLHelper::get_size_from_index(int index) const
{
    index = index < 1 ? 1 : index > 7 ? 7 : index;
    return PointsToTenthMm(kStepPoints[index - 1]);
}

// Compares rounded sizes, and a tie keeps the smaller step: 106 lies 21 from both 85 (step 6) and
// 127 (step 7) and gives 6.
int CQVHTMLHelper::get_index_from_size(int size) const
{
    int best = 1;
    for (int i = 1; i <= 7; ++i)
        if (std::abs(get_size_from_index(i) - size) < std::abs(get_size_from_index(best) - size))
            best = i;
    return best;
}

int CQVHTMLHelper::get_size_from_html_attr(const CString& text) const
{
    static constexpr const char16_t* kKeywords[7] = {u"xx-small", u"x-small", u"small", u"medium",
                                                     u"large", u"x-large", u"xx-large"};
    const std::u16string t = Lower(Trim(text.GetString()));
    for (int i = 0; i < 7; ++i)
        if (t == kKeywords[i])
            return get_size_from_index(i + 1);
    double v = 0;
    std::u16string unit;
    if (!SplitNumber(t, v, unit))
        return 0;
    if (unit.empty()) {
        // HTML sizes: a bare step, or a step relative to the default 3.
        const int step = Round(v);
        // Trim has put any sign first, so "+1" is step 4 and "1" is step 1.
        return get_size_from_index(t[0] == u'+' || t[0] == u'-' ? 3 + step : step);
    }
    if (unit == u"%")
        return Round(v * get_size_from_index(3) / 100.0);
    return get_number(text, get_size_from_index(3));
}

// Pairs with get_row_space_addend, as line height is factor times font line plus addend: "18pt"
// gives 0 here and 64 there. Text without a number, such as "normal", gives 1 and 0.
float CQVHTMLHelper::get_row_space_multiplier(const CString& text) const
{
    double v = 0;
    std::u16string unit;
    if (!SplitNumber(text.GetString(), v, unit))
        return 1.0f;
    if (unit.empty())
        return float(v);
    if (unit == u"%")
        return float(v / 100.0);
    return 0.0f;
}

int CQVHTMLHelper::get_row_space_addend(const CString& text) const
{
    double v = 0;
    std::u16string unit;
    if (!SplitNumber(text.GetString(), v, unit) || unit.empty() || unit == u"%")
        return 0;
    return get_number(text, 0);
}

} // namespace qvhtmlparse
