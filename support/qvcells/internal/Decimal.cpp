#include "support/qvcells/internal/Decimal.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace cells::dec {

Digits ToDigits(double v, int sig)
{
    Digits d;
    if (v == 0 || !std::isfinite(v))
        return d;
    d.negative = v < 0;
    if (sig < 1)
        sig = 1;
    if (sig > 17)
        sig = 17;
    const double a = std::fabs(v);
    // A whole number of no more digits than asked for is its own digits (most cells hold one).
    if (a < 9007199254740992.0 && a == std::trunc(a)) {
        char buf[24];
        const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned long long>(a)).ptr;
        const int n = int(end - buf);
        if (n <= sig) {
            const char* last = end;
            while (last[-1] == '0')
                --last;
            d.digits.assign(buf, size_t(last - buf));
            d.exp = n - 1;
            return d;
        }
    }
    // "d.dddde+XX", as printf's %.*e writes it
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf - 1, a, std::chars_format::scientific, sig - 1);
    *res.ptr = 0;
    const char* p = buf;
    std::string digits;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits.push_back(*p);
    int exp = *p == 'e' ? std::atoi(p + 1) : 0;
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0')
        ++lead;
    digits.erase(0, lead);
    d.digits = digits;
    d.exp = digits.empty() ? 0 : exp;
    return d;
}

Digits RoundFrac(const Digits& d, int frac)
{
    if (d.zero())
        return d;
    // Digits kept: those whose power is at least -frac.
    long keep = long(d.exp) + frac + 1;
    if (keep >= long(d.digits.size()))
        return d;
    Digits r;
    r.negative = d.negative;
    if (keep < 0)
        return r; // below half of the last place
    bool up = d.digits[size_t(keep)] >= '5';
    std::string kept = d.digits.substr(0, size_t(keep));
    int exp = d.exp;
    if (up) {
        long i = long(kept.size()) - 1;
        while (i >= 0 && kept[size_t(i)] == '9') {
            kept[size_t(i)] = '0';
            --i;
        }
        if (i < 0) {
            kept.insert(kept.begin(), '1');
            ++exp;
        } else {
            ++kept[size_t(i)];
        }
    }
    while (!kept.empty() && kept.back() == '0')
        kept.pop_back();
    r.digits = kept;
    r.exp = kept.empty() ? 0 : exp;
    return r;
}

void Split(const Digits& d, int frac, std::string& intPart, std::string& fracPart)
{
    intPart.clear();
    fracPart.assign(size_t(frac > 0 ? frac : 0), '0');
    if (d.zero())
        return;
    for (int i = 0; i < int(d.digits.size()); ++i) {
        int power = d.exp - i;
        if (power >= 0) {
            // integer digit; pad the integer part up to this power
            size_t want = size_t(d.exp + 1);
            if (intPart.size() < want)
                intPart.resize(want, '0');
            intPart[size_t(d.exp - power)] = d.digits[size_t(i)];
        } else if (-power <= frac) {
            fracPart[size_t(-power - 1)] = d.digits[size_t(i)];
        }
    }
    if (d.exp >= 0 && intPart.size() < size_t(d.exp + 1))
        intPart.resize(size_t(d.exp + 1), '0');
}

double ToDouble(const Digits& d)
{
    if (d.zero())
        return 0;
    std::string s = (d.negative ? "-0." : "0.") + d.digits + "e" + std::to_string(d.exp + 1);
    return std::strtod(s.c_str(), nullptr);
}

double RoundTo(double v, int frac)
{
    if (!std::isfinite(v) || v == 0)
        return v;
    return ToDouble(RoundFrac(ToDigits(v, 15), frac));
}

std::u16string General(double v, char16_t decimal, int sig)
{
    if (v == 0 || !std::isfinite(v))
        return u"0";
    Digits d = ToDigits(v, sig);
    std::u16string out;
    if (d.negative)
        out.push_back(u'-');
    if (d.exp >= 15 || d.exp < -10) {
        out.push_back(char16_t(d.digits[0]));
        if (d.digits.size() > 1) {
            out.push_back(decimal);
            for (size_t i = 1; i < d.digits.size(); ++i)
                out.push_back(char16_t(d.digits[i]));
        }
        out.push_back(u'E');
        out.push_back(d.exp < 0 ? u'-' : u'+');
        int e = std::abs(d.exp);
        if (e < 10)
            out.push_back(u'0');
        for (char c : std::to_string(e))
            out.push_back(char16_t(c));
        return out;
    }
    std::string ip, fp;
    int fracDigits = int(d.digits.size()) - 1 - d.exp;
    Split(d, fracDigits > 0 ? fracDigits : 0, ip, fp);
    if (ip.empty())
        ip = "0";
    for (char c : ip)
        out.push_back(char16_t(c));
    if (!fp.empty()) {
        out.push_back(decimal);
        for (char c : fp)
            out.push_back(char16_t(c));
    }
    return out;
}

std::u16string Shortest(double v, char16_t decimal)
{
    if (!std::isfinite(v))
        return u"0";
    if (v == 0)
        return u"0";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    std::u16string out;
    for (char* p = buf; p < res.ptr; ++p) {
        char c = *p;
        if (c == '.')
            out.push_back(decimal);
        else if (c == 'e')
            out.push_back(u'E');
        else
            out.push_back(char16_t(c));
    }
    return out;
}

} // namespace cells::dec

namespace cells::dec {

double Round(double v, int frac, int mode)
{
    if (!std::isfinite(v) || v == 0)
        return v;
    if (frac > 300)
        return v;
    if (mode == 0)
        return RoundTo(v, frac);
    Digits d = ToDigits(v, 15);
    long keep = long(d.exp) + frac + 1;
    if (keep >= long(d.digits.size()))
        return v == 0 ? 0 : ToDouble(d);
    Digits r;
    r.negative = d.negative;
    bool rest = false;
    std::string kept;
    int exp = d.exp;
    if (keep <= 0) {
        rest = true; // every digit is below the last place kept
    } else {
        kept = d.digits.substr(0, size_t(keep));
        for (size_t i = size_t(keep); i < d.digits.size(); ++i)
            rest = rest || d.digits[i] != '0';
    }
    if (mode == 1 && rest) {
        if (keep <= 0) {
            // One unit of the last place kept.
            r.digits = "1";
            r.exp = -frac;
            return ToDouble(r);
        }
        long i = long(kept.size()) - 1;
        while (i >= 0 && kept[size_t(i)] == '9') {
            kept[size_t(i)] = '0';
            --i;
        }
        if (i < 0) {
            kept.insert(kept.begin(), '1');
            ++exp;
        } else {
            ++kept[size_t(i)];
        }
    }
    while (!kept.empty() && kept.back() == '0')
        kept.pop_back();
    r.digits = kept;
    r.exp = kept.empty() ? 0 : exp;
    return ToDouble(r);
}

} // namespace cells::dec
