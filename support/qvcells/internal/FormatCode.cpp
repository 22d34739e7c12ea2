#include "support/qvcells/internal/FormatCode.h"

#include "support/qvcells/DateTime.h"
#include "support/qvcells/internal/Decimal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <list>
#include <map>
#include <mutex>

namespace cells::fmt {

namespace {

char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

bool StartsWithNoCase(std::u16string_view s, size_t at, std::u16string_view word)
{
    if (at + word.size() > s.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (Lower(s[at + i]) != Lower(word[i]))
            return false;
    return true;
}

// Stands, followed by its character, where a repeat code is in a text being built; taken out
// before the text leaves (a noncharacter: no literal keeps one).
constexpr char16_t kRepeatMark = 0xFFFF;

void AppendRepeat(std::u16string& out, const Token& t)
{
    if (!t.text.empty()) {
        out.push_back(kRepeatMark);
        out.push_back(t.text[0]);
    }
}

// Stands, followed by its character, where a skip code is in a text being built; it leaves as
// one blank.
constexpr char16_t kSkipMark = 0xFFFE;

void AppendSkip(std::u16string& out, const Token& t)
{
    if (!t.text.empty())
        out.push_back(kSkipMark);
    out.push_back(t.text.empty() ? u' ' : t.text[0]);
}

bool IsPlaceholder(Tok k)
{
    return k == Tok::Digit0 || k == Tok::DigitHash || k == Tok::DigitQ;
}

bool IsDateTok(Tok k)
{
    switch (k) {
    case Tok::Year:
    case Tok::Month:
    case Tok::Day:
    case Tok::Hour:
    case Tok::Minute:
    case Tok::Second:
    case Tok::SubSecond:
    case Tok::AmPm:
    case Tok::ElapsedH:
    case Tok::ElapsedM:
    case Tok::ElapsedS:
        return true;
    default:
        return false;
    }
}

int ColourOf(std::u16string_view name)
{
    static const char16_t* const names[] = {u"black", u"blue", u"cyan", u"green", u"magenta", u"red", u"white", u"yellow"};
    for (int i = 0; i < 8; ++i)
        if (name.size() == std::char_traits<char16_t>::length(names[i]) && StartsWithNoCase(name, 0, names[i]))
            return i;
    if (StartsWithNoCase(name, 0, u"color") && name.size() > 5) {
        int n = 0;
        for (size_t i = 5; i < name.size(); ++i) {
            if (name[i] < u'0' || name[i] > u'9')
                return -1;
            n = n * 10 + (name[i] - u'0');
            if (n > 56)
                return -1;
        }
        return n >= 1 ? 100 + n : -1;
    }
    return -1;
}

void AddLiteral(Section& s, std::u16string_view text)
{
    if (!s.tokens.empty() && s.tokens.back().kind == Tok::Literal)
        s.tokens.back().text.append(text);
    else
        s.tokens.push_back({Tok::Literal, 0, std::u16string(text)});
    std::u16string& kept = s.tokens.back().text;
    kept.erase(std::remove_if(kept.begin(), kept.end(), [](char16_t c) { return c == kRepeatMark || c == kSkipMark; }),
               kept.end());
}

// Reads one bracketed item at s[i] == '['; returns the index after ']'.
size_t ReadBracket(std::u16string_view s, size_t i, Section& sec, Code& code)
{
    size_t close = s.find(u']', i + 1);
    if (close == std::u16string_view::npos)
        close = s.size();
    std::u16string_view body = s.substr(i + 1, close - i - 1);
    size_t next = close < s.size() ? close + 1 : close;
    if (body.empty())
        return next;
    char16_t c0 = body[0];
    if (c0 == u'<' || c0 == u'>' || c0 == u'=') {
        size_t k = 1;
        int op;
        if (c0 == u'<' && body.size() > 1 && body[1] == u'=')
            op = 2, k = 2;
        else if (c0 == u'<' && body.size() > 1 && body[1] == u'>')
            op = 6, k = 2;
        else if (c0 == u'>' && body.size() > 1 && body[1] == u'=')
            op = 4, k = 2;
        else
            op = c0 == u'<' ? 1 : c0 == u'>' ? 3 : 5;
        std::string num;
        for (; k < body.size(); ++k)
            if (body[k] < 0x80)
                num.push_back(char(body[k]));
        char* end = nullptr;
        double value = std::strtod(num.c_str(), &end);
        if (end != num.c_str()) {
            sec.condOp = op;
            sec.condValue = value;
        }
        return next;
    }
    if (c0 == u'$') {
        size_t dash = body.find(u'-');
        std::u16string_view cur = body.substr(1, dash == std::u16string_view::npos ? body.size() - 1 : dash - 1);
        if (!cur.empty()) {
            AddLiteral(sec, cur);
            code.hasCurrency = true;
        }
        return next;
    }
    int colour = ColourOf(body);
    if (colour >= 0) {
        sec.colour = colour;
        return next;
    }
    char16_t l = Lower(c0);
    if (l == u'h' || l == u'm' || l == u's') {
        bool same = true;
        for (char16_t ch : body)
            same = same && Lower(ch) == l;
        if (same) {
            Tok k = l == u'h' ? Tok::ElapsedH : l == u'm' ? Tok::ElapsedM : Tok::ElapsedS;
            sec.tokens.push_back({k, int(body.size()), {}});
            return next;
        }
    }
    return next; // locale and other tags: no output
}

void Classify(Section& s)
{
    // "m" after an hour or a second, or before a second, is minutes, whatever separates them
    // ("hh.mm", "s:m", as Excel shows them).
    auto separator = [](Tok k) { return k == Tok::Literal || k == Tok::Space || k == Tok::Point || k == Tok::Comma; };
    for (size_t i = 0; i < s.tokens.size(); ++i) {
        if (s.tokens[i].kind != Tok::Month || s.tokens[i].n > 2)
            continue;
        bool minute = false;
        for (size_t j = i; j-- > 0;) {
            Tok k = s.tokens[j].kind;
            if (separator(k))
                continue;
            minute = k == Tok::Hour || k == Tok::ElapsedH || k == Tok::Second || k == Tok::ElapsedS;
            break;
        }
        for (size_t j = i + 1; !minute && j < s.tokens.size(); ++j) {
            Tok k = s.tokens[j].kind;
            if (separator(k))
                continue;
            minute = k == Tok::Second || k == Tok::ElapsedS;
            break;
        }
        if (minute)
            s.tokens[i].kind = Tok::Minute;
    }
    // Beside an elapsed unit ("[h]"), the plain one of the same unit counts the whole span too
    // (Excel shows "[h] h" of 3.14 days as "75 75").
    bool elapsedH = false, elapsedM = false, elapsedS = false;
    for (const Token& t : s.tokens) {
        elapsedH = elapsedH || t.kind == Tok::ElapsedH;
        elapsedM = elapsedM || t.kind == Tok::ElapsedM;
        elapsedS = elapsedS || t.kind == Tok::ElapsedS;
    }
    for (Token& t : s.tokens) {
        if (t.kind == Tok::Hour && elapsedH)
            t.kind = Tok::ElapsedH;
        else if (t.kind == Tok::Minute && elapsedM)
            t.kind = Tok::ElapsedM;
        else if (t.kind == Tok::Second && elapsedS)
            t.kind = Tok::ElapsedS;
    }
    for (const Token& t : s.tokens) {
        if (IsDateTok(t.kind))
            s.isDate = true;
        if (t.kind == Tok::At)
            s.isText = true;
        if (t.kind == Tok::AmPm)
            s.ampm = true;
        if (t.kind == Tok::ElapsedH || t.kind == Tok::ElapsedM || t.kind == Tok::ElapsedS)
            s.elapsed = true;
        if (t.kind == Tok::SubSecond)
            s.subSecondDigits = t.n;
    }
    // One fraction bar: the first with a placeholder before it and, for a bar without a written
    // denominator, one after it; any other is text.
    bool barSeen = false, digitBefore = false;
    for (size_t i = 0; i < s.tokens.size(); ++i) {
        Token& t = s.tokens[i];
        if (IsPlaceholder(t.kind))
            digitBefore = true;
        if (t.kind != Tok::Slash && t.kind != Tok::FixedDen)
            continue;
        bool digitAfter = t.kind == Tok::FixedDen;
        for (size_t j = i + 1; j < s.tokens.size() && !digitAfter; ++j)
            digitAfter = IsPlaceholder(s.tokens[j].kind);
        if (!barSeen && digitBefore && digitAfter && !s.isDate)
            barSeen = true;
        else if (t.kind == Tok::Slash)
            t = {Tok::Literal, 0, u"/"};
        else
            t = {Tok::Literal, 0, u"/" + t.text};
    }
    if (s.isDate) {
        // Number-only marks are plain text in a date.
        for (Token& t : s.tokens) {
            if (t.kind == Tok::Comma)
                t = {Tok::Literal, 0, u","};
            else if (t.kind == Tok::Point)
                t = {Tok::Literal, 0, u"."};
            else if (IsPlaceholder(t.kind))
                t = {Tok::Literal, 0, t.kind == Tok::Digit0 ? u"0" : t.kind == Tok::DigitQ ? u"?" : u"#"};
            else if (t.kind == Tok::Percent)
                t = {Tok::Literal, 0, u"%"};
        }
        return;
    }
    bool seenPoint = false, seenExp = false, seenSlash = false;
    for (size_t i = 0; i < s.tokens.size(); ++i) {
        Token& t = s.tokens[i];
        if (IsPlaceholder(t.kind)) {
            s.hasNumber = true;
            if (seenPoint && !seenExp && !seenSlash)
                ++s.fracDigits;
        } else if (t.kind == Tok::General) {
            s.hasNumber = true;
        } else if (t.kind == Tok::Point) {
            if (seenPoint || seenExp || seenSlash)
                t = {Tok::Literal, 0, u"."};
            else
                seenPoint = true;
        } else if (t.kind == Tok::Exp) {
            seenExp = true;
            s.scientific = true;
        } else if (t.kind == Tok::Slash || t.kind == Tok::FixedDen) {
            seenSlash = true;
            s.fraction = true;
        } else if (t.kind == Tok::Percent) {
            ++s.percents;
        }
    }
    // Commas: between integer placeholders they group; after the last placeholder of the
    // integer or fraction part they divide by a thousand each, except in a scientific code,
    // where the exponent does the scaling and such a comma is dropped; elsewhere they are text.
    for (size_t i = 0; i < s.tokens.size(); ++i) {
        if (s.tokens[i].kind != Tok::Comma)
            continue;
        bool afterDigit = i > 0 && (IsPlaceholder(s.tokens[i - 1].kind) || s.tokens[i - 1].kind == Tok::Comma);
        bool beforeDigit = i + 1 < s.tokens.size() && IsPlaceholder(s.tokens[i + 1].kind);
        if (afterDigit && beforeDigit) {
            bool intPart = true;
            for (size_t j = 0; j < i; ++j)
                if (s.tokens[j].kind == Tok::Point || s.tokens[j].kind == Tok::Exp)
                    intPart = false;
            if (intPart)
                s.grouping = true;
            s.tokens[i].n = 1; // swallowed
        } else if (afterDigit) {
            if (!s.scientific)
                ++s.scale;
            s.tokens[i].n = 1;
        } else {
            s.tokens[i] = {Tok::Literal, 0, u","};
        }
    }
}

Section ParseSection(std::u16string_view s, Code& code)
{
    Section sec;
    size_t i = 0;
    while (i < s.size()) {
        char16_t c = s[i];
        char16_t l = Lower(c);
        if (c == u'"') {
            size_t close = s.find(u'"', i + 1);
            if (close == std::u16string_view::npos)
                close = s.size();
            AddLiteral(sec, s.substr(i + 1, close - i - 1));
            i = close + 1;
        } else if (c == u'\\') {
            if (i + 1 < s.size())
                AddLiteral(sec, s.substr(i + 1, 1));
            i += 2;
        } else if (c == u'_') {
            // The blank keeps the width of its character; half a surrogate pair has none.
            const char16_t w = i + 1 < s.size() ? s[i + 1] : u' ';
            const bool sized = w != kRepeatMark && w != kSkipMark && (w < 0xD800 || w > 0xDFFF);
            sec.tokens.push_back({Tok::Space, 0, sized ? std::u16string(1, w) : std::u16string()});
            i += 2;
        } else if (c == u'*') {
            const bool named = i + 1 < s.size() && s[i + 1] != kRepeatMark;
            sec.tokens.push_back({Tok::Fill, 0, named ? std::u16string(1, s[i + 1]) : std::u16string()});
            i += 2;
        } else if (c == u'[') {
            i = ReadBracket(s, i, sec, code);
        } else if (c == u'0') {
            sec.tokens.push_back({Tok::Digit0, 0, {}});
            ++i;
        } else if (c == u'#') {
            sec.tokens.push_back({Tok::DigitHash, 0, {}});
            ++i;
        } else if (c == u'?') {
            sec.tokens.push_back({Tok::DigitQ, 0, {}});
            ++i;
        } else if (c == u'.') {
            // Fraction of a second after a seconds part: ".0", ".00", ".000".
            size_t k = i + 1;
            while (k < s.size() && s[k] == u'0')
                ++k;
            bool afterSeconds = false;
            for (size_t j = sec.tokens.size(); j-- > 0;) {
                Tok t = sec.tokens[j].kind;
                if (t == Tok::Literal)
                    continue;
                afterSeconds = t == Tok::Second || t == Tok::ElapsedS;
                break;
            }
            if (afterSeconds && k > i + 1) {
                sec.tokens.push_back({Tok::SubSecond, int(k - i - 1), {}});
                i = k;
            } else {
                sec.tokens.push_back({Tok::Point, 0, {}});
                ++i;
            }
        } else if (c == u',') {
            sec.tokens.push_back({Tok::Comma, 0, {}});
            ++i;
        } else if (c == u'%') {
            sec.tokens.push_back({Tok::Percent, 0, {}});
            ++i;
        } else if ((c == u'E' || c == u'e') && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-')) {
            sec.tokens.push_back({Tok::Exp, 0, std::u16string(s.substr(i, 2))});
            i += 2;
        } else if (c == u'/') {
            size_t k = i + 1;
            while (k < s.size() && s[k] >= u'0' && s[k] <= u'9')
                ++k;
            if (k > i + 1 && s[i + 1] != u'0') {
                int den = 0;
                for (size_t j = i + 1; j < k && den < 100000000; ++j)
                    den = den * 10 + (s[j] - u'0');
                sec.tokens.push_back({Tok::FixedDen, den, std::u16string(s.substr(i + 1, k - i - 1))});
                i = k;
            } else {
                // A bar when placeholders stand on both sides, text between them and it or not
                // ("# ?=/=?"); the side after is checked once the section is read.
                bool prevDigit = std::any_of(sec.tokens.begin(), sec.tokens.end(),
                                             [](const Token& t) { return IsPlaceholder(t.kind); });
                if (prevDigit)
                    sec.tokens.push_back({Tok::Slash, 0, {}});
                else
                    AddLiteral(sec, u"/");
                ++i;
            }
        } else if (c == u'@') {
            sec.tokens.push_back({Tok::At, 0, {}});
            ++i;
        } else if (StartsWithNoCase(s, i, u"general")) {
            sec.tokens.push_back({Tok::General, 0, {}});
            i += 7;
        } else if (StartsWithNoCase(s, i, u"am/pm")) {
            sec.tokens.push_back({Tok::AmPm, 0, std::u16string(s.substr(i, 5))});
            i += 5;
        } else if (StartsWithNoCase(s, i, u"a/p")) {
            sec.tokens.push_back({Tok::AmPm, 0, std::u16string(s.substr(i, 3))});
            i += 3;
        } else if (l == u'y' || l == u'm' || l == u'd' || l == u'h' || l == u's') {
            size_t k = i;
            while (k < s.size() && Lower(s[k]) == l)
                ++k;
            int n = int(k - i);
            Tok t = l == u'y' ? Tok::Year : l == u'm' ? Tok::Month : l == u'd' ? Tok::Day : l == u'h' ? Tok::Hour : Tok::Second;
            sec.tokens.push_back({t, n, {}});
            i = k;
        } else {
            AddLiteral(sec, s.substr(i, 1));
            ++i;
        }
    }
    Classify(sec);
    return sec;
}

bool Meets(const Section& s, double v)
{
    switch (s.condOp) {
    case 1: return v < s.condValue;
    case 2: return v <= s.condValue;
    case 3: return v > s.condValue;
    case 4: return v >= s.condValue;
    case 5: return v == s.condValue;
    case 6: return v != s.condValue;
    default: return true;
    }
}

void AppendAscii(std::u16string& out, const std::string& s)
{
    for (char c : s)
        out.push_back(char16_t(c));
}

std::u16string Pad2(int v)
{
    std::u16string r;
    if (v < 10)
        r.push_back(u'0');
    AppendAscii(r, std::to_string(v));
    return r;
}

// The integer placeholders' text for the digit string `ip` ("" for zero).
void EmitInteger(const Section& s, const std::vector<size_t>& intSlots, const std::string& ipIn,
                 std::vector<std::u16string>& slotText, const LCTX& locale)
{
    std::string ip = ipIn;
    size_t P = intSlots.size();
    slotText.assign(P, {});
    if (P == 0)
        return;
    if (s.grouping) {
        // Whole integer text in the first slot: padded by the zero placeholders from the first
        // one on, then by spaces up to the first "?", grouped; a separator between padding
        // spaces is a space too ("?,??????" shows 123456 as "  123,456").
        size_t zeros = 0, spaces = 0;
        for (size_t k = 0; k < P; ++k) {
            const Tok t = s.tokens[intSlots[k]].kind;
            if (t == Tok::Digit0 && zeros == 0)
                zeros = P - k;
            if (t == Tok::DigitQ && spaces == 0)
                spaces = P - k;
        }
        while (ip.size() < zeros)
            ip.insert(ip.begin(), '0');
        while (ip.size() < spaces)
            ip.insert(ip.begin(), ' ');
        std::u16string grouped;
        for (size_t k = 0; k < ip.size(); ++k) {
            if (k > 0 && (ip.size() - k) % 3 == 0)
                grouped.push_back(ip[k - 1] == ' ' ? u' ' : locale.ThousandsSeparator());
            grouped.push_back(char16_t(ip[k]));
        }
        slotText[0] = grouped;
        return;
    }
    size_t nd = ip.size();
    for (size_t k = 0; k < P; ++k) {
        size_t fromRight = P - 1 - k;
        Tok t = s.tokens[intSlots[k]].kind;
        if (fromRight < nd)
            slotText[k] = char16_t(ip[nd - 1 - fromRight]);
        else if (t == Tok::Digit0)
            slotText[k] = u"0";
        else if (t == Tok::DigitQ)
            slotText[k] = u" ";
    }
    if (nd > P) {
        std::u16string extra;
        for (size_t k = 0; k < nd - P; ++k)
            extra.push_back(char16_t(ip[k]));
        slotText[0] = extra + slotText[0];
    }
}

std::u16string FormatPlain(const Section& s, double x, const LCTX& locale)
{
    // x >= 0, already scaled.
    std::vector<size_t> intSlots, fracSlots;
    bool seenPoint = false;
    for (size_t i = 0; i < s.tokens.size(); ++i) {
        Tok k = s.tokens[i].kind;
        if (k == Tok::Point)
            seenPoint = true;
        else if (IsPlaceholder(k))
            (seenPoint ? fracSlots : intSlots).push_back(i);
    }
    dec::Digits d = dec::RoundFrac(dec::ToDigits(x, 15), s.fracDigits);
    std::string ip, fp;
    dec::Split(d, s.fracDigits, ip, fp);
    std::vector<std::u16string> intText;
    EmitInteger(s, intSlots, ip, intText, locale);
    // Fraction placeholders: trailing zeros vanish under "#" and become spaces under "?".
    // (Places past the digits the section rounds to, as after a second point, show zeros.)
    auto fracDigit = [&](size_t k) { return k < fp.size() ? fp[k] : '0'; };
    std::vector<std::u16string> fracText(fracSlots.size());
    int lastKept = -1;
    for (size_t k = 0; k < fracSlots.size(); ++k)
        if (fracDigit(k) != '0' || s.tokens[fracSlots[k]].kind == Tok::Digit0)
            lastKept = int(k);
    for (size_t k = 0; k < fracSlots.size(); ++k) {
        Tok t = s.tokens[fracSlots[k]].kind;
        if (int(k) <= lastKept)
            fracText[k] = char16_t(fracDigit(k));
        else if (t == Tok::DigitQ)
            fracText[k] = u" ";
    }
    std::u16string out;
    size_t ii = 0, fi = 0;
    for (size_t i = 0; i < s.tokens.size(); ++i) {
        const Token& t = s.tokens[i];
        switch (t.kind) {
        case Tok::Literal:
            out += t.text;
            break;
        case Tok::Space:
            AppendSkip(out, t);
            break;
        case Tok::Fill:
            AppendRepeat(out, t);
            break;
        case Tok::Percent:
            out.push_back(u'%');
            break;
        case Tok::Point:
            if (intSlots.empty() && !ip.empty())
                AppendAscii(out, ip);
            out.push_back(locale.DecimalSeparator());
            break;
        case Tok::Digit0:
        case Tok::DigitHash:
        case Tok::DigitQ:
            if (ii < intSlots.size() && intSlots[ii] == i)
                out += intText[ii++];
            else if (fi < fracSlots.size() && fracSlots[fi] == i)
                out += fracText[fi++];
            break;
        case Tok::General:
            out += dec::General(x, locale.DecimalSeparator());
            break;
        default:
            break;
        }
    }
    return out;
}

std::u16string FormatScientific(const Section& s, double x, const LCTX& locale)
{
    int n = 0;
    size_t expAt = s.tokens.size();
    bool seenPoint = false;
    for (size_t i = 0; i < s.tokens.size(); ++i) {
        Tok k = s.tokens[i].kind;
        if (k == Tok::Exp) {
            expAt = i;
            break;
        }
        if (k == Tok::Point)
            seenPoint = true;
        else if (IsPlaceholder(k) && !seenPoint)
            ++n;
    }
    // The exponent is a multiple of the integer placeholders' count, whatever their kind: the
    // mantissa's integer part has from 1 to that many digits ("##0.0E+0" is engineering
    // notation, "00.0E+0" shows 12345 as 01.2E+4, as Excel does).
    int step = n > 1 ? n : 1;
    int intDigits = 1;
    dec::Digits d = dec::ToDigits(x, 15);
    int e = 0;
    dec::Digits m;
    for (int pass = 0; pass < 2; ++pass) {
        if (d.zero()) {
            e = 0;
        } else if (step > 1) {
            int e10 = d.exp + (pass ? 1 : 0);
            e = int(std::floor(double(e10) / step)) * step;
        } else {
            e = d.exp - (intDigits - 1) + (pass ? 1 : 0);
        }
        m = d;
        m.exp = d.exp - e;
        m = dec::RoundFrac(m, s.fracDigits);
        int limit = step > 1 ? step : intDigits;
        if (m.zero() || m.exp < limit)
            break;
    }
    // Mantissa through the placeholders before the exponent.
    Section mant = s;
    mant.tokens.assign(s.tokens.begin(), s.tokens.begin() + long(expAt));
    // Zero shows a digit at every integer placeholder ("#.#E+0" gives "0.E+0").
    if (m.zero())
        for (Token& t : mant.tokens) {
            if (t.kind == Tok::Point)
                break;
            if (IsPlaceholder(t.kind))
                t.kind = Tok::Digit0;
        }
    std::u16string out = FormatPlain(mant, dec::ToDouble(m), locale);
    if (expAt < s.tokens.size()) {
        const Token& et = s.tokens[expAt];
        out.push_back(et.text[0]);
        // The exponent's sign and digits stand where its first placeholder stands: text
        // between the "E+" and the placeholders comes before them.
        size_t digitsAt = s.tokens.size();
        int minDigits = 0, padded = 0;
        for (size_t i = expAt + 1; i < s.tokens.size(); ++i)
            if (IsPlaceholder(s.tokens[i].kind)) {
                digitsAt = std::min(digitsAt, i);
                if (s.tokens[i].kind == Tok::Digit0)
                    ++minDigits;
                if (s.tokens[i].kind != Tok::DigitHash)
                    ++padded;
            }
        if (digitsAt == s.tokens.size())
            digitsAt = expAt + 1;
        // "0" pads the exponent with zeros, "?" with spaces after its sign.
        std::string digits = std::to_string(std::abs(e));
        while (int(digits.size()) < minDigits)
            digits.insert(digits.begin(), '0');
        while (int(digits.size()) < padded)
            digits.insert(digits.begin(), ' ');
        if (e < 0)
            digits.insert(digits.begin(), '-');
        else if (et.text[1] == u'+')
            digits.insert(digits.begin(), '+');
        for (size_t i = expAt + 1; i <= s.tokens.size(); ++i) {
            if (i == digitsAt)
                AppendAscii(out, digits);
            if (i == s.tokens.size())
                break;
            const Token& t = s.tokens[i];
            if (t.kind == Tok::Literal)
                out += t.text;
            else if (t.kind == Tok::Space)
                AppendSkip(out, t);
            else if (t.kind == Tok::Fill)
                AppendRepeat(out, t);
            else if (t.kind == Tok::Percent)
                out.push_back(u'%');
        }
    }
    return out;
}

// Best fraction num/den for f in [0, 1) with den <= maxDen.
void Approximate(double f, long long maxDen, long long& num, long long& den)
{
    long long p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    double x = f;
    for (int iter = 0; iter < 64; ++iter) {
        double a = std::floor(x);
        long long ai = (long long)a;
        long long p2 = ai * p1 + p0, q2 = ai * q1 + q0;
        if (q2 > maxDen) {
            // The best semiconvergent within the limit.
            long long k = (maxDen - q0) / q1;
            long long ps = k * p1 + p0, qs = k * q1 + q0;
            if (qs > 0 && std::fabs(f - double(ps) / double(qs)) < std::fabs(f - double(p1) / double(q1))) {
                p1 = ps;
                q1 = qs;
            }
            break;
        }
        p0 = p1, q0 = q1, p1 = p2, q1 = q2;
        double r = x - a;
        if (r < 1e-12)
            break;
        x = 1.0 / r;
    }
    num = p1;
    den = q1 > 0 ? q1 : 1;
}

// How many characters a token takes in a shown text (for a fraction shown as blanks).
size_t WidthOf(const Token& t)
{
    switch (t.kind) {
    case Tok::Literal:
        return t.text.size();
    case Tok::Fill:
        return 0;
    case Tok::FixedDen:
        return 1 + t.text.size();
    default:
        return 1;
    }
}

void AppendPlain(std::u16string& out, const Token& t)
{
    if (t.kind == Tok::Literal)
        out += t.text;
    else if (t.kind == Tok::Space)
        AppendSkip(out, t);
    else if (t.kind == Tok::Fill)
        AppendRepeat(out, t);
    else if (t.kind == Tok::Percent)
        out.push_back(u'%');
}

// The digits of a numerator or denominator through its run of placeholders: right-aligned,
// padded by "0" and "?", more digits than places going before the first.
std::u16string FillRun(const Section& s, size_t from, size_t to, const std::string& digits)
{
    std::u16string out;
    size_t places = to - from;
    for (size_t k = 0; k < places; ++k) {
        size_t fromRight = places - 1 - k;
        Tok tk = s.tokens[from + k].kind;
        if (fromRight < digits.size())
            out.push_back(char16_t(digits[digits.size() - 1 - fromRight]));
        else if (tk == Tok::Digit0)
            out.push_back(u'0');
        else if (tk == Tok::DigitQ)
            out.push_back(u' ');
    }
    if (digits.size() > places) {
        std::u16string extra;
        AppendAscii(extra, digits.substr(0, digits.size() - places));
        out = extra + out;
    }
    return out;
}

std::u16string FormatFraction(const Section& s, double x, const LCTX& locale)
{
    // The parts: integer placeholders (with any text between them), the text separating them
    // from the numerator, the numerator (the run of placeholders nearest before the bar, text
    // between it and the bar allowed), the bar, the denominator (the first run after the bar).
    const size_t n = s.tokens.size();
    size_t bar = 0;
    for (size_t i = 0; i < n; ++i)
        if (s.tokens[i].kind == Tok::Slash || s.tokens[i].kind == Tok::FixedDen) {
            bar = i;
            break;
        }
    size_t numEnd = bar;
    while (numEnd > 0 && !IsPlaceholder(s.tokens[numEnd - 1].kind))
        --numEnd;
    size_t numStart = numEnd;
    while (numStart > 0 && IsPlaceholder(s.tokens[numStart - 1].kind))
        --numStart;
    std::vector<size_t> intSlots;
    for (size_t i = 0; i < numStart; ++i)
        if (IsPlaceholder(s.tokens[i].kind))
            intSlots.push_back(i);
    const bool mixed = !intSlots.empty();
    const size_t sepStart = mixed ? intSlots.back() + 1 : numStart;
    long long fixedDen = 0;
    size_t denStart = bar + 1, denEnd = bar + 1;
    if (s.tokens[bar].kind == Tok::FixedDen) {
        fixedDen = s.tokens[bar].n;
    } else {
        while (denStart < n && !IsPlaceholder(s.tokens[denStart].kind))
            ++denStart;
        denEnd = denStart;
        while (denEnd < n && IsPlaceholder(s.tokens[denEnd].kind))
            ++denEnd;
    }
    auto any = [&](size_t from, size_t to, Tok k) {
        for (size_t i = from; i < to; ++i)
            if (s.tokens[i].kind == k)
                return true;
        return false;
    };
    const bool intPadded = mixed && any(0, numStart, Tok::DigitQ);
    const bool intZero = mixed && any(0, numStart, Tok::Digit0);
    const bool numPadded = any(numStart, numEnd, Tok::DigitQ);
    const bool numZero = any(numStart, numEnd, Tok::Digit0);
    const bool padded = intPadded || numPadded || any(denStart, denEnd, Tok::DigitQ);

    // The fraction of the part below 1 (numbers of any size keep their integer part exact).
    double whole = std::floor(x);
    // From 1E+15 up a double holds no fraction worth showing (and a numerator could overflow).
    double f = whole < 1e15 ? x - whole : 0;
    long long num = 0, den = 1;
    if (fixedDen > 0) {
        den = fixedDen;
        num = (long long)std::llround(f * double(den));
    } else if (whole < 1e15) {
        long long maxDen = 1;
        for (size_t k = 0; k < denEnd - denStart && k < 9; ++k)
            maxDen *= 10;
        Approximate(f, maxDen - 1 > 0 ? maxDen - 1 : 1, num, den);
    }
    if (num == den && num > 0) {
        whole += 1;
        num = 0;
    }
    // Without an integer part the numerator takes it: (whole * den + num) / den.
    double numerator = mixed ? double(num) : whole * double(den) + double(num);
    if (!std::isfinite(numerator))
        return u"###";
    char numBuf[400];
    std::snprintf(numBuf, sizeof numBuf, "%.0f", numerator);
    // A whole number leaves out its fraction, unless a "0" in the numerator asks for it: as
    // blanks where a "?" pads, else as nothing.
    const bool blankFraction = mixed && num == 0 && !numZero;
    // Which text the integer placeholders get: none for a zero integer beside a shown fraction;
    // zero alone shows as "0" in the integer, or in the numerator when only "#" stand there.
    std::string ip;
    if (mixed) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", whole);
        if (whole > 0)
            ip = buf;
        else if (num == 0 && (blankFraction || intPadded || intZero))
            ip = "0";
    }
    std::vector<std::u16string> intTexts;
    EmitInteger(s, intSlots, ip, intTexts, locale);
    // The text between the integer and the numerator drops out with an empty integer (as
    // blanks where a "?" pads either), unless a "0" in the integer shows it.
    const bool sepShown = !mixed || !ip.empty() || intZero;
    const bool sepBlank = !sepShown && (intPadded || numPadded);

    std::u16string out;
    size_t slot = 0;
    for (size_t i = 0; i < n; ++i) {
        const Token& t = s.tokens[i];
        if (mixed && i < sepStart) {
            if (IsPlaceholder(t.kind))
                out += intTexts[slot++];
            else
                AppendPlain(out, t);
            continue;
        }
        if (blankFraction && i >= sepStart && i < std::max(denEnd, bar + 1)) {
            if (padded)
                out.append(WidthOf(t), u' ');
            continue;
        }
        if (i >= sepStart && i < numStart) {
            if (sepShown)
                AppendPlain(out, t);
            else if (sepBlank)
                out.append(WidthOf(t), u' ');
            continue;
        }
        if (i == numStart) {
            out += FillRun(s, numStart, numEnd, numBuf);
            i = numEnd - 1;
            continue;
        }
        if (i == bar) {
            out.push_back(u'/');
            if (fixedDen) {
                out += t.text;
            } else {
                std::string ds = std::to_string(den);
                // The denominator's padding goes after it ("?" keeps the bars in line).
                std::u16string dt;
                AppendAscii(dt, ds);
                for (size_t k = ds.size(); k < denEnd - denStart; ++k) {
                    Tok tk = s.tokens[denStart + k].kind;
                    if (tk == Tok::DigitQ)
                        dt.push_back(u' ');
                    else if (tk == Tok::Digit0)
                        dt.insert(dt.begin(), u'0');
                }
                // Text between the bar and the denominator's placeholders stays before them.
                for (size_t k = bar + 1; k < denStart; ++k)
                    AppendPlain(out, s.tokens[k]);
                out += dt;
                i = denEnd > bar + 1 ? denEnd - 1 : bar;
            }
            continue;
        }
        AppendPlain(out, t);
    }
    return out;
}

constexpr int kMaxSubSecondDigits = 9;

std::u16string FormatDate(const Section& s, double v, const LCTX& locale, bool date1904)
{
    std::u16string out;
    double sign = 1;
    if (s.elapsed && v < 0) {
        out.push_back(u'-');
        v = -v;
        sign = -1;
    }
    (void)sign;
    // Round to the smallest unit shown (a second, or the shown fraction of one). A serial holds
    // a time to far less than a nanosecond: places past the ninth show as zeros.
    double unitsPerSecond = std::pow(10.0, std::min(s.subSecondDigits, kMaxSubSecondDigits));
    double totalUnits = std::round(v * 86400.0 * unitsPerSecond);
    double totalSeconds = std::floor(totalUnits / unitsPerSecond);
    double subUnits = std::clamp(totalUnits - totalSeconds * unitsPerSecond, 0.0, unitsPerSecond - 1);
    double days = std::floor(totalSeconds / 86400.0);
    long long secOfDay = (long long)(totalSeconds - days * 86400.0);
    int year, month, day;
    SerialToDate(SystemTo1900(days, date1904), year, month, day);
    int weekday = SerialWeekday(SystemTo1900(days, date1904));
    int hour = int(secOfDay / 3600), minute = int(secOfDay / 60 % 60), second = int(secOfDay % 60);
    for (size_t i = 0; i < s.tokens.size(); ++i) {
        const Token& t = s.tokens[i];
        switch (t.kind) {
        case Tok::Literal:
            out += t.text;
            break;
        case Tok::Space:
            AppendSkip(out, t);
            break;
        case Tok::Fill:
            AppendRepeat(out, t);
            break;
        case Tok::Year:
            if (t.n <= 2)
                out += Pad2(((year % 100) + 100) % 100);
            else
                AppendAscii(out, std::to_string(year));
            break;
        case Tok::Month:
            if (t.n == 1)
                AppendAscii(out, std::to_string(month));
            else if (t.n == 2)
                out += Pad2(month);
            else if (t.n == 3)
                out += locale.MonthAbbrev(month);
            else if (t.n == 4)
                out += locale.MonthName(month);
            else
                out += locale.MonthName(month).substr(0, 1);
            break;
        case Tok::Day:
            if (t.n == 1)
                AppendAscii(out, std::to_string(day));
            else if (t.n == 2)
                out += Pad2(day);
            else if (t.n == 3)
                out += locale.DayAbbrev(weekday);
            else
                out += locale.DayName(weekday);
            break;
        case Tok::Hour: {
            int h = hour;
            if (s.ampm) {
                h = hour % 12;
                if (h == 0)
                    h = 12;
            }
            if (t.n >= 2)
                out += Pad2(h);
            else
                AppendAscii(out, std::to_string(h));
            break;
        }
        case Tok::Minute:
            if (t.n >= 2)
                out += Pad2(minute);
            else
                AppendAscii(out, std::to_string(minute));
            break;
        case Tok::Second:
            if (t.n >= 2)
                out += Pad2(second);
            else
                AppendAscii(out, std::to_string(second));
            break;
        case Tok::SubSecond: {
            out.push_back(locale.DecimalSeparator());
            std::string digits = std::to_string((long long)subUnits);
            while (int(digits.size()) < std::min(t.n, kMaxSubSecondDigits))
                digits.insert(digits.begin(), '0');
            digits.append(size_t(std::max(0, t.n - kMaxSubSecondDigits)), '0');
            AppendAscii(out, digits);
            break;
        }
        case Tok::AmPm: {
            bool pm = hour >= 12;
            // A/P keeps the letter the code gives; AM/PM in any case is the locale's marker as it
            // is written (Excel shows "h:mm am/pm" as "6:00 PM").
            if (t.text.size() == 3)
                out.push_back(pm ? t.text[2] : t.text[0]);
            else
                out += pm ? locale.PmString() : locale.AmString();
            break;
        }
        case Tok::ElapsedH:
        case Tok::ElapsedM:
        case Tok::ElapsedS: {
            double count = t.kind == Tok::ElapsedH ? std::floor(totalSeconds / 3600)
                           : t.kind == Tok::ElapsedM ? std::floor(totalSeconds / 60)
                                                     : totalSeconds;
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.0f", count);
            std::string digits = buf;
            while (int(digits.size()) < t.n)
                digits.insert(digits.begin(), '0');
            AppendAscii(out, digits);
            break;
        }
        default:
            break;
        }
    }
    return out;
}

ECNumberFormatType TypeOf(const Section& s, bool currency)
{
    if (s.isDate) {
        for (const Token& t : s.tokens)
            if (t.kind == Tok::Year || t.kind == Tok::Day || t.kind == Tok::Month)
                return NFT_DATE;
        return NFT_TIME;
    }
    if (s.scientific)
        return NFT_SCIENTIFIC;
    if (s.fraction)
        return NFT_FRACTION;
    if (s.percents)
        return NFT_PERCENT;
    if (currency)
        return NFT_CURRENCY;
    for (const Token& t : s.tokens)
        if (IsPlaceholder(t.kind))
            return NFT_FIXED;
    return NFT_GENERAL;
}

struct Cache {
    std::map<std::u16string, std::shared_ptr<const Code>> map;
    std::list<std::u16string> order;
};

} // namespace

std::shared_ptr<const Code> Parse(std::u16string_view format)
{
    thread_local Cache cache;
    std::u16string key(format);
    auto it = cache.map.find(key);
    if (it != cache.map.end())
        return it->second;
    auto code = std::make_shared<Code>();
    // Split at ";" outside quotes, escapes and brackets.
    size_t start = 0;
    bool quote = false, bracket = false;
    for (size_t i = 0; i <= format.size(); ++i) {
        if (i < format.size()) {
            char16_t c = format[i];
            if (quote) {
                quote = c != u'"';
                continue;
            }
            if (bracket) {
                bracket = c != u']';
                continue;
            }
            if (c == u'"') {
                quote = true;
                continue;
            }
            if (c == u'[') {
                bracket = true;
                continue;
            }
            if (c == u'\\' || c == u'_' || c == u'*') {
                ++i;
                continue;
            }
            if (c != u';')
                continue;
        }
        if (code->sections.size() < 4)
            code->sections.push_back(ParseSection(format.substr(start, i - start), *code));
        start = i + 1;
    }
    if (code->sections.empty())
        code->sections.push_back(ParseSection(u"General", *code));
    bool currency = code->hasCurrency;
    if (!currency)
        for (const Token& t : code->sections[0].tokens)
            if (t.kind == Tok::Literal && (t.text.find(u'$') != std::u16string::npos ||
                                          t.text.find(u'\u20AC') != std::u16string::npos ||
                                          t.text.find(u'\u00A3') != std::u16string::npos ||
                                          t.text.find(u'\u00A5') != std::u16string::npos))
                currency = true;
    code->type = TypeOf(code->sections[0], currency);
    if (cache.map.size() > 512) {
        cache.map.erase(cache.order.front());
        cache.order.pop_front();
    }
    cache.order.push_back(key);
    cache.map.emplace(key, code);
    return code;
}

namespace {
// The first serial day after 31 December 9999.
constexpr double kDateLimit = 2958466.0;

// The text without its marks: the first repeat mark's place and character go to *repeat, and
// each skip mark becomes a blank whose place and character *repeat lists.
std::u16string TakeRepeat(std::u16string text, Repeat* repeat)
{
    if (repeat)
        *repeat = Repeat();
    size_t kept = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == kSkipMark) {
            if (i + 1 < text.size() && repeat)
                repeat->skips.push_back({int(kept), text[i + 1]});
            text[kept++] = u' ';
            ++i;
            continue;
        }
        if (text[i] != kRepeatMark) {
            text[kept++] = text[i];
            continue;
        }
        if (i + 1 < text.size() && repeat && repeat->at < 0) {
            repeat->at = int(kept);
            repeat->ch = text[i + 1];
        }
        ++i;
    }
    text.resize(kept);
    return text;
}

std::u16string MarkedNumber(const Code& code, double v, const LCTX& locale, int* colour, bool date1904);
} // namespace

std::u16string FormatNumber(const Code& code, double v, const LCTX& locale, int* colour, Repeat* repeat,
                            bool date1904)
{
    return TakeRepeat(MarkedNumber(code, v, locale, colour, date1904), repeat);
}

namespace {
std::u16string MarkedNumber(const Code& code, double v, const LCTX& locale, int* colour, bool date1904)
{
    if (colour)
        *colour = -1;
    if (!std::isfinite(v))
        return u"#NUM!";
    // The number sections: a fourth section is for text only, a text-only section too.
    std::vector<const Section*> secs;
    for (size_t i = 0; i < code.sections.size() && i < 3; ++i)
        secs.push_back(&code.sections[i]);
    while (secs.size() > 1 && secs.back()->isText && !secs.back()->hasNumber)
        secs.pop_back();
    const Section* chosen = secs[0];
    bool showMinus = v < 0;
    bool conditions = secs[0]->condOp || (secs.size() > 1 && secs[1]->condOp);
    if (conditions) {
        if (secs[0]->condOp ? Meets(*secs[0], v) : v > 0 || (secs.size() < 3 && v >= 0)) {
            chosen = secs[0];
        } else if (secs.size() > 1 && (!secs[1]->condOp || Meets(*secs[1], v))) {
            chosen = secs[1];
            // A plain second section is the negative one.
            if (!secs[1]->condOp && !secs[0]->condOp)
                showMinus = false;
            else if (secs[1]->condOp && (secs[1]->condOp == 1 || secs[1]->condOp == 2) && secs[1]->condValue <= 0)
                showMinus = false;
        } else if (secs.size() > 2) {
            chosen = secs[2];
        } else if (secs.size() == 1) {
            // A number that a code's only section does not take shows as General does.
            return (v < 0 ? u"-" : u"") + dec::General(std::fabs(v), locale.DecimalSeparator());
        } else {
            return u"###";
        }
    } else if (secs.size() == 2) {
        if (v < 0) {
            chosen = secs[1];
            showMinus = false;
        }
    } else if (secs.size() >= 3) {
        if (v < 0) {
            chosen = secs[1];
            showMinus = false;
        } else if (v == 0) {
            chosen = secs[2];
        }
    }
    if (colour)
        *colour = chosen->colour;
    const Section& s = *chosen;
    double x = std::fabs(v);
    std::u16string body;
    if (s.isDate) {
        double d = s.elapsed ? v : (showMinus || v >= 0 ? v : std::fabs(v));
        // Days before the epoch, or past the end of the year 9999, are not dates (an elapsed
        // time may be negative); they show as a row of "#" as a number too wide does.
        if ((!s.elapsed && d < 0) || std::fabs(s.elapsed ? d : SystemTo1900(d, date1904)) >= kDateLimit)
            return u"###";
        return FormatDate(s, d, locale, date1904);
    }
    // A code of one text section ("@") shows numbers as General does.
    if (!s.hasNumber && s.isText && code.sections.size() == 1)
        return (v < 0 ? u"-" : u"") + dec::General(x, locale.DecimalSeparator());
    if (!s.hasNumber) {
        // Text only: the literals.
        for (const Token& t : s.tokens)
            if (t.kind == Tok::Literal)
                body += t.text;
            else if (t.kind == Tok::Space)
                AppendSkip(body, t);
            else if (t.kind == Tok::Fill)
                AppendRepeat(body, t);
            else if (t.kind == Tok::Percent)
                body.push_back(u'%');
        return (showMinus && !s.condOp && secs.size() == 1 ? u"-" : u"") + body;
    }
    // A percent sign in a scientific code is text: the exponent does the scaling.
    for (int k = 0; k < s.percents && !s.scientific; ++k)
        x *= 100;
    for (int k = 0; k < s.scale; ++k)
        x /= 1000;
    if (s.scientific)
        body = FormatScientific(s, x, locale);
    else if (s.fraction)
        body = FormatFraction(s, x, locale);
    else
        body = FormatPlain(s, x, locale);
    if (showMinus)
        body.insert(body.begin(), u'-');
    return body;
}
} // namespace

std::u16string FormatText(const Code& code, std::u16string_view text, const LCTX& locale, Repeat* repeat)
{
    (void)locale;
    if (repeat)
        *repeat = Repeat();
    const Section* s = nullptr;
    if (code.sections.size() >= 4)
        s = &code.sections[3];
    else
        for (const Section& sec : code.sections)
            if (sec.isText) {
                s = &sec;
                break;
            }
    if (!s)
        return std::u16string(text);
    std::u16string out;
    for (const Token& t : s->tokens) {
        if (t.kind == Tok::At)
            out += text;
        else if (t.kind == Tok::Literal)
            out += t.text;
        else if (t.kind == Tok::Space) {
            if (repeat && !t.text.empty())
                repeat->skips.push_back({int(out.size()), t.text[0]});
            out.push_back(u' ');
        } else if (t.kind == Tok::Fill && repeat && repeat->at < 0 && !t.text.empty()) {
            repeat->at = int(out.size());
            repeat->ch = t.text[0];
        }
    }
    return out;
}

} // namespace cells::fmt
