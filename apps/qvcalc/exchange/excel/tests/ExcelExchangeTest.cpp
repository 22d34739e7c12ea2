#include "apps/qvcalc/exchange/excel/tests/ExcelTesting.h"

using booktest::BookTest;
using booktest::Shown;
using namespace exceltest;

TEST_F(Excel, OpensWhatXlwtWrites)
{
    if (!HavePython("xlwt"))
        GTEST_SKIP() << "python3-xlwt is missing";
    const std::string path = TempPath("xlwt.xls");
    const std::string out = Python(R"(
import sys, xlwt, datetime
wb = xlwt.Workbook()
ws = wb.add_sheet('Data')
o = wb.add_sheet('Other')
h = wb.add_sheet('Hidden sheet')
ws.write(0, 0, 1.5)
ws.write(0, 1, 'text "quoted"')
ws.write(0, 2, True)
ws.write(0, 3, xlwt.Formula('A1*2+1'))
ws.write(1, 0, 70000)
ws.write(1, 1, -2)
ws.write(1, 2, xlwt.Formula('SUM(A1:A2)'))
ws.write(1, 3, xlwt.Formula('IF(A1>1,"big","small")'))
ws.write(2, 0, datetime.date(2023, 3, 15), xlwt.easyxf(num_format_str='yyyy-mm-dd'))
ws.write(2, 1, 0.25, xlwt.easyxf(num_format_str='0.00%'))
ws.write(2, 2, 'bold', xlwt.easyxf('font: bold on, italic on; align: horiz center'))
ws.write(2, 3, xlwt.Formula('Other!A1+1'))
ws.write(3, 0, xlwt.Formula('A1&B1'))
ws.write(3, 1, xlwt.Formula('ROUND(A1*3.14159,2)'))
ws.write(3, 2, xlwt.Formula('PMT(0.05,10,1000)'))
ws.write(3, 3, xlwt.Formula('LARGE(A1:A2,1)'))
ws.write_merge(4, 4, 0, 2, 'merged')
ws.col(1).width = 256 * 20
ws.row(5).hidden = True
ws.write(5, 0, 'hidden row')
o.write(0, 0, 41)
h.visibility = 1
h.write(0, 0, 'x')
wb.save(sys.argv[1])
print('ok')
)", "'" + path + "'");
    ASSERT_EQ(out, "ok\n") << out;
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path))) << booktest::U8(Shown().empty() ? u"" : Shown()[0]);
    ASSERT_EQ(wb->GetSheetCount(), 3);
    EXPECT_EQ(booktest::U8(wb->GetSheetName(2).GetString()), "Hidden sheet");
    EXPECT_FALSE(wb->GetSheet(2)->IsShown());
    CSDoc& s = *wb->GetSheet(0);
    EXPECT_EQ(Number(s, 0, 0), 1.5);
    EXPECT_EQ(Text8(s, 1, 0), "text \"quoted\"");
    EXPECT_EQ(Text8(s, 2, 0), "TRUE");
    EXPECT_EQ(Number(s, 3, 0), 4);
    EXPECT_EQ(Number(s, 0, 1), 70000);
    EXPECT_EQ(Number(s, 2, 1), 70001.5);
    EXPECT_EQ(Text8(s, 3, 1), "big");
    EXPECT_EQ(Number(s, 0, 2), 45000); // 15 March 2023
    EXPECT_EQ(Number(s, 3, 2), 42);
    EXPECT_EQ(Text8(s, 0, 3), "1.5text \"quoted\"");
    EXPECT_DOUBLE_EQ(Number(s, 1, 3), 4.71);
    EXPECT_NEAR(Number(s, 2, 3), -129.5045749654, 1e-9);
    EXPECT_EQ(Number(s, 3, 3), 70000);
    EXPECT_EQ(FormulaOf(s, 3, 0), "A1*2+1");
    EXPECT_EQ(FormulaOf(s, 2, 1), "SUM(A1..A2)");
    EXPECT_EQ(FormulaOf(s, 2, 3), "PMT(-1000,0.05,10)");
    EXPECT_EQ(FormulaOf(s, 3, 3), "LARGE(1,A1..A2)");
    EXPECT_EQ(FormulaOf(s, 3, 2), "Other!A1+1");
    EXPECT_TRUE(s.IsMergedRegion(CSRange{0, 4, 2, 4}));
    EXPECT_TRUE(s.IsRowHidden(5));
    EXPECT_GT(s.GetColumnWidth(1), s.GetColumnWidth(0));
    CSFormat f;
    s.FindCell(2, 2)->GetDisplayFormat(f, false);
    EXPECT_TRUE(f.Record().IsBold());
    EXPECT_EQ(f.Record().GetHAlign(), 1);
    EXPECT_EQ(Text8(s, 1, 2), "25.00%");
    EXPECT_EQ(Text8(s, 0, 2), "2023-03-15");
    Close(wb);
}

namespace {
// A workbook of every kind of content the exchange carries, saved at the path as .xls.
void BuildAndSave(BookTest& test, CSWorkbook& wb, const std::string& path)
{
    (void)test;
    ASSERT_EQ(wb.GetSheetCount(), 2);
    wb.GetSheet(1)->SetCellText(0, 0, u"7");
    wb.RenameSheet(1, u"Q1-2024");
    ASSERT_TRUE(wb.AddDefinedName(u"Total", u"A1..A2"));
    CSDoc& s = *wb.GetSheet(0);
    s.SetCellText(0, 0, u"1.5");
    s.SetCellText(0, 1, u"2");
    s.SetCellText(1, 0, u"say \"hi\" \u00e9\u4e2d");
    s.SetCellText(1, 1, u"=A1*2+A2");
    s.SetCellText(2, 0, u"=A1&\"x\"");
    s.SetCellText(2, 1, u"=A1>1");
    s.SetCellText(3, 0, u"=1/0");
    s.SetCellText(3, 1, u"=DATE(2023,3,15)");
    s.SetCellText(4, 0, u"0.125");
    s.SetCellText(4, 1, u"='Q1-2024'!A1*10");
    s.SetCellText(5, 0, u"=SUM(A1..A2)");
    s.SetCellText(5, 1, u"=PMT(1000,0.05,10)");
    s.SetCellText(6, 0, u"=Total*2");
    s.SetCellText(6, 1, u"=EDATE(D2,1)");
    s.SetCellText(0, 5, u"merged");
    s.SetCellText(0, 7, u"in a hidden row");
    {
        CSCell* noted = s.GetOrCreateCell(1, 0);
        auto comment = std::make_unique<CSCommentData>(noted);
        comment->SetText(u"a note\non two lines");
        noted->SetComment(std::move(comment));
    }
    CSFormat date;
    CCNumberFormat nf;
    nf.setCustomFormat(u"yyyy-mm-dd");
    date.Engine().SetNumberFormat(nf);
    s.ApplyFormatToRange(CSRange{3, 1, 3, 1}, date, nullptr);
    CSFormat pct;
    nf.setCustomFormat(u"0.00%");
    pct.Engine().SetNumberFormat(nf);
    s.ApplyFormatToRange(CSRange{4, 0, 4, 0}, pct, nullptr);
    CSFormat bold;
    bold.Record().SetBold(true);
    s.ApplyFormatToRange(CSRange{1, 0, 1, 0}, bold, nullptr);
    s.MergeCells(CSRange{0, 5, 2, 5}, nullptr);
    CSRangeNode rows(&s, CSRange{0, 7, 255, 7});
    s.HideRows(rows);
    s.SetColumnWidth(1, 150);
    wb.GetSheet(1)->SetShown(FALSE);
    s.RecalculateAll();
    ASSERT_TRUE(wb.OnSaveDocument(booktest::Path16(path)));
}

} // namespace

TEST_F(Excel, WhatWeWriteReadsInXlrdAndSsconvert)
{
    if (!HavePython("xlrd"))
        GTEST_SKIP() << "python3-xlrd is missing";
    const std::string path = TempPath("ours.xls");
    CSAppSettings::Get().worksheetCount = 2;
    CSWorkbook* wb = NewBook();
    BuildAndSave(*this, *wb, path);
    const std::string dump = Python(R"(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for s in b.sheets():
    print('S', s.name, s.visibility)
    for r in range(s.nrows):
        for c in range(s.ncols):
            cell = s.cell(r, c)
            if cell.ctype in (0, 6):
                continue
            fmt = b.format_map[b.xf_list[cell.xf_index].format_key].format_str
            v = cell.value
            if cell.ctype == 2:
                v = repr(float(v))
            print(' %d,%d %d %s [%s]' % (r, c, cell.ctype, v, fmt))
    for (rlo, rhi, clo, chi) in s.merged_cells:
        print(' merge', rlo, rhi, clo, chi)
    for r, info in sorted(s.rowinfo_map.items()):
        if info.hidden:
            print(' hidden row', r)
    if 1 in s.colinfo_map:
        print(' width1', s.colinfo_map[1].width > 256 * 12)
for (r, c), note in sorted(b.sheet_by_index(0).cell_note_map.items()):
    print('note', r, c, repr(note.text))
for n in b.name_obj_list:
    print('N', n.name, n.area2d())
print('font', b.font_list[b.xf_list[b.sheet_by_index(0).cell(0, 1).xf_index].font_index].bold)
)", "'" + path + "'");
    const std::string expected = "S Sheet1 0\n"
                                 " 0,0 2 1.5 [General]\n"
                                 " 0,1 1 say \"hi\" \u00e9\u4e2d [General]\n"
                                 " 0,2 1 1.5x [General]\n"
                                 " 0,3 5 7 [General]\n"
                                 " 0,4 2 0.125 [0.00%]\n"
                                 " 0,5 2 3.5 [General]\n"
                                 " 0,6 2 3.0 [General]\n"
                                 " 1,0 2 2.0 [General]\n"
                                 " 1,1 2 5.0 [General]\n"
                                 " 1,2 4 1 [General]\n"
                                 " 1,3 3 45000.0 [yyyy-mm-dd]\n"
                                 " 1,4 2 70.0 [General]\n"
                                 " 1,5 2 129.5045749654566 [$#,##0.00]\n"
                                 // A month shift is a serial number in a General cell.
                                 " 1,6 2 45031.0 [General]\n"
                                 " 5,0 1 merged [General]\n"
                                 " 7,0 1 in a hidden row [General]\n"
                                 " merge 5 6 0 3\n"
                                 " hidden row 7\n"
                                 " width1 True\n"
                                 "S Q1-2024 1\n"
                                 " 0,0 2 7.0 [General]\n"
                                 "note 1 0 'a note\\non two lines'\n"
                                 "N Total (<xlrd.sheet.Sheet object";
    EXPECT_EQ(dump.substr(0, expected.size()), expected) << dump;
    EXPECT_NE(dump.find(">, 0, 2, 0, 1)\nfont 1"), std::string::npos) << dump;

    if (access("/usr/bin/ssconvert", X_OK) == 0) {
        const std::string csv = TempPath("ours.csv");
        Shell("/usr/bin/ssconvert --export-type=Gnumeric_stf:stf_csv '" + path + "' '" + csv + "'");
        const auto bytes = booktest::ReadFile(csv);
        const std::string text(bytes.begin(), bytes.end());
        // ssconvert writes numbers raw and dates through their format; every row as ours.
        EXPECT_EQ(text, "1.5,\"say \"\"hi\"\" \u00e9\u4e2d\",1.5x,#DIV/0!,0.125,3.5,3\n"
                        "2,5,TRUE,2023/03/15,70,129.50457496545661229,45031\n"
                        ",,,,,,\n,,,,,,\n,,,,,,\n"
                        "merged,,,,,,\n"
                        ",,,,,,\n"
                        "\"in a hidden row\",,,,,,\n") << text;
    }
    // And back into ours: the same cells, formulas and sheets.
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path)));
    const std::string read = Dump(*back);
    ASSERT_NE(back->GetSheet(0)->FindCell(1, 0), nullptr);
    ASSERT_NE(back->GetSheet(0)->FindCell(1, 0)->GetComment(), nullptr);
    EXPECT_EQ(booktest::U8(back->GetSheet(0)->FindCell(1, 0)->GetComment()->GetText()), "a note\non two lines");
    wb->MakeFormatTablesCurrent();
    std::string written = Dump(*wb);
    // The concatenation operator arrives as the function.
    written.replace(written.find("A1&\"x\""), 6, "CONCATENATE(A1,\"x\")");
    EXPECT_EQ(read, written);
    Close(back);
    Close(wb);
}

// A workbook whose drawing group holds Macintosh PICT pictures opens with them, saying nothing:
// they were left out, and named so in a warning.
TEST_F(Excel, PictPicturesOpenWithoutAWarning)
{
    const std::string path = std::string(QV_CORPUS_DIR) + "/xls/poi-spreadsheet_SimpleWithImages-mac.xls";
    if (access(path.c_str(), R_OK) != 0)
        GTEST_SKIP() << "no corpus file " << path;
    Shown().clear();
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    EXPECT_TRUE(Shown().empty()) << Shown().size() << " messages";
    Close(wb);
    Shown().clear();
}

// Formulas naming names whose definitions are OFFSET(...) formulas, which the workbook drops,
// show the file's cached values (65 cells showed #NAME?).
TEST_F(Excel, FormulasOfDroppedNamesShowTheirCachedValuesInTheCorpus)
{
    const std::string path = std::string(QV_CORPUS_DIR) + "/xls/poi-spreadsheet_Basic_Expense_Template_2011.xls";
    if (access(path.c_str(), R_OK) != 0)
        GTEST_SKIP() << "no corpus file " << path;
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    const int index = wb->FindSheetByName(u"EmailXpenC");
    ASSERT_GE(index, 0);
    CSDoc& s = *wb->GetSheet(index);
    int errors = 0;
    for (int row = 0; row < 109; ++row)
        for (int col = 0; col < 62; ++col)
            errors += Text8(s, col, row) == "#NAME?";
    EXPECT_EQ(errors, 0);
    Close(wb);
}


// A chart sheet (peers that write .xls turn chart sheets into worksheets, so the stream is
// built here) opens as a chart sheet showing its chart, in its place among the worksheets.
class ExcelChartSheets : public Excel {
protected:
    static void SetUpTestSuite() { s_ready = drawtest::RegisterServers(); }
    static void TearDownTestSuite() { drawtest::UnregisterServers(); }
    static inline bool s_ready = false;
};

// A chart sheet prints on the page its substream sets up: orientation, paper and margins (the
// chart's records around them are the chart's). It printed on a new sheet's portrait page.
TEST_F(ExcelChartSheets, AChartSheetTakesItsOwnPageSetup)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    StreamBuilder book;
    book.sheets.push_back({u"Data", 0, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b}}});
    StreamBuilder::Sheet chart{u"Plot", 0, {}};
    chart.type = 2;
    // SETUP: letter, 100 %, landscape (no portrait bit); a left margin of half an inch.
    chart.records = {{0x0026, Body().F64(0.5).b},
                     {0x00A1, Body().U16(1).U16(100).U16(1).U16(1).U16(1).U16(0).U16(600).U16(600).F64(0.3).F64(0.3).U16(1).b},
                     {0x1002, Body().U32(0).U32(0).U32(0).U32(0).b},
                     {0x1017, Body().U16(0).U16(0).U16(0).b}};
    book.sheets.push_back(chart);
    const std::string path = TempPath("chartsheet-page.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    CSDoc& plot = *wb->GetSheet(wb->FindSheetByName(u"Plot"));
    EXPECT_TRUE(plot.IsChartSheet());
    EXPECT_EQ(plot.GetOrientation(), 2) << "landscape";
    EXPECT_EQ(plot.GetPaperSize(), 1);
    // Kept as for a portrait page: the landscape page's left margin is its top one.
    EXPECT_DOUBLE_EQ(plot.GetMarginInches(1), 0.5);
    EXPECT_DOUBLE_EQ(plot.GetMarginInches(0), 1.0) << "the format's top margin, turned to the left";
    Close(wb);
}

// A chart sheet whose SETUP holds no valid printer settings (fNoPls), or that has none, prints
// across the page, as the workbooks' programs print chart sheets; valid settings keep their
// orientation. It printed on a portrait page.
TEST_F(ExcelChartSheets, AChartSheetWithoutPrinterSettingsPrintsAcrossThePage)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    const struct {
        int options; // SETUP's: 0x2 portrait, 0x4 no valid printer settings; -1 no SETUP
        int orientation;
    } cases[] = {{0x4, 2}, {0x6, 2}, {-1, 2}, {0x2, 1}, {0x0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        StreamBuilder book;
        book.sheets.push_back({u"Data", 0, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b}}});
        StreamBuilder::Sheet chart{u"Plot", 0, {}};
        chart.type = 2;
        if (c.options >= 0)
            chart.records.push_back(
                {0x00A1, Body().U16(9).U16(100).U16(1).U16(1).U16(1).U16(unsigned(c.options)).U16(600).U16(600).F64(0.3).F64(0.3).U16(1).b});
        chart.records.push_back({0x1002, Body().U32(0).U32(0).U32(0).U32(0).b});
        chart.records.push_back({0x1017, Body().U16(0).U16(0).U16(0).b});
        book.sheets.push_back(chart);
        const std::string path = TempPath("chartsheet-orientation.xls");
        booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
        const CSDoc& plot = *wb->GetSheet(wb->FindSheetByName(u"Plot"));
        EXPECT_TRUE(plot.IsChartSheet());
        EXPECT_EQ(plot.GetOrientation(), c.orientation);
        Close(wb);
    }
}

TEST_F(ExcelChartSheets, AChartSheetOpensAsAChartSheetShowingItsChart)
{
    if (!s_ready)
        GTEST_SKIP() << "the servers are not built beside the tests";
    StreamBuilder book;
    book.sheets.push_back({u"Data", 0, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b}}});
    StreamBuilder::Sheet chart{u"Plot", 0, {}};
    chart.type = 2;
    chart.records = {{0x1002, Body().U32(0).U32(0).U32(0).U32(0).b}, {0x1017, Body().U16(0).U16(0).U16(0).b}};
    book.sheets.push_back(chart);
    book.sheets.push_back({u"More", 0, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(2).b}}});
    const std::string path = TempPath("chartsheet.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    ASSERT_EQ(wb->GetSheetCount(), 3);
    EXPECT_EQ(wb->FindSheetByName(u"Plot"), 1);
    CSDoc& plot = *wb->GetSheet(1);
    EXPECT_TRUE(plot.IsChartSheet());
    EXPECT_TRUE(CSChartView::ShowsSheet(plot));
    EXPECT_FALSE(wb->GetSheet(0)->IsChartSheet());
    EXPECT_FALSE(wb->GetSheet(2)->IsChartSheet());
    EXPECT_EQ(booktest::U8(Text(*wb->GetSheet(2), 0, 0)), "2") << "the sheet behind it reads on";
    Close(wb);
}

// An RSTRING cell reads its version's layout (a BIFF8 count, option byte and 16-bit run count;
// a BIFF5 length, code page bytes and 8-bit run count) and shows in the font most of its text
// has; one whose count runs past its record is passed over with a note and the cells after it
// read on.
TEST_F(Excel, RichStringCellsReadTheirVersionsLayout)
{
    // A cell's text as the version stores it: characters wide (BIFF8 only) or one byte each,
    // then the runs {first character, font}.
    struct Text {
        std::u16string chars;
        bool wide = false;
        std::vector<std::pair<unsigned, unsigned>> runs;
        unsigned count = 0xFFFF; // the stored character count; 0xFFFF: the real one
    };
    auto rstring = [](bool biff5, int row, const Text& t) {
        Body b;
        b.Raw(Cell(row, 0, 0)).U16(t.count == 0xFFFF ? unsigned(t.chars.size()) : t.count);
        if (!biff5)
            b.U8(t.wide ? 1 : 0);
        for (char16_t c : t.chars)
            t.wide ? b.U16(c) : b.U8(c);
        biff5 ? b.U8(unsigned(t.runs.size())) : b.U16(unsigned(t.runs.size()));
        for (const auto& [first, font] : t.runs)
            biff5 ? b.U8(first).U8(font) : b.U16(first).U16(font);
        return b.b;
    };
    const struct {
        bool biff5;
        Text text;
        const char* shown; // null: passed over
        const char* face;
    } cases[] = {
        {false, {u"x bold words", false, {{2, 1}}}, "x bold words", "Courier New"},
        {false, {u"Total 100", false, {{6, 1}}}, "Total 100", "Arial"},
        {false, {u"\u03A9mega \u20AC", true, {}}, "\xCE\xA9mega \xE2\x82\xAC", "Arial"},
        {false, {u"caf\u00E9", false, {}}, "caf\xC3\xA9", "Arial"},
        {false, {u"cut", false, {}, 40}, nullptr, nullptr},
        {true, {u"x bold words", false, {{2, 1}}}, "x bold words", "Courier New"},
        {true, {u"Total 100", false, {{6, 1}}}, "Total 100", "Arial"},
        {true, {u"caf\u00E9 \u0080", false, {}}, "caf\xC3\xA9 \xE2\x82\xAC", "Arial"},
        {true, {u"cut", false, {}, 40}, nullptr, nullptr},
    };
    for (bool biff5 : {false, true}) {
        SCOPED_TRACE(biff5 ? "BIFF5" : "BIFF8");
        StreamBuilder book;
        book.biff5 = biff5;
        book.fonts = {Body().U16(180).U16(0).U16(0x7FFF).U16(700).U16(0).U8(0).U8(0).U8(0).U8(0)
                          .Raw(book.Name(u"Courier New")).b};
        StreamBuilder::Sheet sheet{u"Runs", 0, {}};
        int row = 0;
        for (const auto& c : cases)
            if (c.biff5 == biff5)
                sheet.records.emplace_back(0x00D6, rstring(biff5, row++, c.text));
        sheet.records.emplace_back(0x0203, Body().Raw(Cell(row, 0, 0)).F64(7).b);
        book.sheets.push_back(sheet);
        const std::string path = TempPath(biff5 ? "rstring5.xls" : "rstring8.xls");
        booktest::WriteStreams(path, {{biff5 ? u"Book" : u"Workbook", book.Build()}});
        Shown().clear();
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
        CSDoc& s = *wb->GetSheet(0);
        row = 0;
        for (const auto& c : cases) {
            if (c.biff5 != biff5)
                continue;
            SCOPED_TRACE(row);
            if (!c.shown) {
                EXPECT_FALSE(s.FindCell(WORD(row++), 0));
                continue;
            }
            EXPECT_EQ(Text8(s, 0, row), c.shown);
            ASSERT_TRUE(s.FindCell(WORD(row), 0));
            CSFormat shown;
            s.FindCell(WORD(row), 0)->GetDisplayFormat(shown, false);
            EXPECT_EQ(booktest::U8(GetFontNameByIndex(shown.Record().fontIndex)), c.face);
            ++row;
        }
        EXPECT_EQ(Text8(s, 0, row), "7") << "the cells after a damaged one read on";
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_NE(Shown()[0].find(u"record RSTRING (0x00D6) at byte "), std::u16string::npos)
            << booktest::U8(Shown()[0]);
        EXPECT_NE(Shown()[0].find(u"its cell was passed over"), std::u16string::npos) << booktest::U8(Shown()[0]);
        Close(wb);
    }
}

// A chart holding its own datasheet (BOF kind 0x8000, as Microsoft Graph saves it, its cells in
// the oldest LABEL and NUMBER layouts inside the chart's records, the stream without XF records)
// opens with the datasheet's cells: it opened empty ("There is nothing to print"). Its chart,
// which nothing here reads, is named as left out (its print had ended with status 0).
TEST_F(Excel, AChartsOwnDatasheetGivesTheSheetItsCells)
{
    auto label2 = [](int row, int col, const char* text) {
        Body b;
        b.U16(unsigned(row)).U16(unsigned(col)).U8(0).U8(0).U8(0).U8(unsigned(std::strlen(text)));
        for (const char* p = text; *p; ++p)
            b.U8(BYTE(*p));
        return b.b;
    };
    auto number2 = [](int row, int col, double v) {
        return Body().U16(unsigned(row)).U16(unsigned(col)).U8(0).U8(0).U8(0).F64(v).b;
    };
    StreamBuilder book;
    book.biff5 = true;
    book.withoutXfs = true;
    StreamBuilder::Sheet sheet{u"Chart", 0, {}};
    sheet.kind = 0x8000;
    sheet.records = {{0x1052, Body().U32(0x00100201).b}, {0x1033, {}},      {0x0004, label2(0, 1, "Dawn")},
                     {0x0004, label2(1, 0, "Percent")},   {0x0003, number2(1, 1, 80.5)}, {0x1034, {}},
                     {0x1002, Body().U32(0).U32(0).U32(0).U32(0).b}};
    book.sheets.push_back(sheet);
    const std::string path = TempPath("datasheet5.xls");
    booktest::WriteStreams(path, {{u"Book", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    EXPECT_EQ(Text8(s, 1, 0), "Dawn");
    EXPECT_EQ(Text8(s, 0, 1), "Percent");
    EXPECT_EQ(Text8(s, 1, 1), "80.5");
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].find(u"The chart of sheet Chart was left out: it is kept with its own datasheet"),
              std::u16string::npos)
        << booktest::U8(Shown()[0]);
    Close(wb);
    Shown().clear();

    // A datasheet without a chart's records is only cells: nothing is named.
    book.sheets[0].records.pop_back();
    booktest::WriteStreams(path, {{u"Book", book.Build()}});
    wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(Text8(*wb->GetSheet(0), 1, 1), "80.5");
    EXPECT_TRUE(Shown().empty()) << booktest::U8(Shown()[0]);
    Close(wb);
}

TEST_F(Excel, ReadsCellRecordsOfEveryKind)
{
    StreamBuilder book;
    book.globals.emplace_back(0x0092, [] {
        Body p;
        p.U16(56);
        for (int i = 0; i < 56; ++i)
            p.U8(i == 2 ? 255 : 0).U8(i == 2 ? 128 : 0).U8(0).U8(0); // colour 10 becomes orange
        return p.b;
    }());
    StreamBuilder::Sheet s{u"2024 Plan", 0, {}};
    s.records = {
        {0x027E, Body().Raw(Cell(0, 0, 0)).U32(0x3FF00000).b},                                  // RK 1
        {0x00BD, Body().U16(5).U16(1).U16(0).U32((2 << 2) | 2).U16(0).U32(0x3FF00001).U16(2).b}, // MULRK 2, 0.01
        {0x0203, Body().Raw(Cell(0, 4, 99)).F64(5).b},                                         // a bad XF index
        {0x0203, Body().Raw(Cell(1, 4, 0)).F64(6).b},
        {0x0203, Body().Raw(Cell(2, 4, 1)).F64(45000).b},
        // B2:B10 share A(row-1)*2; the SHRFMLA follows the first FORMULA.
        {0x0006, FormulaRecord(1, 1, "0101000100")},
        {0x04BC, Body().U16(1).U16(9).U8(1).U8(1).U8(0).U8(9).U16(9).Raw(calctest::Unhex("2CFFFFFFC01E020005")).b},
        {0x0006, FormulaRecord(2, 1, "0101000100")},
        // C1:D2 is one array formula: its cells keep their cached results.
        {0x0006, FormulaRecord(0, 2, "0100000200", 5)},
        {0x0221, Body().U16(0).U16(1).U8(2).U8(3).U16(0).U32(0).U16(7).Raw(calctest::Unhex("1E0200" "1E0300" "03")).b},
        {0x0006, FormulaRecord(1, 3, "0100000200", 5)},
        // An embedded chart is stepped over with what it holds; what follows it is read.
        {0x0809, Body().U16(0x0600).U16(0x0020).U32(0).U32(0).U32(0).b},
        {0x0203, Body().Raw(Cell(9, 9, 0)).F64(99).b},
        {0x000A, {}},
        {0x0205, Body().Raw(Cell(3, 0, 0)).U8(0x07).U8(1).b}, // #DIV/0!
        {0x0204, Body().Raw(Cell(4, 0, 0)).U16(3).U8(0).U8('a').U8('\n').U8('b').b},
    };
    book.sheets.push_back(s);
    book.sheets.push_back({u"Secret", 2, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b}}});
    const std::string path = TempPath("records.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(Dump(*wb), "2024 Plan\n"
                         " 0,0=1\n"
                         " 2,0=5\n"
                         " 1,1=2{A1*2}\n"
                         " 3,1=5\n"
                         " 4,1=6\n"
                         " 1,2=0{A2*2}\n"
                         " 4,2=3/15/2023\n"
                         " 0,3=#DIV/0!\n"
                         " 0,4=a b\n"
                         " 1,5=2\n"
                         " 2,5=0.01\n"

                         "Secret hidden\n"
                         " 0,0=1\n");
    EXPECT_DOUBLE_EQ(Number(*wb->GetSheet(0), 2, 5), 0.01);
    Close(wb);

    // The 1904 system: the stored serial, shown as that system's day (16 March 2027); a save
    // writes the system back with the same number.
    book.globals.emplace_back(0x0022, Body().U16(1).b);
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    EXPECT_TRUE(wb->IsDate1904());
    EXPECT_EQ(Number(*wb->GetSheet(0), 4, 2), 45000);
    EXPECT_EQ(wb->GetSheet(0)->FindCell(2, 4)->GetValueString(*wb->GetSheet(0)->ctx()), u"3/16/2027");
    const std::string again = TempPath("records-1904-again.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(again)));
    Close(wb);
    wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(again)));
    EXPECT_TRUE(wb->IsDate1904());
    EXPECT_EQ(Number(*wb->GetSheet(0), 4, 2), 45000);
    Close(wb);
}

// A formula the engine cannot compute (a function it lacks, a DDE link's item) shows the value the
// file cached for it, of each kind; one it computes, and a name of the workbook's own reached
// through its reference table, shows the engine's result.
TEST_F(Excel, FormulasTheEngineCannotComputeShowTheirCachedValues)
{
    StreamBuilder book;
    book.globals = {
        {0x01AE, Body().U16(1).U16(0x0401).b},                          // the workbook itself
        {0x01AE, Body().U16(0).Str16(u"MTX\x03" u"DATA").b},            // a DDE server's topic
        {0x0023, Body().U16(0x7FE2).U32(0).Str8(u"ADEL.SON").b},         // its item
        {0x0017, Body().U16(3).U16(0).U16(0xFFFE).U16(0xFFFE).U16(1).U16(0xFFFE).U16(0xFFFE).U16(0).U16(0).U16(0).b},
        // Rate: Links!$B$1
        {0x0018, Body().U16(0).U8(0).U8(4).U16(7).U16(0).U16(0).U32(0).U8(0).U8('R').U8('a').U8('t').U8('e')
                     .Raw(calctest::Unhex("3A" "0200" "0000" "0100")).b},
        // Macro: a macro module's function (no formula); Uses: Macro(1); Quiet: a hidden 7
        {0x0018, Body().U16(0x000E).U8(0).U8(5).U16(0).U16(0).U16(0).U32(0).U8(0).Raw(calctest::Unhex("4D6163726F")).b},
        {0x0018, Body().U16(0).U8(0).U8(4).U16(11).U16(0).U16(0).U32(0).U8(0).Raw(calctest::Unhex("55736573"))
                     .Raw(calctest::Unhex("23" "0200" "0000" "1E0100" "4202FF00")).b},
        {0x0018, Body().U16(0x0001).U8(0).U8(5).U16(3).U16(0).U16(0).U32(0).U8(0).Raw(calctest::Unhex("5175696574"))
                     .Raw(calctest::Unhex("1E0700")).b},
        // Moving: OFFSET(Links!$B$1,0,0), which translates but is no area the workbook takes
        {0x0018, Body().U16(0).U8(0).U8(6).U16(17).U16(0).U16(0).U32(0).U8(0).Raw(calctest::Unhex("4D6F76696E67"))
                     .Raw(calctest::Unhex("3A" "0200" "0000" "0100" "1E0000" "1E0000" "4203" "4E00")).b},
    };
    const std::string info = "1E0300" "21F400", dde = "59" "0100" "0100" "0000";
    struct Case {
        std::string tokens, result; // the cached result's 8 bytes
        const char* shown;
    } cases[] = {
        {info, "02002A000000FFFF", "#N/A"},    // INFO, which the engine lacks: a cached error
        {info, "0000000000004540", "42"},      // a cached number
        {info, "000000000000FFFF", "later"},   // a cached text, in the STRING record after it
        {info, "010001000000FFFF", "TRUE"},    // a cached logical value
        {"4200A380", "000000000000F03F", "1"}, // a macro sheet's command
        {dde, "020017000000FFFF", "#REF!"},    // a DDE link's item
        {dde + "1E0100" "03", "02002A000000FFFF", "#N/A"},
        {"1E0100" "1E0200" "4202" "0400", "0000000000000000", "3"}, // SUM(1,2), recalculated
        {"59" "0000" "0100" "0000", "0000000000000000", "5"},       // the workbook's own name
        {"43" "0300" "0000", "0000000000004540", "42"},             // a name calling a macro's function
        {"43" "0400" "0000" "1E0100" "03", "0000000000002040", "8"}, // a hidden name, plus 1
        {"43" "0100" "0000" "1E0100" "03", "0000000000000000", "6"}, // a name the workbook defines, plus 1
        {"43" "0500" "0000" "1E0100" "03", "0000000000002040", "8"}, // a name the workbook drops, plus 1
    };
    StreamBuilder::Sheet sheet{u"Links", 0, {{0x0203, Body().Raw(Cell(0, 1, 0)).F64(5).b}}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::vector<BYTE> tokens = calctest::Unhex(cases[i].tokens);
        sheet.records.emplace_back(0x0006, Body().Raw(Cell(int(i), 0, 0)).Raw(calctest::Unhex(cases[i].result))
                                               .U16(0).U32(0).U16(unsigned(tokens.size())).Raw(tokens).b);
        if (std::string(cases[i].shown) == "later")
            sheet.records.emplace_back(0x0207, Body().Str16(u"later").b);
    }
    book.sheets.push_back(sheet);
    const std::string path = TempPath("cached.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Text8(s, 0, int(i)), cases[i].shown) << "row " << i + 1 << ": " << cases[i].tokens;
    // A save keeps the cached value of the formula naming a dropped name (it wrote #NAME?).
    const std::string saved = TempPath("cached-saved.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(saved)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(saved)));
    EXPECT_EQ(Text8(*back->GetSheet(0), 0, int(std::size(cases) - 1)), "8");
    Close(back);
}

// A formula cell holds its FORMULA record's cached result until it is calculated. One in a cycle
// is calculated once: from the cached results it gives those the writer's iterations reached (from
// empty cells it gave 0.6 for 1.333333); one outside any cycle is calculated whatever its cached
// result says. A date one the engine cannot calculate shows the file's date: in a 1904 workbook
// the stored serial, read in that system (a shifted one showed a date four years early).
TEST_F(Excel, FormulaCellsStartFromTheirCachedResults)
{
    StreamBuilder book;
    book.globals.emplace_back(0x0022, Body().U16(1).b);
    const std::string a1 = "240000" "0000", b1 = "240000" "0100", c1 = "240000" "0200";
    StreamBuilder::Sheet sheet{u"Cycle", 0, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(6).b}}};
    sheet.records.emplace_back(0x0006, FormulaRecord(0, 1, "1F9A9999999999B93F" + a1 + c1 + "03" "15" "05", 1.33333326));
    sheet.records.emplace_back(0x0006, FormulaRecord(0, 2, a1 + b1 + "03", 7.33333326));
    sheet.records.emplace_back(0x0006, FormulaRecord(0, 3, "1E0200" "1E0200" "03", 5)); // 2+2
    // E1 = INFO(3), which the engine lacks, in the date XF; F1 = A1+40000 there, calculated.
    const std::vector<BYTE> info = calctest::Unhex("1E0300" "21F400");
    sheet.records.emplace_back(0x0006, Body().Raw(Cell(0, 4, 1)).F64(44000).U16(0).U32(0).U16(unsigned(info.size())).Raw(info).b);
    const std::vector<BYTE> plus = calctest::Unhex(a1 + "1E409C" "03");
    sheet.records.emplace_back(0x0006, Body().Raw(Cell(0, 5, 1)).F64(1).U16(0).U32(0).U16(unsigned(plus.size())).Raw(plus).b);
    book.sheets.push_back(sheet);
    const std::string path = TempPath("cycle.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    const struct {
        int col;
        double value;
    } numbers[] = {{1, 1.3333333}, {2, 7.3333333}, {3, 4}, {4, 44000}, {5, 40006}};
    for (const auto& n : numbers) {
        ASSERT_NE(s.FindCell(0, BYTE(n.col)), nullptr) << n.col;
        EXPECT_NEAR(s.FindCell(0, BYTE(n.col))->GetValue().GetDouble(), n.value, 1e-6) << n.col;
    }
    Close(wb);
}

// An array formula over several cells (an ARRAY record after the FORMULA of its first cell, each
// cell's FORMULA pointing at that one) is not calculated by the engine, which gives a formula's
// cell one value (A1:B1+A2:B2 printed #VALUE! in both cells): its cells keep the file's results,
// a text result from the STRING record after the ARRAY (or after a data table's TABLE). One over
// a single cell is an ordinary formula.
TEST_F(Excel, ArrayFormulasOverSeveralCellsKeepTheirCachedResults)
{
    StreamBuilder book;
    StreamBuilder::Sheet sheet{u"Arrays", 0, {}};
    const double numbers[2][2] = {{1, 2}, {3, 4}};
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col)
            sheet.records.emplace_back(0x0203, Body().Raw(Cell(row, col, 0)).F64(numbers[row][col]).b);
    auto array = [](int r1, int r2, int c1, int c2, const std::string& tokensHex) {
        const std::vector<BYTE> tokens = calctest::Unhex(tokensHex);
        return Body().U16(unsigned(r1)).U16(unsigned(r2)).U8(unsigned(c1)).U8(unsigned(c2)).U16(0).U32(0)
            .U16(unsigned(tokens.size())).Raw(tokens).b;
    };
    // H1:I1 = A1:B1+A2:B2, cached 4 and 6; J1 = SUM(A1:B1) over J1 alone, cached 99.
    sheet.records.emplace_back(0x0006, FormulaRecord(0, 7, "01" "0000" "0700", 4));
    sheet.records.emplace_back(0x0221, array(0, 0, 7, 8, "65" "0000" "0000" "0000" "0100" "65" "0100" "0100" "0000" "0100" "03"));
    sheet.records.emplace_back(0x0006, FormulaRecord(0, 8, "01" "0000" "0700", 6));
    sheet.records.emplace_back(0x0006, FormulaRecord(0, 9, "01" "0000" "0900", 99));
    sheet.records.emplace_back(0x0221, array(0, 0, 9, 9, "65" "0000" "0000" "0000" "0100" "4201" "0400"));
    // K1:L1 = IF(A1:B1>1,"many","one"), cached as texts; M1 a cell of a data table, also a text.
    auto textResult = [](int col, const std::string& tokensHex) {
        const std::vector<BYTE> tokens = calctest::Unhex(tokensHex);
        return Body().Raw(Cell(0, col, 0)).Raw(calctest::Unhex("000000000000FFFF")).U16(0).U32(0)
            .U16(unsigned(tokens.size())).Raw(tokens).b;
    };
    sheet.records.emplace_back(0x0006, textResult(10, "01" "0000" "0A00"));
    sheet.records.emplace_back(0x0221, array(0, 0, 10, 11, "65" "0000" "0000" "0000" "0100" "1E0100" "0D" "17" "0400" "6D616E79"
                                                           "17" "0300" "6F6E65" "4203" "0100"));
    sheet.records.emplace_back(0x0207, Body().Str16(u"one").b);
    sheet.records.emplace_back(0x0006, textResult(11, "01" "0000" "0A00"));
    sheet.records.emplace_back(0x0207, Body().Str16(u"many").b);
    sheet.records.emplace_back(0x0006, textResult(12, "02" "0000" "0C00"));
    sheet.records.emplace_back(0x0236, Body().U16(0).U16(0).U8(12).U8(12).U16(0).U16(0).U16(0).U16(0).U16(0).b);
    sheet.records.emplace_back(0x0207, Body().Str16(u"tabled").b);
    book.sheets.push_back(sheet);
    const std::string path = TempPath("arrays.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    EXPECT_EQ(Text8(s, 7, 0), "4");
    EXPECT_EQ(Text8(s, 8, 0), "6");
    EXPECT_EQ(Text8(s, 9, 0), "3");
    EXPECT_EQ(FormulaOf(s, 9, 0), "SUM($A$1..$B$1)");
    EXPECT_EQ(Text8(s, 10, 0), "one");
    EXPECT_EQ(Text8(s, 11, 0), "many");
    EXPECT_EQ(Text8(s, 12, 0), "tabled");
    Close(wb);
}

// An array formula over one cell that compares or tests a range element by element (MIN(IF(
// A1:A3=2,B1:B3), SUM(VALUE(A1:A3)) gave the engine's implicit intersection, 0 or #VALUE!, for
// Excel's result) keeps the file's result; one that only hands a range to a function is calculated, and so is
// an ordinary formula whatever class its tokens carry.
TEST_F(Excel, ArrayFormulasOverARangeElementByElementKeepTheirCachedResults)
{
    StreamBuilder book;
    StreamBuilder::Sheet sheet{u"Arrays", 0, {}};
    for (int row = 0; row < 3; ++row) {
        sheet.records.emplace_back(0x0203, Body().Raw(Cell(row, 0, 0)).F64(row + 1).b);
        sheet.records.emplace_back(0x0203, Body().Raw(Cell(row, 1, 0)).F64(10 * (row + 1)).b);
    }
    const std::string a13 = "0000" "0200" "0000" "0000", b13 = "0000" "0200" "0100" "0100";
    const std::string ifThen = "1902" "0000", ifEnd = "1908" "0000" "4202" "0100";
    struct Case {
        int row;
        bool array;
        std::string tokens;
        double cached;
        const char* shown;
        const char* formula;
    } cases[] = {
        // SUM(IF(A1:A3>1,B1:B3)), Excel's 50; the engine's intersection with row 4 is #VALUE!.
        {3, true, "65" + a13 + "1E0100" "0D" + ifThen + "25" + b13 + ifEnd + "4201" "0400", 50, "50", ""},
        // MIN(IF(A1:A3=2,B1:B3)), Excel's 20.
        {4, true, "65" + a13 + "1E0200" "0B" + ifThen + "25" + b13 + ifEnd + "4201" "0600", 20, "20", ""},
        // IF(A1:A3,1,2) tests each element; Excel's 1.
        {5, true, "65" + a13 + ifThen + "1E0100" "1908" "0000" "1E0200" "1908" "0000" "4203" "0100", 1, "1", ""},
        // MAX(A1:A3): the range goes whole to the function.
        {6, true, "65" + a13 + "4201" "0700", 99, "3", "MAX($A$1..$A$3)"},
        // SUM(VALUE(A1:A3)): a function of one value given the range takes each element;
        // Excel's 6.
        {8, true, "65" + a13 + "612100" "19100000", 6, "6", ""},
        // SUMPRODUCT(A1:A3*B1:B3) entered as an ordinary formula.
        {7, false, "65" + a13 + "65" + b13 + "05" "4201" "E400", 99, "140", "SUMTIMES($A$1..$A$3*$B$1..$B$3)"},
        // Areas of the value class, as other programs write array formulas, go element by element
        // too: SUM(A1:A3*B1:B3), Excel's 140; ISBLANK(E1:E3) of empty cells, TRUE (cached as 1).
        {9, true, "45" + a13 + "45" + b13 + "05" "4201" "0400", 140, "140", ""},
        {10, true, "45" "0000" "0200" "0400" "0400" "418100", 1, "1", ""},
        // Handed whole to a function, such an area leaves the formula calculated: MAX(A1:A3).
        {11, true, "45" + a13 + "4201" "0700", 99, "3", "MAX($A$1..$A$3)"},
    };
    for (const Case& c : cases) {
        char exp[16]; // tExp: the cell's own row, column C
        std::snprintf(exp, sizeof exp, "01%02X000200", unsigned(c.row));
        sheet.records.emplace_back(0x0006, FormulaRecord(c.row, 2, c.array ? exp : c.tokens, c.cached));
        if (c.array) {
            const std::vector<BYTE> tokens = calctest::Unhex(c.tokens);
            sheet.records.emplace_back(0x0221, Body().U16(unsigned(c.row)).U16(unsigned(c.row)).U8(2).U8(2).U16(0)
                                                   .U32(0).U16(unsigned(tokens.size())).Raw(tokens).b);
        }
    }
    book.sheets.push_back(sheet);
    const std::string path = TempPath("array-elements.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    for (const Case& c : cases) {
        EXPECT_EQ(Text8(s, 2, c.row), c.shown) << "row " << c.row + 1;
        EXPECT_EQ(FormulaOf(s, 2, c.row), c.formula) << "row " << c.row + 1;
    }
    Close(wb);
}

TEST_F(Excel, WrittenStreamHasItsRecordsInPlace)
{
    CSAppSettings::Get().worksheetCount = 2;
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    // 1000 strings, one of them longer than a record.
    for (int i = 0; i < 1000; ++i) {
        const std::string t = "string number " + std::to_string(i);
        s.SetCellText(i % 10, i / 10, std::u16string(t.begin(), t.end()).c_str());
    }
    const std::u16string longText(5000, u'\u00e9');
    s.SetCellText(20, 0, longText.c_str());
    CSHeaderFooterData header;
    header.text[1] = u"Middle";
    s.SetHeader(header);
    wb->GetSheet(1)->SetCellText(0, 0, u"1");
    wb->GetSheet(1)->SetCellText(1, 0, u"2");
    CSFormat threePlaces;
    CCNumberFormat nf;
    nf.setCustomFormat(u"0.000");
    threePlaces.Engine().SetNumberFormat(nf);
    wb->GetSheet(1)->ApplyFormatToRange(CSRange{1, 0, 1, 0}, threePlaces, nullptr);
    wb->SetActiveSheet(1);
    const std::string path = TempPath("layout.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    Close(wb);

    const auto streams = booktest::ReadStreams(path, {u"Workbook"});
    ASSERT_EQ(streams.count(u"Workbook"), 1u);
    const std::vector<BYTE>& image = streams.at(u"Workbook");
    biff::RecordWalker walk(image, 0);
    biff::Record r;
    std::vector<WORD> globals;
    std::vector<DWORD> positions;
    std::vector<size_t> bofs;
    WORD dsst = 0;
    size_t extsstEntries = 0;
    std::vector<std::u16string> headers;
    std::vector<WORD> window2;
    std::vector<std::pair<WORD, std::u16string>> formats;
    std::vector<WORD> numberXfs;
    while (walk.Next(r)) {
        if (r.id == 0x0809)
            bofs.push_back(r.offset);
        if (bofs.size() == 1 && (globals.empty() || globals.back() != r.id))
            globals.push_back(r.id);
        biff::Cursor in(r.data);
        if (r.id == 0x0085)
            positions.push_back(in.U32());
        if (r.id == 0x00FF) {
            dsst = in.U16();
            extsstEntries = in.Remaining() / 8;
        }
        if (r.id == 0x0014)
            headers.push_back(in.String16(true));
        if (r.id == 0x023E)
            window2.push_back(in.U16());
        if (r.id == 0x041E) {
            const WORD index = in.U16();
            formats.emplace_back(index, in.String16(true));
        }

        if (r.id == 0x0203 && bofs.size() == 3)
            numberXfs.push_back(WORD(r.data[4] | (r.data[5] << 8)));
    }
    // A plain cell takes XF 15; the first format of our own is number 183.
    EXPECT_EQ(formats, (std::vector<std::pair<WORD, std::u16string>>{{183, u"0.000"}}));
    ASSERT_EQ(numberXfs.size(), 2u);
    EXPECT_EQ(numberXfs[0], 15);
    EXPECT_GT(numberXfs[1], 15);
    const std::vector<WORD> order{0x0809, 0x0161, 0x013D, 0x0019, 0x003D, 0x008D, 0x0040, 0x0022, 0x000E, 0x01B7,
                                  0x00DA, 0x0031, 0x041E, 0x00E0, 0x0293, 0x0085, 0x01AE, 0x0017, 0x00FC, 0x003C, 0x00FF,
                                  0x000A};
    EXPECT_EQ(globals, order);
    ASSERT_EQ(bofs.size(), 3u);
    EXPECT_EQ(positions, (std::vector<DWORD>{DWORD(bofs[1]), DWORD(bofs[2])}));
    EXPECT_EQ(dsst, 250);
    EXPECT_EQ(extsstEntries, 5u);
    // The program's header font (Arial 8) is not the first FONT's (the cells' default font),
    // which a band without codes prints in: its face and size go with the text.
    EXPECT_EQ(headers, (std::vector<std::u16string>{u"&C&\"Arial,Regular\"&8Middle", u""}));
    ASSERT_EQ(window2.size(), 2u);
    EXPECT_EQ(window2[0] & 0x0600, 0);
    EXPECT_EQ(window2[1] & 0x0600, 0x0600);

    if (HavePython("xlrd")) {
        const std::string out = Python(R"(
import sys, xlrd
s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
print(s.cell_value(99, 9), len(s.cell_value(0, 20)), s.cell_value(0, 20) == '\u00e9' * 5000)
)", "'" + path + "'");
        EXPECT_EQ(out, "string number 999 5000 True\n");
    }
}

TEST_F(Excel, AFailedSaveKeepsTheFileThere)
{
    const std::string path = TempPath("kept.xls");
    booktest::WriteFile(path, {'o', 'l', 'd'});
    const std::string blocker = path + ".~xls";
    ASSERT_EQ(mkdir(blocker.c_str(), 0700), 0);
    CSWorkbook* wb = NewBook();
    wb->GetSheet(0)->SetCellText(0, 0, u"1");
    EXPECT_FALSE(wb->OnSaveDocument(booktest::Path16(path)));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].substr(0, 6), u"#61698");
    EXPECT_EQ(booktest::ReadFile(path), (std::vector<BYTE>{'o', 'l', 'd'}));
    rmdir(blocker.c_str());
    Close(wb);
}

TEST_F(Excel, OpensWhatSsconvertWrites)
{
    if (access("/usr/bin/ssconvert", X_OK) != 0)
        GTEST_SKIP() << "no /usr/bin/ssconvert";
    CSAppSettings::Get().worksheetCount = 2;
    const std::string ours = TempPath("before-gnumeric.xls");
    CSWorkbook* wb = NewBook();
    BuildAndSave(*this, *wb, ours);
    const std::string theirs = TempPath("gnumeric.xls");
    Shell("/usr/bin/ssconvert --export-type=Gnumeric_Excel:excel_biff8 '" + ours + "' '" + theirs + "'");
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(theirs)));
    const std::string read = Dump(*back);
    ASSERT_NE(back->GetSheet(0)->FindCell(1, 0), nullptr);
    ASSERT_NE(back->GetSheet(0)->FindCell(1, 0)->GetComment(), nullptr);
    EXPECT_EQ(booktest::U8(back->GetSheet(0)->FindCell(1, 0)->GetComment()->GetText()), "a note\non two lines");
    wb->MakeFormatTablesCurrent();
    std::string written = Dump(*wb);
    written.replace(written.find("A1&\"x\""), 6, "CONCATENATE(A1,\"x\")");
    EXPECT_EQ(read, written);
    Close(back);
    Close(wb);
}

TEST_F(Excel, ValidationRulesTravel)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    CSValidationRule rule;
    rule.type = CSVT_CUSTOM;
    rule.formula1 = u"=AND(B2>0,B2<10)";
    rule.ignoreBlank = 1;
    rule.showError = 1;
    rule.errorStyle = 1;
    rule.errorTitle = u"Range";
    rule.errorMessage = u"1 to 9";
    s.SetValidationRule(1, 1, rule);
    const std::string path = TempPath("rules.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path)));
    const CSValidationRule* read = back->GetSheet(0)->GetValidationRule(1, 1);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(booktest::U8(read->formula1), "=OR(ISBLANK(B2),AND(B2>0,B2<10))");
    EXPECT_EQ(read->errorStyle, 1);
    EXPECT_EQ(booktest::U8(read->errorTitle), "Range");
    EXPECT_EQ(booktest::U8(read->errorMessage), "1 to 9");
    Close(back);

    // Excel's own kinds: a list of three words over B1:B3, a whole number between 1 and 5.
    StreamBuilder book;
    auto dv = [](DWORD options, const std::string& f1, const std::string& f2, int r1, int r2) {
        const auto t1 = calctest::Unhex(f1), t2 = calctest::Unhex(f2);
        return Body()
            .U32(options)
            .Str16(u"")
            .Str16(u"")
            .Str16(u"")
            .Str16(u"")
            .U16(unsigned(t1.size()))
            .U16(0)
            .Raw(t1)
            .U16(unsigned(t2.size()))
            .U16(0)
            .Raw(t2)
            .U16(1)
            .U16(unsigned(r1))
            .U16(unsigned(r2))
            .U16(1)
            .U16(1)
            .b;
    };
    book.sheets.push_back({u"One", 0, {
        {0x01BE, dv(3, "170801" "61006200000063006400000065006600", "", 0, 2)}, // ab cd ef
        {0x01BE, dv(1 | (0u << 20), "1E0100", "1E0500", 3, 3)},
    }});
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path)));
    CSDoc& r = *back->GetSheet(0);
    ASSERT_NE(r.GetValidationRule(1, 2), nullptr);
    EXPECT_EQ(booktest::U8(r.GetValidationRule(1, 2)->formula1), "=OR(B3=\"ab\",B3=\"cd\",B3=\"ef\")");
    ASSERT_NE(r.GetValidationRule(1, 3), nullptr);
    EXPECT_EQ(booktest::U8(r.GetValidationRule(1, 3)->formula1), "=AND(ISNUMBER(B4),B4=INT(B4),AND(B4>=1,B4<=5))");
    Close(back);
}

TEST_F(Excel, ValidationRulesAreWrittenWithTheirKindOperatorAndBounds)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    CSValidationRule whole;
    whole.type = CSVT_WHOLE;
    whole.op = CSVO_BETWEEN;
    whole.formula1 = u"1";
    whole.formula2 = u"10";
    whole.showInput = 1;
    whole.inputTitle = u"Enter";
    whole.inputMessage = u"A count";
    s.SetValidationRule(1, 1, whole);
    CSValidationRule longer;
    longer.type = CSVT_TEXTLENGTH;
    longer.op = CSVO_GREATER;
    longer.formula1 = u"3";
    longer.ignoreBlank = 1;
    s.SetValidationRule(1, 2, longer);
    CSValidationRule list;
    list.type = CSVT_LIST;
    list.formula1 = u"a,b";
    list.inCellList = 1;
    s.SetValidationRule(1, 3, list);
    const std::string path = TempPath("typed-rules.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    Close(wb);

    struct Dv {
        DWORD options;
        std::u16string inputTitle, inputText;
        size_t first, second;
        int row;
    };
    std::vector<Dv> found;
    const auto streams = booktest::ReadStreams(path, {u"Workbook"});
    ASSERT_EQ(streams.count(u"Workbook"), 1u);
    biff::RecordWalker walk(streams.at(u"Workbook"), 0);
    biff::Record r;
    while (walk.Next(r)) {
        if (r.id != 0x01BE)
            continue;
        biff::Cursor in(r.data);
        Dv dv;
        dv.options = in.U32();
        dv.inputTitle = in.String16(true);
        in.String16(true);
        dv.inputText = in.String16(true);
        in.String16(true);
        dv.first = in.U16();
        in.U16();
        in.Skip(dv.first);
        dv.second = in.U16();
        in.U16();
        in.Skip(dv.second);
        in.U16();
        dv.row = in.U16();
        ASSERT_FALSE(in.Failed());
        found.push_back(dv);
    }
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].row, 1);
    EXPECT_EQ(found[0].options & 0xF, 1u) << "whole number";
    EXPECT_EQ((found[0].options >> 20) & 0xF, 0u) << "between";
    EXPECT_EQ(found[0].options & 0x100, 0u) << "blank not allowed";
    EXPECT_NE(found[0].options & 0x40000, 0u) << "input shown";
    EXPECT_EQ(booktest::U8(found[0].inputTitle), "Enter");
    EXPECT_EQ(booktest::U8(found[0].inputText), "A count");
    EXPECT_GT(found[0].first, 0u);
    EXPECT_GT(found[0].second, 0u);
    EXPECT_EQ(found[1].options & 0xF, 6u) << "text length";
    EXPECT_EQ((found[1].options >> 20) & 0xF, 4u) << "greater";
    EXPECT_NE(found[1].options & 0x100, 0u);
    EXPECT_GT(found[1].first, 0u);
    EXPECT_EQ(found[1].second, 0u);
    EXPECT_EQ(found[2].options & 0xF, 3u) << "list";
    EXPECT_EQ(found[2].options & 0x200, 0u) << "its drop-down shown";
    EXPECT_EQ(found[2].first, 3u + 2 * 3) << "one string, a zero between the items";

    // Read back, each rule tests what it tested before.
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path)));
    CSDoc& b = *back->GetSheet(0);
    ASSERT_NE(b.GetValidationRule(1, 1), nullptr);
    EXPECT_EQ(booktest::U8(b.GetValidationRule(1, 1)->formula1), "=AND(ISNUMBER(B2),B2=INT(B2),AND(B2>=1,B2<=10))");
    ASSERT_NE(b.GetValidationRule(1, 2), nullptr);
    EXPECT_EQ(booktest::U8(b.GetValidationRule(1, 2)->formula1), "=OR(ISBLANK(B3),LEN(B3)>3)");
    ASSERT_NE(b.GetValidationRule(1, 3), nullptr);
    EXPECT_EQ(booktest::U8(b.GetValidationRule(1, 3)->formula1), "=OR(B4=\"a\",B4=\"b\")");
    Close(back);
}

TEST_F(Excel, LibreOfficeReadsOursAndWritesWhatWeRead)
{
    if (access("/usr/bin/soffice", X_OK) != 0)
        GTEST_SKIP() << "no /usr/bin/soffice";
    CSAppSettings::Get().worksheetCount = 2;
    const std::string ours = TempPath("lo-in.xls");
    CSWorkbook* wb = NewBook();
    BuildAndSave(*this, *wb, ours);
    // LibreOffice reads our file and writes it again with its own writer, into its own folder.
    const std::string dir = TempPath("lo-out");
    mkdir(dir.c_str(), 0700);
    const std::string profile = TempPath("lo-profile");
    booktest::SofficeConvert(profile, {ours}, booktest::kExcel97, dir);
    const std::string theirs = dir + "/" + std::filesystem::path(ours).filename().string();
    if (access(theirs.c_str(), R_OK) != 0)
        GTEST_SKIP() << "/usr/bin/soffice did not convert";
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(theirs)));
    const std::string read = Dump(*back);
    ASSERT_NE(back->GetSheet(0)->FindCell(1, 0), nullptr);
    ASSERT_NE(back->GetSheet(0)->FindCell(1, 0)->GetComment(), nullptr);
    EXPECT_EQ(booktest::U8(back->GetSheet(0)->FindCell(1, 0)->GetComment()->GetText()), "a note\non two lines");
    wb->MakeFormatTablesCurrent();
    std::string written = Dump(*wb);
    written.replace(written.find("A1&\"x\""), 6, "CONCATENATE(A1,\"x\")");
    EXPECT_EQ(read, written);
    Close(back);
    Close(wb);
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(profile);
}

TEST_F(Excel, CommentsArriveAtTheirCells)
{
    StreamBuilder book;
    // OBJ (a comment, id 3), TXO with its text in a CONTINUE and its runs in another, NOTE.
    const auto obj = Body().U16(0x0015).U16(18).U16(0x19).U16(3).U16(0).U32(0).U32(0).U32(0).U16(0).U16(0).b;
    book.sheets.push_back({u"One", 0, {
        {0x0203, Body().Raw(Cell(1, 2, 0)).F64(4).b},
        {0x005D, obj},
        {0x01B6, Body().U16(0x0212).U16(0).U32(0).U16(0).U16(5).U16(16).U32(0).b},
        {0x003C, Body().U8(0).U8('h').U8('e').U8('l').U8('l').U8('o').b},
        {0x003C, Body().U32(0).U32(0).U32(0x00050000).U32(0).b},
        {0x001C, Body().U16(1).U16(2).U16(0).U16(3).Str16(u"Ann").U8(0).b},
    }});
    const std::string path = TempPath("comments.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    CSCell* cell = wb->GetSheet(0)->FindCell(1, 2);
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->GetComment(), nullptr);
    EXPECT_EQ(booktest::U8(cell->GetComment()->GetText()), "hello");
    EXPECT_EQ(cell->GetValue().GetDouble(), 4);
    Close(wb);
}

TEST_F(Excel, ANativeWorkbookNamedXlsStillOpens)
{
    // The native file has a "Workbook" stream too; it does not start with a BOF.
    const std::string native = TempPath("native.qzs");
    CSWorkbook* wb = NewBook();
    wb->GetSheet(0)->SetCellText(0, 0, u"kept");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(native)));
    Close(wb);
    const std::string renamed = TempPath("native.xls");
    booktest::WriteFile(renamed, booktest::ReadFile(native));
    wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(renamed)));
    EXPECT_EQ(Text8(*wb->GetSheet(0), 0, 0), "kept");
    EXPECT_TRUE(Shown().empty());
    Close(wb);
}

TEST_F(Excel, SheetNamesTakenTwiceGetNumbers)
{
    StreamBuilder book;
    for (const char16_t* name : {u"Same", u"same", u"Sheet?1", u"Sheet_1__1"})
        book.sheets.push_back({name, 0, {}});
    const std::string path = TempPath("names.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(Dump(*wb), "Same\nsame__0\nSheet_1__1\nSheet_1__1__2\n");
    Close(wb);
}

TEST_F(Excel, AChartSheetIsWrittenVeryHidden)
{
    if (!HavePython("xlrd"))
        GTEST_SKIP() << "python3-xlrd is missing";
    const std::string path = TempPath("chartsheet.xls");
    CSAppSettings::Get().worksheetCount = 2;
    CSWorkbook* wb = NewBook();
    wb->GetSheet(1)->SetShown(FALSE);
    ASSERT_TRUE(wb->NewChartSheet(u"Chart1", {}));
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    const std::string dump = Python(R"(
import sys, xlrd
for s in xlrd.open_workbook(sys.argv[1]).sheets():
    print(s.name, s.visibility)
)", "'" + path + "'");
    EXPECT_EQ(dump, "Chart1 2\nSheet1 0\nSheet2 1\n");
    Close(wb);
}

TEST_F(Excel, ALongTextResultReadsInXlrdAndBack)
{
    // 5,001 characters: the STRING record continues in a CONTINUE record.
    const std::string path = TempPath("longresult.xls");
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    std::u16string text;
    for (int i = 0; i < 5000; ++i)
        text += char16_t(i % 3 == 0 ? u'\u00e9' : u'a' + i % 26);
    s.SetCellText(0, 0, text);
    s.SetCellText(1, 0, u"=A1&\"x\"");
    s.RecalculateAll();
    ASSERT_EQ(Text(s, 1, 0).size(), 5001u);
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    if (HavePython("xlrd")) {
        const std::string out = Python(R"(
import sys, xlrd
s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
a, b = s.cell_value(0, 0), s.cell_value(0, 1)
print(len(b), b == a + 'x')
)", "'" + path + "'");
        EXPECT_EQ(out, "5001 True\n");
    }
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path)));
    CSCell* cell = back->GetSheet(0)->FindCell(0, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(std::u16string(cell->GetValue().GetText().view()), text + u"x");
    Close(back);
    Close(wb);
}

// Over 1027 merged areas go in several MERGEDCELLS records; every sheet has its DIMENSIONS.
TEST_F(Excel, ManyMergesSplitAndEverySheetHasItsDimensions)
{
    CSAppSettings::Get().worksheetCount = 2;
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    for (int row = 0; row < 1030; ++row)
        s.MergeCells(CSRange{1, row, 2, row}, nullptr);
    s.SetCellText(3, 1040, u"last");
    wb->GetSheet(1)->SetCellText(4, 2, u"x");
    const std::string path = TempPath("merges.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    Close(wb);

    const auto streams = booktest::ReadStreams(path, {u"Workbook"});
    ASSERT_EQ(streams.count(u"Workbook"), 1u);
    biff::RecordWalker walk(streams.at(u"Workbook"), 0);
    biff::Record r;
    int bofs = 0;
    std::vector<std::pair<int, WORD>> mergeCounts;
    std::vector<std::string> dimensions;
    while (walk.Next(r)) {
        biff::Cursor in(r.data);
        if (r.id == 0x0809)
            ++bofs;
        if (r.id == 0x00E5)
            mergeCounts.emplace_back(bofs, in.U16());
        if (r.id == 0x0200) {
            const DWORD firstRow = in.U32(), endRow = in.U32();
            const WORD firstCol = in.U16(), endCol = in.U16();
            dimensions.push_back(std::to_string(firstRow) + "-" + std::to_string(endRow) + " " +
                                 std::to_string(firstCol) + "-" + std::to_string(endCol));
        }
    }
    EXPECT_EQ(mergeCounts, (std::vector<std::pair<int, WORD>>{{2, 1027}, {2, 3}}));
    ASSERT_EQ(dimensions.size(), 2u);
    EXPECT_EQ(dimensions[1], "0-3 0-5");
    if (HavePython("xlrd")) {
        const std::string out = Python(R"(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = b.sheet_by_index(0)
print(len(s.merged_cells), sorted(s.merged_cells)[-1], s.nrows, s.ncols, s.cell_value(1040, 3))
)", "'" + path + "'");
        EXPECT_EQ(out, "1030 (1029, 1030, 1, 3) 1041 4 last\n");
    }
}

// A NOTE names its object by the OBJ id on its own sheet, whatever the object's type: the
// object's TXO gives the comment's text; an id no OBJ of the sheet carries gives no comment.
TEST_F(Excel, NotesNameTheirObjectByItsIdOnTheirSheet)
{
    auto obj = [](unsigned type, unsigned id) {
        return Body().U16(0x0015).U16(18).U16(type).U16(id).U16(0).U32(0).U32(0).U32(0).U16(0).U16(0).b;
    };
    auto note = [](unsigned row, unsigned col, unsigned id) {
        return Body().U16(row).U16(col).U16(0).U16(id).U16(0).U8(0).U8(0).b;
    };
    const auto txo = Body().U16(0x0212).U16(0).U32(0).U16(0).U16(5).U16(16).U32(0).b;
    const auto text = Body().U8(0).U8('b').U8('o').U8('x').U8('e').U8('d').b;
    const auto runs = Body().U32(0).U32(0).U32(0x00050000).U32(0).b;
    StreamBuilder book;
    book.sheets.push_back({u"One", 0, {
        {0x005D, obj(0x06, 2)}, {0x01B6, txo}, {0x003C, text}, {0x003C, runs},
        {0x005D, obj(0x19, 3)},
        {0x001C, note(0, 0, 2)},
        {0x001C, note(1, 1, 7)},
        {0x001C, note(2, 2, 3)},
    }});
    book.sheets.push_back({u"Two", 0, {{0x001C, note(0, 0, 2)}}});
    const std::string path = TempPath("noteids.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    auto commentOf = [&](int sheet, int col, int row) -> std::string {
        CSCell* c = wb->GetSheet(sheet)->FindCell(WORD(row), BYTE(col));
        return c && c->GetComment() ? "[" + booktest::U8(c->GetComment()->GetText()) + "]" : "none";
    };
    EXPECT_EQ(commentOf(0, 0, 0), "[boxed]");
    EXPECT_EQ(commentOf(0, 1, 1), "none");
    EXPECT_EQ(commentOf(0, 2, 2), "[]");
    EXPECT_EQ(commentOf(1, 0, 0), "none") << "ids are a sheet's own";
    Close(wb);

    // Written: each NOTE carries the id of its comment's OBJ (type 0x19) on the same sheet.
    CSAppSettings::Get().worksheetCount = 2;
    wb = NewBook();
    for (const auto& [sheet, col, row] : {std::tuple{0, 1, 4}, std::tuple{0, 3, 0}, std::tuple{1, 0, 2}}) {
        CSCell* cell = wb->GetSheet(sheet)->GetOrCreateCell(WORD(row), BYTE(col));
        auto comment = std::make_unique<CSCommentData>(cell);
        comment->SetText(u"n" + std::u16string(1, char16_t(u'0' + col + row)));
        cell->SetComment(std::move(comment));
    }
    const std::string ours = TempPath("ournotes.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(ours)));
    Close(wb);
    const auto streams = booktest::ReadStreams(ours, {u"Workbook"});
    ASSERT_EQ(streams.count(u"Workbook"), 1u);
    biff::RecordWalker walk(streams.at(u"Workbook"), 0);
    biff::Record r;
    int bofs = 0;
    std::map<int, std::set<WORD>> commentObjects;
    std::vector<std::string> notes;
    while (walk.Next(r)) {
        biff::Cursor in(r.data);
        if (r.id == 0x0809)
            ++bofs;
        if (r.id == 0x005D && in.U16() == 0x0015) {
            in.U16();
            const WORD type = in.U16(), id = in.U16();
            if (type == 0x19)
                commentObjects[bofs].insert(id);
        }
        if (r.id == 0x001C) {
            const WORD row = in.U16(), col = in.U16();
            in.U16();
            const WORD id = in.U16();
            notes.push_back(std::to_string(bofs) + ":" + std::to_string(col) + "," + std::to_string(row) +
                            (commentObjects[bofs].count(id) ? " obj" : " no obj"));
        }
    }
    EXPECT_EQ(notes, (std::vector<std::string>{"2:3,0 obj", "2:1,4 obj", "3:0,2 obj"}));
    wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(ours)));
    EXPECT_EQ(commentOf(0, 1, 4), "[n5]");
    EXPECT_EQ(commentOf(0, 3, 0), "[n3]");
    EXPECT_EQ(commentOf(1, 0, 2), "[n2]");
    Close(wb);
}

namespace {

// Each formula cell as "col,row value {formula}", the formula printed in the exchange form. A
// text result is left out: numbers turn into text in the user's own form.
std::string InvariantFormulas(CSDoc& sheet)
{
    std::ostringstream o;
    int cols = 0, rows = 0;
    sheet.GetLastCell(cols, rows);
    cells::CTX& ctx = *sheet.ctx();
    cells::CLCTXSwitch sw(ctx, cells::invariant_LCTX);
    sheet.EnumCells(0, 0, cols, rows, [&](CCCell* c, int col, int row) {
        auto* cell = static_cast<CSCell*>(c);
        if (!cell->GetFormula())
            return true;
        char value[40];
        std::snprintf(value, sizeof value, "%.17g", cell->GetValue().IsNumber() ? cell->GetValue().GetDouble() : 0.0);
        o << col << "," << row << " " << (cell->GetValue().IsText() ? "text" : value)
          << " {" << booktest::U8(cell->GetFormula()->PrintText(ctx)) << "}\n";
        return true;
    });
    return o.str();
}

constexpr const char* kCommaLocaleBook = "QVCALC_COMMA_LOCALE_BOOK";
constexpr const char* kCommaLocaleOut = "QVCALC_COMMA_LOCALE_OUT";

} // namespace

// The engine reads the user's locale once per process, so the comma-decimal reading runs in a
// child process of this test program with LC_ALL set; both print the same trees and results.
TEST_F(Excel, TheSameFileGivesTheSameTreesUnderACommaDecimalLocale)
{
    if (const char* book = std::getenv(kCommaLocaleBook)) {
        // The child.
        ASSERT_EQ(cells::user_LCTX().DecimalSeparator(), u',');
        ASSERT_EQ(cells::user_LCTX().ListSeparator(), u';');
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(book)));
        CSDoc& s = *wb->GetSheet(0);
        std::ofstream(std::getenv(kCommaLocaleOut)) << InvariantFormulas(s) << "user " << FormulaOf(s, 1, 0) << "\n";
        Close(wb);
        return;
    }
    if (!HavePython("xlwt"))
        GTEST_SKIP() << "python3-xlwt is missing";
    if (cells::user_LCTX().DecimalSeparator() != u'.')
        GTEST_SKIP() << "this process already reads a comma-decimal locale";
    const std::string path = TempPath("locale.xls"), out = TempPath("locale.txt");
    ASSERT_EQ(Python(R"(import sys, xlwt
wb = xlwt.Workbook()
ws = wb.add_sheet('L')
ws.write(0, 0, 1.25)
ws.write(0, 1, xlwt.Formula('ROUND(A1*3.14159,2)'))
ws.write(1, 1, xlwt.Formula('SUM(1.5,A1,0.25)'))
ws.write(2, 1, xlwt.Formula('IF(A1>1,"a,b;c",0.00000025)'))
ws.write(3, 1, xlwt.Formula('A1&"1,5"'))
ws.write(4, 1, xlwt.Formula('MAX(A1,0.5)/1.5'))
ws.write(5, 1, xlwt.Formula('0.0000001*A1'))
wb.save(sys.argv[1])
print('ok')
)", "'" + path + "'"), "ok\n");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    const std::string ours = InvariantFormulas(*wb->GetSheet(0));
    Close(wb);
    EXPECT_NE(ours.find("{ROUND(A1*3.14159,2)}"), std::string::npos) << ours;
    EXPECT_NE(ours.find("{SUM(1.5,A1,0.25)}"), std::string::npos) << ours;

    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    ASSERT_FALSE(self.empty());
    const std::string child = Shell("LC_ALL=de_DE.UTF-8 " + std::string(kCommaLocaleBook) + "='" + path + "' " +
                                    kCommaLocaleOut + "='" + out + "' '" + self +
                                    "' --gtest_filter=Excel.TheSameFileGivesTheSameTreesUnderACommaDecimalLocale");
    std::ifstream in(out);
    std::stringstream theirs;
    theirs << in.rdbuf();
    ASSERT_NE(child.find("[  PASSED  ] 1 test"), std::string::npos) << child;
    EXPECT_EQ(theirs.str(), ours + "user ROUND(A1*3,14159;2)\n") << "the child shows its own locale's text";
}

// A defined name that BIFF8 cannot hold (over 255 characters) is left out; the others and the
// file stay good.
TEST_F(Excel, ANameThatCannotBeEncodedIsLeftOut)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    Enter(s, 0, 0, u"4");
    const std::u16string longName(256, u'N');
    ASSERT_TRUE(wb->AddDefinedName(u"Good", u"A1..B2"));
    ASSERT_TRUE(wb->AddDefinedName(longName, u"A1"));
    ASSERT_TRUE(wb->AddDefinedName(std::u16string(255, u'M'), u"B1"));
    const std::string path = TempPath("names.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    Close(wb);
    if (HavePython("xlrd")) {
        const std::string out = Python(R"(import sys, xlrd
b = xlrd.open_workbook(sys.argv[1])
print(sorted((n.name[:4], len(n.name)) for n in b.name_obj_list))
)", "'" + path + "'");
        EXPECT_EQ(out, "[('Good', 4), ('MMMM', 255)]\n");
    }
    wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    std::vector<std::u16string> names;
    wb->GetNameManager().GetNameList(names);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Good", std::u16string(255, u'M')}));
    Close(wb);
}

// A read workbook's formulas are calculated once each, when every sheet is in: those using
// cells placed after them, formulas of the other sheet (both ways) and a name get the values
// they had when the workbook was written, and nothing is left queued.
TEST_F(Excel, AReadWorkbookCalculatesEachFormulaOnceWithEverySheetIn)
{
    CSAppSettings::Get().worksheetCount = 2;
    CSWorkbook* wb = NewBook();
    CSDoc& one = *wb->GetSheet(0);
    CSDoc& two = *wb->GetSheet(1);
    one.SetCellText(0, 0, u"=A3*2");
    one.SetCellText(0, 1, u"=Sheet2!B1+Rate");
    one.SetCellText(0, 2, u"5");
    two.SetCellText(0, 0, u"=Sheet1!A2*10");
    two.SetCellText(1, 0, u"=Sheet1!A1+1");
    two.SetCellText(2, 0, u"0.5");
    wb->AddNameForReference(u"Rate", u"Sheet2!C1");
    for (int row = 0; row < 50; ++row)
        one.SetCellText(4, row, u"7");
    ASSERT_DOUBLE_EQ(Number(one, 0, 1), 11.5);
    const std::string path = TempPath("order.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path)));
    ASSERT_EQ(back->GetSheetCount(), 2);
    CSDoc& r1 = *back->GetSheet(0);
    CSDoc& r2 = *back->GetSheet(1);
    EXPECT_DOUBLE_EQ(Number(r1, 0, 0), 10);
    EXPECT_DOUBLE_EQ(Number(r2, 1, 0), 11);
    EXPECT_DOUBLE_EQ(Number(r1, 0, 1), 11.5);
    EXPECT_DOUBLE_EQ(Number(r2, 0, 0), 115);
    EXPECT_EQ(r1.GetEvaluationCount() + r2.GetEvaluationCount(), 4);
    EXPECT_EQ(r1.GetRecalcCount() + r2.GetRecalcCount(), 0);
    // Loading is over: a change recalculates its dependents again.
    r2.SetCellText(2, 0, u"1.5");
    r2.DoNonIdleCalc();
    r1.DoNonIdleCalc();
    EXPECT_DOUBLE_EQ(Number(r1, 0, 1), 12.5);
    EXPECT_DOUBLE_EQ(Number(r2, 0, 0), 125);
    Close(back);
    Close(wb);
}

// A defined name the workbook has no place for (an area of a deleted sheet, #REF!, a macro's
// function, a filter the sheet does not keep) is named as not opened: it was dropped without a
// word, and a save then lost it too. A later function's hidden name only spells the function.
TEST_F(Excel, NamesTheWorkbookCannotDefineAreNamedAsLeftOut)
{
    auto name = [](unsigned options, std::u16string_view text, unsigned sheet, const std::string& tokensHex) {
        const std::vector<BYTE> tokens = calctest::Unhex(tokensHex);
        Body b;
        b.U16(options).U8(0).U8(unsigned(text.size())).U16(unsigned(tokens.size())).U16(0).U16(sheet).U32(0).U8(0);
        for (char16_t c : text)
            b.U8(c);
        return b.Raw(tokens).b;
    };
    struct Case {
        const char* what;
        std::vector<std::vector<BYTE>> names;
        const char16_t* said; // "" nothing
        bool kept = true;     // Kept is defined
    } cases[] = {
        {"areas of the workbook", {name(0, u"Kept", 0, "3A" "0000" "0000" "0000")}, u""},
        {"a later function's hidden name", {name(0x0001, u"_xlfn.IFNA", 0, "1C" "2A")}, u"", false},
        {"names of no area",
         {name(0, u"Kept", 0, "3A" "0000" "0000" "0000"), name(0, u"Gone", 0, "3A" "0100" "0000" "0000"),
          name(0, u"Broken", 0, "3C" "0000" "0000" "0000"), name(0x000E, u"Macro", 0, ""),
          name(0x0021, u"\x0D", 1, "3B" "0000" "0000" "0300" "0000" "0100")},
         u"names.xls holds 4 defined names the workbook has no place for, of no cell area it can keep (a deleted "
         u"sheet's, #REF!, a formula, a constant, a macro's, or a second name of one spelling); they were not opened: Gone, Broken, "
         u"Macro, _FilterDatabase."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamBuilder book;
        book.globals = {
            {0x01AE, Body().U16(1).U16(0x0401).b},
            // 0: the first sheet; 1: a sheet deleted since
            {0x0017, Body().U16(2).U16(0).U16(0).U16(0).U16(0).U16(0xFFFE).U16(0xFFFE).b},
        };
        for (const std::vector<BYTE>& n : c.names)
            book.globals.emplace_back(0x0018, n);
        book.sheets.push_back({u"Data", 0, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(5).b}}});
        const std::string path = TempPath("names.xls");
        booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
        Shown().clear();
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
        EXPECT_EQ(Number(*wb->GetSheet(0), 0, 0), 5);
        if (*c.said) {
            ASSERT_EQ(Shown().size(), 1u);
            EXPECT_NE(Shown()[0].find(c.said), std::u16string::npos) << booktest::U8(Shown()[0]);
        } else {
            EXPECT_TRUE(Shown().empty()) << booktest::U8(Shown().empty() ? u"" : Shown()[0]);
        }
        EXPECT_EQ(wb->GetNameManager().FindName(u"Kept") != nullptr, c.kept);
        Close(wb);
    }
}

// A cell holding an empty text went back as a blank: ISBLANK of it turned TRUE in the saved file.
TEST_F(Excel, AnEmptyTextIsNoBlankWhenSaved)
{
    StreamBuilder book;
    book.sheets.push_back({u"S", 0, {{0x0204, Body().Raw(Cell(0, 0, 0)).Str16(u"").b},
                                     {0x0006, FormulaRecord(0, 1, "44000000c0418100")}}});
    const std::string path = TempPath("empty-text.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    ASSERT_TRUE(wb->GetSheet(0)->FindCell(0, 0));
    ASSERT_TRUE(wb->GetSheet(0)->FindCell(0, 0)->GetValue().IsText());
    const std::string saved = TempPath("empty-text-saved.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(saved)));
    Close(wb);
    wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(saved)));
    CSDoc& s = *wb->GetSheet(0);
    ASSERT_TRUE(s.FindCell(0, 0));
    EXPECT_TRUE(s.FindCell(0, 0)->GetValue().IsText());
    EXPECT_EQ(FormulaOf(s, 1, 0), "ISBLANK(A1)");
    s.RecalculateAll();
    EXPECT_EQ(Text8(s, 1, 0), "FALSE");
    Close(wb);
    if (HavePython("xlrd")) {
        EXPECT_EQ(Python("import sys, xlrd\n"
                         "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                         "print(s.cell(0, 0).ctype, repr(s.cell_value(0, 0)))\n",
                         saved),
                  "1 ''\n");
    }
}
