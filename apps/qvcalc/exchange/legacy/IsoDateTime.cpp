#include "apps/qvcalc/exchange/legacy/IsoDateTime.h"

#include "platform/win/WString.h"

#include <algorithm>
#include <cstdint>

namespace {

class Reader {
public:
    explicit Reader(std::u16string_view text)
        : m_text(text)
    {
    }
    bool AtEnd() const { return m_pos >= m_text.size(); }
    void SkipBlanks()
    {
        while (!AtEnd() && qvwin::IsSpace(m_text[m_pos]))
            ++m_pos;
    }
    // Exactly `digits` digits, or (digits 0) every digit up to the end of the text. `kept`
    // receives how many leading digits the value holds (at most nine).
    bool Number(int digits, DWORD& value, int* kept = nullptr)
    {
        SkipBlanks();
        if (AtEnd())
            return false;
        value = 0;
        int read = 0;
        int used = 0;
        while (!AtEnd() && qvwin::IsDigit(m_text[m_pos]) && (digits == 0 || read < digits)) {
            if (used < 9) {
                value = value * 10 + DWORD(DigitValue(m_text[m_pos]));
                ++used;
            }
            ++m_pos;
            ++read;
        }
        if (kept)
            *kept = used;
        if (digits ? read != digits : (read == 0 || !AtEnd()))
            return false;
        SkipBlanks();
        return true;
    }
    bool Expect(char16_t c)
    {
        SkipBlanks();
        if (AtEnd() || m_text[m_pos] != c)
            return false;
        ++m_pos;
        SkipBlanks();
        return true;
    }
    bool Peek(char16_t c)
    {
        SkipBlanks();
        return !AtEnd() && m_text[m_pos] == c;
    }

private:
    static int DigitValue(char16_t c)
    {
        // Digits of other scripts sit in runs of ten starting at a code point ending in 0.
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        return int(c % 16) <= 9 ? int(c % 16) : 0;
    }
    std::u16string_view m_text;
    size_t m_pos = 0;
};

bool Field(Reader& r, int digits, WORD& out)
{
    DWORD v = 0;
    const bool ok = r.Number(digits, v);
    if (ok)
        out = WORD(v);
    return ok;
}

// Days since 1970-01-01 of a proleptic Gregorian date (any day count in the month).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = std::int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

} // namespace

bool ParseIsoDateTime(std::u16string_view text, IsoDateTime& out)
{
    Reader r(text);
    SYSTEMTIME& t = out.time;
    if (!Field(r, 4, t.wYear))
        return false;
    if (r.AtEnd())
        return true;
    if (!r.Expect(u'-') || !Field(r, 2, t.wMonth))
        return false;
    if (r.AtEnd())
        return true;
    if (!r.Expect(u'-') || !Field(r, 2, t.wDay))
        return false;
    if (r.AtEnd())
        return true;
    if (!r.Expect(u'T') || !Field(r, 2, t.wHour) || !r.Expect(u':') || !Field(r, 2, t.wMinute))
        return false;
    if (r.Peek(u':')) {
        r.Expect(u':');
        if (!Field(r, 2, t.wSecond))
            return false;
        if (r.Peek(u'.')) {
            r.Expect(u'.');
            DWORD fraction = 0;
            int digits = 0;
            const bool ok = r.Number(0, fraction, &digits);
            // The digits are a fraction of a second: keep three places.
            while (digits > 3) {
                fraction /= 10;
                --digits;
            }
            while (digits < 3 && digits > 0) {
                fraction *= 10;
                ++digits;
            }
            t.wMilliseconds = WORD(std::min<DWORD>(fraction, 999));
            if (!ok)
                return false;
        }
    }
    if (r.Peek(u'Z')) {
        r.Expect(u'Z');
        out.zoneSign = 0;
        if (r.AtEnd())
            return true;
    } else if (r.Peek(u'+')) {
        r.Expect(u'+');
        out.zoneSign = -1;
    } else if (r.Peek(u'-')) {
        r.Expect(u'-');
        out.zoneSign = 1;
    } else {
        return false;
    }
    return Field(r, 2, out.zoneHours) && r.Expect(u':') && Field(r, 2, out.zoneMinutes) && r.AtEnd();
}

bool ApplyIsoZone(IsoDateTime& value)
{
    SYSTEMTIME& t = value.time;
    if (t.wYear < 1900 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 || t.wDay > 31 || t.wHour > 23 ||
        t.wMinute > 59 || t.wSecond > 59)
        return false;
    if (value.zoneSign == 0)
        return true;
    // Wall-clock arithmetic: the result never depends on the machine's zone or its daylight saving.
    std::int64_t seconds = DaysFromCivil(t.wYear, t.wMonth, t.wDay) * 86400 + t.wHour * 3600 + t.wMinute * 60 +
                           t.wSecond;
    seconds += std::int64_t(value.zoneSign) * (value.zoneHours * 60 + value.zoneMinutes) * 60;
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    std::int64_t year = 0;
    unsigned month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    t.wYear = WORD(year);
    t.wMonth = WORD(month);
    t.wDay = WORD(day);
    t.wHour = WORD(rest / 3600);
    t.wMinute = WORD(rest / 60 % 60);
    t.wSecond = WORD(rest % 60);
    t.wMilliseconds = 0;
    t.wDayOfWeek = WORD(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    return true;
}
