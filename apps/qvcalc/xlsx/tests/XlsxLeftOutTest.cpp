// What a package gives its cells that the cell model has no place for (turned text, indents,
// superscript and subscript, icon sets, data bars, colour scales, ranking rules, a renamed sheet's
// name in its footer) is named when the workbook opens: those cells print without it.
#include "apps/qvcalc/xlsx/tests/XlsxTestSupport.h"

using booktest::Path16;
using xlsxtest::Xlsx;

namespace {

// Fonts 0 plain, 1 superscript; cellXfs 0 plain, 1 turned 90 degrees, 2 stacked, 3 indented,
// 4 in the superscript font.
constexpr const char* kStyles =
    "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
    "<font><vertAlign val=\"superscript\"/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
    "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"5\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyAlignment=\"1\">"
    "<alignment textRotation=\"90\"/></xf>"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyAlignment=\"1\">"
    "<alignment textRotation=\"255\"/></xf>"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyAlignment=\"1\">"
    "<alignment horizontal=\"left\" indent=\"2\"/></xf>"
    "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/></cellXfs>";

// Shared strings: 0 "m" with a superscript "2", 1 a superscript run of blanks only, 2 plain.
constexpr const char* kStrings =
    "<si><r><t>m</t></r><r><rPr><vertAlign val=\"superscript\"/><sz val=\"11\"/></rPr><t>2</t></r></si>"
    "<si><r><t>a</t></r><r><rPr><vertAlign val=\"superscript\"/></rPr><t xml:space=\"preserve\"> </t></r></si>"
    "<si><t>plain</t></si>";

// The text goes into the markup as given, so a caller must pass it already escaped for XML. The
// style is an index into the cellXfs of kStyles, 0 to 4. Only the cell element comes back: the
// caller puts it in a row whose number matches the reference, as A3 in row 3.
std::string Cell(const char* ref, int style, const char* text)
{
    return std::string("<c r=\"") + ref + "\" s=\"" + std::to_string(style) + "\" t=\"inlineStr\"><is><t>" + text +
           "</t></is></c>";
}

// Builds one conditionalFormatting block with a single rule, to be placed after the closing
// sheetData tag. The body is raw XML, empty for a rule without children, and sqref may list
// several ranges parted by blanks.
std::string CfRule(const char* type, const char* body, const char* sqref = "D1:D5")
{
    // A top10 rule carries its threshold as an attribute, not in the body, so the rank is added
    // for that type alone. The type is wrapped in a std::string because comparing two char
    // pointers would compare addresses.
    return std::string("<conditionalFormatting sqref=\"") + sqref + "\"><cfRule type=\"" + type +
           "\" priority=\"1\"" + (std::string(type) == "top10" ? " rank=\"2\"" : "") + ">" + body +
           "</cfRule></conditionalFormatting>";
}

// Only D1 and D2 hold values, while the rules cover D1:D5 by default: the messages expected below
// name the range of the rule, not the filled cells.
constexpr const char* kValues = "<row r=\"1\"><c r=\"D1\"><v>1</v></c></row><row r=\"2\"><c r=\"D2\"><v>2</v></c></row>";

} // namespace

// Each case becomes a package of its own, sharing kStyles and kStrings, and the text shown while
// it opens is compared whole, so a change of wording in the program has to be matched here.
TEST_F(Xlsx, WhatTheCellsCannotHoldIsNamedAsLeftOut)
{
    // The 3Arrows set takes one threshold for each of its three icons, hence three cfvo entries.
    const char* three = "<cfvo type=\"percent\" val=\"0\"/><cfvo type=\"percent\" val=\"33\"/><cfvo type=\"percent\" val=\"67\"/>";
    const std::string icons = std::string("<iconSet iconSet=\"3Arrows\">") + three + "</iconSet>";
    const std::string bar = "<dataBar><cfvo type=\"min\"/><cfvo type=\"max\"/><color rgb=\"FF638EC6\"/></dataBar>";
    const std::string scale = "<colorScale><cfvo type=\"min\"/><cfvo type=\"max\"/><color rgb=\"FFF8696B\"/>"
                              "<color rgb=\"FF63BE7B\"/></colorScale>";
    // Ranges in the messages are the smallest rectangle around what was found: A1 and A3 give "2
    // cells (A1:A3)" though A2 is not there, and the list "D1:D2 F7" gives D1:F7. Cases with an
    // empty message guard against false reports: a turned format on a cell with no value, a
    // superscript run of blanks, and a cellIs rule, which the cells can hold.
    const struct {
        const char* what;
        std::string sheet;
        const char* shown; // the message, empty for none
    } cases[] = {
        {"turned and stacked text",
         "<sheetData><row r=\"1\">" + Cell("A1", 1, "DATA SECTION") + "</row><row r=\"3\">" + Cell("A3", 2, "Tall") +
             "</row></sheetData>",
         "Sheet S1: text turned by its format (text rotation or stacked letters) in 2 cells (A1:A3) prints across: "
         "the cell formats keep no turn."},
        {"a turned format over no value", "<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"/></row></sheetData>", ""},
        {"an indented number", "<sheetData><row r=\"2\"><c r=\"B2\" s=\"3\"><v>12</v></c></row></sheetData>",
         "Sheet S1: text indented from the cell's edge in 1 cell (B2) prints at the edge: the cell formats keep no "
         "indent."},
        {"a superscript font", "<sheetData><row r=\"1\">" + Cell("C1", 4, "x") + "</row></sheetData>",
         "Sheet S1: superscript or subscript characters in 1 cell (C1) print in the line at the text's size: the "
         "cells keep one font a cell."},
        {"a superscript run", "<sheetData><row r=\"2\"><c r=\"C2\" t=\"s\"><v>0</v></c></row></sheetData>",
         "Sheet S1: superscript or subscript characters in 1 cell (C2) print in the line at the text's size: the "
         "cells keep one font a cell."},
        {"an inline superscript run",
         "<sheetData><row r=\"4\"><c r=\"E4\" t=\"inlineStr\"><is><r><t>H</t></r><r><rPr><vertAlign "
         "val=\"subscript\"/></rPr><t>2</t></r><r><t>O</t></r></is></c></row></sheetData>",
         "Sheet S1: superscript or subscript characters in 1 cell (E4) print in the line at the text's size: the "
         "cells keep one font a cell."},
        {"a superscript run of blanks", "<sheetData><row r=\"2\"><c r=\"C2\" t=\"s\"><v>1</v></c></row></sheetData>", ""},
        {"an icon set", "<sheetData>" + std::string(kValues) + "</sheetData>" + CfRule("iconSet", icons.c_str()),
         "Sheet S1: 1 icon set over D1:D5 was left out: a cell's conditional format holds conditions with a format "
         "and draws no icon."},
        {"a data bar and a colour scale",
         "<sheetData>" + std::string(kValues) + "</sheetData>" + CfRule("dataBar", bar.c_str()) +
             CfRule("colorScale", scale.c_str(), "D1:D2 F7"),
         "Sheet S1: 1 data bar over D1:D5 was left out: a cell's conditional format holds conditions with a format "
         "and draws no bar.\nSheet S1: 1 colour scale over D1:F7 was left out: a cell's conditional format holds "
         "conditions with a format, no shading by value."},
        {"a ranking", "<sheetData>" + std::string(kValues) + "</sheetData>" + CfRule("top10", ""),
         "Sheet S1: 1 conditional format by rank, average or uniqueness over D1:D5 was left out: a cell's "
         "conditional format compares the cell's own value, not its place among the others."},
        {"what the cells hold", "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>2</v></c><c r=\"B1\" s=\"0\"><v>3</v>"
                                "</c></row></sheetData>" + CfRule("cellIs", "<formula>2</formula>"),
         ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = TempPath("leftout" + std::to_string(++n) + ".xlsx");
        MakePackage(path, {c.sheet}, kStyles, {}, {}, kStrings);
        // The list of messages outlives a case, so it is emptied before the open; otherwise a case
        // expecting silence would read the message of the one before.
        booktest::Shown().clear();
        CSWorkbook* wb = NewBook();
        // A failed open ends the whole test here, while the EXPECT checks below let the remaining
        // cases run.
        ASSERT_TRUE(wb->OnOpenDocument(Path16(path))) << c.what;
        // Calling back() on an empty list is undefined, so no message is read as an empty string.
        const std::string shown = booktest::Shown().empty() ? "" : booktest::U8(booktest::Shown().back());
        EXPECT_EQ(shown, c.shown) << c.what;
        // The comparison above sees the last message only; this bound catches an extra one before
        // it. Two findings in one sheet must therefore arrive as a single message with a line
        // break, as in the data bar and colour scale case.
        EXPECT_LE(booktest::Shown().size(), 1u) << c.what;
        Close(wb);
    }
}

// A sheet's name keeps its blanks and leading digits; one the workbook refuses (longer than
// a sheet's name may be) leaves the sheet its own name, and where a footer prints the name the
// open says so. Where the bands print no name, or the name is kept, nothing is said.
TEST_F(Xlsx, ARenamedSheetWhoseFooterPrintsItsNameIsNamed)
{
    // Parentheses matter: with braces this would be a string of two characters, code 40 and 'n',
    // which is short enough to be kept.
    const std::string tooLong(40, 'n');
    // In the footers &amp;A stands for the sheet's name and &amp;P for the page number, with the
    // ampersand escaped for XML. The first two cases share the refused name and differ only in the
    // footer, so the second shows that a refusal alone is not reported.
    const struct {
        std::string name;
        const char* footer;
        bool said;
    } cases[] = {
        {tooLong, "&amp;C&amp;A", true},
        {tooLong, "&amp;CPage &amp;P", false},
        {"1", "&amp;C&amp;A", false},
        {"my sheet", "&amp;L&amp;A", false},
        {"Plain", "&amp;L&amp;A", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = TempPath("renamed" + std::to_string(++n) + ".xlsx");
        MakePackage(path, {std::string("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
                                       "<headerFooter><oddFooter>") + c.footer + "</oddFooter></headerFooter>"},
                    {}, {}, {}, {}, {c.name});
        booktest::Shown().clear();
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(Path16(path))) << c.name;
        const std::string shown = booktest::Shown().empty() ? "" : booktest::U8(booktest::Shown().back());
        // Looks for the phrase quoting the name instead of the whole message, and checks both
        // ways: it must be present when said is true and absent when it is false.
        EXPECT_EQ(shown.find("which the file gives as \"" + c.name + "\"") != std::string::npos, c.said)
            << c.name << " " << c.footer << ": " << shown;
        // 31 characters is the longest name a sheet may have, so the 40-character one is skipped:
        // the test does not say which name that sheet gets instead.
        if (c.name.size() <= 31) {
            // Widening char by char is right only for ASCII names; a case with other letters would
            // need a real UTF-8 conversion.
            EXPECT_EQ(std::u16string(wb->GetSheetName(0).GetString()), std::u16string(c.name.begin(), c.name.end()))
                << c.name;
        }
        Close(wb);
    }
}
