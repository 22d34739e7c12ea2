// The language table over the framework's list (carried by the test core library) and the
// English resource library.
#include "servers/qvchart/control/LanguageTable.h"
#include "servers/qvchart/model/ChartGroup.h"

#include "platform/win/Resource.h"

#include <gtest/gtest.h>

using namespace qvchart;

TEST(LanguageTable, ReadsTheListAndKeepsOneLibraryPerLocale)
{
    LanguageTable table;
    table.SetListModuleForTesting(u"langres_testcore");
    if (!table.LoadLanguageList())
        GTEST_SKIP() << "the framework's language list is not built";
    ASSERT_FALSE(table.Entries().empty());
    ASSERT_TRUE(table.SelectLanguage(0x0409));
    const HMODULE english = table.Current();
    ASSERT_TRUE(english);
    // Twice: nothing is loaded again.
    EXPECT_TRUE(table.SelectLanguage(0x0409));
    EXPECT_EQ(table.Current(), english);
    char16_t text[64] = {};
    ASSERT_GT(LoadStringW(english, 12027, text, 64), 0);
    EXPECT_EQ(std::u16string(text), u"Series %d");
    EXPECT_EQ(SeriesName(nullptr, 2, false), u"Series 3");
    // A locale without an entry frees the library; names fall back to the built-in pattern.
    EXPECT_FALSE(table.SelectLanguage(0x7777));
    EXPECT_EQ(table.Current(), nullptr);
    EXPECT_TRUE(table.CurrentFile().empty());
    EXPECT_EQ(SeriesName(nullptr, 0, false), u"Series 1");
}

TEST(LanguageTable, ListLinesSplitAtWhiteSpaceWithHexadecimalLocales)
{
    const auto entries = ParseLanguageList(u"\uFEFFQVEnu.dll\t\t.\\\t\t\tEN\t0x0409\r\n"
                                           u"QVFra.dll\t\t.\\\t\t\tFR\t0x040c\r\n"
                                           u"broken\tline\tXX\tnothex\r\n"
                                           u"QVDeu.dll\t.\\\tDE\t0x0407\r\n");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].file, u"QVEnu.dll");
    EXPECT_EQ(entries[1].locale, 1036u);
    EXPECT_EQ(entries[1].code, u"FR");
}

TEST(SeriesNames, ALibraryPatternReplacesOnlyItsNumber)
{
    SetSeriesNamePattern(u"Reihe %d");
    EXPECT_EQ(SeriesName(nullptr, 4, false), u"Reihe 5");
    // A pattern is never a format: other directives stay as they are.
    SetSeriesNamePattern(u"%s %n %d");
    EXPECT_EQ(SeriesName(nullptr, 0, false), u"%s %n 1");
    SetSeriesNamePattern(u"");
    EXPECT_EQ(SeriesName(nullptr, 0, true), u"1");
}
