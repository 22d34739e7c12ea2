#include "platform/win/Time.h"

#include "platform/win/LastError.h"
#include "platform/win/WinError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

ULONGLONG Value(const FILETIME& ft) { return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

FILETIME FromValue(ULONGLONG v) { return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)}; }

} // namespace

TEST(Time, SystemTimeAndFileTimeConvert)
{
    struct Case {
        SYSTEMTIME st;
        ULONGLONG ticks;
    } cases[] = {
        {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},                                     // a Monday
        {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ULL},           // the Unix epoch
        {{2000, 2, 2, 29, 12, 34, 56, 789}, 125963012967890000ULL},
        {{2024, 12, 2, 31, 23, 59, 59, 999}, 133801631999990000ULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.st.wYear);
        FILETIME ft;
        ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft));
        EXPECT_EQ(Value(ft), c.ticks);
        SYSTEMTIME back;
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        EXPECT_EQ(back.wYear, c.st.wYear);
        EXPECT_EQ(back.wMonth, c.st.wMonth);
        EXPECT_EQ(back.wDay, c.st.wDay);
        EXPECT_EQ(back.wHour, c.st.wHour);
        EXPECT_EQ(back.wMinute, c.st.wMinute);
        EXPECT_EQ(back.wSecond, c.st.wSecond);
        EXPECT_EQ(back.wMilliseconds, c.st.wMilliseconds);
    }
    SYSTEMTIME st;
    FILETIME ft = FromValue(0);
    FileTimeToSystemTime(&ft, &st);
    EXPECT_EQ(st.wDayOfWeek, 1); // Monday
    ft = FromValue(116444736000000000ULL);
    FileTimeToSystemTime(&ft, &st);
    EXPECT_EQ(st.wDayOfWeek, 4); // 1970-01-01, a Thursday
}

TEST(Time, RejectsInvalidFields)
{
    SYSTEMTIME bad[] = {
        {2023, 2, 0, 29, 0, 0, 0, 0}, {2023, 13, 0, 1, 0, 0, 0, 0}, {1600, 12, 0, 31, 0, 0, 0, 0},
        {2023, 1, 0, 1, 24, 0, 0, 0}, {2023, 1, 0, 1, 0, 0, 0, 1000},
    };
    for (const SYSTEMTIME& st : bad) {
        FILETIME ft;
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    FILETIME huge = {0xFFFFFFFFu, 0x80000000u};
    SYSTEMTIME st;
    EXPECT_FALSE(FileTimeToSystemTime(&huge, &st));
}

TEST(Time, LocalTimeAppliesTheCurrentOffset)
{
    const char* old = std::getenv("TZ");
    std::string saved = old ? old : "";
    ::setenv("TZ", "UTC-2", 1); // two hours east, no daylight saving
    ::tzset();
    FILETIME utc = FromValue(133801631999990000ULL), local, back;
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    EXPECT_EQ(Value(local) - Value(utc), 2ULL * 36000000000ULL);
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
    EXPECT_EQ(Value(back), Value(utc));

    SYSTEMTIME sys, loc;
    GetSystemTime(&sys);
    GetLocalTime(&loc);
    FILETIME a, b;
    SystemTimeToFileTime(&sys, &a);
    SystemTimeToFileTime(&loc, &b);
    LONGLONG diff = static_cast<LONGLONG>(Value(b) - Value(a));
    EXPECT_NEAR(static_cast<double>(diff), 2.0 * 36000000000.0, 50000000.0); // within 5 s
    if (old)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST(Time, CountersAndComparison)
{
    FILETIME a = FromValue(10), b = FromValue(20);
    EXPECT_EQ(CompareFileTime(&a, &b), -1);
    EXPECT_EQ(CompareFileTime(&b, &a), 1);
    EXPECT_EQ(CompareFileTime(&a, &a), 0);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    EXPECT_GT(Value(now), 133000000000000000ULL); // after 2022

    ULONGLONG t0 = GetTickCount64();
    LARGE_INTEGER c0, c1, f;
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    ASSERT_TRUE(QueryPerformanceCounter(&c0));
    struct timespec pause = {0, 20000000};
    nanosleep(&pause, nullptr);
    ASSERT_TRUE(QueryPerformanceCounter(&c1));
    EXPECT_GE(GetTickCount64() - t0, 19u);
    EXPECT_GE((c1.QuadPart - c0.QuadPart) * 1000 / f.QuadPart, 19);
    // The 32-bit count is the low half of the 64-bit one (read in that order; a loaded machine
    // may let some milliseconds pass between the reads).
    DWORD low = GetTickCount();
    ULONGLONG full = GetTickCount64();
    EXPECT_LT(static_cast<DWORD>(full) - low, 1000u);
}
