// Dates and times from Windows pictures in a locale's words.
#include "platform/win/DateFormat.h"

#include "platform/win/LastError.h"
#include "platform/win/WinError.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Saturday 17 January 2026, 12:30:05 and 00:05:09.
constexpr SYSTEMTIME kNoon = {2026, 1, 6, 17, 12, 30, 5, 0};
constexpr SYSTEMTIME kMidnight = {2026, 1, 6, 17, 0, 5, 9, 0};

std::u16string Date(LCID lcid, DWORD flags, const SYSTEMTIME& st, const char16_t* picture)
{
    char16_t out[100] = {};
    const int n = GetDateFormatW(lcid, flags, &st, picture, out, 100);
    return n > 0 ? std::u16string(out) : u"(failed)";
}

std::u16string Time(LCID lcid, const SYSTEMTIME& st, const char16_t* picture)
{
    char16_t out[100] = {};
    const int n = GetTimeFormatW(lcid, 0, &st, picture, out, 100);
    return n > 0 ? std::u16string(out) : u"(failed)";
}

TEST(DateFormat, PicturesInEnglish)
{
    struct Case {
        const char16_t* picture;
        const char16_t* expected;
    } cases[] = {
        {u"dddd, MMMM d, yyyy", u"Saturday, January 17, 2026"},
        {u"ddd dd MMM yy", u"Sat 17 Jan 26"},
        {u"M/d/y", u"1/17/26"},
        {u"'Day' d 'o''clock' MM", u"Day 17 o'clock 01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Date(1033, 0, kNoon, c.picture), c.expected);
    EXPECT_EQ(Time(1033, kNoon, u"hh:mm:ss tt"), u"12:30:05 PM");
    EXPECT_EQ(Time(1033, kMidnight, u"h:mm t"), u"12:05 A");
    EXPECT_EQ(Time(1033, kMidnight, u"HH'h'mm"), u"00h05");
}

TEST(DateFormat, JapaneseEraWithTheAlternativeCalendar)
{
    EXPECT_EQ(Date(1041, DATE_USE_ALT_CALENDAR, kNoon, u"ggy'\u5E74'M'\u6708'd'\u65E5'"),
              u"\u4EE4\u548C8\u5E741\u670817\u65E5");
    EXPECT_EQ(Date(1041, 0, kNoon, u"yyyy'\u5E74'M'\u6708'd'\u65E5' dddd"),
              u"2026\u5E741\u670817\u65E5 \u571F\u66DC\u65E5");
    // The era began on 1 May 2019: the last day of April is still Heisei 31.
    const SYSTEMTIME april = {2019, 4, 2, 30, 0, 0, 0, 0};
    EXPECT_EQ(Date(1041, DATE_USE_ALT_CALENDAR, april, u"ggyy"), u"\u5E73\u621031");
}

TEST(DateFormat, BufferSizesAndBadInput)
{
    EXPECT_EQ(GetDateFormatW(1033, 0, &kNoon, u"yyyy", nullptr, 0), 5);
    char16_t small[3];
    EXPECT_EQ(GetDateFormatW(1033, 0, &kNoon, u"yyyy", small, 3), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    const SYSTEMTIME bad = {2026, 13, 0, 1, 0, 0, 0, 0};
    char16_t out[20];
    EXPECT_EQ(GetDateFormatW(1033, 0, &bad, u"d", out, 20), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GetTimeFormatW(1033, 0, &kNoon, nullptr, out, 20), 0);
}

} // namespace
