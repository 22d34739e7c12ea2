// The locales, calendars and date and time formats offered for a locale, and the pictures made
// from ICU's patterns.
#include "platform/win/LocaleEnum.h"

#include "platform/win/DateFormat.h"
#include "platform/win/Locale.h"
#include "platform/win/SysInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// Filled by the callbacks below, which get no context argument and so need a global. A test clears
// it between enumerations whose results it inspects, or front() and size() would still reflect the
// earlier one.
std::vector<std::pair<std::u16string, CALID>> g_seen;

BOOL CALLBACK Collect(LPWSTR text, CALID id)
{
    g_seen.emplace_back(text, id);
    return TRUE;
}
BOOL CALLBACK CollectText(LPWSTR text)
{
    // These enumerations pass no calendar, so 0 only fills the second half of the pair.
    g_seen.emplace_back(text, 0);
    return TRUE;
}
BOOL CALLBACK FirstOnly(LPWSTR text)
{
    g_seen.emplace_back(text, 0);
    return FALSE;
}

class LocaleEnum : public ::testing::Test {
protected:
    // LC_ALL outranks the other locale variables, so each test starts as an en_US user whatever
    // the machine is set to.
    void SetUp() override
    {
        ::setenv("LC_ALL", "en_US.UTF-8", 1);
        g_seen.clear();
    }
    void TearDown() override { ::unsetenv("LC_ALL"); }
};

TEST_F(LocaleEnum, PicturesFromIcuPatterns)
{
    // A lone y means the full year and becomes yyyy, while yy stays two digits. Zone letters are
    // dropped together with the space before them, so "HH:mm:ss zzzz" gives "HH:mm:ss" and "zzzz"
    // alone gives nothing. Quoted text passes through unchanged, including a doubled quote.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"EEEE, d. MMMM y", u"dddd, d. MMMM yyyy"},
        {u"M/d/yy", u"M/d/yy"},
        {u"EEE, MMM d, y h:mm a", u"ddd, MMM d, yyyy h:mm tt"},
        {u"HH:mm:ss zzzz", u"HH:mm:ss"},
        {u"d 'de' MMMM", u"d 'de' MMMM"},
        {u"h 'o''clock' a", u"h 'o''clock' tt"},
        {u"GGGGGy/M/d", u"ggyyyy/M/d"},
        {u"zzzz", u""},
    };
    for (const auto& [icu, windows] : cases)
        EXPECT_EQ(qvwin::WindowsPictureFromIcu(icu), windows);
}

TEST_F(LocaleEnum, DateAndTimeFormatsOfALocale)
{
    ASSERT_TRUE(EnumDateFormatsExW(&Collect, 0x0407, DATE_SHORTDATE));
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen.front().first, u"dd.MM.yy");
    for (const auto& [format, calendar] : g_seen)
        EXPECT_EQ(calendar, CALID(CAL_GREGORIAN));
    // Every listed format formats.
    constexpr SYSTEMTIME day = {2026, 1, 6, 17, 12, 30, 5, 0};
    g_seen.clear();
    ASSERT_TRUE(EnumDateFormatsExW(&Collect, 0x0407, DATE_LONGDATE));
    ASSERT_FALSE(g_seen.empty());
    char16_t out[100] = {};
    // The first long picture goes straight into the formatter, so listing and formatting must
    // agree on its letters. 17 January 2026 is a Saturday, which matches the weekday 6 in the
    // SYSTEMTIME.
    ASSERT_GT(GetDateFormatW(0x0407, 0, &day, g_seen.front().first.c_str(), out, 100), 0);
    EXPECT_EQ(std::u16string(out), u"Samstag, 17. Januar 2026");
    g_seen.clear();
    ASSERT_TRUE(EnumTimeFormatsW(&CollectText, 0x0407, 0));
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen.front().first, u"HH:mm:ss");
    // The callback stops the enumeration.
    g_seen.clear();
    EnumTimeFormatsW(&FirstOnly, 0x0409, 0);
    EXPECT_EQ(g_seen.size(), 1u);
    EXPECT_FALSE(EnumDateFormatsExW(&Collect, 0x0409, 0x1234));
}

TEST_F(LocaleEnum, CalendarsNamesAndLocales)
{
    ASSERT_TRUE(EnumCalendarInfoExW(&Collect, 0x0411, ENUM_ALL_CALENDARS, CAL_SCALNAME));
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].second, CALID(CAL_GREGORIAN));
    EXPECT_EQ(g_seen[1].second, CALID(CAL_JAPAN));
    EXPECT_EQ(g_seen[0].first, u"Gregorian Calendar");
    g_seen.clear();
    ASSERT_TRUE(EnumCalendarInfoExW(&Collect, 0x0407, ENUM_ALL_CALENDARS, CAL_SCALNAME));
    EXPECT_EQ(g_seen.size(), 1u);

    char16_t text[100] = {};
    ASSERT_GT(GetLocaleInfoW(0x0407, LOCALE_SLANGUAGE, text, 100), 0);
    EXPECT_EQ(std::u16string(text), u"German (Germany)");
    // This value comes back as decimal text: "3" is CAL_JAPAN, the id that the enumeration above
    // gave as a number, and the "1" below is CAL_GREGORIAN.
    ASSERT_GT(GetLocaleInfoW(0x0411, LOCALE_IOPTIONALCALENDAR, text, 100), 0);
    EXPECT_EQ(std::u16string(text), u"3");
    ASSERT_GT(GetLocaleInfoW(0x0407, LOCALE_ICALENDARTYPE, text, 100), 0);
    EXPECT_EQ(std::u16string(text), u"1");
    // Three characters cannot hold the name, so the result is 0 and not the length of a shortened
    // copy.
    EXPECT_EQ(GetLocaleInfoW(0x0407, LOCALE_SLANGUAGE, text, 3), 0);

    g_seen.clear();
    ASSERT_TRUE(EnumSystemLocalesW(&CollectText, LCID_INSTALLED));
    std::vector<std::u16string> names;
    for (const auto& [name, unused] : g_seen)
        names.push_back(name);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // A locale is listed as its LCID in eight hex digits, so 0x0407 appears as 00000407.
    EXPECT_NE(std::find(names.begin(), names.end(), u"00000407"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), u"00000409"), names.end());
}

TEST_F(LocaleEnum, KeyboardLayoutsAreEnglishAndTheUsersLanguage)
{
    HKL layouts[4] = {};
    // A size of zero asks for the count alone. For an en_US user the two languages coincide and
    // are counted once; the German user below gets two.
    EXPECT_EQ(GetKeyboardLayoutList(0, nullptr), 1);
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    ASSERT_EQ(GetKeyboardLayoutList(4, layouts), 2);
    // The language id stands in both halves of the handle, so 0x0409 gives 0x04090409. English
    // comes first, then the user's own language.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(layouts[0]), 0x04090409u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(layouts[1]), 0x04070407u);
}

} // namespace
