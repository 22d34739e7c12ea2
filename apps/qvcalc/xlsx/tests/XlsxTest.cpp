/*
 * Drives whole workbooks through saving and opening as .xlsx and .xlsm and checks what comes out.
 * The usual path is to build or enter cells, save to a temporary path, close, open the file in a
 * fresh workbook and compare cells, formats and settings. Other tests read the XML of single
 * parts, feed in hand-made packages, or let openpyxl, Gnumeric, LibreOffice and xmllint read or
 * write the other side. Where such a tool is absent the test skips or leaves out that stage, so
 * checks needing no tool mostly stand first. Application settings are global and must be set
 * before the workbook that uses them is created.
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
using booktest::Shown;
using xlsxtest::Xlsx;

namespace {

// Saves the sample book, closes it and reads the file into a new workbook, so that each value
// below comes from the package and not from the book still in memory. ASSERT is used where later
// lines would index or dereference what failed, since it ends the test body at once; EXPECT lets
// the remaining checks run.
TEST_F(Xlsx, OurPackageReadsBackInOurs)
{
    CSWorkbook* wb = SampleBook();
    const std::string path = TempPath("round.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(path)));
    ASSERT_EQ(back->GetSheetCount(), 2);
    // A blank in a sheet's name stays, and formulas quote the name.
    EXPECT_EQ(std::u16string(back->GetSheetName(1).GetString()), u"My Data");
    // Mind the two index orders used from here on: Text and Formula take the column and then the
    // row, FindCell and GetOrCreateCell take the row and then the column, and both count from
    // zero. So Text(*s, 2, 1) reads C2, while FindCell(1, 0) is A2.
    CSDoc* s = back->GetSheet(0);
    EXPECT_FALSE(s->IsShown());
    EXPECT_EQ(Text(*s, 0, 0), u"Name");
    EXPECT_EQ(Formula(*s, 1, 1), u"=A2*2");
    EXPECT_EQ(Formula(*s, 2, 1), u"=$A$2+'My Data'!B3");
    // A2 holds 3.5 and B3 of the second sheet holds 10, so the formula that crosses sheets must
    // give 13.5. It needs both sheets in place under their names when it is worked out.
    EXPECT_EQ(Text(*s, 2, 1), u"13.5");
    // Formulas read back in the application's own notation, where a range is written A2..B2. In
    // the package the same formula stands as SUM(A2:B2), which the check with openpyxl further
    // down sees.
    EXPECT_EQ(Formula(*s, 6, 1), u"=SUM(A2..B2)");
    EXPECT_EQ(s->GetColumnWidth(2), 150);
    EXPECT_EQ(s->GetColumnWidth(8), 0);
    EXPECT_TRUE(s->GetColumnRecord(9) && s->GetColumnRecord(9)->IsHidden());
    EXPECT_EQ(s->GetFrozenRows(), 3);
    EXPECT_EQ(s->GetZoom(), 75);
    // Ranges are given as left, top, right, bottom, counted from zero, so this is A4:B5. That is
    // again the column before the row, unlike the cell lookups.
    EXPECT_TRUE(s->IsMergedRegion({0, 3, 1, 4}));
    CSFormat f;
    s->FindCell(1, 0)->GetFormat(f);
    EXPECT_TRUE(f.Record().IsBold());
    EXPECT_TRUE(f.Record().IsSet(CSCF_BACKGROUND));
    // Index 0 is the left edge: openpyxl reports this same cell's left border as double. Index 3
    // is the bottom edge, as the tests on imported borders show.
    EXPECT_TRUE(f.Record().IsDoubleLine(0));
    EXPECT_NE(back->GetNameManager().FindName(u"Total"), nullptr);
    Close(back);
    // The macro-enabled name opens through the same route.
    const std::string xlsm = TempPath("round.xlsm");
    // The bytes are copied unchanged, so the extension is the one difference between the two
    // files. Both sheets must still open from a package that was written under an .xlsx name.
    booktest::WriteFile(xlsm, booktest::ReadFile(path));
    CSWorkbook* macro = NewBook();
    ASSERT_TRUE(macro->OnOpenDocument(Path16(xlsm)));
    EXPECT_EQ(macro->GetSheetCount(), 2);
    Close(macro);
}

// The extension of the path is all that asks for the macro-enabled form. The type number is
// checked after the save and once more after a fresh open, so both the writer and the reader have
// to derive 15 for themselves.
TEST_F(Xlsx, AMacroEnabledNameWritesAMacroEnabledWorkbook)
{
    CSWorkbook* wb = SampleBook();
    const std::string path = TempPath("macro.xlsm");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    EXPECT_EQ(wb->GetFileType(), 15);
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(path)));
    EXPECT_EQ(back->GetSheetCount(), 2);
    EXPECT_EQ(back->GetFileType(), 15);
    Close(back);
    // The skip stands after our own round trip, so that part of the test runs on machines without
    // openpyxl too.
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    // The package says what it is: a peer refuses an .xlsm whose main part is a plain workbook's.
    int status = 0;
    // The first line printed tells which content type the package declares, the second lists the
    // sheets. The search below spans the line break between them, so one match proves both the
    // macro-enabled type and the sheet names in their order.
    const std::string out = Python("import zipfile, openpyxl\n"
                                   "types = zipfile.ZipFile('" + path + "').read('[Content_Types].xml').decode()\n"
                                   "print('macro' if 'sheet.macroEnabled.main+xml' in types else 'plain')\n"
                                   "wb = openpyxl.load_workbook('" + path + "', keep_vba=True)\n"
                                   "print(wb.sheetnames)\n",
                                   &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("macro\n['Sheet1', 'My Data']"), std::string::npos) << out;
}

// Saving, opening and saving again has to reach the same bytes. That holds only if the reader
// keeps everything the writer puts out and the writer numbers its styles, strings and
// relationships the same way from a loaded book as from a built one.
TEST_F(Xlsx, ARereadPackageWritesTheSameBytes)
{
    // Names the import keeps as they are ("My Data" would come back as "My_Data").
    CSWorkbook* wb = SampleBook(u"Data");
    const std::string first = TempPath("same1.xlsx"), second = TempPath("same2.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(first)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(first)));
    EXPECT_EQ(Text(*back->GetSheet(0), 0, 0), u"Name");
    // The cells are looked at before and after the second save, because writing a sheet must leave
    // the open workbook's own rows as they were.
    EXPECT_TRUE(back->GetSheet(0)->HasCellsInRow(0));
    ASSERT_TRUE(back->OnSaveDocument(Path16(second)));
    EXPECT_EQ(Text(*back->GetSheet(0), 0, 0), u"Name");
    Close(back);
    // The parts are compared one by one before the whole file, so that a difference is reported
    // with its part and place instead of as two unequal archives.
    for (const char16_t* part : {u"/xl/workbook.xml", u"/xl/styles.xml", u"/xl/sharedStrings.xml",
                                 u"/xl/worksheets/sheet1.xml", u"/xl/worksheets/sheet2.xml", u"/xl/comments1.xml"})
    {
        const std::string a = PartText(first, part), b = PartText(second, part);
        // Finds the first differing character, then the message shows 300 characters beginning 120
        // before it. With a difference at 500 the excerpt starts at 380, and with one at 50 it
        // starts at 0, since the subtraction would wrap below zero. The index never passes the end
        // of the shorter text, so substr stays within range.
        size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at])
            ++at;
        EXPECT_EQ(a, b) << booktest::U8(part) << " differs at\n" << a.substr(at > 120 ? at - 120 : 0, 300) << "\n"
                        << b.substr(at > 120 ? at - 120 : 0, 300);
    }
    // Equality of the complete archives also covers the parts not listed above and the zip's own
    // records. Nothing that varies between two saves, such as the time of writing, may therefore
    // enter the package.
    EXPECT_EQ(booktest::ReadFile(first), booktest::ReadFile(second));
}

TEST_F(Xlsx, TextsKeepEveryCharacter)
{
    // Each text strains another step of the escaping: blanks at the ends, a line break and a tab,
    // control characters that XML 1.0 forbids, a literal that looks like an escape, the markup
    // characters, a character outside the basic plane, and a leading equals sign. The literal
    // _x0041_ must come back as those seven characters and not as the letter A.
    const std::u16string texts[] = {u"  padded  ", u"line\nbreak\ttab", u"ctl\x01\x1F end", u"_x0041_ literal",
                                    u"<&>\"'", u"emoji \U0001F600 ünï", u"=not a formula"};
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    for (int i = 0; i < int(std::size(texts)); ++i) {
        CCCellValue v;
        // The value is set directly as text. Entering it as typed input would make a formula of a
        // text that begins with an equals sign.
        v.SetText(texts[i]);
        s->GetOrCreateCell(WORD(i), 0)->SetValue(*s->ctx(), v);
    }
    const std::string path = TempPath("texts.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(path)));
    for (int i = 0; i < int(std::size(texts)); ++i) {
        CSCell* cell = back->GetSheet(0)->FindCell(WORD(i), 0);
        ASSERT_TRUE(cell) << i;
        EXPECT_EQ(cell->GetValue().GetText().str(), texts[i]) << i;
    }
    Close(back);
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    // Control characters travel as _xHHHH_ escapes, which openpyxl leaves as they are; the others
    // reach it unchanged.
    int status = 0;
    // openpyxl counts rows from 1, so rows 1, 5, 6 and 7 are the array entries 0, 4, 5 and 6.
    // Printing through ascii() makes the comparison independent of the encoding of Python's
    // output.
    const std::string out = Python("import openpyxl\n"
                                   "s = openpyxl.load_workbook('" + path + "').active\n"
                                   "print(ascii([s.cell(row=i, column=1).value for i in (1, 5, 6, 7)]))\n",
                                   &status);
    EXPECT_NE(out.find("['  padded  ', '<&>\"\\'', 'emoji \\U0001f600 \\xfcn\\xef', '=not a formula']"),
              std::string::npos)
        << out;
}

// Cells of one shared string hold its text once; a cell edited (or cleared) afterwards changes
// alone, in the sheet and in the package written next.
TEST_F(Xlsx, CellsOfOneSharedStringShareItAndChangeAlone)
{
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col) {
            CCCellValue v;
            v.SetText(col == 0 ? u"same" : u"other");
            s->GetOrCreateCell(WORD(row), BYTE(col))->SetValue(*s->ctx(), v);
        }
    const std::string path = TempPath("shared-texts.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(path)));
    CSDoc* b = back->GetSheet(0);
    // The address of the characters stands for the copy itself. Equal text would also be found in
    // separate copies, whereas equal addresses show that the three cells of column A hold one
    // buffer.
    const char16_t* held = b->FindCell(0, 0)->GetValue().GetText().c_str();
    EXPECT_EQ(b->FindCell(1, 0)->GetValue().GetText().c_str(), held);
    EXPECT_EQ(b->FindCell(2, 0)->GetValue().GetText().c_str(), held);
    // The second column's text is a different shared string, so it must not end up in the same
    // buffer.
    EXPECT_NE(b->FindCell(0, 1)->GetValue().GetText().c_str(), held);
    // Two ways to change a sharing cell: A2 gets new text and A3 is cleared of its values. Either
    // would show up in the neighbours if the change were made in the common buffer instead of in
    // the cell's own value.
    Enter(*b, 0, 1, u"edited");
    b->FindCell(2, 0)->Clear(*b->ctx(), CSCLEAR_VALUES);
    // Lists the cells row by row with a comma after each one, so a cleared cell leaves an empty
    // field. Rows (same, other), (edited, other) and (empty, other) give
    // "same,other,edited,other,,other,".
    auto dump = [](CSDoc& sheet) {
        std::string out;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 2; ++col)
                out += booktest::U8(Text(sheet, col, row)) + ",";
        return out;
    };
    EXPECT_EQ(dump(*b), "same,other,edited,other,,other,");
    const std::string again = TempPath("shared-texts-again.xlsx");
    ASSERT_TRUE(back->OnSaveDocument(Path16(again)));
    Close(back);
    CSWorkbook* third = NewBook();
    ASSERT_TRUE(third->OnOpenDocument(Path16(again)));
    // The same listing from the saved copy shows that the writer took each cell's present text,
    // not the string the cell was first loaded with.
    EXPECT_EQ(dump(*third->GetSheet(0)), "same,other,edited,other,,other,");
    Close(third);
}

TEST_F(Xlsx, PeersReadWhatWeWrite)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    CSWorkbook* wb = SampleBook();
    const std::string path = TempPath("peer.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    int status = 0;
    // openpyxl loads formulas, not their cached results, unless it is told otherwise, so the cells
    // with formulas print as their source text. Each print makes one line and the checks below
    // look for these pieces separately, which keeps a failure tied to one feature.
    const std::string out = Python("import openpyxl\n"
                                   "wb = openpyxl.load_workbook('" + path + "')\n"
                                   "s = wb.worksheets[0]\n"
                                   "print(wb.sheetnames, s.sheet_state, wb.worksheets[1].sheet_state)\n"
                                   "print(s['A1'].value, s['B1'].value, s['A2'].value, s['B2'].value, s['C2'].value)\n"
                                   "print(s['D2'].value, s['E2'].value, s['F2'].value, s['G2'].value)\n"
                                   "a2 = s['A2']\n"
                                   "print(a2.font.b, a2.fill.fill_type, a2.border.left.style, a2.number_format)\n"
                                   "print(sorted(str(r) for r in s.merged_cells.ranges), s.freeze_panes)\n"
                                   "print(s.sheet_view.zoomScaleNormal, round(s.column_dimensions['C'].width, 2))\n"
                                   "print(list(wb.defined_names.keys()) if hasattr(wb.defined_names, 'keys') else "
                                   "[d.name for d in wb.defined_names.definedName])\n",
                                   &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("['Sheet1', 'My Data']"), std::string::npos) << out;
    EXPECT_NE(out.find("hidden visible"), std::string::npos) << out;
    EXPECT_NE(out.find("Name Name 3.5 =A2*2 =$A$2+'My Data'!B3"), std::string::npos) << out;
    // The parentheses of 1-(2-3) have to be kept: with them the result is 2, without them it would
    // be -4. The range is back to the colon form that other programs expect.
    EXPECT_NE(out.find("=1-(2-3) =1/0 =\"a\"&\"b\" =SUM(A2:B2)"), std::string::npos) << out;
    EXPECT_NE(out.find("True solid double 0.00"), std::string::npos) << out;
    // freeze_panes names the first cell that scrolls, so A4 means that rows 1 to 3 are frozen,
    // matching the three frozen rows our own reader reports.
    EXPECT_NE(out.find("['A4:B5'] A4"), std::string::npos) << out;
    EXPECT_NE(out.find("75 "), std::string::npos) << out;
    EXPECT_NE(out.find("Total"), std::string::npos) << out;
    if (Has("/usr/bin/ssconvert")) {
        const std::string csv = TempPath("peer.csv");
        // With -S ssconvert writes a file for every sheet and puts the sheet's number in place of
        // %n, counting from 0. The sample's two sheets therefore become the files ending in -0.csv
        // and -1.csv.
        ASSERT_EQ(std::system(("/usr/bin/ssconvert -S -T Gnumeric_stf:stf_csv '" + path + "' '" + csv + "-%n.csv' > /dev/null 2>&1").c_str()), 0);
        std::stringstream text;
        text << std::ifstream(csv + "-0.csv").rdbuf();
        const std::string first = text.str();
        // Both files are removed before the comparison, so a failing expectation leaves nothing
        // behind.
        std::remove((csv + "-0.csv").c_str());
        std::remove((csv + "-1.csv").c_str());
        // The row as Gnumeric shows it: 3.5, then 3.5*2, 3.5+10, 1-(2-3), 1/0, "a"&"b" and 3.5+7.
        // Values, operators, the error and the reference to the other sheet are covered by this
        // one line.
        EXPECT_NE(first.find("3.5,7,13.5,2,#DIV/0!,ab,10.5"), std::string::npos) << first;
    }
}

// The opposite direction of the test above: the package is made by openpyxl, and our reader has to
// find the same kinds of content in a file laid out by someone else.
TEST_F(Xlsx, WeReadWhatOpenpyxlWrites)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string path = TempPath("fromopenpyxl.xlsx");
    int status = 0;
    // openpyxl stores formulas without results, so every calculated value expected below has to be
    // worked out by us after opening. The two sheets also refer to each other, which means that a
    // formula on the first sheet depends on one of a sheet that comes later in the package.
    const std::string out = Python("import openpyxl, datetime\n"
                                   "from openpyxl.styles import Font, PatternFill, Border, Side\n"
                                   "wb = openpyxl.Workbook()\n"
                                   "s = wb.active\n"
                                   "s.title = 'Data'\n"
                                   "s['A1'] = 2.5\n"
                                   "s['A2'] = 'text'\n"
                                   "s['A3'] = True\n"
                                   "s['A4'] = '=A1*4'\n"
                                   "s['A5'] = '=SUMPRODUCT(A1:A1,A1:A1)'\n"
                                   "s['A6'] = '=IF(A1>2,\"big\",\"small\")'\n"
                                   "s['B1'] = '=LARGE(A1:A4,1)'\n"
                                   "s['A1'].font = Font(bold=True, italic=True)\n"
                                   "s['A1'].fill = PatternFill('solid', fgColor='FFFF0000')\n"
                                   "s['A1'].border = Border(bottom=Side(style='double'))\n"
                                   "s['A1'].number_format = '0.00'\n"
                                   "s.row_dimensions[10].height = 30\n"
                                   "s.merge_cells('C3:D4')\n"
                                   "t = wb.create_sheet('2 nd')\n"
                                   "t['A1'] = '=Data!A1+1'\n"
                                   "s['B2'] = \"='2 nd'!A1*2\"\n"
                                   "wb.save('" + path + "')\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    ASSERT_EQ(wb->GetSheetCount(), 2);
    // Another program's sheet names are kept, blanks and leading digits too, and formulas
    // find the sheet by them.
    EXPECT_EQ(std::u16string(wb->GetSheetName(1).GetString()), u"2 nd");
    EXPECT_EQ(Formula(*wb->GetSheet(0), 1, 1), u"='2 nd'!A1*2");
    // The chain runs over both sheets: A1 is 2.5, A1 of the second sheet adds 1 and gives 3.5, and
    // B2 doubles that to 7.
    EXPECT_EQ(Text(*wb->GetSheet(0), 1, 1), u"7");
    CSDoc* s = wb->GetSheet(0);
    EXPECT_EQ(Text(*s, 0, 1), u"text");
    EXPECT_EQ(Formula(*s, 0, 3), u"=A1*4");
    EXPECT_EQ(Text(*s, 0, 3), u"10");
    // Functions are translated on import, by name and by argument order. SUMPRODUCT appears under
    // the name SUMTIMES, and LARGE takes its rank first, so LARGE(A1:A4,1) reads as
    // LARGE(1,A1..A4) two checks further down.
    EXPECT_EQ(Formula(*s, 0, 4), u"=SUMTIMES(A1..A1,A1..A1)");
    EXPECT_EQ(Text(*s, 0, 5), u"big");
    EXPECT_EQ(Formula(*s, 1, 0), u"=LARGE(1,A1..A4)");
    EXPECT_TRUE(s->FindCell(2, 0)->GetValue().IsLogical());
    EXPECT_EQ(Text(*wb->GetSheet(1), 0, 0), u"3.5");
    // Heights are stored in points and held in pixels at 96 dpi: 30 points are 30*96/72 = 40
    // pixels. Row index 9 is the file's row 10.
    EXPECT_EQ(s->GetRowHeight(9), 40);
    EXPECT_TRUE(s->IsMergedRegion({2, 2, 3, 3}));
    CSFormat f;
    s->FindCell(0, 0)->GetFormat(f);
    EXPECT_TRUE(f.Record().IsBold());
    EXPECT_TRUE(f.Record().IsSet(CSCF_BACKGROUND));
    EXPECT_TRUE(f.Record().IsDoubleLine(3));
    // The stored value is 2.5, and the second decimal comes from the imported number format 0.00.
    EXPECT_EQ(Text(*s, 0, 0), u"2.50");
    Close(wb);
}

// Gnumeric serves as the independent calculator. One package without cached results goes to
// ssconvert and to our reader, and the two columns of results are compared number by number.
TEST_F(Xlsx, RecalculatedResultsMatchGnumeric)
{
    if (!HasOpenpyxl() || !Has("/usr/bin/ssconvert"))
        GTEST_SKIP() << "python3-openpyxl or ssconvert is not installed";
    // Formulas without cached values: both programs calculate them.
    const std::vector<std::string> formulas{
        "=SUM(A1:A5)",          "=AVERAGE(A1:A5)*2",        "=PMT(0.05/12,60,-20000)", "=LARGE(A1:A5,2)",
        "=SUMPRODUCT(A1:A5,B1:B5)", "=ROUND(A3/7,4)",       "=IF(A1>2,A2^2,-A2)",      "=MAX(A1:B5)-MIN(A1:B5)",
        "=SQRT(A5)+ABS(-A4)",   "=FV(0.04,10,-100)",        "=MOD(A5,3)+INT(A3/2)",    "=COUNT(A1:B5)",
        "=PV(0.08/12,240,500)", "=SMALL(B1:B5,1)+2^-3",     "=A1*B1+A2*B2-A3/B3",      "=-A1^2+10%"};
    // Columns A and B get five rows of data, and formula number i goes into column C of row i+1.
    // The formulas run on below the data, so those rows have empty cells in A and B.
    std::string script = "import openpyxl\nwb = openpyxl.Workbook()\ns = wb.active\n"
                         "for i, (a, b) in enumerate([(1, 0.5), (2.25, 3), (3, -1.5), (4, 8), (12.5, 0.125)]):\n"
                         "    s.cell(row=i + 1, column=1, value=a)\n    s.cell(row=i + 1, column=2, value=b)\n";
    for (size_t i = 0; i < formulas.size(); ++i)
        script += "s.cell(row=" + std::to_string(i + 1) + ", column=3, value='" + formulas[i] + "')\n";
    const std::string path = TempPath("recalc.xlsx"), csv = TempPath("recalc.csv");
    script += "wb.save('" + path + "')\n";
    int status = 0;
    const std::string out = Python(script, &status);
    ASSERT_EQ(status, 0) << out;
    ASSERT_EQ(std::system(("/usr/bin/ssconvert --recalc -T Gnumeric_stf:stf_csv '" + path + "' '" + csv +
                           "' > /dev/null 2>&1")
                              .c_str()),
              0);
    std::ifstream in(csv);
    std::vector<double> expected;
    // The result is what follows the last comma of each line. A row with data looks like
    // "1,0.5,22.75" and one below the data like ",,value", and both give the third column. A line
    // without a comma would be taken whole, because npos + 1 wraps to 0.
    for (std::string line; std::getline(in, line);)
        expected.push_back(std::strtod(line.substr(line.rfind(',') + 1).c_str(), nullptr));
    // Pairs the two lists by position, so a lost or additional line has to stop the test here
    // before each later result is compared with its neighbour's.
    ASSERT_EQ(expected.size(), formulas.size());
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    for (size_t i = 0; i < formulas.size(); ++i) {
        CSCell* cell = s->FindCell(WORD(i), 2);
        ASSERT_TRUE(cell && cell->GetFormula()) << formulas[i];
        const double ours = cell->GetValue().GetDouble();
        // The tolerance is relative for large results and absolute for those below 1. The sum
        // 22.75 may differ by about 2.3e-11, while a result near zero still has a margin of 1e-12
        // instead of none.
        EXPECT_NEAR(ours, expected[i], 1e-12 * std::max(1.0, std::fabs(expected[i]))) << formulas[i];
    }
    Close(wb);
}

TEST_F(Xlsx, CommentsTravelBothWays)
{
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    Enter(*s, 1, 4, u"5");
    CSCell* cell = s->GetOrCreateCell(4, 1);
    // The comment is created for its cell and then moved into it, so the cell owns it from there
    // on. The text holds a dash and letters outside ASCII to prove the encoding of the comments
    // part.
    auto comment = std::make_unique<CSCommentData>(cell);
    comment->SetText(u"Check this – ünïcode");
    cell->SetComment(std::move(comment));
    const std::string path = TempPath("comments.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(path)));
    CSCell* read = back->GetSheet(0)->FindCell(4, 1);
    ASSERT_TRUE(read && read->GetComment());
    EXPECT_EQ(read->GetComment()->GetText(), u"Check this – ünïcode");
    Close(back);
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string other = TempPath("comments2.xlsx");
    int status = 0;
    // Python first prints what it finds on B5 and then adds a comment of its own to C1, saving
    // under a second name. One script thus checks our writer and supplies the input for our
    // reader.
    const std::string out = Python("import openpyxl\n"
                                   "from openpyxl.comments import Comment\n"
                                   "wb = openpyxl.load_workbook('" + path + "')\n"
                                   "c = wb.active['B5'].comment\n"
                                   "print(repr(c.text), bool(c.author))\n"
                                   "wb.active['C1'].comment = Comment('from peer', 'Someone')\n"
                                   "wb.save('" + other + "')\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    // The author is tested for being non-empty and not for a certain name, so the check does not
    // depend on what the writer puts there.
    EXPECT_NE(out.find("'Check this – ünïcode' True"), std::string::npos) << out;
    CSWorkbook* peer = NewBook();
    ASSERT_TRUE(peer->OnOpenDocument(Path16(other)));
    // Row 0, column 2 is C1, a cell that exists for its comment alone: the script gave it no
    // value. The reader has to create such a cell to have somewhere to hang the comment.
    CSCell* c1 = peer->GetSheet(0)->FindCell(0, 2);
    ASSERT_TRUE(c1 && c1->GetComment());
    EXPECT_EQ(c1->GetComment()->GetText(), u"from peer");
    Close(peer);
}

TEST(XlsxTypes, TheQuotedTypeIdsAreTheGeneratedOnes)
{
    // Namespace 80 (SpreadsheetML) and 91 (DrawingML) shifted by 16, plus the index in schema order.
    const struct {
        std::uint32_t generated, ns, index;
    } cases[] = {
        {msox::ids::sml::CT_Workbook, 80, 431},   {msox::ids::sml::CT_DefinedName, 80, 446},
        {msox::ids::sml::CT_Worksheet, 80, 267},  {msox::ids::sml::CT_Sheet, 80, 438},
        {msox::ids::sml::CT_Col, 80, 272},        {msox::ids::sml::CT_Row, 80, 273},
        {msox::ids::sml::CT_Cell, 80, 274},       {msox::ids::sml::CT_MergeCell, 80, 290},
        {msox::ids::sml::CT_Sst, 80, 237},        {msox::ids::sml::CT_Stylesheet, 80, 365},
        {msox::ids::sml::CT_Font, 80, 401},       {msox::ids::sml::CT_Fill, 80, 373},
        {msox::ids::sml::CT_Border, 80, 368},     {msox::ids::sml::CT_NumFmt, 80, 379},
        {msox::ids::sml::CT_Xf, 80, 382},         {msox::ids::dml::CT_OfficeStyleSheet, 91, 269},
        {msox::ids::sml::CT_Comments, 80, 113},   {msox::ids::sml::CT_Comment, 80, 116},
    };
    // For CT_Workbook the sum is (80 << 16) + 431 = 5242880 + 431 = 5243311. Should a regenerated
    // header place a type elsewhere in the schema order, its number no longer matches the table,
    // and the failure names the index concerned.
    for (const auto& c : cases)
        EXPECT_EQ(c.generated, (c.ns << 16) + c.index) << c.index;
}

// The anchor is a list of eight numbers: column, offset, row, offset for the top left corner and
// the same for the bottom right one. Blanks after the commas are accepted, but the count has to be
// exact.
TEST(XlsxAnchor, LegacyAnchorsReadStrictly)
{
    int a[8];
    ASSERT_TRUE(ParseLegacyAnchor("1, 5, 2, 3, 4, 0, 9, 16", a));
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[3], 3);
    EXPECT_EQ(a[7], 16);
    // The refused lists are, in order: empty, one number short, one too many, a letter among the
    // digits, column 256 where the last is 255, row 70000 where the last is 65535, a negative
    // column, and an offset far out of range. The limits on columns and rows are those of the
    // sheet's grid.
    for (const char* bad : {"", "1, 5, 2, 3, 4, 0, 9", "1,5,2,3,4,0,9,16,1", "1, 5, 2, x, 4, 0, 9, 16",
                            "256, 0, 0, 0, 0, 0, 0, 0", "0, 0, 70000, 0, 0, 0, 0, 0", "-1, 0, 0, 0, 0, 0, 0, 0",
                            "1, 99999999, 2, 3, 4, 0, 9, 16"})
        EXPECT_FALSE(ParseLegacyAnchor(bad, a)) << bad;
}

// Pins details of the written XML that a round trip would not notice, because our reader would
// accept other forms as well. Each search below stands for one such detail, so a deliberate change
// of the writer's output has to be made here too.
TEST_F(Xlsx, WrittenPartsHaveTheirShape)
{
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    Enter(*s, 0, 0, u"x");
    Enter(*s, 1, 0, u"x");
    Enter(*s, 0, 1, u"1.5");
    Enter(*s, 0, 2, u"2");
    Enter(*s, 0, 3, u"3");
    Enter(*s, 0, 4, u"TRUE");
    // Three number formats on three cells: a built-in one, which the file refers to by its fixed
    // number, and two custom ones, which need entries of their own in the styles part. The last
    // code holds an escaped blank and quoted text, so it also passes through the attribute's
    // escaping.
    CSFormat twoPlaces, custom1, custom2;
    twoPlaces.Engine().SetNumberFormat(getBuiltInNumberFormat(2));
    CCNumberFormat nf;
    nf.setCustomFormat(u"0.000");
    custom1.Engine().SetNumberFormat(nf);
    nf.setCustomFormat(u"#,##0.0\\ \"kg\"");
    custom2.Engine().SetNumberFormat(nf);
    s->ApplyFormatToRange({0, 1, 0, 1}, twoPlaces, nullptr);
    s->ApplyFormatToRange({0, 2, 0, 2}, custom1, nullptr);
    s->ApplyFormatToRange({0, 3, 0, 3}, custom2, nullptr);
    // Row index 5 gets a format but no cell. The row still has to be written, as row 6, or its
    // formatting would be lost.
    s->GetOrCreateRowRecord(5)->Record().SetBold(true);
    s->MergeCells({2, 0, 3, 1}, nullptr);
    s->MergeCells({2, 3, 3, 4}, nullptr);
    CSHeaderFooterData header = s->GetHeader();
    // The left section holds the sheet name code, &S in the application and &A in the file. The
    // other two are emptied, so the written header must begin and end with the left section.
    header.text[0] = u"&S";
    header.text[1] = u"";
    header.text[2] = u"";
    s->SetHeader(header);
    const std::string path = TempPath("shape.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    {
        // Relationships of the workbook part: styles, theme, the sheets, sharedStrings last.
        pkgzip::PackagePtr p = pkgzip::zip_package(qvwin::FromUtf8(path));
        pkgzip::Part* bookPart = nullptr;
        for (pkgzip::Part* part : p->parts())
            if (part->name().str() == u"/xl/workbook.xml")
                bookPart = part;
        ASSERT_NE(bookPart, nullptr);
        // Collects the last segment of each relationship's type address, in stored order, into one
        // string. Comparing the whole string checks the order and the number of relationships
        // together.
        std::u16string order;
        for (size_t i = 0; i < bookPart->relationships().count(); ++i) {
            const std::u16string& type = bookPart->relationships().at(i)->type().str();
            order += type.substr(type.rfind(u'/') + 1) + u" ";
        }
        EXPECT_EQ(order, u"styles theme worksheet sharedStrings ");
    }
    const std::string book = PartText(path, u"/xl/workbook.xml");
    // A workbook without names still writes the list of names, as an empty element.
    EXPECT_NE(book.find("definedNames/>"), std::string::npos) << book;
    const std::string sst = PartText(path, u"/xl/sharedStrings.xml");
    // A1 and B1 hold the same text, and the table of shared strings must list it once for both.
    EXPECT_EQ(Count(sst, ">x<"), 1u) << sst;
    const std::string ws = PartText(path, u"/xl/worksheets/sheet1.xml");
    EXPECT_NE(ws.find("<row r=\"6\" s=\"5\" customFormat=\"1\""), std::string::npos) << ws;
    // Equal counts mean that there are as many heights as rows: the height is written for each
    // row, not just for those someone resized.
    EXPECT_EQ(Count(ws, "<row "), Count(ws, " ht=\"")) << ws;
    EXPECT_EQ(Count(ws, "<mergeCell "), 2u);
    // The band's own font (Arial 8) goes before its text: readers take the first font for none.
    EXPECT_NE(ws.find("<oddHeader>&amp;L&amp;\"Arial,Regular\"&amp;8&amp;A</oddHeader>"), std::string::npos) << ws;
    EXPECT_NE(ws.find("<c r=\"A1\" s=\"1\" t=\"s\">"), std::string::npos) << ws;
    EXPECT_NE(ws.find("left=\"1\""), std::string::npos) << ws;
    EXPECT_EQ(Count(ws, "fillId"), 0u);
    EXPECT_NE(ws.find("count=\"2\""), std::string::npos) << ws;
    EXPECT_NE(ws.find("t=\"b\""), std::string::npos) << ws;
    const std::string st = PartText(path, u"/xl/styles.xml");
    EXPECT_NE(st.find("numFmtId=\"2\""), std::string::npos) << st;
    // Custom formats are numbered from 160 in the order they are met. The list of formats counts
    // two, which shows that the built-in format is referred to by its number 2 without being
    // listed.
    EXPECT_NE(st.find("numFmtId=\"160\""), std::string::npos) << st;
    EXPECT_NE(st.find("numFmtId=\"161\""), std::string::npos) << st;
    EXPECT_NE(st.find("<numFmts count=\"2\""), std::string::npos) << st;
    EXPECT_EQ(st.find("ffffffff"), std::string::npos) << st;
    const size_t xfs = st.find("<cellXfs");
    const std::string cellXfs = st.substr(xfs, st.find("</cellXfs>") - xfs);
    // The declared count is compared with the number of entries really present, so the check keeps
    // holding when the set of styles grows.
    EXPECT_NE(cellXfs.find("count=\"" + std::to_string(Count(cellXfs, "<xf ")) + "\""), std::string::npos) << cellXfs;
    // Two themes of two saves are the same bytes.
    CSWorkbook* other = NewBook();
    const std::string second = TempPath("shape2.xlsx");
    ASSERT_TRUE(other->OnSaveDocument(Path16(second)));
    Close(other);
    EXPECT_EQ(PartText(path, u"/xl/theme/theme1.xml"), PartText(second, u"/xl/theme/theme1.xml"));
    // An empty workbook has no texts and gets no part for shared strings. PartText answers with an
    // empty string in that case.
    EXPECT_EQ(PartText(second, u"/xl/sharedStrings.xml"), "");
}

TEST_F(Xlsx, RowsAndCellsAreWrittenInTheirShape)
{
    // Every kind of value, escaped texts, formulas with and without a text result, row heights,
    // a hidden row, a row format without cells, a merge, the last column and the last row: the
    // sheet's rows exactly as the package has always held them. The typed "-1E-300" keeps the
    // scientific format it was read with (I1's own entry).
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    // The values are typed in as a user would, and each kind leads to its own cell type below:
    // plain numbers have no t, texts use t="s", the error t="e", the logical value t="b", and
    // formulas with a text result t="str", even where that result is empty.
    Enter(*s, 0, 0, u"1.5");
    Enter(*s, 1, 0, u"a & <b> \"q\" 'x'");
    Enter(*s, 2, 0, u"=1/0");
    Enter(*s, 3, 0, u"TRUE");
    Enter(*s, 4, 0, u"=\"x\"&\"<y>\"");
    Enter(*s, 5, 0, u"=A1+2");
    Enter(*s, 6, 0, u"=\"\"");
    Enter(*s, 7, 0, u" lead\ttab\nline ");
    Enter(*s, 8, 0, u"-1E-300");
    // Fifteen digits are what a double keeps exactly, so the number has to be written digit for
    // digit and without an exponent.
    Enter(*s, 9, 0, u"123456789012345");
    // Column 255 is IV and row 65535 is the file's row 65536, the far edges of the grid. Between
    // the used cells nothing is written, neither empty cells nor empty rows.
    Enter(*s, 255, 0, u"last");
    Enter(*s, 0, 2, u"hidden");
    Enter(*s, 0, 3, u"tall");
    Enter(*s, 0, 65535, u"bottom");
    // The sum covers 1.5 in A1, the empty A2 and the text in A3, and texts count for nothing, so
    // the cached result is 1.5.
    Enter(*s, 1, 65535, u"=SUM(A1:A3)");
    // Pixels become whole points, rounded to the nearest: 31 pixels are 23.25 points and are
    // written as 23, and the hidden row's 25 pixels are 18.75 points and are written as 19. Plain
    // cutting would give 18 for the second.
    s->SetRowHeight(3, 31);
    CSRCFormat* hidden = s->GetOrCreateRowRecord(2);
    // A hidden row has size 0 and keeps its former height in restoreSize. The height in the file
    // is taken from there, so that a reader can show the row again at its old size.
    hidden->restoreSize = 25;
    hidden->size = 0;
    hidden->Engine().SetHide(TRUE);
    s->GetOrCreateRowRecord(5)->Record().SetBold(true);
    CSFormat percent;
    percent.Engine().SetNumberFormat(getBuiltInNumberFormat(9));
    percent.Record().SetBold(true);
    s->ApplyFormatToRange({0, 0, 0, 0}, percent, nullptr);
    // The merge C7:D8 covers cells without content. Only its top left cell appears in the rows, as
    // C7 with a style and no value, and row 8 is not written at all.
    s->MergeCells({2, 6, 3, 7}, nullptr);
    const std::string path = TempPath("rows.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    const std::string ws = PartText(path, u"/xl/worksheets/sheet1.xml");
    const size_t from = ws.find("<sheetData"), to = ws.find("</sheetData>");
    ASSERT_NE(to, std::string::npos) << ws;
    // The 12 is the length of the closing tag, which belongs to the expected text. Shared strings
    // are numbered as the writer first meets them, row by row: B1 is 0, H1 is 1, IV1 is 2, then
    // A3, A4 and A65536 follow with 3, 4 and 5. The s numbers refer to the cell formats in the
    // same first-met manner.
    EXPECT_EQ(ws.substr(from, to + 12 - from),
              "<sheetData>"
              "<row r=\"1\" ht=\"15\" customHeight=\"1\"><c r=\"A1\" s=\"1\"><v>1.5</v></c><c r=\"B1\" s=\"2\" t=\"s\"><v>0</v></c><c r=\"C1\" s=\"2\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c><c r=\"D1\" s=\"2\" t=\"b\"><v>1</v></c><c r=\"E1\" s=\"2\" t=\"str\"><f>\"x\"&amp;\"&lt;y&gt;\"</f><v>x&lt;y&gt;</v></c><c r=\"F1\" s=\"2\"><f>A1+2</f><v>3.5</v></c><c r=\"G1\" s=\"2\" t=\"str\"><f>\"\"</f><v/></c><c r=\"H1\" s=\"2\" t=\"s\"><v>1</v></c><c r=\"I1\" s=\"3\"><v>-1e-300</v></c><c r=\"J1\" s=\"2\"><v>123456789012345</v></c><c r=\"IV1\" s=\"2\" t=\"s\"><v>2</v></c></row>"
              "<row r=\"3\" ht=\"19\" hidden=\"1\" customHeight=\"1\"><c r=\"A3\" s=\"2\" t=\"s\"><v>3</v></c></row>"
              "<row r=\"4\" ht=\"23\" customHeight=\"1\"><c r=\"A4\" s=\"2\" t=\"s\"><v>4</v></c></row>"
              "<row r=\"6\" s=\"4\" customFormat=\"1\" ht=\"15\" customHeight=\"1\"/>"
              "<row r=\"7\" ht=\"15\" customHeight=\"1\"><c r=\"C7\" s=\"2\"/></row>"
              "<row r=\"65536\" ht=\"15\" customHeight=\"1\"><c r=\"A65536\" s=\"2\" t=\"s\"><v>5</v></c><c r=\"B65536\" s=\"2\"><f>SUM(A1:A3)</f><v>1.5</v></c></row>"
              "</sheetData>");    const std::string st = PartText(path, u"/xl/styles.xml");
    EXPECT_NE(st.find("<xf numFmtId=\"11\""), std::string::npos) << st;
}

// A sheet's rows go into the part a block at a time (the blocks moved on as they fill): a sheet
// of many blocks keeps every row once, in order, between what comes before and after them.
TEST_F(Xlsx, ASheetOfManyBlocksOfRowsKeepsThemInOrder)
{
    constexpr int kRows = 3000; // about 100 bytes a row: several blocks
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    // Column A holds three times the row index and column B a formula that adds 1, so each row has
    // its own values. Rows swapped or repeated where two blocks meet would show in the numbers
    // read back.
    for (int r = 0; r < kRows; ++r) {
        Enter(*s, 0, WORD(r), qvwin::FromUtf8(std::to_string(r * 3)).c_str());
        Enter(*s, 1, WORD(r), (u"=A" + qvwin::FromUtf8(std::to_string(r + 1)) + u"+1").c_str());
    }
    s->MergeCells({3, 0, 4, 1}, nullptr);
    const std::string path = TempPath("blocks.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    const std::string ws = PartText(path, u"/xl/worksheets/sheet1.xml");
    const size_t open = ws.find("<sheetData>");
    ASSERT_NE(open, std::string::npos);
    EXPECT_EQ(ws.find("<sheetData>", open + 1), std::string::npos);
    EXPECT_LT(ws.find("<sheetFormatPr"), open);
    size_t at = open;
    // Each search starts at the row found before, so a row that had moved ahead of its predecessor
    // would not be found. The closing quote belongs to the pattern: without it, the search for row
    // 1 would also accept row 10.
    for (int r = 1; r <= kRows; ++r) {
        const size_t next = ws.find("<row r=\"" + std::to_string(r) + "\"", at);
        ASSERT_NE(next, std::string::npos) << r;
        ASSERT_GT(next, at) << r;
        at = next;
    }
    const size_t close = ws.find("</sheetData>");
    // The end of the rows must lie behind the last row found and before the merges, which are
    // written after the rows. Text left over in a block, or written out of turn, would break this
    // order.
    EXPECT_GT(close, at);
    EXPECT_LT(close, ws.find("<mergeCells"));
    // The last twelve characters are the closing tag of the root, so the final block was written
    // out completely.
    EXPECT_EQ(ws.substr(ws.size() - 12), "</worksheet>");

    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(path)));
    CSDoc* t = back->GetSheet(0);
    // Samples every seventh row to keep the test quick. Seven does not divide a power of two, so
    // the samples do not settle on the same place of blocks of such a size. Row index 7, for
    // example, must show 21 and 22.
    for (int r = 0; r < kRows; r += 7) {
        EXPECT_EQ(Text(*t, 0, r), qvwin::FromUtf8(std::to_string(r * 3))) << r;
        EXPECT_EQ(Text(*t, 1, r), qvwin::FromUtf8(std::to_string(r * 3 + 1))) << r;
    }
    EXPECT_TRUE(t->IsMergedRegion({3, 0, 4, 1}));
    Close(back);
}

// Neighbouring columns of the same width share one element in the file. Columns are counted from 1
// there, so the five widened columns with the indexes 5 to 9 become min 6 and max 10.
TEST_F(Xlsx, ColumnsAreWrittenAsRuns)
{
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    s->SetColumnWidths({5, 0, 9, 0}, 120);
    Enter(*s, 9, 0, u"last");
    const std::string path = TempPath("runs.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    const std::string ws = PartText(path, u"/xl/worksheets/sheet1.xml");
    const size_t cols = ws.find("<cols>");
    const std::string runs = ws.substr(cols, ws.find("</cols>") - cols);
    EXPECT_EQ(Count(runs, "<col "), 2u) << runs;
    EXPECT_NE(runs.find("<col min=\"1\" max=\"5\""), std::string::npos) << runs;
    // The match reaches from the end of the first element into the second, which proves that they
    // are adjacent and that the untouched columns carry bestFit. The widened ones end in
    // customWidth instead.
    EXPECT_NE(runs.find("bestFit=\"1\"/><col min=\"6\" max=\"10\""), std::string::npos) << runs;
    EXPECT_NE(runs.find("customWidth=\"1\"/>"), std::string::npos) << runs;
}

TEST_F(Xlsx, EmbeddedObjectsBecomeEmbeddingParts)
{
    // The number of sheets comes from the application's settings when a workbook is created, so it
    // has to be set before NewBook. The third sheet is needed to see that shape numbers depend on
    // the sheet.
    CSAppSettings::Get().worksheetCount = 3;
    CSWorkbook* wb = NewBook();
    CSDoc* third = wb->GetSheet(2);
    // Two noted cells come before the object on this sheet. Notes are shapes too and take the
    // first two shape numbers, which pushes the object on to the third.
    for (int row : {0, 1}) {
        Enter(*third, 0, row, u"noted");
        CSCell* cell = third->FindCell(WORD(row), 0);
        auto comment = std::make_unique<CSCommentData>(cell);
        comment->SetText(u"note");
        cell->SetComment(std::move(comment));
    }
    // An object whose server is not here: its storage travels as it is.
    auto* item = new CSCntrItem(2);
    item->m_rect = CRect(100, 40, 196, 136);
    // The constructor ties the object to the workbook, which saves it from there. The test keeps
    // the pointer just to reach the storage and does not delete the object itself.
    auto* rect = new CQVOleRectItem(wb, item);
    IStorage* stg = rect->GetItemStorage();
    ASSERT_NE(stg, nullptr);
    IStream* stream = nullptr;
    ASSERT_TRUE(SUCCEEDED(stg->CreateStream(u"Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream)));
    ULONG written = 0;
    stream->Write("hello", 5, &written);
    // The stream is released before the storage is committed, so the five bytes written belong to
    // what the save copies into the package.
    stream->Release();
    stg->Commit(0);
    const std::string path = TempPath("ole.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    const std::string ws = PartText(path, u"/xl/worksheets/sheet3.xml");
    // Each sheet numbers its shapes from its position times 1024, plus 1. For the third sheet that
    // is 3073, the notes take 3073 and 3074, and the object gets 3075.
    EXPECT_NE(ws.find("<oleObjects><oleObject shapeId=\"3075\" r:id=\""), std::string::npos) << ws;
    // Read back: the object stands where it stood, with its storage, and writes again.
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(path)));
    CQVOleRectItem* found = nullptr;
    // GetNextItem moves the position on and it becomes null after the last item. The cast picks
    // out the embedded objects from whatever else the workbook holds.
    POSITION pos = back->GetStartPosition();
    while (pos)
        if (auto* r = dynamic_cast<CQVOleRectItem*>(back->GetNextItem(pos)))
            found = r;
    ASSERT_NE(found, nullptr);
    auto* placed = dynamic_cast<CSCntrItem*>(found->GetOleItem());
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->m_sheetIndex, 2);
    // The rectangle comes back to the pixel although the file holds it as columns, rows and
    // offsets. This depends on the reader having the column widths and row heights in place when
    // it turns the anchor back into a rectangle.
    EXPECT_EQ(placed->m_rect, CRect(100, 40, 196, 136));
    IStream* contents = nullptr;
    ASSERT_TRUE(SUCCEEDED(found->GetItemStorage()->OpenStream(u"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &contents)));
    char buf[8]{};
    ULONG got = 0;
    contents->Read(buf, sizeof buf, &got);
    contents->Release();
    // The string is built from the count that was read, not from a terminator, so a stream of
    // another length would be noticed.
    EXPECT_EQ(std::string(buf, got), "hello");
    const std::string again = TempPath("ole2.xlsx");
    ASSERT_TRUE(back->OnSaveDocument(Path16(again)));
    Close(back);
    // Looks at the second save, made from the loaded workbook: an object that was read in can be
    // written out again. The part begins with the signature of a compound file, the format in
    // which the object's storage is embedded.
    EXPECT_EQ(PartText(again, u"/xl/embeddings/oleObject1.bin").substr(0, 8), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    EXPECT_NE(ws.find("<legacyDrawing r:id="), std::string::npos) << ws;
    const std::string vml = PartText(path, u"/xl/drawings/vmlDrawing3.vml");
    EXPECT_NE(vml.find("_x0000_s3073"), std::string::npos) << vml;
    EXPECT_NE(vml.find("ObjectType=\"Pict\""), std::string::npos) << vml;
    // The rectangle from (100, 40) to (196, 136) on columns of 80 and rows of 20 pixels: 100 is
    // column 1 plus 20, 196 is column 2 plus 36, and 136 is row 6 plus 16. The top at 40 is a row
    // boundary and is given as the end of row 1 (20 plus 20), not as the start of row 2.
    EXPECT_NE(vml.find("<x:Anchor>1, 20, 1, 20, 2, 36, 6, 16</x:Anchor>"), std::string::npos) << vml;
    if (access("/usr/bin/python3", X_OK) != 0 || std::system("/usr/bin/python3 -c 'import olefile' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-olefile is not installed";
    int status = 0;
    // olefile lists one stream with the bytes that were written, so the embedded part is a
    // complete storage for other programs as well and not just for our own reader.
    const std::string out = Python("import zipfile, olefile, io\n"
                                   "data = zipfile.ZipFile('" + path + "').read('xl/embeddings/oleObject1.bin')\n"
                                   "f = olefile.OleFileIO(io.BytesIO(data))\n"
                                   "print(f.listdir(), f.openstream('Contents').read())\n",
                                   &status);
    EXPECT_NE(out.find("[['Contents']] b'hello'"), std::string::npos) << out;
}

// An embedded object stands where the client data of its legacy shape anchors it, whatever
// prefixes and quotes the drawing's own XML uses.
TEST_F(Xlsx, AnEmbeddedObjectStandsWhereItsLegacyShapeAnchorsIt)
{
    if (access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "python3 is not installed";
    CSWorkbook* wb = NewBook();
    auto* item = new CSCntrItem(0);
    item->m_rect = CRect(100, 40, 196, 136);
    new CQVOleRectItem(wb, item);
    const std::string written = TempPath("anchored.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(written)));
    Close(wb);
    struct Case {
        const char* what;
        const char* rewrite; // a Python expression over the drawing's text v
    };
    // The first case copies the drawing unchanged and shows that the copying itself does no harm.
    // The second renames a namespace prefix and changes the quotes, which means the same to an XML
    // parser but not to a plain text search. In the third the shape's id is a free name, and the
    // number that links it to the object stands in o:spid.
    const Case cases[] = {
        {"as written", "v"},
        {"other prefixes, single quotes",
         "v.replace('xmlns:x=', 'xmlns:xl=').replace('<x:', '<xl:').replace('</x:', '</xl:')"
         ".replace('id=\"_x0000_s1025\"', \"id='_x0000_s1025'\")"},
        {"named by its spid", "v.replace('id=\"_x0000_s1025\"', 'id=\"Object 1\" o:spid=\"_x0000_s1025\"')"},
    };
    for (const Case& c : cases) {
        const std::string path = TempPath("anchored-again.xlsx");
        int status = 0;
        // Copies the archive entry by entry under the same entry information and puts just the
        // drawing through the case's expression. The output is opened for writing anew, so a case
        // replaces the file of the one before, which has been closed by then.
        const std::string out = Python("import zipfile\n"
                                       "src = zipfile.ZipFile('" + written + "')\n"
                                       "dst = zipfile.ZipFile('" + path + "', 'w')\n"
                                       "for info in src.infolist():\n"
                                       "    data = src.read(info.filename)\n"
                                       "    if info.filename == 'xl/drawings/vmlDrawing1.vml':\n"
                                       "        v = data.decode()\n"
                                       "        data = (" + std::string(c.rewrite) + ").encode()\n"
                                       "    dst.writestr(info, data)\n"
                                       "dst.close()\n",
                                       &status);
        ASSERT_EQ(status, 0) << out;
        CSWorkbook* back = NewBook();
        ASSERT_TRUE(back->OnOpenDocument(Path16(path))) << c.what;
        CSCntrItem* placed = nullptr;
        POSITION pos = back->GetStartPosition();
        while (pos)
            if (auto* r = dynamic_cast<CQVOleRectItem*>(back->GetNextItem(pos)))
                placed = dynamic_cast<CSCntrItem*>(r->GetOleItem());
        ASSERT_NE(placed, nullptr) << c.what;
        // The shape is found by number: the sheet refers to shape 1025, and the drawing calls it
        // _x0000_s1025. If that link failed, the anchor could not supply this rectangle.
        EXPECT_EQ(placed->m_rect, CRect(100, 40, 196, 136)) << c.what;
        Close(back);
    }
}

TEST_F(Xlsx, ImportEdgeCases)
{
    const std::string path = TempPath("edges.xlsx");
    // Two sheets with odd but readable input, followed by a styles part. The first sheet gathers
    // the values that have to be limited, converted or dropped, and the second holds accepted
    // counterparts for zoom and panes and leaves out the margins.
    MakePackage(path,
                {"<sheetViews><sheetView zoomScaleNormal=\"10\" workbookViewId=\"0\">"
                 "<pane xSplit=\"2\" ySplit=\"2\" state=\"split\"/></sheetView></sheetViews>"
                 "<cols><col min=\"1\" max=\"16384\" width=\"20\" customWidth=\"1\"/></cols><sheetData>"
                 "<row r=\"3\" ht=\"15.75\" customHeight=\"1\"/>"
                 "<row r=\"4\" ht=\"30\" customHeight=\"1\" hidden=\"1\"/>"
                 "<row r=\"5\"><c r=\"A5\" s=\"1\"><v>1</v></c><c r=\"B5\" s=\"2\"><v>1</v></c></row>"
                 "</sheetData><pageMargins left=\"0.75\" right=\"0.75\" top=\"1\" bottom=\"1\" header=\"0.3\" footer=\"0.3\"/>"
                 "<pageSetup scale=\"80\" orientation=\"landscape\"/><headerFooter>"
                 "<oddHeader>&amp;LLead&amp;C&amp;A page &amp;P&amp;K00FF00x&amp;12y&amp;R&amp;\"Arial,Bold\"Right</oddHeader>"
                 "</headerFooter>",
                 "<sheetViews><sheetView tabSelected=\"1\" zoomScaleNormal=\"11\" workbookViewId=\"0\">"
                 "<pane ySplit=\"3\" topLeftCell=\"A4\" state=\"frozen\"/></sheetView></sheetViews>"
                 "<sheetData/>"},
                "<fonts count=\"1\"><font><b/><u val=\"none\"/><sz val=\"12\"/><name val=\"Calibri\"/></font></fonts>"
                "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>"
                "<fill><patternFill patternType=\"solid\"><fgColor indexed=\"10\"/></patternFill></fill></fills>"
                "<borders count=\"1\"><border><bottom style=\"hair\"/></border></borders>"
                "<cellXfs count=\"3\"><xf/><xf fontId=\"0\" fillId=\"2\" borderId=\"0\"/>"
                "<xf fontId=\"0\" applyFont=\"0\" numFmtId=\"164\"/></cellXfs>"
                "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"General\"/></numFmts>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    // A zoom of 10 is not accepted and gives way to 100, while the second sheet's 11 is taken as
    // it is. The two values mark the lower bound from both sides.
    EXPECT_EQ(s->GetZoom(), 100);
    // The pane is split and not frozen, and a split must not be taken for frozen rows even though
    // it also has a ySplit.
    EXPECT_EQ(s->GetFrozenRows(), 0);
    EXPECT_EQ(s->GetMargins()[0], 96) << "a landscape page's top, kept as a portrait page's left";
    EXPECT_EQ(s->GetScaling()[2], 80);
    EXPECT_EQ(s->GetOrientation(), 2);
    const CSHeaderFooterData header = s->GetHeader();
    EXPECT_EQ(std::u16string(header.text[0].GetString()), u"Lead");
    // The file's &A becomes &S and &P stays. The colour code &K00FF00 and the size &12 are removed
    // with all their digits, so the letters that followed them join as "xy" and no stray digit is
    // printed.
    EXPECT_EQ(std::u16string(header.text[1].GetString()), u"&S page &Pxy") << "the colour and the whole size go";
    EXPECT_EQ(std::u16string(header.text[2].GetString()), u"Right");
    // The file gives one width for 16384 columns and the sheet has 256. The run has to be cut at
    // the last column, and that column still gets the width, which the next check tells apart from
    // the default.
    EXPECT_EQ(s->GetColumnWidth(0), s->GetColumnWidth(255));
    EXPECT_NE(s->GetColumnWidth(0), s->GetDefaultColumnWidth());
    EXPECT_EQ(s->GetRowHeight(2), 21) << "15.75 pt at 96 dpi, rounded (the points' fraction was cut)";
    // The hidden row reads as height 0, and its 30 points are kept as 40 pixels in restoreSize for
    // the day it is shown again.
    EXPECT_EQ(s->GetRowHeight(3), 0);
    ASSERT_NE(s->GetRowRecord(3), nullptr);
    EXPECT_EQ(s->GetRowRecord(3)->restoreSize, 40);
    // Both cells name the same bold font, yet just the first becomes bold: the second one's entry
    // has applyFont="0", which withdraws the font from it.
    CSFormat a, b;
    s->FindCell(4, 0)->GetFormat(a);
    s->FindCell(4, 1)->GetFormat(b);
    EXPECT_TRUE(a.Record().IsBold());
    // Bit 4 of the style is the underline. The font has an underline element with the value
    // "none", so the mere presence of the element must not switch it on.
    EXPECT_FALSE(a.Record().style & 4);
    EXPECT_EQ(PaletteIndexToRGB(a.Record().background), RGB(255, 0, 0));
    EXPECT_EQ(a.Record().GetBorderStyle(3), 1) << "a hair line is the thinnest solid line";
    EXPECT_FALSE(b.Record().IsSet(CSCF_BOLD));
    EXPECT_EQ(wb->GetSheet(1)->GetZoom(), 11);
    EXPECT_EQ(wb->GetSheet(1)->GetFrozenRows(), 3);
    // Without margins in the file the defaults apply, in pixels at 96 dpi: 0.75 inch, which is 72,
    // on the left and right, and 1 inch, which is 96, at the top and bottom.
    EXPECT_EQ(wb->GetSheet(1)->GetMargins(), (std::array<int, 4>{72, 96, 72, 96})) << "no pageMargins";
    EXPECT_EQ(wb->GetActiveSheetIndex(), 1);
    Close(wb);
}

TEST_F(Xlsx, ThemeColoursAndErrorLiteralsRoundTrip)
{
    const std::string path = TempPath("theme.xlsx");
    const char* literals[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"};
    std::string cells = "<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c>";
    // The letters run from B to H, one cell for each of the seven error literals, next to the
    // coloured A1.
    for (int i = 0; i < 7; ++i)
        cells += "<c r=\"" + std::string(1, char('B' + i)) + "1\" t=\"e\"><v>" + literals[i] + "</v></c>";
    cells += "</row></sheetData>";
    // The theme lists dark 1, light 1, dark 2, light 2, but a colour's theme number counts each
    // pair the other way round: 0 is light 1, 1 is dark 1, 2 is light 2 and 3 is dark 2. So theme
    // 3 has to give EEECE1, the file's dk2, and theme 1 black.
    MakePackage(path, {cells},
                "<fonts count=\"1\"><font><color theme=\"3\"/></font></fonts>"
                "<fills count=\"1\"><fill><patternFill patternType=\"solid\"><fgColor theme=\"1\" tint=\"0.5\"/></patternFill></fill></fills>"
                "<cellXfs count=\"2\"><xf/><xf fontId=\"0\" fillId=\"0\"/></cellXfs>",
                "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:themeElements>"
                "<a:clrScheme name=\"t\"><a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
                "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1><a:dk2><a:srgbClr val=\"EEECE1\"/></a:dk2>"
                "<a:lt2><a:srgbClr val=\"1F497D\"/></a:lt2></a:clrScheme></a:themeElements></a:theme>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSFormat f;
    wb->GetSheet(0)->FindCell(0, 0)->GetFormat(f);
    EXPECT_EQ(f.Record().GetTextColor(), NearestAppPaletteIndex(RGB(0xEE, 0xEC, 0xE1)));
    // Black with a tint of 0.5 moves halfway to white: 255 * 0.5 is 127.5, cut to 127 for each
    // channel. Cells hold palette indexes, so the expected colour also goes through the search for
    // the nearest entry.
    EXPECT_EQ(f.Record().background, NearestAppPaletteIndex(RGB(127, 127, 127)));
    const std::string again = TempPath("theme2.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(again)));
    Close(wb);
    const std::string ws = PartText(again, u"/xl/worksheets/sheet1.xml");
    // Each literal must be written back as an error cell with its own text, which shows that the
    // seven kinds are still told apart after loading.
    for (const char* literal : literals)
        EXPECT_NE(ws.find(std::string("t=\"e\"><v>") + literal + "</v>"), std::string::npos) << literal << ws;
}

TEST_F(Xlsx, MoreSheetsThanAWorkbookHoldsOpenTheFirst255)
{
    const std::string path = TempPath("many.xlsx");
    MakePackage(path, std::vector<std::string>(256, "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"));
    CSWorkbook* wb = NewBook();
    // Cleared right before opening, so that the count below covers the messages of this one call.
    // The user is told once about the sheet left out, and the open still succeeds.
    Shown().clear();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    EXPECT_EQ(wb->GetSheetCount(), 255);
    // Index 254 is the last sheet kept. Its name S255 shows that the sheets were taken from the
    // front and in order, and that it was the 256th that fell away.
    EXPECT_EQ(std::u16string(wb->GetSheetName(254).GetString()), u"S255");
    EXPECT_EQ(Shown().size(), 1u);
    Close(wb);
}

TEST_F(Xlsx, PartsValidateAgainstTheSchema)
{
    const std::string schema = std::string(qv_source_root) + "/data/ooxml/sml.xsd";
    if (!Has("/usr/bin/xmllint") || access(schema.c_str(), R_OK) != 0 || !HasOpenpyxl())
        GTEST_SKIP() << "/usr/bin/xmllint or the schemas are not there";
    CSWorkbook* wb = SampleBook();
    const std::string path = TempPath("schema.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    const std::string dir = TempPath("schema.d");
    int status = 0;
    // Unpacks the parts one at a time and runs xmllint on each. The exit codes are counted, and
    // the end of each error text is printed so that a failure shows which element broke the
    // schema. The files and the folder are removed by the script itself.
    const std::string out = Python("import zipfile, subprocess, os\n"
                                   "z = zipfile.ZipFile('" + path + "')\n"
                                   "os.makedirs('" + dir + "', exist_ok=True)\n"
                                   "bad = 0\n"
                                   "for n in ['xl/workbook.xml', 'xl/styles.xml', 'xl/sharedStrings.xml',"
                                   " 'xl/worksheets/sheet1.xml', 'xl/worksheets/sheet2.xml', 'xl/comments1.xml']:\n"
                                   "    f = os.path.join('" + dir + "', n.replace('/', '_'))\n"
                                   "    open(f, 'wb').write(z.read(n))\n"
                                   "    r = subprocess.run(['/usr/bin/xmllint', '--noout', '--schema', '" + schema + "', f],"
                                   " capture_output=True, text=True)\n"
                                   "    bad += r.returncode != 0\n"
                                   "    print(n, r.returncode, r.stderr[-400:])\n"
                                   "    os.remove(f)\n"
                                   "os.rmdir('" + dir + "')\n"
                                   "print('bad', bad)\n",
                                   &status);
    EXPECT_NE(out.find("bad 0"), std::string::npos) << out;
}

TEST_F(Xlsx, LibreOfficeConvertsOurPackage)
{
    if (!Has("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed";
    CSWorkbook* wb = SampleBook();
    const std::string path = TempPath("lo.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    const std::string dir = TempPath("lo.d");
    // LibreOffice gets a profile folder of its own, so the conversion depends neither on the
    // user's settings nor on an instance that is already running. The time limit keeps a hanging
    // conversion from blocking the tests.
    const std::string profile = TempPath("lo.profile");
    const std::string command = "cd /tmp && /usr/bin/timeout 120 /usr/bin/soffice -env:UserInstallation=file://" + profile +
                                " --headless --convert-to csv --outdir " + dir + " " + path + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Cuts the folder and the extension off the path: the 6 stands for the slash and the five
    // characters of ".xlsx". With "/tmp/lo.xlsx" the start is 5 and the length 12 - 4 - 6 = 2,
    // which leaves "lo".
    const std::string csv = dir + "/" + path.substr(path.rfind('/') + 1, path.size() - path.rfind('/') - 6) + ".csv";
    std::stringstream text;
    text << std::ifstream(csv).rdbuf();
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(profile);
    // The single CSV file holds the first sheet, although the sample hides it. The numbers are the
    // same as in the check with Gnumeric.
    EXPECT_NE(text.str().find("3.5,7,13.5,2,#DIV/0!,ab,10.5"), std::string::npos) << text.str();
}

TEST_F(Xlsx, OutsideHyperlinksBecomeHyperlinkFormulas)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string path = TempPath("links.xlsx");
    int status = 0;
    // Four kinds of link: on a text, on an otherwise empty cell, on a number, and one to a place
    // within the workbook. The first address contains quotes, which have to be doubled inside a
    // formula's string.
    const std::string out = Python("import openpyxl\n"
                                   "from openpyxl.worksheet.hyperlink import Hyperlink\n"
                                   "wb = openpyxl.Workbook()\n"
                                   "s = wb.active\n"
                                   "s['B2'] = 'site'\n"
                                   "s['B2'].hyperlink = 'http://example.com/a?b=\"c\"'\n"
                                   "s['C3'].hyperlink = 'mailto:x@example.com'\n"
                                   "s['D4'] = 7\n"
                                   "s['D4'].hyperlink = 'http://example.com/n'\n"
                                   "s['E5'] = 'inside'\n"
                                   "s['E5'].hyperlink = Hyperlink(ref='E5', location='Sheet!A1')\n"
                                   "wb.save('" + path + "')\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    EXPECT_EQ(Formula(*s, 1, 1), u"=HYPERLINK(\"http://example.com/a?b=\"\"c\"\"\",\"site\")");
    EXPECT_EQ(Text(*s, 1, 1), u"site");
    ASSERT_TRUE(s->FindCell(1, 1) && s->FindCell(1, 1)->IsHyperLink());
    // The address is asked for from the cell, with the quotes single again. The doubling belongs
    // to the formula's notation and must not reach whoever follows the link.
    EXPECT_EQ(s->FindCell(1, 1)->GetHyperLink(*s->ctx()), u"http://example.com/a?b=\"c\"");
    // A linked cell without content shows its address, as there is no text to show in its place.
    EXPECT_EQ(Text(*s, 2, 2), u"mailto:x@example.com");
    // A number and a link within the workbook stay as they were.
    EXPECT_EQ(Formula(*s, 3, 3), u"7");
    EXPECT_EQ(Formula(*s, 4, 4), u"inside");
    const std::string again = TempPath("links-again.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(again)));
    Close(wb);
    // Saved, each goes back as the link it was read from, its cell with its text.
    const std::string check = Python("import openpyxl\n"
                                     "s = openpyxl.load_workbook('" + again + "').active\n"
                                     "print(s['B2'].value, s['B2'].hyperlink.target, s['D4'].hyperlink.target)\n");
    // D4 stayed a plain 7 in the sheet, yet its link is written again, so a link that does not
    // become a formula is still kept for saving. B2 goes back to the text "site" with the address
    // beside it, not to a HYPERLINK formula.
    EXPECT_EQ(check, "site http://example.com/a?b=\"c\" http://example.com/n\n");
}

TEST_F(Xlsx, TheAutoFilterRangeTravels)
{
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
            Enter(*s, col, row, row ? Decimal16(row * 10 + col).c_str() : u"Head");
    // Columns 0 to 2 and rows 0 to 4, which is A1:C5 with the row of headings included.
    s->SetAutoFilter({0, 0, 2, 4});
    const std::string path = TempPath("filter.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    const std::string sheet1 = PartText(path, u"/xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet1.find("<autoFilter ref=\"A1:C5\"/>"), std::string::npos) << sheet1;
    EXPECT_TRUE(ValidSml(sheet1));
    // The range is written twice: as the sheet's autoFilter element and as a hidden name local to
    // the sheet, which Excel keeps for its filters. localSheetId counts sheets from 0, and the
    // name gives the range in absolute form with the sheet quoted.
    EXPECT_NE(PartText(path, u"/xl/workbook.xml")
                  .find("<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" hidden=\"1\">'Sheet1'!$A$1:$C$5<"),
              std::string::npos)
        << PartText(path, u"/xl/workbook.xml");
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(path)));
    ASSERT_TRUE(back->GetSheet(0)->HasAutoFilter());
    const CSRange r = back->GetSheet(0)->GetFilterRange();
    EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}), std::vector<int>({0, 0, 2, 4}));
    // The filter belongs to the first sheet alone. The second is tested for null first, because a
    // new workbook need not have one.
    EXPECT_FALSE(back->GetSheet(1) && back->GetSheet(1)->HasAutoFilter());
    Close(back);
    if (HasOpenpyxl()) {
        EXPECT_EQ(Python("import openpyxl\nprint(openpyxl.load_workbook('" + path + "').active.auto_filter.ref)\n"), "A1:C5\n");
    }
    if (!Has("/usr/bin/soffice"))
        return;
    // LibreOffice's save of our package keeps the filter where we read it.
    const std::string dir = TempPath("lo-filter.d"), profile = TempPath("lo-filter.profile");
    const std::string command = "cd /tmp && /usr/bin/timeout 120 /usr/bin/soffice -env:UserInstallation=file://" + profile +
                                " --headless --convert-to xlsx --outdir " + dir + " " + path + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    CSWorkbook* lo = NewBook();
    // The part of the path from its last slash on is the file name with the slash, so it can be
    // appended to the output folder directly.
    ASSERT_TRUE(lo->OnOpenDocument(Path16(dir + path.substr(path.rfind('/')))));
    ASSERT_TRUE(lo->GetSheet(0)->HasAutoFilter());
    const CSRange l = lo->GetSheet(0)->GetFilterRange();
    EXPECT_EQ(std::vector<int>({l.left, l.top, l.right, l.bottom}), std::vector<int>({0, 0, 2, 4}));
    Close(lo);
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(profile);
}

// The sample workbook with a date, a number in a code of its own, an aligned cell and an object
// of an absent server on its first sheet, as the peers' checks below read it.
CSWorkbook* PeerCheckBook(CSWorkbook* wb)
{
    CSDoc* s = wb->GetSheet(0);
    CCCellValue date, weight;
    date.Set(45352);
    // Cells are created by row and column, the ranges below go by column and row: (7, 0) and {0,
    // 7, 0, 7} both mean A8. The number 45352 is the serial of 1 March 2024, which turns into a
    // date just through its format.
    s->GetOrCreateCell(7, 0)->SetValue(*s->ctx(), date);
    weight.Set(2.5);
    s->GetOrCreateCell(8, 0)->SetValue(*s->ctx(), weight);
    CSFormat dated, own, aligned;
    dated.Engine().SetNumberFormat(getBuiltInNumberFormat(14));
    s->ApplyFormatToRange({0, 7, 0, 7}, dated, nullptr);
    CCNumberFormat kilos;
    kilos.setCustomFormat(u"0.000\" kg\"");
    own.Engine().SetNumberFormat(kilos);
    s->ApplyFormatToRange({0, 8, 0, 8}, own, nullptr);
    // Alignment 1 is centred, which openpyxl confirms for B1 in the test that follows.
    aligned.Record().SetHAlign(1);
    aligned.Record().SetWrap(true);
    s->ApplyFormatToRange({1, 0, 1, 0}, aligned, nullptr);
    auto* item = new CSCntrItem(0);
    item->m_rect = CRect(10, 10, 60, 40);
    new CQVOleRectItem(wb, item);
    return wb;
}

// Looks at one extended sample from several sides: the archive's checksums, the text of single
// parts, the counts in the styles, the drawing against its schemas, and openpyxl's view. Stages
// whose tool is absent are passed over without ending the test, until the last one.
TEST_F(Xlsx, OurPackagePassesThePeersChecks)
{
    CSWorkbook* wb = PeerCheckBook(SampleBook());
    wb->GetSheet(0)->SetMargins({96, 96, 96, 96});
    const std::string path = TempPath("checks.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    if (Has("/usr/bin/unzip")) {
        EXPECT_EQ(std::system(("/usr/bin/unzip -tq '" + path + "' > /dev/null 2>&1").c_str()), 0);
    }
    const std::string ws = PartText(path, u"/xl/worksheets/sheet1.xml");
    EXPECT_NE(ws.find("<pane ySplit=\"3\" topLeftCell=\"A4\""), std::string::npos) << ws;
    // The sample's first sheet is hidden, so the second one must be active. activeTab counts from
    // 0, which makes it 1.
    EXPECT_NE(PartText(path, u"/xl/workbook.xml").find("<bookViews><workbookView activeTab=\"1\"/></bookViews><sheets>"),
              std::string::npos);
    // 96 pixels at 96 dpi are 1 inch, the unit the file uses for margins.
    EXPECT_NE(ws.find("<pageMargins left=\"1\" right=\"1\" top=\"1\" bottom=\"1\" header=\"0.5\" footer=\"0.5\"/>"),
              std::string::npos)
        << ws;
    EXPECT_NE(ws.find("<c r=\"F2\" s=\"1\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c>"), std::string::npos) << ws;
    {
        // The control for the shape number: a sheet without notes gives its object the first
        // number, 1025. In the sample a note has already taken it, so there the object must have
        // 1026.
        CSWorkbook* plain = NewBook();
        auto* item = new CSCntrItem(0);
        item->m_rect = CRect(10, 10, 60, 40);
        new CQVOleRectItem(plain, item);
        const std::string first = TempPath("first-object.xlsx");
        ASSERT_TRUE(plain->OnSaveDocument(Path16(first)));
        Close(plain);
        const std::string sheet = PartText(first, u"/xl/worksheets/sheet1.xml");
        EXPECT_NE(sheet.find("<oleObject shapeId=\"1025\""), std::string::npos) << sheet;
        EXPECT_NE(PartText(first, u"/xl/drawings/vmlDrawing1.vml").find("_x0000_s1025"), std::string::npos);
    }
    // The object's shape follows the note's (1025).
    EXPECT_NE(ws.find("<oleObject shapeId=\"1026\""), std::string::npos) << ws;
    // Each list of the styles counts its children.
    const std::string st = PartText(path, u"/xl/styles.xml");
    for (const auto& [list, child] : {std::pair{"numFmts", "<numFmt "}, {"fonts", "<font"}, {"fills", "<fill>"},
                                      {"borders", "<border"}, {"cellStyleXfs", "<xf "}, {"cellXfs", "<xf "}}) {
        const size_t at = st.find(std::string("<") + list + " count=");
        ASSERT_NE(at, std::string::npos) << list << st;
        const std::string body = st.substr(at, st.find(std::string("</") + list + ">", at) - at);
        // "<fonts count" and "<borders count" hold their own child's prefix.
        const size_t children = Count(body, child) - (child[std::strlen(child) - 1] == ' ' || child[std::strlen(child) - 1] == '>' ? 0 : 1);
        EXPECT_EQ(body.substr(0, body.find('>')), std::string("<") + list + " count=\"" + std::to_string(children) + "\"")
            << body;
    }
    // The notes' drawing validates shape by shape (its <xml> root has no schema). The note's
    // empty <div> that Excel, openpyxl and LibreOffice all write in the textbox is taken out: the
    // schema's textbox holds WordprocessingML content only.
    const std::string data = std::filesystem::weakly_canonical(std::string(qv_source_root) + "/data/ooxml").string();
    if (HasOpenpyxl() && Has("/usr/bin/xmllint") && access((data + "/vml-main.xsd").c_str(), R_OK) == 0) {
        const std::string dir = TempPath("vml.d");
        // xmllint accepts one schema, so the script writes a small driver that imports the four
        // needed ones. Each VML element is then saved as a document of its own. The namespace
        // declarations stand on the drawing's root, which is left behind, and must be copied onto
        // the element or its prefixes would be undefined.
        const std::string out = Python("import zipfile, subprocess, os, xml.dom.minidom as m\n"
                                       "d = m.parseString(zipfile.ZipFile('" + path + "').read('xl/drawings/vmlDrawing1.vml'))\n"
                                       "os.makedirs('" + dir + "', exist_ok=True)\n"
                                       "data = '" + data + "'\n"
                                       "driver = os.path.join('" + dir + "', 'driver.xsd')\n"
                                       "open(driver, 'w').write(\"<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>\" + ''.join("
                                       "\"<xs:import namespace='%s' schemaLocation='%s/%s'/>\" % (n, data, f) for n, f in ["
                                       "('http://www.w3.org/XML/1998/namespace', 'xml.xsd'), ('urn:schemas-microsoft-com:vml', 'vml-main.xsd'),"
                                       " ('urn:schemas-microsoft-com:office:office', 'vml-officeDrawing.xsd'),"
                                       " ('urn:schemas-microsoft-com:office:excel', 'vml-spreadsheetDrawing.xsd')]) + '</xs:schema>')\n"
                                       "bad = n = 0\n"
                                       "ns = {k: v for k, v in d.documentElement.attributes.items() if k.startswith('xmlns')}\n"
                                       "for e in d.documentElement.childNodes:\n"
                                       "    if e.nodeType != e.ELEMENT_NODE or e.namespaceURI != 'urn:schemas-microsoft-com:vml':\n"
                                       "        continue\n"
                                       "    for t in e.getElementsByTagName('v:textbox'):\n"
                                       "        for c in list(t.childNodes):\n"
                                       "            if c.nodeType == c.ELEMENT_NODE and c.tagName == 'div' and not c.hasChildNodes():\n"
                                       "                t.removeChild(c)\n"
                                       "    for k, v in ns.items():\n"
                                       "        e.setAttribute(k, v)\n"
                                       "    f = os.path.join('" + dir + "', 'shape.xml')\n"
                                       "    open(f, 'w').write(e.toxml())\n"
                                       "    r = subprocess.run(['/usr/bin/xmllint', '--noout', '--nonet', '--schema', driver, f],"
                                       " capture_output=True, text=True)\n"
                                       "    n += 1\n"
                                       "    bad += r.returncode != 0\n"
                                       "    print(r.stderr[-400:])\n"
                                       "print('shapes', n > 1, 'bad', bad)\n");
        std::filesystem::remove_all(dir);
        // "shapes True" requires more than one element to have been checked. Without it a drawing
        // with nothing to validate would also report no errors.
        EXPECT_NE(out.find("shapes True bad 0"), std::string::npos) << out;
    }
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    int status = 0;
    const std::string out = Python("import openpyxl\n"
                                   "s = openpyxl.load_workbook('" + path + "').worksheets[0]\n"
                                   "print(s['B1'].alignment.horizontal, s['B1'].alignment.wrap_text)\n"
                                   "print(s['A8'].is_date, s['A8'].value)\n"
                                   "print(bool(s['A1'].comment.author), s['A1'].comment.text)\n",
                                   &status);
    EXPECT_EQ(status, 0) << out;
    // Compares the complete output: alignment and wrapping of B1, the number in A8 recognised as a
    // date through its format, and the note on A1 with a non-empty author.
    EXPECT_EQ(out, "center True\nTrue 2024-03-01 00:00:00\nTrue first\n");
}

TEST_F(Xlsx, LibreOfficeConvertsEverySheetAndWritesAPackageWeRead)
{
    if (!Has("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed";
    CSWorkbook* wb = SampleBook(u"Data");
    const std::string path = TempPath("lo-all.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    const std::string dir = TempPath("lo-all.d"), profile = TempPath("lo-all.profile");
    // Keeps the leading slash and drops the five characters of ".xlsx", so that the folder before
    // it and a suffix after it can be added without further separators.
    const std::string base = path.substr(path.rfind('/'), path.size() - path.rfind('/') - 5);
    // The conversion target is quoted for the shell, since the filter names contain blanks, commas
    // and parentheses. Both conversions use the same profile and output folder and return the
    // shell's status.
    auto convert = [&](const std::string& to) {
        return std::system(("cd /tmp && /usr/bin/timeout 120 /usr/bin/soffice -env:UserInstallation=file://" + profile +
                            " --headless --convert-to '" + to + "' --outdir " + dir + " " + path + " > /dev/null 2>&1")
                               .c_str());
    };
    // Every sheet to its own CSV file (the filter's last token -1), named after the sheet.
    ASSERT_EQ(convert("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"), 0);
    auto read = [&](const std::string& sheet) {
        std::stringstream text;
        text << std::ifstream(dir + base + "-" + sheet + ".csv").rdbuf();
        return text.str();
    };
    EXPECT_NE(read("Sheet1").find("3.5,7,13.5,2,#DIV/0!,ab,10.5"), std::string::npos) << read("Sheet1");
    // The second sheet uses a single cell, B3 with the value 10. The CSV therefore has three rows
    // of two columns, and all fields but the last are empty.
    EXPECT_EQ(read("Data"), ",\n,\n,10\n") << read("Data");
    // LibreOffice's own package of our workbook gives the same values, formulas and settings.
    ASSERT_EQ(convert("xlsx:Calc MS Excel 2007 XML"), 0);
    CSWorkbook* lo = NewBook();
    ASSERT_TRUE(lo->OnOpenDocument(Path16(dir + base + ".xlsx")));
    ASSERT_EQ(lo->GetSheetCount(), 2);
    CSDoc* s = lo->GetSheet(0);
    EXPECT_FALSE(s->IsShown());
    EXPECT_EQ(Text(*s, 0, 0), u"Name");
    EXPECT_EQ(Formula(*s, 1, 1), u"=A2*2");
    // The name Data has no blank, so the formula comes back without quotes, unlike the reference
    // to 'My Data' in the first test.
    EXPECT_EQ(Formula(*s, 2, 1), u"=$A$2+Data!B3");
    EXPECT_EQ(Text(*s, 2, 1), u"13.5");
    EXPECT_EQ(s->FindCell(1, 4)->GetValue().GetError(), EK_DIV0);
    EXPECT_EQ(Text(*s, 5, 1), u"ab");
    EXPECT_EQ(Formula(*s, 6, 1), u"=SUM(A2..B2)");
    // LibreOffice stores the width in its own units and rounding, so a difference of up to two
    // pixels is allowed. The hidden column must still be exactly 0.
    EXPECT_NEAR(s->GetColumnWidth(2), 150, 2);
    EXPECT_EQ(s->GetColumnWidth(8), 0);
    // Its headless save keeps no pane and no zoom; the frozen lines come back as print titles.
    EXPECT_EQ(s->GetFrozenRows(), 3);
    EXPECT_TRUE(s->IsMergedRegion({0, 3, 1, 4}));
    CSFormat f;
    s->FindCell(1, 0)->GetFormat(f);
    EXPECT_TRUE(f.Record().IsBold());
    EXPECT_TRUE(f.Record().IsSet(CSCF_BACKGROUND));
    // The value and the format 0.00 are checked together: a lost format would show 3.5.
    EXPECT_EQ(Text(*s, 0, 1), u"3.50");
    EXPECT_EQ(lo->GetActiveSheetIndex(), 1);
    EXPECT_NE(lo->GetNameManager().FindName(u"Total"), nullptr);
    CSCell* noted = s->FindCell(0, 0);
    ASSERT_TRUE(noted && noted->GetComment());
    EXPECT_EQ(noted->GetComment()->GetText(), u"first");
    Close(lo);
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(profile);
}

TEST_F(Xlsx, WeReadOpenpyxlsThemeColoursErrorsDatesWidthsAndPrintSettings)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string path = TempPath("openpyxl-styles.xlsx");
    int status = 0;
    const std::string out = Python("import openpyxl, datetime\n"
                                   "from openpyxl.styles import Font, PatternFill, Color\n"
                                   "wb = openpyxl.Workbook()\n"
                                   "wb.iso_dates = True\n"
                                   "s = wb.active\n"
                                   "s['A1'] = '#N/A'\n"
                                   "s['A2'] = datetime.datetime(2024, 3, 1, 12)\n"
                                   "s['A3'] = 'tinted'\n"
                                   "s['A3'].font = Font(color=Color(theme=4, tint=-0.5))\n"
                                   "s['A3'].fill = PatternFill('solid', fgColor=Color(theme=1, tint=0.5))\n"
                                   "s.column_dimensions['B'].width = 20\n"
                                   "s.page_setup.orientation = 'landscape'\n"
                                   "s.page_setup.scale = 80\n"
                                   "s.page_margins.left = 0.5\n"
                                   "s.page_margins.top = 2\n"
                                   "wb.save('" + path + "')\n"
                                   "import zipfile\n"
                                   "x = zipfile.ZipFile('" + path + "').read('xl/worksheets/sheet1.xml').decode()\n"
                                   "print('t=\"e\"' in x, 't=\"d\"' in x)\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, "True True\n");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    EXPECT_EQ(s->FindCell(0, 0)->GetValue().GetError(), EK_NA);
    // Noon is half a day, so the ISO date 2024-03-01T12:00 becomes the serial 45352 plus 0.5.
    EXPECT_NEAR(s->FindCell(1, 0)->GetValue().GetDouble(), 45352.5, 1e-9);
    CSFormat f;
    s->FindCell(2, 0)->GetFormat(f);
    // openpyxl's theme: accent1 4F81BD; index 1 is dark 1, black.
    EXPECT_EQ(f.Record().GetTextColor(), NearestAppPaletteIndex(TintColor(RGB(0x4F, 0x81, 0xBD), -0.5)));
    EXPECT_EQ(f.Record().background, NearestAppPaletteIndex(RGB(127, 127, 127)));
    // 20 characters of Calibri 11's digits with their fraction, as the column prints (Excel's
    // screen counts 7-pixel digits, 140).
    EXPECT_EQ(s->GetColumnWidth(1), int(20 * MeasureExactDigitWidth(96) + 0.5));
    EXPECT_EQ(s->GetOrientation(), 2);
    EXPECT_EQ(s->GetScaling()[2], 80);
    // Kept as for a portrait page: the landscape page's top is its left.
    EXPECT_EQ(s->GetMargins()[0], 192);
    EXPECT_EQ(s->GetMargins()[1], 48);
    CSPageRect printed;
    s->GetPrintableRect(printed);
    // The page as printed has the file's margins in their places again: 0.5 inch on the left is 48
    // pixels and 2 inches at the top are 192. The sheet's stored margins are turned for landscape,
    // and the printable rectangle turns them back.
    EXPECT_EQ(printed.left, 48);
    EXPECT_EQ(printed.top, 192);
    Close(wb);
}

} // namespace

// Gridlines are written as the sheet shows them: the application's option through the workbook,
// the gridlines command's override of it, and both read back by us and by openpyxl.
TEST_F(Xlsx, GridlinesAreWrittenAsTheSheetShowsThem)
{
    // Every case gives the application's option, how often the command is used on each of three
    // sheets, and whether the lines are then off. Each use flips the state: from "shown" no use
    // leaves them on, one turns them off and two turn them on again, and from "hidden" the results
    // are reversed.
    const struct {
        DWORD appGrid;
        int toggles[3];
        bool off[3];
    } cases[] = {
        {1, {0, 1, 2}, {false, true, false}},
        {0, {0, 1, 2}, {true, false, true}},
    };
    for (const auto& c : cases) {
        // Both settings are put in place before the workbook is created, so that it starts out
        // with them.
        CSAppSettings::Get().worksheetCount = 3;
        CSAppSettings::Get().viewOptions.Set(SSOPT_GRID, c.appGrid);
        CSWorkbook* wb = NewBook();
        for (int n = 0; n < 3; ++n) {
            Enter(*wb->GetSheet(n), 0, 0, u"1");
            for (int t = 0; t < c.toggles[n]; ++t)
                wb->GetSheet(n)->ToggleGridlines();
        }
        const std::string path = TempPath("grid" + std::to_string(c.appGrid) + ".xlsx");
        ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
        Close(wb);
        std::string peer;
        for (int n = 0; n < 3; ++n) {
            const std::string ws = PartText(path, u"/xl/worksheets/sheet" + qvwin::FromUtf8(std::to_string(n + 1)) + u".xml");
            EXPECT_EQ(ws.find("showGridLines=\"0\"") != std::string::npos, c.off[n]) << c.appGrid << " " << n << ws;
            // Builds the line that openpyxl should print from the same table, including the blank
            // after the last word that the script adds too.
            peer += c.off[n] ? "False " : "True ";
        }
        // Read back under the default options, a sheet written without gridlines keeps them off.
        CSAppSettings::Get().viewOptions.Set(SSOPT_GRID, 1);
        CSWorkbook* back = NewBook();
        ASSERT_TRUE(back->OnOpenDocument(Path16(path)));
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(back->GetSheet(n)->GetEffectiveOptions(true).Get(SSOPT_GRID), c.off[n] ? 0u : 1u)
                << c.appGrid << " " << n;
        Close(back);
        if (HasOpenpyxl()) {
            // openpyxl gives None for an absent attribute, which means shown.
            const std::string out = Python("import openpyxl\n"
                                           "wb = openpyxl.load_workbook('" + path + "')\n"
                                           "print(' '.join(str(s.sheet_view.showGridLines is not False) for s in wb.worksheets) + ' ')\n");
            EXPECT_EQ(out, peer + "\n") << c.appGrid;
        }
    }
}

// Rows and cells without their r attribute follow the one before them (writers such as
// generators of reports leave it out); one with its r goes where it says.
TEST_F(Xlsx, CellsAndRowsWithoutAReferenceFollowThePreviousOne)
{
    const std::string path = TempPath("no-refs.xlsx");
    // In the first row two cells without a reference become A1 and B1, the reference E1 jumps
    // ahead, and the next cell continues at F1. The second row has no number and becomes 2. After
    // the row numbered 5 the next one becomes 6.
    MakePackage(path, {"<sheetData>"
                       "<row><c t=\"inlineStr\"><is><t>a</t></is></c><c><v>2</v></c><c r=\"E1\"><v>5</v></c><c><v>6</v></c></row>"
                       "<row><c><v>7</v></c></row>"
                       "<row r=\"5\"><c><v>8</v></c><c r=\"bad\"><v>0</v></c><c><v>9</v></c></row>"
                       "<row><c r=\"B6\"><v>10</v></c></row>"
                       "</sheetData>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    std::string dump;
    // Lists the filled cells with their addresses, over more rows and columns than the data needs,
    // so that a value put in the wrong place nearby is seen as well.
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            if (const std::u16string text = Text(s, col, row); !text.empty())
                dump += booktest::U8(u"" + std::u16string(1, char16_t(u'A' + col))) + std::to_string(row + 1) + "=" +
                        booktest::U8(text) + " ";
    // The cell with the unreadable reference "bad" is dropped, and its 0 appears nowhere. It does
    // not use up a column either: the cell after it stands in B5, directly behind A5.
    EXPECT_EQ(dump, "A1=a B1=2 E1=5 F1=6 A2=7 A5=8 B5=9 B6=10 ");
    Close(wb);
}

// A workbook of the format's Strict form (its relationships and elements named under
// purl.oclc.org, as Excel's "Strict Open XML" save writes them) opens with its sheets, shared
// texts, numbers and its pivot cache's damaged relationships (one without an id) left out.
TEST_F(Xlsx, OpensAWorkbookOfTheStrictForm)
{
    if (!Has("/usr/bin/python3"))
        GTEST_SKIP() << "/usr/bin/python3 is missing";
    const std::string path = TempPath("strict.xlsx");
    int status = 0;
    // Builds the archive by hand. The helper rels takes the id as a ready attribute, so an empty
    // string gives a relationship without one. The pivot cache's relationships hold such an entry
    // and also the same id twice, and neither may keep the workbook from opening.
    const std::string out = Python(
        "import zipfile\n"
        "R = 'http://purl.oclc.org/ooxml/officeDocument/relationships'\n"
        "S = 'http://purl.oclc.org/ooxml/spreadsheetml/main'\n"
        "P = 'http://schemas.openxmlformats.org/package/2006/relationships'\n"
        "def rels(*items):\n"
        "    return '<Relationships xmlns=\"%s\">%s</Relationships>' % (P, ''.join(\n"
        "        '<Relationship%s Type=\"%s/%s\" Target=\"%s\"/>' % (i, R, t, g) for i, t, g in items))\n"
        "z = zipfile.ZipFile('" + path + "', 'w')\n"
        "z.writestr('[Content_Types].xml', '<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">'\n"
        "  '<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>'\n"
        "  '<Default Extension=\"xml\" ContentType=\"application/xml\"/>'\n"
        "  '<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>'\n"
        "  '<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>'\n"
        "  '<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>'\n"
        "  '</Types>')\n"
        "z.writestr('_rels/.rels', rels((' Id=\"rId1\"', 'officeDocument', 'xl/workbook.xml')))\n"
        "z.writestr('xl/_rels/workbook.xml.rels', rels((' Id=\"rId1\"', 'worksheet', 'worksheets/sheet1.xml'),\n"
        "  (' Id=\"rId2\"', 'sharedStrings', 'sharedStrings.xml'), (' Id=\"rId3\"', 'pivotCacheDefinition', 'pivotCache/cache1.xml')))\n"
        "z.writestr('xl/pivotCache/_rels/cache1.xml.rels', rels(('', 'externalLinkPath', 'x.xlsx'), (' Id=\"rId1\"', 'pivotCacheRecords', 'r1.xml'),\n"
        "  (' Id=\"rId1\"', 'pivotCacheRecords', 'r2.xml')))\n"
        "z.writestr('xl/pivotCache/cache1.xml', '<pivotCacheDefinition xmlns=\"%s\"/>' % S)\n"
        "z.writestr('xl/workbook.xml', '<workbook xmlns=\"%s\" xmlns:r=\"%s\" conformance=\"strict\">'\n"
        "  '<sheets><sheet name=\"Strict\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>' % (S, R))\n"
        "z.writestr('xl/sharedStrings.xml', '<sst xmlns=\"%s\" count=\"1\" uniqueCount=\"1\"><si><t>Stuff</t></si></sst>' % S)\n"
        "z.writestr('xl/worksheets/sheet1.xml', '<worksheet xmlns=\"%s\"><sheetData>'\n"
        "  '<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>10</v></c></row></sheetData></worksheet>' % S)\n"
        "z.close()\n",
        &status);
    ASSERT_EQ(status, 0) << out;
    // Emptied before opening, so that a failure below prints the message of this very call as its
    // reason.
    Shown().clear();
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path))) << (Shown().empty() ? std::string() : booktest::U8(Shown()[0]));
    ASSERT_EQ(wb->GetSheetCount(), 1);
    EXPECT_EQ(std::u16string(wb->GetSheetName(0).GetString()), u"Strict");
    // The text arrives through the shared strings part, so this also shows that the relationships
    // named under the Strict addresses were followed to both the sheet and its strings.
    EXPECT_EQ(Text(*wb->GetSheet(0), 0, 0), u"Stuff");
    EXPECT_EQ(Text(*wb->GetSheet(0), 1, 0), u"10");
    Close(wb);
}

// An inline string given as a plain value, with or without a formula whose result it is (here
// one of an outside workbook, which no link here computes), shows that text.
TEST_F(Xlsx, InlineStringsGivenAsValuesShowTheirText)
{
    const std::string path = TempPath("inline-as-value.xlsx");
    // Both cells declare an inline string but hold the text in v, where the usual form has an is
    // element. The second also has a formula on an outside workbook, so its stored result is the
    // text that has to appear.
    MakePackage(path, {"<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><v>POI rocks!</v></c></row>"
                       "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><f>['file:///tmp/source.xlsx']Tabelle1!A2</f>"
                       "<v t=\"inlineStr\">from outside</v></c></row></sheetData>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    EXPECT_EQ(s.GetCellValueText(0, 0), u"POI rocks!");
    EXPECT_EQ(s.GetCellValueText(0, 1), u"from outside");
    Close(wb);
}

// Equal short inline texts are kept once for all their cells (a generated sheet repeats its
// labels down every row); a cell edited later takes its own text and the others keep theirs.
TEST_F(Xlsx, RepeatedInlineTextsShareOneCopyAndStayApartOnEdit)
{
    const std::string path = TempPath("inline-repeated.xlsx");
    // B1 repeats the text as another inline string and C1 as a stored value of type str. The
    // sharing is expected across both forms, not just among cells written alike.
    MakePackage(path, {"<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>label</t></is></c>"
                       "<c r=\"B1\" t=\"inlineStr\"><is><t>label</t></is></c>"
                       "<c r=\"C1\" t=\"str\"><v>label</v></c>"
                       "<c r=\"D1\" t=\"inlineStr\"><is><t>other</t></is></c></row></sheetData>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    auto text = [&](int col) { return s.FindCell(0, BYTE(col))->GetValue().GetText(); };
    // Compares addresses, as in the test for shared strings above: equal addresses mean one copy.
    EXPECT_EQ(text(0).c_str(), text(1).c_str());
    EXPECT_EQ(text(0).c_str(), text(2).c_str());
    EXPECT_EQ(text(3).view(), u"other");
    // Changes B1 alone. A1 and C1 used the same buffer until then, so they would change along with
    // it if the edit were made in place.
    s.SetCellText(1, 0, u"changed");
    EXPECT_EQ(s.GetCellValueText(0, 0), u"label");
    EXPECT_EQ(s.GetCellValueText(1, 0), u"changed");
    EXPECT_EQ(s.GetCellValueText(2, 0), u"label");
    EXPECT_EQ(s.GetCellValueText(3, 0), u"other");
    Close(wb);
}

// A label repeated beside texts that never repeat (an identifier a row) is still kept once down
// the sheet; texts that never repeat are read as written.
TEST_F(Xlsx, RepeatedTextsAmongDistinctOnesStillShareOneCopy)
{
    const std::string path = TempPath("inline-mixed.xlsx");
    std::string rows = "<sheetData>";
    // Three texts of their own and one repeated label in each row make 18000 distinct texts around
    // 6000 equal ones, enough to show whether the label is still recognised after very many others
    // have been read.
    constexpr int kRows = 6000;
    for (int r = 1; r <= kRows; ++r) {
        const std::string n = std::to_string(r);
        rows += "<row r=\"" + n + "\">";
        for (const char* col : {"A", "B", "C"})
            rows += std::string("<c r=\"") + col + n + "\" t=\"inlineStr\"><is><t>" + col + "-" + n + "</t></is></c>";
        rows += "<c r=\"D" + n + "\" t=\"inlineStr\"><is><t>label</t></is></c></row>";
    }
    MakePackage(path, {rows + "</sheetData>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    auto text = [&](int col, int row) { return s.FindCell(WORD(row), BYTE(col))->GetValue().GetText(); };
    // The first and the last row hold the label at the same address, so the sharing lasted over
    // the whole sheet and did not start afresh on the way.
    EXPECT_EQ(text(3, 0).c_str(), text(3, kRows - 1).c_str());
    EXPECT_EQ(s.GetCellValueText(0, kRows - 1), u"A-6000");
    // Row index 4999 is the file's row 5000. The distinct texts are sampled in different columns
    // and rows to show that none was mistaken for another.
    EXPECT_EQ(s.GetCellValueText(2, 4999), u"C-5000");
    EXPECT_EQ(s.GetCellValueText(3, kRows - 1), u"label");
    Close(wb);
}
