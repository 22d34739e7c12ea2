#include "support/qvcells/internal/Decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace cells::dec {

namespace {

// The significant digits of "d.dddde+XX" (to_chars' scientific form), trailing zeros removed,
// into out; their count, and exp the power of ten of the first.
int ScientificDigits(const char* buf, const char* end, char* out, int& exp)
{
    const char* p = buf;
    int n = 0;
    for (; p < end && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            out[n++] = *p;
    exp = 0;
    if (p < end) {
        const char* q = p + 1;
        const bool minus = q < end && *q == '-';
        if (q < end && (*q == '-' || *q == '+'))
            ++q;
        for (; q < end; ++q)
            exp = exp * 10 + (*q - '0');
        if (minus)
            exp = -exp;
    }
    while (n > 0 && out[n - 1] == '0')
        --n;
    int lead = 0;
    while (lead < n && out[lead] == '0')
        ++lead;
    if (lead > 0) {
        std::copy(out + lead, out + n, out);
        n -= lead;
    }
    if (n == 0)
        exp = 0;
    return n;
}

// The significant digits of a > 0 (finite) to at most sig (1..17) digits, trailing zeros removed,
// into out (at least 24 chars); returns their count and sets exp to the power of ten of the first.
int DigitChars(double a, int sig, char* out, int& exp)
{
    // A whole number of no more digits than asked for is its own digits (most cells hold one).
    if (a < 9007199254740992.0 && a == std::trunc(a)) {
        const char* end = std::to_chars(out, out + 24, static_cast<unsigned long long>(a)).ptr;
        const int n = int(end - out);
        if (n <= sig) {
            exp = n - 1;
            int kept = n;
            while (out[kept - 1] == '0')
                --kept;
            return kept;
        }
    }
    // A number of at most four decimals (what most cells that are not whole hold) is a whole
    // number m of tenths to ten-thousandths: when m over its power of ten reads back as the
    // double, and m is small enough that no other number of one decimal more lies within the
    // double's rounding, m's digits are the shortest that read back, found without a search.
    if (sig <= 15 && a >= 1e-4) {
        static constexpr double kScale[] = {10.0, 100.0, 1000.0, 10000.0};
        for (int k = 0; k < 4; ++k) {
            const double m = a * kScale[k];
            if (m >= 70368744177664.0) // 2^46
                break;
            if (m != std::trunc(m) || m / kScale[k] != a)
                continue;
            const char* end = std::to_chars(out, out + 24, static_cast<unsigned long long>(m)).ptr;
            int n = int(end - out);
            exp = n - 2 - k;
            while (n > 1 && out[n - 1] == '0')
                --n;
            if (n <= sig)
                return n;
            break;
        }
    }
    // The shortest digits that read back as the double, when there are no more than asked
    // for, are the digits rounded to that many (to 15 or fewer the double lies within half a
    // unit of the last one of them, unless it is subnormal), and are found faster.
    char buf[64];
    if (sig <= 15 && a >= std::numeric_limits<double>::min()) {
        const char* end = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific).ptr;
        const int n = ScientificDigits(buf, end, out, exp);
        if (n <= sig)
            return n;
    }
    // "d.dddde+XX", as printf's %.*e writes it
    const char* end = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, sig - 1).ptr;
    return ScientificDigits(buf, end, out, exp);
}

} // namespace

Digits ToDigits(double v, int sig)
{
    Digits d;
    if (v == 0 || !std::isfinite(v))
        return d;
    d.negative = v < 0;
    char digits[24];
    const int n = DigitChars(std::fabs(v), std::clamp(sig, 1, 17), digits, d.exp);
    d.digits.assign(digits, size_t(n));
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
    // Built in one buffer: a sign, 17 digits, a point and an exponent, or up to 15 integer
    // digits, or "0." with 10 zeros before 15 digits.
    char digits[24];
    int exp = 0;
    const int n = DigitChars(std::fabs(v), std::clamp(sig, 1, 17), digits, exp);
    char16_t out[40];
    int len = 0;
    if (v < 0)
        out[len++] = u'-';
    if (exp >= 15 || exp < -10) {
        out[len++] = char16_t(digits[0]);
        if (n > 1) {
            out[len++] = decimal;
            for (int i = 1; i < n; ++i)
                out[len++] = char16_t(digits[i]);
        }
        out[len++] = u'E';
        out[len++] = exp < 0 ? u'-' : u'+';
        const int e = std::abs(exp);
        if (e >= 100)
            out[len++] = char16_t(u'0' + e / 100);
        out[len++] = char16_t(u'0' + e / 10 % 10);
        out[len++] = char16_t(u'0' + e % 10);
        return std::u16string(out, size_t(len));
    }
    if (exp < 0)
        out[len++] = u'0';
    for (int i = 0; i <= exp; ++i)
        out[len++] = i < n ? char16_t(digits[i]) : u'0';
    if (n - 1 - exp > 0) {
        out[len++] = decimal;
        for (int i = exp + 1; i < n; ++i)
            out[len++] = i < 0 ? u'0' : char16_t(digits[i]);
    }
    return std::u16string(out, size_t(len));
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
