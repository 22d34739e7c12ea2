/*
 * Converts lengths between 0.1 mm units, numbers in the user's unit, and text. Two sources of the
 * unit exist side by side: ToUserUnits, FromUserUnits and the name functions read the options on
 * each call, while FormatMeasure and ReadMeasureText use the shared MeasureUnitState. That state
 * follows the options only when SetCurrentMeasureUnitFromOptions runs, so it has to be called
 * before measures are shown or read in a newly chosen unit.
 */
#include "apps/qvwrite/dialogs/MeasureUnits.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/frames/DrawHelpers.h"
#include "platform/win/SysInfo.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

struct UnitWord {
    const char16_t* word;
    float factor;
    int decimals;
};
// The factor is the number of 0.1 mm units in one unit: 254 for an inch of 25.4 mm, and 254 / 72
// for a point. Matching is exact, so each accepted spelling needs its own entry.
constexpr UnitWord kUnitWords[] = {
    {u"i", 254.0f, 2},  {u"\"", 254.0f, 2}, {u"in", 254.0f, 2},        {u"inch", 254.0f, 2},
    {u"mm", 10.0f, 1},  {u"cm", 100.0f, 2}, {u"pt", 3.5277777f, 0},
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0x00A0; }

bool IsSeparator(char16_t c, char16_t sep) { return c == u'.' || c == sep; }

// Reads a C-style decimal number (sign, digits, decimals, exponent) at the start of the text;
// the user's separator counts as a decimal point. Returns the characters consumed, 0 for none.
size_t ReadNumber(std::u16string_view text, double* out)
{
    const char16_t sep = UserDecimalSeparator();
    std::string ascii;
    size_t i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ascii.push_back(char(text[i++]));
    // Set by digits on either side of the separator, so "5." and ".5" are numbers while a lone
    // sign or separator is not; in that case *out is left untouched.
    bool digits = false;
    while (i < text.size() && IsDigit(text[i])) {
        ascii.push_back(char(text[i++]));
        digits = true;
    }
    if (i < text.size() && IsSeparator(text[i], sep)) {
        size_t j = i + 1;
        std::string frac;
        while (j < text.size() && IsDigit(text[j]))
            frac.push_back(char(text[j++]));
        if (digits || !frac.empty()) {
            ascii += "." + frac;
            digits = true;
            i = j;
        }
    }
    if (!digits)
        return 0;
    // The exponent is taken only when a digit follows it. Otherwise the "e" stays unread and is
    // left for the caller as the start of the unit word.
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (j < text.size() && (text[j] == u'-' || text[j] == u'+'))
            exp.push_back(char(text[j++]));
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j]))
                exp.push_back(char(text[j++]));
            ascii += exp;
            i = j;
        }
    }
    *out = std::strtod(ascii.c_str(), nullptr);
    // An exponent too large for a double gives infinity, which is turned into 0 here.
    if (!std::isfinite(*out))
        *out = 0;
    return i;
}

} // namespace

MeasureUnitState& CurrentMeasureUnit()
{
    static MeasureUnitState state;
    return state;
}

void RefreshCurrentMeasureUnit()
{
    MeasureUnitState& s = CurrentMeasureUnit();
    // A suffix that is not in the unit table leaves the previous factor and decimals in force.
    ParseUnitName(s.suffix, &s.factor, &s.decimals);
}

void SetCurrentMeasureUnitFromOptions()
{
    CurrentMeasureUnit().suffix = GetUnitSuffix();
    RefreshCurrentMeasureUnit();
}

INT& SharedOffsetValue()
{
    static INT value = 5;
    return value;
}

float ToUserUnits(INT internal)
{
    const long double v = internal;
    switch (CWOptions::Get().m_nUnits) {
    case 0: return float(v / 254.0L);
    case 1: return float(v / 10.0L);
    case 2: return float(v / 100.0L);
    case 3: return float(v * 72.0L / 254.0L);
    default: return 0.0f;
    }
}

INT FromUserUnits(float value)
{
    double scaled;
    switch (CWOptions::Get().m_nUnits) {
    case 0: scaled = double(value) * 254.0; break;
    case 1: scaled = double(value) * 10.0; break;
    case 2: scaled = double(value) * 100.0; break;
    case 3: scaled = double(value) * 254.0 / 72.0; break;
    default: return 0;
    }
    // Adding a half and flooring sends 2.5 to 3 and -2.5 to -2. As an example in points, 12 scales
    // to 42.33 and gives 42.
    const double r = std::floor(scaled + 0.5);
    // Written as a negated range test so that NaN, which fails every comparison, also ends in 0
    // instead of reaching the cast.
    if (!(r > -2147483648.0 && r < 2147483647.0))
        return 0;
    return INT(r);
}

std::u16string GetUnitName()
{
    static constexpr const char16_t* kNames[] = {u"inch", u"mm", u"cm", u"points", u"picas"};
    const INT u = CWOptions::Get().m_nUnits;
    return u >= 0 && u <= 4 ? kNames[u] : u"";
}

std::u16string FormatUserUnits(INT internal)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", double(ToUserUnits(internal)));
    return std::u16string(buf, buf + std::char_traits<char>::length(buf));
}

std::u16string GetUnitSuffix()
{
    switch (CWOptions::Get().m_nUnits) {
    case 0: return u"\"";
    case 2: return u"cm";
    case 3: return u"pt";
    default: return u"mm";
    }
}

bool ParseUnitName(std::u16string_view word, float* factor, int* decimals)
{
    // Only the letters A to Z are folded, independent of the locale. Cutting at 99 characters
    // cannot create a match, since the table's words are far shorter.
    std::u16string lower(word.substr(0, 99));
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    for (const UnitWord& u : kUnitWords)
        if (lower == u.word) {
            *factor = u.factor;
            *decimals = u.decimals;
            return true;
        }
    return false;
}

const char16_t* FormatMeasure(float internal)
{
    static char16_t buffer[100];
    const MeasureUnitState& s = CurrentMeasureUnit();
    // Guards the division against a zero factor. With the inch factor 254 and two decimals, 127
    // becomes 0.50.
    const float factor = s.factor != 0.0f ? s.factor : 1.0f;
    char num[64];
    std::snprintf(num, sizeof num, "%.*f", s.decimals < 0 || s.decimals > 9 ? 1 : s.decimals,
                  double(internal / factor));
    const char16_t sep = UserDecimalSeparator();
    std::u16string text;
    for (const char* p = num; *p; ++p)
        text.push_back(*p == '.' ? sep : char16_t(*p));
    text += u" ";
    text += s.suffix;
    // Leaves room for the terminator in the 100-character buffer, however long the suffix is.
    text.resize(std::min<size_t>(text.size(), 99));
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return buffer;
}

std::u16string FormatCmOrInch(float centimetres)
{
    const bool inch = CWOptions::Get().m_nUnits == 0;
    const float value = inch ? centimetres / 2.54f : centimetres;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", 3, double(value));
    CString number;
    for (const char* p = buf; *p; ++p)
        number.AppendChar(char16_t(*p));
    TrimNumberZeros(number);
    std::u16string out(number.GetString());
    out += inch ? u"\"" : u" cm";
    return out;
}

INT HundredthsInchToInternal(INT n)
{
    // Works in hundredths of a twip, at 1440 twips to the inch, then rounds to the nearest 0.1 mm:
    // 50 gives 72000 and then 127, and 1 gives 2.54 and then 3.
    const double twips = std::floor(double(n) * 1440.0);
    return INT(std::floor(twips * 254.0 / 144000.0 + 0.5));
}

char16_t UserDecimalSeparator()
{
    WCHAR buf[8] = {};
    // The returned length includes the terminator, so a result above 1 means at least one
    // character. Only the first character of a longer separator is used.
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, 8) > 1 && buf[0] != 0)
        return buf[0];
    return u'.';
}

bool ReadMeasureText(std::u16string_view text, bool allowMinus, float* internal)
{
    text = text.substr(0, 100);
    if (text.empty())
        return false;
    const char16_t sep = UserDecimalSeparator();
    // This test is stricter than ReadNumber: leading blanks and a plus sign are refused, and a
    // minus sign passes only with allowMinus.
    const bool starts = IsDigit(text[0]) || (IsSeparator(text[0], sep) && text.size() > 1 && IsDigit(text[1])) ||
                        (allowMinus && text[0] == u'-');
    if (!starts)
        return false;
    double number = 0;
    size_t at = ReadNumber(text, &number);
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    // The unit word runs to the next blank, so "25 mm wide" is read as 25 mm and the rest is
    // ignored.
    size_t end = at;
    while (end < text.size() && !IsBlank(text[end]) && end - at < 99)
        ++end;
    const MeasureUnitState& s = CurrentMeasureUnit();
    float factor = s.factor;
    // Needed only as an output for ParseUnitName. A typed unit affects this one number and never
    // the shared state: "1.5 cm" gives 150 even while millimetres are current.
    int decimals = 0;
    if (!ParseUnitName(text.substr(at, end - at), &factor, &decimals))
        factor = s.factor;
    *internal = float(number) * factor;
    if (!std::isfinite(*internal))
        *internal = 0;
    return true;
}

double LeadingNumber(std::u16string_view text)
{
    size_t i = 0;
    // Unlike ReadMeasureText, this skips leading blanks and accepts either sign.
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    double n = 0;
    return ReadNumber(text.substr(i), &n) ? n : 0.0;
}
