#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <string>

// A process that loads the platform classes wide characters as Windows does, by Unicode, and
// keeps the "C" rules for everything else.
TEST(CTypeLocale, WideClassesFollowUnicodeFromTheStart)
{
    EXPECT_TRUE(std::iswpunct(u'\uFF0C'));  // fullwidth comma
    EXPECT_TRUE(std::iswpunct(u'\u00AB'));  // left guillemet
    EXPECT_TRUE(std::iswalpha(u'\u00E9'));
    EXPECT_TRUE(std::iswalpha(u'\u0416'));
    EXPECT_TRUE(std::iswspace(u'\u3000'));  // ideographic space
    EXPECT_EQ(std::towupper(u'\u00E9'), static_cast<wint_t>(u'\u00C9'));
    EXPECT_EQ(std::towlower(u'\u0391'), static_cast<wint_t>(u'\u03B1'));
    EXPECT_FALSE(std::iswalpha(u'1'));
    EXPECT_FALSE(std::iswpunct(u'a'));

    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_STREQ(std::setlocale(LC_COLLATE, nullptr), "C");
    EXPECT_STREQ(std::setlocale(LC_TIME, nullptr), "C");
    char number[16];
    std::snprintf(number, sizeof number, "%.2f", 1234.5);
    EXPECT_STREQ(number, "1234.50");
}
