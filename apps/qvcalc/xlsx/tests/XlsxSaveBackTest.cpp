// What an .xlsx save keeps of a workbook it opened: the calculation's iteration settings, the
// formulas marked to be calculated every time, and formulas reading other workbooks.
#include "apps/qvcalc/xlsx/tests/XlsxTestSupport.h"
#include "apps/qvcalc/model/workbook/tests/PeerTesting.h"

#include <filesystem>
#include <functional>
#include <regex>

using booktest::Path16;
using xlsxtest::Xlsx;

namespace {

class XlsxSaveBack : public Xlsx {
protected:
// A1 1, A2 =A1+1 calculated every time, A3 =A1*3 as usual; the workbook iterates 50 times to
// a change of 0.0001.
static void MakeCalcBook(const std::string& path)
{
    MakePackage(path,
                      {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                       "<row r=\"2\"><c r=\"A2\"><f ca=\"1\">A1+1</f><v>2</v></c></row>"
                       "<row r=\"3\"><c r=\"A3\"><f>A1*3</f><v>3</v></c></row></sheetData>"},
                      {}, {}, "<calcPr calcId=\"191029\" iterate=\"1\" iterateCount=\"50\" iterateDelta=\"0.0001\"/>");
}

static void ExpectCalcKept(const std::string& book, const std::string& sheet)
{
    EXPECT_TRUE(std::regex_search(book, std::regex("<calcPr[^>]* iterate=\"(1|true)\""))) << book;
    EXPECT_TRUE(std::regex_search(book, std::regex("<calcPr[^>]* iterateCount=\"50\""))) << book;
    EXPECT_TRUE(std::regex_search(book, std::regex("<calcPr[^>]* iterateDelta=\"(0.0001|1e-0?4)\""))) << book;
    EXPECT_TRUE(std::regex_search(sheet, std::regex("<c r=\"A2\"[^>]*><f ca=\"1\">A1\\+1</f>"))) << sheet;
    EXPECT_TRUE(std::regex_search(sheet, std::regex("<c r=\"A3\"[^>]*><f>A1\\*3</f>"))) << sheet;
}
// A1 and A2 read other workbooks that they name (no link part: the workbook has none), A3 one
// by a number no link part answers; B1 shows A1's value.
static void MakeOutsideBook(const std::string& path)
{
    MakePackage(path, {"<sheetData><row r=\"1\"><c r=\"A1\"><f>[Prices.xlsx]Sheet1!A1</f><v>42</v></c>"
                             "<c r=\"B1\"><f>A1+1</f><v>43</v></c></row>"
                             "<row r=\"2\"><c r=\"A2\" t=\"str\"><f>'C:\\data\\[Other Book.xlsx]Q 1'!B2&amp;\"!\"</f><v>hi!</v></c></row>"
                             "<row r=\"3\"><c r=\"A3\"><f>[1]Sheet1!A1</f><v>5</v></c></row></sheetData>"});
}

static void ExpectOutsideKept(const std::string& sheet)
{
    EXPECT_TRUE(std::regex_search(sheet, std::regex("<c r=\"A1\"[^>]*><f>\\[Prices.xlsx\\]Sheet1!A1</f><v>42</v></c>"))) << sheet;
    EXPECT_TRUE(std::regex_search(
        sheet, std::regex("<c r=\"A2\"[^>]* t=\"str\"[^>]*><f>'C:\\\\data\\\\\\[Other Book.xlsx\\]Q 1'!B2&amp;\"!\"</f><v>hi!</v></c>")))
        << sheet;
    // A number that names no link part cannot go back: the value does.
    EXPECT_TRUE(std::regex_search(sheet, std::regex("<c r=\"A3\"[^>]*><v>5</v></c>"))) << sheet;
}

};

// Saved and opened again twice, the workbook keeps its iteration settings and A2 its mark;
// the engine calculates both formulas as it does any other.
TEST_F(XlsxSaveBack, IterationSettingsAndAlwaysCalculatedFormulasComeBack)
{
    const std::string first = TempPath("calc.xlsx"), second = TempPath("calc-2.xlsx"), third = TempPath("calc-3.xlsx");
    MakeCalcBook(first);
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(first)));
    ASSERT_TRUE(wb->OnSaveDocument(Path16(second)));
    Close(wb);
    ExpectCalcKept(PartText(second, u"/xl/workbook.xml"), PartText(second, u"/xl/worksheets/sheet1.xml"));
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(second)));
    EXPECT_EQ(Formula(*back->GetSheet(0), 0, 1), u"=A1+1");
    ASSERT_TRUE(back->OnSaveDocument(Path16(third)));
    Close(back);
    ExpectCalcKept(PartText(third, u"/xl/workbook.xml"), PartText(third, u"/xl/worksheets/sheet1.xml"));
}

// A formula's always-calculated mark belongs to its cell: it moves with the cell when lines go
// in or out before it or the cell is moved, goes when the cell is deleted, comes back with an
// undone deletion, and follows the formula through a sort; the other formula stays unmarked.
// (The sort moves A3's =A1*3 to A2, where it would read above the sheet: the cell then holds
// #REF!, where it kept a formula reading nothing and the save crashed.)
TEST_F(XlsxSaveBack, AlwaysCalculatedMarksTravelWithTheirCells)
{
    const struct {
        const char* what;
        std::function<void(CSDoc&)> edit;
        const char* marked;   // the cell whose formula is marked afterwards, "" for none
        const char* unmarked; // the cell holding A3's =A1*3 (or =B1*3) afterwards (null: not checked)
    } cases[] = {
        {"a row inserted above", [](CSDoc& s) { s.InsertCells({0, 1, s.GetLastColumn(), 1}, false); }, "A3", "A4"},
        {"a column inserted before", [](CSDoc& s) { s.InsertCells({0, 0, 0, s.GetLastRow()}, true); }, "B2", "B3"},
        {"its row deleted", [](CSDoc& s) { s.DeleteCells({0, 1, s.GetLastColumn(), 1}, false); }, "", "A2"},
        {"its row deleted and the deletion undone",
         [](CSDoc& s) {
             s.DeleteCells({0, 1, s.GetLastColumn(), 1}, false);
             s.Undo();
         },
         "A2", "A3"},
        {"the cell moved", [](CSDoc& s) { s.MoveCells({0, 1, 0, 1}, 2, 3, 0, 0); }, "C5", "A3"},
        {"the two formulas sorted", [](CSDoc& s) { s.SwapCells(CCRCRef(0, 1), CCRCRef(0, 2)); }, "A3", nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string stem = "mark" + std::to_string(++n);
        const std::string first = TempPath(stem + ".xlsx"), second = TempPath(stem + "-2.xlsx");
        MakeCalcBook(first);
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(Path16(first)));
        c.edit(*wb->GetSheet(0));
        ASSERT_TRUE(wb->OnSaveDocument(Path16(second)));
        Close(wb);
        const std::string sheet = PartText(second, u"/xl/worksheets/sheet1.xml");
        std::smatch m;
        std::string marks;
        for (auto at = sheet.cbegin(); std::regex_search(at, sheet.cend(), m, std::regex("<c r=\"([A-Z]+[0-9]+)\"[^>]*><f ca=\"1\">"));
             at = m.suffix().first)
            marks += m[1].str();
        EXPECT_EQ(marks, c.marked) << sheet;
        if (c.unmarked) {
            EXPECT_TRUE(std::regex_search(sheet, std::regex(std::string("<c r=\"") + c.unmarked + "\"[^>]*><f>[AB]1\\*3</f>")))
                << sheet;
        }
    }
}

// A workbook that gave no calcPr gets none, and no formula a mark.
TEST_F(XlsxSaveBack, NoIterationSettingsAreMadeUp)
{
    const std::string first = TempPath("plain.xlsx"), second = TempPath("plain-2.xlsx");
    MakePackage(first, {"<sheetData><row r=\"1\"><c r=\"A1\"><f>1+1</f><v>2</v></c></row></sheetData>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(first)));
    ASSERT_TRUE(wb->OnSaveDocument(Path16(second)));
    Close(wb);
    EXPECT_EQ(PartText(second, u"/xl/workbook.xml").find("calcPr"), std::string::npos);
    EXPECT_EQ(PartText(second, u"/xl/worksheets/sheet1.xml").find("ca="), std::string::npos);
}

// LibreOffice takes the iteration settings of our save.
TEST_F(XlsxSaveBack, LibreOfficeReadsOurIterationSettings)
{
    if (!booktest::HaveSoffice())
        GTEST_SKIP() << "LibreOffice (/usr/bin/soffice) is not installed";
    const std::string folder = TempPath("calc-peer");
    std::filesystem::create_directories(folder);
    const std::string first = folder + "/source.xlsx", saved = folder + "/ours.xlsx";
    MakeCalcBook(first);
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(first)));
    ASSERT_TRUE(wb->OnSaveDocument(Path16(saved)));
    Close(wb);
    ASSERT_TRUE(booktest::SofficeConvert(folder + "/profile", {saved}, "fods", folder + "/back"));
    std::ifstream in(folder + "/back/ours.fods");
    const std::string fods((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(fods, m, std::regex("<table:iteration[^>]*>"))) << fods.substr(0, 4000);
    EXPECT_NE(m.str().find("table:status=\"enable\""), std::string::npos) << m.str();
    EXPECT_NE(m.str().find("table:steps=\"50\""), std::string::npos) << m.str();
    EXPECT_NE(m.str().find("table:maximum-difference=\"0.0001\""), std::string::npos) << m.str();
}

// A formula reading a workbook it names goes back as the file wrote it, with its cached value,
// through two saves; one by a number that no link part answers goes back as its value.
TEST_F(XlsxSaveBack, FormulasNamingOtherWorkbooksComeBack)
{
    const std::string first = TempPath("outside.xlsx"), second = TempPath("outside-2.xlsx"),
                      third = TempPath("outside-3.xlsx");
    MakeOutsideBook(first);
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(first)));
    EXPECT_EQ(wb->GetSheet(0)->FindCell(0, 0)->GetValue().GetDouble(), 42);
    ASSERT_TRUE(wb->OnSaveDocument(Path16(second)));
    Close(wb);
    ExpectOutsideKept(PartText(second, u"/xl/worksheets/sheet1.xml"));
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(second)));
    ASSERT_TRUE(back->OnSaveDocument(Path16(third)));
    Close(back);
    ExpectOutsideKept(PartText(third, u"/xl/worksheets/sheet1.xml"));
}

// A cell given a value of its own drops the formula it read another workbook with.
TEST_F(XlsxSaveBack, AFormulaNamingAnotherWorkbookGoesWhenTheCellChanges)
{
    const std::string first = TempPath("outside-edit.xlsx"), second = TempPath("outside-edit-2.xlsx");
    MakeOutsideBook(first);
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(first)));
    Enter(*wb->GetSheet(0), 0, 0, u"7");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(second)));
    Close(wb);
    const std::string sheet = PartText(second, u"/xl/worksheets/sheet1.xml");
    EXPECT_TRUE(std::regex_search(sheet, std::regex("<c r=\"A1\"[^>]*><v>7</v></c>"))) << sheet;
}

// openpyxl and LibreOffice read the kept formula of our save.
TEST_F(XlsxSaveBack, PeersReadOurFormulasNamingOtherWorkbooks)
{
    const std::string first = TempPath("outside-peer.xlsx"), saved = TempPath("outside-peer-ours.xlsx");
    MakeOutsideBook(first);
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(first)));
    ASSERT_TRUE(wb->OnSaveDocument(Path16(saved)));
    Close(wb);
    if (HasOpenpyxl()) {
        const std::string out = Python("import openpyxl\n"
                                       "s = openpyxl.load_workbook('" + saved + "').active\n"
                                       "print(s['A1'].value)\n"
                                       "s = openpyxl.load_workbook('" + saved + "', data_only=True).active\n"
                                       "print(s['A1'].value)\n");
        EXPECT_EQ(out, "=[Prices.xlsx]Sheet1!A1\n42\n");
    }
    if (!booktest::HaveSoffice())
        GTEST_SKIP() << "LibreOffice (/usr/bin/soffice) is not installed: its reading is not checked";
    const std::string folder = TempPath("outside-peer");
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(booktest::SofficeConvert(folder + "/profile", {saved}, "fods", folder + "/back"));
    std::ifstream in(folder + "/back/" + std::filesystem::path(saved).stem().string() + ".fods");
    const std::string fods((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(fods, m, std::regex("<table:table-cell[^>]* table:formula=\"[^\"]*Prices.xlsx[^\"]*\"[^>]*>")))
        << fods.substr(fods.find("<table:table "), 3000);
    EXPECT_NE(m.str().find("office:value=\"42\""), std::string::npos) << m.str();
}

// Fonts sized between whole points (8.5, 11.5, a run of 9.5) show at that size, go back to
// .xlsx as they were read and to .xls as their heights; opened again, and by LibreOffice, both
// files give those sizes.
TEST_F(XlsxSaveBack, SizesBetweenWholePointsComeBack)
{
    const std::string folder = TempPath("sizes");
    std::filesystem::create_directories(folder);
    const std::string first = folder + "/source.xlsx", xlsx = folder + "/ours.xlsx", xls = folder + "/ours.xls";
    MakePackage(first,
                {"<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\"><v>2</v></c></row>"
                 "<row r=\"3\"><c r=\"A3\" s=\"2\"><v>3</v></c></row><row r=\"4\"><c r=\"A4\" s=\"3\"><v>4</v></c></row>"
                 "<row r=\"5\"><c r=\"A5\" t=\"inlineStr\"><is><r><rPr><sz val=\"9.5\"/><rFont val=\"Arial\"/></rPr>"
                 "<t>run</t></r></is></c></row></sheetData>"},
                "<fonts count=\"4\"><font><sz val=\"10\"/><name val=\"Arial\"/></font>"
                "<font><sz val=\"8.5\"/><name val=\"Arial\"/></font><font><sz val=\"11.5\"/><name val=\"Arial\"/></font>"
                "<font><sz val=\"12\"/><name val=\"Arial\"/></font></fonts>"
                "<cellXfs count=\"4\"><xf fontId=\"0\"/><xf fontId=\"1\" applyFont=\"1\"/><xf fontId=\"2\" applyFont=\"1\"/>"
                "<xf fontId=\"3\" applyFont=\"1\"/></cellXfs>");
    const int expected[5] = {170, 200, 230, 240, 190};
    auto check = [&](const std::string& path) {
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(Path16(path))) << path;
        for (int row = 0; row < 5; ++row) {
            CSFormat shown;
            const CSCell* cell = wb->GetSheet(0)->FindCell(WORD(row), 0);
            ASSERT_NE(cell, nullptr) << path << " row " << row;
            cell->GetDisplayFormat(shown, false);
            EXPECT_EQ(shown.Record().SizeTwips(), expected[row]) << path << " row " << row;
        }
        Close(wb);
    };
    check(first);
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(first)));
    ASSERT_TRUE(wb->InternalDoSaveByType(CString(Path16(xlsx)), 0, 1));
    ASSERT_TRUE(wb->InternalDoSaveByType(CString(Path16(xls)), 0, 1));
    Close(wb);
    const std::string styles = PartText(xlsx, u"/xl/styles.xml");
    for (const char* size : {"<sz val=\"8.5\"/>", "<sz val=\"11.5\"/>", "<sz val=\"9.5\"/>", "<sz val=\"12\"/>"})
        EXPECT_NE(styles.find(size), std::string::npos) << size << "\n" << styles;
    check(xlsx);
    check(xls);
    if (!booktest::HaveSoffice()) {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        GTEST_SKIP() << "LibreOffice (/usr/bin/soffice) is not installed: its reading of the sizes is not checked";
    }
    ASSERT_TRUE(booktest::SofficeConvert(folder + "/profile", {xlsx}, "fods", folder + "/from-xlsx"));
    ASSERT_TRUE(booktest::SofficeConvert(folder + "/profile", {xls}, "fods", folder + "/from-xls"));
    for (const char* back : {"/from-xlsx/ours.fods", "/from-xls/ours.fods"}) {
        std::ifstream in(folder + back);
        const std::map<std::string, std::string> sizes =
            booktest::FodsNumberFontSizes(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
        EXPECT_EQ(sizes.count("1") ? sizes.at("1") : "none", "8.5pt") << back;
        EXPECT_EQ(sizes.count("3") ? sizes.at("3") : "none", "11.5pt") << back;
        EXPECT_EQ(sizes.count("4") ? sizes.at("4") : "none", "12pt") << back;
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// Line records' conditional formats go out as runs of neighbouring lines with alike conditions,
// from both writers: columns B and C alike (one run), E its own, rows 3 and 4 alike; the runs
// come back on opening each file and LibreOffice reads the same ranges.
TEST_F(XlsxSaveBack, RunsOfLinesConditionsGoOutAsOneRange)
{
    const std::string folder = TempPath("lines");
    std::filesystem::create_directories(folder);
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 6; ++col)
            Enter(*s, col, row, Decimal16(row * 10 + col).c_str());
    cells::CTX& ctx = *s->ctx();
    auto apply = [&](BYTE op, const char16_t* value, const CSRange& lines) {
        CSConditionalFormat cf;
        auto c = CSConditionalFormat::NewCondition();
        c->op = op;
        c->first.reset(ParseFormula(ctx, value));
        CSFormat bold;
        bold.Record().SetBold(true);
        c->format = std::make_unique<CSFormat>(bold);
        cf.AddCondition(std::move(c));
        cf.SetWord(DWORD(lines.top) * 256 + DWORD(lines.left));
        s->ApplyConditionalFormats(CSRangeNode(s, lines), &cf);
    };
    apply(CSCOND_GREATER, u"=10", {1, 0, 2, s->GetLastRow()});
    apply(CSCOND_LESS, u"=5", {4, 0, 4, s->GetLastRow()});
    apply(CSCOND_EQUAL, u"=0", {0, 2, s->GetLastColumn(), 3});
    const std::string xlsx = folder + "/lines.xlsx", xls = folder + "/lines.xls";
    ASSERT_TRUE(wb->InternalDoSaveByType(CString(Path16(xlsx)), 0, 1));
    ASSERT_TRUE(wb->InternalDoSaveByType(CString(Path16(xls)), 0, 1));
    Close(wb);
    const std::string sheet = PartText(xlsx, u"/xl/worksheets/sheet1.xml");
    std::vector<std::string> sqrefs;
    const std::regex sqref("<conditionalFormatting sqref=\"([^\"]+)\"");
    for (std::sregex_iterator it(sheet.begin(), sheet.end(), sqref), end; it != end; ++it)
        sqrefs.push_back((*it)[1]);
    EXPECT_EQ(sqrefs, (std::vector<std::string>{"B1:C65536", "E1:E65536", "A3:IV4"})) << sheet;
    // Each line's cells have their own line's condition, opened from either file.
    const struct {
        int col, row;
        const char* conditions;
    } cells[] = {{1, 0, "5 10"}, {2, 5, "5 10"}, {4, 1, "6 5"}, {3, 2, "3 0"}, {5, 3, "3 0"}, {3, 0, "none"}, {0, 4, "none"}};
    for (const std::string& path : {xlsx, xls}) {
        CSWorkbook* back = NewBook();
        ASSERT_TRUE(back->OnOpenDocument(Path16(path))) << path;
        for (const auto& c : cells)
            EXPECT_EQ(Conditions(*back->GetSheet(0), c.col, c.row), c.conditions) << path << " " << c.col << "," << c.row;
        Close(back);
    }
    if (!booktest::HaveSoffice()) {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        GTEST_SKIP() << "LibreOffice (/usr/bin/soffice) is not installed: its reading of the ranges is not checked";
    }
    for (const char* kind : {"xlsx", "xls"}) {
        const std::string out = folder + "/from-" + kind;
        ASSERT_TRUE(booktest::SofficeConvert(folder + "/profile", {folder + "/lines." + kind}, "fods", out));
        std::ifstream in(out + "/lines.fods");
        const std::string fods((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const char* range : {"\\.B1:[^\"]*\\.C(65536|1048576)\"", "\\.E1:[^\"]*\\.E(65536|1048576)\"",
                                  "\\.A3:[^\"]*\\.(IV|AMJ|XFD)4\""})
            EXPECT_TRUE(std::regex_search(fods, std::regex(std::string("target-range-address=\"[^\"]*") + range)))
                << kind << ": " << range;
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

} // namespace
