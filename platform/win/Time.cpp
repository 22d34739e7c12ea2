#include "platform/win/Time.h"

#include "platform/win/LastError.h"
#include "platform/win/WinError.h"
#include "platform/win/internal/FileSystem.h"

#include <ctime>

using namespace qvwin::detail;

namespace {

constexpr int64_t kTicksPerMs = 10000;
constexpr int64_t kTicksPerDay = 86400LL * 1000 * kTicksPerMs;
constexpr uint64_t kMaxFileTime = 0x7FFFFFFFFFFFFFFFull; // beyond it Windows refuses the conversion

// Days since 1601-01-01 of a civil date (proleptic Gregorian), and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468 + 134774; // 1970 -> 1601
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468 - 134774;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

bool IsLeap(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned DaysInMonth(unsigned y, unsigned m)
{
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

void SetFileTimeValue(FILETIME& ft, uint64_t v)
{
    ft.dwLowDateTime = static_cast<DWORD>(v & 0xFFFFFFFF);
    ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
}

// The current offset of local time from UTC, in 100 ns ticks.
int64_t CurrentLocalOffset()
{
    time_t now = ::time(nullptr);
    struct tm local;
    ::localtime_r(&now, &local);
    return static_cast<int64_t>(local.tm_gmtoff) * 1000 * kTicksPerMs;
}

FILETIME Now()
{
    timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return FileTimeFromUnix(ts.tv_sec, ts.tv_nsec);
}

} // namespace

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime)
{
    if (!lpFileTime || !lpSystemTime || FileTimeValue(*lpFileTime) > kMaxFileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const int64_t t = static_cast<int64_t>(FileTimeValue(*lpFileTime));
    const int64_t days = t / kTicksPerDay;
    int64_t rest = t % kTicksPerDay;
    int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    lpSystemTime->wYear = static_cast<WORD>(y);
    lpSystemTime->wMonth = static_cast<WORD>(m);
    lpSystemTime->wDay = static_cast<WORD>(d);
    lpSystemTime->wDayOfWeek = static_cast<WORD>((days + 1) % 7); // 1601-01-01 was a Monday
    lpSystemTime->wHour = static_cast<WORD>(rest / (3600000 * kTicksPerMs));
    rest %= 3600000 * kTicksPerMs;
    lpSystemTime->wMinute = static_cast<WORD>(rest / (60000 * kTicksPerMs));
    rest %= 60000 * kTicksPerMs;
    lpSystemTime->wSecond = static_cast<WORD>(rest / (1000 * kTicksPerMs));
    rest %= 1000 * kTicksPerMs;
    lpSystemTime->wMilliseconds = static_cast<WORD>(rest / kTicksPerMs);
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME lpFileTime)
{
    if (!st || !lpFileTime || st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 ||
        st->wDay < 1 || st->wDay > DaysInMonth(st->wYear, st->wMonth) || st->wHour > 23 || st->wMinute > 59 ||
        st->wSecond > 59 || st->wMilliseconds > 999) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int64_t days = DaysFromCivil(st->wYear, st->wMonth, st->wDay);
    int64_t t = days * kTicksPerDay +
                ((static_cast<int64_t>(st->wHour) * 60 + st->wMinute) * 60 + st->wSecond) * 1000 * kTicksPerMs +
                static_cast<int64_t>(st->wMilliseconds) * kTicksPerMs;
    SetFileTimeValue(*lpFileTime, static_cast<uint64_t>(t));
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime)
{
    if (!lpFileTime || !lpLocalFileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SetFileTimeValue(*lpLocalFileTime, FileTimeValue(*lpFileTime) + static_cast<uint64_t>(CurrentLocalOffset()));
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime)
{
    if (!lpFileTime || !lpLocalFileTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SetFileTimeValue(*lpFileTime, FileTimeValue(*lpLocalFileTime) - static_cast<uint64_t>(CurrentLocalOffset()));
    return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b)
{
    uint64_t x = FileTimeValue(*a), y = FileTimeValue(*b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

void GetSystemTimeAsFileTime(LPFILETIME ft)
{
    if (ft)
        *ft = Now();
}

void GetSystemTime(LPSYSTEMTIME st)
{
    FILETIME ft = Now();
    FileTimeToSystemTime(&ft, st);
}

void GetLocalTime(LPSYSTEMTIME st)
{
    timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    struct tm local;
    ::localtime_r(&ts.tv_sec, &local);
    FILETIME ft = FileTimeFromUnix(ts.tv_sec + local.tm_gmtoff, ts.tv_nsec);
    FileTimeToSystemTime(&ft, st);
}

ULONGLONG GetTickCount64()
{
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<ULONGLONG>(ts.tv_sec) * 1000 + static_cast<ULONGLONG>(ts.tv_nsec) / 1000000;
}

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount)
{
    if (!lpPerformanceCount)
        return FALSE;
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    lpPerformanceCount->QuadPart = static_cast<LONGLONG>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency)
{
    if (!lpFrequency)
        return FALSE;
    lpFrequency->QuadPart = 1000000000LL;
    return TRUE;
}
