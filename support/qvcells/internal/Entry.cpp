#include "support/qvcells/internal/Entry.h"

#include "support/qvcells/CellValue.h"
#include "support/qvcells/Ref.h"
#include "support/qvcells/DateTime.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace cells {

namespace {

char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : (c >= 0xC0 && c <= 0xDE && c != 0xD7 ? char16_t(c + 32) : c);
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == 0xA0 || c == 0x202F;
}

std::u16string_view Trim(std::u16string_view s)
{
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// The month a name gives (0 for none); full tells whether it was the whole name, not its
// abbreviation ("May" is both: abbreviated).
int MonthFromName(const LCTX& lc, std::u16string_view name, bool& full)
{
    const LCTX& inv = invariant_LCTX;
    for (int m = 1; m <= 12; ++m) {
        for (const LCTX* l : {&lc, &inv}) {
            if (EqualNoCase(name, l->MonthAbbrev(m))) {
                full = false;
                return m;
            }
            if (EqualNoCase(name, l->MonthName(m))) {
                full = true;
                return m;
            }
        }
    }
    return 0;
}

int FullYear(int y, size_t digits)
{
    if (digits <= 2)
        return y < 30 ? 2000 + y : 1900 + y;
    return y;
}

// Pieces of a date entry: numbers and month names between separators.
struct Piece {
    bool isName;
    int value;
    size_t digits;
    bool fullName = false;
};

bool SplitDate(const LCTX& lc, std::u16string_view s, std::vector<Piece>& pieces)
{
    size_t i = 0;
    while (i < s.size()) {
        char16_t c = s[i];
        if (IsDigit(c)) {
            size_t k = i;
            int v = 0;
            while (k < s.size() && IsDigit(s[k]) && k - i < 5)
                v = v * 10 + (s[k++] - u'0');
            if (k < s.size() && IsDigit(s[k]))
                return false;
            pieces.push_back({false, v, k - i});
            i = k;
        } else if (c == u'/' || c == u'-' || c == u'.' || c == u',' || IsSpace(c) || c == lc.DateSeparator()) {
            ++i;
        } else {
            size_t k = i;
            while (k < s.size() && !IsDigit(s[k]) && s[k] != u'/' && s[k] != u'-' && s[k] != u',' && !IsSpace(s[k]) &&
                   s[k] != u'.')
                ++k;
            // An abbreviation may end with a point ("Jan.").
            bool full = false;
            int m = MonthFromName(lc, s.substr(i, k - i), full);
            if (!m)
                return false;
            pieces.push_back({true, m, 0, full});
            i = k;
            if (i < s.size() && s[i] == u'.')
                ++i;
        }
    }
    return !pieces.empty() && pieces.size() <= 3;
}

bool ValidDate(int y, int m, int d)
{
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

// A date alone; the format gets its month type, order and year type.
bool ScanDate(const LCTX& lc, std::u16string_view s, double& serial, CCNumberFormat& f)
{
    std::vector<Piece> p;
    if (!SplitDate(lc, s, p) || p.size() < 2)
        return false;
    int names = 0;
    for (const Piece& x : p)
        names += x.isName;
    if (names > 1)
        return false;
    // A plain number pair with a decimal-point separator is a number, not a date.
    if (!names && s.find(u'/') == std::u16string_view::npos && s.find(u'-') == std::u16string_view::npos &&
        s.find(lc.DateSeparator()) == std::u16string_view::npos)
        return false;
    int y = 0, m = 0, d = 0;
    bool hasYear = true, dayFirst = false;
    int monthType = 2;
    size_t yearDigits = 4;
    if (names) {
        // The month shows as it was typed: its whole name or its abbreviation (a text file's
        // "September 11, 2006" saved back as "Sep" lost the word).
        monthType = 1;
        for (const Piece& x : p)
            if (x.isName && x.fullName)
                monthType = 0;
        if (p.size() == 3) {
            if (p[1].isName && !p[0].isName && !p[2].isName && p[0].digits >= 3)
                y = p[0].value, m = p[1].value, d = p[2].value, yearDigits = p[0].digits; // "2020-Feb-01"
            else if (p[1].isName && !p[0].isName && !p[2].isName)
                d = p[0].value, m = p[1].value, y = p[2].value, yearDigits = p[2].digits, dayFirst = true;
            else if (p[0].isName && !p[1].isName && !p[2].isName)
                m = p[0].value, d = p[1].value, y = p[2].value, yearDigits = p[2].digits;
            else
                return false;
        } else {
            if (p[0].isName && p[1].digits >= 3)
                m = p[0].value, d = 1, y = p[1].value, yearDigits = p[1].digits; // "Jan 2020"
            else if (p[1].isName)
                d = p[0].value, m = p[1].value, hasYear = false, dayFirst = true;
            else
                m = p[0].value, d = p[1].value, hasYear = false;
        }
    } else if (p.size() == 3) {
        if (p[0].digits >= 3) {
            y = p[0].value, m = p[1].value, d = p[2].value, yearDigits = p[0].digits;
        } else if (lc.GetDateOrder() == envkit::multilang::DateOrder::DMY) {
            d = p[0].value, m = p[1].value, y = p[2].value, yearDigits = p[2].digits, dayFirst = true;
        } else if (lc.GetDateOrder() == envkit::multilang::DateOrder::YMD) {
            y = p[0].value, m = p[1].value, d = p[2].value, yearDigits = p[0].digits;
        } else {
            m = p[0].value, d = p[1].value, y = p[2].value, yearDigits = p[2].digits;
        }
    } else {
        if (p[1].digits >= 3) {
            m = p[0].value, d = 1, y = p[1].value; // "1/2020"
        } else if (lc.GetDateOrder() == envkit::multilang::DateOrder::DMY) {
            d = p[0].value, m = p[1].value, hasYear = false, dayFirst = true;
        } else {
            m = p[0].value, d = p[1].value, hasYear = false;
        }
    }
    if (hasYear)
        y = FullYear(y, yearDigits);
    else
        y = CurrentYear();
    if (!ValidDate(y, m, d))
        return false;
    serial = DateSerial(y, m, d);
    f.SetDefault(NFT_DATE, &lc);
    f.setMonthType(BYTE(monthType));
    f.setMDOrder(dayFirst);
    f.setYearType(hasYear ? (yearDigits <= 2 ? 2 : 0) : 1);
    return true;
}

// A time of day "h:mm[:ss[.f]] [AM|PM]"; `used` receives what was read.
bool ScanTime(const LCTX& lc, std::u16string_view s, double& value, bool& seconds, bool& twelve)
{
    int parts[3] = {0, 0, 0};
    int n = 0;
    size_t i = 0;
    double frac = 0;
    while (n < 3) {
        size_t k = i;
        int v = 0;
        while (k < s.size() && IsDigit(s[k]) && k - i < 6)
            v = v * 10 + (s[k++] - u'0');
        if (k == i)
            return false;
        parts[n++] = v;
        i = k;
        if (i < s.size() && (s[i] == u':' || s[i] == lc.TimeSeparator()) && n < 3) {
            ++i;
            continue;
        }
        break;
    }
    if (n < 2)
        return false;
    if (n == 3 && i < s.size() && s[i] == lc.DecimalSeparator()) {
        size_t k = i + 1;
        double scale = 0.1;
        while (k < s.size() && IsDigit(s[k])) {
            frac += (s[k] - u'0') * scale;
            scale /= 10;
            ++k;
        }
        i = k;
    }
    std::u16string_view rest = Trim(s.substr(i));
    twelve = false;
    int h = parts[0];
    if (!rest.empty()) {
        bool pm;
        if (EqualNoCase(rest, u"am") || EqualNoCase(rest, u"a") || EqualNoCase(rest, lc.AmString()))
            pm = false;
        else if (EqualNoCase(rest, u"pm") || EqualNoCase(rest, u"p") || EqualNoCase(rest, lc.PmString()))
            pm = true;
        else
            return false;
        if (h < 1 || h > 12)
            return false;
        twelve = true;
        h = h % 12 + (pm ? 12 : 0);
    }
    if (parts[1] > 59 || parts[2] > 59)
        return false;
    seconds = n == 3;
    value = (h * 3600.0 + parts[1] * 60.0 + parts[2] + frac) / 86400.0;
    return true;
}

} // namespace

int CurrentYear()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm.tm_year + 1900;
}

namespace {

// The digits gathered by ScanNumber: a sign, digits, a point, digits and an exponent of at most
// six digits, held without an allocation unless the entry is unusually long.
class NumberText {
public:
    void push_back(char c)
    {
        if (m_size < sizeof m_inline)
            m_inline[m_size] = c;
        else {
            if (m_long.empty())
                m_long.assign(m_inline, m_size);
            m_long.push_back(c);
        }
        ++m_size;
    }
    const char* data() const { return m_size <= sizeof m_inline ? m_inline : m_long.data(); }
    size_t size() const { return m_size; }

private:
    char m_inline[64];
    size_t m_size = 0;
    std::string m_long;
};

double ToDouble(const NumberText& t)
{
    // The shortest correctly rounded reading, as strtod's in the C locale; a number past the
    // double's range goes to strtod for its infinity or zero.
    // (from_chars takes no plus sign.)
    const char* first = t.data();
    const char* last = first + t.size();
    if (first != last && *first == '+')
        ++first;
    double value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec == std::errc() && end == last)
        return value;
    const std::string copy(t.data(), t.size());
    return std::strtod(copy.c_str(), nullptr);
}

} // namespace

bool ScanNumber(const LCTX& lc, std::u16string_view s, double& value, size_t& used, bool allowThousands)
{
    size_t i = 0;
    NumberText buf;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        buf.push_back(char(s[i++]));
    const char16_t thousandsSeparator = lc.ThousandsSeparator();
    int intDigits = 0, sinceSep = -1;
    while (i < s.size()) {
        char16_t c = s[i];
        if (IsDigit(c)) {
            buf.push_back(char(c));
            ++intDigits;
            if (sinceSep >= 0)
                ++sinceSep;
            ++i;
        } else if (allowThousands && c == thousandsSeparator && intDigits > 0 && (sinceSep < 0 || sinceSep == 3) &&
                   i + 3 < s.size() + 1 && i + 1 < s.size() && IsDigit(s[i + 1])) {
            if (sinceSep >= 0 && sinceSep != 3)
                return false;
            if (sinceSep < 0 && intDigits > 3)
                return false;
            sinceSep = 0;
            ++i;
        } else {
            break;
        }
    }
    if (sinceSep >= 0 && sinceSep != 3)
        return false;
    int fracDigits = 0;
    if (i < s.size() && s[i] == lc.DecimalSeparator()) {
        size_t k = i + 1;
        while (k < s.size() && IsDigit(s[k]))
            ++k;
        fracDigits = int(k - i - 1);
        if (intDigits || fracDigits) {
            buf.push_back('.');
            for (size_t j = i + 1; j < k; ++j)
                buf.push_back(char(s[j]));
            i = k;
        }
    }
    if (!intDigits && !fracDigits)
        return false;
    if (i < s.size() && (s[i] == u'E' || s[i] == u'e')) {
        size_t k = i + 1;
        char e[8] = {'e'};
        size_t n = 1;
        if (k < s.size() && (s[k] == u'+' || s[k] == u'-'))
            e[n++] = char(s[k++]);
        size_t start = k;
        while (k < s.size() && IsDigit(s[k]) && k - start < 6)
            e[n++] = char(s[k++]);
        if (k > start) {
            for (size_t j = 0; j < n; ++j)
                buf.push_back(e[j]);
            i = k;
        }
    }
    value = ToDouble(buf);
    used = i;
    return true;
}

namespace {

// The common entry, a plain decimal number ("1234", "-0.25", in the locale's decimal separator)
// of at most 15 digits: read at once, with the value and the (absent) format ScanEntry's full
// reading gives it, without the tests for words, errors, symbols, fractions and dates it cannot
// be. Its digits, a whole number below 2^53, and the power of ten it is divided by are exact
// doubles, so the one division is the correctly rounded reading. False for anything else.
bool ScanPlainNumber(const LCTX& lc, std::u16string_view s, double& value)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr int kMaxDigits = 15;
    const char16_t point = lc.DecimalSeparator();
    const std::u16string& cur = lc.CurrencySymbol();
    // A symbol that begins with a digit or a sign, or ends with a digit, could be part of one.
    if (s.empty() || IsDigit(point) || point == lc.ThousandsSeparator() ||
        (!cur.empty() && (IsDigit(cur.front()) || cur.front() == u'-' || IsDigit(cur.back()))))
        return false;
    const bool negative = s[0] == u'-';
    size_t i = negative ? 1 : 0;
    unsigned long long digits = 0;
    int count = 0, decimals = 0;
    const size_t start = i;
    for (; i < s.size() && IsDigit(s[i]); ++i, ++count)
        digits = digits * 10 + unsigned(s[i] - u'0');
    if (i == start)
        return false;
    if (i < s.size()) {
        if (s[i] != point || i + 1 == s.size())
            return false;
        for (++i; i < s.size(); ++i, ++count, ++decimals) {
            if (!IsDigit(s[i]) || count >= kMaxDigits)
                return false;
            digits = digits * 10 + unsigned(s[i] - u'0');
        }
    }
    if (count > kMaxDigits)
        return false;
    value = double(digits) / kPowers[decimals];
    if (negative)
        value = -value;
    return true;
}

} // namespace

bool ScanEntry(const LCTX& lc, std::u16string_view entry, CCCellValue& out, bool date1904)
{
    if (double value = 0; ScanPlainNumber(lc, entry, value)) {
        out.Set(value, CCNumberFormat());
        return true;
    }
    if (!entry.empty() && entry[0] == u'\'') {
        out.SetText(entry.substr(1));
        return false;
    }
    std::u16string_view s = Trim(entry);
    if (s.empty()) {
        if (entry.empty())
            out.SetEmpty();
        else
            out.SetText(entry);
        return entry.empty();
    }
    if (EqualNoCase(s, u"TRUE") || EqualNoCase(s, u"FALSE")) {
        out.SetLogical(Lower(s[0]) == u't');
        return true;
    }
    if (BYTE err = ErrorFromText(s)) {
        out.SetError(err);
        return true;
    }
    // Every number, fraction, time and date holds a digit: a text without one is text, with no
    // symbol, sign or number looked for in it.
    if (std::none_of(s.begin(), s.end(), IsDigit)) {
        out.SetText(entry);
        return false;
    }
    // Sign and parentheses, currency before or after, percent after.
    std::u16string_view body = s;
    bool negative = false, parens = false, percent = false, currency = false;
    bool currencyBefore = true;
    const std::u16string& cur = lc.CurrencySymbol();
    const std::u16string_view symbols[] = {cur, u"$"};
    auto stripCurrency = [&](bool atStart) {
        for (std::u16string_view sym : symbols) {
            if (sym.empty() || body.size() <= sym.size())
                continue;
            // The end character first: most entries hold no symbol, and that one test tells.
            if (atStart ? body.front() != sym.front() : body.back() != sym.back())
                continue;
            if (atStart && body.substr(0, sym.size()) == sym) {
                body = Trim(body.substr(sym.size()));
                currency = true;
                currencyBefore = true;
                return;
            }
            if (!atStart && body.substr(body.size() - sym.size()) == sym) {
                body = Trim(body.substr(0, body.size() - sym.size()));
                currency = true;
                currencyBefore = false;
                return;
            }
        }
    };
    if (body.size() > 2 && body.front() == u'(' && body.back() == u')') {
        parens = true;
        body = Trim(body.substr(1, body.size() - 2));
    }
    stripCurrency(true);
    if (!body.empty() && (body[0] == u'-' || body[0] == u'+')) {
        negative = body[0] == u'-';
        body = Trim(body.substr(1));
    }
    if (!currency)
        stripCurrency(true);
    if (!body.empty() && body.back() == u'%') {
        percent = true;
        body = Trim(body.substr(0, body.size() - 1));
    }
    if (!currency)
        stripCurrency(false);
    double value = 0;
    size_t used = 0;
    if (!body.empty() && ScanNumber(lc, body, value, used, true) && used == body.size() && body[0] != u'+' &&
        body[0] != u'-') {
        if (parens && negative) {
            out.SetText(entry);
            return false;
        }
        if (parens || negative)
            value = -value;
        // One pass over the number for its separators and exponent (four searches cost more
        // than the scan itself).
        const char16_t thousandsSeparator = lc.ThousandsSeparator(), decimalSeparator = lc.DecimalSeparator();
        bool thousands = false, exponent = false;
        size_t point = std::u16string_view::npos;
        for (size_t k = 0; k < body.size(); ++k) {
            const char16_t c = body[k];
            thousands = thousands || c == thousandsSeparator;
            if (c == decimalSeparator && point == std::u16string_view::npos)
                point = k;
            exponent = exponent || c == u'E' || c == u'e';
        }
        int decimals = 0;
        if (point != std::u16string_view::npos) {
            size_t k = point + 1;
            while (k < body.size() && IsDigit(body[k]))
                ++k, ++decimals;
        }
        CCNumberFormat f;
        if (percent) {
            value /= 100;
            f.SetDefault(NFT_PERCENT, &lc);
            f.setPrecision(BYTE(decimals));
        } else if (currency) {
            f.SetDefault(NFT_CURRENCY, &lc);
            f.setPrecision(BYTE(decimals ? 2 : 0));
            f.SetLTString(AddLTString(currencyBefore && body.data() != s.data() ? lc.CurrencySymbol() : lc.CurrencySymbol()),
                          currencyBefore ? 1 : 2);
        } else if (exponent) {
            f.SetDefault(NFT_SCIENTIFIC, &lc);
        } else if (thousands) {
            f.SetDefault(NFT_FIXED, &lc);
            f.setCommas(TRUE);
            f.setPrecision(BYTE(decimals ? 2 : 0));
        }
        out.Set(value, f);
        return true;
    }
    // Every fraction, time and date holds a digit: a text without one is not tried as each
    // (a month name was looked for in every word of it).
    if (percent || currency || parens || std::none_of(s.begin(), s.end(), IsDigit)) {
        out.SetText(entry);
        return false;
    }
    // A fraction "w n/d" or "n/d" with a whole part.
    {
        size_t sp = s.find(u' ');
        if (sp != std::u16string_view::npos) {
            std::u16string_view whole = s.substr(0, sp), frac = Trim(s.substr(sp + 1));
            size_t bar = frac.find(u'/');
            double w = 0, n = 0, d = 0;
            size_t u1 = 0, u2 = 0, u3 = 0;
            std::u16string_view wb = whole;
            bool neg = !wb.empty() && wb[0] == u'-';
            if (neg)
                wb.remove_prefix(1);
            if (bar != std::u16string_view::npos && ScanNumber(lc, wb, w, u1) && u1 == wb.size() &&
                ScanNumber(lc, frac.substr(0, bar), n, u2) && u2 == bar &&
                ScanNumber(lc, frac.substr(bar + 1), d, u3) && u3 == frac.size() - bar - 1 && d > 0 && n < d &&
                wb.find(lc.DecimalSeparator()) == std::u16string_view::npos) {
                double v = w + n / d;
                CCNumberFormat f;
                f.SetDefault(NFT_FRACTION, &lc);
                f.setPrecision(BYTE(frac.size() - bar - 1 > 3 ? 3 : frac.size() - bar - 1));
                out.Set(neg ? -v : v, f);
                return true;
            }
        }
    }
    // A time, a date, or a date and a time.
    {
        double t = 0;
        bool seconds = false, twelve = false;
        if (ScanTime(lc, s, t, seconds, twelve)) {
            CCNumberFormat f;
            if (t >= 1) {
                // 24 hours or more are a span, not a time of day: a clock's hour would drop the
                // whole days from what the cell shows and from every file it is saved to.
                f.setCustomFormat(seconds ? u"[h]:mm:ss" : u"[h]:mm");
            } else {
                f.SetDefault(NFT_TIME, &lc);
                f.setTimeSeconds(seconds);
                f.setTimeRange(!twelve);
            }
            out.Set(t, f);
            return true;
        }
        double serial = 0;
        CCNumberFormat f;
        if (ScanDate(lc, s, serial, f) && (!date1904 || serial >= kDays1904)) {
            out.Set(SystemFrom1900(serial, date1904), f);
            return true;
        }
        // Date and time: split at the last space before a time.
        for (size_t sp = s.rfind(u' '); sp != std::u16string_view::npos && sp > 0; sp = s.rfind(u' ', sp - 1)) {
            std::u16string_view datePart = Trim(s.substr(0, sp)), timePart = Trim(s.substr(sp + 1));
            // "10:30 PM" keeps its marker with the time.
            if (ScanTime(lc, timePart, t, seconds, twelve) && ScanDate(lc, datePart, serial, f) &&
                (!date1904 || serial >= kDays1904)) {
                f.setTime(TRUE);
                f.setTimeSeconds(seconds);
                f.setTimeRange(!twelve);
                out.Set(SystemFrom1900(serial, date1904) + t, f);
                return true;
            }
            if (sp == 0)
                break;
        }
    }
    out.SetText(entry);
    return false;
}

} // namespace cells
