/*
 * Converts between second counts and calendar fields, text and archive data. CTime's getters and
 * Format break the count down through Local, and FormatGmt through Gmt; both formats then run
 * FormatTm, which hands strftime one conversion at a time. CTimeSpan::Format uses FormatSpan
 * instead, with its own small set of conversions. The constructors from DOS and SYSTEMTIME values
 * lead to the one taking separate fields, where the ranges are checked and mktime does the work.
 */
#include "platform/mfc/Time.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/internal/TimeFormat.h"
#include "platform/win/Utf.h"

#include <ctime>
#include <time.h>

namespace {

constexpr LONGLONG kFileTimeToUnix = 11644473600LL; // seconds from 1601 to 1970

// Fills a local struct instead of the C library's shared one; a time whose year does not fit
// std::tm throws.
std::tm Local(__time64_t t)
{
    std::tm tm{};
    time_t tt = time_t(t);
    if (!localtime_r(&tt, &tm))
        AfxThrowInvalidArgException();
    return tm;
}

std::tm Gmt(__time64_t t)
{
    std::tm tm{};
    time_t tt = time_t(t);
    if (!gmtime_r(&tt, &tm))
        AfxThrowInvalidArgException();
    return tm;
}

// Tells which conversions produce plain digits, so that '#' strips zeros from those and leaves
// names and composite forms alone.
bool IsNumeric(char c)
{
    switch (c) {
    case 'd':
    case 'H':
    case 'I':
    case 'j':
    case 'm':
    case 'M':
    case 'S':
    case 'U':
    case 'w':
    case 'W':
    case 'y':
    case 'Y':
        return true;
    default:
        return false;
    }
}

} // namespace

namespace qvmfc {

std::u16string FormatTm(const char16_t* fmt, const std::tm& tm)
{
    std::u16string out;
    if (!fmt)
        return out;
    for (const char16_t* p = fmt; *p; ++p) {
        // A '%' at the very end has no conversion and is copied as it is.
        if (*p != u'%' || !p[1]) {
            out.push_back(*p);
            continue;
        }
        ++p;
        bool alt = false;
        if (*p == u'#' && p[1]) {
            alt = true;
            ++p;
        }
        char16_t c = *p;
        if (c == u'%') {
            out.push_back(u'%');
            continue;
        }
        // strftime gets a specifier of a single char, so a character beyond ASCII is output
        // itself, without its '%'.
        if (c > 0x7F) {
            out.push_back(c);
            continue;
        }
        char spec[3] = {'%', char(c), 0};
        char buf[256];
        size_t n = std::strftime(buf, sizeof buf, spec, &tm);
        std::string piece(buf, n);
        if (alt && IsNumeric(char(c))) {
            size_t z = 0;
            // Stopping before the last digit keeps a zero value visible: "05" becomes "5" and "00"
            // becomes "0".
            while (z + 1 < piece.size() && piece[z] == '0')
                ++z;
            piece.erase(0, z);
        }
        out += qvwin::FromUtf8(piece);
    }
    return out;
}

} // namespace qvmfc

CString CTimeSpan::Format(LPCTSTR pszFormat) const
{
    CString out;
    // FormatSpan reads its format without a null test, so null must be stopped here.
    if (!pszFormat)
        return out;
    out = qvmfc::FormatSpan(pszFormat, GetDays(), GetHours(), GetMinutes(), GetSeconds()).c_str();
    return out;
}

CTime CTime::GetCurrentTime() noexcept { return CTime(__time64_t(std::time(nullptr))); }

BOOL CTime::IsValidFILETIME(const FILETIME& ft) noexcept
{
    ULONGLONG v = (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // FILETIME counts units of 100 ns since 1601; 10,000,000 of them make a second. Times before
    // 1970 are refused.
    return v / 10000000ULL >= ULONGLONG(kFileTimeToUnix);
}

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
{
    if (nYear < 1900 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > 31 || nHour < 0 || nHour > 23 || nMin < 0 ||
        nMin > 59 || nSec < 0 || nSec > 59)
        AfxThrowInvalidArgException();
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0: March 2024 is 124 and 2.
    tm.tm_year = nYear - 1900;
    tm.tm_mon = nMonth - 1;
    tm.tm_mday = nDay;
    tm.tm_hour = nHour;
    tm.tm_min = nMin;
    tm.tm_sec = nSec;
    tm.tm_isdst = nDST;
    time_t t = mktime(&tm);
    // -1 is mktime's error value but also the last second before 1970 UTC, which falls in 1969 or
    // 1970 depending on the time zone. Only in other years does it prove a failure.
    if (t == time_t(-1) && !(nYear == 1969 || nYear == 1970))
        AfxThrowInvalidArgException();
    m_time = t;
}

// Unpacks the bit fields: date 0x5865 is 44, 3, 5, or 5 March 2024, and time 0x6C4F is 13:34:30.
// Seconds are stored halved, so they come out even.
CTime::CTime(WORD wDosDate, WORD wDosTime, int nDST)
    : CTime((wDosDate >> 9) + 1980, (wDosDate >> 5) & 0xF, wDosDate & 0x1F, wDosTime >> 11, (wDosTime >> 5) & 0x3F,
            (wDosTime & 0x1F) * 2, nDST)
{
}

CTime::CTime(const SYSTEMTIME& st, int nDST)
{
    // A year before 1900 gives time 0 instead of an exception; other field values are
    // range-checked by the constructor called below.
    if (st.wYear < 1900)
        m_time = 0;
    else
        *this = CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST);
}

CTime::CTime(const FILETIME& ft, int)
{
    ULONGLONG v = (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // The quotient is made signed before the subtraction, so a date before 1970 gives a negative
    // count.
    m_time = LONGLONG(v / 10000000ULL) - kFileTimeToUnix;
}

int CTime::GetYear() const { return Local(m_time).tm_year + 1900; }
int CTime::GetMonth() const { return Local(m_time).tm_mon + 1; }
int CTime::GetDay() const { return Local(m_time).tm_mday; }
int CTime::GetHour() const { return Local(m_time).tm_hour; }
int CTime::GetMinute() const { return Local(m_time).tm_min; }
int CTime::GetSecond() const { return Local(m_time).tm_sec; }
// tm_wday runs from 0 for Sunday, so the result is 1..7.
int CTime::GetDayOfWeek() const { return Local(m_time).tm_wday + 1; }

BOOL CTime::GetAsSystemTime(SYSTEMTIME& st) const noexcept
{
    std::tm tm{};
    time_t tt = time_t(m_time);
    // localtime_r is called directly because Local throws, which a noexcept method must not let
    // out. On FALSE, st is left untouched.
    if (!localtime_r(&tt, &tm) || tm.tm_year + 1900 > 0xFFFF || tm.tm_year + 1900 < 1601)
        return FALSE;
    st.wYear = WORD(tm.tm_year + 1900);
    st.wMonth = WORD(tm.tm_mon + 1);
    st.wDayOfWeek = WORD(tm.tm_wday);
    st.wDay = WORD(tm.tm_mday);
    st.wHour = WORD(tm.tm_hour);
    st.wMinute = WORD(tm.tm_min);
    st.wSecond = WORD(tm.tm_sec);
    st.wMilliseconds = 0;
    return TRUE;
}

CString CTime::Format(LPCTSTR pszFormat) const
{
    std::u16string s = qvmfc::FormatTm(pszFormat, Local(m_time));
    return CString(std::u16string_view(s));
}

CString CTime::FormatGmt(LPCTSTR pszFormat) const
{
    std::u16string s = qvmfc::FormatTm(pszFormat, Gmt(m_time));
    return CString(std::u16string_view(s));
}

CArchive& CTime::Serialize64(CArchive& ar)
{
    if (ar.IsStoring())
        ar << LONGLONG(m_time);
    else
        ar >> m_time;
    return ar;
}

// Writes the same 64-bit value as Serialize64, so data stored by one can be loaded by the other.
CArchive& AFXAPI operator<<(CArchive& ar, CTime time) { return ar << LONGLONG(time.m_time); }

CArchive& AFXAPI operator>>(CArchive& ar, CTime& time) { return ar >> time.m_time; }

CArchive& AFXAPI operator<<(CArchive& ar, CTimeSpan span) { return ar << LONGLONG(span.m_timeSpan); }

CArchive& AFXAPI operator>>(CArchive& ar, CTimeSpan& span) { return ar >> span.m_timeSpan; }

// Formats 1 day, 2 hours, 3 minutes and 4 seconds with "%D %H:%M:%S" as "1 02:03:04".
std::u16string qvmfc::FormatSpan(const char16_t* fmt, long long days, int hours, int minutes, int seconds)
{
    std::u16string out;
    for (const char16_t* p = fmt; *p; ++p) {
        if (*p != u'%' || !p[1]) {
            out += *p;
            continue;
        }
        ++p;
        CString piece;
        switch (*p) {
        case u'D':
            piece.Format(u"%I64d", days);
            break;
        case u'H':
            piece.Format(u"%02d", hours);
            break;
        case u'M':
            piece.Format(u"%02d", minutes);
            break;
        case u'S':
            piece.Format(u"%02d", seconds);
            break;
        // Any other character stands for itself without the '%', which also turns "%%" into "%".
        default:
            piece = *p;
            break;
        }
        out += piece.GetString();
    }
    return out;
}
