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
#include "apps/qvcalc/model/sheet/CellName.h"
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

TEST_F(Xlsx, RowsReadInBatchesKeepTheirCellsAcrossTheEdges)
{
    // A sheet's rows are read a batch at a time: a shared formula whose master ends one batch and
    // whose followers start the next, rows and cells without their r right after an edge, shared
    // strings throughout, rows past the sheet's last one over an edge, columns before the rows and
    // merges after them.
    const int n = int(CSOOXMLContext::kRowsABatch), rows = 2 * n + 3, past = n + 88;
    const char* texts[] = {"zero", "one", "two"};
    std::string data = "<cols><col min=\"2\" max=\"2\" width=\"30\" customWidth=\"1\"/></cols><sheetData>";
    for (int r = 1; r <= rows; ++r) {
        const std::string row = std::to_string(r), s = std::to_string(r % 3);
        const bool bare = r == n + 1 || r == 2 * n + 1; // no r on the row nor its cells
        data += bare ? "<row>" : "<row r=\"" + row + "\">";
        data += (bare ? "<c>" : "<c r=\"A" + row + "\">") + std::string("<v>") + row + "</v></c>";
        data += (bare ? "<c t=\"s\">" : "<c r=\"B" + row + "\" t=\"s\">") + std::string("<v>") + s + "</v></c>";
        if (r == n)
            data += "<c r=\"C" + row + "\"><f t=\"shared\" ref=\"C" + row + ":C" + std::to_string(n + 3) + "\" si=\"0\">A" + row +
                    "*2</f><v>0</v></c>";
        else if (r > n && r <= n + 3)
            data += (bare ? "<c>" : "<c r=\"C" + row + "\">") + std::string("<f t=\"shared\" si=\"0\"/><v>0</v></c>");
        data += "</row>";
    }
    for (int r = 70001; r < 70001 + past; ++r)
        data += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>1</v></c></row>";
    data += "</sheetData><mergeCells><mergeCell ref=\"E1:F2\"/></mergeCells>";
    const std::string path = TempPath("batches.xlsx");
    {
        pkgzip::PackagePtr p = pkgzip::zip_package(qvwin::FromUtf8(path));
        const std::u16string rel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
        const std::u16string type = u"application/vnd.openxmlformats-officedocument.spreadsheetml.";
        auto* book = p->create_part(u"/xl/workbook.xml", type + u"sheet.main+xml");
        p->relationships().add(book, rel + u"officeDocument");
        auto* sheet = p->create_part(u"/xl/worksheets/sheet1.xml", type + u"worksheet+xml");
        const std::string id = booktest::U8(book->relationships().add(sheet, rel + u"worksheet")->id());
        auto* sst = p->create_part(u"/xl/sharedStrings.xml", type + u"sharedStrings+xml");
        book->relationships().add(sst, rel + u"sharedStrings");
        book->stream()->write("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                              "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"" + id + "\"/></sheets></workbook>");
        std::string strings = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        for (const char* t : texts)
            strings += std::string("<si><t>") + t + "</t></si>";
        sst->stream()->write(strings + "</sst>");
        sheet->stream()->write("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + data +
                               "</worksheet>");
        ASSERT_TRUE(p->commit() & 1);
    }
    CSWorkbook* wb = NewBook();
    Shown().clear();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    // Two cells a row, four formulas and the merge's top left cell.
    EXPECT_EQ(s->GetCellCount(), unsigned(2 * rows + 4 + 1));
    EXPECT_NE(s->FindCell(0, 4), nullptr);
    for (int r = 1; r <= rows; ++r) {
        const CSCell* a = s->FindCell(WORD(r - 1), 0);
        ASSERT_NE(a, nullptr) << r;
        EXPECT_EQ(a->GetValue().GetDouble(), double(r)) << r;
        EXPECT_EQ(Text(*s, 1, r - 1), qvwin::FromUtf8(texts[r % 3])) << r;
    }
    for (int r = n; r <= n + 3; ++r) {
        EXPECT_EQ(Formula(*s, 2, r - 1), u"=A" + qvwin::FromUtf8(std::to_string(r)) + u"*2") << r;
        EXPECT_EQ(Text(*s, 2, r - 1), qvwin::FromUtf8(std::to_string(2 * r))) << r;
    }
    EXPECT_GT(s->GetColumnWidth(1), s->GetColumnWidth(0));
    EXPECT_TRUE(s->IsMergedRegion({4, 0, 5, 1}));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].find(qvwin::FromUtf8(std::to_string(past)) + u" rows were not opened"), std::u16string::npos)
        << qvwin::ToUtf8(Shown()[0]);
    Close(wb);
}

TEST_F(Xlsx, ARowPastTheLastOneWarnsOnlyWhenItCarriesSomething)
{
    // Some writers end a sheet with an empty row at 1048576 holding only its fitted height:
    // leaving it out loses nothing, so opening says nothing; a row with a cell, a height set by
    // hand, hidden or formatted is lost and is reported.
    const struct {
        const char* row;
        size_t messages;
    } cases[] = {
        {"<row r=\"1048576\" ht=\"16.5\"/>", 0},
        {"<row r=\"70000\"/>", 0},
        {"<row r=\"1048576\" ht=\"16.5\" customHeight=\"1\"/>", 1},
        {"<row r=\"1048576\" hidden=\"1\"/>", 1},
        {"<row r=\"1048576\" s=\"0\" customFormat=\"1\"/>", 1},
        {"<row r=\"1048576\"><c r=\"A1048576\"><v>1</v></c></row>", 1},
    };
    int n = 0;
    for (const auto& test : cases) {
        const std::string path = TempPath("past" + std::to_string(++n) + ".xlsx");
        MakePackage(path, {std::string("<sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row>") + test.row +
                           "</sheetData>"});
        CSWorkbook* wb = NewBook();
        Shown().clear();
        ASSERT_TRUE(wb->OnOpenDocument(Path16(path))) << test.row;
        EXPECT_EQ(Text(*wb->GetSheet(0), 0, 0), u"7") << test.row;
        ASSERT_EQ(Shown().size(), test.messages) << test.row;
        if (test.messages) {
            EXPECT_NE(Shown()[0].find(u"1 rows were not opened"), std::u16string::npos) << test.row;
        }
        Close(wb);
    }
}

// Column widths count characters of the widest digit of the styles' first font: the same width
// in characters is wider under a first font of larger digits.
TEST_F(Xlsx, ColumnWidthsCountTheFirstFontsDigits)
{
    const std::string sheet = "<cols><col min=\"1\" max=\"1\" width=\"10\" customWidth=\"1\"/><col min=\"2\" max=\"2\" width=\"10\"/></cols>"
                              "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>";
    const struct {
        const char* face;
        int points;
    } cases[] = {{"Calibri", 11}, {"Arial", 16}, {"Arial", 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.points));
        const std::string path = TempPath(std::string("widths-") + c.face + std::to_string(c.points) + ".xlsx");
        MakePackage(path, {sheet},
                    "<fonts count=\"1\"><font><sz val=\"" + std::to_string(c.points) + "\"/><name val=\"" + c.face +
                        "\"/></font></fonts><cellXfs count=\"1\"><xf fontId=\"0\"/></cellXfs>");
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
        HDC dc = GetDC(nullptr);
        const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(nullptr, dc);
        const double mdw = MeasureExactDigitWidth(dpi, qvwin::FromUtf8(c.face), c.points);
        EXPECT_EQ(wb->GetSheet(0)->GetColumnWidth(0), int(mdw * 10 + 0.5));
        EXPECT_EQ(wb->GetSheet(0)->GetColumnWidth(1), wb->GetSheet(0)->GetColumnWidth(0)) << "a width without customWidth";
        // A1 has no style: it shows in xf 0's font, whose digits the widths count.
        CSFormat shown;
        wb->GetSheet(0)->FindCell(0, 0)->GetDisplayFormat(shown, false);
        EXPECT_TRUE(shown.Record().IsSet(CSCF_FONT));
        EXPECT_EQ(booktest::U8(GetFontNameByIndex(shown.Record().fontIndex)), c.face);
        EXPECT_EQ(shown.Record().size, c.points);
        if (c.points == 16) {
            EXPECT_GT(mdw, MeasureDigitWidth(dpi));
        }
        Close(wb);
    }
}

// The digit widths, at 96 dpi: in whole pixels (the screen's count) the widest digit has its
// fraction cut (Calibri 11's 7.6 px digit counts 7); the columns of both workbook formats count
// it at the font's exact size cut to whole twips (Calibri 11: 111 twips, 7.4 px): a default
// column of 8 characters (59.2, rounded 59) and its 5 pixels of margins and grid line is 64 px.
TEST_F(Xlsx, DigitWidthsCutTheirFraction)
{
    const struct {
        const char16_t* face;
        int points;
        int pixels;
    } cases[] = {{u"Calibri", 11, 7}, {u"Arial", 10, 7}, {u"Calibri", 12, 8}, {u"Arial", 16, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(booktest::U8(c.face) + " " + std::to_string(c.points));
        EXPECT_EQ(MeasureDigitWidth(96, c.face, c.points), c.pixels);
        EXPECT_GT(MeasureExactDigitWidth(96, c.face, c.points), c.pixels - 0.5);
        EXPECT_LT(MeasureExactDigitWidth(96, c.face, c.points), c.pixels + 1);
        const double twips = MeasureExactDigitWidth(96, c.face, c.points) * 15;
        EXPECT_NEAR(twips, std::round(twips), 1e-9) << "a whole number of twips";
    }
    EXPECT_NEAR(MeasureExactDigitWidth(96, u"Calibri", 11), 7.4, 1e-9);
    // A sheet without sheetFormatPr has the same 8-digit base width.
    int n = 0;
    for (const char* sheetXml : {"<sheetFormatPr baseColWidth=\"8\" defaultRowHeight=\"15\"/><sheetData/>",
                                 "<sheetData><row><c t=\"inlineStr\"><is><t>a</t></is></c></row></sheetData>"}) {
        SCOPED_TRACE(sheetXml);
        const std::string path = TempPath("default-width-" + std::to_string(++n) + ".xlsx");
        MakePackage(path, {sheetXml},
                    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts><cellXfs count=\"1\"><xf/></cellXfs>");
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
        HDC dc = GetDC(nullptr);
        const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(nullptr, dc);
        if (dpi == 96) {
            EXPECT_EQ(wb->GetSheet(0)->GetDefaultColumnWidth(), 64);
        }
        Close(wb);
    }
}

// Column widths written and read back keep their pixels, whatever their fraction of a digit.
TEST_F(Xlsx, ColumnWidthsKeepTheirPixelsThroughASave)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    s.SetCellText(0, 0, u"x");
    for (int c = 0; c < 200; ++c)
        s.SetColumnWidth(c, 3 + c * 7 / 3);
    const std::string path = TempPath("widths-back.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(path)));
    for (int c = 0; c < 200; ++c)
        EXPECT_EQ(back->GetSheet(0)->GetColumnWidth(c), 3 + c * 7 / 3) << c;
    Close(back);
}

// Rows without a height of their own take the sheet's default height from sheetFormatPr, set by
// hand or not; a sheet without one has the workbook's.
TEST_F(Xlsx, RowsWithoutAHeightTakeTheSheetsDefault)
{
    const std::string path = TempPath("default-heights.xlsx");
    MakePackage(path, {"<sheetFormatPr defaultRowHeight=\"13\"/><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>",
                       "<sheetFormatPr defaultRowHeight=\"30\" customHeight=\"1\"/><sheetData/>",
                       "<sheetData/>", "<sheetFormatPr defaultRowHeight=\"12.6\"/><sheetData/>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    // 12.6 pt is 16.8 px: the nearest pixel, as a row's own height.
    const WORD expect[] = {17, 40, 20, 17};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(wb->GetSheet(i)->GetDefaultRowHeight(), expect[i]) << i;
        EXPECT_EQ(wb->GetSheet(i)->GetRowHeight(0), expect[i]) << i;
    }
    Close(wb);
}

// A row's stored height holds without customHeight: the writer fitted it to the row's wrapped
// text, and the row prints as tall as it was written. One of the default height makes no
// row record.
TEST_F(Xlsx, StoredRowHeightsHoldWithoutCustomHeight)
{
    const std::string path = TempPath("heights.xlsx");
    MakePackage(path, {"<sheetData><row r=\"1\" ht=\"12.8\"><c r=\"A1\"><v>1</v></c></row>"
                       "<row r=\"2\" ht=\"15\"><c r=\"A2\"><v>2</v></c></row></sheetData>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    ASSERT_EQ(s->GetDefaultRowHeight(), 20);
    EXPECT_EQ(s->GetRowHeight(0), 17) << "12.8 pt, rounded";
    EXPECT_EQ(s->GetRowHeight(1), 20);
    EXPECT_EQ(s->GetRowRecord(1), nullptr);
    Close(wb);
}

// Rows are as tall as the file says: a stored height, set by hand or not, or else the sheet's
// default, whatever text wraps in them; columns are as wide as their characters of the default
// font's digit. A list of long wrapped texts without stored heights printed on several times
// the pages (each row fitted to its text) where other programs print it at the default height.
TEST_F(Xlsx, RowsAndColumnsAreAsTallAndWideAsTheFileSays)
{
    const std::string words = "several words of text that cannot stand on one line of a narrow column";
    struct Case {
        const char* rowHeight;
        bool wrap, customHeight;
        const char *face, *points;
        WORD pixels;
    } cases[] = {
        {"15", true, false, "Calibri", "11", 20},     {"15", false, false, "Calibri", "11", 20},
        {"12.75", true, false, "Arial", "10", 17},    {"12.75", true, true, "Calibri", "11", 17},
        {"12.75", false, false, "Arial", "10", 17},
    };
    constexpr int kRows = 300;
    int n = 0;
    std::vector<int> pages;
    for (const Case& c : cases) {
        std::string rows;
        for (int r = 1; r <= kRows; ++r)
            rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\" s=\"1\" t=\"inlineStr\"><is><t>" +
                    words + "</t></is></c><c r=\"B" + std::to_string(r) + "\"><v>" + std::to_string(r) + "</v></c></row>";
        rows += "<row r=\"" + std::to_string(kRows + 1) + "\" ht=\"30\"><c r=\"A" + std::to_string(kRows + 1) +
                "\"><v>1</v></c></row>";
        const std::string path = TempPath("file-sizes-" + std::to_string(++n) + ".xlsx");
        MakePackage(path,
                    {std::string("<sheetFormatPr baseColWidth=\"8\" defaultRowHeight=\"") + c.rowHeight + "\"" +
                     (c.customHeight ? " customHeight=\"1\"" : "") +
                     "/><cols><col min=\"1\" max=\"1\" width=\"12\" customWidth=\"1\"/></cols><sheetData>" + rows +
                     "</sheetData>"},
                    std::string("<fonts count=\"1\"><font><sz val=\"") + c.points + "\"/><name val=\"" + c.face +
                        "\"/></font></fonts><cellXfs count=\"2\"><xf/><xf applyAlignment=\"1\"><alignment wrapText=\"" +
                        (c.wrap ? "1" : "0") + "\"/></xf></cellXfs>");
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(Path16(path))) << n;
        CSDoc& s = *wb->GetSheet(0);
        EXPECT_EQ(s.GetDefaultRowHeight(), c.pixels) << n;
        for (int r : {0, 1, kRows - 1})
            EXPECT_EQ(s.GetRowHeight(r), c.pixels) << n << " row " << r;
        EXPECT_EQ(s.GetRowHeight(kRows), 40) << n << " a stored height";
        HDC dc = GetDC(nullptr);
        const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(nullptr, dc);
        if (dpi == 96) {
            // Both fonts' digits are 7.4 pixels wide: 12 of them, and 8 with the 5 pixels of
            // margin (LibreOffice prints the columns as wide).
            EXPECT_EQ(s.GetColumnWidth(0), 89) << n;
            EXPECT_EQ(s.GetColumnWidth(1), 64) << n;
        }
        pages.push_back(s.GetAreaPageCount());
        Close(wb);
    }
    // Rows a page: wrapping changes nothing; the taller default takes more pages.
    EXPECT_EQ(pages[0], pages[1]);
    EXPECT_EQ(pages[2], pages[3]);
    EXPECT_EQ(pages[2], pages[4]);
    EXPECT_GT(pages[0], pages[2]);
}

// A hidden row is hidden whether or not it stores a height (and whether or not it names itself),
// and shows again at that height, or at the sheet's.
TEST_F(Xlsx, HiddenRowsAreHiddenWithOrWithoutAHeight)
{
    const std::string path = TempPath("hidden-rows.xlsx");
    MakePackage(path, {"<sheetData><row r=\"1\" hidden=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                       "<row r=\"2\" ht=\"30\" customHeight=\"1\" hidden=\"1\"><c r=\"A2\"><v>2</v></c></row>"
                       "<row hidden=\"1\" outlineLevel=\"1\" collapsed=\"1\"><c><v>3</v></c></row>"
                       "<row><c><v>4</v></c></row></sheetData>"});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    const WORD plain = s->GetDefaultRowHeight();
    struct Expect {
        int row;
        WORD height, restore;
    } expect[] = {{0, 0, plain}, {1, 0, 40}, {2, 0, plain}, {3, plain, 0}};
    for (const Expect& e : expect) {
        EXPECT_EQ(s->GetRowHeight(e.row), e.height) << "row " << e.row;
        if (e.restore) {
            ASSERT_NE(s->GetRowRecord(e.row), nullptr) << "row " << e.row;
            EXPECT_EQ(s->GetRowRecord(e.row)->restoreSize, e.restore) << "row " << e.row;
        }
    }
    Close(wb);
}

TEST_F(Xlsx, RowsPastTheLastRowAreCountedAndTheUserIsTold)
{
    // Rows 65,537 and later cannot be kept; the open says how many were left out (on standard
    // error when headless).
    std::string rows;
    for (int r : {1, 65536, 65537, 70000, 1048576})
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r) +
                "</v></c></row>";
    const std::string path = TempPath("long.xlsx");
    MakePackage(path, {"<sheetData>" + rows + "</sheetData>"});
    CSWorkbook* wb = NewBook();
    Shown().clear();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    EXPECT_EQ(s->GetCellCount(), 2u);
    EXPECT_NE(s->FindCell(65535, 0), nullptr);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].find(u"(65,536); 3 rows were not opened"), std::u16string::npos) << qvwin::ToUtf8(Shown()[0]);
    Close(wb);
    // A sheet within the limit says nothing.
    const std::string fits = TempPath("fits.xlsx");
    MakePackage(fits, {"<sheetData><row r=\"65536\"><c r=\"A65536\"><v>1</v></c></row></sheetData>"});
    CSWorkbook* other = NewBook();
    Shown().clear();
    ASSERT_TRUE(other->OnOpenDocument(Path16(fits)));
    EXPECT_TRUE(Shown().empty());
    Close(other);
}

// Columns past IV cannot be kept either: the open counts the cells with a value or a formula
// that were left out (formatted empty ones are nothing to lose) and says so.
TEST_F(Xlsx, CellsPastTheLastColumnAreCountedAndTheUserIsTold)
{
    struct Case {
        const char* row;
        std::size_t kept;
        const char* told; // nullptr: nothing is said
    } cases[] = {
        {"<c r=\"A1\"><v>1</v></c><c r=\"IV1\"><v>2</v></c><c r=\"IW1\"><v>3</v></c>"
         "<c><f>1+1</f></c><c r=\"XFD1\" t=\"inlineStr\"><is><t>x</t></is></c>",
         2, "(IV); 3 cells were not opened"},
        {"<c r=\"IV1\"><v>2</v></c><c r=\"IW1\" s=\"0\"/><c r=\"XFD1\"/>", 1, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = TempPath("wide" + std::to_string(++n) + ".xlsx");
        MakePackage(path, {std::string("<sheetData><row r=\"1\">") + c.row + "</row></sheetData>"});
        CSWorkbook* wb = NewBook();
        Shown().clear();
        ASSERT_TRUE(wb->OnOpenDocument(Path16(path))) << c.row;
        EXPECT_EQ(wb->GetSheet(0)->GetCellCount(), c.kept) << c.row;
        if (c.told) {
            ASSERT_EQ(Shown().size(), 1u) << c.row;
            EXPECT_NE(Shown()[0].find(qvwin::FromUtf8(c.told)), std::u16string::npos) << qvwin::ToUtf8(Shown()[0]);
        } else {
            EXPECT_TRUE(Shown().empty()) << c.row;
        }
        Close(wb);
    }
}

} // namespace

namespace {

// A number cell's value text reads as a plain decimal does wherever it stands in the text; a
// sign, a hexadecimal and a value past the range read as they always did, and what is no
// number leaves the cell without a value.
TEST_F(Xlsx, CellReferencesPlaceTheirCellsAsWritten)
{
    // A cell's reference is read where the parsed sheet holds it: written out or with a
    // character reference, lower case, absent (the column after the cell before), empty or
    // unreadable (the cell is passed over and the next one without a reference follows the
    // one before it).
    const struct {
        const char* attributes; // of the cell holding the value
        int col, row;           // where it lands; -1: nowhere
    } cases[] = {
        {" r=\"C2\"", 2, 1},
        {" r=\"D&#50;\"", 3, 1},
        {" r=\"e2\"", 4, 1},
        {"", 1, 1},    // after A2
        {" r=\"\"", -1, -1},
        {" r=\"2B\"", -1, -1},
        {" r=\"AB9\"", 27, 8}, // another row's place, as written
    };
    int file = 0;
    for (const auto& test : cases) {
        const std::string path = TempPath("refs" + std::to_string(++file) + ".xlsx");
        MakePackage(path, {std::string("<sheetData><row r=\"2\"><c r=\"A2\"><v>1</v></c><c") + test.attributes +
                           "><v>42</v></c><c><v>5</v></c></row></sheetData>"});
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(Path16(path))) << test.attributes;
        CSDoc* s = wb->GetSheet(0);
        int found = 0;
        for (int row = 0; row < 16; ++row)
            for (int col = 0; col < 40; ++col)
                if (const CSCell* cell = s->FindCell(WORD(row), BYTE(col));
                    cell && cell->GetValue().IsNumber() && cell->GetValue().GetDouble() == 42) {
                    ++found;
                    EXPECT_EQ(col, test.col) << test.attributes;
                    EXPECT_EQ(row, test.row) << test.attributes;
                }
        EXPECT_EQ(found, test.col < 0 ? 0 : 1) << test.attributes;
        // The cell after it, without a reference, takes the next column in its own row.
        const CSCell* after = s->FindCell(1, BYTE(test.col < 0 ? 1 : test.col + 1));
        EXPECT_TRUE(after && after->GetValue().IsNumber() && after->GetValue().GetDouble() == 5) << test.attributes;
        Close(wb);
    }
}

TEST_F(Xlsx, NumberValuesReadWhateverTheirSpelling)
{
    const struct {
        const char* text;
        bool number;
        double value;
    } cases[] = {
        {"941.25", true, 941.25},
        {" 7\t", true, 7},
        {"-0.5", true, -0.5},
        {"+3", true, 3},
        {".5", true, 0.5},
        {"5.", true, 5},
        {"1E3", true, 1000},
        {"0.1", true, 0.1},
        {"12345678901234567890123456789012345", true, 12345678901234567890123456789012345.0},
        {"0x10", true, 16},
        {"1e-400", true, 0},
        {"1e400", false, 0},
        {"inf", false, 0},
        {"nan", false, 0},
        {"12a", false, 0},
        {"1,5", false, 0},
        {"", false, 0},
        // Short decimals read by their digits must round as a full conversion does.
        {"0.30000000000000004", true, 0.30000000000000004},
        {"123456789012345", true, 123456789012345.0},
        {"1234567890123456", true, 1234567890123456.0},
        {"9007199254740993", true, 9007199254740993.0},
        {"3.14159265358979", true, 3.14159265358979},
        {"0.000000000000001", true, 0.000000000000001},
        {"00012.50", true, 12.5},
        {"-123.456", true, -123.456},
        {"-.5", true, -0.5},
        {"8.875e1", true, 88.75},
        {"-", false, 0},
        {"1.2.3", false, 0},
        {".", false, 0},
        {"1-2", false, 0},
    };
    std::string row = "<sheetData><row r=\"1\">";
    for (size_t i = 0; i < std::size(cases); ++i)
        row += "<c r=\"" + booktest::U8(CSCellName(int(i), 0)) + "\"><v>" + cases[i].text + "</v></c>";
    row += "</row></sheetData>";
    const std::string path = TempPath("numbers.xlsx");
    MakePackage(path, {row});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const CSCell* cell = s->FindCell(0, BYTE(i));
        const bool number = cell && cell->GetValue().IsNumber();
        EXPECT_EQ(number, cases[i].number) << cases[i].text;
        if (number && cases[i].number) {
            EXPECT_EQ(cell->GetValue().GetDouble(), cases[i].value) << cases[i].text;
        }
    }
    Close(wb);
}

} // namespace
