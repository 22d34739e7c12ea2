/*
 * Tests how conditional formats and data validation rules are written to .xlsx, read back and
 * applied to cells. Books are built in the program, by openpyxl or from handwritten sheet XML,
 * then opened, and a cell's rules are compared as short strings. Round trips save twice and
 * require the same parts both times. Further tests check what a rule does: the format a cell
 * shows, the text it paints and the entries it accepts. The steps with outside programs are left
 * out where these are not installed.
 */
#include "apps/qvcalc/xlsx/tests/XlsxTestSupport.h"
#include "apps/qvcalc/model/objects/CntrItem.h"
#include "apps/qvcalc/printing/Repaginator.h"
#include "apps/qvcalc/xlsx/FormulaText.h"
#include "apps/qvcalc/exchange/excel/ExcelFormula.h"
#include "apps/qvcalc/exchange/excel/ExcelPalette.h"
#include "apps/qvcalc/exchange/excel/LaterFunctions.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "apps/qvcalc/xlsx/OOXMLContext.h"
#include "apps/qvcalc/xlsx/PageTextBlock.h"
#include "apps/qvcalc/xlsx/SheetPassword.h"
#include "apps/qvcalc/xlsx/XlsxRun.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/formats/CellFormatTable.h"
#include "apps/qvcalc/model/sheet/CellTransfer.h"
#include "platform/gdi/Gdi.h"
#include "support/pkgzip/tests/WrongChecksum.h"
#include "support/qvcells/Functions.h"

#include "ooxml_type_ids.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <tuple>

using booktest::Path16;
using xlsxtest::Xlsx;

namespace {

TEST_F(Xlsx, ConditionalFormatsTravelBothWays)
{
    CSWorkbook* wb = RulesBook();
    const std::string first = TempPath("rules1.xlsx"), second = TempPath("rules2.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(first)));
    Close(wb);
    const std::string sheet = PartText(first, u"/xl/worksheets/sheet1.xml");
    // One range of moved copies, one column; the rules in the order the program tries them.
    EXPECT_NE(sheet.find("<conditionalFormatting sqref=\"A1:A5\"><cfRule type=\"cellIs\" dxfId=\"0\" "
                         "priority=\"1\" stopIfTrue=\"1\" operator=\"between\"><formula>2</formula>"
                         "<formula>4</formula></cfRule><cfRule type=\"expression\" dxfId=\"1\" "
                         "priority=\"2\" stopIfTrue=\"1\"><formula>A1&lt;B1</formula></cfRule>"
                         "</conditionalFormatting>"),
              std::string::npos)
        << sheet;
    EXPECT_NE(sheet.find("sqref=\"D1:D65536\"><cfRule type=\"cellIs\" dxfId=\"2\" priority=\"3\""),
              std::string::npos)
        << sheet;
    // The pattern matches opening tags only. The two rules of column A have to share one block, so
    // three rules give two blocks.
    EXPECT_EQ(Count(sheet, "<conditionalFormatting "), 2u) << sheet;
    const std::string styles = PartText(first, u"/xl/styles.xml");
    // One differential format is written for each of the three rules; the dxfId numbers 0 to 2
    // above are positions in this list.
    EXPECT_NE(styles.find("<dxfs count=\"3\"><dxf><font><b val=\"1\"/></font>"), std::string::npos)
        << styles;

    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(first)));
    CSDoc* s = back->GetSheet(0);
    // The column comes before the row. Each condition starts with a code, 0 for a formula, 1 for
    // "between" and 5 for "greater than", followed by its operands; a semicolon parts the
    // conditions in the order they are tried.
    EXPECT_EQ(Conditions(*s, 0, 0), "1 2 4; 0 A1<B1");
    // A4 is three rows below the top of the range, so the relative A1<B1 reads A4<B4 there, while
    // the constants 2 and 4 stay.
    EXPECT_EQ(Conditions(*s, 0, 3), "1 2 4; 0 A4<B4");
    // A cell far below the data still has the rule, since the range covers the whole column.
    EXPECT_EQ(Conditions(*s, 3, 40000), "5 10");
    EXPECT_EQ(Conditions(*s, 1, 1), "none");
    EXPECT_NE(s->GetColumnRecord(3), nullptr);
    // FindCell takes the row first, the other way round from this lambda and from Conditions().
    // Its result is used unchecked, so only cells that exist may be asked for.
    const auto shown = [&](int col, int row) {
        CSFormat f;
        s->FindCell(WORD(row), BYTE(col))->GetConditionalDisplayFormat(f);
        return f;
    };
    // 3 is between 2 and 4; 1 is below B1; 5 matches neither.
    EXPECT_TRUE(shown(0, 2).Record().IsBold());
    EXPECT_EQ(shown(0, 2).Record().background, kRuleFill);
    EXPECT_TRUE(shown(0, 0).Record().IsSet(CSCF_ITALIC));
    // A1 holds 2 or less than B1 must decide, so this shows the second rule at work: its italics
    // and text colour appear only where the first rule fails.
    EXPECT_EQ(shown(0, 0).Record().GetTextColor(), kRuleText);
    EXPECT_FALSE(shown(0, 4).Record().IsBold());
    EXPECT_TRUE(shown(3, 0).Record().IsSet(CSCF_UNDERLINE));
    // Edge 3 is the bottom one: openpyxl reports a thin bottom border for the same rule in the
    // next test.
    EXPECT_EQ(shown(3, 0).Record().GetBorderStyle(3), 1);
    ASSERT_TRUE(back->OnSaveDocument(Path16(second)));
    Close(back);
    // Comparing whole parts also covers what the checks above do not name, such as the order and
    // numbering of the formats.
    EXPECT_EQ(PartText(second, u"/xl/worksheets/sheet1.xml"), sheet);
    EXPECT_EQ(PartText(second, u"/xl/styles.xml"), styles);

    EXPECT_TRUE(ValidSml(sheet)) << sheet;
    EXPECT_TRUE(ValidSml(styles)) << styles;
}

TEST_F(Xlsx, OpenpyxlReadsOurConditionalFormats)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    CSWorkbook* wb = RulesBook();
    const std::string path = TempPath("rules-peer.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    int status = 0;
    // Prints one line for each rule: range, type, operator, formulas, priority, stop flag, then
    // bold, italic, fill colour and bottom border. None stands for a font, fill or border that the
    // format does not have.
    const std::string out = Python("import openpyxl\n"
                                   "s = openpyxl.load_workbook('" + path + "').active\n"
                                   "for cf in s.conditional_formatting:\n"
                                   "    for r in cf.rules:\n"
                                   "        d = r.dxf\n"
                                   "        print(str(cf.sqref), r.type, r.operator, r.formula, r.priority, r.stopIfTrue,\n"
                                   "              d.font.b if d.font else None, d.font.i if d.font else None,\n"
                                   "              d.fill.bgColor.rgb if d.fill else None,\n"
                                   "              d.border.bottom.style if d.border else None)\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("A1:A5 cellIs between ['2', '4'] 1 True True False ff00ff00 None"), std::string::npos) << out;
    // An expression has no operator, and the formula comes back with a plain "<" because the XML
    // parser has resolved the escape.
    EXPECT_NE(out.find("A1:A5 expression None ['A1<B1'] 2 True False True None None"), std::string::npos) << out;
    EXPECT_NE(out.find("D1:D65536 cellIs greaterThan ['10'] 3 True False False None thin"), std::string::npos) << out;
}

TEST_F(Xlsx, WeReadConditionalFormatsOfOpenpyxlAndLibreOffice)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string path = TempPath("rules-openpyxl.xlsx");
    int status = 0;
    // Blocks overlap on B2 (the rule of higher priority holds there); the colour scale has no
    // form of ours and is passed over, its neighbours are not.
    const std::string out = Python("import openpyxl\n"
                                   "from openpyxl.formatting.rule import CellIsRule, FormulaRule, ColorScaleRule, Rule\n"
                                   "from openpyxl.styles import Font, PatternFill\n"
                                   "from openpyxl.styles.differential import DifferentialStyle\n"
                                   "wb = openpyxl.Workbook()\n"
                                   "s = wb.active\n"
                                   "for r in range(1, 6):\n"
                                   "    s.cell(r, 2, r * 10)\n"
                                   "s['C1'] = 'a box'\n"
                                   "s.conditional_formatting.add('B1:B5', CellIsRule(operator='greaterThan', formula=['25'],"
                                   " font=Font(bold=True), fill=PatternFill(bgColor='FFFF0000')))\n"
                                   "s.conditional_formatting.add('B2:B3', FormulaRule(formula=['ISNUMBER(B2)'],"
                                   " font=Font(italic=True)))\n"
                                   "s.conditional_formatting.add('B6:B7', FormulaRule(formula=['B6>$B$1'],"
                                   " font=Font(italic=True)))\n"
                                   "s.conditional_formatting.add('E1:E5', ColorScaleRule(start_type='min', start_color='FF0000',"
                                   " end_type='max', end_color='00FF00'))\n"
                                   "r = Rule(type='containsText', operator='containsText', text='box',"
                                   " dxf=DifferentialStyle(font=Font(strike=True)))\n"
                                   "r.formula = ['NOT(ISERROR(SEARCH(\"box\",C1)))']\n"
                                   "s.conditional_formatting.add('C1:C2', r)\n"
                                   "s.conditional_formatting.add('F1:F4', CellIsRule(operator='between', formula=['1', 'B1'],"
                                   " font=Font(bold=True)))\n"
                                   "wb.save('" + path + "')\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    // The same expectations serve for openpyxl's file and for LibreOffice's rewriting of ours. A
    // failed ASSERT leaves only this lambda, not the test, so the file name in each message tells
    // which run it was.
    auto check = [&](const std::string& file) {
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(Path16(file))) << file;
        CSDoc* s = wb->GetSheet(0);
        EXPECT_EQ(Conditions(*s, 1, 0), "5 25") << file;
        // B3 lies in both B1:B5 and B2:B3. Only the rule added first is kept for it, and the
        // ISNUMBER formula does not appear.
        EXPECT_EQ(Conditions(*s, 1, 2), "5 25") << file;
        // The formula was written for B6. One row down the relative part becomes B7, while $B$1
        // stays.
        EXPECT_EQ(Conditions(*s, 1, 6), "0 B7>$B$1") << file;
        EXPECT_EQ(Conditions(*s, 1, 4), "5 25") << file;
        // The file's SEARCH is named SEARCHTEXT in the program, and C1 has moved to C2 with the
        // cell.
        EXPECT_EQ(Conditions(*s, 2, 1), "0 NOT(ISERROR(SEARCHTEXT(\"box\",C2)))") << file;
        EXPECT_EQ(Conditions(*s, 4, 0), "none") << file;
        // Only the second limit is a reference: B1, written for F1, becomes B4 for F4, and the
        // constant 1 stays.
        EXPECT_EQ(Conditions(*s, 5, 3), "1 1 B4") << file;
        CSFormat f;
        // Row 3 and column 1 are B4. It holds 40, which is above 25, so it has to be bold on red.
        s->FindCell(3, 1)->GetConditionalDisplayFormat(f);
        EXPECT_TRUE(f.Record().IsBold()) << file;
        EXPECT_TRUE(f.Record().IsSet(CSCF_BACKGROUND)) << file;
        EXPECT_EQ(PaletteIndexToRGB(f.Record().background), RGB(255, 0, 0)) << file;
        // C1 holds "a box", which contains the searched word, so the strikeout applies.
        s->FindCell(0, 2)->GetConditionalDisplayFormat(f);
        EXPECT_TRUE(f.Record().IsSet(CSCF_STRIKEOUT)) << file;
        Close(wb);
    };
    check(path);
    // A plain return rather than a skip, since the checks on openpyxl's file have already run and
    // their result should count.
    if (!Has("/usr/bin/soffice"))
        return;
    // LibreOffice reads ours and writes its own package of them back.
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    const std::string ours = TempPath("rules-ours.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(ours)));
    Close(wb);
    // A profile folder of its own keeps this run apart from any other LibreOffice profile of the
    // same user.
    const std::string dir = TempPath("rules-lo.d"), profile = TempPath("rules-lo.profile");
    const std::string command = "cd /tmp && /usr/bin/timeout 120 /usr/bin/soffice -env:UserInstallation=file://" + profile +
                                " --headless --convert-to xlsx:\"Calc MS Excel 2007 XML\" --outdir " + dir + " " + ours +
                                " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The converted file keeps its name, so the last part of the path, slash included, is appended
    // to the output folder.
    check(dir + ours.substr(ours.rfind('/')));
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(profile);
}

TEST_F(Xlsx, ValidationRulesTravelBothWays)
{
    CSWorkbook* wb = ValidationBook();
    const std::string first = TempPath("valid1.xlsx"), second = TempPath("valid2.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(first)));
    Close(wb);
    const std::string sheet = PartText(first, u"/xl/worksheets/sheet1.xml");
    // The first rule is a "between" and carries no operator attribute, as that is the format's
    // default. Quotes within the message are escaped for the attribute, while the list's constant
    // entries stand in quotes inside the formula.
    EXPECT_NE(sheet.find("<dataValidations count=\"4\"><dataValidation type=\"whole\" errorStyle=\"warning\" "
                         "allowBlank=\"1\" showErrorMessage=\"1\" errorTitle=\"Range\" error=\"1 to 10 &quot;only&quot;\" "
                         "sqref=\"B2:B4\"><formula1>1</formula1><formula2>10</formula2></dataValidation>"
                         "<dataValidation type=\"list\" showInputMessage=\"1\" promptTitle=\"Pick\" prompt=\"one of three\" "
                         "sqref=\"C2\"><formula1>\"a,b,c\"</formula1></dataValidation>"
                         "<dataValidation type=\"custom\" sqref=\"D2:D3\"><formula1>D2&gt;A1</formula1></dataValidation>"
                         "<dataValidation type=\"decimal\" operator=\"greaterThan\" sqref=\"E2\"><formula1>$A$1</formula1>"
                         "</dataValidation></dataValidations>"),
              std::string::npos)
        << sheet;
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(first)));
    CSDoc* s = back->GetSheet(0);
    // The file separates list entries by commas, but the program holds them with the separator of
    // its own settings, so the expected text is built from that and not from a fixed comma.
    const std::string sep(1, char(GetListSeparartor(*s->ctx())));
    // The string gives type, operator and both criteria, then five digits: blanks allowed,
    // drop-down, prompt shown, error shown and error style. Prompt title, prompt, error title and
    // error text follow, parted by slashes. Here 10011 means blanks allowed, error shown, style
    // "warning".
    EXPECT_EQ(Rule(*s, 1, 3), "1 0 [1] [10] 10011 //Range/1 to 10 \"only\"");
    // The second digit is 1 although the file has no showDropDown attribute: in the file format,
    // setting that attribute hides the arrow.
    EXPECT_EQ(Rule(*s, 2, 1), "3 0 [a" + sep + "b" + sep + "c] [] 01100 Pick/one of three//");
    // Written as D2>A1 for D2, so one row down both references have moved. The leading "=" marks a
    // criterion that is a formula rather than a constant.
    EXPECT_EQ(Rule(*s, 3, 2), "7 0 [=D3>A2] [] 00000 ///");
    EXPECT_EQ(Rule(*s, 4, 1), "2 4 [=$A$1] [] 00000 ///");
    EXPECT_EQ(Rule(*s, 1, 4), "none");
    ASSERT_TRUE(back->OnSaveDocument(Path16(second)));
    EXPECT_EQ(PartText(second, u"/xl/worksheets/sheet1.xml"), sheet);
    // The rules work as read (entries change the sheet, so after the save). A1 is 2: D2 takes
    // what is above it.
    EXPECT_TRUE(Accepts(*s, 3, 1, u"3"));
    // D2 must exceed A1, which is 2: the 3 before passes and this 1 does not.
    EXPECT_FALSE(Accepts(*s, 3, 1, u"1"));
    EXPECT_TRUE(Accepts(*s, 1, 2, u"7"));
    EXPECT_FALSE(Accepts(*s, 1, 2, u"11"));
    EXPECT_TRUE(Accepts(*s, 2, 1, u"b"));
    EXPECT_FALSE(Accepts(*s, 2, 1, u"z"));
    EXPECT_TRUE(Accepts(*s, 4, 1, u"2.5"));
    // The limit is $A$1, again 2, so 2.5 is taken and 1.5 refused.
    EXPECT_FALSE(Accepts(*s, 4, 1, u"1.5"));
    Close(back);

    EXPECT_TRUE(ValidSml(sheet)) << sheet;
    if (!HasOpenpyxl())
        return;
    int status = 0;
    const std::string out = Python("import openpyxl\n"
                                   "s = openpyxl.load_workbook('" + second + "').active\n"
                                   "for v in s.data_validations.dataValidation:\n"
                                   "    print(str(v.sqref), v.type, v.operator, v.formula1, v.formula2, v.allow_blank,\n"
                                   "          v.showDropDown, v.showErrorMessage, v.errorStyle, v.error, v.prompt)\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    // The operator shows as None because "between" was left to the default.
    EXPECT_NE(out.find("B2:B4 whole None 1 10 True None True warning 1 to 10 \"only\" None"), std::string::npos) << out;
    EXPECT_NE(out.find("C2 list None \"a,b,c\" None False None True None None one of three"), std::string::npos) << out;
    EXPECT_NE(out.find("D2:D3 custom None D2>A1 None"), std::string::npos) << out;
    EXPECT_NE(out.find("E2 decimal greaterThan $A$1 None"), std::string::npos) << out;
}

TEST_F(Xlsx, WeReadValidationRulesOfOpenpyxlAndLibreOffice)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string path = TempPath("valid-openpyxl.xlsx");
    int status = 0;
    // Four kinds of rule: a list taken from cells, a text length with an error message, a "not
    // between" with relative formulas, and one that refers to another workbook.
    const std::string out = Python("import openpyxl\n"
                                   "from openpyxl.worksheet.datavalidation import DataValidation\n"
                                   "wb = openpyxl.Workbook()\n"
                                   "s = wb.active\n"
                                   "s['A1'] = 5\n"
                                   "for r in range(1, 4):\n"
                                   "    s.cell(r, 8, 'item%d' % r)\n"
                                   "v = DataValidation(type='list', formula1='$H$1:$H$3', allow_blank=True)\n"
                                   "v.add('B1:B3')\n"
                                   "s.add_data_validation(v)\n"
                                   "v = DataValidation(type='textLength', operator='lessThanOrEqual', formula1='4',"
                                   " showErrorMessage=True, errorStyle='information', error='short', errorTitle='Length')\n"
                                   "v.add('C1:D2')\n"
                                   "s.add_data_validation(v)\n"
                                   "v = DataValidation(type='decimal', operator='notBetween', formula1='A1', formula2='A1*2')\n"
                                   "v.add('E1:E2')\n"
                                   "s.add_data_validation(v)\n"
                                   "v = DataValidation(type='whole', operator='between', formula1='[1]Sheet1!A1', formula2='3')\n"
                                   "v.add('F1')\n"
                                   "s.add_data_validation(v)\n"
                                   "wb.save('" + path + "')\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    // LibreOffice sets the message flags of every rule it writes: its rules are compared
    // without them.
    auto check = [&](const std::string& file, bool flags) {
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(Path16(file))) << file;
        CSDoc* s = wb->GetSheet(0);
        // Rule() includes the flags and messages; Criteria() stops after the second criterion.
        auto rule = [&](int col, int row) { return flags ? Rule(*s, col, row) : Criteria(*s, col, row); };
        // Cuts the expected text behind the last "]" that is followed by a blank: "6 7 [4] []
        // 00112 //Length/short" becomes "6 7 [4] []". One list of full strings can thus serve for
        // both files.
        auto expected = [&](const std::string& text) { return flags ? text : text.substr(0, text.rfind("] ") + 1); };
        // Column 1, row 2 is B3, the last cell of the range. The absolute source range has not
        // moved, and the program writes it with two dots in place of the colon.
        EXPECT_EQ(rule(1, 2), expected("3 0 [=$H$1..$H$3] [] 11110 ///")) << file;
        // The entries are looked up in H1:H3, which hold item1 to item3.
        EXPECT_TRUE(Accepts(*s, 1, 2, u"item2")) << file;
        EXPECT_FALSE(Accepts(*s, 1, 2, u"item4")) << file;
        // D2 is the far corner of C1:D2. The limit is inclusive, so four letters pass and five do
        // not.
        EXPECT_EQ(rule(3, 1), expected("6 7 [4] [] 00112 //Length/short")) << file;
        EXPECT_TRUE(Accepts(*s, 3, 1, u"abcd")) << file;
        EXPECT_FALSE(Accepts(*s, 3, 1, u"abcde")) << file;
        // Relative criteria move with the cell: E2 compares with A2 and A2*2.
        EXPECT_EQ(rule(4, 1), expected("2 1 [=A2] [=A2*2] 00110 ///")) << file;
        // An external reference has no form of ours: the rule is left out.
        EXPECT_EQ(Rule(*s, 5, 0), "none") << file;
        Close(wb);
    };
    check(path, true);
    if (!Has("/usr/bin/soffice"))
        return;
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    const std::string ours = TempPath("valid-ours.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(ours)));
    Close(wb);
    const std::string dir = TempPath("valid-lo.d"), profile = TempPath("valid-lo.profile");
    const std::string command = "cd /tmp && /usr/bin/timeout 120 /usr/bin/soffice -env:UserInstallation=file://" + profile +
                                " --headless --convert-to xlsx:\"Calc MS Excel 2007 XML\" --outdir " + dir + " " + ours +
                                " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    check(dir + ours.substr(ours.rfind('/')), false);
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(profile);
}

TEST_F(Xlsx, RulesOverHugeAreasAreCut)
{
    // Neither whole lines nor small: each rule reaches 1000 rows past the last used one, and
    // no further than its cell budget.
    const std::string path = TempPath("huge-rules.xlsx");
    // The only used cell is A1, so the rules are cut near row 1001, although their areas run to
    // the last row.
    MakePackage(path, {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
                       "<conditionalFormatting sqref=\"B2:IV65536\"><cfRule type=\"expression\" priority=\"1\">"
                       "<formula>B2&gt;0</formula></cfRule></conditionalFormatting>"
                       "<dataValidations count=\"1\"><dataValidation type=\"whole\" operator=\"greaterThan\" "
                       "sqref=\"C3:IV65536\"><formula1>0</formula1></dataValidation></dataValidations>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    EXPECT_EQ(Conditions(*s, 1, 1), "0 B2>0");
    // D11 is two columns and nine rows from B2, and the formula has moved by as much.
    EXPECT_EQ(Conditions(*s, 3, 10), "0 D11>0");
    EXPECT_EQ(Conditions(*s, 1, 5000), "none");
    EXPECT_EQ(Criteria(*s, 2, 2), "1 4 [0] []");
    EXPECT_EQ(Rule(*s, 2, 5000), "none");
    // The count is of cells, not of rules in the file. Down to row 1001 the area has 254 columns
    // by 999 rows, 253746 cells, far beyond the 16384 that one rule may fill.
    EXPECT_EQ(s->GetValidationRules().size(), size_t(1) << 14);
    Close(wb);
    // Five rules of 16016 cells each: the sheet keeps 65536.
    std::string rules;
    // Each area is 16 columns by 1001 rows, which stays below the limit for one rule, so only the
    // limit for the sheet can act here.
    for (const char* area : {"A1:P1001", "Q1:AF1001", "AG1:AV1001", "AW1:BL1001", "BM1:CB1001"})
        rules += std::string("<dataValidation type=\"whole\" sqref=\"") + area + "\"><formula1>0</formula1><formula2>9</formula2>"
                 "</dataValidation>";
    const std::string many = TempPath("many-rules.xlsx");
    MakePackage(many, {"<sheetData/><dataValidations>" + rules + "</dataValidations>"});
    wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(many)));
    // Five areas would make 80080 cells. Four of them take 64064, which leaves 1472 for the fifth.
    EXPECT_EQ(wb->GetSheet(0)->GetValidationRules().size(), size_t(1) << 16);
    Close(wb);
}

TEST_F(Xlsx, ConditionalFormulasMoveFromTheTopLeftCellOfAllTheirAreas)
{
    // The areas may be listed lowest first (as in a real workbook with many table references):
    // the formulas are written for the top left cell of them all. A reference that a cell's copy
    // moves off the sheet is #REF! there, and the sheet opens.
    const std::string path = TempPath("rule-areas.xlsx");
    // A3 is listed before A1:A2 on purpose. If the first listed area were the origin, B1=1 would
    // belong to A3 and could not be moved up to A1.
    MakePackage(path, {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"3\"><c r=\"A3\"><v>3</v></c>"
                       "</row></sheetData>"
                       "<conditionalFormatting sqref=\"A3 A1:A2\"><cfRule type=\"expression\" priority=\"1\">"
                       "<formula>B1=1</formula></cfRule></conditionalFormatting>"
                       "<conditionalFormatting sqref=\"C1:C3\"><cfRule type=\"expression\" priority=\"2\">"
                       "<formula>C65536=1</formula></cfRule></conditionalFormatting>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    EXPECT_EQ(Conditions(*s, 0, 0), "0 B1=1");
    EXPECT_EQ(Conditions(*s, 0, 1), "0 B2=1");
    EXPECT_EQ(Conditions(*s, 0, 2), "0 B3=1");
    EXPECT_EQ(Conditions(*s, 2, 0), "0 C65536=1");
    // One row below C1 the reference would be row 65537, past the last row of the sheet, so it is
    // lost while the rest of the formula stays.
    EXPECT_EQ(Conditions(*s, 2, 1), "0 #REF!=1");
    Close(wb);
}

} // namespace

// A conditional format whose formula, moved to another area of its range, points above the
// first row loses that reference (the engine's #REF!) and the workbook still opens.
TEST_F(Xlsx, AConditionMovedOffTheSheetOpens)
{
    const std::string path = TempPath("cf-off-sheet.xlsx");
    // The sheet's body comes in the braces and the content of the styles part comes last; dxfId 0
    // refers to the single format there.
    MakePackage(path,
                {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"5\"><c r=\"A5\"><v>5</v></c></row></sheetData>"
                 "<conditionalFormatting sqref=\"A5 A1\"><cfRule type=\"expression\" dxfId=\"0\" priority=\"1\">"
                 "<formula>LEN(A4)&gt;1</formula></cfRule></conditionalFormatting>"},
                "<dxfs count=\"1\"><dxf><font><b/></font></dxf></dxfs>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    // Only the opening and the two cell values are compared; what the condition looks like
    // afterwards is left open.
    EXPECT_EQ(Text(s, 0, 0), u"1");
    EXPECT_EQ(Text(s, 0, 4), u"5");
    Close(wb);
}

// A matching rule's number format shows the value, as its fill colours the cell; the rule of
// the first priority wins where several match (-2000 is both <= 1 and < 0); a rule's own code
// holds over a built-in id it names (10 is "0.00%").
TEST_F(Xlsx, ConditionalNumberFormatsShowTheValue)
{
    const std::string path = TempPath("cond-numfmt.xlsx");
    // The rules are listed in the order of priorities 2, 3, 1, so a reader that went by their
    // place in the file would choose the wrong one for A3.
    MakePackage(path,
                {"<sheetData><row r=\"1\"><c r=\"A1\"><v>0.1</v></c></row><row r=\"2\"><c r=\"A2\"><v>1</v></c></row>"
                 "<row r=\"3\"><c r=\"A3\"><v>-2000</v></c></row><row r=\"4\"><c r=\"A4\"><v>100</v></c></row>"
                 "<row r=\"5\"><c r=\"A5\"><v>1000</v></c></row></sheetData>"
                 "<conditionalFormatting sqref=\"A1:A5\">"
                 "<cfRule type=\"cellIs\" dxfId=\"0\" priority=\"2\" operator=\"lessThanOrEqual\"><formula>1</formula></cfRule>"
                 "<cfRule type=\"cellIs\" dxfId=\"1\" priority=\"3\" operator=\"greaterThanOrEqual\"><formula>1000</formula></cfRule>"
                 "<cfRule type=\"cellIs\" dxfId=\"2\" priority=\"1\" operator=\"lessThan\"><formula>0</formula></cfRule>"
                 "</conditionalFormatting>"},
                "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts><cellXfs count=\"1\"><xf/></cellXfs>"
                "<dxfs count=\"3\"><dxf><numFmt numFmtId=\"2\" formatCode=\"0.00\"/></dxf>"
                "<dxf><numFmt numFmtId=\"10\" formatCode=\"#,##0&quot; units&quot;\"/></dxf>"
                "<dxf><numFmt numFmtId=\"11\" formatCode=\"0.00E+00\"/></dxf></dxfs>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    // 0.1 and 1 meet "at most 1" and get two decimals. -2000 meets that too, but the "below 0"
    // rule comes first and gives the exponent form. 100 meets no rule and keeps its plain form.
    // 1000 meets "at least 1000" and gets the grouping and the word.
    const char16_t* expected[] = {u"0.10", u"1.00", u"-2.00E+03", u"100", u"1,000 units"};
    for (int row = 0; row < 5; ++row) {
        CSFormat f;
        CCCellValue v;
        // Format and value are filled in by the call, so both are fresh for each row. The message
        // counts rows from 1, as the sheet does.
        EXPECT_EQ(s.GetCellPaintText(0, row, f, v, 1), std::u16string(expected[row])) << "row " << row + 1;
    }
    Close(wb);
}

// A rule that only fills keeps the cell's own borders and font while it holds, and holds for a
// blank cell as for a 0 ("equal to 0" over A1:B1, A1 empty, B1 holding 1).
TEST_F(Xlsx, ARuleThatOnlyFillsKeepsTheCellsOwnBordersAndHoldsForABlank)
{
    const std::string path = TempPath("cond-fill.xlsx");
    // Both cells use style 1: bold, with a medium left and a thin bottom border. A1 has a style
    // but no value, so the cell exists and is blank. The rule's format has nothing but a fill.
    MakePackage(path,
                {"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"/><c r=\"B1\" s=\"1\"><v>1</v></c></row></sheetData>"
                 "<conditionalFormatting sqref=\"A1:B1\"><cfRule type=\"cellIs\" dxfId=\"0\" priority=\"1\" "
                 "operator=\"equal\"><formula>0</formula></cfRule></conditionalFormatting>"},
                "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font><font><b/><sz val=\"11\"/>"
                "<name val=\"Calibri\"/></font></fonts><borders count=\"2\"><border/><border><left style=\"medium\"/>"
                "<bottom style=\"thin\"/></border></borders><cellXfs count=\"2\"><xf/><xf fontId=\"1\" borderId=\"1\" "
                "applyFont=\"1\" applyBorder=\"1\"/></cellXfs><dxfs count=\"1\"><dxf><fill><patternFill>"
                "<bgColor rgb=\"FFFF0000\"/></patternFill></fill></dxf></dxfs>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    // A1 is blank and counts as 0, so the rule holds; B1 is 1, so it does not.
    const bool filled[] = {true, false};
    for (int col = 0; col < 2; ++col) {
        SCOPED_TRACE(col);
        // Fatal, because the result is used right below. It also makes sure that the blank but
        // styled A1 was kept as a cell.
        ASSERT_NE(s.FindCell(0, BYTE(col)), nullptr);
        CSFormat shown;
        s.FindCell(0, BYTE(col))->GetConditionalDisplayFormat(shown);
        const CSCellFormat& r = shown.Record();
        EXPECT_EQ(r.IsSet(CSCF_BACKGROUND), filled[col]);
        if (filled[col]) {
            EXPECT_EQ(PaletteIndexToRGB(r.background), RGB(255, 0, 0));
        }
        // Tested for both columns: in A1 the borders and the bold font have to survive the rule's
        // fill, in B1 they are simply the cell's own.
        EXPECT_TRUE(r.IsSet(CSCF_LEFTSTYLE));
        // The flags of the four edges lie side by side from the left one on, so a shift by 3 gives
        // the bottom edge, number 3 in GetBorderStyle().
        EXPECT_TRUE(r.IsSet(DWORD(CSCF_LEFTSTYLE) << 3));
        EXPECT_TRUE(r.IsBold());
    }
    Close(wb);
}
