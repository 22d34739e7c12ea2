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

// A cell's style is its whole number format: a General cell in a percent column or row shows
// its number as it is, whether it names a style of its own or none, and a General formula's
// result shows as General, whatever format its result would take when typed.
TEST_F(Xlsx, AGeneralCellDoesNotTakeItsLinesNumberFormat)
{
    const std::string path = TempPath("general.xlsx");
    MakePackage(path,
                {"<cols><col min=\"2\" max=\"2\" width=\"12\" style=\"1\" customWidth=\"1\"/></cols><sheetData>"
                 "<row r=\"1\"><c r=\"B1\"><v>28</v></c><c r=\"C1\"><v>28</v></c></row>"
                 "<row r=\"2\"><c r=\"B2\" s=\"2\"><v>5</v></c></row>"
                 "<row r=\"3\"><c r=\"B3\" s=\"1\"><v>0.5</v></c></row>"
                 "<row r=\"4\" s=\"1\" customFormat=\"1\"><c r=\"C4\" s=\"2\"><v>7</v></c><c r=\"D4\" s=\"1\"><v>0.25</v></c></row>"
                 "<row r=\"6\"><c r=\"A6\"><f>50%</f></c>"
                 "<c r=\"C6\"><f>DATE(2020,1,1)</f><v>43831</v></c><c r=\"D6\" s=\"2\"><f>B3*1</f></c></row>"
                 "</sheetData>"},
                "<numFmts count=\"1\"><numFmt numFmtId=\"166\" formatCode=\"0.0%\"/></numFmts>"
                "<fonts count=\"2\"><font><sz val=\"10\"/><name val=\"Arial\"/></font>"
                "<font><b/><sz val=\"10\"/><name val=\"Arial\"/></font></fonts>"
                "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\"/><xf numFmtId=\"166\" fontId=\"0\" applyNumberFormat=\"1\"/>"
                "<xf numFmtId=\"0\" fontId=\"1\" applyNumberFormat=\"1\" applyFont=\"1\"/></cellXfs>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    const struct {
        int col, row;
        const char16_t* shown;
    } cases[] = {
        {1, 0, u"28"},    // no style of its own in the percent column
        {2, 0, u"28"},    // outside it
        {1, 1, u"5"},     // a bold General style in the percent column
        {1, 2, u"50.0%"}, // its own percent style
        {2, 3, u"7"},     // a General style in a percent row
        {3, 3, u"25.0%"},
        {0, 5, u"0.5"},   // =50% of a General style
        {2, 5, u"43831"}, // a date function's result in a General style
        {3, 5, u"0.5"},   // a percent cell's value through a formula
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(*s, c.col, c.row), c.shown) << c.col << "," << c.row;
    // Saved and opened again, each shows the same (a year of a General style in a percent
    // column came back as 200300.0%, too wide for its column).
    const std::string again = TempPath("general2.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(again)));
    Close(wb);
    wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(again)));
    s = wb->GetSheet(0);
    for (const auto& c : cases)
        EXPECT_EQ(Text(*s, c.col, c.row), c.shown) << "saved " << c.col << "," << c.row;
    Close(wb);
}

// A cell without a style attribute has xf 0, as one with s="0": Japanese workbooks centre every
// cell vertically there (their C3 printed at the foot of a tall row).
TEST_F(Xlsx, ACellWithoutAStyleTakesTheFirstOne)
{
    const std::string path = TempPath("nostyle.xlsx");
    MakePackage(path,
                {"<sheetData><row r=\"1\" ht=\"100\" customHeight=\"1\"><c r=\"A1\"><v>1</v></c>"
                 "<c r=\"B1\" s=\"0\"><v>2</v></c><c r=\"C1\" s=\"1\"><v>3</v></c></row></sheetData>"},
                "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Arial\"/></font></fonts>"
                "<cellXfs count=\"2\"><xf numFmtId=\"10\" fontId=\"0\"><alignment vertical=\"center\" horizontal=\"center\"/></xf>"
                "<xf numFmtId=\"0\" fontId=\"0\" applyAlignment=\"1\"><alignment vertical=\"top\"/></xf></cellXfs>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    const struct {
        int col, vertical;
        bool centred;
        const char16_t* shown;
    } cases[] = {{0, 1, true, u"100.00%"}, {1, 1, true, u"200.00%"}, {2, 0, false, u"3"}};
    for (const auto& c : cases) {
        CSFormat f;
        ASSERT_NE(s->FindCell(0, BYTE(c.col)), nullptr) << c.col;
        s->FindCell(0, BYTE(c.col))->GetFormat(f);
        EXPECT_EQ(f.Record().GetVAlign(), c.vertical) << c.col;
        EXPECT_EQ(f.Record().GetHAlign() == 1, c.centred) << c.col;
        EXPECT_EQ(Text(*s, c.col, 0), c.shown) << c.col;
    }
    Close(wb);
}

// A workbook's own code for a built-in id holds over the built-in one (a generated file gives
// ids 1 and 2 as "#" and "#0.#": its zeros printed as 0 and 0.00).
TEST_F(Xlsx, AFilesCodeForABuiltInIdHoldsOverIt)
{
    const std::string path = TempPath("ownids.xlsx");
    MakePackage(path,
                {"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c><c r=\"B1\" s=\"1\"><v>200</v></c>"
                 "<c r=\"C1\" s=\"2\"><v>12.5</v></c><c r=\"D1\" s=\"3\"><v>0.25</v></c></row></sheetData>"},
                "<numFmts count=\"2\"><numFmt numFmtId=\"1\" formatCode=\"#\"/><numFmt numFmtId=\"2\" formatCode=\"#0.#\"/></numFmts>"
                "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Arial\"/></font></fonts>"
                "<cellXfs count=\"4\"><xf numFmtId=\"0\" fontId=\"0\"/><xf numFmtId=\"1\" fontId=\"0\" applyNumberFormat=\"1\"/>"
                "<xf numFmtId=\"2\" fontId=\"0\" applyNumberFormat=\"1\"/><xf numFmtId=\"10\" fontId=\"0\" applyNumberFormat=\"1\"/></cellXfs>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    EXPECT_EQ(Text(*s, 0, 0), u"");
    EXPECT_EQ(Text(*s, 1, 0), u"200");
    EXPECT_EQ(Text(*s, 2, 0), u"12.5");
    EXPECT_EQ(Text(*s, 3, 0), u"25.00%"); // a built-in id the file leaves alone
    Close(wb);
}

// A cell's style gives its whole alignment, as the column's does not reach a cell with a style:
// general and bottom where the style states none, general as the grid aligns the value's kind.
TEST_F(Xlsx, ACellsStyleAlignsItOverItsColumnsAlignment)
{
    const std::string path = TempPath("colalign.xlsx");
    MakePackage(path,
                {"<cols><col min=\"1\" max=\"1\" width=\"10\" style=\"1\" customWidth=\"1\"/></cols><sheetData>"
                 "<row r=\"1\"><c r=\"A1\" s=\"2\" t=\"inlineStr\"><is><t>left text</t></is></c></row>"
                 "<row r=\"2\"><c r=\"A2\" s=\"2\"><v>5</v></c><c r=\"B2\" s=\"2\"><v>6</v></c></row>"
                 "<row r=\"3\"><c r=\"A3\" s=\"3\"><v>7</v></c></row>"
                 "<row r=\"4\"><c r=\"A4\" s=\"1\"><v>8</v></c></row>"
                 "<row r=\"5\"><c r=\"A5\" s=\"4\" t=\"inlineStr\"><is><t>-</t></is></c></row></sheetData>"},
                "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Arial\"/></font></fonts>"
                "<cellXfs count=\"5\"><xf numFmtId=\"0\" fontId=\"0\"/>"
                "<xf numFmtId=\"0\" fontId=\"0\" applyAlignment=\"1\"><alignment horizontal=\"center\" vertical=\"center\"/></xf>"
                "<xf numFmtId=\"0\" fontId=\"0\"><alignment horizontal=\"general\"/></xf>"
                "<xf numFmtId=\"0\" fontId=\"0\" applyAlignment=\"1\"><alignment horizontal=\"left\" vertical=\"top\"/></xf>"
                "<xf numFmtId=\"0\" fontId=\"0\" applyAlignment=\"1\"><alignment horizontal=\"fill\"/></xf></cellXfs>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    const struct {
        int col, row;
        bool horizontalSet;
        int horizontal, vertical;
    } cases[] = {
        {0, 0, true, 0, 2},  // a text: left, at the foot
        {0, 1, true, 2, 2},  // a number: right
        {1, 1, true, 2, 2},  // outside the column, as the grid aligns it
        {0, 2, true, 0, 0},  // its own alignment
        {0, 3, true, 1, 1},  // the column's style is its own
        {0, 4, true, 3, 2},  // repeated across the cell
    };
    for (const auto& c : cases) {
        CSFormat f;
        CCCellValue shown;
        ASSERT_NE(s->FindCell(WORD(c.row), BYTE(c.col)), nullptr) << c.col << "," << c.row;
        s->GetCellPaintText(c.col, c.row, f, shown, 1);
        EXPECT_EQ(f.Record().IsSet(CSCF_HALIGN), c.horizontalSet) << c.col << "," << c.row;
        if (c.horizontalSet) {
            EXPECT_EQ(f.Record().GetHAlign(), c.horizontal) << c.col << "," << c.row;
        }
        EXPECT_EQ(f.Record().GetVAlign(), c.vertical) << c.col << "," << c.row;
    }
    Close(wb);
}

// Nor does the column's wrapping reach a cell with a style: a title whose style does not wrap
// stays on one line in a wrapping column, whether its style says so or leaves it unsaid (as a
// saved workbook's entries do), and still does once saved and opened again.
TEST_F(Xlsx, ACellsStyleDoesNotWrapInAWrappingColumn)
{
    const std::string path = TempPath("colwrap.xlsx");
    MakePackage(path,
                {"<cols><col min=\"1\" max=\"1\" width=\"10\" style=\"1\" customWidth=\"1\"/></cols><sheetData>"
                 "<row r=\"1\"><c r=\"A1\" s=\"2\" t=\"inlineStr\"><is><t>Specific parameters</t></is></c></row>"
                 "<row r=\"2\"><c r=\"A2\" s=\"3\" t=\"inlineStr\"><is><t>unsaid</t></is></c></row>"
                 "<row r=\"3\"><c r=\"A3\" s=\"1\" t=\"inlineStr\"><is><t>wrapped</t></is></c></row>"
                 "<row r=\"4\"><c r=\"A4\" s=\"2\"><f>1+1</f><v>2</v></c></row></sheetData>"},
                "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Arial\"/></font></fonts>"
                "<cellXfs count=\"4\"><xf numFmtId=\"0\" fontId=\"0\"/>"
                "<xf numFmtId=\"0\" fontId=\"0\" applyAlignment=\"1\"><alignment wrapText=\"1\"/></xf>"
                "<xf numFmtId=\"0\" fontId=\"0\" applyAlignment=\"1\"><alignment wrapText=\"0\"/></xf>"
                "<xf numFmtId=\"0\" fontId=\"0\" applyAlignment=\"1\"><alignment vertical=\"bottom\"/></xf></cellXfs>");
    const struct {
        int row;
        bool wraps;
    } cases[] = {{0, false}, {1, false}, {2, true}, {3, false}};
    auto check = [&](CSWorkbook* wb, const char* which) {
        CSDoc* s = wb->GetSheet(0);
        for (const auto& c : cases) {
            CSFormat f;
            CCCellValue shown;
            ASSERT_NE(s->FindCell(WORD(c.row), 0), nullptr) << which << c.row;
            s->GetCellPaintText(0, c.row, f, shown, 1);
            EXPECT_EQ(f.Record().IsSet(CSCF_WRAP) && (f.Record().alignment & 0x10), c.wraps) << which << c.row;
        }
        const CSRCFormat* column = s->GetColumnRecord(0);
        ASSERT_NE(column, nullptr) << which;
        EXPECT_TRUE(column->Record().IsSet(CSCF_WRAP) && (column->Record().alignment & 0x10)) << which;
    };
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    check(wb, "read ");
    const std::string again = TempPath("colwrap2.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(again)));
    Close(wb);
    wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(again)));
    check(wb, "saved ");
    Close(wb);
}

// An entry without an alignment of its own takes its cell style's (a Japanese workbook's
// Normal style centres vertically, and its cells printed at the foot of their rows), unless it
// says it applies one: then it has the defaults (cells of a workbook whose Normal style centres
// printed centred where other programs print them at the foot).
TEST_F(Xlsx, AStyleWithoutAnAlignmentTakesItsCellStyles)
{
    const std::string path = TempPath("stylealign.xlsx");
    MakePackage(path,
                {"<sheetData><row r=\"1\" ht=\"60\" customHeight=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c>"
                 "<c r=\"B1\" s=\"2\"><v>2</v></c><c r=\"C1\" s=\"3\"><v>3</v></c><c r=\"D1\" s=\"0\"><v>4</v></c></row>"
                 "</sheetData>"},
                "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Arial\"/></font></fonts>"
                "<cellStyleXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\"><alignment vertical=\"center\"/></xf>"
                "<xf numFmtId=\"0\" fontId=\"0\"/></cellStyleXfs>"
                "<cellXfs count=\"4\"><xf numFmtId=\"0\" fontId=\"0\" xfId=\"0\"/>"
                "<xf numFmtId=\"0\" fontId=\"0\" xfId=\"0\" applyAlignment=\"1\"/>"
                "<xf numFmtId=\"0\" fontId=\"0\" xfId=\"0\"><alignment vertical=\"top\"/></xf>"
                "<xf numFmtId=\"0\" fontId=\"0\" xfId=\"1\"/></cellXfs>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    const struct {
        int col, vertical;
    } cases[] = {{0, 2}, {1, 0}, {2, 2}, {3, 1}};
    for (const auto& c : cases) {
        CSFormat f;
        CCCellValue shown;
        s->GetCellPaintText(c.col, 0, f, shown, 1);
        EXPECT_EQ(f.Record().GetVAlign(), c.vertical) << c.col;
    }
    Close(wb);
}

// A font, fill, border or alignment an entry does not apply (applyFont="false" and the like, as
// LibreOffice writes them) is its cell style's: a workbook whose cells leave the font to the
// Normal style printed them in the program's default font, and xf 0's gave the sheet none.
TEST_F(Xlsx, PartsAnEntryDoesNotApplyAreItsCellStyles)
{
    const std::string path = TempPath("notapplied.xlsx");
    MakePackage(path,
                {"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c><c r=\"B1\" s=\"2\"><v>2</v></c>"
                 "<c r=\"C1\"><v>3</v></c></row></sheetData>"},
                "<fonts count=\"2\"><font><sz val=\"10\"/><name val=\"Arial\"/></font>"
                "<font><sz val=\"14\"/><name val=\"Courier New\"/></font></fonts>"
                "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>"
                "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFF0000\"/></patternFill></fill></fills>"
                "<borders count=\"2\"><border/><border><bottom style=\"thin\"/></border></borders>"
                "<cellStyleXfs count=\"1\"><xf fontId=\"1\" fillId=\"2\" borderId=\"1\"><alignment horizontal=\"center\"/></xf>"
                "</cellStyleXfs>"
                "<cellXfs count=\"3\">"
                "<xf xfId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" applyFont=\"false\" applyFill=\"false\" applyBorder=\"false\" "
                "applyAlignment=\"false\"><alignment horizontal=\"left\"/></xf>"
                "<xf xfId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" applyFont=\"0\" applyFill=\"0\" applyBorder=\"0\" applyAlignment=\"0\"/>"
                "<xf xfId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" applyFont=\"1\" applyFill=\"1\" applyBorder=\"1\" "
                "applyAlignment=\"1\"><alignment horizontal=\"right\"/></xf></cellXfs>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    const struct {
        int col;
        const char* face;
        int points;
        bool filled;
        int bottom, horizontal;
    } cases[] = {
        {0, "Courier New", 14, true, 1, 1}, // xf 1: all from the style
        {1, "Arial", 10, false, 0, 2},      // xf 2: its own
        {2, "Courier New", 14, true, 1, 1}, // no style: xf 0, the style's too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.col);
        CSFormat f;
        CCCellValue shown;
        ASSERT_NE(s->FindCell(0, BYTE(c.col)), nullptr);
        s->GetCellPaintText(c.col, 0, f, shown, 1);
        ASSERT_TRUE(f.Record().IsSet(CSCF_FONT));
        EXPECT_EQ(booktest::U8(GetFontNameByIndex(f.Record().fontIndex)), c.face);
        EXPECT_EQ(f.Record().size, c.points);
        EXPECT_EQ(f.Record().IsSet(CSCF_BACKGROUND) && PaletteIndexToRGB(f.Record().background) == RGB(255, 0, 0), c.filled);
        EXPECT_EQ(f.Record().GetBorderStyle(3), c.bottom);
        EXPECT_EQ(f.Record().GetHAlign(), c.horizontal);
    }
    Close(wb);
}

// The cell model keeps one font a cell: a text of runs shows in the font most of its text has
// where a run states it (a bullet in the style's Symbol face before words in Arial printed the
// words as Greek letters), in its style's font otherwise; a save keeps the text and that font.
TEST_F(Xlsx, TextsOfRunsShowInTheFontMostOfTheirTextHas)
{
    const std::string path = TempPath("runs.xlsx");
    const std::string bullet = "<si><r><t>\xC2\xB7</t></r><r><rPr><sz val=\"12\"/><rFont val=\"Times New Roman\"/></rPr>"
                               "<t xml:space=\"preserve\">   </t></r><r><rPr><sz val=\"12\"/><rFont val=\"Arial\"/></rPr>"
                               "<t>Add children in this order</t></r></si>";
    MakePackage(path,
                {"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c><c r=\"B1\" s=\"1\" t=\"s\"><v>1</v></c>"
                 "<c r=\"C1\" s=\"1\" t=\"s\"><v>2</v></c><c r=\"D1\" s=\"1\" t=\"inlineStr\"><is><r><rPr><b/><i/>"
                 "<sz val=\"9\"/><color rgb=\"FFFF0000\"/><rFont val=\"Courier New\"/></rPr><t>inline</t></r><r><t>x</t></r></is></c>"
                 "<c r=\"E1\" s=\"1\" t=\"inlineStr\"><is><t>plain inline</t></is></c></row></sheetData>"},
                "<fonts count=\"2\"><font><sz val=\"10\"/><name val=\"Arial\"/></font>"
                "<font><sz val=\"10\"/><name val=\"Symbol\"/><charset val=\"2\"/></font></fonts>"
                "<cellXfs count=\"2\"><xf fontId=\"0\"/><xf fontId=\"1\" applyFont=\"1\"/></cellXfs>",
                {}, {},
                bullet + "<si><r><t>all in</t></r><r><t> the cell's font</t></r></si><si><t>plain</t></si>");
    const struct {
        int col;
        const char16_t* text;
        const char* face;
        int points;
        bool bold;
        bool red;
    } cases[] = {
        {0, u"\u00B7   Add children in this order", "Arial", 12, false, false},
        {1, u"all in the cell's font", "Symbol", 10, false, false},
        {2, u"plain", "Symbol", 10, false, false},
        {3, u"inlinex", "Courier New", 9, true, true},
        {4, u"plain inline", "Symbol", 10, false, false},
    };
    auto check = [&](CSWorkbook* wb) {
        CSDoc* s = wb->GetSheet(0);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.col);
            EXPECT_EQ(Text(*s, c.col, 0), c.text);
            CSFormat shown;
            ASSERT_TRUE(s->FindCell(0, BYTE(c.col)));
            s->FindCell(0, BYTE(c.col))->GetDisplayFormat(shown, false);
            EXPECT_EQ(booktest::U8(GetFontNameByIndex(shown.Record().fontIndex)), c.face);
            EXPECT_EQ(shown.Record().size, c.points);
            EXPECT_EQ(shown.Record().IsBold(), c.bold);
            EXPECT_EQ(shown.Record().IsSet(CSCF_TEXTCOLOR), c.red);
            if (c.red) {
                EXPECT_EQ(PaletteIndexToRGB(shown.Record().GetTextColor()), PaletteIndexToRGB(NearestAppPaletteIndex(RGB(255, 0, 0))));
            }
        }
    };
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    check(wb);
    const std::string saved = TempPath("runs-saved.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(saved)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(saved)));
    check(back);
    Close(back);
}

// A font of the theme's body (minor) or heading (major) scheme shows in the theme's typeface,
// whatever its name says, unless the scheme's fonts hold that name (an East Asian face a writer
// took from the scheme); without a theme the name stands. A save writes the face shown.
TEST_F(Xlsx, SchemeFontsShowInTheThemesTypeface)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const struct {
        const char* cell;
        const char* name;   // as the font entry names it
        const char* scheme; // Python value of the entry's scheme
        const char* shown;  // with openpyxl's theme (body Calibri, headings Cambria)
    } cases[] = {
        {"A1", "Czcionka tekstu podstawowego", "'minor'", "Calibri"},
        {"A2", "MS Sans Serif", "'major'", "Cambria"},
        {"A3", "\\u5b8b\\u4f53", "'minor'", "\xE5\xAE\x8B\xE4\xBD\x93"},
        {"A4", "Arial", "None", "Arial"},
    };
    const std::string path = TempPath("schemefonts.xlsx");
    std::string script = "import openpyxl\nfrom openpyxl.styles import Font\nwb = openpyxl.Workbook()\ns = wb.active\n";
    for (const auto& c : cases)
        script += std::string("s['") + c.cell + "'] = 12345\ns['" + c.cell + "'].font = Font(name='" + c.name +
                  "', sz=11, scheme=" + c.scheme + ")\n";
    int status = 0;
    const std::string out = Python(script + "wb.save('" + path + "')\n", &status);
    ASSERT_EQ(status, 0) << out;
    auto faces = [&](CSWorkbook* wb) {
        for (int row = 0; row < int(std::size(cases)); ++row) {
            SCOPED_TRACE(cases[row].cell);
            CSFormat shown;
            ASSERT_TRUE(wb->GetSheet(0)->FindCell(row, 0));
            wb->GetSheet(0)->FindCell(row, 0)->GetDisplayFormat(shown, false);
            EXPECT_EQ(booktest::U8(GetFontNameByIndex(shown.Record().fontIndex)), cases[row].shown);
        }
    };
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    faces(wb);
    const std::string saved = TempPath("schemefonts-saved.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(saved)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(saved)));
    faces(back);
    Close(back);
    // Another reader of the saved file finds the faces shown.
    const std::string names = Python("import openpyxl\ns = openpyxl.load_workbook('" + saved +
                                     "').active\nprint('|'.join(s.cell(r, 1).font.name for r in range(1, 5)))\n");
    std::string want;
    for (const auto& c : cases)
        want += std::string(want.empty() ? "" : "|") + c.shown;
    EXPECT_EQ(names, want + "\n");

    // Without a theme part a scheme font keeps its name.
    const std::string bare = TempPath("schemefonts-bare.xlsx");
    MakePackage(bare, {"<sheetData><row r=\"1\"><c r=\"A1\" s=\"0\"><v>1</v></c></row></sheetData>"},
                "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Czcionka tekstu podstawowego\"/>"
                "<scheme val=\"minor\"/></font></fonts><cellXfs count=\"1\"><xf fontId=\"0\"/></cellXfs>");
    CSWorkbook* plain = NewBook();
    ASSERT_TRUE(plain->OnOpenDocument(Path16(bare)));
    CSFormat shown;
    plain->GetSheet(0)->FindCell(0, 0)->GetDisplayFormat(shown, false);
    EXPECT_EQ(booktest::U8(GetFontNameByIndex(shown.Record().fontIndex)), "Czcionka tekstu podstawowego");
    Close(plain);
}

// A fill paints its colour when it has a pattern; one whose pattern is none paints nothing,
// whatever colours it names (writers leave a background colour beside it).
TEST_F(Xlsx, FillsWithoutAPatternPaintNothing)
{
    const std::string path = TempPath("fills.xlsx");
    MakePackage(path, {"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"/><c r=\"B1\" s=\"2\"/><c r=\"C1\" s=\"3\"/></row></sheetData>"},
                "<fills count=\"5\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>"
                "<fill><patternFill patternType=\"none\"><bgColor indexed=\"64\"/></patternFill></fill>"
                "<fill><patternFill patternType=\"none\"><fgColor rgb=\"FFFF0000\"/><bgColor rgb=\"FF00FF00\"/></patternFill></fill>"
                "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFF0000\"/><bgColor indexed=\"64\"/></patternFill></fill></fills>"
                "<cellXfs count=\"4\"><xf/><xf fillId=\"2\" applyFill=\"1\"/><xf fillId=\"3\" applyFill=\"1\"/><xf fillId=\"4\" applyFill=\"1\"/></cellXfs>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    const bool filled[] = {false, false, true};
    for (int col = 0; col < 3; ++col) {
        CSFormat f;
        ASSERT_NE(s->FindCell(0, BYTE(col)), nullptr) << col;
        s->FindCell(0, BYTE(col))->GetFormat(f);
        EXPECT_EQ(f.Record().IsSet(CSCF_BACKGROUND), filled[col]) << col;
    }
    CSFormat solid;
    s->FindCell(0, 2)->GetFormat(solid);
    EXPECT_EQ(PaletteIndexToRGB(solid.Record().background), RGB(255, 0, 0));
    Close(wb);
}

// Each border style as the line the sheet draws: a hair line is the workbook programs' thinnest
// solid line (it printed dotted), dotted stays dotted, the medium dashes are medium lines.
TEST_F(Xlsx, BorderStylesArriveAsTheLinesTheyDraw)
{
    struct Case {
        const char* style;
        int line;
        bool doubled;
    };
    const Case cases[] = {{"thin", 1, false},   {"hair", 1, false},         {"dotted", 4, false},
                          {"medium", 2, false}, {"mediumDashed", 2, false}, {"thick", 3, false},
                          {"dashed", 6, false}, {"dashDot", 7, false},      {"double", 1, true}};
    std::string borders, xfs = "<xf/>", row;
    for (size_t i = 0; i < std::size(cases); ++i) {
        borders += std::string("<border><left style=\"") + cases[i].style + "\"/><bottom style=\"" + cases[i].style +
                   "\"/></border>";
        xfs += "<xf borderId=\"" + std::to_string(i + 1) + "\" applyBorder=\"1\"/>";
        row += "<c r=\"" + std::string(1, char('A' + i)) + "1\" s=\"" + std::to_string(i + 1) + "\"/>";
    }
    const std::string path = TempPath("borders.xlsx");
    MakePackage(path, {"<sheetData><row r=\"1\">" + row + "</row></sheetData>"},
                "<borders count=\"" + std::to_string(std::size(cases) + 1) + "\"><border/>" + borders +
                    "</borders><cellXfs count=\"" + std::to_string(std::size(cases) + 1) + "\">" + xfs + "</cellXfs>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        CSCell* cell = s->FindCell(0, BYTE(i));
        ASSERT_NE(cell, nullptr) << cases[i].style;
        CSFormat f;
        cell->GetFormat(f);
        for (int side : {0, 3}) {
            EXPECT_EQ(f.Record().GetBorderStyle(side), cases[i].line) << cases[i].style << " side " << side;
            EXPECT_EQ(f.Record().IsDoubleLine(side), cases[i].doubled) << cases[i].style << " side " << side;
        }
    }
    Close(wb);
}

// Built-in formats beyond the engine's table and a text-only custom code, as Excel, openpyxl
// and LibreOffice write them.
TEST_F(Xlsx, BuiltInAndTextFormatsShowTheirValues)
{
    struct Case {
        const char* xf; // numFmtId, or a custom code's id
        const char* value;
        const char* type;
        std::u16string shown;
    };
    const Case cases[] = {
        {"5", "1234", "n", u"$1,234 "},
        {"8", "-12.5", "n", u"($12.50)"},
        {"37", "-1234", "n", u"(1,234)"},
        {"40", "1234.5", "n", u"1,234.50 "},
        {"46", "1.5", "n", u"36:00:00"},
        {"48", "12345", "n", u"12.3E+3"},
        {"49", "123", "n", u"123"},
        {"170", "123", "n", u"123"},
        {"170", "-2.5", "n", u"-2.5"},
        {"170", "abc", "inlineStr", u"abc"},
    };
    std::string xfs = "<xf numFmtId=\"0\"/>", cells;
    for (size_t i = 0; i < std::size(cases); ++i) {
        xfs += std::string("<xf numFmtId=\"") + cases[i].xf + "\"/>";
        cells += "<row r=\"" + std::to_string(i + 1) + "\"><c r=\"A" + std::to_string(i + 1) + "\" s=\"" +
                 std::to_string(i + 1) + "\" t=\"" + cases[i].type + "\">" +
                 (std::string(cases[i].type) == "inlineStr" ? "<is><t>" + std::string(cases[i].value) + "</t></is>"
                                                      : "<v>" + std::string(cases[i].value) + "</v>") +
                 "</c></row>";
    }
    const std::string path = TempPath("builtins.xlsx");
    MakePackage(path, {"<sheetData>" + cells + "</sheetData>"},
                "<numFmts count=\"1\"><numFmt numFmtId=\"170\" formatCode=\"@\"/></numFmts><cellXfs count=\"" +
                    std::to_string(std::size(cases) + 1) + "\">" + xfs + "</cellXfs>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Text(*wb->GetSheet(0), 0, int(i)), cases[i].shown) << cases[i].xf << " " << cases[i].value;
    Close(wb);
}

} // namespace

// A built-in number format travels as its id: a workbook read and saved again names the same id
// in .xlsx and .xls and shows the same (a date in format 14 came back as a custom "m/d/yyyy" of
// its own); a file's own code stays a code of its own even where it reads as a built-in one.
TEST_F(Xlsx, BuiltInNumberFormatsSaveAsTheirIds)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string path = TempPath("builtin-ids.xlsx");
    // openpyxl names each built-in id by its own code and writes the id; the last row's code is
    // the workbook's own.
    const char* const formats[] = {"BUILTIN_FORMATS[4]",  "BUILTIN_FORMATS[10]", "BUILTIN_FORMATS[14]",
                                   "BUILTIN_FORMATS[15]", "BUILTIN_FORMATS[17]", "BUILTIN_FORMATS[20]",
                                   "BUILTIN_FORMATS[22]", "'m/d/yyyy'"};
    const std::string want = "4 10 14 15 17 20 22 own\n";
    const int rows = int(std::size(formats));
    std::string make = "import openpyxl, datetime\n"
                       "from openpyxl.styles.numbers import BUILTIN_FORMATS\n"
                       "wb = openpyxl.Workbook()\n"
                       "s = wb.active\n"
                       "s.column_dimensions['A'].width = 30\n";
    for (int i = 0; i < rows; ++i)
        make += "s.cell(" + std::to_string(i + 1) + ", 1, datetime.datetime(2024, 3, 7, 14, 30)).number_format = " +
                formats[i] + "\n";
    make += "wb.save('" + path + "')\n";
    int status = 0;
    std::string out = Python(make, &status);
    ASSERT_EQ(status, 0) << out;
    auto shown = [&](const std::string& file) {
        CSWorkbook* wb = NewBook();
        EXPECT_TRUE(wb->OnOpenDocument(Path16(file))) << file;
        std::vector<std::u16string> texts;
        for (int r = 0; r < rows; ++r)
            texts.push_back(Text(*wb->GetSheet(0), 0, r));
        Close(wb);
        return texts;
    };
    const std::vector<std::u16string> read = shown(path);
    EXPECT_EQ(read[2], u"3/7/2024");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    const std::string xlsx = TempPath("builtin-ids-saved.xlsx"), xls = TempPath("builtin-ids-saved.xls");
    ASSERT_TRUE(wb->InternalDoSaveByType(CString(Path16(xlsx)), 0, 1));
    ASSERT_TRUE(wb->InternalDoSaveByType(CString(Path16(xls)), 0, 1));
    Close(wb);
    EXPECT_EQ(shown(xlsx), read);
    EXPECT_EQ(shown(xls), read);
    // Ids past the built-in ones are the workbook's own.
    out = Python("import openpyxl\n"
                 "s = openpyxl.load_workbook('" + xlsx + "').active\n"
                 "ids = [s.cell(r, 1)._style.numFmtId for r in range(1, " + std::to_string(rows + 1) + ")]\n"
                 "print(' '.join(str(i) if i < 164 else 'own' for i in ids))\n",
                 &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, want) << "xlsx";
    if (std::system("/usr/bin/python3 -c 'import xlrd' 2>/dev/null") == 0) {
        out = Python("import xlrd\n"
                     "b = xlrd.open_workbook('" + xls + "', formatting_info=True)\n"
                     "s = b.sheet_by_index(0)\n"
                     "ids = [b.xf_list[s.cell_xf_index(r, 0)].format_key for r in range(" + std::to_string(rows) + ")]\n"
                     "print(' '.join(str(i) if i < 164 else 'own' for i in ids))\n",
                     &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_EQ(out, want) << "xls";
    }
}
