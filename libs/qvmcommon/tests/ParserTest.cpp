/*
 * Checks the macro text parser on literal inputs, from whole procedures down to the low-level
 * scanners. Expected positions are zero-based character offsets in which a line break counts as
 * two, and line numbers are zero-based as well. The expansion test also checks the way back, from
 * a line of the rewritten text to the line it came from.
 */
#include "libs/qvmcommon/parser/QVParser.h"

#include <gtest/gtest.h>

namespace {

TEST(QVParser, MacroHeaders)
{
    // In the second case two blanks, Public, Static and Sub with their spaces fill offsets 0 to
    // 19, so Bar starts at 20. In the last case the Function header is passed over, and the Sub
    // behind it starts at 14 with its name at 18.
    struct Case {
        const char16_t* text;
        bool header;
        int nameStart;
        int nameLength;
    } cases[] = {
        {u"Sub Foo()", true, 4, 3},
        {u"  Public Static Sub Bar()", true, 20, 3},
        {u"Private  Sub\tBaz ( )", true, 13, 3},
        {u"Sub Foo(x)", false, -1, -1},
        {u"PublicSub Foo()", false, -1, -1},
        {u"sub foo()", false, -1, -1},
        {u"' Sub Foo()", false, -1, -1},
        {u"Sub Foo", false, -1, -1}, // the name runs to the end of the text
        {u"Function F()\r\nSub G()\r\n", true, 18, 1},
    };
    CQVParser p;
    for (const auto& c : cases) {
        // Starting from 0 shows that a failed search itself writes -1 to the name start and
        // length.
        int h = 0, n = 0, l = 0;
        EXPECT_EQ(p.FindSubHeader(c.text, 0, h, n, l) != 0, c.header) << std::string(c.text, c.text + 5).size();
        EXPECT_EQ(n, c.nameStart);
        EXPECT_EQ(l, c.nameLength);
    }
}

TEST(QVParser, EndSubLinesAndPositions)
{
    CQVParser p;
    CString text = u"Sub A()\r\n x = 1\r\n  End   Sub\r\nSub B()\r\nEnd Subroutine\r\nSub C()\r\n";
    int lineStart = 0, length = 0;
    ASSERT_TRUE(p.FindEndSubLine(text, 4, lineStart, length));
    // The first line with its break takes 9 characters and the second 8, so the End Sub line
    // starts at 17. Its length of 11 counts the two leading blanks but not the line break.
    EXPECT_EQ(lineStart, 17);
    EXPECT_EQ(length, 11);
    CQVArray positions(TRUE);
    ASSERT_TRUE(p.GetMacroPositions(text, positions));
    ASSERT_EQ(positions.GetSize(), 3); // C has no End Sub and is listed last
    EXPECT_EQ(static_cast<CBeginMacroPos*>(positions.GetAt(1))->m_nNameStart, text.Find(u"B()"));
    EXPECT_EQ(static_cast<CBeginMacroPos*>(positions.GetAt(2))->m_nNameStart, text.Find(u"C()"));
}

TEST(QVParser, WithExpansion)
{
    CQVParser p;
    // A dotted target becomes nested With blocks, one more per dot, each with its own End With.
    // The text stays as it was when there is no dot, when the block is not closed, or when the
    // With sits inside a string literal.
    struct Case {
        const char16_t* in;
        const char16_t* out;
        BOOL changed;
    } cases[] = {
        {u"With obj\r\n .x = 1\r\nEnd With", u"With obj\r\n .x = 1\r\nEnd With", FALSE},
        {u"With a.b\r\n .x = 1\r\nEnd With", u"With a\r\n With .b\r\n .x = 1\r\nEnd With\r\n End With ", TRUE},
        {u"With a.b.c\r\n .x\r\nEnd With",
         u"With a\r\n With .b\r\n With .c\r\n .x\r\nEnd With\r\n End With \r\n End With ", TRUE},
        {u"With a.b\r\n .x = 1", u"With a.b\r\n .x = 1", FALSE},
        {u"x = \"With a.b\"", u"x = \"With a.b\"", FALSE},
    };
    for (const auto& c : cases) {
        CString text = c.in;
        std::vector<int> breaks;
        EXPECT_EQ(p.ExpandWithStatements(text, &breaks), c.changed);
        EXPECT_EQ(text, CString(c.out));
    }
    CString text = u"Sub S()\r\nWith a.b\r\n .x = 1 / 0\r\nEnd With\r\nEnd Sub";
    std::vector<int> breaks;
    p.ExpandWithStatements(text, &breaks);
    // The expanded text's line 3 (" .x = 1 / 0") is line 2 of the original.
    EXPECT_EQ(CQVParser::MapExpandedLine(text, breaks, 3), 2);
    EXPECT_EQ(CQVParser::MapExpandedLine(text, breaks, 2), 1);
}

TEST(StringProcessor, Scanning)
{
    int pos = 0;
    // The doubled quote is an escaped quote inside the literal, so scanning ends after the sixth
    // character; a literal without a closing quote returns 2 instead.
    EXPECT_EQ(CStringProcessor::SkipStringLiteral(u"\"a\"\"b\" x", pos), 0);
    EXPECT_EQ(pos, 6);
    pos = 0;
    EXPECT_EQ(CStringProcessor::SkipStringLiteral(u"\"open", pos), 2);
    pos = 0;
    EXPECT_EQ(CStringProcessor::SkipIdentifier(u".name x", pos), 0);
    EXPECT_EQ(pos, 0);
    pos = 0;
    EXPECT_EQ(CStringProcessor::SkipIdentifier(u"name", pos), -1);
    CString line;
    int s = 0, e = 0;
    EXPECT_EQ(CStringProcessor::GetLineRange(u"a\r\nbc", 1, line, s, e), 0);
    EXPECT_EQ(line, CString(u"bc"));
    EXPECT_EQ(CStringProcessor::GetLineRange(u"a\r\nbc", 2, line, s, e), -1);
    EXPECT_EQ(s, -1);
    CQVCompareToken blanks(1, 1023, u" ", nullptr);
    // 1100 blanks exceed the token's maximum of 1023: the match still succeeds but stops there.
    CString many(u' ', 1100);
    many += u"x";
    pos = 0;
    EXPECT_EQ(blanks.Compare(many, pos), 1);
    EXPECT_EQ(pos, 1023);
}

} // namespace
