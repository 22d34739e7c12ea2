// CTime (seconds since 1970 UTC, shown in local time) and CTimeSpan (seconds).
#pragma once

#include "platform/mfc/CString.h"

// Signed, so times before 1970 are negative counts, and 64 bits wide, so dates after 2038 fit.
typedef LONGLONG __time64_t;

// A signed length of time held as one count of seconds. The GetTotal methods give the whole length
// in one unit; GetHours, GetMinutes and GetSeconds give what remains after the next larger unit.
class CTimeSpan {
public:
    CTimeSpan() noexcept = default;
    // Not explicit, so a plain number of seconds can be used where a span is expected.
    CTimeSpan(LONGLONG time) noexcept : m_timeSpan(time) {}
    // The parts are widened before multiplying, so large day counts do not overflow int. 1, 2, 3,
    // 4 gives 4 + 60 * (3 + 60 * (2 + 24)) = 93784. Parts are not range-checked: 90 minutes is
    // accepted.
    CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept
        : m_timeSpan(nSecs + 60 * (LONGLONG(nMins) + 60 * (LONGLONG(nHours) + 24 * LONGLONG(lDays))))
    {
    }

    // Division truncates toward zero, so the parts of a negative span are negative or zero: -90
    // seconds gives -1 minute and -30 seconds.
    LONGLONG GetDays() const noexcept { return m_timeSpan / (24 * 3600); }
    LONGLONG GetTotalHours() const noexcept { return m_timeSpan / 3600; }
    // For 93784 seconds this is 26 total hours less 1 * 24, or 2.
    LONG GetHours() const noexcept { return LONG(GetTotalHours() - GetDays() * 24); }
    LONGLONG GetTotalMinutes() const noexcept { return m_timeSpan / 60; }
    LONG GetMinutes() const noexcept { return LONG(GetTotalMinutes() - GetTotalHours() * 60); }
    LONGLONG GetTotalSeconds() const noexcept { return m_timeSpan; }
    LONG GetSeconds() const noexcept { return LONG(GetTotalSeconds() - GetTotalMinutes() * 60); }
    LONGLONG GetTimeSpan() const noexcept { return m_timeSpan; }

    // %D days, %H hours (0-23), %M minutes, %S seconds, %% a percent sign.
    CString Format(LPCTSTR pszFormat) const;

    CTimeSpan operator+(CTimeSpan span) const noexcept { return CTimeSpan(m_timeSpan + span.m_timeSpan); }
    CTimeSpan operator-(CTimeSpan span) const noexcept { return CTimeSpan(m_timeSpan - span.m_timeSpan); }
    CTimeSpan& operator+=(CTimeSpan span) noexcept
    {
        m_timeSpan += span.m_timeSpan;
        return *this;
    }
    CTimeSpan& operator-=(CTimeSpan span) noexcept
    {
        m_timeSpan -= span.m_timeSpan;
        return *this;
    }
    auto operator<=>(const CTimeSpan&) const noexcept = default;
    bool operator==(const CTimeSpan&) const noexcept = default;

    friend CArchive& AFXAPI operator<<(CArchive& ar, CTimeSpan span);
    friend CArchive& AFXAPI operator>>(CArchive& ar, CTimeSpan& span);

private:
    LONGLONG m_timeSpan = 0;
};

// A point in time stored as UTC seconds; the time zone matters only when calendar fields are read
// or supplied. Arithmetic works on the seconds, so adding one day adds exactly 86400 and the local
// hour can shift across a daylight-saving change.
class CTime {
public:
    static CTime GetCurrentTime() noexcept;
    static BOOL IsValidFILETIME(const FILETIME& ft) noexcept;

    CTime() noexcept = default;
    CTime(__time64_t time) noexcept : m_time(time) {}
    // Local time; nDST < 0 lets the C library decide. Values out of range throw
    // CInvalidArgException.
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
    CTime(WORD wDosDate, WORD wDosTime, int nDST = -1);
    CTime(const SYSTEMTIME& st, int nDST = -1); // local time
    // Fractions of a second are dropped, and nDST has no effect.
    CTime(const FILETIME& ft, int nDST = -1);   // UTC

    __time64_t GetTime() const noexcept { return m_time; }
    // Each getter converts m_time anew and throws CInvalidArgException if that fails;
    // GetAsSystemTime obtains all the fields with one conversion.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const; // 1 = Sunday
    // FALSE for a time that cannot be shown.
    BOOL GetAsSystemTime(SYSTEMTIME& st) const noexcept;

    // strftime conventions, with '#' after '%' dropping leading zeros; local or UTC.
    CString Format(LPCTSTR pszFormat) const;
    CString FormatGmt(LPCTSTR pszFormat) const;

    // Negative when the right-hand time is the later one.
    CTimeSpan operator-(CTime time) const noexcept { return CTimeSpan(m_time - time.m_time); }
    CTime operator-(CTimeSpan span) const noexcept { return CTime(m_time - span.GetTimeSpan()); }
    CTime operator+(CTimeSpan span) const noexcept { return CTime(m_time + span.GetTimeSpan()); }
    CTime& operator+=(CTimeSpan span) noexcept
    {
        m_time += span.GetTimeSpan();
        return *this;
    }
    CTime& operator-=(CTimeSpan span) noexcept
    {
        m_time -= span.GetTimeSpan();
        return *this;
    }
    auto operator<=>(const CTime&) const noexcept = default;
    bool operator==(const CTime&) const noexcept = default;

    // As a 64-bit count of seconds.
    CArchive& Serialize64(CArchive& ar);
    friend CArchive& AFXAPI operator<<(CArchive& ar, CTime time);
    friend CArchive& AFXAPI operator>>(CArchive& ar, CTime& time);

private:
    // The default 0 is a real time, midnight UTC on 1 January 1970, not a mark for "unset".
    __time64_t m_time = 0;
};
