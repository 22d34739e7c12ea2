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

TEST(XlsxPageTexts, ThePlainExchangeWritesTheFileAndPageCodes)
{
    const std::vector<BYTE> bytes = calctest::Store([](CArchive& ar) { WritePageTextBlock(CSPageTextSource(), ar); });
    std::vector<BYTE> expected{0, 2, '&', 'F', 0, 0, 7, 'P', 'a', 'g', 'e', ' ', '&', 'P', 0};
    expected.resize(expected.size() + 300, 0);
    EXPECT_EQ(bytes, expected);
}

// Empty cells of a plain style (locked, as every SpreadsheetML style is by default) are not
// printed content: a sheet fitted to a page wide is fitted by its text and filled cells. A scale
// without fitToPage prints though page counts stand beside it.
TEST_F(Xlsx, FitToPageCountsCellsThatShowSomething)
{
    const std::string path = TempPath("fit.xlsx");
    MakePackage(path,
                {"<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>"
                 "<cols><col min=\"1\" max=\"3\" width=\"30\" customWidth=\"1\"/></cols><sheetData><row r=\"1\">"
                 "<c r=\"A1\"><v>1</v></c><c r=\"B1\" s=\"1\"/><c r=\"C1\" s=\"1\"/><c r=\"K1\" s=\"1\"/></row>"
                 "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"K1:L1\"/></mergeCells>"
                 "<pageSetup scale=\"59\" fitToHeight=\"0\"/>",
                 "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData><pageSetup scale=\"59\" fitToHeight=\"0\"/>"},
                "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>"
                "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFF0000\"/></patternFill></fill></fills>"
                "<cellXfs count=\"3\"><xf/><xf/><xf fillId=\"2\" applyFill=\"1\"/></cellXfs>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    int col = -1, row = -1;
    s.GetUsedExtent(col, row);
    EXPECT_EQ(std::make_pair(col, row), std::make_pair(0, 0)) << "B1, C1 and the merge K1:L1 show nothing";
    EXPECT_EQ(s.GetScaling()[1], 2);
    EXPECT_EQ(s.GetPrintedScale(), 100) << "one column fits a page";
    CSDoc& scaled = *wb->GetSheet(1);
    EXPECT_EQ(scaled.GetScaling()[1], 1) << "without fitToPage the scale prints, page counts or not";
    EXPECT_EQ(scaled.GetPrintedScale(), 59);
    Close(wb);
}

// Columns print as wide as their characters of the first font's digit: seven columns of 88.82
// characters (657 px at 7.4) share an A4 page's 659 px between margins of 0.7 in, and the seven
// before them, from a default column of 64 px, take the page before (at 7.44 px a character the
// last column went over to the next page, and a page printed one column fewer).
TEST_F(Xlsx, ColumnWidthsPageAsTheirCharactersAdd)
{
    const char* widths[] = {"11.140625", "11.28515625", "11.5703125", "14.28515625", "13", "13.42578125",
                            "13", "10.5703125", "14.42578125", "12.28515625", "11.28515625", "12.85546875", "14.42578125"};
    std::string cols = "<cols>", row = "<row r=\"1\">";
    for (int i = 0; i < 13; ++i)
        cols += "<col min=\"" + std::to_string(i + 2) + "\" max=\"" + std::to_string(i + 2) + "\" width=\"" + widths[i] +
                "\" customWidth=\"1\"/>";
    for (int i = 0; i < 14; ++i)
        row += std::string("<c r=\"") + char('A' + i) + "1\" t=\"inlineStr\"><is><t>x</t></is></c>";
    const std::string path = TempPath("column-pages.xlsx");
    MakePackage(path, {"<sheetFormatPr defaultRowHeight=\"15\"/>" + cols + "</cols><sheetData>" + row +
                       "</row></sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
                       "header=\"0.3\" footer=\"0.3\"/><pageSetup paperSize=\"9\" orientation=\"portrait\"/>"},
                "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts><cellXfs count=\"1\"><xf/></cellXfs>");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    CSDoc& s = *wb->GetSheet(0);
    if (dpi == 96) {
        EXPECT_EQ(s.GetDefaultColumnWidth(), 64);
        EXPECT_EQ(s.GetColumnWidth(5), 96) << "13 characters";
        EXPECT_EQ(s.GetColumnWidth(9), 107) << "14.43 characters";
        std::vector<DWORD> job;
        ASSERT_EQ(s.PaginateForPrint(job, false), 2);
        const CSRange first = s.GetPrintPageRange(int(job[0] & 0xFFFFFF));
        const CSRange second = s.GetPrintPageRange(int(job[1] & 0xFFFFFF));
        EXPECT_EQ(std::make_pair(first.left, first.right), std::make_pair(0, 6));
        EXPECT_EQ(std::make_pair(second.left, second.right), std::make_pair(7, 13));
    }
    Close(wb);
}

// A header or footer text before any section code is the centre section's.
TEST_F(Xlsx, HeaderTextWithoutASectionIsCentred)
{
    struct Case {
        const char* footer;
        const char16_t* left;
        const char16_t* centre;
        const char16_t* right;
    } cases[] = {
        {"&amp;F", u"", u"&F", u""},
        {"Page &amp;P&amp;RRight", u"", u"Page &P", u"Right"},
        {"&amp;LLeft&amp;CMiddle", u"Left", u"Middle", u""},
    };
    std::vector<std::string> sheets;
    for (const Case& c : cases)
        sheets.push_back(std::string("<sheetData/><headerFooter><oddFooter>") + c.footer + "</oddFooter></headerFooter>");
    const std::string path = TempPath("footers.xlsx");
    MakePackage(path, sheets);
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const CSHeaderFooterData f = wb->GetSheet(int(i))->GetFooter();
        EXPECT_EQ(std::u16string(f.text[0].GetString()), cases[i].left) << cases[i].footer;
        EXPECT_EQ(std::u16string(f.text[1].GetString()), cases[i].centre) << cases[i].footer;
        EXPECT_EQ(std::u16string(f.text[2].GetString()), cases[i].right) << cases[i].footer;
    }
    Close(wb);
}

// headerFooter scaleWithDoc (true when absent) says whether the bands scale with a sheet printed
// scaled; a band kept at its own size stays so through a save. Its sections keep their sizes:
// scaled from the default size, an 18-point title printed far too small.
TEST_F(Xlsx, HeaderAndFooterScaleWithTheSheetUnlessTheFileSaysNot)
{
    const struct {
        const char* attribute;
        bool scales;
    } cases[] = {{"", true}, {" scaleWithDoc=\"1\"", true}, {" scaleWithDoc=\"0\"", false},
                 {" scaleWithDoc=\"false\"", false}};
    std::vector<std::string> sheets;
    for (const auto& c : cases)
        sheets.push_back(std::string("<sheetData/><pageSetup scale=\"49\"/><headerFooter") + c.attribute +
                         "><oddHeader>&amp;C&amp;\"Arial,Bold\"&amp;18Top&amp;R&amp;9</oddHeader>"
                         "<oddFooter>&amp;CFoot</oddFooter></headerFooter>");
    const std::string path = TempPath("hf-scale.xlsx");
    MakePackage(path, sheets);
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(wb->GetSheet(int(i))->GetHeader().scaleWithSheet, cases[i].scales) << cases[i].attribute;
        EXPECT_EQ(wb->GetSheet(int(i))->GetFooter().scaleWithSheet, cases[i].scales) << cases[i].attribute;
    }
    // The size a section's codes give before its text is the one it prints and scales in; a size
    // with no text after it, or none at all, leaves the band's own.
    const CSHeaderFooterData header = wb->GetSheet(0)->GetHeader(), plain;
    EXPECT_EQ(header.font[1].lfHeight, 18);
    EXPECT_EQ(header.font[2].lfHeight, plain.font[2].lfHeight);
    EXPECT_EQ(wb->GetSheet(0)->GetFooter().font[1].lfHeight, plain.font[1].lfHeight);
    const std::string saved = TempPath("hf-scale-saved.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(saved)));
    Close(wb);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::u16string part = u"/xl/worksheets/sheet" + qvwin::FromUtf8(std::to_string(i + 1)) + u".xml";
        const std::string ws = PartText(saved, part);
        EXPECT_EQ(ws.find("scaleWithDoc=\"0\"") != std::string::npos, !cases[i].scales) << ws;
    }
    CSWorkbook* again = NewBook();
    ASSERT_TRUE(again->OnOpenDocument(Path16(saved)));
    EXPECT_FALSE(again->GetSheet(2)->GetHeader().scaleWithSheet);
    EXPECT_TRUE(again->GetSheet(0)->GetHeader().scaleWithSheet);
    Close(again);
}

// A header section prints in the font its codes give (face and style, bold and italic, size),
// one without codes in the workbook's first font, and "&&" is one ampersand: the same band
// written by openpyxl into an .xlsx and by xlwt into an .xls reads alike but for that first
// font. A save writes the codes back and the band reads back the same.
TEST_F(Xlsx, HeaderSectionsTakeTheFontTheirCodesGive)
{
    if (!HasOpenpyxl() || std::system("/usr/bin/python3 -c 'import xlwt' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-openpyxl or python3-xlwt is not installed";
    const std::string xlsx = TempPath("hf-fonts.xlsx"), xls = TempPath("hf-fonts.xls");
    int status = 0;
    const std::string out = Python("import openpyxl, xlwt\n"
                                   "wb = openpyxl.Workbook()\n"
                                   "s = wb.active\n"
                                   "s['A1'] = 1\n"
                                   "h = s.oddHeader\n"
                                   "h.left.text = 'R&&D'\n"
                                   "h.left.font = 'Courier New,Bold'\n"
                                   "h.left.size = 14\n"
                                   "h.center.text = '&IPage &P of &N'\n"
                                   "h.right.text = 'plain'\n"
                                   "s.oddFooter.center.text = '&\"Times New Roman,Italic\"&BTotal &A'\n"
                                   "wb.save('" + xlsx + "')\n"
                                   "t = s.HeaderFooter.to_tree()\n"
                                   "b = xlwt.Workbook()\n"
                                   "w = b.add_sheet('S')\n"
                                   "w.write(0, 0, 1)\n"
                                   "w.header_str = t.find('oddHeader').text.encode()\n"
                                   "w.footer_str = t.find('oddFooter').text.encode()\n"
                                   "b.save('" + xls + "')\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    struct Section {
        int band, section; // header 0, footer 1; left, centre, right
        const char16_t* text;
        const char16_t* face; // null: the workbook's first font
        int weight, italic, points; // points 0: the first font's
    };
    const Section expected[] = {
        {0, 0, u" R&&D", u"Courier New", 700, 0, 14}, {0, 1, u"Page &P of &N", nullptr, 400, 1, 0},
        {0, 2, u"plain", nullptr, 400, 0, 0},         {1, 0, u"", nullptr, 400, 0, 0},
        {1, 1, u"Total &S", u"Times New Roman", 700, 1, 0},
    };
    auto check = [&](const std::string& path, const char16_t* firstFace, int firstPoints) {
        CSWorkbook* wb = NewBook();
        EXPECT_TRUE(wb->OnOpenDocument(Path16(path))) << path;
        const CSHeaderFooterData bands[2] = {wb->GetSheet(0)->GetHeader(), wb->GetSheet(0)->GetFooter()};
        for (const Section& e : expected) {
            const LOGFONTW& f = bands[e.band].font[e.section];
            const std::string where = path + " " + std::to_string(e.band) + "/" + std::to_string(e.section);
            EXPECT_EQ(std::u16string(bands[e.band].text[e.section].GetString()), e.text) << where;
            EXPECT_EQ(std::u16string(f.lfFaceName), e.face ? e.face : firstFace) << where;
            EXPECT_EQ(f.lfWeight, e.weight) << where;
            EXPECT_EQ(int(f.lfItalic), e.italic) << where;
            EXPECT_EQ(f.lfHeight, e.points ? e.points : firstPoints) << where;
        }
        return wb;
    };
    Close(check(xls, u"Arial", 10));
    CSWorkbook* wb = check(xlsx, u"Calibri", 11);
    const std::string saved = TempPath("hf-fonts-saved.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(saved)));
    Close(wb);
    const std::string ws = PartText(saved, u"/xl/worksheets/sheet1.xml");
    EXPECT_NE(ws.find("<oddHeader>&amp;L&amp;\"Courier New,Bold\"&amp;14 R&amp;&amp;D&amp;C&amp;\"Calibri,Italic\"Page "
                      "&amp;P of &amp;N&amp;Rplain</oddHeader>"),
              std::string::npos)
        << ws;
    Close(check(saved, u"Calibri", 11));
}

TEST_F(Xlsx, ManualPageBreaksTravelBothWays)
{
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    for (int row = 0; row < 6; ++row)
        Enter(*s, 0, row, (u"Row" + Decimal16(row + 1)).c_str());
    Enter(*s, 2, 0, u"Right");
    // Pages end after row 2 and after column B.
    s->SetRowPageBreak(1, true);
    s->SetColumnPageBreak(1, true);
    const std::string path = TempPath("breaks.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    const std::string sheet = PartText(path, u"/xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<rowBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"2\" max=\"16383\" man=\"1\"/></rowBreaks>"
                         "<colBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"2\" max=\"1048575\" man=\"1\"/></colBreaks>"),
              std::string::npos)
        << sheet;
    EXPECT_TRUE(ValidSml(sheet)) << sheet;
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(path)));
    CSDoc* b = back->GetSheet(0);
    EXPECT_NE(b->GetRowPageBreak(1), 0);
    EXPECT_EQ(b->GetRowPageBreak(2), 0);
    EXPECT_NE(b->GetColumnPageBreak(1), 0);
    EXPECT_EQ(b->GetColumnPageBreak(2), 0);
    Close(back);
    if (HasOpenpyxl()) {
        const std::string out = Python("import openpyxl\n"
                                       "s = openpyxl.load_workbook('" + path + "').active\n"
                                       "print([b.id for b in s.row_breaks.brk], [b.id for b in s.col_breaks.brk])\n");
        EXPECT_NE(out.find("[2] [2]"), std::string::npos) << out;
    }
    if (!Has("/usr/bin/soffice") || !Has("/usr/bin/pdftotext"))
        return;
    // LibreOffice prints rows 1-2 of columns A-B on the first page.
    const std::string dir = TempPath("breaks.d"), profile = TempPath("breaks.profile");
    ASSERT_EQ(std::system(("cd /tmp && /usr/bin/timeout 120 /usr/bin/soffice -env:UserInstallation=file://" + profile +
                           " --headless --convert-to pdf --outdir " + dir + " " + path + " > /dev/null 2>&1")
                              .c_str()),
              0);
    const std::string pdf = dir + path.substr(path.rfind('/'), path.size() - path.rfind('/') - 5) + ".pdf";
    const std::string text = TempPath("breaks.txt");
    ASSERT_EQ(std::system(("/usr/bin/pdftotext -f 1 -l 1 " + pdf + " " + text).c_str()), 0);
    const std::vector<BYTE> bytes = booktest::ReadFile(text);
    const std::string first(bytes.begin(), bytes.end());
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(profile);
    EXPECT_NE(first.find("Row2"), std::string::npos) << first;
    EXPECT_EQ(first.find("Row3"), std::string::npos) << first;
    EXPECT_EQ(first.find("Right"), std::string::npos) << first;
}

TEST_F(Xlsx, PrintScalingAndTheFirstPageNumberTravel)
{
    CSAppSettings::Get().worksheetCount = 3;
    CSWorkbook* wb = NewBook();
    CSDoc* fit = wb->GetSheet(0);
    fit->SetScaling({0, 2, 100, 2, 3});
    fit->SetFirstPageNumber(5);
    wb->GetSheet(1)->SetScaling({0, 1, 60, 1, 1});
    const std::string path = TempPath("scaling.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    const std::string sheet = PartText(path, u"/xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("fitToWidth=\"2\" fitToHeight=\"3\""), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("useFirstPageNumber=\"1\""), std::string::npos) << sheet;
    EXPECT_TRUE(ValidSml(sheet)) << sheet;
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(path)));
    const auto scaling = [&](int n) {
        const auto s = back->GetSheet(n)->GetScaling();
        return std::to_string(s[1]) + " " + std::to_string(s[2]) + " " + std::to_string(s[3]) + " " + std::to_string(s[4]);
    };
    EXPECT_EQ(scaling(0), "2 100 2 3");
    EXPECT_EQ(back->GetSheet(0)->GetFirstPageNumber(), 5);
    EXPECT_EQ(scaling(1), "1 60 1 1");
    EXPECT_EQ(scaling(2), "0 100 1 1");
    EXPECT_EQ(back->GetSheet(2)->GetFirstPageNumber(), 1);
    Close(back);
    if (!HasOpenpyxl())
        return;
    const std::string out = Python("import openpyxl\n"
                                   "wb = openpyxl.load_workbook('" + path + "')\n"
                                   "a, b = wb.worksheets[0], wb.worksheets[1]\n"
                                   "print(a.sheet_properties.pageSetUpPr.fitToPage, a.page_setup.fitToWidth,"
                                   " a.page_setup.fitToHeight, a.page_setup.useFirstPageNumber, a.page_setup.firstPageNumber,"
                                   " b.page_setup.scale)\n");
    EXPECT_NE(out.find("True 2 3 True 5 60"), std::string::npos) << out;
}

// Pages run down, then across (pageOrder's default, with or without a page set-up) unless the
// sheet says over, then down; a save keeps each sheet's order.
TEST_F(Xlsx, PagesRunInThePageOrderTheSheetGives)
{
    const std::string path = TempPath("page-order.xlsx");
    const std::string data = "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
                             "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>";
    MakePackage(path, {data + "<pageSetup pageOrder=\"overThenDown\"/>", data + "<pageSetup orientation=\"landscape\"/>", data});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    auto orders = [](CSWorkbook& book) {
        std::string out;
        for (int i = 0; i < book.GetSheetCount(); ++i)
            out += book.GetSheet(i)->GetPagesDownFirst() ? "down " : "across ";
        return out;
    };
    EXPECT_EQ(orders(*wb), "across down down ");
    const std::string saved = TempPath("page-order-saved.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(saved)));
    Close(wb);
    EXPECT_NE(PartText(saved, u"/xl/worksheets/sheet1.xml").find("pageOrder=\"overThenDown\""), std::string::npos);
    EXPECT_EQ(PartText(saved, u"/xl/worksheets/sheet2.xml").find("pageOrder"), std::string::npos);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(saved)));
    EXPECT_EQ(orders(*back), "across down down ");
    Close(back);
}

// Print titles from the first line on freeze their lines; titles beside a frozen pane, or
// further down the sheet, repeat as the file gives them and leave the panes the screen's (the
// pane's four rows and two columns repeated in place of three title rows).
TEST_F(Xlsx, PrintTitlesAreTheFilesOwn)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string path = TempPath("titles.xlsx");
    int status = 0;
    const std::string out = Python("import openpyxl\n"
                                   "wb = openpyxl.Workbook()\n"
                                   "s = wb.active\n"
                                   "s['A1'] = 1\n"
                                   "s.print_title_rows = '1:2'\n"
                                   "s.print_title_cols = 'A:B'\n"
                                   "t = wb.create_sheet(\"It's\")\n"
                                   "t.print_title_rows = '1:3'\n"
                                   "t.freeze_panes = 'C5'\n"
                                   "u = wb.create_sheet('U')\n"
                                   "u.print_title_rows = '3:4'\n"
                                   "v = wb.create_sheet('V')\n"
                                   "v.print_title_rows = '1:4'\n"
                                   "v.print_title_cols = 'A:B'\n"
                                   "v.freeze_panes = 'C5'\n"
                                   "wb.save('" + path + "')\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    ASSERT_EQ(wb->GetSheetCount(), 4);
    using Titles = std::optional<std::pair<int, int>>;
    const struct {
        int frozen; // columns * 100 + rows
        Titles columns, rows;
    } expected[] = {{202, std::pair(0, 1), std::pair(0, 1)},
                    {204, std::nullopt, std::pair(0, 2)},
                    {0, std::nullopt, std::pair(2, 3)},
                    {204, std::pair(0, 1), std::pair(0, 3)}};
    for (int i = 0; i < 4; ++i) {
        const CSDoc& s = *wb->GetSheet(i);
        EXPECT_EQ(s.GetFrozenColumns() * 100 + s.GetFrozenRows(), expected[i].frozen) << i;
        EXPECT_EQ(s.GetPrintTitlesFirst(), expected[i].columns) << i;
        EXPECT_EQ(s.GetPrintTitlesSecond(), expected[i].rows) << i;
    }
    // Freezing makes the frozen lines the titles again.
    wb->GetSheet(2)->SetFrozenPanes(0, 1);
    EXPECT_EQ(wb->GetSheet(2)->GetPrintTitlesSecond(), Titles(std::pair(0, 0)));
    wb->GetSheet(2)->SetPrintTitles(std::nullopt, std::pair(2, 3));
    const std::string again = TempPath("titles-again.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(again)));
    Close(wb);
    const std::string book = PartText(again, u"/xl/workbook.xml");
    EXPECT_NE(book.find("<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"1\">'It''s'!$1:$3</definedName>"),
              std::string::npos)
        << book;
    EXPECT_TRUE(ValidSml(book));
    const std::string check = Python("import openpyxl\n"
                                     "wb = openpyxl.load_workbook('" + again + "')\n"
                                     "for s in wb.worksheets:\n"
                                     "    print(s.print_title_cols, s.print_title_rows, s.freeze_panes)\n");
    EXPECT_EQ(check, "$A:$B $1:$2 C3\nNone $1:$3 C5\nNone $3:$4 A2\n$A:$B $1:$4 C5\n");
}

TEST_F(Xlsx, PrintAreasAreThePagesAndTravel)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string path = TempPath("areas.xlsx");
    int status = 0;
    // 2,000 rows of 8 columns, of which the area prints A1:C40 (one page) and the second sheet
    // two areas, whole columns among them.
    const std::string out = Python("import openpyxl\n"
                                   "wb = openpyxl.Workbook()\n"
                                   "s = wb.active\n"
                                   "for r in range(2000):\n"
                                   "    s.append([r * 8 + c for c in range(8)])\n"
                                   "s.print_area = 'A1:C40'\n"
                                   "t = wb.create_sheet('T')\n"
                                   "t['A1'] = 1\n"
                                   "t.print_area = ['B2:D5', 'F:G']\n"
                                   "u = wb.create_sheet('U')\n"
                                   "u['A1'] = 1\n"
                                   "wb.save('" + path + "')\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    ASSERT_EQ(wb->GetSheetCount(), 3);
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
    EXPECT_EQ(areas(0), "0,0,2,39;");
    EXPECT_EQ(areas(1), "1,1,3,4;5,0,6,65535;");
    EXPECT_EQ(areas(2), "");
    EXPECT_EQ(wb->GetSheet(0)->GetAreaPageCount(), 1);
    const std::string again = TempPath("areas-again.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(again)));
    Close(wb);
    const std::string check = Python("import openpyxl\n"
                                     "wb = openpyxl.load_workbook('" + again + "')\n"
                                     "for s in wb.worksheets:\n"
                                     "    print(s.print_area)\n");
    EXPECT_EQ(check, "['$A$1:$C$40']\n['$B$2:$D$5', '$F:$G']\nNone\n");
    EXPECT_NE(PartText(again, u"/xl/workbook.xml")
                  .find("<definedName name=\"_xlnm.Print_Area\" localSheetId=\"1\">'T'!$B$2:$D$5,'T'!$F:$G</definedName>"),
              std::string::npos)
        << PartText(again, u"/xl/workbook.xml");
}

// A page set-up that names no paper is Letter, as the attribute's default says (a sheet without
// one keeps the workbook's paper, as does one whose paper 0 is none: it printed on Letter); the
// header and footer print at the distances pageMargins gives them.
// Margins and the bands' distances are the nearest whole pixels to the file's inches.
TEST_F(Xlsx, MarginsAreTheNearestPixels)
{
    const std::string path = TempPath("margins.xlsx");
    MakePackage(path, {"<sheetData/><pageMargins left=\"0.47\" right=\"0.7\" top=\"0.79\" bottom=\"0.7875\" "
                       "header=\"0.51\" footer=\"0.8\"/>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    const CSDoc* s = wb->GetSheet(0);
    EXPECT_EQ(s->GetMargins(), (std::array<int, 4>{45, 76, 67, 76})) << "45.12, 75.84, 67.2 and 75.6 px";
    EXPECT_EQ(s->GetHeader().offset, 49) << "48.96 px";
    EXPECT_EQ(s->GetFooter().offset, 77) << "76.8 px";
    Close(wb);
}

TEST_F(Xlsx, PaperAndHeaderDistancesAreThePagesSetUp)
{
    const std::string path = TempPath("paper.xlsx");
    MakePackage(path, {"<sheetData/><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.5\" bottom=\"0.75\" "
                       "header=\"0.25\" footer=\"0.5\"/><pageSetup orientation=\"portrait\"/>",
                       "<sheetData/><pageSetup paperSize=\"9\" orientation=\"landscape\"/>",
                       "<sheetData/>", "<sheetData/><pageSetup paperSize=\"0\" orientation=\"portrait\"/>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    constexpr int workbookPaper = 9; // a new sheet's A4
    struct Expect {
        int paper, header, footer;
    } expect[] = {{1, 24, 48}, {9, -1, -1}, {workbookPaper, -1, -1}, {workbookPaper, -1, -1}};
    const CSHeaderFooterData plain;
    for (int i = 0; i < 4; ++i) {
        CSDoc* s = wb->GetSheet(i);
        EXPECT_EQ(s->GetPaperSize(), expect[i].paper) << i;
        EXPECT_EQ(s->GetHeader().offset, expect[i].header < 0 ? plain.offset : expect[i].header) << i;
        EXPECT_EQ(s->GetFooter().offset, expect[i].footer < 0 ? plain.offset : expect[i].footer) << i;
    }
    Close(wb);
}

// An opened workbook saved again keeps its header and footer distances, within the sheet's
// whole-pixel unit (1/96 inch), and the saved distances read back as they were read first.
TEST_F(Xlsx, HeaderAndFooterDistancesSurviveASave)
{
    const std::string path = TempPath("distances.xlsx");
    MakePackage(path, {"<sheetData/><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
                       "header=\"0.5\" footer=\"0.8\"/>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    const std::string saved = TempPath("distances-saved.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(saved)));
    Close(wb);
    const std::string ws = PartText(saved, u"/xl/worksheets/sheet1.xml");
    auto attribute = [&ws](const std::string& name) {
        const std::size_t margins = ws.find("<pageMargins ");
        const std::size_t at = margins == std::string::npos ? margins : ws.find(" " + name + "=\"", margins);
        return at == std::string::npos ? -1.0 : std::atof(ws.c_str() + at + name.size() + 3);
    };
    constexpr double unit = 1 / 96.0;
    EXPECT_NEAR(attribute("header"), 0.5, unit) << ws;
    EXPECT_NEAR(attribute("footer"), 0.8, unit) << ws;
    EXPECT_TRUE(ValidSml(ws));
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(saved)));
    EXPECT_EQ(back->GetSheet(0)->GetHeader().offset, 48);
    EXPECT_EQ(back->GetSheet(0)->GetFooter().offset, 77);
    Close(back);
    if (!HasOpenpyxl())
        return;
    const std::string read = Python("import openpyxl\n"
                                    "m = openpyxl.load_workbook('" + saved + "').active.page_margins\n"
                                    "print(abs(m.header - 0.5) < 1 / 96, abs(m.footer - 0.8) < 1 / 96)\n");
    EXPECT_EQ(read, "True True\n");
}

} // namespace

// What a package asks of the printed page becomes the sheet's own print options: gridlines and
// headings only where printOptions gives them, error values unless pageSetup says blank. Our
// package carries them again, as openpyxl reads it.
TEST_F(Xlsx, PrintedGridlinesHeadingsAndErrorsAreThePackagesAndTravel)
{
    const std::string path = TempPath("print-options.xlsx");
    MakePackage(path, {"<sheetData/><printOptions gridLines=\"1\" headings=\"1\"/>",
                       "<sheetViews><sheetView showGridLines=\"1\" workbookViewId=\"0\"/></sheetViews><sheetData/>",
                       "<sheetData/><pageSetup errors=\"blank\"/>"});
    struct Expect {
        DWORD grid, headings, errors;
    } expect[] = {{1, 1, 1}, {0, 0, 1}, {0, 0, 0}};
    auto check = [&](CSWorkbook& wb, const char* what) {
        for (int i = 0; i < 3; ++i) {
            const SSPrintViewOptions printed = wb.GetSheet(i)->GetPrintOptions();
            EXPECT_EQ(printed.Get(SSOPT_GRID), expect[i].grid) << what << " " << i;
            EXPECT_EQ(printed.Get(SSOPT_COLUMN_HEADINGS), expect[i].headings) << what << " " << i;
            EXPECT_EQ(printed.Get(SSOPT_ROW_HEADINGS), expect[i].headings) << what << " " << i;
            EXPECT_EQ(printed.Get(SSOPT_ERRORS), expect[i].errors) << what << " " << i;
        }
    };
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    check(*wb, "built");
    const std::string ours = TempPath("print-options-ours.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(ours)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(ours)));
    check(*back, "ours");
    Close(back);
    if (HasOpenpyxl()) {
        const std::string out = Python("import openpyxl\n"
                                       "wb = openpyxl.load_workbook('" + ours + "')\n"
                                       "for s in wb.worksheets:\n"
                                       "    print(bool(s.print_options.gridLines), bool(s.print_options.headings), s.page_setup.errors)\n");
        EXPECT_EQ(out, "True True None\nFalse False None\nFalse False blank\n");
    }
}

// A sheet that asks for its cells centred across or down the printed page keeps the request, and
// our package gives it again (it printed at the top left margin, and the save lost it).
TEST_F(Xlsx, PageCentringIsThePackagesAndTravels)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string path = TempPath("centred.xlsx");
    Python("import openpyxl\n"
           "wb = openpyxl.Workbook()\n"
           "for n, (h, v) in enumerate([(False, False), (True, False), (False, True), (True, True)]):\n"
           "    s = wb.active if n == 0 else wb.create_sheet()\n"
           "    s['A1'] = n\n"
           "    s.print_options.horizontalCentered = h\n"
           "    s.print_options.verticalCentered = v\n"
           "wb.save('" + path + "')\n");
    const bool across[] = {false, true, false, true}, down[] = {false, false, true, true};
    auto check = [&](CSWorkbook& wb, const char* what) {
        ASSERT_EQ(wb.GetSheetCount(), 4) << what;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(wb.GetSheet(i)->GetPageCentredAcross(), across[i]) << what << " " << i;
            EXPECT_EQ(wb.GetSheet(i)->GetPageCentredDown(), down[i]) << what << " " << i;
        }
    };
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    check(*wb, "openpyxl");
    const std::string ours = TempPath("centred-ours.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(ours)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(ours)));
    check(*back, "ours");
    Close(back);
    const std::string out = Python("import openpyxl\n"
                                   "for s in openpyxl.load_workbook('" + ours + "').worksheets:\n"
                                   "    print(bool(s.print_options.horizontalCentered), bool(s.print_options.verticalCentered))\n");
    EXPECT_EQ(out, "False False\nTrue False\nFalse True\nTrue True\n");
}

// A blank cell far right of and below the data widens and lengthens what prints only when
// something of it shows: a fill or a border does, a number format, a font, an alignment or a
// protection does not (as LibreOffice prints these workbooks).
TEST_F(Xlsx, FormattedBlanksWidenThePrintOnlyWhenTheyShow)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string path = TempPath("formatted-blanks.xlsx");
    int status = 0;
    const std::string out =
        Python("import openpyxl\n"
               "from openpyxl.styles import Font, Alignment, PatternFill, Border, Side, Protection\n"
               "kinds = [('numfmt', lambda c: setattr(c, 'number_format', '0.00%')),\n"
               "         ('font', lambda c: setattr(c, 'font', Font(name='Arial', bold=True, size=14))),\n"
               "         ('align', lambda c: setattr(c, 'alignment', Alignment(horizontal='center'))),\n"
               "         ('unlocked', lambda c: setattr(c, 'protection', Protection(locked=False))),\n"
               "         ('fill', lambda c: setattr(c, 'fill', PatternFill('solid', fgColor='FFFFFF00'))),\n"
               "         ('border', lambda c: setattr(c, 'border', Border(bottom=Side(style='thin'))))]\n"
               "wb = openpyxl.Workbook()\n"
               "wb.remove(wb.active)\n"
               "for name, apply in kinds:\n"
               "    s = wb.create_sheet(name)\n"
               "    for r in range(1, 11):\n"
               "        for c in range(1, 4):\n"
               "            s.cell(r, c, 'r%dc%d' % (r, c))\n"
               "    apply(s['AD120'])\n"
               "wb.save('" + path + "')\n",
               &status);
    ASSERT_EQ(status, 0) << out;
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    ASSERT_EQ(wb->GetSheetCount(), 6);
    for (int i = 0; i < wb->GetSheetCount(); ++i) {
        CSDoc* s = wb->GetSheet(i);
        const std::u16string name(wb->GetSheetName(i).GetString());
        const bool shows = name == u"fill" || name == u"border";
        int col = 0, row = 0;
        s->GetContentExtent(col, row);
        EXPECT_EQ(col, shows ? 29 : 2) << qvwin::ToUtf8(name);
        EXPECT_EQ(row, shows ? 119 : 9) << qvwin::ToUtf8(name);
        EXPECT_EQ(s->GetAreaPageCount() == 1, !shows) << qvwin::ToUtf8(name) << " prints " << s->GetAreaPageCount();
    }
    Close(wb);
}

// A package cannot ask for pages that print nothing: a sheet with a value at the top and one
// 3,000 rows down prints two pages, not the sixty its extent spans.
TEST_F(Xlsx, PagesThatPrintNothingAreLeftOut)
{
    const std::string path = TempPath("sparse.xlsx");
    MakePackage(path, {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                       "<row r=\"3000\"><c r=\"A3000\"><v>2</v></c></row></sheetData>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    EXPECT_EQ(s.GetPrintOptions().Get(SSOPT_SKIP_BLANK_PAGES), 1u);
    EXPECT_GT(s.GetAreaPageCount(), 10);
    std::vector<DWORD> job;
    ASSERT_EQ(s.PaginateForPrint(job, false), 2);
    EXPECT_EQ(s.GetPrintPageRange(int(job[0] & 0xFFFFFF)).top, 0);
    const CSRange last = s.GetPrintPageRange(int(job[1] & 0xFFFFFF));
    EXPECT_LE(last.top, 2999);
    EXPECT_GE(last.bottom, 2999);
    Close(wb);
}

// A package's frozen pane is its window's: the frozen columns do not repeat on every printed
// page (they took the room of the page's own columns: a sheet with wide frozen columns printed
// one column a page), while freezing them here makes them the print titles again.
TEST_F(Xlsx, AWindowsFrozenPaneDoesNotRepeatOnPages)
{
    const std::string path = TempPath("frozen.xlsx");
    std::string cells = "<sheetData><row r=\"1\">";
    for (char c = 'A'; c <= 'L'; ++c)
        cells += std::string("<c r=\"") + c + "1\"><v>1</v></c>";
    cells += "</row></sheetData>";
    MakePackage(path, {"<sheetViews><sheetView workbookViewId=\"0\"><pane xSplit=\"6\" topLeftCell=\"G1\" "
                       "activePane=\"topRight\" state=\"frozen\"/></sheetView></sheetViews>"
                       "<cols><col min=\"1\" max=\"12\" width=\"14\" customWidth=\"1\"/></cols>" + cells});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc& s = *wb->GetSheet(0);
    EXPECT_EQ(s.GetFrozenColumns(), 6);
    EXPECT_FALSE(s.GetPrintTitlesFirst().has_value());
    CSPageRect page;
    s.GetPrintableRect(page);
    EXPECT_EQ(s.GetPrintableWidth(), page.right - page.left);
    s.SetFrozenPanes(6, 0);
    ASSERT_TRUE(s.GetPrintTitlesFirst().has_value());
    EXPECT_LT(s.GetPrintableWidth(), page.right - page.left);
    Close(wb);
}

// A landscape sheet's margins are the printed page's in the file: they print where it puts them
// (the sheet keeps them as for a portrait page) and are written back as they came.
TEST_F(Xlsx, LandscapeMarginsPrintAndTravelAsTheFileGivesThem)
{
    const std::string path = TempPath("landscape-margins.xlsx"), saved = TempPath("landscape-margins-2.xlsx");
    MakePackage(path, {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
                       "<pageMargins left=\"0.25\" right=\"0.5\" top=\"1.5\" bottom=\"2\" header=\"0.3\" footer=\"0.3\"/>"
                       "<pageSetup paperSize=\"9\" orientation=\"landscape\"/>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSPageRect printed;
    wb->GetSheet(0)->GetPrintableRect(printed);
    int width = 0, height = 0;
    CSDoc::GetPaperPixels(9, width, height);
    EXPECT_EQ(printed.left, 24);
    EXPECT_EQ(printed.top, 144);
    EXPECT_EQ(height - printed.right, 48) << "the landscape page is the paper's height wide";
    EXPECT_EQ(width - printed.bottom, 192);
    ASSERT_TRUE(wb->OnSaveDocument(Path16(saved)));
    Close(wb);
    const std::string sheet = PartText(saved, u"/xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<pageMargins left=\"0.25\" right=\"0.5\" top=\"1.5\" bottom=\"2\""), std::string::npos) << sheet;
}

// A manual row break ends a page of the print area that holds its row, as it does the whole
// sheet's pages: a table under a print area ran on past its break.
TEST_F(Xlsx, ManualBreaksEndThePagesOfPrintAreas)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const struct {
        const char* area; // openpyxl's print_area; empty for none
        const char* pages; // each page's rows, 1-based
    } cases[] = {
        {"", "1-10;11-40;"},
        {"A1:B40", "1-10;11-40;"},
        {"A12:B40", "12-40;"},              // the break lies before the area
        {"A1:B5,A8:B30", "1-5;8-10;11-30;"}, // only the second area holds it
    };
    for (const auto& c : cases) {
        const std::string path = TempPath("area-break.xlsx");
        int status = 0;
        const std::string area = c.area;
        std::string areas = "'" + area + "'";
        if (const size_t comma = area.find(','); comma != std::string::npos)
            areas = "['" + area.substr(0, comma) + "', '" + area.substr(comma + 1) + "']";
        const std::string out = Python("import openpyxl\n"
                                       "from openpyxl.worksheet.pagebreak import Break\n"
                                       "wb = openpyxl.Workbook()\n"
                                       "s = wb.active\n"
                                       "for r in range(1, 41):\n"
                                       "    s.append(['row %d' % r, r])\n"
                                       "s.row_breaks.append(Break(id=10))\n" +
                                           (area.empty() ? std::string() : "s.print_area = " + areas + "\n") +
                                           "wb.save('" + path + "')\n",
                                       &status);
        ASSERT_EQ(status, 0) << out;
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(Path16(path))) << c.area;
        CSDoc* s = wb->GetSheet(0);
        std::string pages;
        for (int page = 1; page <= s->GetAreaPageCount(); ++page) {
            const CSRange r = s->GetPrintPageRange(page);
            pages += std::to_string(r.top + 1) + "-" + std::to_string(r.bottom + 1) + ";";
        }
        EXPECT_EQ(pages, c.pages) << c.area;
        Close(wb);
    }
}
