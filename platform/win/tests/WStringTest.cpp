#include "platform/win/WString.h"

#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <string>

TEST(WString, CaseRulesFollowWindowsInTheLatinRanges)
{
    struct Case {
        char16_t lower, upper;
    } pairs[] = {{u'a', u'A'},         {u'z', u'Z'},         {u'\u00E0', u'\u00C0'}, {u'\u00FE', u'\u00DE'},
                 {u'\u00FF', u'\u0178'}, {u'\u0101', u'\u0100'}, {u'\u0133', u'\u0132'}, {u'\u013A', u'\u0139'},
                 {u'\u0148', u'\u0147'}, {u'\u0177', u'\u0176'}, {u'\u017E', u'\u017D'}, {u'\u0151', u'\u0150'},
                 {u'\u03B1', u'\u0391'}, {u'\u0436', u'\u0416'}};
    for (const Case& c : pairs) {
        SCOPED_TRACE(static_cast<int>(c.lower));
        EXPECT_EQ(qvwin::ToUpper(c.lower), c.upper);
        EXPECT_EQ(qvwin::ToLower(c.upper), c.lower);
        EXPECT_TRUE(IsCharLowerW(c.lower));
        EXPECT_TRUE(IsCharUpperW(c.upper));
    }
    // These keep their case: sign characters, the sharp s, micro, the Turkish i's, long s.
    for (char16_t same : {u'\u00D7', u'\u00F7', u'\u00DF', u'\u00B5', u'\u0130', u'\u0131', u'\u017F', u'1', u'_'}) {
        SCOPED_TRACE(static_cast<int>(same));
        EXPECT_EQ(qvwin::ToUpper(same), same);
        EXPECT_EQ(qvwin::ToLower(same), same);
    }
}

TEST(WString, CharUpperTakesAStringOrOneCharacterInThePointer)
{
    WCHAR text[] = u"straße über";
    EXPECT_EQ(CharUpperW(text), text);
    EXPECT_EQ(std::u16string(text), u"STRAßE ÜBER");
    EXPECT_EQ(std::u16string(CharLowerW(text)), u"straße über");
    LPWSTR one = CharUpperW(reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(u'\u00E9')));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(one), static_cast<uintptr_t>(u'\u00C9'));
    WCHAR buf[] = u"abcd";
    EXPECT_EQ(CharUpperBuffW(buf, 2), 2u);
    EXPECT_EQ(std::u16string(buf), u"ABcd");
    EXPECT_EQ(CharLowerBuffW(buf, 4), 4u);
    EXPECT_EQ(std::u16string(buf), u"abcd");
}

TEST(WString, Classification)
{
    EXPECT_TRUE(IsCharAlphaW(u'x'));
    EXPECT_TRUE(IsCharAlphaW(u'\u0416'));
    EXPECT_FALSE(IsCharAlphaW(u'5'));
    EXPECT_TRUE(IsCharAlphaNumericW(u'5'));
    EXPECT_FALSE(IsCharAlphaNumericW(u'-'));
    EXPECT_TRUE(IsCharLowerW(u'\u00DF'));
    EXPECT_FALSE(IsCharUpperW(u'1'));
}

TEST(WString, PunctuationByTheUnicodeTablesInAnyLocale)
{
    // The C library's own test knows only ASCII in the "C" locale; Windows answers by Unicode.
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C");
    struct Case {
        char16_t ch;
        bool punct;
    } cases[] = {{u',', true},      {u'\uFF0C', true}, {u'\uFF1A', true}, {u'\u3001', true}, {u'\u00BF', true},
                 {u'a', false},     {u'\u4E2D', false}, {u' ', false},     {u'\u0416', false}, {char16_t(0xD800), false}};
    for (const Case& c : cases)
        EXPECT_EQ(qvwin::IsPunct(c.ch), c.punct) << std::hex << int(c.ch);
    std::setlocale(LC_CTYPE, before.c_str());
}

TEST(WString, CopyCompareAndConcatenate)
{
    WCHAR buf[16];
    EXPECT_EQ(lstrlenW(nullptr), 0);
    EXPECT_EQ(lstrlenA("abc"), 3);
    lstrcpyW(buf, u"abc");
    lstrcatW(buf, u"def");
    EXPECT_EQ(std::u16string(buf), u"abcdef");
    EXPECT_EQ(lstrlenW(buf), 6);
    lstrcpynW(buf, u"123456", 4);
    EXPECT_EQ(std::u16string(buf), u"123");

    struct Case {
        const char16_t *a, *b;
        int exact, folded;
    } cases[] = {{u"abc", u"abc", 0, 0},  {u"abc", u"ABC", 1, 0},   {u"a", u"b", -1, -1},
                 {u"ab", u"abc", -1, -1}, {u"Ärger", u"ärger", -1, 0}, {u"a_", u"aB", 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(qvwin::ToUtf8(c.a) + " vs " + qvwin::ToUtf8(c.b));
        EXPECT_EQ(lstrcmpW(c.a, c.b), c.exact);
        EXPECT_EQ(lstrcmpiW(c.a, c.b), c.folded);
        EXPECT_EQ(_wcsicmp(c.a, c.b) < 0 ? -1 : (_wcsicmp(c.a, c.b) > 0 ? 1 : 0), c.folded);
    }
    EXPECT_EQ(_wcsnicmp(u"HELLOx", u"helloy", 5), 0);
    EXPECT_LT(lstrcmpW(nullptr, u""), 0);
}

TEST(WString, SecureCopiesReportTooSmallBuffers)
{
    WCHAR buf[4] = u"xyz";
    EXPECT_EQ(wcscpy_s(buf, 4, u"abcd"), ERANGE);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(wcscpy_s(buf, 4, u"ab"), 0);
    EXPECT_EQ(wcscat_s(buf, 4, u"c"), 0);
    EXPECT_EQ(std::u16string(buf), u"abc");
    EXPECT_EQ(wcscat_s(buf, 4, u"d"), ERANGE);
    EXPECT_EQ(wcscpy_s(nullptr, 4, u"a"), EINVAL);
    EXPECT_EQ(wcsncpy_s(buf, 4, u"abcdef", 2), 0);
    EXPECT_EQ(std::u16string(buf), u"ab");
    char16_t* dup = _wcsdup(u"copy");
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(std::u16string(dup), u"copy");
    std::free(dup);
    EXPECT_EQ(wcsnlen(u"abcdef", 3), 3u);
}

TEST(WString, SearchFunctions)
{
    const char16_t* s = u"a\\b\\c.txt";
    EXPECT_EQ(wcschr(s, u'\\'), s + 1);
    EXPECT_EQ(wcsrchr(s, u'\\'), s + 3);
    EXPECT_EQ(wcschr(s, u'\0'), s + wcslen(s));
    EXPECT_EQ(wcsstr(s, u"c.t"), s + 4);
    EXPECT_EQ(wcsstr(s, u"zz"), nullptr);
    EXPECT_EQ(wcsncmp(u"abc", u"abd", 2), 0);
}

TEST(WString, NumberParsing)
{
    struct Case {
        const char16_t* text;
        int value;
    } ints[] = {{u"42", 42},       {u"  -17x", -17},        {u"+8", 8},     {u"", 0},
                {u"abc", 0},       {u"99999999999", 2147483647}, {u"-99999999999", -2147483647 - 1}, {u"0x10", 0}};
    for (const Case& c : ints) {
        SCOPED_TRACE(qvwin::ToUtf8(c.text));
        EXPECT_EQ(_wtoi(c.text), c.value);
        EXPECT_EQ(_wtol(c.text), c.value);
    }
    EXPECT_EQ(_wtoi64(u"-9000000000"), -9000000000LL);
    char16_t* end = nullptr;
    EXPECT_EQ(wcstol(u"0x1F rest", &end, 16), 31);
    EXPECT_EQ(std::u16string(end), u" rest");
    EXPECT_EQ(wcstoul(u"777", nullptr, 8), 511u);
    EXPECT_DOUBLE_EQ(wcstod(u" 2.5e2pt", &end), 250.0);
    EXPECT_EQ(std::u16string(end), u"pt");
    EXPECT_DOUBLE_EQ(_wtof(u"-0.125"), -0.125);
    wcstod(u"none", &end);
    EXPECT_EQ(std::u16string(end), u"none");
}

TEST(WString, SplitPath)
{
    WCHAR drive[3], dir[64], name[64], ext[16];
    ASSERT_EQ(_wsplitpath_s(u"C:\\docs\\report.final.qzw", drive, 3, dir, 64, name, 64, ext, 16), 0);
    EXPECT_EQ(std::u16string(drive), u"C:");
    EXPECT_EQ(std::u16string(dir), u"\\docs\\");
    EXPECT_EQ(std::u16string(name), u"report.final");
    EXPECT_EQ(std::u16string(ext), u".qzw");
    ASSERT_EQ(_wsplitpath_s(u"noext", nullptr, 0, dir, 64, name, 64, ext, 16), 0);
    EXPECT_EQ(std::u16string(dir), u"");
    EXPECT_EQ(std::u16string(name), u"noext");
    EXPECT_EQ(std::u16string(ext), u"");
    EXPECT_EQ(_wsplitpath_s(u"\\a\\verylongname.txt", nullptr, 0, nullptr, 0, name, 4, nullptr, 0), ERANGE);
    EXPECT_EQ(name[0], 0);
}

TEST(WString, CRuntimeLocaleFunctions)
{
    _locale_t c = _create_locale(LC_ALL, "C");
    ASSERT_NE(c, nullptr);
    char16_t* end = nullptr;
    EXPECT_DOUBLE_EQ(_wcstod_l(u"3.25x", &end, c), 3.25);
    EXPECT_EQ(*end, u'x');
    _free_locale(c);
    EXPECT_EQ(_create_locale(LC_ALL, "German_Germany.1252"), nullptr);
    ASSERT_NE(_wsetlocale(LC_NUMERIC, nullptr), nullptr);
    EXPECT_EQ(_wsetlocale(LC_NUMERIC, u"No_Such_Place.1252"), nullptr);

    // The default "C" locale: one byte per character up to U+00FF.
    char buf[8];
    size_t n = 0;
    EXPECT_EQ(wcstombs_s(&n, buf, sizeof buf, u"ab\u00E9", _TRUNCATE), 0);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(std::string(buf), "ab\xE9");
    EXPECT_EQ(wcstombs_s(&n, nullptr, 0, u"abc", 3), 0);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(wcstombs_s(&n, buf, sizeof buf, u"\u0416", _TRUNCATE), EILSEQ);
    EXPECT_EQ(wcstombs_s(&n, buf, 3, u"abcdef", 6), ERANGE);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(wcstombs_s(&n, buf, 3, u"abcdef", _TRUNCATE), STRUNCATE);
    EXPECT_EQ(std::string(buf), "ab");
}
