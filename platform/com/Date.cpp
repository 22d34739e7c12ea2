// DATE values: days since 1899-12-30 with the time of day as the fraction (for dates before
// 1899-12-30 the fraction still counts forward from midnight), and their en-US text form.
#include "platform/com/OleAuto.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr double kMinDate = -657434.0;  // 100-01-01
constexpr double kMaxDate = 2958466.0;  // 10000-01-01, exclusive

// Days from 1970-01-01 of a civil date, and back (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // The year is counted from March, so January and February belong to the year before and a leap
    // day falls at its very end, where it shifts no other month.
    y -= m <= 2;
    // Division truncates toward zero; the 399 makes it round down for negative years.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Five months from March on span 153 days. 1 April gives (153 * 1 + 2) / 5 + 1 - 1 = 31, the
    // days of March.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}

void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes the leap days out before dividing by 365. The last day of an era, 146096, gives
    // (146096 - 100 + 4 - 1) / 365 = 399, not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = (long long)yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March as 0. Day 31 gives 157 / 153 = 1, April, and the next line makes it
    // day 1.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// -25569: subtracted from a day count since 1970 it gives the DATE day, added to a DATE day it
// gives the count.
const long long kEpochOffset = DaysFromCivil(1899, 12, 30);

// Widens char by char, which is right only for ASCII text such as the formats below produce.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Writes `out` only on success, so callers can pass their own output straight through.
bool DateFromParts(long long y, unsigned mo, unsigned d, unsigned h, unsigned mi, unsigned s, DATE& out)
{
    if (y < 100 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
        return false;
    long long yy;
    unsigned mm, dd;
    long long days = DaysFromCivil(y, mo, d);
    // Converting back exposes days the month lacks: 1900-02-29 comes back as 1 March and is
    // refused.
    CivilFromDays(days, yy, mm, dd);
    if (mm != mo || dd != d)
        return false; // no such day in that month
    days -= kEpochOffset;
    double frac = (h * 3600.0 + mi * 60.0 + s) / 86400.0;
    // Before the epoch the time is subtracted: 1899-12-29 06:00 is day -1 and becomes -1.25.
    out = days >= 0 ? double(days) + frac : double(days) - frac;
    return true;
}

} // namespace

INT SystemTimeToVariantTime(LPSYSTEMTIME st, DATE* pvtime)
{
    if (!st || !pvtime)
        return FALSE;
    // Milliseconds are dropped and wDayOfWeek is not checked against the date.
    return DateFromParts(st->wYear, st->wMonth, st->wDay, st->wHour, st->wMinute, st->wSecond, *pvtime) ? TRUE
                                                                                                           : FALSE;
}

INT VariantTimeToSystemTime(DATE vtime, LPSYSTEMTIME st)
{
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!st || !(vtime >= kMinDate && vtime < kMaxDate))
        return FALSE;
    double whole = std::trunc(vtime);
    long long days = (long long)whole;
    // Rounds to the nearest second, which can reach a full day: a fraction of 0.999999 is 86399.91
    // seconds and becomes 86400.
    long long seconds = std::llround(std::fabs(vtime - whole) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        ++days; // the next calendar day, also for dates before 1899-12-30
    }
    long long y;
    unsigned m, d;
    CivilFromDays(days + kEpochOffset, y, m, d);
    // The carry above can push the last half second of 9999-12-31 into year 10000, although vtime
    // passed the range check.
    if (y > 9999)
        return FALSE;
    st->wYear = WORD(y);
    st->wMonth = WORD(m);
    st->wDay = WORD(d);
    // Adding 7 keeps the remainder positive for days before 1970; Sunday is 0.
    st->wDayOfWeek = WORD((((days + kEpochOffset) % 7) + 7 + 4) % 7); // 1970-01-01 was a Thursday
    st->wHour = WORD(seconds / 3600);
    st->wMinute = WORD(seconds / 60 % 60);
    st->wSecond = WORD(seconds % 60);
    st->wMilliseconds = 0;
    return TRUE;
}

HRESULT VarBstrFromDate(DATE dateIn, LCID, ULONG dwFlags, BSTR* pbstrOut)
{
    if (!pbstrOut)
        return E_INVALIDARG;
    *pbstrOut = nullptr;
    SYSTEMTIME st;
    if (!VariantTimeToSystemTime(dateIn, &st))
        return E_INVALIDARG;
    const ULONG timeOnly = 0x1, dateOnly = 0x2;
    bool hasTime = st.wHour || st.wMinute || st.wSecond;
    // Day 0 with a time is shown as a time alone, so 0.25 gives "6:00:00 AM"; 0 itself gives
    // "12/30/1899".
    bool hasDate = std::trunc(dateIn) != 0 || !hasTime;
    char buf[64] = "";
    std::string text;
    if ((hasDate && !(dwFlags & timeOnly)) || (dwFlags & dateOnly)) {
        std::snprintf(buf, sizeof buf, "%u/%u/%u", st.wMonth, st.wDay, st.wYear);
        text = buf;
    }
    // The time-only flag prints midnight as well, as "12:00:00 AM". With both flags set, both
    // parts are written.
    if ((hasTime && !(dwFlags & dateOnly)) || (dwFlags & timeOnly) || text.empty()) {
        unsigned h12 = st.wHour % 12 == 0 ? 12 : st.wHour % 12;
        std::snprintf(buf, sizeof buf, "%u:%02u:%02u %s", h12, st.wMinute, st.wSecond, st.wHour < 12 ? "AM" : "PM");
        if (!text.empty())
            text += ' ';
        text += buf;
    }
    std::u16string w = Wide(text);
    *pbstrOut = SysAllocStringLen(w.data(), UINT(w.size()));
    return *pbstrOut ? S_OK : E_OUTOFMEMORY;
}

// "M/D/YYYY", "YYYY-MM-DD", either followed by a time, or a time alone: "h:mm[:ss] [AM|PM]".
HRESULT VarDateFromStr(LPCOLESTR strIn, LCID, ULONG, DATE* pdateOut)
{
    if (!strIn || !pdateOut)
        return E_INVALIDARG;
    std::string s;
    for (const OLECHAR* p = strIn; *p; ++p) {
        if (*p >= 0x80)
            return DISP_E_TYPEMISMATCH;
        s.push_back(char(*p));
    }
    unsigned a = 0, b = 0, c = 0, h = 0, mi = 0, sec = 0;
    int used = 0;
    // The default day is DATE 0, so a time alone yields just its fraction: "6:00" is 0.25.
    long long y = 1899;
    unsigned mo = 12, d = 30;
    const char* rest = s.c_str();
    while (*rest == ' ')
        ++rest;
    // The year must be at least 100 here, so a short first number is not taken for a year.
    if (std::sscanf(rest, "%u-%u-%u%n", &a, &b, &c, &used) == 3 && a >= 100) {
        y = a, mo = b, d = c;
        rest += used;
    } else if (std::sscanf(rest, "%u/%u/%u%n", &a, &b, &c, &used) == 3) {
        // Two-digit years pivot at 30: 29 is 2029, 30 is 1930.
        mo = a, d = b, y = c < 30 ? 2000 + c : c < 100 ? 1900 + c : c;
        rest += used;
    }
    while (*rest == ' ' || *rest == 'T')
        ++rest;
    if (*rest) {
        used = 0;
        // `used` is stored after the minutes and again after the seconds, so it marks the end of
        // whichever form matched: 5 for "10:30 PM", 8 for "10:30:15".
        int n = std::sscanf(rest, "%u:%u%n:%u%n", &h, &mi, &used, &sec, &used);
        if (n < 2)
            return DISP_E_TYPEMISMATCH;
        rest += used;
        while (*rest == ' ')
            ++rest;
        std::string ampm = rest;
        for (auto& ch : ampm)
            ch = char(ch >= 'a' && ch <= 'z' ? ch - 0x20 : ch);
        while (!ampm.empty() && ampm.back() == ' ')
            ampm.pop_back();
        if (ampm == "PM" || ampm == "AM") {
            if (h < 1 || h > 12)
                return DISP_E_TYPEMISMATCH;
            // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
            h = (h % 12) + (ampm == "PM" ? 12 : 0);
        } else if (!ampm.empty()) {
            return DISP_E_TYPEMISMATCH;
        }
    } else if (rest == s.c_str() || (y == 1899 && mo == 12 && d == 30 && used == 0)) {
        // Neither a date nor a time was read. An explicit 12/30/1899 leaves `used` nonzero and is
        // accepted.
        return DISP_E_TYPEMISMATCH;
    }
    DATE out;
    if (!DateFromParts(y, mo, d, h, mi, sec, out))
        return DISP_E_TYPEMISMATCH;
    *pdateOut = out;
    return S_OK;
}
