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

TEST(XlsxFormula, TranslatesSpreadsheetMLToTheEngine)
{
    const struct {
        std::u16string_view in, out;
    } cases[] = {
        {u"SUM(Sheet1!A1:B2)", u"=SUM(Sheet1!A1..B2)"},
        {u"'My Sheet'!A1", u"='My Sheet'!A1"},
        {u"'2010'!A1", u"='2010'!A1"},
        {u"2010!A1", u"='2010'!A1"},
        {u"'It''s'!A1", u"='It''s'!A1"},
        {u"SUM('Q 1:Q 4'!A1)", u"=SUM('Q 1'..'Q 4'!A1)"},
        {u"$A$1+B$2", u"=$A$1+B$2"},
        {u"PMT(0.05,10,-1000)", u"=PMT(1000,0.05,10)"},
        {u"PMT(0.05,10,A1)", u"=PMT(-A1,0.05,10)"},
        {u"PMT(0.05,10,A1+B1)", u"=PMT(-(A1+B1),0.05,10)"},
        {u"PMT(0.05,10,A1,0,0)", u"=PMT(-A1,0.05,10)"},
        {u"PMT(0.05,10,A1,5)", u"=(PMT(-(A1+5/(1+0.05)^10),0.05,10))"},
        {u"FV(B1,C1,A1,,1)", u"=(FV(-(A1*(1+B1)),B1,C1))"},
        {u"PV(B1,C1,A1,D1,E1)", u"=(PV(-(A1*IF(E1,1+B1,1)),B1,C1)-D1/(1+B1)^C1)"},
        {u"_xlfn.CONCAT(\"a\",A1)", u"=CONCAT(\"a\",A1)"},
        {u"_xlfn.STDEV.S(A1:A9)", u"=STD(A1..A9)"},
        {u"LARGE(A1:A9,2)", u"=LARGE(2,A1..A9)"},
        {u"NORMDIST(1,0,1,TRUE)", u"=NORMDIST(1,0,1,TRUE)"},
        {u"SUMPRODUCT(A1:A3,B1:B3)", u"=SUMTIMES(A1..A3,B1..B3)"},
        {u"sum(A1)", u"=sum(A1)"},
        {u"{1,2;3,4}", u"={1,2;3,4}"},
        {u"{5}", u"=5"},
        {u"\"say \"\"hi\"\"\"", u"=\"say \"\"hi\"\"\""},
        {u"\"a\\b\"", u"=\"a\\b\""},
        {u"A1+B1&C1", u"=A1+B1&C1"},
        {u"#DIV/0!", u"=#DIV/0!"},
        {u"Sheet1!A1:B2,Sheet1!C3", u"=Sheet1!A1..B2,Sheet1!C3"},
        {u"\"Größe\"&Überschuss", u"=\"Größe\"&Überschuss"},
        {u"SUM(A1:A2", u""},
        {u"[1]Sheet1!A1", u""},
        {u"1+", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslateFormula(c.in, true), c.out) << booktest::U8(c.in);
    // A failed translation leaves nothing behind for the next one.
    EXPECT_EQ(TranslateFormula(u"(1", false), u"");
    EXPECT_EQ(TranslateFormula(u"1+2", false), u"1+2");
    // The engine reads what the translation gives.
    cells::CTX ctx(nullptr, &cells::invariant_LCTX);
    for (const char16_t* text : {u"=SUM(A1..B2)*2", u"=PMT(1000,0.05,10)", u"={1,2;3,4}", u"=A1+B1&C1"}) {
        std::unique_ptr<CCFormula> f(ParseFormula(ctx, text));
        EXPECT_NE(f, nullptr) << booktest::U8(text);
    }
}

// Every name of the stored-names table reads in both formats as the engine's function, with
// or without its prefix, and the one written for an engine function is what both read back.
TEST_F(Xlsx, EveryStoredFunctionNameReadsInBothFormatsAndWritesBack)
{
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    std::set<std::u16string_view> written;
    int row = 10;
    for (const StoredFunctionName& f : StoredFunctionNames()) {
        const std::string name = booktest::U8(f.Text());
        const CCFunc* engine = FindBuiltInFunc(std::u16string(f.engine));
        ASSERT_TRUE(engine && engine->GetKind() == FNK_FUNCTION) << name;
        // The fewest arguments the engine takes, all equal, so that no argument order matters.
        const int count = std::max(1, engine->GetMinArgs());
        std::u16string args;
        for (int i = 0; i < count; ++i)
            args += i ? u",1" : u"1";
        const std::u16string call = std::u16string(f.engine) + u"(" + args + u")";
        EXPECT_EQ(TranslateFormula(f.Text() + u"(" + args + u")", true), u"=" + call) << name;
        EXPECT_EQ(TranslateFormula(std::u16string(f.stored) + u"(" + args + u")", true), u"=" + call) << name;
        // .xls: an add-in name called with the arguments (tNameX, count x tInt 1, tFuncVar 255).
        ExcelFormulaTables tables;
        tables.bookNames = {{}, {f.Text()}};
        tables.xtiBook = {0, 0, 1};
        std::vector<BYTE> tokens{0x39, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00};
        for (int i = 0; i < count; ++i)
            tokens.insert(tokens.end(), {0x1E, 0x01, 0x00});
        tokens.insert(tokens.end(), {0x42, BYTE(count + 1), 0xFF, 0x00});
        CSExcelFormulaDecoder decoder(0, 0, tables, u',');
        std::u16string decoded;
        EXPECT_EQ(decoder.Decode(tokens, {}, decoded), 0) << name;
        EXPECT_EQ(decoded, call) << name;
        if (!f.written)
            continue;
        EXPECT_TRUE(written.insert(f.engine).second) << "one written name for " << booktest::U8(f.engine);
        Enter(*s, 0, row, (u"=" + call).c_str());
        CSCell* cell = s->FindCell(WORD(row), 0);
        ASSERT_TRUE(cell && cell->GetFormula()) << name;
        EXPECT_EQ(PrintFormula(wb, *s->ctx(), cell->GetFormula()), f.Text() + u"(" + args + u")") << name;
        ++row;
    }
    // A name outside the table passes as it is, without its prefix.
    EXPECT_EQ(TranslateFormula(u"_xlfn.SUM(1)", true), u"=SUM(1)");
    EXPECT_EQ(StoredNameOfFunction(u"SUM"), u"SUM");
    Close(wb);
}

TEST(XlsxFormula, DeepNestingIsRefused)
{
    std::u16string deep(5000, u'(');
    deep += u"1";
    deep += std::u16string(5000, u')');
    EXPECT_EQ(TranslateFormula(deep, true), u"");
}

TEST_F(Xlsx, WrittenFormulasUseSpreadsheetMLForms)
{
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    const struct {
        const char16_t* entered;
        std::u16string_view written;
    } cases[] = {
        {u"=1-(2-3)", u"1-(2-3)"},
        {u"=(1-2)-3", u"1-2-3"},
        {u"=1+2*3", u"1+2*3"},
        {u"=$A$1+B2", u"$A$1+B2"},
        {u"=FINDEX(1,A1..A3)", u"MATCH(1,A1:A3,0)"},
        {u"=NORMDIST(1,0,1)", u"NORMDIST(1,0,1,0)"},
        {u"=PMT(1000,0.05,10)", u"PMT(0.05,10,-1000)"},
        {u"=PMT(A1+A2,0.05,10)", u"PMT(0.05,10,-(A1+A2))"},
        {u"=LARGE(2,A1..A9)", u"LARGE(A1:A9,2)"},
        {u"=SUMTIMES(A1..A2,B1..B2)", u"SUMPRODUCT(A1:A2,B1:B2)"},
        {u"=\"say \"\"hi\"\"\"", u"\"say \"\"hi\"\"\""},
    };
    int row = 10;
    for (const auto& c : cases) {
        Enter(*s, 0, row, c.entered);
        CSCell* cell = s->FindCell(WORD(row), 0);
        ASSERT_TRUE(cell && cell->GetFormula()) << booktest::U8(c.entered);
        EXPECT_EQ(PrintFormula(wb, *s->ctx(), cell->GetFormula()), c.written) << booktest::U8(c.entered);
        ++row;
    }
    Close(wb);
}

TEST_F(Xlsx, SharedFormulasAndCachedValues)
{
    // A shared formula moved two rows, a formula the engine cannot take (its cached value stays),
    // an inline string, a date and the error literals in small letters.
    const std::string path = TempPath("shared.xlsx");
    {
        pkgzip::PackagePtr p = pkgzip::zip_package(qvwin::FromUtf8(path));
        const std::u16string ns = u"http://schemas.openxmlformats.org/";
        auto* book = p->create_part(u"/xl/workbook.xml", u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
        auto* sheet = p->create_part(u"/xl/worksheets/sheet1.xml", u"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
        p->relationships().add(book, ns + u"officeDocument/2006/relationships/officeDocument");
        const std::u16string id = book->relationships().add(sheet, ns + u"officeDocument/2006/relationships/worksheet")->id();
        book->stream()->write("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                              "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"" + booktest::U8(id) + "\"/></sheets></workbook>");
        sheet->stream()->write(std::string_view(
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
            "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f t=\"shared\" ref=\"B1:B3\" si=\"0\">A1*2</f><v>2</v></c></row>"
            "<row r=\"2\"><c r=\"A2\"><v>5</v></c><c r=\"C2\"><f>_xlfn.XLOOKUP(5,A1:A2,A1:A2)</f><v>2.8</v></c>"
            "<c r=\"D2\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r></is></c></row>"
            "<row r=\"3\"><c r=\"A3\"><v>7</v></c><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>14</v></c>"
            "<c r=\"C3\" t=\"e\"><v>#div/0!</v></c><c r=\"D3\" t=\"d\"><v>2024-03-01T12:00:00Z</v></c>"
            "<c r=\"E3\" t=\"d\"><v>not a date</v></c><c r=\"F3\" t=\"b\"><v>yes</v></c></row>"
            "</sheetData><mergeCells><mergeCell ref=\"F6:E5\"/></mergeCells></worksheet>"));
        ASSERT_TRUE(p->commit() & 1);
    }
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    EXPECT_EQ(Formula(*s, 1, 2), u"=A3*2");
    EXPECT_EQ(Text(*s, 1, 2), u"14");
    EXPECT_EQ(Text(*s, 2, 1), u"2.8");
    EXPECT_EQ(Text(*s, 3, 1), u"inline");
    EXPECT_EQ(s->FindCell(2, 2)->GetValue().GetError(), EK_DIV0);
    EXPECT_NEAR(s->FindCell(2, 3)->GetValue().GetDouble(), 45352.5, 1e-9);
    EXPECT_TRUE(s->FindCell(2, 4) == nullptr || s->FindCell(2, 4)->GetValue().IsEmpty());
    EXPECT_TRUE(s->FindCell(2, 5) == nullptr || s->FindCell(2, 5)->GetValue().IsEmpty());
    EXPECT_TRUE(s->IsMergedRegion({4, 4, 5, 5}));
    Close(wb);
}

// A read workbook's formulas are calculated once each, when every sheet and name is in: those
// using cells placed after them, formulas of the other sheet (both ways) and a name get their
// values, nothing is left queued, and afterwards a change recalculates its dependents again.
TEST_F(Xlsx, AReadWorkbookCalculatesEachFormulaOnceWithEverySheetIn)
{
    const std::string path = TempPath("order.xlsx");
    std::string values;
    for (int row = 5; row < 55; ++row)
        values += "<row r=\"" + std::to_string(row) + "\"><c r=\"E" + std::to_string(row) + "\"><v>7</v></c></row>";
    MakePackage(path,
                {"<sheetData><row r=\"1\"><c r=\"A1\"><f>A3*2</f><v>0</v></c></row>"
                 "<row r=\"2\"><c r=\"A2\"><f>S2!B1+Rate</f><v>0</v></c></row>"
                 "<row r=\"3\"><c r=\"A3\"><v>5</v></c></row>" + values + "</sheetData>",
                 "<sheetData><row r=\"1\"><c r=\"A1\"><f>S1!A2*10</f><v>0</v></c>"
                 "<c r=\"B1\"><f>S1!A1+1</f><v>0</v></c><c r=\"C1\"><v>0.5</v></c></row></sheetData>"},
                {}, {}, "<definedNames><definedName name=\"Rate\">S2!$C$1</definedName></definedNames>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    ASSERT_EQ(wb->GetSheetCount(), 2);
    CSDoc& one = *wb->GetSheet(0);
    CSDoc& two = *wb->GetSheet(1);
    EXPECT_EQ(Text(one, 0, 0), u"10");
    EXPECT_EQ(Text(two, 1, 0), u"11");
    EXPECT_EQ(Text(one, 0, 1), u"11.5");
    EXPECT_EQ(Text(two, 0, 0), u"115");
    EXPECT_EQ(one.GetEvaluationCount() + two.GetEvaluationCount(), 4);
    EXPECT_EQ(one.GetRecalcCount() + two.GetRecalcCount(), 0);
    // Loading is over: a change recalculates its dependents again.
    two.SetCellText(2, 0, u"1.5");
    two.DoNonIdleCalc();
    one.DoNonIdleCalc();
    EXPECT_EQ(Text(one, 0, 1), u"12.5");
    EXPECT_EQ(Text(two, 0, 0), u"125");
    Close(wb);
}

TEST(XlsxFormula, LongFormulasHaveNoLengthLimit)
{
    std::u16string text = u"SUM(A1:A2)";
    for (int i = 0; i < 3000; ++i)
        text += u"+B" + qvwin::FromUtf8(std::to_string(i % 60000 + 1));
    const std::u16string out = TranslateFormula(text, false);
    ASSERT_FALSE(out.empty());
    EXPECT_GT(out.size(), 8192u);
    EXPECT_EQ(out.substr(0, 12), u"SUM(A1..A2)+");
}

// An array formula over several cells is not calculated by the engine, which gives a formula's
// cell one value (B22:D24+E22:G24 printed 0 where the file holds 2): its cells keep the file's
// results. One over a single cell is an ordinary formula.
TEST_F(Xlsx, ArrayFormulasOverSeveralCellsKeepTheirCachedResults)
{
    const std::string path = TempPath("arrays.xlsx");
    MakePackage(path, {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c>"
                       "<c r=\"H1\"><f t=\"array\" ref=\"H1:I1\">A1:B1+A2:B2</f><v>4</v></c><c r=\"I1\"><v>6</v></c>"
                       "<c r=\"J1\"><f t=\"array\" ref=\"J1\">SUM(A1:B1)</f><v>99</v></c></row>"
                       "<row r=\"2\"><c r=\"A2\"><v>3</v></c><c r=\"B2\"><v>4</v></c></row></sheetData>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    EXPECT_EQ(Text(*s, 7, 0), u"4");
    EXPECT_EQ(Text(*s, 8, 0), u"6");
    EXPECT_EQ(Text(*s, 9, 0), u"3");
    EXPECT_EQ(Formula(*s, 9, 0), u"=SUM(A1..B1)");
    Close(wb);
}

// A str cell with an empty value and no formula is empty, as its writer meant: a date text to
// its left printed cut at it ("10/02/201"); a formula's empty result stays a text.
TEST_F(Xlsx, AnEmptyFormulaTextWithoutAFormulaIsNoValue)
{
    const std::string path = TempPath("emptystr.xlsx");
    MakePackage(path, {"<sheetData><row r=\"1\"><c r=\"A1\" t=\"str\"><v>10/02/2016</v></c><c r=\"B1\" t=\"str\"><v></v></c>"
                       "<c r=\"C1\" t=\"str\"><f>\"\"</f><v></v></c><c r=\"D1\" t=\"str\"><v>x</v></c></row></sheetData>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    const CSCell* empty = s->FindCell(0, 1);
    EXPECT_TRUE(!empty || empty->GetValue().IsEmpty());
    ASSERT_NE(s->FindCell(0, 2), nullptr);
    EXPECT_TRUE(s->FindCell(0, 2)->GetValue().IsText());
    EXPECT_EQ(Text(*s, 3, 0), u"x");
    Close(wb);
}

// A formula in a cycle is calculated once: from the file's cached results it gives the results
// the writer's iterations reached (from empty cells it gave 0.6 for 1.333333); a formula outside
// any cycle is calculated whatever its cached result says.
TEST_F(Xlsx, FormulasInACycleStartFromTheirCachedResults)
{
    const std::string path = TempPath("cycle.xlsx");
    MakePackage(path, {"<sheetData><row r=\"1\"><c r=\"A1\"><v>6</v></c><c r=\"B1\"><f>0.1*(A1+C1)</f><v>1.3333332600000001</v></c>"
                       "<c r=\"C1\"><f>A1+B1</f><v>7.3333332599999999</v></c><c r=\"D1\"><f>2+2</f><v>5</v></c>"
                       "<c r=\"E1\" t=\"e\"><f>E1*E1</f><v>#VALUE!</v></c></row></sheetData>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    const struct {
        int col;
        double value;
    } numbers[] = {{1, 1.3333333}, {2, 7.3333333}, {3, 4}};
    for (const auto& n : numbers) {
        ASSERT_NE(s->FindCell(0, BYTE(n.col)), nullptr) << n.col;
        EXPECT_NEAR(s->FindCell(0, BYTE(n.col))->GetValue().GetDouble(), n.value, 1e-6) << n.col;
    }
    EXPECT_EQ(Text(*s, 4, 0), u"#VALUE!");
    Close(wb);
}

// A workbook's name of a range on another sheet finds that range; a sheet's own name of the
// same spelling (here an outside workbook's) does not take its place.
TEST_F(Xlsx, NamesOfOtherSheetsRangesFindThem)
{
    const std::string path = TempPath("names.xlsx");
    MakePackage(path,
                {"<sheetData><row r=\"1\"><c r=\"A1\" t=\"str\"><f>VLOOKUP(\"b\",Codes,2,FALSE)</f></c>"
                 "<c r=\"B1\"><f>ROWS(Codes)</f></c></row></sheetData>",
                 "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>one</t></is></c></row>"
                 "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>b</t></is></c><c r=\"B2\" t=\"inlineStr\"><is><t>two</t></is></c></row></sheetData>"},
                {}, {},
                "<definedNames><definedName name=\"Codes\" localSheetId=\"0\">[1]List!$A$2:$A$9</definedName>"
                "<definedName name=\"Codes\">S2!$A$1:$B$2</definedName></definedNames>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    EXPECT_EQ(booktest::U8(s.GetCellDisplayText(0, 0)), "two");
    EXPECT_EQ(booktest::U8(s.GetCellDisplayText(1, 0)), "2");
    Close(wb);
}

// A workbook whose formulas have no cached values calculates them as it opens, after every
// sheet is read (a sheet's formulas may read the sheets after it), not also as each sheet's
// cells arrive.
TEST_F(Xlsx, FormulasWithoutCachedValuesAreCalculatedOnceOnOpening)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string path = TempPath("calc-once.xlsx");
    int status = 0;
    const std::string out = Python("import openpyxl\n"
                                   "wb = openpyxl.Workbook()\n"
                                   "s = wb.active\n"
                                   "s.title = 'One'\n"
                                   "t = wb.create_sheet('Two')\n"
                                   "for i in range(1, 41):\n"
                                   "    s.cell(i, 1, i)\n"
                                   "    s.cell(i, 2, '=A%d*2' % i)\n"
                                   "    s.cell(i, 3, '=SUM($B$1:B%d)' % i)\n"
                                   "s['D1'] = '=Two!A1+1'\n"
                                   "t['A1'] = '=One!C40/10'\n"
                                   "wb.save('" + path + "')\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* one = wb->GetSheet(0);
    CSDoc* two = wb->GetSheet(1);
    EXPECT_EQ(one->FindCell(39, 2)->GetValue().GetDouble(), 40 * 41);
    EXPECT_EQ(two->FindCell(0, 0)->GetValue().GetDouble(), 164);
    EXPECT_EQ(one->FindCell(0, 3)->GetValue().GetDouble(), 165);
    // 81 formulas on the first sheet, one on the second; each sheet's calculation also takes
    // the other's formulas that read it (D1, Two!A1) once more.
    EXPECT_LE(one->GetEvaluationCount(), 82);
    EXPECT_LE(two->GetEvaluationCount(), 2);
    Close(wb);
}

// A reference built from text and a row number ("D"&ROW()+1 is "D"&(ROW()+1)) and the
// intersection operator (a blank between two references) read as the peers read them: 10 and
// 350 (the intersection gave #NAME?). Saved, the formulas go out as they came.
TEST_F(Xlsx, BuiltReferencesAndIntersectionsReadAsThePeersReadThem)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string path = TempPath("isect.xlsx");
    int status = 0;
    const std::string out = Python("import openpyxl\n"
                                   "wb = openpyxl.Workbook()\n"
                                   "s = wb.active\n"
                                   "s['D2'] = '=4+5'\n"
                                   "for cell, v in (('H2', 1), ('I3', 2), ('J2', 150), ('J3', 200), ('K2', 7),"
                                   " ('K3', 8), ('J5', 1000)):\n"
                                   "    s[cell] = v\n"
                                   "s['A1'] = '=INDIRECT(\"D\"&ROW()+1)+1'\n"
                                   "s['A2'] = '=SUM(H2:K3 J2:J9)'\n"
                                   "s['A3'] = '=SUM(H2:K3 J2:J9)+(J2:J9 H3:K3)'\n"
                                   "s['A4'] = '=SUM(A5:B6 C7:D8)'\n"
                                   "wb.save('" + path + "')\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    const struct {
        int row;
        const char* shown;
    } peers[] = {{0, "10"}, {1, "350"}, {2, "550"}, {3, "#NULL!"}};
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    for (const auto& p : peers)
        EXPECT_EQ(booktest::U8(Text(*s, 0, p.row)), p.shown) << p.row;
    if (Has("/usr/bin/ssconvert")) {
        const std::string csv = TempPath("isect.csv");
        ASSERT_EQ(std::system(("/usr/bin/ssconvert --recalc -T Gnumeric_stf:stf_csv '" + path + "' '" + csv +
                               "' > /dev/null 2>&1").c_str()),
                  0);
        std::ifstream in(csv);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(0, line.find(',')));
        for (const auto& p : peers) {
            ASSERT_LT(size_t(p.row), lines.size());
            EXPECT_EQ(lines[size_t(p.row)], p.shown) << p.row;
        }
    }
    const std::string again = TempPath("isect-again.xlsx"), xls = TempPath("isect-again.xls");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(again)));
    ASSERT_TRUE(wb->InternalDoSaveByType(CString(Path16(xls)), 0, 1));
    Close(wb);
    // The .xls holds the operator as its token: ssconvert calculates it again.
    if (Has("/usr/bin/ssconvert")) {
        const std::string csv = TempPath("isect-xls.csv");
        ASSERT_EQ(std::system(("/usr/bin/ssconvert --recalc -T Gnumeric_stf:stf_csv '" + xls + "' '" + csv +
                               "' > /dev/null 2>&1").c_str()),
                  0);
        std::ifstream in(csv);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.substr(0, line.find(',')));
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[1], "350");
        EXPECT_EQ(lines[2], "550");
    }
    const std::string sheet = PartText(again, u"/xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("SUM(H2:K3 J2:J9)</f>"), std::string::npos) << sheet;
    wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(again)));
    EXPECT_EQ(booktest::U8(Text(*wb->GetSheet(0), 0, 1)), "350");
    Close(wb);
}

} // namespace

// Functions reach the engine under every name and argument count SpreadsheetML stores them
// with: the prefixed later functions, later names of older ones, PMT, PV and FV with a future
// value and a payment timing. A formula the engine cannot take keeps the file's cached value,
// or shows #NAME? without one; never a blank cell.
TEST_F(Xlsx, FunctionsArriveUnderEveryNameTheFormatStoresThemWith)
{
    struct Case {
        const char* formula;
        const char* cached; // the v element, or null for none
        const char* type;   // the t attribute, or null
        bool kept;          // the formula is the cell's
        const char* shown;  // the value as shown
        double number;      // when shown is null: the number (1e-9 relative)
    } cases[] = {
        {"_xlfn.CONCAT(\"a\",\"b\")", "ab", "str", true, "ab", 0},
        {"_xlfn.DAYS(DATE(2020,1,10),DATE(2020,1,1))", "9", nullptr, true, nullptr, 9},
        {"_xlfn.ISOWEEKNUM(DATE(2020,1,10))", "2", nullptr, true, nullptr, 2},
        {"_xlfn.STDEV.S(A1:A2)", "70.7", nullptr, true, nullptr, 70.71067811865476},
        {"STDEV(A1:A2)", "70.7", nullptr, true, nullptr, 70.71067811865476},
        {"_xlfn.PERCENTILE.INC(A1:A2,0.5)", "150", nullptr, true, nullptr, 150},
        {"PMT(0.05,10,A1*10,A1)", "-130", nullptr, true, nullptr, -137.4550324620023},
        {"PMT(0.05,10,1000,100,1)", "-130", nullptr, true, nullptr, -130.90955472571645},
        {"PMT(0.05,10,1000,,A1)", "-123", nullptr, true, nullptr, -123.337690443292},
        {"PV(0.05,10,A1,1000)", "-1386", nullptr, true, nullptr, -1386.0867464592409},
        {"PV(0.05,10,100,0,1)", "-810", nullptr, true, nullptr, -810.7821675644058},
        {"FV(0.05,10,100,1000,1)", "-2949", nullptr, true, nullptr, -2949.57334301007},
        {"NOSUCHFUNCTION(A1)", "42", nullptr, false, nullptr, 42},
        {"NOSUCHFUNCTION(A1)", nullptr, nullptr, false, "#NAME?", 0},
        {"_xlfn.XLOOKUP(1,A1:A2,A1:A2)", "7", nullptr, false, nullptr, 7},
        {"SUM(tblIncome[Amount])", "300", nullptr, false, nullptr, 300},
        // The intersection operator is the engine's too: calculated, A1 (it kept the cache).
        {"A1:A2 A1", "7", nullptr, true, nullptr, 100},
    };
    std::string rows = "<row r=\"1\"><c r=\"A1\"><v>100</v></c></row><row r=\"2\"><c r=\"A2\"><v>200</v></c></row>";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        std::string f = k.formula;
        for (size_t at = 0; (at = f.find('"', at)) != std::string::npos; at += 6)
            f.replace(at, 1, "&quot;");
        rows += "<row r=\"" + std::to_string(i + 3) + "\"><c r=\"" + "B" + std::to_string(i + 3) + "\"" +
                (k.type ? std::string(" t=\"") + k.type + "\"" : "") + "><f>" + f + "</f>" +
                (k.cached ? std::string("<v>") + k.cached + "</v>" : "") + "</c></row>";
    }
    const std::string path = TempPath("functions.xlsx");
    MakePackage(path, {"<sheetData>" + rows + "</sheetData>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        CSCell* cell = s.FindCell(WORD(i + 2), 1);
        ASSERT_TRUE(cell) << k.formula;
        EXPECT_EQ(cell->GetFormula() != nullptr, k.kept) << k.formula << " " << booktest::U8(Formula(s, 1, int(i + 2)));
        if (k.shown)
            EXPECT_EQ(booktest::U8(Text(s, 1, int(i + 2))), k.shown) << k.formula;
        else
            EXPECT_NEAR(cell->GetValue().GetDouble(), k.number, std::abs(k.number) * 1e-9) << k.formula;
    }
    // Written back, the later functions carry their prefix again.
    const std::string ours = TempPath("functions-ours.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(ours)));
    Close(wb);
    const std::string ws = PartText(ours, u"/xl/worksheets/sheet1.xml");
    EXPECT_NE(ws.find("_xlfn.CONCAT("), std::string::npos) << ws;
    EXPECT_NE(ws.find("_xlfn.ISOWEEKNUM("), std::string::npos) << ws;
}

// A formula that uses a name whose definition the engine cannot take (a structured reference,
// an outside book, a formula or constant that names no cell area) keeps the file's cached value,
// or shows #NAME? without one; formulas of the names that it can take are calculated.
TEST_F(Xlsx, AFormulaOfANameWithoutAnEngineFormKeepsItsCachedValue)
{
    struct Case {
        const char* formula;
        const char* cached;
        bool kept;
        const char* shown;
    } cases[] = {
        {"total", "9", false, "9"},
        {"Total*2", "18", false, "18"},
        {"SUM(\"total\",Rate)", "5", true, "#VALUE!"},
        {"Rate+1", "0", true, "4"},
        {"'total'!A1", nullptr, true, "#REF!"},
        {"outside", nullptr, false, "#NAME?"},
        {"Moving+1", "8", false, "8"},
        {"Half*2", "1", false, "1"},
    };
    std::string rows = "<row r=\"1\"><c r=\"A1\"><v>3</v></c></row>";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        std::string f = k.formula;
        for (size_t at = 0; (at = f.find('"', at)) != std::string::npos; at += 6)
            f.replace(at, 1, "&quot;");
        rows += "<row r=\"" + std::to_string(i + 2) + "\"><c r=\"B" + std::to_string(i + 2) + "\"><f>" + f + "</f>" +
                (k.cached ? std::string("<v>") + k.cached + "</v>" : "") + "</c></row>";
    }
    const std::string path = TempPath("untaken-names.xlsx");
    MakePackage(path, {"<sheetData>" + rows + "</sheetData>"}, {}, {},
                "<definedNames><definedName name=\"total\">SUM(Table1[c])</definedName>"
                "<definedName name=\"outside\">[1]Sheet1!$A$1</definedName>"
                "<definedName name=\"Rate\">S1!$A$1</definedName>"
                "<definedName name=\"Moving\">OFFSET(S1!$A$1,0,0)</definedName>"
                "<definedName name=\"Half\">0.5</definedName></definedNames>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        CSCell* cell = s.FindCell(WORD(i + 1), 1);
        ASSERT_TRUE(cell) << k.formula;
        EXPECT_EQ(cell->GetFormula() != nullptr, k.kept) << k.formula;
        EXPECT_EQ(booktest::U8(Text(s, 1, int(i + 1))), k.shown) << k.formula;
    }
    Close(wb);
}

// Texts at two cells share a key exactly when the second is the first moved by the difference of
// their cells: relative parts by offset, absolute ones by value, a range's corners in the same
// order; texts whose references the key cannot follow have none.
TEST(XlsxFormula, RelativeKeysMatchFormulasMovedWithTheirCells)
{
    struct Place {
        std::u16string_view text;
        int col, row;
    };
    const struct {
        Place a, b;
        bool same;
    } pairs[] = {
        {{u"A1*2+1", 1, 0}, {u"A7*2+1", 1, 6}, true},
        {{u"A1*2+1", 1, 0}, {u"B1*2+1", 2, 0}, true},
        {{u"A1*2+1", 1, 0}, {u"A2*2+1", 1, 0}, false},
        {{u"SUM($B$1:B1)", 2, 0}, {u"SUM($B$1:B9)", 2, 8}, true},
        {{u"SUM($B$1:B1)", 2, 0}, {u"SUM($B$2:B9)", 2, 8}, false},
        {{u"SUM(B$1:B1)", 2, 0}, {u"SUM(C$1:C1)", 3, 0}, true},
        {{u"$A2", 1, 1}, {u"$A3", 5, 2}, true},
        // The absolute corner passes the moving one: the range's first corner changes.
        {{u"SUM(B1:$B$3)", 2, 0}, {u"SUM(B5:$B$3)", 2, 4}, false},
        {{u"SUM(B1:$B$3)", 2, 0}, {u"SUM(B2:$B$3)", 2, 1}, true},
        {{u"SUM(B3:$B$3)", 2, 2}, {u"SUM(B4:$B$3)", 2, 3}, false},
        {{u"\"A1\"&A1", 1, 0}, {u"\"A1\"&A2", 1, 1}, true},
        {{u"\"A1\"&A1", 1, 0}, {u"\"A2\"&A2", 1, 1}, false},
        {{u"LOG10(A1)", 1, 0}, {u"LOG10(A2)", 1, 1}, true},
        {{u"IF(A1>3,TRUE,1.5E-3)", 1, 0}, {u"IF(A2>3,TRUE,1.5E-3)", 1, 1}, true},
        {{u"A1+1", 1, 0}, {u"A2+2", 1, 1}, false},
    };
    for (const auto& p : pairs) {
        std::u16string a, b;
        ASSERT_TRUE(RelativeFormulaKey(p.a.text, p.a.col, p.a.row, a)) << booktest::U8(p.a.text);
        ASSERT_TRUE(RelativeFormulaKey(p.b.text, p.b.col, p.b.row, b)) << booktest::U8(p.b.text);
        EXPECT_EQ(a == b, p.same) << booktest::U8(p.a.text) << " / " << booktest::U8(p.b.text);
    }
    const std::u16string_view unkeyed[] = {
        u"SUM(A:A)", u"SUM(1:3)", u"S1!A1", u"'My Sheet'!A1", u"Table1[Col]", u"[1]S!A1", u"a1+1",
        u"Rate1*2", u"ABCD1", u"IV1+IW1", u"A65537", u"A0", u"#REF!+A1", u"A1 :B2", u"\"open",
        u"INDEX(A1:B2,1,1):B3",
    };
    for (std::u16string_view text : unkeyed) {
        std::u16string key;
        EXPECT_FALSE(RelativeFormulaKey(text, 3, 3, key)) << booktest::U8(text);
    }
}

// A shared formula's text as each cell of its group holds it: relative parts move, absolute
// ones, texts and quoted or bracketed names stay; a text that cannot be moved so is refused.
TEST(XlsxFormula, SharedFormulaTextsMoveToEachCell)
{
    const struct {
        std::u16string_view text;
        int cols, rows;
        std::u16string_view moved; // empty: refused
    } cases[] = {
        {u"[1]Prices!B2*2", 0, 1, u"[1]Prices!B3*2"},
        {u"'[1]It''s B1'!B2+$C$1+C$1+$C1", 1, 2, u"'[1]It''s B1'!C4+$C$1+D$1+$C3"},
        {u"SUM([2]Data!A1:B3)", 2, 0, u"SUM([2]Data!C1:D3)"},
        {u"IF(A1=\"A1\",LOG10(B1),1.5E-3)", 0, 1, u"IF(A2=\"A1\",LOG10(B2),1.5E-3)"},
        {u"[1]!Rate*Z1", 1, 0, u"[1]!Rate*AA1"},
        {u"Table1[Col]+A1", 0, 1, u"Table1[Col]+A2"},
        {u"A1", -1, 0, u""},
        {u"XFD1+1", 1, 0, u""},
        {u"SUM([1]S!A:A)", 0, 1, u""},
        {u"SUM(1:3)", 0, 1, u""},
        {u"\"open", 0, 1, u""},
    };
    for (const auto& c : cases) {
        std::u16string out;
        EXPECT_EQ(MoveFormulaText(c.text, c.cols, c.rows, out), !c.moved.empty()) << booktest::U8(c.text);
        EXPECT_EQ(out, c.moved) << booktest::U8(c.text);
    }
}

// Formulas written out in full on every row (as openpyxl writes them) read as their own texts
// read alone, whether a row took a formula written before and moved it or read its text: nested
// and growing ranges, ranges whose corners cross, references inside strings, errors, texts,
// mixed absolute parts and references the moving cannot follow; their values are those the
// same formulas typed in give.
TEST_F(Xlsx, FormulasWrittenOnEveryRowReadAsTheirOwnTexts)
{
    const std::vector<std::string> templates = {
        "A{r}*2+1",
        "SUM($A$1:A{r})",
        "SUM(A{r}:$A$4)",
        "AVERAGE(A$1:A{r})+SUM(A{r}:A9)",
        "COUNTIF($A$1:A{r},\">\"&A{r})",
        "MATCH(A{r},$A$1:$A$9,0)",
        "IF(A{r}>3,\"A{r}\",\"B\"&A{r})",
        "IFERROR(1/(A{r}-3),\"none\")",
        "1/(A{r}-3)",
        "C{r}&\"x\"",
        "$A$2+A$1+$A{r}",
        "SUM(A:A)-A{r}",
        "LOG10(A{r}+1)",
    };
    const int rows = 9;
    std::string xml = "<sheetData>";
    std::vector<std::vector<std::u16string>> texts(rows);
    for (int r = 1; r <= rows; ++r) {
        const std::string n = std::to_string(r);
        xml += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + std::to_string(r * 2 % 7) + "</v></c>";
        xml += "<c r=\"C" + n + "\" t=\"inlineStr\"><is><t>t" + n + "</t></is></c>";
        for (size_t k = 0; k < templates.size(); ++k) {
            std::string text = templates[k];
            for (size_t at; (at = text.find("{r}")) != std::string::npos;)
                text.replace(at, 3, n);
            texts[size_t(r - 1)].push_back(qvwin::FromUtf8(text));
            std::string escaped;
            for (char ch : text)
                escaped += ch == '"' ? std::string("&quot;") : ch == '>' ? std::string("&gt;") : ch == '&' ? std::string("&amp;") : std::string(1, ch);
            const std::string cell = std::string(1, char('E' + k)) + n;
            xml += "<c r=\"" + cell + "\"><f>" + escaped + "</f></c>";
        }
        xml += "</row>";
    }
    xml += "</sheetData>";
    const std::string path = TempPath("rows.xlsx");
    MakePackage(path, {xml});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    CSWorkbook* typed = NewBook();
    CSDoc& t = *typed->GetSheet(0);
    for (int r = 0; r < rows; ++r) {
        Enter(t, 0, r, qvwin::FromUtf8(std::to_string((r + 1) * 2 % 7)).c_str());
        Enter(t, 2, r, (u"t" + qvwin::FromUtf8(std::to_string(r + 1))).c_str());
    }
    for (int r = 0; r < rows; ++r)
        for (size_t k = 0; k < templates.size(); ++k) {
            const int col = int(4 + k);
            const std::u16string engine = TranslateFormula(texts[size_t(r)][k], true);
            ASSERT_FALSE(engine.empty()) << booktest::U8(texts[size_t(r)][k]);
            Enter(t, col, r, engine.c_str());
        }
    for (int r = 0; r < rows; ++r)
        for (size_t k = 0; k < templates.size(); ++k) {
            const int col = int(4 + k);
            const std::string what = booktest::U8(texts[size_t(r)][k]) + " in row " + std::to_string(r + 1);
            EXPECT_EQ(booktest::U8(Formula(s, col, r)), booktest::U8(Formula(t, col, r))) << what;
            EXPECT_EQ(booktest::U8(Text(s, col, r)), booktest::U8(Text(t, col, r))) << what;
        }
    Close(typed);
    Close(wb);
}

// A defined name the workbook has no place for (a table's formula, #REF!, a constant, a macro's
// function, a sheet's own name of a spelling the workbook's takes) is named as not opened: it was
// dropped without a word, and a save then lost it too. The file's hidden names of what the
// workbook keeps its own way (an auto-filter's rows) are none of that.
TEST_F(Xlsx, NamesTheWorkbookCannotDefineAreNamedAsLeftOut)
{
    struct Case {
        const char* what;
        std::string names;
        const char16_t* said; // "" nothing
    } cases[] = {
        {"an area", "<definedName name=\"Rate\">S1!$A$1</definedName>", u""},
        {"a filter's rows",
         "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" hidden=\"1\">S1!$A$1:$A$2</definedName>", u""},
        {"names of no area",
         "<definedName name=\"Rate\">S1!$A$1</definedName><definedName name=\"total\">SUM(Table1[c])</definedName>"
         "<definedName name=\"Gone\">#REF!$A$1</definedName><definedName name=\"Half\">0.5</definedName>"
         "<definedName name=\"Square\" function=\"1\" vbProcedure=\"1\">Module1.Square</definedName>"
         "<definedName name=\"Rate\" localSheetId=\"0\">S1!$A$2</definedName>",
         u"names.xlsx holds 5 defined names the workbook has no place for, of no cell area it can keep (a deleted "
         u"sheet's, #REF!, a formula, a constant, a macro's, or a second name of one spelling); they were not opened: total, Gone, "
         u"Half, Square, Rate."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A package is made new: each case in a folder of its own.
        const std::string dir = TempPath(std::to_string(&c - cases));
        std::filesystem::create_directories(dir);
        const std::string path = dir + "/names.xlsx";
        MakePackage(path, {"<sheetData><row r=\"1\"><c r=\"A1\"><v>3</v></c></row></sheetData>"}, {}, {},
                    "<definedNames>" + c.names + "</definedNames>");
        booktest::Shown().clear();
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
        if (*c.said) {
            ASSERT_EQ(booktest::Shown().size(), 1u);
            EXPECT_NE(booktest::Shown()[0].find(c.said), std::u16string::npos) << booktest::U8(booktest::Shown()[0]);
        } else {
            EXPECT_TRUE(booktest::Shown().empty()) << booktest::U8(booktest::Shown().empty() ? u"" : booktest::Shown()[0]);
        }
        Close(wb);
    }
}
