// COleDateTime (an OLE DATE: days since 30 December 1899, the fraction the time of day; before
// that day the integer part counts back and the fraction still runs forward) and
// COleDateTimeSpan (days as a double). Valid years are 100 to 9999.
#pragma once

#include "platform/mfc/CString.h"

typedef double DATE;
typedef LONGLONG __time64_t;

#ifndef VAR_TIMEVALUEONLY
#define VAR_TIMEVALUEONLY ((DWORD)0x00000001)
#define VAR_DATEVALUEONLY ((DWORD)0x00000002)
#endif
#define AFX_OLE_DATETIME_ERROR (-1)

class COleDateTimeSpan {
public:
    enum DateTimeSpanStatus { error = -1, valid = 0, invalid = 1, null = 2 };

    COleDateTimeSpan() noexcept = default;
    COleDateTimeSpan(double dblSpanSrc) noexcept : m_span(dblSpanSrc) {}
    COleDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept { SetDateTimeSpan(lDays, nHours, nMins, nSecs); }

    void SetStatus(DateTimeSpanStatus status) noexcept { m_status = status; }
    DateTimeSpanStatus GetStatus() const noexcept { return m_status; }
    void SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) noexcept;

    double GetTotalDays() const noexcept { return m_span; }
    double GetTotalHours() const noexcept;
    double GetTotalMinutes() const noexcept;
    double GetTotalSeconds() const noexcept;
    LONG GetDays() const noexcept { return LONG(m_span); }
    LONG GetHours() const noexcept;
    LONG GetMinutes() const noexcept;
    LONG GetSeconds() const noexcept;
    operator double() const noexcept { return m_span; }

    // %D days, %H hours, %M minutes, %S seconds, %% a percent sign.
    CString Format(LPCTSTR pFormat) const;

    COleDateTimeSpan operator+(const COleDateTimeSpan& s) const noexcept;
    COleDateTimeSpan operator-(const COleDateTimeSpan& s) const noexcept;
    COleDateTimeSpan& operator+=(const COleDateTimeSpan& s) noexcept { return *this = *this + s; }
    COleDateTimeSpan& operator-=(const COleDateTimeSpan& s) noexcept { return *this = *this - s; }
    COleDateTimeSpan operator-() const noexcept { return COleDateTimeSpan(-m_span); }
    bool operator==(const COleDateTimeSpan& s) const noexcept { return m_status == s.m_status && m_span == s.m_span; }
    bool operator!=(const COleDateTimeSpan& s) const noexcept { return !(*this == s); }
    bool operator<(const COleDateTimeSpan& s) const noexcept { return m_span < s.m_span; }
    bool operator>(const COleDateTimeSpan& s) const noexcept { return m_span > s.m_span; }
    bool operator<=(const COleDateTimeSpan& s) const noexcept { return m_span <= s.m_span; }
    bool operator>=(const COleDateTimeSpan& s) const noexcept { return m_span >= s.m_span; }

    double m_span = 0;
    DateTimeSpanStatus m_status = valid;
};

class COleDateTime {
public:
    enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

    static COleDateTime GetCurrentTime();

    COleDateTime() noexcept = default;
    COleDateTime(DATE dtSrc) noexcept : m_dt(dtSrc) { CheckRange(); }
    COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) noexcept
    {
        SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
    }
    COleDateTime(const SYSTEMTIME& st) noexcept;
    COleDateTime(const FILETIME& ft) noexcept; // UTC, taken as it is
    COleDateTime(__time64_t timeSrc) noexcept;   // a time_t, shown in local time

    DateTimeStatus GetStatus() const noexcept { return m_status; }
    void SetStatus(DateTimeStatus status) noexcept { m_status = status; }
    operator DATE() const noexcept { return m_dt; }

    // 0 on success; 1 (and the status invalid) for out-of-range fields.
    int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) noexcept;
    int SetDate(int nYear, int nMonth, int nDay) noexcept { return SetDateTime(nYear, nMonth, nDay, 0, 0, 0); }
    int SetTime(int nHour, int nMin, int nSec) noexcept { return SetDateTime(1899, 12, 30, nHour, nMin, nSec); }

    // AFX_OLE_DATETIME_ERROR (-1) unless the status is valid.
    int GetYear() const noexcept;
    int GetMonth() const noexcept;
    int GetDay() const noexcept;
    int GetHour() const noexcept;
    int GetMinute() const noexcept;
    int GetSecond() const noexcept;
    int GetDayOfWeek() const noexcept; // 1 = Sunday
    int GetDayOfYear() const noexcept; // 1 = 1 January
    bool GetAsSystemTime(SYSTEMTIME& st) const noexcept;

    // Dates and times as en-US writes them: "M/D/YYYY", "YYYY-MM-DD", "D Month YYYY",
    // "Month D, YYYY", each with an optional time "H:MM[:SS] [AM|PM]"; a time alone is on
    // 30 December 1899. FALSE (status invalid) for text that is not a date.
    bool ParseDateTime(LPCTSTR lpszDate, DWORD dwFlags = 0, LCID lcid = 0x0400 /* LANG_USER_DEFAULT */) noexcept;
    // "M/D/YYYY h:mm:ss AM", leaving out a midnight time and the date of day 0; "Invalid
    // DateTime" for an invalid value and "" for a null one.
    CString Format(DWORD dwFlags = 0, LCID lcid = 0x0400 /* LANG_USER_DEFAULT */) const;
    // strftime conventions, with '#' after '%' dropping leading zeros.
    CString Format(LPCTSTR lpszFormat) const;

    COleDateTime operator+(const COleDateTimeSpan& span) const noexcept;
    COleDateTime operator-(const COleDateTimeSpan& span) const noexcept;
    COleDateTime& operator+=(const COleDateTimeSpan& span) noexcept { return *this = *this + span; }
    COleDateTime& operator-=(const COleDateTimeSpan& span) noexcept { return *this = *this - span; }
    COleDateTimeSpan operator-(const COleDateTime& date) const noexcept;

    bool operator==(const COleDateTime& d) const noexcept { return m_status == d.m_status && m_dt == d.m_dt; }
    bool operator!=(const COleDateTime& d) const noexcept { return !(*this == d); }
    bool operator<(const COleDateTime& d) const noexcept;
    bool operator>(const COleDateTime& d) const noexcept { return d < *this; }
    bool operator<=(const COleDateTime& d) const noexcept { return !(d < *this); }
    bool operator>=(const COleDateTime& d) const noexcept { return !(*this < d); }

    DATE m_dt = 0;
    DateTimeStatus m_status = valid;

private:
    void CheckRange() noexcept;
};

// Status then value, as MFC stores them.
CArchive& AFXAPI operator<<(CArchive& ar, const COleDateTime& dateSrc);
CArchive& AFXAPI operator>>(CArchive& ar, COleDateTime& dateSrc);
CArchive& AFXAPI operator<<(CArchive& ar, const COleDateTimeSpan& spanSrc);
CArchive& AFXAPI operator>>(CArchive& ar, COleDateTimeSpan& spanSrc);
