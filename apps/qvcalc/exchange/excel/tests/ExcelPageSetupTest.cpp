#include "apps/qvcalc/exchange/excel/tests/ExcelTesting.h"

using booktest::BookTest;
using booktest::Shown;
using namespace exceltest;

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
    // Saved, they go back as the sheet's built-in names and come back the same: they were read
    // and not written, and the saved workbook printed its whole sheet without titles.
    const std::string saved = TempPath("print-names-saved.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(saved)));
    Close(wb);
    wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(saved)));
    EXPECT_EQ(areas(0), "0,0,2,39;");
    EXPECT_EQ(areas(1), "");
    EXPECT_EQ(wb->GetSheet(0)->GetPrintTitlesFirst(), std::make_optional(std::make_pair(0, 0)));
    EXPECT_EQ(wb->GetSheet(0)->GetPrintTitlesSecond(), std::make_optional(std::make_pair(0, 1)));
    EXPECT_FALSE(wb->GetSheet(1)->GetPrintTitlesSecond());
    Close(wb);
    if (std::system("/usr/bin/python3 -c 'import xlrd' 2>/dev/null") == 0) {
        const std::string script = TempPath("names.py");
        std::ofstream(script) << "import sys, xlrd\n"
                                 "b = xlrd.open_workbook(sys.argv[1])\n"
                                 "for n in sorted(b.name_obj_list, key=lambda n: n.name):\n"
                                 "    print(n.name, n.scope, n.area2d()[1:] if n.name == 'Print_Area' else '')\n";
        const std::string out = TempPath("names.out");
        const int status = std::system(("/usr/bin/python3 '" + script + "' '" + saved + "' > '" + out + "' 2>&1").c_str());
        std::ifstream in(out);
        const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(status, 0) << said;
        EXPECT_EQ(said, "Print_Area 0 (0, 40, 0, 3)\nPrint_Titles 0 \n");
    }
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

// A sheet's manual page breaks were read and not written: the saved sheet's pages broke where
// they fell (12 pages, not the 14 the breaks made).
TEST_F(Excel, ManualPageBreaksGoBack)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    for (int row = 0; row < 30; ++row)
        Enter(s, 0, row, u"1");
    Enter(s, 5, 0, u"2");
    s.SetRowPageBreak(9, true);
    s.SetRowPageBreak(19, true);
    s.SetColumnPageBreak(2, true);
    const std::string saved = TempPath("page-breaks.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(saved)));
    Close(wb);
    wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(saved)));
    CSDoc& back = *wb->GetSheet(0);
    std::vector<int> rows, columns;
    for (int row = 0; row < 30; ++row)
        if (back.GetRowPageBreak(row))
            rows.push_back(row);
    for (int col = 0; col < 6; ++col)
        if (back.GetColumnPageBreak(col))
            columns.push_back(col);
    EXPECT_EQ(rows, (std::vector<int>{9, 19}));
    EXPECT_EQ(columns, (std::vector<int>{2}));
    Close(wb);
    if (HavePython("xlrd")) {
        EXPECT_EQ(Python("import sys, xlrd\n"
                         "s = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)\n"
                         "print(s.horizontal_page_breaks, s.vertical_page_breaks)\n",
                         saved),
                  "[(10, 0, 255), (20, 0, 255)] [(3, 0, 65535)]\n");
    }
}
