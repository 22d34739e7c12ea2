/*
 * Converts between OLE dates held as a double, calendar fields and text. Split turns a date into
 * fields for the getters and formatters, while Compose turns checked fields into a date for the
 * setters and the parser. Arithmetic and comparison first pass through ToLinear, because the
 * stored form does not run evenly before day 0. A status travels with each value: the getters
 * refuse one that is not valid, and addition lets null win over invalid.
 */
#include "platform/mfc/OleDateTime.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/internal/TimeFormat.h"

#include <cmath>
#include <ctime>
#include <time.h>
#include <vector>

namespace {

constexpr double kMinDate = -657434.0;            // 1 January 100
constexpr double kMaxDate = 2958465.99999999;     // 31 December 9999, end of day
constexpr LONGLONG kDaysTo1970 = 25569;           // from 30 December 1899
constexpr LONGLONG kSecondsPerDay = 86400;

// Days from 1 March 0 based civil calendar (proleptic Gregorian) to y-m-d, relative to 1970.
LONGLONG DaysFromCivil(LONGLONG y, unsigned m, unsigned d)
{
    // Years are counted from March, so that a leap day falls at the end and January and February
    // belong to the year before. For 1 January 1970 that gives year 1969, era 4, yoe 369, doy 306
    // and doe 135080; 4 * 146097 + 135080 is 719468, so the result is 0.
    y -= m <= 2;
    const LONGLONG era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // (153 * n + 2) / 5 is the number of days before month n counted from March: 31 for April, 61
    // for May.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + LONGLONG(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same March-based year.
void CivilFromDays(LONGLONG z, int& y, int& m, int& d)
{
    z += 719468;
    const LONGLONG era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes out the leap days gone by, so that dividing by 365 gives the year within the 400-year
    // era.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const LONGLONG yy = LONGLONG(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February move back to the following calendar year.
    y = int(yy + (m <= 2));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, as it indexes the table; Compose tests the month before calling.
int DaysInMonth(int y, int m)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// An OLE date as a straight count of days (negative dates have their fraction running forward).
double ToLinear(double dt)
{
    // -1.25 is 06:00 on 29 December 1899: the whole part -1 plus 0.25 gives -0.75 on the even
    // scale.
    double whole = std::trunc(dt);
    return whole + std::fabs(dt - whole);
}

// Undoes ToLinear: -0.75 has floor -1 and fraction 0.25, which gives -1.25 again.
double FromLinear(double linear)
{
    double day = std::floor(linear);
    double frac = linear - day;
    return day >= 0 ? linear : day - frac;
}

// Month, dayOfWeek (Sunday) and dayOfYear all count from 1.
struct Fields {
    int year, month, day, hour, minute, second, dayOfWeek, dayOfYear;
};

bool Split(double dt, Fields& f)
{
    // Written as a negated range test so that NaN is refused too.
    if (!(dt >= kMinDate && dt <= kMaxDate))
        return false;
    // Rounding to whole seconds before splitting absorbs floating-point error and carries
    // properly: 0.999999 is 86399.9 seconds, which becomes midnight of the next day.
    LONGLONG secs = std::llround(ToLinear(dt) * double(kSecondsPerDay));
    // Rounds towards minus infinity so that the rest is 0 to 86399: -64800 seconds is day -1 with
    // 21600 seconds left, 06:00.
    LONGLONG days = secs >= 0 ? secs / kSecondsPerDay : -((-secs + kSecondsPerDay - 1) / kSecondsPerDay);
    LONGLONG rest = secs - days * kSecondsPerDay;
    LONGLONG unixDays = days - kDaysTo1970;
    CivilFromDays(unixDays, f.year, f.month, f.day);
    f.hour = int(rest / 3600);
    f.minute = int(rest / 60 % 60);
    f.second = int(rest % 60);
    LONGLONG wd = (unixDays + 4) % 7; // 1 January 1970 was a Thursday
    // The remainder is negative for days before 1970 and has to be brought back to 0 to 6.
    if (wd < 0)
        wd += 7;
    f.dayOfWeek = int(wd) + 1;
    f.dayOfYear = int(unixDays - DaysFromCivil(f.year, 1, 1)) + 1;
    return true;
}

std::tm ToTm(const Fields& f)
{
    std::tm tm{};
    tm.tm_year = f.year - 1900;
    tm.tm_mon = f.month - 1;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    tm.tm_wday = f.dayOfWeek - 1;
    tm.tm_yday = f.dayOfYear - 1;
    // A negative value marks daylight saving time as unknown.
    tm.tm_isdst = -1;
    return tm;
}

// Refuses fields out of range and then leaves out untouched. Noon adds 43200 / 86400, or 0.5, to
// the day count.
bool Compose(int y, int mo, int d, int h, int mi, int s, double& out)
{
    if (y < 100 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h < 0 || h > 23 || mi < 0 ||
        mi > 59 || s < 0 || s > 59)
        return false;
    LONGLONG days = DaysFromCivil(y, unsigned(mo), unsigned(d)) + kDaysTo1970;
    double linear = double(days) + double(h * 3600 + mi * 60 + s) / double(kSecondsPerDay);
    out = FromLinear(linear);
    return true;
}

// ---- parsing ----
struct Token {
    // Numbers fill value and digits, the other two kinds fill text.
    enum Kind { Number, Word, Sep } kind;
    int value;         // number value
    int digits;        // number of digits
    std::u16string text; // word (lower case) or separator char
};

const char16_t* const kMonths[12] = {u"january", u"february", u"march",     u"april",   u"may",      u"june",
                                     u"july",    u"august",   u"september", u"october", u"november", u"december"};

// Accepts a lower-case name cut to three letters or more, so "sep" and "sept" both give 9. Three
// letters are enough to tell the months apart; 0 means no month.
int MonthOf(const std::u16string& w)
{
    if (w.size() < 3)
        return 0;
    for (int i = 0; i < 12; ++i) {
        std::u16string_view m(kMonths[i]);
        if (w.size() <= m.size() && m.substr(0, w.size()) == w)
            return i + 1;
    }
    return 0;
}

bool IsDayName(const std::u16string& w)
{
    static const char16_t* const days[7] = {u"sunday", u"monday", u"tuesday", u"wednesday", u"thursday", u"friday", u"saturday"};
    if (w.size() < 3)
        return false;
    for (const char16_t* d : days) {
        std::u16string_view v(d);
        if (w.size() <= v.size() && v.substr(0, w.size()) == w)
            return true;
    }
    return false;
}

// Splits text into numbers, lower-case words and separators. Blanks and commas vanish, so "March
// 5, 2020" becomes a word and two numbers. Fails on any other character.
bool Tokenize(const char16_t* s, std::vector<Token>& out)
{
    for (const char16_t* p = s; *p;) {
        char16_t c = *p;
        if (c >= u'0' && c <= u'9') {
            int v = 0, n = 0;
            while (*p >= u'0' && *p <= u'9') {
                // Digits after the ninth are counted but not added, which keeps v from overflowing
                // before the length test rejects the number.
                if (n < 9)
                    v = v * 10 + int(*p - u'0');
                ++n;
                ++p;
            }
            if (n > 4)
                return false;
            out.push_back({Token::Number, v, n, {}});
        } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
            std::u16string w;
            while ((*p >= u'a' && *p <= u'z') || (*p >= u'A' && *p <= u'Z')) {
                w.push_back(*p >= u'A' && *p <= u'Z' ? char16_t(*p + 32) : *p);
                ++p;
            }
            out.push_back({Token::Word, 0, 0, w});
        } else if (c == u' ' || c == u'\t' || c == u',') {
            ++p;
        } else if (c == u'/' || c == u'-' || c == u':' || c == u'.') {
            out.push_back({Token::Sep, 0, 0, std::u16string(1, c)});
            ++p;
        } else {
            return false;
        }
    }
    return true;
}

int FullYear(const Token& t)
{
    // One or two digits are placed in 1930 to 2029: 29 is 2029 and 30 is 1930. Longer years are
    // taken literally.
    if (t.digits <= 2)
        return t.value < 30 ? 2000 + t.value : 1900 + t.value;
    return t.value;
}

} // namespace

// ---- COleDateTimeSpan ----

void COleDateTimeSpan::SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept
{
    // The parts are simply added, so they may exceed their usual range: 36 hours is 1.5 days.
    m_span = double(lDays) + double(nHours) / 24.0 + double(nMins) / 1440.0 + double(nSecs) / 86400.0;
    m_status = valid;
}

double COleDateTimeSpan::GetTotalHours() const noexcept { return m_span * 24.0; }
double COleDateTimeSpan::GetTotalMinutes() const noexcept { return m_span * 1440.0; }
double COleDateTimeSpan::GetTotalSeconds() const noexcept { return m_span * 86400.0; }

LONG COleDateTimeSpan::GetHours() const noexcept
{
    // Rounds to whole seconds first, since a span just below 2 hours through floating-point error
    // would otherwise show 1. The sign is put back at the end: -1.5 days is 36 hours, 12 after the
    // days are removed, so the result is -12.
    LONGLONG secs = std::llround(std::fabs(m_span) * 86400.0);
    LONG h = LONG(secs / 3600 % 24);
    return m_span < 0 ? -h : h;
}

LONG COleDateTimeSpan::GetMinutes() const noexcept
{
    LONGLONG secs = std::llround(std::fabs(m_span) * 86400.0);
    LONG m = LONG(secs / 60 % 60);
    return m_span < 0 ? -m : m;
}

LONG COleDateTimeSpan::GetSeconds() const noexcept
{
    LONGLONG secs = std::llround(std::fabs(m_span) * 86400.0);
    LONG s = LONG(secs % 60);
    return m_span < 0 ? -s : s;
}

CString COleDateTimeSpan::Format(LPCTSTR pFormat) const
{
    CString out;
    if (!pFormat || m_status != valid)
        return out;
    out = qvmfc::FormatSpan(pFormat, GetDays(), GetHours(), GetMinutes(), GetSeconds()).c_str();
    return out;
}

COleDateTimeSpan COleDateTimeSpan::operator+(const COleDateTimeSpan& s) const noexcept
{
    COleDateTimeSpan r(m_span + s.m_span);
    // Null outranks invalid; an error status counts as invalid.
    if (m_status != valid || s.m_status != valid)
        r.m_status = (m_status == null || s.m_status == null) ? null : invalid;
    return r;
}

COleDateTimeSpan COleDateTimeSpan::operator-(const COleDateTimeSpan& s) const noexcept
{
    COleDateTimeSpan r(m_span - s.m_span);
    if (m_status != valid || s.m_status != valid)
        r.m_status = (m_status == null || s.m_status == null) ? null : invalid;
    return r;
}

// ---- COleDateTime ----

COleDateTime COleDateTime::GetCurrentTime()
{
    return COleDateTime(__time64_t(std::time(nullptr)));
}

COleDateTime::COleDateTime(const SYSTEMTIME& st) noexcept
{
    SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

COleDateTime::COleDateTime(const FILETIME& ft) noexcept
{
    // A FILETIME counts units of 100 nanoseconds, so dividing by 10000000 gives whole seconds.
    ULONGLONG v = (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // 1 January 1601 is 109205 days before 30 December 1899.
    double linear = double(v / 10000000ULL) / 86400.0 - 109205.0;
    // Times before day 0 are negative here and need the OLE form.
    m_dt = FromLinear(linear);
    CheckRange();
}

COleDateTime::COleDateTime(__time64_t timeSrc) noexcept
{
    std::tm tm{};
    time_t tt = time_t(timeSrc);
    if (!localtime_r(&tt, &tm)) {
        m_status = invalid;
        return;
    }
    SetDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

void COleDateTime::CheckRange() noexcept
{
    m_status = (m_dt >= kMinDate && m_dt <= kMaxDate) ? valid : invalid;
}

int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) noexcept
{
    double dt;
    if (!Compose(nYear, nMonth, nDay, nHour, nMin, nSec, dt)) {
        m_dt = 0;
        m_status = invalid;
        return 1;
    }
    m_dt = dt;
    m_status = valid;
    return 0;
}

// Each getter splits the date afresh. Split's own range test still matters because SetStatus can
// mark any value valid.
#define QV_FIELD(name, member)                           \
    int COleDateTime::name() const noexcept              \
    {                                                    \
        Fields f;                                        \
        if (m_status != valid || !Split(m_dt, f))        \
            return AFX_OLE_DATETIME_ERROR;               \
        return f.member;                                 \
    }
QV_FIELD(GetYear, year)
QV_FIELD(GetMonth, month)
QV_FIELD(GetDay, day)
QV_FIELD(GetHour, hour)
QV_FIELD(GetMinute, minute)
QV_FIELD(GetSecond, second)
QV_FIELD(GetDayOfWeek, dayOfWeek)
QV_FIELD(GetDayOfYear, dayOfYear)
#undef QV_FIELD

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& st) const noexcept
{
    Fields f;
    if (m_status != valid || !Split(m_dt, f))
        return false;
    st.wYear = WORD(f.year);
    st.wMonth = WORD(f.month);
    // SYSTEMTIME counts weekdays from 0 for Sunday. On failure st is not written at all.
    st.wDayOfWeek = WORD(f.dayOfWeek - 1);
    st.wDay = WORD(f.day);
    st.wHour = WORD(f.hour);
    st.wMinute = WORD(f.minute);
    st.wSecond = WORD(f.second);
    st.wMilliseconds = 0;
    return true;
}

bool COleDateTime::ParseDateTime(LPCTSTR lpszDate, DWORD dwFlags, LCID) noexcept
{
    // Starts out invalid, so each early return below leaves the object in that state. The LCID is
    // not used.
    m_dt = 0;
    m_status = invalid;
    if (!lpszDate)
        return false;
    std::vector<Token> t;
    if (!Tokenize(lpszDate, t) || t.empty())
        return false;
    size_t i = 0;
    auto isNum = [&](size_t k) { return k < t.size() && t[k].kind == Token::Number; };
    auto isSep = [&](size_t k, char16_t c) { return k < t.size() && t[k].kind == Token::Sep && t[k].text[0] == c; };
    // A leading weekday is skipped without being checked against the date.
    if (i < t.size() && t[i].kind == Token::Word && IsDayName(t[i].text))
        ++i;

    bool haveDate = false;
    // Day 0 is the date used when the text holds just a time.
    int y = 1899, mo = 12, d = 30;
    // A date: numeric with '/', '-' or '.', or with a month name.
    if (isNum(i) && (isSep(i + 1, u'/') || isSep(i + 1, u'-') || isSep(i + 1, u'.')) && isNum(i + 2)) {
        char16_t sep = t[i + 1].text[0];
        // Three or more digits in front mean a year, and the second separator must match the
        // first.
        if (t[i].digits >= 3) { // year first: Y-M-D
            if (!(isSep(i + 3, sep) && isNum(i + 4)))
                return false;
            y = t[i].value, mo = t[i + 2].value, d = t[i + 4].value;
            i += 5;
        } else if (isSep(i + 3, sep) && isNum(i + 4)) { // M/D/Y
            mo = t[i].value, d = t[i + 2].value, y = FullYear(t[i + 4]);
            i += 5;
        } else { // M/D in the current year
            std::time_t now = std::time(nullptr);
            std::tm tm{};
            localtime_r(&now, &tm);
            mo = t[i].value, d = t[i + 2].value, y = tm.tm_year + 1900;
            i += 3;
        }
        haveDate = true;
    } else if (isNum(i) && i + 1 < t.size() && t[i + 1].kind == Token::Word && MonthOf(t[i + 1].text)) {
        d = t[i].value, mo = MonthOf(t[i + 1].text);
        if (!isNum(i + 2))
            return false;
        y = FullYear(t[i + 2]);
        i += 3;
        haveDate = true;
    } else if (i < t.size() && t[i].kind == Token::Word && MonthOf(t[i].text)) {
        mo = MonthOf(t[i].text);
        if (!isNum(i + 1) || !isNum(i + 2))
            return false;
        d = t[i + 1].value, y = FullYear(t[i + 2]);
        i += 3;
        haveDate = true;
    }
    // Allows the "T" between date and time, as in 2020-03-05T10:20:30.
    if (i < t.size() && t[i].kind == Token::Word && t[i].text == u"t")
        ++i;

    int h = 0, mi = 0, s = 0;
    bool haveTime = false;
    if (isNum(i) && isSep(i + 1, u':') && isNum(i + 2)) {
        h = t[i].value, mi = t[i + 2].value;
        i += 3;
        if (isSep(i, u':') && isNum(i + 1)) {
            s = t[i + 1].value;
            i += 2;
        }
        if (isSep(i, u'.') && isNum(i + 1)) // fractions of a second are dropped
            i += 2;
        haveTime = true;
    } else if (isNum(i) && i + 1 < t.size() && t[i + 1].kind == Token::Word &&
               (t[i + 1].text == u"am" || t[i + 1].text == u"pm")) {
        // Steps over the number alone; the am/pm word is left for the block below, which turns the
        // hour into 24-hour form.
        h = t[i].value;
        ++i;
        haveTime = true;
    }
    if (haveTime && i < t.size() && t[i].kind == Token::Word && (t[i].text == u"am" || t[i].text == u"pm")) {
        // With am or pm the hour must be 1 to 12: 12 am is 0, 12 pm stays 12 and 3 pm is 15.
        if (h < 1 || h > 12)
            return false;
        if (t[i].text == u"am")
            h = h == 12 ? 0 : h;
        else
            h = h == 12 ? 12 : h + 12;
        ++i;
    }
    // Leftover tokens make the whole text invalid, so "3/5/2020 x" is refused.
    if (i != t.size() || (!haveDate && !haveTime))
        return false;
    if (dwFlags & VAR_TIMEVALUEONLY)
        y = 1899, mo = 12, d = 30;
    if (dwFlags & VAR_DATEVALUEONLY)
        h = mi = s = 0;
    // Days that do not exist, such as 2/30/2020, are caught here by Compose.
    return SetDateTime(y, mo, d, h, mi, s) == 0;
}

CString COleDateTime::Format(DWORD dwFlags, LCID) const
{
    if (m_status == null)
        return CString();
    Fields f;
    if (m_status != valid || !Split(m_dt, f))
        return CString(u"Invalid DateTime");
    bool dateZero = f.year == 1899 && f.month == 12 && f.day == 30;
    bool timeZero = f.hour == 0 && f.minute == 0 && f.second == 0;
    // Day 0 is hidden unless the date alone is asked for, and midnight is hidden when a date is
    // shown. Day 0 at midnight therefore prints as "12:00:00 AM".
    bool showDate = !(dwFlags & VAR_TIMEVALUEONLY) && (!dateZero || (dwFlags & VAR_DATEVALUEONLY));
    bool showTime = !(dwFlags & VAR_DATEVALUEONLY) && (!timeZero || !showDate);
    CString out;
    if (showDate)
        out.Format(u"%d/%d/%d", f.month, f.day, f.year);
    if (showTime) {
        if (!out.IsEmpty())
            out += u' ';
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        int h12 = f.hour % 12 == 0 ? 12 : f.hour % 12;
        out.AppendFormat(u"%d:%02d:%02d %s", h12, f.minute, f.second, f.hour < 12 ? u"AM" : u"PM");
    }
    return out;
}

CString COleDateTime::Format(LPCTSTR lpszFormat) const
{
    if (m_status == null)
        return CString();
    Fields f;
    if (m_status != valid || !Split(m_dt, f))
        return CString(u"Invalid DateTime");
    std::u16string s = qvmfc::FormatTm(lpszFormat, ToTm(f));
    return CString(std::u16string_view(s));
}

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& span) const noexcept
{
    COleDateTime r;
    if (m_status == null || span.m_status == COleDateTimeSpan::null) {
        r.m_status = null;
        return r;
    }
    if (m_status != valid || span.m_status != COleDateTimeSpan::valid) {
        r.m_status = invalid;
        return r;
    }
    // Adding on the even scale keeps the time right before day 0: -1.25 plus 0.5 is -0.75 + 0.5 =
    // -0.25, stored as -1.75, 18:00 on the same day. Adding to the raw value would land on the
    // next day.
    r.m_dt = FromLinear(ToLinear(m_dt) + span.m_span);
    r.CheckRange();
    return r;
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& span) const noexcept { return *this + (-span); }

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& date) const noexcept
{
    COleDateTimeSpan r;
    if (m_status == null || date.m_status == null) {
        r.m_status = COleDateTimeSpan::null;
        return r;
    }
    if (m_status != valid || date.m_status != valid) {
        r.m_status = COleDateTimeSpan::invalid;
        return r;
    }
    // The difference in days is taken on the even scale for the same reason.
    r.m_span = ToLinear(m_dt) - ToLinear(date.m_dt);
    return r;
}

// Raw values sort wrongly before day 0: -1.25 is below -1.0 but six hours later. The status plays
// no part.
bool COleDateTime::operator<(const COleDateTime& d) const noexcept { return ToLinear(m_dt) < ToLinear(d.m_dt); }

CArchive& AFXAPI operator<<(CArchive& ar, const COleDateTime& dateSrc)
{
    ar << int(dateSrc.m_status);
    return ar << dateSrc.m_dt;
}

CArchive& AFXAPI operator>>(CArchive& ar, COleDateTime& dateSrc)
{
    int status = 0;
    ar >> status;
    ar >> dateSrc.m_dt;
    // A stored number outside the enum's -1 to 2 becomes invalid, so m_status holds a named value.
    dateSrc.m_status = (status >= -1 && status <= 2) ? COleDateTime::DateTimeStatus(status) : COleDateTime::invalid;
    return ar;
}

CArchive& AFXAPI operator<<(CArchive& ar, const COleDateTimeSpan& spanSrc)
{
    ar << int(spanSrc.m_status);
    return ar << spanSrc.m_span;
}

CArchive& AFXAPI operator>>(CArchive& ar, COleDateTimeSpan& spanSrc)
{
    // Reads in the order the writer used, status and then value.
    int status = 0;
    ar >> status;
    ar >> spanSrc.m_span;
    spanSrc.m_status = (status >= -1 && status <= 2) ? COleDateTimeSpan::DateTimeSpanStatus(status)
                                                     : COleDateTimeSpan::invalid;
    return ar;
}
