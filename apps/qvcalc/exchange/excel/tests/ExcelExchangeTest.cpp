#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "apps/qvcalc/exchange/excel/BiffRecords.h"
#include "apps/qvcalc/exchange/excel/ExchangeSupport.h"
#include "apps/qvcalc/exchange/excel/ExcelExchange.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "apps/qvcalc/model/workbook/tests/PeerTesting.h"
#include "apps/qvcalc/printing/Repaginator.h"
#include "apps/qvcalc/views/ChartView.h"
#include "platform/com/tests/MemoryCeiling.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/WinBase.h"
#include "support/qvcells/CTX.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <sys/stat.h>
#include <sstream>
#include <tuple>

using booktest::BookTest;
using booktest::Shown;

namespace {

using booktest::Shell;

bool HavePython(const char* module)
{
    if (access("/usr/bin/python3", X_OK) != 0)
        return false;
    return Shell(std::string("/usr/bin/python3 -c 'import ") + module + "' && echo ok").find("ok") == 0;
}

// A script for /usr/bin/python3, run with the arguments.
std::string Python(const std::string& script, const std::string& args)
{
    const std::string path = std::string(::testing::TempDir()) + "qvcalc-xls-" + std::to_string(getpid()) + ".py";
    std::ofstream(path) << script;
    std::string out = Shell("/usr/bin/python3 '" + path + "' " + args);
    std::remove(path.c_str());
    return out;
}

class Excel : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSAppSettings::Get().worksheetCount = 1;
        CSExcelExchange::ResetForTesting();
    }
    // A workbook file whose stream is the script's sealing of bytes under password (the script
    // takes the plain and the sealed file's paths and the password); empty when the script
    // gives no stream of the same size.
    std::string Sealed(const char* script, const std::vector<BYTE>& bytes, const char* password)
    {
        const std::string plain = TempPath("plain.bin"), sealed = TempPath("sealed.bin");
        std::ofstream(plain, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        Python(script, "'" + plain + "' '" + sealed + "' " + password);
        std::ifstream in(sealed, std::ios::binary);
        const std::vector<BYTE> stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (stream.size() != bytes.size())
            return {};
        const std::string path = TempPath("sealed.xls");
        booktest::WriteStreams(path, {{u"Workbook", stream}});
        return path;
    }
    // Each cell as "Sheet!col,row=value{formula}", each sheet's name and shown flag.
    static std::string Dump(CSWorkbook& wb)
    {
        std::ostringstream o;
        for (int i = 0; i < wb.GetSheetCount(); ++i) {
            CSDoc* s = wb.GetSheet(i);
            o << booktest::U8(s->GetSheetName()) << (s->IsShown() ? "" : " hidden") << "\n";
            int cols = 0, rows = 0;
            s->GetLastCell(cols, rows);
            s->EnumCells(0, 0, cols, rows, [&](CCCell* c, int col, int row) {
                auto* cell = static_cast<CSCell*>(c);
                if (cell->IsValueEmpty() && !cell->GetFormula())
                    return true;
                o << " " << col << "," << row << "=" << booktest::U8(cell->GetValueString(*s->ctx()));
                if (cell->GetFormula())
                    o << "{" << booktest::U8(cell->GetFormula()->PrintText(*s->ctx())) << "}";
                o << "\n";
                return true;
            });
        }
        return o.str();
    }
    static std::string Text8(CSDoc& sheet, int col, int row) { return booktest::U8(Text(sheet, col, row)); }
    static std::string FormulaOf(CSDoc& sheet, int col, int row)
    {
        CSCell* c = sheet.FindCell(WORD(row), BYTE(col));
        return c && c->GetFormula() ? booktest::U8(c->GetFormula()->PrintText(*sheet.ctx())) : "";
    }
    static double Number(CSDoc& sheet, int col, int row)
    {
        CSCell* c = sheet.FindCell(WORD(row), BYTE(col));
        return c ? c->GetValue().GetDouble() : -1;
    }
};

} // namespace

// The cell model keeps one font a cell: a shared string of formatting runs shows in the font
// most of its text has (a bullet in the cell's Symbol face before words in Arial printed the
// words as Greek letters); a save keeps the text and that font.
TEST_F(Excel, TextsOfRunsShowInTheFontMostOfTheirTextHas)
{
    if (!HavePython("xlwt"))
        GTEST_SKIP() << "python3-xlwt is missing";
    const std::string path = TempPath("runs.xls");
    const std::string out = Python(R"(
import sys, xlwt
wb = xlwt.Workbook()
ws = wb.add_sheet('Runs')
symbol = xlwt.easyxf('font: name Symbol, height 200')
arial = xlwt.Font(); arial.name = 'Arial'; arial.height = 240
bold = xlwt.Font(); bold.name = 'Courier New'; bold.height = 180; bold.bold = True; bold.italic = True
ws.write_rich_text(0, 0, ['\u00b7', ('   Add children in this order', arial)], symbol)
ws.write_rich_text(0, 1, ['Total ', ('100', bold)], symbol)
ws.write_rich_text(0, 2, [('bold words', bold), ' x'], symbol)
ws.write(0, 3, 'plain', symbol)
wb.save(sys.argv[1])
print('ok')
)", "'" + path + "'");
    ASSERT_EQ(out, "ok\n") << out;
    const struct {
        int col;
        const char* text;
        const char* face;
        int points;
        bool bold;
    } cases[] = {
        {0, "\xC2\xB7   Add children in this order", "Arial", 12, false},
        {1, "Total 100", "Symbol", 10, false},
        {2, "bold words x", "Courier New", 9, true},
        {3, "plain", "Symbol", 10, false},
    };
    auto check = [&](CSWorkbook* wb) {
        CSDoc& s = *wb->GetSheet(0);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.col);
            EXPECT_EQ(Text8(s, c.col, 0), c.text);
            ASSERT_TRUE(s.FindCell(0, BYTE(c.col)));
            CSFormat shown;
            s.FindCell(0, BYTE(c.col))->GetDisplayFormat(shown, false);
            EXPECT_EQ(booktest::U8(GetFontNameByIndex(shown.Record().fontIndex)), c.face);
            EXPECT_EQ(shown.Record().size, c.points);
            EXPECT_EQ(shown.Record().IsBold(), c.bold);
        }
    };
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    check(wb);
    const std::string saved = TempPath("runs-saved.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(saved)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(saved)));
    check(back);
    Close(back);
}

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
    EXPECT_EQ(booktest::U8(wb->GetSheetName(2).GetString()), "Hidden_sheet__0");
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

// Cells of an unprotected sheet arrive unlocked whatever their format says; a protected sheet's
// keep their format's lock, and a format left unlocked stays so on both.
TEST_F(Excel, OnlyAProtectedSheetKeepsItsCellsLocked)
{
    if (!HavePython("xlwt"))
        GTEST_SKIP() << "python3-xlwt is missing";
    const std::string path = TempPath("locks.xls");
    Python(R"(
import sys, xlwt
wb = xlwt.Workbook()
free = xlwt.easyxf('protection: cell_locked false')
for name, protect in (('Open', False), ('Shut', True)):
    ws = wb.add_sheet(name)
    ws.protect = protect
    ws.write(0, 0, 1)
    ws.write(0, 1, 2, free)
wb.save(sys.argv[1])
)", "'" + path + "'");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    ASSERT_EQ(wb->GetSheetCount(), 2);
    const struct {
        int sheet, col;
        bool locked;
    } cases[] = {{0, 0, false}, {0, 1, false}, {1, 0, true}, {1, 1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(wb->GetSheet(c.sheet)->IsCellLocked(0, c.col), c.locked) << c.sheet << "," << c.col;
    Close(wb);
}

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

// A blank's own format decides whether it prints: a font alone past the data does not widen the
// print, a border or a fill does, and a cell's format is whole, so a border or a fill its row is
// formatted with does not show through a cell whose own format has none, in our save too.
TEST_F(Excel, BlanksWidenThePrintByTheirOwnBordersAndFills)
{
    if (!HavePython("xlwt"))
        GTEST_SKIP() << "python3-xlwt is missing";
    const std::string path = TempPath("blanks.xls");
    const std::string out = Python(R"(
import sys, xlwt
wb = xlwt.Workbook()
for name, style in (('font', 'font: bold on'), ('border', 'borders: bottom thin'),
                    ('fill', 'pattern: pattern solid, fore_colour yellow')):
    ws = wb.add_sheet(name)
    ws.write(0, 0, 'data')
    ws.row(1).set_style(xlwt.easyxf('borders: bottom thin; pattern: pattern solid, fore_colour yellow'))
    for c in range(1, 41):
        ws.write(1, c, None, xlwt.easyxf('font: italic on'))
    ws.write(3, 12, None, xlwt.easyxf(style))
wb.save(sys.argv[1])
print('ok')
)", "'" + path + "'");
    ASSERT_EQ(out, "ok\n") << out;
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    ASSERT_EQ(wb->GetSheetCount(), 3);
    const std::pair<int, int> expected[] = {{0, 0}, {12, 3}, {12, 3}};
    auto check = [&](CSWorkbook& book, const char* what) {
        ASSERT_EQ(book.GetSheetCount(), 3) << what;
        for (int i = 0; i < 3; ++i) {
            int col = -1, row = -1;
            book.GetSheet(i)->GetUsedExtent(col, row);
            EXPECT_EQ(std::make_pair(col, row), expected[i]) << what << " " << booktest::U8(book.GetSheetName(i).GetString());
            CSFormat f;
            ASSERT_TRUE(book.GetSheet(i)->FindCell(1, 5)) << what;
            book.GetSheet(i)->FindCell(1, 5)->GetDisplayFormat(f, false);
            EXPECT_FALSE(f.Record().IsSet(CSCF_BACKGROUND)) << what;
        }
    };
    check(*wb, "theirs");
    const std::string ours = TempPath("blanks-ours.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(ours)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(ours)));
    check(*back, "ours");
    Close(back);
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

TEST_F(Excel, OpensTheCorpusAndRefusesItsDamagedFiles)
{
    const std::string dir = std::string(QV_CORPUS_DIR) + "/xls/";
    if (access(dir.c_str(), R_OK) != 0)
        GTEST_SKIP() << "no corpus at " << dir;
    struct Case {
        const char* file;
        const char* dump; // the start of what opens; null: refused
    } cases[] = {
        {"any_sheets.xls", "Visible\n 0,0=1\n 1,0=2\n 0,1=3\n 1,1=4\n 0,2=5\n 1,2=6\n 0,4=This workbook contains 4 "
                           "sheets: Visible, Hidden, VeryHidden and Chart\nHidden hidden\nVeryHidden hidden\n"},
        {"biff5_write.xls", "SheetJS\n 0,0=1\n 1,0=2\n 2,0=3\n 0,1=TRUE\n 1,1=FALSE\n 3,1=sheetjs\n 0,2=foo\n 1,2=bar\n"},
        {"capitalized_wbook_stream.xls", "Sheet1\n"},
        {"date.xls", "Sheet1\n"},
        {"issue127.xls", "Sheet1\n"},
        // Their damage asks for allocations this reader never makes: what is intact opens.
        {"OOM_alloc.xls", "Weekly_Report__0\n"},
        {"OOM_alloc2.xls", "Colsale__Aug__0\n"},
        // Its sectors break off in the fourth sheet (the active one): the three before open.
        {"OOM_alloc3.xls", "YTD_Standings__0\n 0,0=TOTAL POINTS WON\n"},
        // A damaged record header (61300's XF gives 38932 bytes) is passed over, and so are
        // the damage of the fuzzers' files: what is intact opens.
        {"poi-spreadsheet_61300.xls", "Sheet1\n"},
        {"poi-spreadsheet_clusterfuzz-testcase-minimized-POIHSSFFuzzer-4657005060816896.xls",
         "NUEVA_HOJA_DE_PEDIDO_DOMICIL__0\n 1,1=HOJA DE PEDIDO  TRAMITADO POR RRPP \n 1,3=Bodega \n"},
        {"poi-spreadsheet_clusterfuzz-testcase-minimized-POIHSSFFuzzer-6483562584932352.xls",
         "Report_1__0\n 1,468=10\n 1,469=10\n"},
        {"poi-spreadsheet_clusterfuzz-testcase-minimized-POIHSSFFuzzer-4819588401201152.xls", "Sheet0\n"},
        {"poi-spreadsheet_clusterfuzz-testcase-minimized-POIHSSFFuzzer-5436547081830400.xls",
         "Sheet1\n 0,0=PADS FIGURE: (chn_8_via_sub_35v2_0.bmp)\n 0,1=FIGURE1: chn_8_via_sub_35v2_0.bmp\n"},
        // Excel 95's XOR obfuscation under the default password.
        {"poi-spreadsheet_60284.xls", "Pipad\n 1,2=PI PAD Attenuator (ver 3.2)\n 10,2=116.64{POWER(10,ATT/10)}\n"},
        // Its stream breaks off before any sheet: refused, saying so.
        {"poi-spreadsheet_clusterfuzz-testcase-minimized-POIHSSFFuzzer-6322470200934400.xls", nullptr},
    };
    for (const Case& c : cases) {
        Shown().clear();
        CSExcelExchange::ResetForTesting();
        CSWorkbook* wb = NewBook();
        const BOOL ok = wb->OnOpenDocument(booktest::Path16(dir + c.file));
        if (c.dump) {
            ASSERT_TRUE(ok) << c.file;
            const std::string dump = Dump(*wb);
            EXPECT_EQ(dump.substr(0, std::strlen(c.dump)), c.dump) << c.file << "\n" << dump;
        } else {
            EXPECT_FALSE(ok) << c.file << "\n" << Dump(*wb);
            EXPECT_EQ(Shown().size(), 1u) << c.file;
        }
        Close(wb);
    }
}

namespace {

using biff::Body;

std::vector<BYTE> Xf(unsigned format, unsigned font = 0)
{
    return Body().U16(font).U16(format).U16(0x0001).U8(0x20).U8(0).U8(0).U8(0xFC).U16(0).U16(0).U32(0).U16(0x20C0).b;
}

// A BIFF8 stream: the globals (with one font, XF 0 General and XF 1 a date) and the sheets,
// each a list of records between its BOF and EOF.
struct StreamBuilder {
    std::vector<std::pair<WORD, std::vector<BYTE>>> globals;
    struct Sheet {
        std::u16string name;
        BYTE state = 0;
        std::vector<std::pair<WORD, std::vector<BYTE>>> records;
        BYTE type = 0; // 2: a chart sheet (its BOF a chart's)
        WORD kind = 0; // the BOF's substream kind where not the type's
    };
    std::vector<Sheet> sheets;
    bool cut = false; // the last sheet loses its end
    // FONT records after the first, XF records after the two.
    std::vector<std::vector<BYTE>> fonts, xfs;
    WORD firstFontHeight = 200; // Arial 10
    std::u16string firstFontName = u"Arial";
    BYTE firstFontCharset = 0;
    bool biff5 = false; // BIFF5 (a Book stream): names in u8 count and bytes
    bool withoutXfs = false; // no XF record at all

    // A name as the version stores it.
    std::vector<BYTE> Name(std::u16string_view name) const
    {
        if (!biff5)
            return Body().Str8(name).b;
        Body b;
        b.U8(unsigned(name.size()));
        for (char16_t c : name)
            b.U8(c);
        return b.b;
    }

    std::vector<BYTE> Build() const
    {
        const unsigned version = biff5 ? 0x0500 : 0x0600;
        biff::StreamWriter w;
        w.Record(0x0809, Body().U16(version).U16(0x0005).U32(0).U32(0).U32(0).b);
        for (const auto& [id, data] : globals)
            w.Record(id, data);
        w.Record(0x0031, Body().U16(firstFontHeight).U16(0).U16(0x7FFF).U16(400).U16(0).U8(0).U8(0).U8(firstFontCharset).U8(0)
                             .Raw(Name(firstFontName)).b);
        for (const auto& font : fonts)
            w.Record(0x0031, font);
        if (!withoutXfs) {
            w.Record(0x00E0, Xf(0));
            w.Record(0x00E0, Xf(14));
        }
        for (const auto& xf : xfs)
            w.Record(0x00E0, xf);
        std::vector<size_t> at;
        for (const Sheet& s : sheets) {
            at.push_back(w.Size() + 4);
            w.Record(0x0085, Body().U32(0).U8(s.state).U8(s.type).Raw(Name(s.name)).b);
        }
        w.Record(0x000A, std::span<const BYTE>());
        for (size_t i = 0; i < sheets.size(); ++i) {
            w.PatchU32(at[i], DWORD(w.Size()));
            const unsigned kind = sheets[i].kind ? sheets[i].kind : sheets[i].type == 2 ? 0x0020 : 0x0010;
            w.Record(0x0809, Body().U16(version).U16(kind).U32(0).U32(0).U32(0).b);
            for (const auto& [id, data] : sheets[i].records)
                w.Record(id, data);
            if (!(cut && i + 1 == sheets.size()))
                w.Record(0x000A, std::span<const BYTE>());
        }
        return w.Bytes();
    }
};

std::u16string Digits(size_t n)
{
    const std::string d = std::to_string(n);
    return std::u16string(d.begin(), d.end());
}

std::vector<BYTE> Cell(int row, int col, int xf)
{
    return Body().U16(unsigned(row)).U16(unsigned(col)).U16(unsigned(xf)).b;
}

std::vector<BYTE> FormulaRecord(int row, int col, const std::string& tokensHex, double cached = 0)
{
    const std::vector<BYTE> tokens = calctest::Unhex(tokensHex);
    const bool shared = tokens.size() == 5 && tokens[0] == 0x01;
    return Body().Raw(Cell(row, col, 0)).F64(cached).U16(shared ? 8 : 0).U32(0).U16(unsigned(tokens.size())).Raw(tokens).b;
}

} // namespace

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
// opens with the datasheet's cells: it opened empty ("There is nothing to print").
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
    Close(wb);
}

// A ROW record's height holds without the custom-height flag (the writer fitted it to the row's
// wrapped text); one at the sheet's default height makes no row record.
TEST_F(Excel, StoredRowHeightsHoldWithoutTheCustomFlag)
{
    auto row = [](int index, int twips) {
        return Body().U16(unsigned(index)).U16(0).U16(1).U16(unsigned(twips)).U16(0).U16(0).U16(0x0100).U16(0x0F).b;
    };
    StreamBuilder book;
    book.sheets.push_back({u"Rows", 0, {{0x0225, Body().U16(0).U16(255).b},
                                        {0x0208, row(0, 900)},
                                        {0x0208, row(1, 255)},
                                        {0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b},
                                        {0x0203, Body().Raw(Cell(1, 0, 0)).F64(2).b}}});
    const std::string path = TempPath("row-heights.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    EXPECT_EQ(s.GetRowHeight(0), 60);
    EXPECT_EQ(s.GetRowHeight(1), 17);
    EXPECT_EQ(s.GetRowRecord(1), nullptr);
    Close(wb);
}

// Heights in twips that are no whole pixel are rounded to the nearest: cut, a page of 254-twip
// rows held more rows than its height.
TEST_F(Excel, RowHeightsRoundToTheNearestPixel)
{
    auto row = [](int index, int twips) {
        return Body().U16(unsigned(index)).U16(0).U16(1).U16(unsigned(twips)).U16(0).U16(0).U16(0x0140).U16(0x0F).b;
    };
    StreamBuilder book;
    book.sheets.push_back({u"Rows", 0, {{0x0225, Body().U16(0).U16(254).b},
                                        {0x0208, row(0, 329)},
                                        {0x0208, row(1, 14)},
                                        {0x0208, row(2, 1807)},
                                        {0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b}}});
    const std::string path = TempPath("odd-rows.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    EXPECT_EQ(s.GetDefaultRowHeight(), 17);
    EXPECT_EQ(s.GetRowHeight(0), 22);
    EXPECT_EQ(s.GetRowHeight(1), 1);
    EXPECT_EQ(s.GetRowHeight(2), 120);
    EXPECT_EQ(s.GetRowHeight(3), 17);
    Close(wb);
}

// A sheet without DEFAULTROWHEIGHT (older writers leave it out) has the format's 255-twip rows,
// not a new sheet's taller ones (its pages held fewer rows than other programs print); the
// record, where given, holds.
TEST_F(Excel, ASheetWithoutADefaultRowHeightHasTheFormatsRows)
{
    StreamBuilder book;
    book.sheets.push_back({u"Bare", 0, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b}}});
    book.sheets.push_back({u"Given", 0, {{0x0225, Body().U16(0).U16(450).b}, {0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b}}});
    const std::string path = TempPath("default-rows.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(wb->GetSheet(0)->GetRowHeight(5), 17);
    EXPECT_EQ(wb->GetSheet(1)->GetRowHeight(5), 30);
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
    EXPECT_EQ(Dump(*wb), "_2024_Plan__0\n"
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

// A cell that points at a style XF (some writers give every cell XF 0, a style) shows in that
// style's font, as it does through a cell XF; it printed in the program's default font.
TEST_F(Excel, CellsOfAStyleXfShowInItsFont)
{
    StreamBuilder book;
    book.fonts = {Body().U16(240).U16(0).U16(0x7FFF).U16(700).U16(0).U8(0).U8(0).U8(0).U8(0).Str8(u"Courier New").b};
    auto xf = [](unsigned font, unsigned type) {
        return Body().U16(font).U16(0).U16(type).U8(0x20).U8(0).U8(0).U8(0xFC).U16(0).U16(0).U32(0).U16(0x20C0).b;
    };
    book.xfs = {xf(1, 0xFFF5), xf(1, 0x0001), xf(0, 0xFFF5)}; // 2: a style, 3: a cell XF, 4: a style
    const struct {
        int xf;
        const char* face;
        int points;
        bool bold;
    } cases[] = {{2, "Courier New", 12, true}, {3, "Courier New", 12, true}, {4, "Arial", 10, false}};
    StreamBuilder::Sheet sheet{u"Fonts", 0, {}};
    for (size_t i = 0; i < std::size(cases); ++i)
        sheet.records.push_back({0x0203, Body().Raw(Cell(int(i), 0, cases[i].xf)).F64(double(i + 1)).b});
    book.sheets.push_back(sheet);
    const std::string path = TempPath("style-xf-fonts.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].xf);
        ASSERT_TRUE(s.FindCell(WORD(i), 0));
        CSFormat shown;
        s.FindCell(WORD(i), 0)->GetDisplayFormat(shown, false);
        EXPECT_EQ(booktest::U8(GetFontNameByIndex(shown.Record().fontIndex)), cases[i].face);
        EXPECT_EQ(shown.Record().size, cases[i].points);
        EXPECT_EQ(shown.Record().IsBold(), cases[i].bold);
    }
    Close(wb);
}

// The blanks a merged region covers add to its anchor only what the anchor's own XF leaves
// open: the anchor keeps its font under blanks of another font, the face too where its column's
// format has the same face (the cell then holds no copy of it). It printed in the blanks' face
// with its own italic.
TEST_F(Excel, BlanksOfAMergedRegionKeepTheAnchorsFont)
{
    StreamBuilder book;
    auto font = [](unsigned options, BYTE charset, std::u16string_view face) {
        return Body().U16(180).U16(options).U16(0x7FFF).U16(400).U16(0).U8(0).U8(1).U8(charset).U8(0).Str8(face).b;
    };
    book.firstFontName = u"SimSun"; // the sheet's default font, of another character set
    book.firstFontCharset = 134;
    book.fonts = {font(0x0002, 0, u"Times New Roman"), font(0, 134, u"SimSun"), font(0, 0, u"Times New Roman")};
    auto xf = [](unsigned font) {
        return Body().U16(font).U16(0).U16(0x0001).U8(0x18).U8(0).U8(0).U8(0xFC).U16(0).U16(0).U32(0).U16(0x20C0).b;
    };
    book.xfs = {xf(1), xf(2), xf(3)}; // 2: the anchor's, 3: the blanks', 4: the columns'
    const struct {
        WORD id;
        const char* order;
    } cases[] = {{0x00BE, "one MULBLANK"}, {0x0201, "BLANK records"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        StreamBuilder::Sheet sheet{u"Merged", 0, {
            {0x007D, Body().U16(0).U16(3).U16(2560).U16(4).U16(0).U16(0).b},
            {0x0204, Body().Raw(Cell(0, 0, 2)).Str16(u"anchor").b},
        }};
        if (c.id == 0x00BE)
            sheet.records.push_back({0x00BE, Body().U16(0).U16(1).U16(3).U16(3).U16(3).b});
        else
            for (int col = 1; col <= 3; ++col)
                sheet.records.push_back({0x0201, Cell(0, col, 3)});
        sheet.records.push_back({0x00E5, Body().U16(1).U16(0).U16(0).U16(0).U16(3).b}); // A1:D1
        book.sheets = {sheet};
        const std::string path = TempPath("merged-anchor-font.xls");
        booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
        CSDoc& s = *wb->GetSheet(0);
        ASSERT_TRUE(s.FindCell(0, 0));
        CSFormat shown;
        s.FindCell(0, 0)->GetDisplayFormat(shown, false);
        EXPECT_EQ(booktest::U8(GetFontNameByIndex(shown.Record().fontIndex)), "Times New Roman");
        EXPECT_TRUE(shown.Record().IsSet(CSCF_ITALIC) && (shown.Record().style & 0x2));
        EXPECT_EQ(shown.Record().charSet, 0);
        EXPECT_EQ(Text8(s, 0, 0), "anchor");
        Close(wb);
    }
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

// An encrypted workbook is refused; one whose last sheet lacks its end opens what it holds and
// says why the rest is missing.
TEST_F(Excel, EncryptedWorkbooksAreRefusedAndCutOnesOpenWhatTheyHold)
{
    StreamBuilder book;
    book.sheets.push_back({u"One", 0, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b}}});
    book.globals.emplace_back(0x002F, Body().U16(0).b);
    const std::string path = TempPath("locked.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    EXPECT_FALSE(wb->OnOpenDocument(booktest::Path16(path)));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], u"#10526");
    EXPECT_EQ(Dump(*wb), "Sheet1\n");

    Shown().clear();
    book.globals.clear();
    book.cut = true;
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    EXPECT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    ASSERT_EQ(Shown().size(), 1u);
    // The message says why: the cut sheet, not a format the program does not know.
    EXPECT_NE(Shown()[0].find(u"damaged; what is intact was opened. Passed over: the records of sheet One are damaged: "
                              u"the stream ends at byte " +
                              Digits(book.Build().size()) + u" before the sheet's EOF record; what comes before was read."),
              std::u16string::npos)
        << booktest::U8(Shown()[0]);
    EXPECT_EQ(Dump(*wb), "One\n 0,0=1\n");
    Close(wb);
}

namespace {

std::uint32_t Le32(const std::vector<char>& b, size_t at)
{
    return std::uint32_t(BYTE(b[at])) | std::uint32_t(BYTE(b[at + 1])) << 8 | std::uint32_t(BYTE(b[at + 2])) << 16 |
           std::uint32_t(BYTE(b[at + 3])) << 24;
}

// Breaks the chain of the compound file's first stream (of 512-byte sectors, one FAT sector)
// after `keep` sectors: its next link leaves the file.
void BreakFirstStreamChain(const std::string& path, std::uint32_t keep)
{
    std::vector<char> b;
    {
        std::ifstream in(path, std::ios::binary);
        b.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(b.size(), 1024u);
    auto sector = [](std::uint32_t s) { return (size_t(s) + 1) * 512; };
    const std::uint32_t fat = Le32(b, 76), dir = Le32(b, 48);
    // The directory's second entry is the root's only child here.
    const std::uint32_t start = Le32(b, sector(dir) + 128 + 116);
    std::uint32_t at = start;
    for (std::uint32_t i = 1; i < keep; ++i)
        at = Le32(b, sector(fat) + 4 * at);
    const size_t link = sector(fat) + 4 * at;
    ASSERT_LT(link + 4, b.size());
    b[link] = char(0xF0), b[link + 1] = char(0xFF), b[link + 2] = char(0xFF), b[link + 3] = 0x00;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(b.data(), std::streamsize(b.size()));
}

} // namespace

// A workbook stream whose sectors break off opens with what comes before the break, as other
// programs open it, and says it was cut short: the first sheet whole, the second up to the
// break; a stream that breaks before its first sheet is refused, saying why.
TEST_F(Excel, AWorkbookStreamCutShortOpensUpToTheBreak)
{
    StreamBuilder book;
    book.sheets.push_back({u"One", 0, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b}}});
    StreamBuilder::Sheet two{u"Two", 0, {}};
    for (int row = 0; row < 600; ++row)
        two.records.emplace_back(0x0203, Body().Raw(Cell(row, 0, 0)).F64(row + 1).b);
    book.sheets.push_back(two);
    const std::vector<BYTE> stream = book.Build();
    ASSERT_GT(stream.size(), 8192u) << "the stream is in regular sectors";
    const std::string path = TempPath("cut-chain.xls");
    booktest::WriteStreams(path, {{u"Workbook", stream}});
    BreakFirstStreamChain(path, 8);
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path))) << booktest::U8(Shown().empty() ? u"" : Shown()[0]);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].find(u"cut short"), std::u16string::npos) << booktest::U8(Shown()[0]);
    ASSERT_EQ(wb->GetSheetCount(), 2);
    EXPECT_EQ(Number(*wb->GetSheet(0), 0, 0), 1);
    // 8 sectors of 512 bytes hold the globals, the first sheet and some 200 of the second's cells.
    int cols = 0, rows = 0;
    wb->GetSheet(1)->GetLastCell(cols, rows);
    EXPECT_GT(rows, 100);
    EXPECT_LT(rows, 599);
    EXPECT_EQ(Number(*wb->GetSheet(1), 0, 50), 51);
    Close(wb);

    Shown().clear();
    book.globals.emplace_back(0x005C, std::vector<BYTE>(600, 0x20)); // the sheets' list past sector 1
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    BreakFirstStreamChain(path, 1);
    wb = NewBook();
    EXPECT_FALSE(wb->OnOpenDocument(booktest::Path16(path)));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].find(u"cannot be opened: its workbook stream is cut short"), std::u16string::npos)
        << booktest::U8(Shown()[0]);
    Close(wb);
}

// A workbook stream whose directory entry claims 500 MB in a file of some 10 KB: the stream is
// read as its bytes arrive, so the open takes the memory of what the file holds (it allocated
// the claim first), opens every cell and says the stream is cut short.
TEST_F(Excel, AWorkbookStreamClaimingMoreThanTheFileHoldsTakesOnlyWhatIsThere)
{
    StreamBuilder book;
    StreamBuilder::Sheet one{u"One", 0, {}};
    for (int row = 0; row < 600; ++row)
        one.records.emplace_back(0x0203, Body().Raw(Cell(row, 0, 0)).F64(row + 1).b);
    book.sheets.push_back(one);
    const std::vector<BYTE> stream = book.Build();
    ASSERT_GT(stream.size(), 8192u) << "the stream is in regular sectors";
    const std::string path = TempPath("claims.xls");
    booktest::WriteStreams(path, {{u"Workbook", stream}});
    booktest::StateStreamSize(path, u"Workbook", 500u << 20);
    CSWorkbook* wb = NewBook();
    {
        qvtest::MemoryCeiling ceiling(size_t(320) << 20);
        bool opened = false;
        try {
            opened = wb->OnOpenDocument(booktest::Path16(path));
        } catch (...) {
            ADD_FAILURE() << "the open ran out of memory";
        }
        ASSERT_TRUE(opened) << booktest::U8(Shown().empty() ? u"" : Shown()[0]);
    }
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].find(u"cut short"), std::u16string::npos) << booktest::U8(Shown()[0]);
    EXPECT_EQ(Number(*wb->GetSheet(0), 0, 599), 600);
    Close(wb);
}

// RC4 encryption of a workbook stream as Excel writes it, done by the script: the FILEPASS
// placeholder gets a salt and the password's verifier, every record after it its body encrypted
// (BOF and BOUNDSHEET's stream offset in the clear), a fresh key each 1024 bytes of the stream.
const char kEncryptRc4[] = R"(
import hashlib, struct, sys
def rc4(key):
    s = list(range(256)); j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 255; s[i], s[j] = s[j], s[i]
    i = j = 0
    while True:
        i = (i + 1) & 255; j = (j + s[i]) & 255; s[i], s[j] = s[j], s[i]
        yield s[(s[i] + s[j]) & 255]
def key(password, salt, block):
    h0 = hashlib.md5(password.encode('utf-16le')).digest()[:5]
    h1 = hashlib.md5((h0 + salt) * 16).digest()[:5]
    return hashlib.md5(h1 + struct.pack('<I', block)).digest()
data = bytearray(open(sys.argv[1], 'rb').read())
password = sys.argv[3]
salt = bytes(range(3, 19))
verifier = bytes(range(40, 56))
pos = 0
while True:
    rid, size = struct.unpack_from('<HH', data, pos)
    if rid == 0x2F:
        break
    pos += 4 + size
ks = rc4(key(password, salt, 0))
sealed = bytes(b ^ next(ks) for b in verifier + hashlib.md5(verifier).digest())
data[pos + 4:pos + 4 + 54] = struct.pack('<HHH', 1, 1, 1) + salt + sealed
pos += 4 + size
stream = bytearray()
for block in range(len(data) // 1024 + 1):
    ks = rc4(key(password, salt, block))
    stream += bytes(next(ks) for _ in range(1024))
while pos + 4 <= len(data):
    rid, size = struct.unpack_from('<HH', data, pos)
    start = pos + 4 + (4 if rid == 0x85 else 0)
    if rid != 0x809:
        for i in range(start, pos + 4 + size):
            data[i] ^= stream[i]
    pos += 4 + size
open(sys.argv[2], 'wb').write(data)
)";

// A workbook encrypted under the password Excel gives a workbook with none to open it opens
// without asking, as in other programs; under any other password it stays refused.
TEST_F(Excel, AWorkbookEncryptedUnderTheDefaultPasswordOpens)
{
    if (access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "no /usr/bin/python3";
    StreamBuilder book;
    std::vector<std::pair<WORD, std::vector<BYTE>>> cells;
    // Enough cells that the stream runs over several key blocks.
    for (int row = 0; row < 300; ++row)
        cells.push_back({0x0203, Body().Raw(Cell(row, 0, 0)).F64(row * 1.5).b});
    book.sheets.push_back({u"Sums", 0, cells});
    book.globals.emplace_back(0x002F, std::vector<BYTE>(54, 0));
    const std::vector<BYTE> bytes = book.Build();
    ASSERT_GT(bytes.size(), 3000u);
    const struct {
        const char* password;
        bool opens;
    } cases[] = {{"VelvetSweatshop", true}, {"secret", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        const std::string path = Sealed(kEncryptRc4, bytes, c.password);
        ASSERT_FALSE(path.empty());
        Shown().clear();
        CSWorkbook* wb = NewBook();
        EXPECT_EQ(wb->OnOpenDocument(booktest::Path16(path)) != FALSE, c.opens);
        if (c.opens) {
            EXPECT_TRUE(Shown().empty());
            EXPECT_EQ(booktest::U8(wb->GetSheet(0)->GetSheetName()), "Sums");
            EXPECT_EQ(Text8(*wb->GetSheet(0), 0, 1), "1.5");
            EXPECT_EQ(Text8(*wb->GetSheet(0), 0, 299), "448.5");
        } else {
            ASSERT_EQ(Shown().size(), 1u);
            EXPECT_EQ(Shown()[0], u"#10526");
        }
        Close(wb);
    }
}

// XOR obfuscation of a workbook stream as Excel writes it, done by the script: the FILEPASS
// placeholder (type 0) gets a key and the password's verifier, every byte of the records after
// it rotated left by five bits and xored with the byte of the password's mask that its stream
// position plus its record's length picks (BOF and BOUNDSHEET's stream offset in the clear).
const char kObfuscateXor[] = R"(
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
password = sys.argv[3].encode('latin-1')
key = 0x5A3C
def step(v):
    return ((v >> 14) & 1) | ((v << 1) & 0x7FFF)
verifier = 0
for b in reversed(password):
    verifier = step(verifier) ^ b
verifier = step(verifier) ^ len(password) ^ 0xCE4B
def xor_ror(a, b):
    v = (a ^ b) & 255
    return ((v >> 1) | (v << 7)) & 255
pad = [0xBB, 0xFF, 0xFF, 0xBA, 0xFF, 0xFF, 0xB9, 0x80, 0x00, 0xBE, 0x0F, 0x00, 0xBF, 0x0F, 0x00]
mask = [0] * 16
i = len(password)
if i % 2:
    mask[i] = xor_ror(pad[0], key >> 8); i -= 1
    mask[i] = xor_ror(password[-1], key & 255)
while i > 0:
    i -= 1; mask[i] = xor_ror(password[i], key >> 8)
    i -= 1; mask[i] = xor_ror(password[i], key & 255)
i, p = 15, 15 - len(password)
while p > 0:
    mask[i] = xor_ror(pad[p], key >> 8); i -= 1; p -= 1
    mask[i] = xor_ror(pad[p], key & 255); i -= 1; p -= 1
pos = 0
while True:
    rid, size = struct.unpack_from('<HH', data, pos)
    if rid == 0x2F:
        break
    pos += 4 + size
data[pos + 4:pos + 10] = struct.pack('<HHH', 0, key, verifier)
pos += 4 + size
while pos + 4 <= len(data):
    rid, size = struct.unpack_from('<HH', data, pos)
    start = pos + 4 + (4 if rid == 0x85 else 0)
    if rid != 0x809:
        for i in range(start, pos + 4 + size):
            v = ((data[i] << 5) | (data[i] >> 3)) & 255
            data[i] = v ^ mask[(i + size) % 16]
    pos += 4 + size
open(sys.argv[2], 'wb').write(data)
)";

// A workbook obfuscated under the default password opens without asking, as in other programs;
// under any other password it stays refused.
TEST_F(Excel, AWorkbookObfuscatedUnderTheDefaultPasswordOpens)
{
    if (access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "no /usr/bin/python3";
    StreamBuilder book;
    book.sheets.push_back({u"Sums",
                           0,
                           {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(1.5).b},
                            {0x0204, Body().Raw(Cell(1, 0, 0)).U16(5).U8(0).Raw(Body().U8('H').U8('e').U8('l').U8('l').U8('o').b).b}}});
    book.globals.emplace_back(0x002F, std::vector<BYTE>(6, 0));
    const std::vector<BYTE> bytes = book.Build();
    const struct {
        const char* password;
        bool opens;
    } cases[] = {{"VelvetSweatshop", true}, {"secret", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        const std::string path = Sealed(kObfuscateXor, bytes, c.password);
        ASSERT_FALSE(path.empty());
        Shown().clear();
        CSWorkbook* wb = NewBook();
        EXPECT_EQ(wb->OnOpenDocument(booktest::Path16(path)) != FALSE, c.opens);
        if (c.opens) {
            EXPECT_TRUE(Shown().empty());
            EXPECT_EQ(Dump(*wb), "Sums\n 0,0=1.5\n 0,1=Hello\n");
        } else {
            ASSERT_EQ(Shown().size(), 1u);
            EXPECT_EQ(Shown()[0], u"#10526");
        }
        Close(wb);
    }
}

// The first record is a BOF, or a BOF's sixteen bytes under another id; a first record of
// another length is passed over with a word when the globals after it read.
TEST_F(Excel, TheFirstRecordIsABofOrABofsSixteenBytes)
{
    StreamBuilder book;
    book.sheets.push_back({u"One", 0, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(7).b}}});
    const std::string path = TempPath("first.xls");
    const struct {
        const char* what;
        WORD id, length;
        const char16_t* said;
    } cases[] = {
        {"a BOF", 0x0809, 16, nullptr},
        {"sixteen bytes under another id", 0x1234, 16, nullptr},
        {"another id and length", 0x1234, 8, u"Passed over: it starts with record 0x1234, not a BOF; the records after it were read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> bytes = book.Build();
        bytes[0] = BYTE(c.id), bytes[1] = BYTE(c.id >> 8), bytes[2] = BYTE(c.length), bytes[3] = BYTE(c.length >> 8);
        booktest::WriteStreams(path, {{u"Workbook", bytes}});
        Shown().clear();
        CSWorkbook* wb = NewBook();
        EXPECT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
        EXPECT_EQ(Text(*wb->GetSheet(0), 0, 0), u"7");
        if (c.said) {
            ASSERT_EQ(Shown().size(), 1u);
            EXPECT_NE(Shown()[0].find(c.said), std::u16string::npos) << booktest::U8(Shown()[0]);
        } else {
            EXPECT_TRUE(Shown().empty());
        }
        Close(wb);
    }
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
    // The program's header font (Arial 8) is not the first FONT's, which a band without codes
    // prints in: its size goes with the text.
    EXPECT_EQ(headers, (std::vector<std::u16string>{u"&C&8Middle", u""}));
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

// Each sheet's grid lines, headings and formulas view, from an xlwt workbook into the sheet's own
// view options and out again as xlrd reads them.
TEST_F(Excel, EachSheetsGridHeadingsAndFormulasViewTravelBothWays)
{
    if (!HavePython("xlwt") || !HavePython("xlrd"))
        GTEST_SKIP() << "python3-xlwt or python3-xlrd is missing";
    const std::string theirs = TempPath("views-theirs.xls"), ours = TempPath("views-ours.xls");
    Python(R"(
import sys, xlwt
b = xlwt.Workbook()
b.add_sheet('Plain').write(0, 0, 1)
bare = b.add_sheet('Bare')
bare.show_grid = False
bare.show_headers = False
bare.write(0, 0, 2)
shown = b.add_sheet('Formulas')
shown.show_formulas = True
shown.write(0, 0, xlwt.Formula('1+2'))
b.save(sys.argv[1])
)", "'" + theirs + "'");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(theirs)));
    ASSERT_EQ(wb->GetSheetCount(), 3);
    const struct {
        DWORD grid, headings, formulas;
    } want[] = {{1, 1, 0}, {0, 0, 0}, {1, 1, 1}};
    for (int i = 0; i < 3; ++i) {
        CSDoc& s = *wb->GetSheet(i);
        const SSPrintViewOptions& o = s.ViewOptions();
        const DWORD set = DWORD(1) << SSOPT_GRID | DWORD(1) << SSOPT_COLUMN_HEADINGS | DWORD(1) << SSOPT_ROW_HEADINGS |
                          DWORD(1) << SSOPT_FORMULAS;
        EXPECT_EQ(o.mask & set, set) << i;
        EXPECT_EQ(o.Get(SSOPT_GRID), want[i].grid) << i;
        EXPECT_EQ(o.Get(SSOPT_COLUMN_HEADINGS), want[i].headings) << i;
        EXPECT_EQ(o.Get(SSOPT_ROW_HEADINGS), want[i].headings) << i;
        EXPECT_EQ(o.Get(SSOPT_FORMULAS), want[i].formulas) << i;
        EXPECT_EQ(s.GetShowGrid() != 0, want[i].grid == 1) << i;
        EXPECT_EQ(s.IsShowingFormulas(), want[i].formulas == 1) << i;
    }
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(ours)));
    Close(wb);
    const std::string views = R"(
import sys, xlrd
for s in xlrd.open_workbook(sys.argv[1]).sheets():
    print(s.name, s.show_grid_lines, s.show_sheet_headers, s.show_formulas)
)";
    const std::string peer = Python(views, "'" + theirs + "'");
    EXPECT_EQ(peer, "Plain 1 1 0\nBare 0 0 0\nFormulas 1 1 1\n");
    EXPECT_EQ(Python(views, "'" + ours + "'"), peer);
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

TEST_F(Excel, SheetSettingsTravel)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    s.SetCellText(0, 0, u"x");
    CSHeaderFooterData header;
    header.text[0] = u"Left &S";
    header.text[2] = u"Page &P of &N";
    s.SetHeader(header);
    s.SetMargins({48, 96, 72, 120});
    s.SetOrientation(2);
    s.SetPaperSize(8);
    s.SetScaling({0, 2, 100, 2, 3});
    s.SetZoom(150);
    s.SetFrozenPanes(1, 2);
    // A bold row and an italic column (their records' formats).
    s.GetOrCreateRowRecord(3)->Record().SetBold(true);
    s.GetOrCreateColumnRecord(2)->Record().SetItalic(true);
    const std::string path = TempPath("settings.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path)));
    CSDoc& r = *back->GetSheet(0);
    EXPECT_EQ(booktest::U8(r.GetHeader().text[0].GetString()), "Left &S");
    EXPECT_EQ(booktest::U8(r.GetHeader().text[1].GetString()), "");
    EXPECT_EQ(booktest::U8(r.GetHeader().text[2].GetString()), "Page &P of &N");
    EXPECT_EQ(r.GetMargins(), s.GetMargins());
    EXPECT_EQ(r.GetOrientation(), 2);
    EXPECT_EQ(r.GetPaperSize(), 8);
    EXPECT_EQ(r.GetScaling()[1], 2);
    EXPECT_EQ(r.GetScaling()[3], 2);
    EXPECT_EQ(r.GetScaling()[4], 3);
    EXPECT_EQ(r.GetZoom(), 150);
    EXPECT_EQ(r.GetFrozenColumns(), 1);
    EXPECT_EQ(r.GetFrozenRows(), 2);
    ASSERT_NE(r.GetRowRecord(3), nullptr);
    EXPECT_TRUE(r.GetRowRecord(3)->Record().IsBold());
    ASSERT_NE(r.GetColumnRecord(2), nullptr);
    EXPECT_TRUE(r.GetColumnRecord(2)->Record().IsSet(CSCF_ITALIC));
    EXPECT_EQ(r.GetColumnRecord(1), nullptr);
    Close(back);
    Close(wb);

    // A text without section codes goes to the centre; a font name and a size are dropped.
    CSHeaderFooterData data;
    data.text[0] = u"kept";
    StreamBuilder book;
    book.sheets.push_back({u"One", 0, {{0x0015, Body().Str16(u"&\"Arial,Bold\"&12Total &A").b}}});
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(booktest::U8(back->GetSheet(0)->GetFooter().text[1].GetString()), "Total &S") << "both digits of the size go";
    Close(back);
}

// The header's text goes to its sections as Excel places it (text before any section code is
// the centre's, a section named again goes on, a colour is dropped), and the bands print at the
// distances of the sheet's SETUP, which hold when the rest of the page set-up is not given.
TEST_F(Excel, HeaderSectionsAndDistancesAreTheFiles)
{
    struct Case {
        const char16_t* header;
        const char16_t* left;
        const char16_t* centre;
        const char16_t* right;
        WORD options;   // SETUP's options; 0xFFFF: no SETUP record
        double inches[2]; // header, footer
        int px[2];
    } cases[] = {
        {u"&F", u"", u"&F", u"", 0x0002, {0.3, 0.3}, {29, 29}},
        {u"Page &P&RRight", u"", u"Page &P", u"Right", 0x0004, {0.75, 1.0}, {72, 96}},
        {u"&LLeft&CMiddle", u"Left", u"Middle", u"", 0xFFFF, {}, {48, 48}},
        {u"&K00FF00Red&LA&RB&LC", u"AC", u"Red", u"B", 0x0000, {0.5, 0.25}, {48, 24}},
    };
    StreamBuilder book;
    for (const Case& c : cases) {
        StreamBuilder::Sheet sheet{std::u16string(u"S") + char16_t(u'0' + book.sheets.size()), 0,
                                   {{0x0014, Body().Str16(c.header).b}}};
        if (c.options != 0xFFFF)
            sheet.records.push_back({0x00A1, Body().U16(9).U16(100).U16(1).U16(1).U16(1).U16(c.options).U16(600).U16(600)
                                                 .F64(c.inches[0]).F64(c.inches[1]).U16(1).b});
        book.sheets.push_back(sheet);
    }
    const std::string path = TempPath("bands.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    auto check = [&cases](CSWorkbook* w, const char* when) {
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            const CSDoc& s = *w->GetSheet(int(i));
            const std::string name = booktest::U8(c.header) + " " + when;
            std::u16string text[3];
            for (int k = 0; k < 3; ++k)
                text[k] = s.GetHeader().text[k].GetString();
            EXPECT_EQ(text[0], c.left) << name;
            EXPECT_EQ(text[1], c.centre) << name;
            EXPECT_EQ(text[2], c.right) << name;
            EXPECT_EQ(s.GetHeader().offset, c.px[0]) << name;
            EXPECT_EQ(s.GetFooter().offset, c.px[1]) << name;
        }
    };
    check(wb, "read");
    // Saved again, the file keeps the sections and the distances it was read with.
    const std::string saved = TempPath("bands-saved.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(saved)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(saved)));
    check(back, "saved");
    Close(back);
}

// A section prints in the font its codes give where its text starts (they were dropped, so
// every header printed in the program's Arial 8); a save writes them back.
TEST_F(Excel, HeaderSectionsTakeTheirFontCodes)
{
    struct Case {
        const char16_t* header;
        int section;
        const char16_t* text;
        const char16_t* face;
        int points;
        bool bold, italic, underline;
    } cases[] = {
        {u"&C&\"Times New Roman,Regular\"&12&A", 1, u"&S", u"Times New Roman", 12, false, false, false},
        {u"&L&\"Arial,Bold\"&24Licenses&C&20Page &P", 0, u"Licenses", u"Arial", 24, true, false, false},
        {u"&L&\"Arial,Bold\"&24Licenses&C&20Page &P", 1, u"Page &P", u"Arial", 20, false, false, false},
        {u"&R&\"Courier New,Fett Kursiv\"Sheet &P", 2, u"Sheet &P", u"Courier New", 10, true, true, false},
        {u"&8Printed &D", 1, u"Printed &D", u"Arial", 8, false, false, false},
        {u"&B&U&14Title&B rest", 1, u"Title rest", u"Arial", 14, true, false, true},
        {u"&C&\"Tahoma\"&9Tom && Jerry", 1, u"Tom && Jerry", u"Tahoma", 9, false, false, false},
        // Without codes, the workbook's first font (Arial 10 here; Times New Roman 12 below).
        {u"&LPlain", 0, u"Plain", u"Arial", 10, false, false, false},
        {u"&LPlain", 0, u"Plain", u"Times New Roman", 12, false, false, false},
        {u"&L&BBold", 0, u"Bold", u"Times New Roman", 12, true, false, false},
    };
    constexpr size_t timesFrom = 8; // the cases of the second workbook
    StreamBuilder book, times;
    times.firstFontName = u"Times New Roman";
    times.firstFontHeight = 240;
    for (size_t i = 0; i < std::size(cases); ++i) {
        StreamBuilder& b = i < timesFrom ? book : times;
        b.sheets.push_back({std::u16string(u"S") + char16_t(u'0' + b.sheets.size()), 0,
                            {{0x0014, Body().Str16(cases[i].header).b}}});
    }
    const std::string path = TempPath("header-fonts.xls"), timesPath = TempPath("header-fonts-times.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    booktest::WriteStreams(timesPath, {{u"Workbook", times.Build()}});
    auto check = [&cases](CSWorkbook* w, size_t from, size_t to, const char* when) {
        for (size_t i = from; i < to; ++i) {
            const Case& c = cases[i];
            const CSHeaderFooterData& h = w->GetSheet(int(i - from))->GetHeader();
            const std::string name = booktest::U8(c.header) + " " + when;
            EXPECT_EQ(std::u16string(h.text[c.section].GetString()), c.text) << name;
            const LOGFONTW& f = h.font[c.section];
            EXPECT_EQ(std::u16string(f.lfFaceName), c.face) << name;
            EXPECT_EQ(f.lfHeight, c.points) << name;
            EXPECT_EQ(f.lfWeight >= 700, c.bold) << name;
            EXPECT_EQ(f.lfItalic != 0, c.italic) << name;
            EXPECT_EQ(f.lfUnderline != 0, c.underline) << name;
        }
    };
    const std::pair<std::string, std::pair<size_t, size_t>> books[] = {{path, {0, timesFrom}},
                                                                      {timesPath, {timesFrom, std::size(cases)}}};
    for (const auto& [file, range] : books) {
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(file)));
        check(wb, range.first, range.second, "read");
        const std::string saved = file + "-saved.xls";
        ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(saved)));
        Close(wb);
        CSWorkbook* back = NewBook();
        ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(saved)));
        check(back, range.first, range.second, "saved");
        Close(back);
    }
}

// A sheet prints on the paper its SETUP names. Where it names none (no SETUP, a paper code of
// 0, or the printer fields marked as not set) the format gives no default, and the sheet keeps
// the paper of every sheet read without one (A4), as an .xlsx sheet without a page set-up does;
// only an .xlsx page set-up that names no paper has a default of its format (Letter).
TEST_F(Excel, PaperIsTheFilesOrTheReadSheetsOwn)
{
    constexpr int unnamed = 9; // A4
    struct Case {
        const char* what;
        int paper;      // SETUP's paper code; -1: no SETUP
        WORD options;   // SETUP's options
        int expected;
    } cases[] = {
        {"Letter named", 1, 0x0002, 1},
        {"A3 named", 8, 0x0000, 8},
        {"no SETUP", -1, 0, unnamed},
        {"paper code 0", 0, 0x0002, unnamed},
        {"printer fields not set", 8, 0x0004, unnamed},
    };
    StreamBuilder book;
    for (const Case& c : cases) {
        StreamBuilder::Sheet sheet{std::u16string(u"S") + char16_t(u'0' + book.sheets.size()), 0, {}};
        if (c.paper >= 0)
            sheet.records.push_back({0x00A1, Body().U16(WORD(c.paper)).U16(100).U16(1).U16(1).U16(1).U16(c.options)
                                                 .U16(600).U16(600).F64(0.5).F64(0.5).U16(1).b});
        book.sheets.push_back(sheet);
    }
    const std::string path = TempPath("paper.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(wb->GetSheet(int(i))->GetPaperSize(), cases[i].expected) << cases[i].what;
    Close(wb);
}

// Header and footer sections come back as they were saved, however often the workbook is
// saved and opened again: trailing blanks of the sections' own stay, none is added, and an
// empty band stays empty (the program's default header does not come back).
TEST_F(Excel, HeaderAndFooterSurviveRepeatedSaves)
{
    struct Band {
        const char16_t* text[3];
    };
    const Band header{{u"", u"Middle", u"Page &P "}}, footer{{u"", u"", u""}};
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    s.SetCellText(0, 0, u"x");
    CSHeaderFooterData h = s.GetHeader(), f = s.GetFooter();
    for (int k = 0; k < 3; ++k) {
        h.text[k] = header.text[k];
        f.text[k] = footer.text[k];
    }
    s.SetHeader(h);
    s.SetFooter(f);
    for (int round = 1; round <= 2; ++round) {
        const std::string path = TempPath("bands" + std::to_string(round) + ".xls");
        ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
        Close(wb);
        wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
        const CSDoc& r = *wb->GetSheet(0);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(booktest::U8(r.GetHeader().text[k].GetString()), booktest::U8(header.text[k])) << "header " << k << ", round " << round;
            EXPECT_EQ(booktest::U8(r.GetFooter().text[k].GetString()), booktest::U8(footer.text[k])) << "footer " << k << ", round " << round;
        }
    }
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

// A conditional format (CONDFMT and its CF records) reaches every cell of its ranges, each rule's
// formulas moved to the cell, its differential format laid over the cell's own: a value
// between 4 and 6 gets a red fill and bold, a cell over 9 (a formula of the cell itself, a
// relative reference) blue text; each keeps its italic font. A rule of an unknown kind is left
// out alone.
TEST_F(Excel, ConditionalFormatsShowOverTheCellsOwnFormat)
{
    // The differential format's font block: only the colour and the weight may be given.
    auto font = [](DWORD colour, bool bold) {
        Body f;
        for (int i = 0; i < 64; ++i)
            f.U8(0);
        f.U32(0xFFFFFFFF).U32(0).U16(bold ? 700 : 0xFFFF).U16(0).U8(0xFF).U8(0).U8(0).U8(0);
        f.U32(colour).U32(0).U32(0xFFFFFFFF).U32(1).U32(1).U32(bold ? 0 : 1).U32(0).U32(0xFFFFFFFF).U32(0).U16(0);
        return f.b;
    };
    auto cf = [](int kind, int op, DWORD flags, const std::vector<BYTE>& blocks, const std::string& f1,
                 const std::string& f2) {
        const auto t1 = calctest::Unhex(f1), t2 = calctest::Unhex(f2);
        return Body().U8(unsigned(kind)).U8(unsigned(op)).U16(unsigned(t1.size())).U16(unsigned(t2.size()))
            .U32(flags).U16(2).Raw(blocks).Raw(t1).Raw(t2).b;
    };
    constexpr DWORD kFont = 1u << 26, kPattern = 1u << 29, kUnchanged = 0xFFFF | 1u << 16 | 1u << 17 | 1u << 19;
    // Between 4 and 6: bold over a solid fill in colour 10 (red), the fill's colour in the
    // background slot as Excel writes it.
    std::vector<BYTE> between = font(0xFFFFFFFF, true);
    const std::vector<BYTE> pattern = Body().U16(0).U16(64 | (10 << 7)).b;
    between.insert(between.end(), pattern.begin(), pattern.end());
    StreamBuilder book;
    book.fonts = {Body().U16(200).U16(0x0002).U16(0x7FFF).U16(400).U16(0).U8(0).U8(0).U8(0).U8(0).Str8(u"Arial").b};
    book.xfs = {Body().U16(1).U16(0).U16(0x0001).U8(0x20).U8(0).U8(0).U8(0x04).U16(0).U16(0).U32(0).U16(0x20C0).b};
    StreamBuilder::Sheet sheet{u"One", 0, {}};
    const double values[] = {30, 5, 10, 2};
    for (int row = 0; row < 4; ++row)
        sheet.records.push_back({0x0203, Body().Raw(Cell(row, 0, 2)).F64(values[row]).b});
    sheet.records.push_back({0x01B0, Body().U16(3).U16(0).U16(0).U16(3).U16(0).U16(0).U16(1).U16(0).U16(3).U16(0).U16(0).b});
    sheet.records.push_back({0x01B1, cf(1, 1, (kUnchanged & ~(1u << 18)) | kFont | kPattern, between, "1E0400", "1E0600")});
    sheet.records.push_back({0x01B1, cf(3, 0, kUnchanged | (1u << 18), {}, "1E0100", "")});
    sheet.records.push_back({0x01B1, cf(2, 0, kUnchanged | (1u << 18) | kFont, font(12, false), "4C000000C01E09000D", "")});
    book.sheets.push_back(sheet);
    const std::string path = TempPath("conditions.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    std::string dump;
    for (int row = 0; row < 4; ++row) {
        const CSCell* cell = wb->GetSheet(0)->FindCell(WORD(row), 0);
        ASSERT_NE(cell, nullptr);
        CSFormat f;
        cell->GetConditionalDisplayFormat(f);
        const CSCellFormat& r = f.Record();
        char line[96];
        std::snprintf(line, sizeof line, "A%d:%s%s fill %06X text %06X\n", row + 1, r.IsBold() ? " bold" : "",
                      r.IsSet(CSCF_ITALIC) && (r.style & 0x2) ? " italic" : "",
                      r.IsSet(CSCF_BACKGROUND) ? unsigned(PaletteIndexToRGB(r.background)) : 0xFFFFFFu,
                      r.IsSet(CSCF_TEXTCOLOR) ? unsigned(PaletteIndexToRGB(r.GetTextColor())) : 0u);
        dump += line;
    }
    EXPECT_EQ(dump, "A1: italic fill FFFFFF text FF0000\n"
                    "A2: bold italic fill 0000FF text 000000\n"
                    "A3: italic fill FFFFFF text FF0000\n"
                    "A4: italic fill FFFFFF text 000000\n");
    Close(wb);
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
    for (const char16_t* name : {u"Same", u"same", u"Sheet 1", u"Sheet_1__1"})
        book.sheets.push_back({name, 0, {}});
    const std::string path = TempPath("names.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(Dump(*wb), "Same\nsame__0\nSheet_1__1\nSheet_1__1__2\n");
    Close(wb);
}

TEST_F(Excel, FormatStringsBecomeStructuredFormats)
{
    if (!HavePython("xlwt"))
        GTEST_SKIP() << "python3-xlwt is missing";
    const std::string path = TempPath("formats.xls");
    const std::string out = Python(R"(
import sys, xlwt
wb = xlwt.Workbook()
ws = wb.add_sheet('F')
for row, fmt in enumerate(['0.00', '#,##0', '[Blue]0.00', '0.0 "kg"', 'm/d/yy h:mm']):
    ws.write(row, 0, 1234.5, xlwt.easyxf(num_format_str=fmt))
wb.save(sys.argv[1])
print('ok')
)", "'" + path + "'");
    ASSERT_EQ(out, "ok\n") << out;
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    // Structured type and precision; the string itself only where the structure cannot say it.
    const struct {
        int row;
        int type, precision;
        bool commas, custom;
        int colour;
        const char* shown;
    } cases[] = {
        {0, NFT_FIXED, 2, false, false, -1, "1234.50"},
        {1, NFT_FIXED, 0, true, false, -1, "1,235"},
        {2, NFT_FIXED, 2, false, true, 16, "1234.50"},
        {3, NFT_FIXED, 1, false, true, -1, "1234.5 kg"},
        {4, NFT_DATE, 0, false, false, -1, nullptr},
    };
    for (const auto& k : cases) {
        CSFormat f;
        s.FindCell(WORD(k.row), 0)->GetDisplayFormat(f, false);
        const CCNumberFormat& nf = f.Engine().GetNumberFormat();
        EXPECT_EQ(nf.GetType(), k.type) << k.row;
        EXPECT_EQ(nf.GetPrecision(), k.precision) << k.row;
        EXPECT_EQ(nf.GetCommas() != 0, k.commas) << k.row;
        EXPECT_EQ(nf.isCustomFormat(), k.custom) << k.row;
        if (k.colour >= 0) {
            EXPECT_EQ(f.Record().GetTextColor(), k.colour) << k.row;
        }
        if (k.shown) {
            EXPECT_EQ(Text8(s, 0, k.row), k.shown) << k.row;
        }
    }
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

TEST_F(Excel, FontsSkipIndexFourAndTakeTheirColourFromThePalette)
{
    // Reading: FONT records 1 to 4 are indexes 1, 2, 3 and 5; index 5 is bold in colour 10,
    // which the PALETTE makes orange (by default it is red).
    StreamBuilder book;
    book.globals.emplace_back(0x0092, [] {
        Body p;
        p.U16(56);
        for (int i = 0; i < 56; ++i)
            p.U8(i == 2 ? 255 : 0).U8(i == 2 ? 128 : 0).U8(0).U8(0);
        return p.b;
    }());
    auto font = [](unsigned colour, unsigned weight) {
        return Body().U16(200).U16(0).U16(colour).U16(weight).U16(0).U8(0).U8(0).U8(0).U8(0).Str8(u"Arial").b;
    };
    book.fonts = {font(0x7FFF, 400), font(0x7FFF, 400), font(0x7FFF, 400), font(10, 700)};
    book.xfs = {Xf(0, 5), Xf(0, 3)};
    book.sheets.push_back({u"One", 0, {{0x0203, Body().Raw(Cell(0, 0, 2)).F64(1).b},
                                       {0x0203, Body().Raw(Cell(1, 0, 3)).F64(2).b}}});
    const std::string path = TempPath("fonts.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    const BYTE orange = NearestAppPaletteIndex(RGB(255, 128, 0));
    ASSERT_NE(orange, NearestAppPaletteIndex(RGB(255, 0, 0)));
    for (int row : {0, 1}) {
        CSCell* cell = s.FindCell(WORD(row), 0);
        ASSERT_NE(cell, nullptr) << row;
        CSFormat format;
        cell->GetDisplayFormat(format, false);
        const bool fifth = row == 0;
        EXPECT_EQ(format.Record().IsBold(), fifth) << row;
        EXPECT_EQ(format.Record().IsSet(CSCF_TEXTCOLOR), fifth) << row;
        if (fifth) {
            EXPECT_EQ(format.Record().GetTextColor(), orange);
        }
    }
    Close(wb);

    // Writing: four default fonts, then the bold one, which the XF calls index 5.
    wb = NewBook();
    CSDoc& w = *wb->GetSheet(0);
    w.SetCellText(0, 0, u"bold");
    CSFormat bold;
    bold.Record().SetBold(true);
    w.ApplyFormatToRange(CSRange{0, 0, 0, 0}, bold, nullptr);
    const std::string out = TempPath("bold.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(out)));
    Close(wb);
    const auto streams = booktest::ReadStreams(out, {u"Workbook"});
    ASSERT_EQ(streams.count(u"Workbook"), 1u);
    biff::RecordWalker walk(streams.at(u"Workbook"), 0);
    biff::Record r;
    std::vector<WORD> weights, xfFonts;
    WORD cellXf = 0xFFFF;
    while (walk.Next(r)) {
        biff::Cursor in(r.data);
        if (r.id == 0x0031) {
            in.Skip(6);
            weights.push_back(in.U16());
        } else if (r.id == 0x00E0) {
            xfFonts.push_back(in.U16());
        } else if (r.id == 0x00FD) { // LABELSST
            in.Skip(4);
            cellXf = in.U16();
        }
    }
    EXPECT_EQ(weights, (std::vector<WORD>{400, 400, 400, 400, 700}));
    ASSERT_LT(cellXf, xfFonts.size());
    EXPECT_EQ(xfFonts[cellXf], 5);
}

// The workbook's own palette colours, which the application's palette lacks, show as the file
// gives them: a fill, a border and a text colour.
TEST_F(Excel, ColoursOfTheWorkbooksPaletteShowExactly)
{
    const COLORREF fill = RGB(0xFB, 0xE4, 0xE4), line = RGB(0x12, 0x34, 0x56), text = RGB(0x7F, 0x3F, 0x1F);
    StreamBuilder book;
    book.globals.emplace_back(0x0092, [&] {
        Body p;
        p.U16(56);
        for (int i = 0; i < 56; ++i) {
            const COLORREF c = i == 4 ? fill : i == 5 ? line : i == 6 ? text : RGB(0, 0, 0);
            p.U8(GetRValue(c)).U8(GetGValue(c)).U8(GetBValue(c)).U8(0);
        }
        return p.b;
    }());
    book.fonts = {Body().U16(200).U16(0).U16(14).U16(400).U16(0).U8(0).U8(0).U8(0).U8(0).Str8(u"Arial").b};
    // XF 2: font 1 (colour 14), a thin left line in colour 13, a solid fill in colour 12.
    book.xfs = {Body().U16(1).U16(0).U16(0x0001).U8(0x20).U8(0).U8(0).U8(0xFC).U16(0x0001).U16(13).U32(1u << 26)
                    .U16(12 | (0x41 << 7)).b};
    book.sheets.push_back({u"One", 0, {{0x0203, Body().Raw(Cell(0, 0, 2)).F64(1).b}}});
    const std::string path = TempPath("palette.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    CSCell* cell = wb->GetSheet(0)->FindCell(0, 0);
    ASSERT_NE(cell, nullptr);
    CSFormat format;
    cell->GetDisplayFormat(format, false);
    const CSCellFormat& r = format.Record();
    ASSERT_TRUE(r.IsSet(CSCF_BACKGROUND) && r.IsSet(CSCF_LEFTCOLOR) && r.IsSet(CSCF_TEXTCOLOR));
    EXPECT_EQ(PaletteIndexToRGB(r.background), fill);
    EXPECT_EQ(PaletteIndexToRGB(r.GetBorderColor(0)), line);
    EXPECT_EQ(PaletteIndexToRGB(r.GetTextColor()), text);
    Close(wb);
}

// A globals record that does not hold its own fields is passed over (what it holds is kept
// where later records count on its place): the workbook opens with its cells, and one message
// names the record, its offset (the first record after the BOF's 20 bytes) and what was kept.
TEST_F(Excel, DamagedGlobalsRecordsArePassedOverWithAWord)
{
    const struct {
        const char* what;
        WORD id;
        std::vector<BYTE> body;
        const char16_t* why;
    } cases[] = {
        {"BOUNDSHEET without its name", 0x0085, Body().U32(0).U8(0).b,
         u"record BOUNDSHEET (0x0085) at byte 20 is cut short: its fields run past its 5 bytes; it was passed over"},
        {"FONT cut in its fields", 0x0031, Body().U16(200).U16(0).U16(0x7FFF).b,
         u"record FONT (0x0031) at byte 20 is cut short: its fields run past its 6 bytes; what it holds was read"},
        {"FONT name past the record", 0x0031, Body().U16(200).U16(0).U16(0x7FFF).U16(400).U16(0).U8(0).U8(0).U8(0).U8(0).U8(30).U8(0).U8('A').b,
         u"record FONT (0x0031) at byte 20 is cut short: its fields run past its 17 bytes; what it holds was read"},
        {"XF shorter than its layout", 0x00E0, Body().U16(0).U16(0).U16(1).U16(0).b,
         u"record XF (0x00E0) at byte 20 holds 8 bytes, fewer than an XF's 20; its cells have the default format"},
        {"PALETTE counting past its colours", 0x0092, Body().U16(56).U32(0).U32(0).b,
         u"record PALETTE (0x0092) at byte 20 counts 56 colours and holds 2; those it holds were read"},
        {"FORMAT without its text", 0x041E, Body().U16(164).U16(10).U8(0).U8('0').b,
         u"record FORMAT (0x041E) at byte 20 is cut short: its fields run past its 6 bytes; its cells show General"},
        {"NAME cut in its header", 0x0018, Body().U16(0).U8(0).b,
         u"record NAME (0x0018) at byte 20 is cut short: its fields run past its 3 bytes; what it holds was read"},
        {"EXTERNSHEET counting past its references", 0x0017, Body().U16(9).U16(0).U16(0).U16(0).b,
         u"record EXTERNSHEET (0x0017) at byte 20 counts 9 references and holds 1; those it holds were read"},
    };
    for (const auto& c : cases) {
        StreamBuilder book;
        book.sheets.push_back({u"One", 0, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b}}});
        book.globals.emplace_back(c.id, c.body);
        const std::string path = TempPath("globals.xls");
        booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
        Shown().clear();
        CSWorkbook* wb = NewBook();
        EXPECT_TRUE(wb->OnOpenDocument(booktest::Path16(path))) << c.what;
        ASSERT_EQ(Shown().size(), 1u) << c.what;
        EXPECT_EQ(Shown()[0], std::u16string(u"The workbook stream of the file is damaged; what is intact was opened. "
                                             u"Passed over: ") +
                                  c.why + u".")
            << c.what << ": " << booktest::U8(Shown()[0]);
        EXPECT_EQ(Dump(*wb), "One\n 0,0=1\n") << c.what;
        Close(wb);
    }
}

// A stream whose records do not frame before any sheet can be reached (cut short, a length past
// its end, no EOF) is refused, saying where: the stream, the record and the byte offset.
TEST_F(Excel, AStreamThatDoesNotFrameSaysWhere)
{
    StreamBuilder book;
    book.sheets.push_back({u"One", 0, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b}}});
    const std::vector<BYTE> whole = book.Build();
    // The globals' EOF and the sheet's BOF, found by walking the records.
    size_t globalsEnd = 0, sheetAt = 0;
    {
        biff::RecordWalker w(whole, 0);
        biff::Record rec;
        while (w.Next(rec) && !sheetAt) {
            if (rec.id == biff::kEof && !globalsEnd)
                globalsEnd = rec.offset;
            else if (rec.id == biff::kBof && rec.offset > 0)
                sheetAt = rec.offset;
        }
    }
    ASSERT_TRUE(globalsEnd && sheetAt);
    auto cut = [&](size_t n) { return std::vector<BYTE>(whole.begin(), whole.begin() + ptrdiff_t(n)); };
    auto at = Digits;
    const struct {
        const char* what;
        std::vector<BYTE> stream;
        std::u16string why;
    } cases[] = {
        {"shorter than a header", cut(3), u"its Workbook stream is cut short: 3 bytes, fewer than a record header"},
        {"no BOF first", Body().U16(0x0031).U16(2).U16(0).b,
         u"its Workbook stream is damaged: it starts with record FONT (0x0031), not a BOF"},
        {"cut inside a header", cut(22),
         u"its Workbook stream is damaged: the stream ends at byte 22 inside a record header at byte 20"},
        {"a length past the end", cut(27),
         u"its Workbook stream is damaged: record FONT (0x0031) at byte 20 is cut short: it gives a length of 26 "
         u"where 3 bytes remain"},
        {"no EOF to the globals", cut(globalsEnd),
         u"its Workbook stream is damaged: the stream ends at byte " + at(globalsEnd) + u" before the workbook's EOF record"},
    };
    for (const auto& c : cases) {
        const std::string path = TempPath("framing.xls");
        booktest::WriteStreams(path, {{u"Workbook", c.stream}});
        Shown().clear();
        CSWorkbook* wb = NewBook();
        EXPECT_FALSE(wb->OnOpenDocument(booktest::Path16(path))) << c.what;
        ASSERT_EQ(Shown().size(), 1u) << c.what;
        EXPECT_NE(Shown()[0].find(u"framing.xls cannot be opened: " + c.why + u"."), std::u16string::npos)
            << c.what << ": " << booktest::U8(Shown()[0]);
        Close(wb);
    }
}

// A stream damaged after its sheets can be reached opens what is intact, as other programs open
// it, and one message names each place passed over: a record header whose length runs past the
// stream's end (the walk takes up again where records follow in good order), a cell record cut
// in its fields, a sheet's records that stop before its EOF, a BOUNDSHEET offset that misses its
// sheet (the sheet is then read from its place in the stream's order).
TEST_F(Excel, ADamagedStreamOpensWhatIsIntactAndSaysWhatItPassedOver)
{
    StreamBuilder book;
    book.xfs.push_back(Xf(0));
    book.sheets.push_back({u"One",
                           0,
                           {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b},
                            {0x0203, Body().Raw(Cell(1, 0, 0)).F64(2).b},
                            {0x0203, Body().Raw(Cell(2, 0, 0)).F64(3).b},
                            {0x0203, Body().Raw(Cell(3, 0, 0)).F64(4).b}}});
    book.sheets.push_back({u"Two", 0, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(5).b}}});
    const std::vector<BYTE> whole = book.Build();
    // Where the records stand, found by walking them.
    std::vector<size_t> xfs, numbers, sheets;
    size_t boundsheet = 0;
    {
        biff::RecordWalker w(whole, 0);
        biff::Record rec;
        while (w.Next(rec)) {
            if (rec.id == 0x00E0)
                xfs.push_back(rec.offset);
            else if (rec.id == 0x0203)
                numbers.push_back(rec.offset);
            else if (rec.id == biff::kBof && rec.offset > 0)
                sheets.push_back(rec.offset);
            else if (rec.id == 0x0085 && !boundsheet)
                boundsheet = rec.offset;
        }
    }
    ASSERT_EQ(xfs.size(), 3u);
    ASSERT_EQ(numbers.size(), 5u);
    ASSERT_EQ(sheets.size(), 2u);
    auto length = [&](size_t record, unsigned value) {
        std::vector<BYTE> b = whole;
        b[record + 2] = BYTE(value & 0xFF);
        b[record + 3] = BYTE(value >> 8);
        return b;
    };
    auto at = Digits;
    // The second sheet's NUMBER holds only its row and column.
    StreamBuilder shortened = book;
    shortened.sheets[1].records[0].second = Body().U16(0).U16(0).b;
    const std::vector<BYTE> shortCell = shortened.Build();
    std::vector<BYTE> misplaced = whole;
    misplaced[boundsheet + 4] = 20; // the first sheet's offset to the first FONT
    misplaced[boundsheet + 5] = misplaced[boundsheet + 6] = misplaced[boundsheet + 7] = 0;
    // A record of no length in place of the BOF: every offset after it is 16 bytes early, and
    // where the sheets' offsets point, the sheets' BOFs hold zeros.
    std::vector<BYTE> noBof{0x06, 0x01, 0x00, 0x00};
    noBof.insert(noBof.end(), whole.begin() + 20, whole.end());
    const struct {
        const char* what;
        std::vector<BYTE> stream;
        std::u16string why;
        const char* cells;
    } cases[] = {
        {"an XF whose length runs past the end", length(xfs[1], 0x9814),
         u"record XF (0x00E0) at byte " + at(xfs[1]) + u" gives a length of 38932 where " +
             at(whole.size() - xfs[1] - 4) + u" bytes remain: bytes " + at(xfs[1]) + u" to " + at(xfs[1] + 23) +
             u" were passed over",
         "One\n 0,0=1\n 0,1=2\n 0,2=3\n 0,3=4\nTwo\n 0,0=5\n"},
        {"a cell whose length runs past the end", length(numbers[1], 0xFF00),
         u"record NUMBER (0x0203) at byte " + at(numbers[1]) + u" gives a length of 65280 where " +
             at(whole.size() - numbers[1] - 4) + u" bytes remain: bytes " + at(numbers[1]) + u" to " +
             at(numbers[1] + 17) + u" were passed over",
         "One\n 0,0=1\n 0,2=3\n 0,3=4\nTwo\n 0,0=5\n"},
        {"a cell cut in its fields", shortCell,
         u"record NUMBER (0x0203) at byte " + at(numbers[4]) +
             u" is cut short: its fields run past its 4 bytes; its cell was passed over",
         "One\n 0,0=1\n 0,1=2\n 0,2=3\n 0,3=4\nTwo\n"},
        {"a sheet that stops before its EOF", std::vector<BYTE>(whole.begin(), whole.begin() + ptrdiff_t(numbers[3] + 10)),
         u"the records of sheet One are damaged: record NUMBER (0x0203) at byte " + at(numbers[3]) +
             u" is cut short: it gives a length of 14 where 6 bytes remain; what comes before was read; sheet Two: "
             u"its BOUNDSHEET record points at byte " + at(sheets[1]) + u", past the stream's end",
         "One\n 0,0=1\n 0,1=2\n 0,2=3\n"},
        {"a sheet where none starts", misplaced,
         u"sheet One: its BOUNDSHEET record points at byte 20, where record FONT (0x0031) stands, not the sheet's "
         u"BOF; its records were read from byte " +
             at(sheets[0]) + u", where its place in the stream's order is",
         "One\n 0,0=1\n 0,1=2\n 0,2=3\n 0,3=4\nTwo\n 0,0=5\n"},
        {"no BOF first", noBof,
         u"it starts with record 0x0106, not a BOF; the records after it were read; sheet One: its BOUNDSHEET record "
         u"points at byte " +
             at(sheets[0]) + u", where record 0x0000 stands, not the sheet's BOF; its records were read from byte " +
             at(sheets[0] - 16) + u", where its place in the stream's order is; sheet Two: its BOUNDSHEET record "
             u"points at byte " + at(sheets[1]) +
             u", where record 0x0000 stands, not the sheet's BOF; its records were read from byte " +
             at(sheets[1] - 16) + u", where its place in the stream's order is",
         "One\n 0,0=1\n 0,1=2\n 0,2=3\n 0,3=4\nTwo\n 0,0=5\n"},
    };
    for (const auto& c : cases) {
        const std::string path = TempPath("damaged.xls");
        booktest::WriteStreams(path, {{u"Workbook", c.stream}});
        Shown().clear();
        CSWorkbook* wb = NewBook();
        EXPECT_TRUE(wb->OnOpenDocument(booktest::Path16(path))) << c.what;
        ASSERT_EQ(Shown().size(), 1u) << c.what;
        EXPECT_EQ(Shown()[0],
                  u"The workbook stream of the file is damaged; what is intact was opened. Passed over: " + c.why + u".")
            << c.what << ": " << booktest::U8(Shown()[0]);
        EXPECT_EQ(Dump(*wb), c.cells) << c.what;
        Close(wb);
    }
}

// The file's active sheet whose records are nowhere to be found (its offset and its place in the
// stream's order hold no BOF) gives way to the first sheet, which holds what was read.
TEST_F(Excel, AnActiveSheetWithoutItsRecordsGivesWayToTheFirst)
{
    StreamBuilder book;
    book.globals.emplace_back(0x003D, Body().U16(0).U16(0).U16(0x3000).U16(0x2000).U16(0x38).U16(1).U16(0).U16(1).U16(500).b);
    book.sheets.push_back({u"One", 0, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b}}});
    book.sheets.push_back({u"Two", 0, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(2).b}}});
    std::vector<BYTE> stream = book.Build();
    size_t second = 0, secondSheet = 0;
    {
        biff::RecordWalker w(stream, 0);
        biff::Record rec;
        std::vector<size_t> boundsheets;
        while (w.Next(rec))
            if (rec.id == 0x0085)
                boundsheets.push_back(rec.offset);
            else if (rec.id == biff::kBof && rec.offset > 0)
                secondSheet = rec.offset;
        ASSERT_EQ(boundsheets.size(), 2u);
        second = boundsheets[1];
    }
    // The second sheet's offset to the first FONT, and the stream without the second sheet.
    stream[second + 4] = 20;
    stream[second + 5] = stream[second + 6] = stream[second + 7] = 0;
    stream.resize(secondSheet);
    const std::string path = TempPath("active.xls");
    booktest::WriteStreams(path, {{u"Workbook", stream}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].find(u"the records of sheet Two are damaged: its BOUNDSHEET record points at byte 20, where "
                              u"record WINDOW1 (0x003D) stands, not the sheet's BOF"),
              std::u16string::npos)
        << booktest::U8(Shown()[0]);
    EXPECT_EQ(booktest::U8(wb->GetActiveSheet()->GetSheetName()), "One");
    EXPECT_EQ(Dump(*wb), "One\n 0,0=1\nTwo\n");
    Close(wb);
}

// WINDOW1's tab counts every sheet of the file, macro and module sheets too, which the
// workbook does not read: the tab is mapped onto the sheets read.
TEST_F(Excel, TheActiveTabCountsTheSheetsTheWorkbookDoesNotRead)
{
    const struct {
        WORD tab;
        BYTE secondState;
        const char* active;
    } cases[] = {
        {0, 0, "A"},
        {2, 0, "B"},  // past the macro sheet
        {3, 0, "B"},  // the module sheet: the worksheet before it
        {1, 0, "A"},  // the macro sheet itself
        {4, 0, "C"},
        {9, 0, "A"},  // past the file's sheets
        {2, 1, "A"},  // a hidden sheet gives way to the first shown
    };
    for (const auto& c : cases) {
        StreamBuilder book;
        book.globals.emplace_back(0x003D, Body().U16(0).U16(0).U16(0x3000).U16(0x2000).U16(0x38).U16(c.tab).U16(0).U16(1).U16(500).b);
        book.sheets.push_back({u"A", 0, {}});
        StreamBuilder::Sheet macro{u"M", 0, {}};
        macro.type = 1;
        book.sheets.push_back(macro);
        book.sheets.push_back({u"B", c.secondState, {}});
        StreamBuilder::Sheet module{u"Module1", 0, {}};
        module.type = 6;
        book.sheets.push_back(module);
        book.sheets.push_back({u"C", 0, {}});
        const std::string path = TempPath("tabs.xls");
        booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path))) << c.tab;
        ASSERT_EQ(wb->GetSheetCount(), 3) << c.tab;
        EXPECT_EQ(booktest::U8(wb->GetActiveSheet()->GetSheetName()), c.active) << c.tab << " " << int(c.secondState);
        Close(wb);
    }
}

// BIFF8 texts keep every UTF-16 character and their whole count: a label of 300 Cyrillic
// letters, a header in 16-bit characters and a footer in the compressed 8-bit form.
TEST_F(Excel, Biff8LabelsHeadersAndFootersKeepEveryCharacter)
{
    std::u16string letters;
    for (int i = 0; i < 300; ++i)
        letters += char16_t(0x0410 + i % 32);
    StreamBuilder book;
    book.sheets.push_back({u"One", 0, {
        {0x0204, Body().Raw(Cell(0, 0, 0)).Str16(letters).b},
        {0x0014, Body().Str16(u"&C\u0416\u0443\u0440\u043D\u0430\u043B \u20AC").b},
        {0x0015, Body().U16(7).U8(0).U8('&').U8('R').U8('c').U8('a').U8('f').U8(0xE9).U8('s').b},
    }});
    const std::string path = TempPath("wide.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    EXPECT_EQ(Text(s, 0, 0), letters);
    EXPECT_EQ(s.GetHeader().text[1], u"\u0416\u0443\u0440\u043D\u0430\u043B \u20AC");
    EXPECT_EQ(s.GetFooter().text[2], u"caf\u00e9s");
    Close(wb);
}

// An XF that names an East Asian writer's built-in date or time by its index alone (no FORMAT
// record gives its text) shows a date or a time; the cell printed its bare serial.
TEST_F(Excel, BuiltInEastAsianDateFormatsShowDates)
{
    const struct {
        unsigned format;
        double value;
        const char* text;
    } cases[] = {
        {56, 37438, "7/1/2002"}, {27, 37438, "7/1/2002"}, {58, 45000, "3/15/2023"},
        {32, 37438.75, "18:00"}, {33, 0.5 + 30.0 / 86400, "12:00:30"}, {164, 37438, "37438"},
    };
    StreamBuilder book;
    StreamBuilder::Sheet sheet{u"Dates", 0, {}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        book.xfs.push_back(Xf(cases[i].format));
        sheet.records.push_back({0x0203, Body().Raw(Cell(int(i), 0, int(i) + 2)).F64(cases[i].value).b});
    }
    book.sheets.push_back(sheet);
    const std::string path = TempPath("east-asian-dates.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Text8(s, 0, int(i)), cases[i].text) << "format " << cases[i].format;
    Close(wb);
}

// A MULBLANK over a cell with a value formats that cell alone: the XF it names stays as the
// file gave it for the cells read after it.
TEST_F(Excel, AMultipleBlankLeavesItsFormatEntryAsItWas)
{
    StreamBuilder book;
    book.sheets.push_back({u"One", 0, {
        {0x0203, Body().Raw(Cell(0, 0, 0)).F64(7).b},
        {0x00BE, Body().U16(0).U16(0).U16(1).U16(1).U16(1).b}, // A1:B1 with the date XF
        {0x0203, Body().Raw(Cell(0, 2, 1)).F64(45000).b},
        {0x0203, Body().Raw(Cell(0, 3, 0)).F64(45000).b},
    }});
    const std::string path = TempPath("mulblank.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    EXPECT_EQ(Number(s, 0, 0), 7);
    EXPECT_EQ(Text8(s, 2, 0), "3/15/2023");
    EXPECT_EQ(Text8(s, 3, 0), "45000");
    Close(wb);
}

// A margin the sheet has no record for is the format's (3/4 inch at the sides, 1 inch above and
// below), one it has is its own.
TEST_F(Excel, MarginsWithoutRecordsAreTheFormatsDefaults)
{
    StreamBuilder book;
    book.sheets.push_back({u"None", 0, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b}}});
    book.sheets.push_back({u"Left", 0, {{0x0026, Body().F64(0.5).b}, {0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b}}});
    const std::string path = TempPath("margins.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(wb->GetSheet(0)->GetMargins(), (std::array<int, 4>{72, 96, 72, 96}));
    EXPECT_EQ(wb->GetSheet(1)->GetMargins(), (std::array<int, 4>{48, 96, 72, 96}));
    EXPECT_DOUBLE_EQ(wb->GetSheet(0)->GetMarginInches(0), 0.75);
    Close(wb);
}

// A landscape sheet's margin records are the printed page's: they print where the file puts them
// (the sheet keeps them as for a portrait page, SETUP coming after them) and are written back as
// they came. A landscape sheet without margin records has the format's 3/4 inch at its sides.
TEST_F(Excel, LandscapeMarginsPrintAndTravelAsTheFileGivesThem)
{
    auto setup = [](WORD options) {
        return Body().U16(9).U16(100).U16(1).U16(1).U16(1).U16(options).U16(600).U16(600).F64(0.3).F64(0.3).U16(1).b;
    };
    const std::vector<BYTE> cell = Body().Raw(Cell(0, 0, 0)).F64(1).b;
    StreamBuilder book;
    book.sheets.push_back({u"Wide", 0, {{0x0026, Body().F64(0.25).b}, {0x0027, Body().F64(0.5).b},
                                        {0x0028, Body().F64(1.5).b}, {0x0029, Body().F64(2).b},
                                        {0x00A1, setup(0x0000)}, {0x0203, cell}}});
    book.sheets.push_back({u"Bare", 0, {{0x00A1, setup(0x0000)}, {0x0203, cell}}});
    book.sheets.push_back({u"Tall", 0, {{0x0026, Body().F64(0.25).b}, {0x0028, Body().F64(1.5).b},
                                        {0x00A1, setup(0x0002)}, {0x0203, cell}}});
    const std::string path = TempPath("landscape-margins.xls"), saved = TempPath("landscape-margins-2.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    int width = 0, height = 0;
    CSDoc::GetPaperPixels(9, width, height);
    struct Printed {
        int left, top, right, bottom;
    };
    const Printed expected[3] = {{24, 144, 48, 192}, {72, 96, 72, 96}, {24, 144, 72, 96}};
    for (int i = 0; i < 3; ++i) {
        CSDoc* s = wb->GetSheet(i);
        const bool landscape = s->GetOrientation() == 2;
        EXPECT_EQ(landscape, i < 2) << i;
        CSPageRect printed;
        s->GetPrintableRect(printed);
        EXPECT_EQ(printed.left, expected[i].left) << i;
        EXPECT_EQ(printed.top, expected[i].top) << i;
        EXPECT_EQ((landscape ? height : width) - printed.right, expected[i].right) << i;
        EXPECT_EQ((landscape ? width : height) - printed.bottom, expected[i].bottom) << i;
    }
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(saved)));
    Close(wb);

    const auto streams = booktest::ReadStreams(saved, {u"Workbook"});
    ASSERT_EQ(streams.count(u"Workbook"), 1u);
    biff::RecordWalker walk(streams.at(u"Workbook"), 0);
    biff::Record r;
    int bofs = 0;
    std::map<int, std::string> written; // sheet: its LEFT, RIGHT, TOP, BOTTOMMARGIN in order
    while (walk.Next(r)) {
        biff::Cursor in(r.data);
        if (r.id == 0x0809)
            ++bofs;
        if (r.id >= 0x0026 && r.id <= 0x0029) {
            char one[32];
            std::snprintf(one, sizeof one, "%s%c%.2f", written[bofs - 1].empty() ? "" : " ", "LRTB"[r.id - 0x0026],
                          in.F64());
            written[bofs - 1] += one;
        }
    }
    EXPECT_EQ(written[1], "L0.25 T1.50 R0.50 B2.00");
    EXPECT_EQ(written[2], "L0.75 T1.00 R0.75 B1.00");
    EXPECT_EQ(written[3], "L0.25 T1.50 R0.75 B1.00");
}

// Column widths count the first font's digits with their fraction, as a column prints: Arial 10's
// 7.41 pixels (10 digits are 74 px, not the screen's whole-pixel 70), Arial 16's more, Arial
// 9.5's at 9.5 points (not 10). A default column counts the screen's whole digit and a pixel for
// each of its characters.
TEST_F(Excel, ColumnWidthsCountTheFirstFontsDigits)
{
    for (const WORD twips : {200, 320, 190}) {
        SCOPED_TRACE(twips);
        StreamBuilder book;
        book.firstFontHeight = twips;
        book.sheets.push_back({u"One", 0, {{0x0055, Body().U16(8).b},
                                           {0x007D, Body().U16(0).U16(0).U16(10 * 256).U16(15).U16(0).U16(0).b},
                                           {0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b}}});
        const std::string path = TempPath("widths.xls");
        booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
        HDC dc = GetDC(nullptr);
        const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(nullptr, dc);
        const double mdw = MeasureExactDigitWidth(dpi, u"Arial", twips / 20.0);
        EXPECT_EQ(wb->GetSheet(0)->GetColumnWidth(0), int(10 * mdw + 0.5));
        const int whole = int(std::lround(mdw));
        EXPECT_EQ(wb->GetSheet(0)->GetDefaultColumnWidth(), MulDiv(8 * (whole + 1), 96, dpi));
        if (twips == 200 && dpi == 96) {
            EXPECT_EQ(wb->GetSheet(0)->GetColumnWidth(0), 74);
            EXPECT_EQ(wb->GetSheet(0)->GetDefaultColumnWidth(), 64);
        }
        Close(wb);
    }
}

// STANDARDWIDTH gives the default column width in COLINFO's unit and holds over DEFCOLWIDTH,
// before or after it (the width of DEFCOLWIDTH's 8 digits was used: columns 11.43 digits wide
// printed as 8).
TEST_F(Excel, StandardWidthHoldsOverTheDefaultColumnWidth)
{
    const auto def = std::pair<WORD, std::vector<BYTE>>{0x0055, Body().U16(8).b};
    const auto standard = std::pair<WORD, std::vector<BYTE>>{0x0099, Body().U16(2925).b};
    const auto cell = std::pair<WORD, std::vector<BYTE>>{0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b};
    StreamBuilder book;
    book.sheets.push_back({u"After", 0, {def, standard, cell}});
    book.sheets.push_back({u"Before", 0, {standard, def, cell}});
    book.sheets.push_back({u"Alone", 0, {def, cell}});
    const std::string path = TempPath("standard-width.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    HDC dc = GetDC(nullptr);
    const double mdw = MeasureExactDigitWidth(GetDeviceCaps(dc, LOGPIXELSY), u"Arial", 10);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(wb->GetSheet(0)->GetDefaultColumnWidth(), int(2925 * mdw / 256 + 0.5));
    EXPECT_EQ(wb->GetSheet(1)->GetDefaultColumnWidth(), int(2925 * mdw / 256 + 0.5));
    EXPECT_EQ(wb->GetSheet(2)->GetDefaultColumnWidth(), 64);
    EXPECT_EQ(wb->GetSheet(0)->GetColumnWidth(3), int(2925 * mdw / 256 + 0.5));
    Close(wb);
}

// DEFCOLWIDTH alone (as many writers leave it) gives its characters of the first font's digit in
// whole pixels and a pixel each: 10 characters of Arial 10 (7 px) are 80 px as in Excel (they were
// 79, so text Excel shows whole was cut a letter short), 8 stay 64; Arial 12's 8.87-pixel digit
// counts 9 (8 characters 80 px, not 72).
TEST_F(Excel, DefaultColumnWidthCountsWholeDigitsAndAPixelEach)
{
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    if (dpi != 96 || std::lround(MeasureExactDigitWidth(dpi, u"Arial", 10)) != 7)
        GTEST_SKIP() << "the screen is not 96 dpi with a 7-pixel Arial 10 digit";
    const struct {
        WORD fontTwips;
        WORD count;
        int pixels;
    } cases[] = {{200, 7, 56}, {200, 8, 64}, {200, 10, 80}, {200, 11, 88}, {200, 20, 160}, {220, 8, 72}, {240, 8, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fontTwips) + " " + std::to_string(c.count));
        StreamBuilder book;
        book.firstFontHeight = c.fontTwips;
        book.sheets.push_back({u"S", 0, {{0x0055, Body().U16(c.count).b}, {0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b}}});
        const std::string path = TempPath("default-width.xls");
        booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
        EXPECT_EQ(wb->GetSheet(0)->GetDefaultColumnWidth(), c.pixels);
        EXPECT_EQ(wb->GetSheet(0)->GetColumnWidth(5), c.pixels);
        Close(wb);
    }
}

// A column's characters are the first font's digit in whole twips as LibreOffice counts them
// (100 characters: Carlito 11 7.7075 in, DejaVu Sans 11 9.7217 in, Liberation Sans 12 9.2354 in,
// Liberation Serif 10 6.9437 in); DejaVu Sans's 139.92 twips were cut to 139 and its columns
// printed 0.7 % narrow.
TEST_F(Excel, ColumnCharactersAreTheDigitInWholeTwips)
{
    if (!HavePython("xlwt"))
        GTEST_SKIP() << "python3-xlwt is missing";
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    if (dpi != 96)
        GTEST_SKIP() << "the screen is not 96 dpi";
    const struct {
        const char* face;
        int twips;
        int pixels; // 100 characters
    } cases[] = {{"Carlito", 220, 740}, {"DejaVu Sans", 220, 933}, {"Liberation Sans", 240, 887}, {"Liberation Serif", 200, 667}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        const std::string path = TempPath("digit-twips.xls");
        const std::string out = Python(R"(
import sys, xlwt
face, height = sys.argv[2], int(sys.argv[3])
plain = xlwt.Font.__init__
def first(self):
    plain(self); self.name = face; self.height = height
xlwt.Font.__init__ = first
wb = xlwt.Workbook()
ws = wb.add_sheet('S')
ws.write(0, 0, 'x')
ws.col(0).width = 25600
wb.save(sys.argv[1])
print('ok')
)", "'" + path + "' '" + c.face + "' " + std::to_string(c.twips));
        ASSERT_EQ(out, "ok\n") << out;
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
        EXPECT_EQ(wb->GetSheet(0)->GetColumnWidth(0), c.pixels);
        Close(wb);
    }
}

// Column widths and the default width written and read back keep their pixels, whatever their
// fraction of a digit.
TEST_F(Excel, ColumnWidthsKeepTheirPixelsThroughASave)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    s.SetCellText(0, 0, u"x");
    for (int c = 0; c < 200; ++c)
        s.SetColumnWidth(c, 3 + c * 7 / 3);
    const std::string path = TempPath("widths-back.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    const int defaultWidth = s.GetDefaultColumnWidth();
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(back->GetSheet(0)->GetDefaultColumnWidth(), defaultWidth);
    for (int c = 0; c < 200; ++c)
        EXPECT_EQ(back->GetSheet(0)->GetColumnWidth(c), 3 + c * 7 / 3) << c;
    Close(back);
}

// SETUP's scale prints; WSBOOL's fit to pages goes before it, whichever record comes first.
TEST_F(Excel, ThePageScalePrintsUnlessTheSheetFitsItsPages)
{
    auto setup = [](unsigned scale) {
        return Body().U16(9).U16(scale).U16(1).U16(1).U16(0).U16(0x0002).U16(600).U16(600).F64(0.5).F64(0.5).U16(1).b;
    };
    const std::vector<BYTE> cell = Body().Raw(Cell(0, 0, 0)).F64(1).b;
    StreamBuilder book;
    book.sheets.push_back({u"Scaled", 0, {{0x00A1, setup(59)}, {0x0203, cell}}});
    book.sheets.push_back({u"Fitted", 0, {{0x0081, Body().U16(0x05C1).b}, {0x00A1, setup(59)}, {0x0203, cell}}});
    book.sheets.push_back({u"Whole", 0, {{0x00A1, setup(100)}, {0x0203, cell}}});
    const std::string path = TempPath("scale.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(wb->GetSheet(0)->GetScaling()[1], 1);
    EXPECT_EQ(wb->GetSheet(0)->GetPrintedScale(), 59);
    EXPECT_EQ(wb->GetSheet(1)->GetScaling()[1], 2);
    EXPECT_EQ(wb->GetSheet(1)->GetPrintedScale(), 100) << "one cell fits its page";
    EXPECT_EQ(wb->GetSheet(2)->GetScaling()[1], 0);
    Close(wb);
}

// A custom view's page setup is the view's: the sheet prints at its own SETUP's scale and with
// its own header (the view's SETUP, after the sheet's, made it print at the view's scale).
TEST_F(Excel, ACustomViewsPageSetupIsNotTheSheets)
{
    auto setup = [](unsigned scale) {
        return Body().U16(9).U16(scale).U16(1).U16(1).U16(0).U16(0x0002).U16(600).U16(600).F64(0.5).F64(0.5).U16(1).b;
    };
    StreamBuilder book;
    std::vector<BYTE> begin(64, 0);
    book.sheets.push_back({u"Viewed", 0, {{0x0014, Body().Str16(u"&CSheet").b},
                                          {0x00A1, setup(73)},
                                          {0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b},
                                          {0x01AA, begin},
                                          {0x0014, Body().Str16(u"&CView").b},
                                          {0x00A1, setup(40)},
                                          {0x01AB, Body().U16(1).b},
                                          {0x0203, Body().Raw(Cell(1, 0, 0)).F64(2).b}}});
    const std::string path = TempPath("custom-view.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    EXPECT_EQ(s.GetPrintedScale(), 73);
    EXPECT_EQ(booktest::U8(s.GetHeader().text[1].GetString()), "Sheet");
    EXPECT_EQ(Text8(s, 0, 1), "2") << "the records after the view are the sheet's";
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

// The cell's shown format in words: bold or plain, italic, filled and a right border; "none"
// for no cell.
std::string FormatWords(CSDoc& s, int col, int row)
{
    CSCell* c = s.FindCell(WORD(row), BYTE(col));
    if (!c)
        return "none";
    CSFormat f;
    c->GetDisplayFormat(f, false);
    const CSCellFormat& r = f.Record();
    return std::string(r.IsBold() ? "bold" : "plain") + (r.IsSet(CSCF_ITALIC) && (r.style & 2) ? " italic" : "") +
           (r.IsSet(CSCF_BACKGROUND) ? " filled" : "") + (r.GetBorderStyle(2) ? " right" : "");
}

} // namespace

// The blanks of a merged region format its anchor: the anchor's own attributes win and the
// covered blanks add what it leaves open, although MERGEDCELLS comes after the cells. The
// shared entries stay as they were for the cells after them.
TEST_F(Excel, MultipleBlanksOfAMergedRegionFormatItsAnchor)
{
    auto font = [](unsigned options, unsigned weight) {
        return Body().U16(200).U16(options).U16(0x7FFF).U16(weight).U16(0).U8(0).U8(0).U8(0).U8(0).Str8(u"Arial").b;
    };
    // font, border styles (left, right, top, bottom nibbles), left/right colours, top/bottom
    // colours with the pattern, fill colours.
    auto xf = [](unsigned fontIndex, unsigned border, unsigned lr, DWORD tb, unsigned fill) {
        return Body().U16(fontIndex).U16(0).U16(0x0001).U8(0x20).U8(0).U8(0).U8(0xFC).U16(border).U16(lr).U32(tb).U16(fill).b;
    };
    StreamBuilder book;
    book.fonts = {font(0, 700), font(0x2, 400)};
    book.xfs = {
        xf(1, 0, 0, 0, 0),                // 2: bold
        xf(2, 0, 0, DWORD(1) << 26, 10),  // 3: italic, solid red
        xf(0, 1 << 4, 8 << 7, 0, 0),      // 4: a thin right line
    };
    book.sheets.push_back({u"One", 0, {
        {0x00BE, Body().U16(1).U16(1).U16(2).U16(3).U16(4).U16(3).b}, // B2:D2
        {0x00BE, Body().U16(2).U16(1).U16(3).U16(3).U16(3).U16(3).b}, // B3:D3
        {0x0203, Body().Raw(Cell(1, 5, 3)).F64(8).b},                 // F2 after them
        {0x00BE, Body().U16(4).U16(1).U16(2).U16(3).U16(3).b},        // B5:C5, no region
        {0x00E5, Body().U16(1).U16(1).U16(2).U16(1).U16(3).b},        // B2:D3
    }});
    const std::string path = TempPath("mergedblanks.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    ASSERT_EQ(s.GetMergedRegions().size(), 1u);
    auto look = [&](int col, int row) { return FormatWords(s, col, row); };
    EXPECT_EQ(look(1, 1), "bold italic filled right") << "the anchor keeps its own and takes the rest";
    EXPECT_EQ(look(5, 1), "plain italic filled") << "the entry was not changed";
    EXPECT_EQ(look(1, 4), "bold");
    EXPECT_EQ(look(2, 4), "plain italic filled") << "outside a region each blank keeps its own";
    Close(wb);
}

TEST_F(Excel, MultipleBlanksFindTheirRegionAmongOthersInTheirRows)
{
    auto xf = [](unsigned fontIndex, unsigned border, unsigned lr, DWORD tb, unsigned fill) {
        return Body().U16(fontIndex).U16(0).U16(0x0001).U8(0x20).U8(0).U8(0).U8(0xFC).U16(border).U16(lr).U32(tb).U16(fill).b;
    };
    StreamBuilder book;
    book.fonts = {Body().U16(200).U16(0).U16(0x7FFF).U16(700).U16(0).U8(0).U8(0).U8(0).U8(0).Str8(u"Arial").b,
                  Body().U16(200).U16(0x2).U16(0x7FFF).U16(400).U16(0).U8(0).U8(0).U8(0).U8(0).Str8(u"Arial").b};
    book.xfs = {
        xf(1, 0, 0, 0, 0),               // 2: bold
        xf(2, 0, 0, DWORD(1) << 26, 10), // 3: italic, solid red
        xf(0, 1 << 4, 8 << 7, 0, 0),     // 4: a thin right line
    };
    // Rows 2 and 3 hold the regions B2:C3 and E2:F3 with blanks before, between and after them;
    // J10:K60000 is a tall region whose only blanks lie in its last row, beside blanks outside.
    const std::vector<BYTE> row2 = Body().U16(1).U16(0).U16(2).U16(3).U16(3).U16(2).U16(4).U16(4).U16(2).U16(6).b;
    const std::vector<BYTE> row3 = Body().U16(2).U16(1).U16(4).U16(4).U16(4).U16(4).U16(4).U16(5).b;
    const std::vector<BYTE> last = Body().U16(59999).U16(7).U16(2).U16(2).U16(3).U16(2).U16(2).U16(11).b;
    book.sheets.push_back({u"One", 0, {
        {0x00BE, row2}, // A2:G2
        {0x00BE, row3}, // B3:F3
        {0x00BE, last}, // H60000:L60000
        {0x00E5, Body().U16(3).U16(1).U16(2).U16(1).U16(2).U16(1).U16(2).U16(4).U16(5).U16(9).U16(59999).U16(9).U16(10).b},
    }});
    const std::string path = TempPath("mergedblankrows.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    ASSERT_EQ(s.GetMergedRegions().size(), 3u);
    auto look = [&](int col, int row) { return FormatWords(s, col, row); };
    const struct {
        int col, row;
        const char* want;
    } cases[] = {
        {0, 1, "bold"},                      // A2, before the first region
        {1, 1, "plain italic filled right"}, // B2 takes B2, C2, B3 and C3 (the line)
        {3, 1, "bold"},                      // D2, between the regions
        {4, 1, "plain right"},               // E2, from E2:F3
        {6, 1, "bold"},                      // G2, after them
        {7, 59999, "bold"},                  // H60000, left of the tall region
        {8, 59999, "bold"},                  // I60000, next to it
        {9, 9, "bold italic filled"},        // J10, the tall region's anchor, from J60000:K60000
        {11, 59999, "bold"},                 // L60000, right of it
    };
    for (const auto& c : cases)
        EXPECT_EQ(look(c.col, c.row), c.want) << c.col << "," << c.row;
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

// Each sheet's WINDOW2 shows gridlines as the sheet does: the application's option through the
// workbook and the gridlines command's override of it; read back by us and by xlrd.
TEST_F(Excel, GridlinesAreWrittenAsTheSheetShowsThem)
{
    const struct {
        DWORD appGrid;
        int toggles[3];
        bool off[3];
    } cases[] = {
        {1, {0, 1, 2}, {false, true, false}},
        {0, {0, 1, 2}, {true, false, true}},
    };
    for (const auto& c : cases) {
        CSAppSettings::Get().worksheetCount = 3;
        CSAppSettings::Get().viewOptions.Set(SSOPT_GRID, c.appGrid);
        CSWorkbook* wb = NewBook();
        for (int n = 0; n < 3; ++n) {
            wb->GetSheet(n)->SetCellText(0, 0, u"1");
            for (int t = 0; t < c.toggles[n]; ++t)
                wb->GetSheet(n)->ToggleGridlines();
        }
        const std::string path = TempPath("grid" + std::to_string(c.appGrid) + ".xls");
        ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
        Close(wb);
        const auto streams = booktest::ReadStreams(path, {u"Workbook"});
        ASSERT_EQ(streams.count(u"Workbook"), 1u);
        biff::RecordWalker walk(streams.at(u"Workbook"), 0);
        biff::Record r;
        std::vector<bool> off;
        while (walk.Next(r))
            if (r.id == 0x023E)
                off.push_back((biff::Cursor(r.data).U16() & 0x2) == 0);
        EXPECT_EQ(off, std::vector<bool>(std::begin(c.off), std::end(c.off))) << c.appGrid;
        // Read back under the default options, a sheet written without gridlines keeps them off.
        CSAppSettings::Get().viewOptions.Set(SSOPT_GRID, 1);
        wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(wb->GetSheet(n)->GetEffectiveOptions(true).Get(SSOPT_GRID), c.off[n] ? 0u : 1u)
                << c.appGrid << " " << n;
        Close(wb);
        if (HavePython("xlrd")) {
            const std::string out = Python(R"(import sys, xlrd
print(' '.join(str(s.show_grid_lines) for s in xlrd.open_workbook(sys.argv[1]).sheets()))
)", "'" + path + "'");
            std::string want;
            for (bool o : c.off)
                want += std::string(want.empty() ? "" : " ") + (o ? "0" : "1");
            EXPECT_EQ(out, want + "\n") << c.appGrid;
        }
    }
}

// What a file asks of the printed page becomes the sheet's own print options: gridlines and
// headings only where PRINTGRIDLINES and PRINTHEADERS say so, error values unless SETUP says
// blank; xlwt's file reads so, and ours carries them again.
TEST_F(Excel, PrintedGridlinesHeadingsAndErrorsAreTheFilesAndTravel)
{
    const std::string path = TempPath("print-options.xls");
    auto setup = [](unsigned options) {
        return Body().U16(9).U16(100).U16(1).U16(1).U16(1).U16(options).U16(600).U16(600).F64(0.5).F64(0.5).U16(1).b;
    };
    StreamBuilder book;
    book.sheets.push_back({u"Grid", 0, {{0x002A, Body().U16(1).b}, {0x002B, Body().U16(1).b}, {0x00A1, setup(0x2)}}});
    book.sheets.push_back({u"Plain", 0, {{0x002A, Body().U16(0).b}, {0x002B, Body().U16(0).b}}});
    book.sheets.push_back({u"Blank", 0, {{0x00A1, setup(0x2 | 0x400)}}});
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    struct Expect {
        DWORD grid, headings, errors;
    } expect[] = {{1, 1, 1}, {0, 0, 1}, {0, 0, 0}};
    auto check = [&](CSWorkbook& wb, const char* what) {
        for (int i = 0; i < 3; ++i) {
            const SSPrintViewOptions& own = wb.GetSheet(i)->OwnPrintOptions();
            EXPECT_EQ(own.Get(SSOPT_GRID), expect[i].grid) << what << " " << i;
            EXPECT_EQ(own.Get(SSOPT_COLUMN_HEADINGS), expect[i].headings) << what << " " << i;
            EXPECT_EQ(own.Get(SSOPT_ROW_HEADINGS), expect[i].headings) << what << " " << i;
            EXPECT_EQ(own.Get(SSOPT_ERRORS), expect[i].errors) << what << " " << i;
        }
    };
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    check(*wb, "built");
    const std::string ours = TempPath("print-options-ours.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(ours)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(ours)));
    check(*back, "ours");
    Close(back);
    if (!HavePython("xlwt"))
        return;
    const std::string peer = TempPath("print-options-xlwt.xls");
    ASSERT_EQ(std::system(("/usr/bin/python3 -c \"import xlwt; b = xlwt.Workbook(); s = b.add_sheet('Grid'); "
                           "s.print_grid = True; s.print_headers = True; s.write(0, 0, 1); "
                           "b.add_sheet('Plain').write(0, 0, 2); b.save('" + peer + "')\"").c_str()),
              0);
    CSWorkbook* x = NewBook();
    ASSERT_TRUE(x->OnOpenDocument(booktest::Path16(peer)));
    EXPECT_EQ(x->GetSheet(0)->OwnPrintOptions().Get(SSOPT_GRID), 1u);
    EXPECT_EQ(x->GetSheet(0)->OwnPrintOptions().Get(SSOPT_COLUMN_HEADINGS), 1u);
    EXPECT_EQ(x->GetSheet(1)->OwnPrintOptions().Get(SSOPT_GRID), 0u);
    Close(x);
}

// The format cannot ask for pages that print nothing: a sheet with a value at the top and one
// 3,000 rows down prints two pages (it printed every page of the sixty between).
TEST_F(Excel, PagesThatPrintNothingAreLeftOut)
{
    if (!HavePython("xlwt"))
        GTEST_SKIP() << "python3-xlwt is missing";
    const std::string path = TempPath("sparse.xls");
    ASSERT_EQ(std::system(("/usr/bin/python3 -c \"import xlwt; b = xlwt.Workbook(); s = b.add_sheet('S'); "
                           "s.write(0, 0, 'top'); s.write(2999, 0, 'bottom'); b.save('" + path + "')\"").c_str()),
              0);
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    EXPECT_EQ(s.GetPrintOptions().Get(SSOPT_SKIP_BLANK_PAGES), 1u);
    EXPECT_GT(s.GetAreaPageCount(), 10);
    std::vector<DWORD> job;
    ASSERT_EQ(s.PaginateForPrint(job, false), 2);
    const CSRange last = s.GetPrintPageRange(int(job[1] & 0xFFFFFF));
    EXPECT_LE(last.top, 2999);
    EXPECT_GE(last.bottom, 2999);
    Close(wb);
}

// The window's frozen panes (WINDOW2 and PANE) are the screen's: they do not repeat on printed
// pages, while the sheet's Print_Titles do.
TEST_F(Excel, AWindowsFrozenPanesDoNotRepeatOnPages)
{
    if (!HavePython("xlwt"))
        GTEST_SKIP() << "python3-xlwt is missing";
    const std::string path = TempPath("frozen.xls");
    ASSERT_EQ(std::system(("/usr/bin/python3 -c \"import xlwt; b = xlwt.Workbook(); s = b.add_sheet('S'); "
                           "s.write(0, 0, 'top'); s.panes_frozen = True; s.vert_split_pos = 2; s.horz_split_pos = 1; "
                           "b.save('" + path + "')\"").c_str()),
              0);
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    EXPECT_EQ(s.GetFrozenColumns() * 100 + s.GetFrozenRows(), 201);
    EXPECT_FALSE(s.GetPrintTitlesFirst().has_value());
    EXPECT_FALSE(s.GetPrintTitlesSecond().has_value());
    EXPECT_EQ(s.GetPrintTitleExtent(false) + s.GetPrintTitleExtent(true), 0);
    Close(wb);
}

// SETUP's first option bit numbers the pages across, then down; without it (and without SETUP)
// they run down, then across, as the file's program prints them; a save keeps the order.
TEST_F(Excel, PagesRunInTheOrderTheSetupGives)
{
    if (!HavePython("xlwt"))
        GTEST_SKIP() << "python3-xlwt is missing";
    // Two pages across (40 columns of 100 px) and two down (100 rows); the second page is
    // the first band's lower rows when the pages run down.
    for (const bool rows : {false, true}) {
        const std::string path = TempPath(rows ? "across.xls" : "down.xls");
        ASSERT_EQ(std::system(("/usr/bin/python3 -c \"import xlwt; b = xlwt.Workbook(); s = b.add_sheet('S'); "
                               "[s.write(r, c, 'x') for r in (0, 99) for c in (0, 39)]; "
                               "[setattr(s.col(c), 'width', 3600) for c in range(40)]; "
                               "s.print_in_rows = " + std::string(rows ? "True" : "False") + "; "
                               "b.save('" + path + "')\"").c_str()),
                  0);
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
        CSDoc& s = *wb->GetSheet(0);
        int across = 0, down = 0;
        s.GetPageGrid(across, down);
        ASSERT_GT(across, 1);
        ASSERT_GT(down, 1);
        auto second = [](CSDoc& sheet) {
            const CSRange p = sheet.GetPrintPageRange(2);
            return p.left == 0 ? "down" : p.top == 0 ? "across" : "?";
        };
        EXPECT_STREQ(second(s), rows ? "across" : "down");
        const std::string saved = TempPath(rows ? "across-saved.xls" : "down-saved.xls");
        ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(saved)));
        CSWorkbook* back = NewBook();
        ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(saved)));
        EXPECT_STREQ(second(*back->GetSheet(0)), rows ? "across" : "down") << "saved";
        Close(back);
        Close(wb);
    }
    // A sheet without SETUP.
    const std::string path = TempPath("nosetup.xls");
    StreamBuilder book;
    book.sheets.push_back({u"One", 0, {}});
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    EXPECT_TRUE(wb->GetSheet(0)->GetPagesDownFirst());
    Close(wb);
}

// A cell whose XF aligns it generally is aligned by its value's kind under a centred column or
// row (a left text of a centred column printed centred, its start cut off by its left
// neighbour's text); a cell that states its own alignment keeps it.
TEST_F(Excel, AGeneralCellsAlignmentIsItsOwnUnderACentredColumn)
{
    if (!HavePython("xlwt"))
        GTEST_SKIP() << "python3-xlwt is missing";
    const std::string path = TempPath("general-under-centred.xls");
    const std::string out = Python(R"(
import sys, xlwt
wb = xlwt.Workbook()
ws = wb.add_sheet('S')
ws.col(1).set_style(xlwt.easyxf('align: horiz center'))
ws.row(3).set_style(xlwt.easyxf('align: horiz center'))
ws.write(0, 1, 'text')
ws.write(1, 1, 42)
ws.write(2, 1, 'right', xlwt.easyxf('align: horiz right'))
ws.write(3, 0, 'in a row')
wb.save(sys.argv[1])
print('ok')
)", "'" + path + "'");
    ASSERT_EQ(out, "ok\n") << out;
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    const struct {
        int col, row, align;
    } cases[] = {{1, 0, 0}, {1, 1, 2}, {1, 2, 2}, {0, 3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
        ASSERT_TRUE(s.FindCell(WORD(c.row), BYTE(c.col)));
        CSFormat shown;
        s.FindCell(WORD(c.row), BYTE(c.col))->GetDisplayFormat(shown, false);
        EXPECT_EQ(shown.Record().GetHAlign(), c.align);
    }
    Close(wb);
}

// HCENTER and VCENTER ask for a sheet's pages centred across and down; a save writes them
// again.
TEST_F(Excel, PageCentringComesFromTheFileAndIsSaved)
{
    if (!HavePython("xlwt"))
        GTEST_SKIP() << "python3-xlwt is missing";
    const std::string path = TempPath("centred.xls");
    const std::string out = Python(R"(
import sys, xlwt
wb = xlwt.Workbook()
for name, h, v in (('Across', 1, 0), ('Down', 0, 1), ('Neither', 0, 0)):
    ws = wb.add_sheet(name)
    ws.print_centered_horz = h
    ws.print_centered_vert = v
    ws.write(0, 0, name)
wb.save(sys.argv[1])
print('ok')
)", "'" + path + "'");
    ASSERT_EQ(out, "ok\n") << out;
    auto check = [](CSWorkbook* wb) {
        const bool across[3] = {true, false, false}, down[3] = {false, true, false};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(wb->GetSheet(i)->GetPageCentredAcross(), across[i]);
            EXPECT_EQ(wb->GetSheet(i)->GetPageCentredDown(), down[i]);
        }
    };
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    check(wb);
    const std::string saved = TempPath("centred-saved.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(saved)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(saved)));
    check(back);
    Close(back);
}

// A merged region prints whole: its text sits at the region's bottom, so the printed rows reach
// its last row even when no cell below its anchor holds anything (merges after the first row
// printed nothing).
TEST_F(Excel, MergedRegionsBelowTheFirstRowArePrintedWhole)
{
    if (!HavePython("xlwt"))
        GTEST_SKIP() << "python3-xlwt is missing";
    const std::string path = TempPath("merges.xls");
    ASSERT_EQ(std::system(("/usr/bin/python3 -c \"import xlwt; b = xlwt.Workbook(); s = b.add_sheet('M'); "
                           "s.write_merge(0, 0, 0, 1, 'Row Merge'); s.write(0, 2, 'Not Merged'); "
                           "s.write_merge(1, 3, 0, 0, 'Column Merge'); s.write_merge(1, 3, 1, 3, 'Chunk Merged'); "
                           "b.save('" + path + "')\"").c_str()),
              0);
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    EXPECT_TRUE(s.IsMergedRegion({0, 1, 0, 3}));
    EXPECT_TRUE(s.IsMergedRegion({1, 1, 3, 3}));
    int col = 0, row = 0;
    s.GetContentExtent(col, row);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, 3);
    std::vector<DWORD> job;
    ASSERT_EQ(s.PaginateForPrint(job, false), 1);
    const CSRange page = s.GetPrintPageRange(1);
    EXPECT_EQ(page.bottom, 3);
    EXPECT_EQ(page.right, 3);
    Close(wb);
}

// A file no reader takes says why: an empty file, a worksheet of an Excel version before 5.0, a
// compound file whose structure does not read.
TEST_F(Excel, RefusedFilesSayWhy)
{
    const std::string good = TempPath("good.xls");
    StreamBuilder book;
    book.sheets.push_back({u"One", 0, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b}}});
    booktest::WriteStreams(good, {{u"Workbook", book.Build()}});
    std::vector<BYTE> damaged = booktest::ReadFile(good);
    ASSERT_GT(damaged.size(), 0x50u);
    // The first sector of the allocation table named as a sector id no file has.
    for (size_t i = 0x4C; i < 0x50; ++i)
        damaged[i] = i == 0x4C ? 0xF8 : 0xFF;
    const struct {
        const char* name;
        std::vector<BYTE> bytes;
        const char16_t* says;
    } cases[] = {
        {"empty.xls", {}, u"is empty"},
        {"biff2.xls", Body().U16(0x0009).U16(4).U16(0).U16(0x0010).U16(0x000A).U16(0).b, u"of Excel 2.1 (BIFF2);"},
        {"biff3.xls", Body().U16(0x0209).U16(6).U16(0).U16(0x0010).U16(0).U16(0x000A).U16(0).b, u"of Excel 3.0 (BIFF3);"},
        {"biff4.xls", Body().U16(0x0409).U16(6).U16(0).U16(0x0010).U16(0).U16(0x000A).U16(0).b, u"of Excel 4.0 (BIFF4);"},
        {"damaged.xls", damaged, u"cannot be opened: its compound file is damaged"},
    };
    for (const auto& c : cases) {
        const std::string path = TempPath(c.name);
        booktest::WriteFile(path, c.bytes);
        Shown().clear();
        CSWorkbook* wb = NewBook();
        EXPECT_FALSE(wb->OnOpenDocument(booktest::Path16(path))) << c.name;
        ASSERT_EQ(Shown().size(), 1u) << c.name;
        EXPECT_NE(Shown()[0].find(c.says), std::u16string::npos) << c.name << ": " << booktest::U8(Shown()[0]);
        Close(wb);
    }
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

// A sheet's built-in Print_Area and Print_Titles names and its manual page breaks are what its
// pages print.
TEST_F(Excel, PrintAreaTitlesAndPageBreaksAreTheSheets)
{
    // options (built-in), shortcut, length 1, token bytes, no external book, sheet 1, no texts,
    // the name's code (uncompressed), its tokens.
    auto name = [](BYTE code, const std::string& tokensHex) {
        const std::vector<BYTE> tokens = calctest::Unhex(tokensHex);
        return Body().U16(0x0020).U8(0).U8(1).U16(unsigned(tokens.size())).U16(0).U16(1).U32(0).U8(0).U8(code).Raw(tokens).b;
    };
    StreamBuilder book;
    // $A$1:$C$40, and $A:$A with $1:$2 joined.
    book.globals.push_back({0x0018, name(0x06, "3B00000000270000000200")});
    book.globals.push_back({0x0018, name(0x07, "2917003B00000000FFFF000000003B0000000001000000FF0010")});
    std::vector<std::pair<WORD, std::vector<BYTE>>> records{
        {0x001B, Body().U16(2).U16(10).U16(0).U16(255).U16(30).U16(0).U16(255).b},
        {0x001A, Body().U16(1).U16(2).U16(0).U16(65535).b}};
    for (int r = 0; r < 60; ++r)
        for (int c = 0; c < 6; ++c)
            records.push_back({0x0203, Body().Raw(Cell(r, c, 0)).F64(r * 6 + c).b});
    book.sheets.push_back({u"One", 0, records});
    book.sheets.push_back({u"Two", 0, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b}}});
    const std::string path = TempPath("print-names.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    auto areas = [&](int sheet) {
        std::string text;
        CSRepaginator& pages = wb->GetSheet(sheet)->GetRepaginator();
        for (int k = 0; k < pages.GetFragmentCount(); ++k) {
            const CSPrintRect& a = pages.GetFragment(k)->GetRange();
            text += std::to_string(a.left) + "," + std::to_string(a.top) + "," + std::to_string(a.right) + "," +
                    std::to_string(a.bottom) + ";";
        }
        return text;
    };
    CSDoc& one = *wb->GetSheet(0);
    EXPECT_EQ(areas(0), "0,0,2,39;");
    EXPECT_EQ(areas(1), "");
    EXPECT_EQ(one.GetPrintTitlesFirst(), std::make_optional(std::make_pair(0, 0)));
    EXPECT_EQ(one.GetPrintTitlesSecond(), std::make_optional(std::make_pair(0, 1)));
    EXPECT_FALSE(wb->GetSheet(1)->GetPrintTitlesSecond());
    std::string breaks;
    for (int r = 0; r < 60; ++r)
        if (one.GetRowPageBreak(r))
            breaks += "r" + std::to_string(r) + " ";
    for (int c = 0; c < 6; ++c)
        if (one.GetColumnPageBreak(c))
            breaks += "c" + std::to_string(c) + " ";
    EXPECT_EQ(breaks, "r9 r29 c1 ");
    Close(wb);
}

// A Print_Area whose 3-D area lies in another workbook (its EXTERNSHEET entry names an external
// SUPBOOK) is no page of this one: the sheet keeps its own print area beside it, and with no
// other it prints its cells as a sheet without a print area does.
TEST_F(Excel, PrintAreaInAnotherWorkbookPrintsNothingOfThisOne)
{
    auto name = [](const std::string& tokensHex) {
        const std::vector<BYTE> tokens = calctest::Unhex(tokensHex);
        return Body().U16(0x0020).U8(0).U8(1).U16(unsigned(tokens.size())).U16(0).U16(1).U32(0).U8(0).U8(0x06).Raw(tokens).b;
    };
    // EXTERNSHEET entry 0 is the other workbook's sheet, entry 1 this workbook's first sheet.
    const std::string own = "3B01000000270000000200";   // $A$1:$C$40 of this workbook
    const std::string other = "3B00000000040000000100"; // $A$1:$B$5 of the other one
    const struct {
        const char* label;
        std::vector<std::string> names;
        const char* areas;
    } cases[] = {
        {"its own area, then the other workbook's", {own, other}, "0,0,2,39;"},
        {"the other workbook's, then its own", {other, own}, "0,0,2,39;"},
        {"the other workbook's alone", {other}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        StreamBuilder book;
        book.globals.push_back({0x01AE, Body().U16(1).Str16(u"\x01" u"other.xls").Str16(u"Data").b});
        book.globals.push_back({0x01AE, Body().U16(1).U16(0x0401).b});
        book.globals.push_back({0x0017, Body().U16(2).U16(0).U16(0).U16(0).U16(1).U16(0).U16(0).b});
        for (const std::string& tokens : c.names)
            book.globals.push_back({0x0018, name(tokens)});
        std::vector<std::pair<WORD, std::vector<BYTE>>> records;
        for (int r = 0; r < 60; ++r)
            for (int col = 0; col < 6; ++col)
                records.push_back({0x0203, Body().Raw(Cell(r, col, 0)).F64(r * 6 + col).b});
        book.sheets.push_back({u"One", 0, records});
        const std::string path = TempPath("print-area-elsewhere.xls");
        booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
        std::string text;
        CSRepaginator& pages = wb->GetSheet(0)->GetRepaginator();
        for (int k = 0; k < pages.GetFragmentCount(); ++k) {
            const CSPrintRect& a = pages.GetFragment(k)->GetRange();
            text += std::to_string(a.left) + "," + std::to_string(a.top) + "," + std::to_string(a.right) + "," +
                    std::to_string(a.bottom) + ";";
        }
        EXPECT_EQ(text, c.areas);
        Close(wb);
    }
}

// Print_Titles repeat the rows and columns they name wherever these start, and a window's
// frozen panes beside them stay the screen's: rows 3 and 4 under four frozen rows repeated the
// four rows in their place. Titles the panes cover exactly are the panes.
TEST_F(Excel, PrintTitlesRepeatTheirOwnLinesBesideFrozenPanes)
{
    using Titles = std::optional<std::pair<int, int>>;
    const struct {
        const char* tokens; // the name's formula
        int paneRows;       // frozen rows of the window, 0 for none
        Titles columns, rows;
    } cases[] = {
        {"3B0000020003000000FF00", 4, std::nullopt, std::pair(2, 3)}, // $3:$4
        {"3B0000020003000000FF00", 0, std::nullopt, std::pair(2, 3)}, // $3:$4
        {"3B0000000003000000FF00", 4, std::nullopt, std::pair(0, 3)}, // $1:$4
        {"3B00000000FFFF01000200", 1, std::pair(1, 2), std::nullopt}, // $B:$C
        // $A:$A,$1:$2
        {"2917003B00000000FFFF000000003B0000000001000000FF0010", 0, std::pair(0, 0), std::pair(0, 1)},
    };
    for (const auto& c : cases) {
        const std::vector<BYTE> tokens = calctest::Unhex(c.tokens);
        StreamBuilder book;
        book.globals.push_back(
            {0x0018, Body().U16(0x0020).U8(0).U8(1).U16(unsigned(tokens.size())).U16(0).U16(1).U32(0).U8(0).U8(0x07).Raw(tokens).b});
        std::vector<std::pair<WORD, std::vector<BYTE>>> records{{0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b}};
        if (c.paneRows) {
            records.push_back({0x023E, Body().U16(0x00BE).U16(0).U16(0).U16(64).U16(0).U16(0).U16(0).U32(0).b});
            records.push_back({0x0041, Body().U16(0).U16(unsigned(c.paneRows)).U16(unsigned(c.paneRows)).U16(0).U16(2).b});
        }
        book.sheets.push_back({u"One", 0, records});
        const std::string path = TempPath("titles-beside-panes.xls");
        booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path))) << c.tokens;
        const CSDoc& s = *wb->GetSheet(0);
        const int frozen = c.paneRows ? c.paneRows : c.rows && c.rows->first == 0 ? c.rows->second + 1 : 0;
        EXPECT_EQ(s.GetFrozenRows(), frozen) << c.tokens;
        EXPECT_EQ(s.GetPrintTitlesFirst(), c.columns) << c.tokens;
        EXPECT_EQ(s.GetPrintTitlesSecond(), c.rows) << c.tokens;
        Close(wb);
    }
}

// A cell's own General format stays General under its column's or row's number format; a
// cell without a record of its own shows the line's format.
TEST_F(Excel, AGeneralCellStaysGeneralUnderItsLinesNumberFormat)
{
    StreamBuilder book;
    book.xfs.push_back(Xf(2)); // XF 2: 0.00
    auto number = [](int row, int col, int xf, double v) {
        return std::pair<WORD, std::vector<BYTE>>{0x0203, Body().Raw(Cell(row, col, xf)).F64(v).b};
    };
    book.sheets.push_back({u"One", 0, {
        {0x007D, Body().U16(0).U16(0).U16(10 * 256).U16(2).U16(0).U16(0).b},
        {0x0208, Body().U16(4).U16(0).U16(3).U16(0x8000 | 255).U16(0).U16(0).U16(0x0180).U16(2).b},
        number(0, 0, 0, 1), number(1, 0, 2, 1), number(4, 1, 0, 2), number(4, 2, 2, 2)}});
    const std::string path = TempPath("general-under-line.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    CSDoc& one = *wb->GetSheet(0);
    EXPECT_EQ(Text8(one, 0, 0), "1") << "General under a 0.00 column";
    EXPECT_EQ(Text8(one, 0, 1), "1.00");
    EXPECT_EQ(Text8(one, 1, 4), "2") << "General in a 0.00 row";
    EXPECT_EQ(Text8(one, 2, 4), "2.00");
    Close(wb);
}

// Built-in number formats the file does not write as FORMAT records show by their own codes.
TEST_F(Excel, BuiltInFormatsWithoutRecordsShowTheirValues)
{
    struct Case {
        unsigned format;
        double value;
        std::u16string shown;
    };
    const Case cases[] = {
        {5, 1234, u"$1,234 "},        {8, -12.5, u"($12.50)"},   {37, -1234, u"(1,234)"},
        {39, 6463728.18, u"6,463,728.18 "}, {40, 1234.5, u"1,234.50 "}, {46, 1.5, u"36:00:00"},
        {48, 12345, u"12.3E+3"},      {2, 1, u"1.00"},
    };
    StreamBuilder book;
    std::vector<std::pair<WORD, std::vector<BYTE>>> records;
    for (size_t i = 0; i < std::size(cases); ++i) {
        book.xfs.push_back(Xf(cases[i].format));
        records.push_back({0x0203, Body().Raw(Cell(int(i), 0, int(i) + 2)).F64(cases[i].value).b});
    }
    book.sheets.push_back({u"One", 0, records});
    const std::string path = TempPath("builtin-formats.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Text(*wb->GetSheet(0), 0, int(i)), cases[i].shown) << cases[i].format << " " << cases[i].value;
    Close(wb);
}
