#include "apps/qvcalc/exchange/legacy/IsoDateTime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string Show(const IsoDateTime& v)
{
    const SYSTEMTIME& t = v.time;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d w%d z%d %02d:%02d", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond, t.wMilliseconds, t.wDayOfWeek, v.zoneSign, v.zoneHours,
                  v.zoneMinutes);
    return buf;
}

} // namespace

TEST(IsoDateTime, ParsesTheFormsOfTheFormat)
{
    struct Case {
        const char16_t* text;
        bool ok;
        const char* read;
    } cases[] = {
        {u"2010", true, "2010-00-00 00:00:00.000 w0 z0 00:00"},
        {u"2010-05", true, "2010-05-00 00:00:00.000 w0 z0 00:00"},
        {u"2010-05-17", true, "2010-05-17 00:00:00.000 w0 z0 00:00"},
        {u"2010-5-17", false, "2010-00-00 00:00:00.000 w0 z0 00:00"},
        {u"2010-05-17T10:30", false, "2010-05-17 10:30:00.000 w0 z0 00:00"},
        {u"2010-05-17T10:30Z", true, "2010-05-17 10:30:00.000 w0 z0 00:00"},
        {u" 2010 - 05 - 17 T 10 : 30 : 15 + 02 : 00 ", true, "2010-05-17 10:30:15.000 w0 z-1 02:00"},
        {u"2010-05-17T10:30:15-05:30", true, "2010-05-17 10:30:15.000 w0 z1 05:30"},
        {u"2010-05-17T10:30:15.5Z", false, "2010-05-17 10:30:15.500 w0 z0 00:00"},
        {u"2010-05-17T10:30:15.1234567", false, "2010-05-17 10:30:15.123 w0 z0 00:00"},
        {u"2010-05-17T10:30:15+02:00x", false, "2010-05-17 10:30:15.000 w0 z-1 02:00"},
        {u"2010-05-17T10:30*", false, "2010-05-17 10:30:00.000 w0 z0 00:00"},
        {u"", false, "0000-00-00 00:00:00.000 w0 z0 00:00"},
    };
    for (const Case& c : cases) {
        IsoDateTime v;
        EXPECT_EQ(ParseIsoDateTime(c.text, v), c.ok) << Show(v);
        EXPECT_EQ(Show(v), c.read);
    }
}

TEST(IsoDateTime, TheZoneMovesTheTime)
{
    struct Case {
        const char16_t* text;
        bool ok;
        const char* applied;
    } cases[] = {
        {u"2010-05-17T10:30:15+02:00", true, "2010-05-17 08:30:15.000 w1 z-1 02:00"},
        {u"2010-05-17T23:30:00-02:00", true, "2010-05-18 01:30:00.000 w2 z1 02:00"},
        {u"2000-03-01T01:00:00+01:30", true, "2000-02-29 23:30:00.000 w2 z-1 01:30"},
        {u"2010-05-17T10:30Z", true, "2010-05-17 10:30:00.000 w0 z0 00:00"},
        {u"1899-12-31T10:30+01:00", false, "1899-12-31 10:30:00.000 w0 z-1 01:00"},
        {u"2010-13-01T10:30+01:00", false, "2010-13-01 10:30:00.000 w0 z-1 01:00"},
    };
    for (const Case& c : cases) {
        IsoDateTime v;
        ASSERT_TRUE(ParseIsoDateTime(c.text, v));
        EXPECT_EQ(ApplyIsoZone(v), c.ok);
        EXPECT_EQ(Show(v), c.applied);
    }
}
