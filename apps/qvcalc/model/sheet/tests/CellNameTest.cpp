/*
 * Checks the conversion between zero-based column and row pairs and cell names. One table drives
 * both directions, so the namer, the appending form and the parser must agree on the same entries.
 * The other tests cover dollars and lower case, malformed text, and a negative column.
 */
#include "apps/qvcalc/model/sheet/CellName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Named {
    int col, row;
    const char16_t* name;
};

// Each letter count's first and last column, the sheet's last cell and a row of seven digits.
constexpr Named kNames[] = {
    {0, 0, u"A1"},          {25, 9, u"Z10"},     {26, 99, u"AA100"},       {51, 0, u"AZ1"},
    {52, 0, u"BA1"},        {255, 65535, u"IV65536"}, {701, 0, u"ZZ1"},    {702, 0, u"AAA1"},
    {16383, 1048575, u"XFD1048576"}, {3, 9999998, u"D9999999"},
};

TEST(CellName, NamesAndParsesEachOther)
{
    for (const Named& n : kNames) {
        SCOPED_TRACE(std::string(n.name, n.name + std::char_traits<char16_t>::length(n.name)));
        EXPECT_EQ(CSCellName(n.col, n.row), n.name);
        std::string ascii;
        // The leading x shows that the name is added to what the string already holds and does not
        // replace it.
        ascii += "x";
        CSAppendCellName(ascii, n.col, n.row);
        EXPECT_EQ(ascii, "x" + std::string(n.name, n.name + std::char_traits<char16_t>::length(n.name)));
        int col = -1, row = -1;
        ASSERT_TRUE(CSParseCellName(n.name, col, row));
        EXPECT_EQ(col, n.col);
        EXPECT_EQ(row, n.row);
    }
}

TEST(CellName, ParsesDollarsAndLowerCase)
{
    struct Case {
        const char16_t* text;
        int col, row;
    };
    // Letters count in base 26 with A as 1, less one at the end: aA is 1*26 + 1 - 1 = 26, and row
    // 7 becomes 6.
    const Case cases[] = {{u"$A$1", 0, 0}, {u"$b2", 1, 1}, {u"c$3", 2, 2}, {u"iv65536", 255, 65535}, {u"aA7", 26, 6}};
    for (const Case& c : cases) {
        int col = -1, row = -1;
        ASSERT_TRUE(CSParseCellName(c.text, col, row)) << int(c.text[0]);
        EXPECT_EQ(col, c.col);
        EXPECT_EQ(row, c.row);
    }
}

// A damaged name is no name, and the place asked for is left as it was.
TEST(CellName, RejectsDamagedNames)
{
    // Some entries sit just past a limit: four letters where AAA1 parses, eight digits where
    // D9999999 does.
    const char16_t* const bad[] = {u"",     u"A",      u"1",        u"A0",      u"A01x",     u"AAAA1",
                                   u"A 1",  u" A1",    u"A1 ",      u"$$A1",    u"A$$1",     u"A12345678",
                                   u"1A",   u"A-1",    u"A1:B2",    u"$",       u"\u00c91",  u"A\u0661"};
    for (const char16_t* text : bad) {
        int col = 7, row = 9;
        EXPECT_FALSE(CSParseCellName(text, col, row)) << std::char_traits<char16_t>::length(text);
        EXPECT_EQ(col, 7);
        EXPECT_EQ(row, 9);
    }
}

TEST(CellName, NegativeColumnHasNoLetters)
{
    EXPECT_EQ(CSCellName(-1, 4), u"5");
    EXPECT_EQ(CSCellName(-100, 0), u"1");
}

} // namespace
