#include "apps/qvcalc/exchange/excel/tests/ExcelTesting.h"

using booktest::BookTest;
using booktest::Shown;
using namespace exceltest;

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

// A sheet's default row height went back with no DEFAULTROWHEIGHT record: its rows of that
// height make no ROW record, so the saved file's rows took the format's 255 twips and its pages
// held more rows. Each sheet's height goes back, and xlrd reads it.
TEST_F(Excel, ASheetsDefaultRowHeightGoesBack)
{
    StreamBuilder book;
    book.sheets.push_back({u"Given", 0, {{0x0225, Body().U16(0).U16(300).b}, {0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b}}});
    book.sheets.push_back({u"Bare", 0, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b}}});
    const std::string path = TempPath("default-rows-in.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    const std::string saved = TempPath("default-rows-saved.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(saved)));
    Close(wb);
    wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(saved)));
    EXPECT_EQ(wb->GetSheet(0)->GetRowHeight(0), 20);
    EXPECT_EQ(wb->GetSheet(0)->GetRowHeight(5), 20);
    EXPECT_EQ(wb->GetSheet(1)->GetRowHeight(5), 17);
    Close(wb);
    if (HavePython("xlrd")) {
        EXPECT_EQ(Python("import sys, xlrd\n"
                         "b = xlrd.open_workbook(sys.argv[1])\n"
                         "print([b.sheet_by_index(i).default_row_height for i in range(b.nsheets)])\n",
                         saved),
                  "[300, 255]\n");
    }
}

// A row's XF that hides formulas (cell protection) hid the row, and a hidden row at the sheet's
// default height with such an XF (as the save wrote hidden rows) showed again: the row's record
// keeps both in one flag. Whether a row shows is its ROW record's; a save of a hidden row gives
// it no XF of its own.
TEST_F(Excel, WhetherARowShowsIsItsRowRecords)
{
    auto row = [](int index, int options, int xf) {
        return Body().U16(unsigned(index)).U16(0).U16(1).U16(270).U16(0).U16(0).U16(unsigned(options)).U16(unsigned(xf)).b;
    };
    // XF 2 hides formulas (protection bit 1).
    const std::vector<BYTE> hiding = Body().U16(0).U16(0).U16(0x0003).U8(0x20).U8(0).U8(0).U8(0xFC).U16(0).U16(0).U32(0).U16(0x20C0).b;
    const struct {
        const char* what;
        int options, xf;
        int height; // row 1's height read
    } cases[] = {
        {"hidden, no XF", 0x0120, 0, 0},
        {"hidden, custom, an XF hiding formulas", 0x01E0, 2, 0},
        {"hidden, an XF", 0x01A0, 1, 0},
        {"shown, an XF hiding formulas", 0x0180, 2, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StreamBuilder book;
        book.xfs = {hiding};
        book.sheets.push_back({u"Rows", 0, {{0x0225, Body().U16(0).U16(270).b},
                                            {0x0208, row(1, c.options, c.xf)},
                                            {0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b},
                                            {0x0203, Body().Raw(Cell(1, 0, 0)).F64(2).b}}});
        const std::string path = TempPath("hidden-rows.xls");
        booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
        EXPECT_EQ(wb->GetSheet(0)->GetRowHeight(1), c.height);
        const std::string saved = TempPath("hidden-rows-saved.xls");
        ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(saved)));
        Close(wb);
        wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(saved)));
        EXPECT_EQ(wb->GetSheet(0)->GetRowHeight(1), c.height) << "saved";
        EXPECT_EQ(wb->GetSheet(0)->GetRowHeight(0), 18) << "saved";
        Close(wb);
    }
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

// Each of the file's line styles as the line the sheet draws: a hair line (7) is the workbook
// programs' thinnest solid line, which printed dotted.
TEST_F(Excel, LineStylesArriveAsTheLinesTheyDraw)
{
    struct Case {
        int excel;
        int line;
        bool doubled;
    };
    const Case cases[] = {{1, 1, false}, {7, 1, false}, {4, 4, false}, {2, 2, false}, {8, 2, false},
                          {5, 3, false}, {3, 6, false}, {9, 7, false}, {6, 1, true}};
    StreamBuilder book;
    std::vector<std::pair<WORD, std::vector<BYTE>>> records;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The style on every side (left, right, top, bottom nibbles), colour 8.
        const unsigned nibble = unsigned(cases[i].excel);
        book.xfs.push_back(Body().U16(0).U16(0).U16(0x0001).U8(0x20).U8(0).U8(0).U8(0xFC)
                               .U16(nibble | nibble << 4 | nibble << 8 | nibble << 12).U16(8 | 8 << 7).U32(8 | 8 << 7)
                               .U16(0x20C0).b);
        records.emplace_back(0x0203, Body().Raw(Cell(0, int(i), int(i + 2))).F64(1).b);
    }
    book.sheets.push_back({u"One", 0, records});
    const std::string path = TempPath("lines.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        CSCell* cell = wb->GetSheet(0)->FindCell(0, BYTE(i));
        ASSERT_NE(cell, nullptr) << cases[i].excel;
        CSFormat format;
        cell->GetDisplayFormat(format, false);
        for (int side = 0; side < 4; ++side) {
            EXPECT_EQ(format.Record().GetBorderStyle(side), cases[i].line) << "style " << cases[i].excel << " side " << side;
            EXPECT_EQ(format.Record().IsDoubleLine(side), cases[i].doubled) << "style " << cases[i].excel;
        }
    }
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
    // General under a 0.00 column, the column's own format, General in a 0.00 row, the row's.
    const struct {
        int col, row;
        const char* shown;
    } cases[] = {{0, 0, "1"}, {0, 1, "1.00"}, {1, 4, "2"}, {2, 4, "2.00"}};
    auto expectShown = [&](CSDoc& sheet, const char* when) {
        for (const auto& c : cases)
            EXPECT_EQ(Text8(sheet, c.col, c.row), c.shown) << c.col << "," << c.row << " " << when;
    };
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    expectShown(*wb->GetSheet(0), "opened");
    // A save keeps them General: the saved cells' XFs name no number format of their line.
    const std::string saved = TempPath("general-under-line-saved.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(saved)));
    Close(wb);
    wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(saved)));
    expectShown(*wb->GetSheet(0), "saved");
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

// What an .xls gives its cells that the cell model has no place for is named when it opens, a
// line a sheet and kind: text turned by its XF (90 degrees, stacked), an XF's indent, a font
// raised or lowered (the cell's, or a run's over characters that show); and a renamed sheet
// whose footer prints its name. A file without them says nothing.
TEST_F(Excel, WhatTheCellsCannotHoldIsNamedAsLeftOut)
{
    if (!HavePython("xlwt"))
        GTEST_SKIP() << "python3-xlwt is missing";
    const struct {
        const char* what;
        const char* script; // writes sheet ws of book wb
        const char* shown;
    } cases[] = {
        {"turned and stacked text",
         "turned = xlwt.easyxf('align: rotation 90')\nstacked = xlwt.XFStyle(); stacked.alignment.rota = 255\n"
         "ws.write(0, 0, 'DATA SECTION', turned)\nws.write(2, 0, 'Tall', stacked)\nws.write(3, 3, '', turned)\n",
         "Sheet S: text turned by its format (text rotation or stacked letters) in 2 cells (A1:A3) prints across: the "
         "cell formats keep no turn."},
        {"an indent", "ws.write(1, 1, 12, xlwt.easyxf('align: horiz left, indent 2'))\n",
         "Sheet S: text indented from the cell's edge in 1 cell (B2) prints at the edge: the cell formats keep no "
         "indent."},
        {"raised fonts and runs",
         "sup = xlwt.Font(); sup.escapement = xlwt.Font.ESCAPEMENT_SUPERSCRIPT\nst = xlwt.XFStyle(); st.font = sup\n"
         "ws.write(0, 2, 'x', st)\nws.write_rich_text(1, 2, ['m', ('2', sup)])\n"
         "ws.write_rich_text(3, 4, ['a', (' ', sup)])\n",
         "Sheet S: superscript or subscript characters in 2 cells (C1:C2) print in the line at the text's size: the "
         "cells keep one font a cell."},
        {"a renamed sheet's footer", "ws.name = 'n' * 40\nws.write(0, 0, 1)\nws.footer_str = b'&C&A'\n",
         "Sheet nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn: its header or footer prints the sheet's name as \"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn\", which the file gives as "
         "\"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn\" (a name the workbook refuses: too long, taken, or holding a character a "
         "sheet's name may not)."},
        {"a renamed sheet's footer without its name", "ws.name = 'n' * 40\nws.write(0, 0, 1)\nws.footer_str = b'&P'\n", ""},
        {"a kept name's footer", "ws.name = '1 a'\nws.write(0, 0, 1)\nws.footer_str = b'&C&A'\n", ""},
        {"plain cells", "ws.write(0, 0, 'plain')\nws.write(1, 0, 2, xlwt.easyxf('align: horiz right'))\n", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = TempPath("leftout" + std::to_string(++n) + ".xls");
        const std::string out = Python(std::string("import sys, xlwt\nwb = xlwt.Workbook()\nws = wb.add_sheet('S')\n") +
                                           c.script + "wb.save(sys.argv[1])\nprint('ok')\n",
                                       "'" + path + "'");
        ASSERT_EQ(out, "ok\n") << c.what << ": " << out;
        Shown().clear();
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path))) << c.what;
        EXPECT_EQ(Shown().empty() ? "" : booktest::U8(Shown().back()), c.shown) << c.what;
        EXPECT_LE(Shown().size(), 1u) << c.what;
        Close(wb);
    }
}

// The later conditional-format records (CONDFMT12 with its CF12 rules) hold what a cell's
// conditions cannot: each rule is named by its kind over the CONDFMT12's bounds.
TEST_F(Excel, LaterConditionalFormatsAreNamedByKind)
{
    // CONDFMT12: its header (type, flags, a range), one rule, flags, the bounds D2:D9, one range.
    const auto condfmt12 = Body().U16(0x0879).U16(1).U16(1).U16(8).U16(3).U16(3).U16(1).U16(0).U16(1).U16(8).U16(3).U16(3)
                               .U16(1).U16(1).U16(8).U16(3).U16(3).b;
    auto cf12 = [](BYTE type) { return Body().U16(0x087A).U16(0).U32(0).U32(0).U8(type).U8(0).U16(0).U16(0).b; };
    const struct {
        std::vector<BYTE> types;
        const char* shown;
    } cases[] = {
        {{6, 6}, "Sheet S: 2 icon sets over D2:D9 were left out: a cell's conditional format holds conditions with a "
                 "format and draws no icon."},
        {{4}, "Sheet S: 1 data bar over D2:D9 was left out: a cell's conditional format holds conditions with a format "
              "and draws no bar."},
        {{3}, "Sheet S: 1 colour scale over D2:D9 was left out: a cell's conditional format holds conditions with a "
              "format, no shading by value."},
        {{5}, "Sheet S: 1 conditional format by rank, average or uniqueness over D2:D9 was left out: a cell's "
              "conditional format compares the cell's own value, not its place among the others."},
        {{1}, "Sheet S: 1 conditional format of a later record form (CF12) over D2:D9 was left out: their cells print "
              "without these rules."},
    };
    for (const auto& c : cases) {
        StreamBuilder book;
        std::vector<std::pair<WORD, std::vector<BYTE>>> records{{0x0203, Body().Raw(Cell(1, 3, 0)).F64(1).b},
                                                                {0x0879, condfmt12}};
        for (BYTE type : c.types)
            records.emplace_back(0x087A, cf12(type));
        book.sheets.push_back({u"S", 0, records});
        const std::string path = TempPath("cf12.xls");
        booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
        Shown().clear();
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path))) << c.shown;
        ASSERT_EQ(Shown().size(), 1u) << c.shown;
        EXPECT_EQ(booktest::U8(Shown()[0]), c.shown);
        EXPECT_EQ(Number(*wb->GetSheet(0), 3, 1), 1) << "the cells open";
        Close(wb);
    }
}

// A workbook whose first font is not Arial 10 went back with Arial 10 as its first font and as
// the font of its cells that showed in the first one: their text printed smaller, cut at other
// letters, and the default column (counted in the first font's digits) narrower.
TEST_F(Excel, TheFirstFontGoesBackWithItsCells)
{
    StreamBuilder book;
    book.firstFontName = u"Calibri";
    book.firstFontHeight = 220;
    book.sheets.push_back({u"S", 0, {{0x0055, Body().U16(8).b},
                                     {0x007D, Body().U16(1).U16(1).U16(20 * 256).U16(15).U16(0).U16(0).b},
                                     {0x0204, Body().Raw(Cell(0, 0, 0)).Str16(u"text in the first font").b},
                                     {0x0203, Body().Raw(Cell(0, 1, 0)).F64(1).b}}});
    const std::string path = TempPath("first-font.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    auto look = [](CSWorkbook& book) {
        CSDoc& s = *book.GetSheet(0);
        std::string out;
        for (int col = 0; col < 2; ++col) {
            CSFormat shown;
            s.GetBaseFormat(shown);
            s.FindCell(0, BYTE(col))->GetDisplayFormat(shown, false);
            out += booktest::U8(GetFontNameByIndex(shown.Record().fontIndex)) + " " +
                   std::to_string(shown.Record().size) + "; ";
        }
        return out + std::to_string(s.GetDefaultColumnWidth()) + " " + std::to_string(s.GetColumnWidth(1));
    };
    const std::string opened = look(*wb);
    EXPECT_EQ(opened.substr(0, 24), "Calibri 11; Calibri 11; ");
    const std::string saved = TempPath("first-font-saved.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(saved)));
    Close(wb);
    wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(saved)));
    EXPECT_EQ(look(*wb), opened);
    Close(wb);
    if (HavePython("xlrd")) {
        EXPECT_EQ(Python("import sys, xlrd\n"
                         "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                         "f = b.font_list[0]\n"
                         "c = b.font_list[b.xf_list[b.sheet_by_index(0).cell_xf_index(0, 0)].font_index]\n"
                         "print(f.name, f.height, c.name, c.height)\n",
                         saved),
                  "Calibri 220 Calibri 220\n");
    }
}
