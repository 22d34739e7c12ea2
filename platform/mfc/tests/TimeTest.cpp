/*
 * Checks the OLE date class against its double representation, its parser, its formatter and its
 * archive form, and CTime against fixed UTC instants. Tables drive the conversion and parsing
 * tests, and each date of the first table is also composed back from its fields.
 */
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfc/OleDateTime.h"
#include "platform/mfc/Time.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(COleDateTime, EpochAndNegativeDates)
{
    struct Case {
        // The whole part of dt counts days from 30 December 1899 and the size of the fraction is
        // the time of day, also below zero. So -1.25 is one day back, the 29th, at 0.25 of a day,
        // 06:00, not 18:00 on the 28th.
        double dt;
        int y, mo, d, h, mi, s;
    };
    const Case cases[] = {
        {0.0, 1899, 12, 30, 0, 0, 0},     {1.0, 1899, 12, 31, 0, 0, 0},      {2.5, 1900, 1, 1, 12, 0, 0},
        {-1.0, 1899, 12, 29, 0, 0, 0},    {-1.25, 1899, 12, 29, 6, 0, 0},    {-0.5, 1899, 12, 30, 12, 0, 0},
        {36526.0, 2000, 1, 1, 0, 0, 0},   {45000.75, 2023, 3, 15, 18, 0, 0}, {-657434.0, 100, 1, 1, 0, 0, 0},
        {2958465.0, 9999, 12, 31, 0, 0, 0}, {1.0 / 86400 * 3661, 1899, 12, 30, 1, 1, 1},
    };
    for (const Case& c : cases) {
        COleDateTime t(c.dt);
        ASSERT_EQ(t.GetStatus(), COleDateTime::valid) << c.dt;
        EXPECT_EQ(t.GetYear(), c.y) << c.dt;
        EXPECT_EQ(t.GetMonth(), c.mo) << c.dt;
        EXPECT_EQ(t.GetDay(), c.d) << c.dt;
        EXPECT_EQ(t.GetHour(), c.h) << c.dt;
        EXPECT_EQ(t.GetMinute(), c.mi) << c.dt;
        EXPECT_EQ(t.GetSecond(), c.s) << c.dt;
        COleDateTime back(c.y, c.mo, c.d, c.h, c.mi, c.s);
        // -0.5 and 0.5 are the same moment; the composed form is the positive one.
        EXPECT_NEAR(double(back), c.dt == -0.5 ? 0.5 : c.dt, 1e-9) << c.dt;
    }
    // Days of the week count from Sunday as 1.
    EXPECT_EQ(COleDateTime(2023, 3, 15, 0, 0, 0).GetDayOfWeek(), 4); // a Wednesday
    EXPECT_EQ(COleDateTime(2024, 12, 31, 0, 0, 0).GetDayOfYear(), 366);
}

TEST(COleDateTime, InvalidFieldsAndRange)
{
    COleDateTime t;
    EXPECT_EQ(t.SetDateTime(2023, 2, 29, 0, 0, 0), 1);
    EXPECT_EQ(t.GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(t.GetYear(), AFX_OLE_DATETIME_ERROR);
    EXPECT_EQ(t.Format(), u"Invalid DateTime");
    // The last valid day, 31 December 9999, is 2958465, so 3000000 is out of range.
    EXPECT_EQ(COleDateTime(3e6).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(t.SetDateTime(2024, 2, 29, 23, 59, 59), 0);
}

TEST(COleDateTime, ArithmeticAcrossTheEpoch)
{
    COleDateTime t(1899, 12, 30, 6, 0, 0);
    COleDateTime earlier = t - COleDateTimeSpan(1, 0, 0, 0);
    // 30 December 06:00 is 0.25. One day less is the 29th at 06:00, written -1.25 and not -0.75.
    EXPECT_DOUBLE_EQ(double(earlier), -1.25);
    EXPECT_EQ(earlier.GetDay(), 29);
    COleDateTimeSpan span = t - earlier;
    // The raw values differ by 1.5, yet the span is one day: subtraction must work on moments, not
    // on the stored doubles.
    EXPECT_DOUBLE_EQ(span.GetTotalDays(), 1.0);
    EXPECT_TRUE(earlier < t);
    COleDateTime minutes(0.0);
    minutes += COleDateTimeSpan(90.0 / 1440.0);
    EXPECT_EQ(minutes.GetHour(), 1);
    EXPECT_EQ(minutes.GetMinute(), 30);
    EXPECT_EQ(COleDateTimeSpan(1, 2, 3, 4).Format(u"%D %H:%M:%S"), u"1 02:03:04");
}

TEST(COleDateTime, ParseAndFormatAsEnUs)
{
    struct Case {
        const char16_t* text;
        // The flags keep only the date or only the time of the text. Formatting leaves out a time
        // of midnight, and leaves out the date when the text held only a time.
        DWORD flags;
        bool ok;
        const char16_t* formatted;
    };
    const Case cases[] = {
        {u"3/15/2023", 0, true, u"3/15/2023"},
        {u"3/15/2023 6:05:09 PM", 0, true, u"3/15/2023 6:05:09 PM"},
        {u"2023-03-15T18:05:09", 0, true, u"3/15/2023 6:05:09 PM"},
        {u"15 March 2023 12:00 AM", 0, true, u"3/15/2023"},
        {u"Wednesday, March 15, 2023", 0, true, u"3/15/2023"},
        {u"12:30", 0, true, u"12:30:00 PM"},
        {u"1/2/99", 0, true, u"1/2/1999"},
        {u"1/2/05", 0, true, u"1/2/2005"},
        {u"3/15/2023 6:05 PM", VAR_DATEVALUEONLY, true, u"3/15/2023"},
        {u"3/15/2023 6:05 PM", VAR_TIMEVALUEONLY, true, u"6:05:00 PM"},
        {u"2/30/2023", 0, false, u"Invalid DateTime"},
        {u"hello", 0, false, u"Invalid DateTime"},
        {u"", 0, false, u"Invalid DateTime"},
        {u"13:00 PM", 0, false, u"Invalid DateTime"},
    };
    for (const Case& c : cases) {
        COleDateTime t;
        EXPECT_EQ(t.ParseDateTime(c.text, c.flags), c.ok) << std::string(c.text, c.text + 0);
        EXPECT_EQ(t.Format(), c.formatted);
    }
    COleDateTime t(2023, 3, 5, 7, 8, 9);
    EXPECT_EQ(t.Format(u"%Y-%m-%d %H:%M:%S %#d %A %B"), u"2023-03-05 07:08:09 5 Sunday March");
}

TEST(COleDateTime, ArchivedAsStatusThenValue)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << COleDateTime(2.5);
    }
    // Four bytes of status and eight of the double. The inner block ends first, so the archive has
    // flushed its buffer.
    EXPECT_EQ(file.GetLength(), 12u);
    file.SeekToBegin();
    COleDateTime back;
    {
        CArchive ar(&file, CArchive::load);
        ar >> back;
    }
    EXPECT_EQ(double(back), 2.5);
    EXPECT_EQ(back.GetStatus(), COleDateTime::valid);
}

TEST(CTime, LocalFieldsAndFormat)
{
    // CTime fields are local time, so the zone is fixed before any time_t is compared.
    setenv("TZ", "UTC", 1);
    tzset();
    CTime t(2001, 2, 3, 4, 5, 6);
    EXPECT_EQ(t.GetTime(), 981173106);
    EXPECT_EQ(t.GetYear(), 2001);
    EXPECT_EQ(t.GetDayOfWeek(), 7); // a Saturday
    EXPECT_EQ(t.Format(u"%#a, %d %b %Y %H:%M:%S"), u"Sat, 03 Feb 2001 04:05:06");
    CTimeSpan span = CTime(2001, 2, 4, 5, 6, 7) - t;
    EXPECT_EQ(span.GetDays(), 1);
    EXPECT_EQ(span.GetHours(), 1);
    EXPECT_EQ(span.Format(u"%D:%H:%M:%S"), u"1:01:01:01");
    // The low half comes first in FILETIME.
    FILETIME ft{0xC89DC000, 0x01C07385}; // 1 January 2001 00:00 UTC
    EXPECT_EQ(CTime(ft).GetTime(), 978307200);
    EXPECT_THROW(
        {
            try {
                CTime bad(2001, 13, 1, 0, 0, 0);
            } catch (CException* e) {
                // MFC exceptions are thrown as pointers; this frees the object and throws an int
                // that EXPECT_THROW can match.
                e->Delete();
                throw 1;
            }
        },
        int);
}
