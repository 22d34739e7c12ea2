// An .xls file's links to other workbooks: the workbook has no place for a formula reading
// another workbook (its cell shows the value the file cached), so the file's SUPBOOK of that
// workbook, its EXTERNNAME, XCT and CRN records and each such formula are kept and written back
// while the cell still holds that value: a save lost them all, and the cells became constants.
#include "apps/qvcalc/exchange/excel/tests/ExcelTesting.h"

using namespace exceltest;

namespace {

// The workbook itself (one sheet), then book2.xls with its sheet Data and its cached A1 (42).
std::vector<std::pair<WORD, std::vector<BYTE>>> OutsideGlobals()
{
    Body path;
    path.U16(1).Str16(u"\x01" u"book2.xls").Str16(u"Data");
    return {
        {0x01AE, Body().U16(1).U16(0x0401).b},
        {0x01AE, path.b},
        {0x0023, Body().U16(0).U32(0).Str8(u"Rate").U16(2).U8(0x1C).U8(0x17).b},
        {0x0059, Body().U16(1).U16(0).b},
        {0x005A, Body().U8(0).U8(0).U16(0).U8(1).F64(42).b},
        // 0: the sheet One; 1: Data of book2.xls
        {0x0017, Body().U16(2).U16(0).U16(0).U16(0).U16(1).U16(0).U16(0).b},
    };
}

struct Saved {
    std::vector<std::string> books; // the SUPBOOK, EXTERNNAME, XCT and CRN records after the first
    std::string externSheet;
    std::map<std::pair<int, int>, std::string> formulas; // (row, col) -> tokens with their result
};

Saved Records(const std::string& path)
{
    Saved out;
    const auto streams = booktest::ReadStreams(path, {u"Workbook"});
    if (!streams.count(u"Workbook"))
        return out;
    biff::RecordWalker w(streams.at(u"Workbook"), 0);
    biff::Record rec;
    bool self = true;
    while (w.Next(rec)) {
        const std::string hex = calctest::Hex(std::vector<BYTE>(rec.data.begin(), rec.data.end()));
        if (rec.id == 0x01AE && self)
            self = false;
        else if (rec.id == 0x01AE || rec.id == 0x0023 || rec.id == 0x0059 || rec.id == 0x005A)
            out.books.push_back(hex);
        else if (rec.id == 0x0017)
            out.externSheet = hex;
        else if (rec.id == 0x0006 && rec.data.size() >= 22)
            out.formulas[{rec.data[0] | rec.data[1] << 8, rec.data[2] | rec.data[3] << 8}] = hex.substr(12, 16) + " " + hex.substr(44);
    }
    return out;
}

} // namespace

TEST_F(Excel, FormulasReadingAnotherWorkbookGoBackWithItsLink)
{
    struct Case {
        const char* what;
        const char* edit;      // A1's text typed before the save, or null
        size_t formulas;       // FORMULA records saved (with the one of this workbook's cells)
    } cases[] = {
        {"as read", nullptr, 5},
        {"the first cell typed over", "5", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamBuilder book;
        book.globals = OutsideGlobals();
        book.sheets.push_back({u"One", 0,
                               {// [book2.xls]Data!A1, 42; [book2.xls]Data!A1*2, 84; One!A1+1 (this workbook's)
                                {0x0006, FormulaRecord(0, 0, "3A" "0100" "0000" "0000", 42)},
                                {0x0006, FormulaRecord(1, 0, "3A" "0100" "0000" "0000" "1E0200" "05", 84)},
                                {0x0006, FormulaRecord(2, 0, "3A" "0000" "0000" "0000" "1E0100" "03", 43)},
                                // [book2.xls]Data!B9, cached #REF!
                                {0x0006, Body().Raw(Cell(3, 0, 0)).U8(2).U8(0).U8(0x17).U8(0).U16(0).U16(0xFFFF)
                                             .U16(0).U32(0).U16(7).Raw(calctest::Unhex("3A" "0100" "0800" "0100")).b},
                                // [book2.xls]Data!B10, cached TRUE
                                {0x0006, Body().Raw(Cell(4, 0, 0)).U8(1).U8(0).U8(1).U8(0).U16(0).U16(0xFFFF)
                                             .U16(0).U32(0).U16(7).Raw(calctest::Unhex("3A" "0100" "0900" "0100")).b}}});
        const std::string path = TempPath("outside.xls");
        booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
        CSDoc& s = *wb->GetSheet(0);
        EXPECT_EQ(Number(s, 0, 0), 42);
        EXPECT_EQ(Number(s, 0, 1), 84);
        EXPECT_EQ(FormulaOf(s, 0, 2), "One!$A$1+1");
        if (c.edit)
            s.SetCellText(0, 0, booktest::Path16(c.edit).GetString());
        const std::string saved = TempPath("outside-saved.xls");
        ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(saved)));
        Close(wb);

        const Saved r = Records(saved);
        std::vector<std::string> expected;
        for (size_t i = 1; i + 1 < book.globals.size(); ++i)
            expected.push_back(calctest::Hex(book.globals[i].second));
        EXPECT_EQ(r.books, expected) << "the outside workbook's records as read";
        // Each saved formula reads the EXTERNSHEET entry of that workbook (the one after the
        // workbook's own, which has no add-ins).
        ASSERT_EQ(r.formulas.size(), c.formulas);
        const std::string entry = r.externSheet.substr(4);
        size_t outsideIndex = 99;
        for (size_t i = 0; i * 12 < entry.size(); ++i)
            if (entry.substr(i * 12, 12) == "010000000000")
                outsideIndex = i;
        ASSERT_NE(outsideIndex, 99u) << r.externSheet;
        char xti[8];
        std::snprintf(xti, sizeof xti, "%02X00", unsigned(outsideIndex));
        const std::string a2 = r.formulas.count({1, 0}) ? r.formulas.at({1, 0}) : "";
        EXPECT_EQ(a2, "0000000000005540 3A" + std::string(xti) + "00000000" "1E0200" "05");
        EXPECT_EQ(r.formulas.count({3, 0}) ? r.formulas.at({3, 0}) : "", "020017000000FFFF 3A" + std::string(xti) + "08000100");
        EXPECT_EQ(r.formulas.count({4, 0}) ? r.formulas.at({4, 0}) : "", "010001000000FFFF 3A" + std::string(xti) + "09000100");
        if (!c.edit) {
            EXPECT_EQ(r.formulas.count({0, 0}) ? r.formulas.at({0, 0}) : "",
                      "0000000000004540 3A" + std::string(xti) + "00000000");
        }

        // Opened again: the values stand, and a save of that keeps the link once more.
        wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(saved)));
        EXPECT_EQ(Number(*wb->GetSheet(0), 0, 1), 84);
        const std::string again = TempPath("outside-again.xls");
        ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(again)));
        Close(wb);
        EXPECT_EQ(Records(again).books, expected);
        EXPECT_EQ(Records(again).formulas.size(), c.formulas);
    }
}

// LibreOffice reads the saved file's formulas as references to the other workbook: one alone,
// one with a sheet of this workbook as well, and the cells of a shared one.
TEST_F(Excel, APeerFindsTheOutsideWorkbookInTheSavedFormulas)
{
    if (access("/usr/bin/soffice", X_OK) != 0 || !HavePython("zipfile"))
        GTEST_SKIP() << "LibreOffice is not installed";
    StreamBuilder book;
    book.globals = OutsideGlobals();
    const std::vector<BYTE> shared = Body().U16(2).U16(3).U8(0).U8(0).U8(0).U8(2).U16(7)
                                         .Raw(calctest::Unhex("3A" "0100" "0000" "01C0")).b;
    book.sheets.push_back({u"One", 0,
                           {{0x0006, FormulaRecord(0, 0, "3A" "0100" "0000" "0000" "1E0200" "05", 84)},
                            {0x0006, FormulaRecord(1, 0, "3A" "0100" "0000" "0000" "3A" "0000" "0000" "0100" "03", 42)},
                            {0x0006, FormulaRecord(2, 0, "01" "0200" "0000", 1)},
                            {0x04BC, shared},
                            {0x0006, FormulaRecord(3, 0, "01" "0200" "0000", 2)}}});
    const std::string path = TempPath("outside.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    const std::string saved = TempPath("peer.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(saved)));
    Close(wb);
    const std::string dir = TempPath("lo-out"), profile = TempPath("lo-profile");
    Shell("cd /tmp && /usr/bin/timeout 120 /usr/bin/soffice -env:UserInstallation=file://" + profile +
          " --headless --convert-to xlsx --outdir " + dir + " " + saved + " > /dev/null 2>&1");
    const std::string out = Python(R"(import sys, zipfile, re
z = zipfile.ZipFile(sys.argv[1])
sheet = z.read('xl/worksheets/sheet1.xml').decode()
links = [n for n in z.namelist() if n.startswith('xl/externalLinks/_rels/')]
print(re.findall(r'<f[^>]*>([^<]*)</f>', sheet), [z.read(n).decode().count('book2.xls') for n in links])
)", "'" + dir + "/" + std::filesystem::path(saved).stem().string() + ".xlsx'");
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(profile);
    EXPECT_EQ(out, "['[1]Data!$A$1*2', '[1]Data!$A$1+One!$B$1', '[1]Data!B3', '[1]Data!B4'] [1]\n");
}

namespace {

// book2.xls first, with its sheet Data, then the workbook itself (three sheets): the references
// 0 Data of book2.xls, 1 the sheet Three, 2 the sheets One to Three.
std::vector<std::pair<WORD, std::vector<BYTE>>> BothBooksGlobals()
{
    Body path;
    path.U16(1).Str16(u"\x01" u"book2.xls").Str16(u"Data");
    return {
        {0x01AE, path.b},
        {0x0059, Body().U16(1).U16(0).b},
        {0x005A, Body().U8(0).U8(0).U16(0).U8(1).F64(42).b},
        {0x01AE, Body().U16(3).U16(0x0401).b},
        {0x0017, Body().U16(3).U16(0).U16(0).U16(0).U16(1).U16(2).U16(2).U16(1).U16(0).U16(2).b},
    };
}

// The EXTERNSHEET index of the saved entry {book, first, last}; -1 when there is none.
int EntryIndex(const std::string& externSheet, const char* entry)
{
    const std::string entries = externSheet.substr(4);
    for (size_t i = 0; i * 12 < entries.size(); ++i)
        if (entries.substr(i * 12, 12) == entry)
            return int(i);
    return -1;
}

std::string Index(int n)
{
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X%02X", unsigned(n & 0xFF), unsigned(n >> 8));
    return hex;
}

} // namespace

// A formula reading another workbook and a sheet of its own (its SUPBOOK not the first): the
// kept tokens were refused for naming this workbook's sheet, so the cell came back a constant.
// Its own sheets go back by their names: where the sheet now stands, and a sheet renamed since
// leaves the value alone.
TEST_F(Excel, AFormulaReadingBothWorkbooksKeepsItsOwnSheets)
{
    struct Case {
        const char* what;
        int edit;            // 0 none, 1 the sheet Two deleted, 2 the sheet Three renamed
        const char* three;   // the saved entry of the sheet Three, or null for no formula
        const char* range;   // the saved entry of the sheets One to Three
    } cases[] = {
        {"as read", 0, "000002000200", "000000000200"},
        {"Two deleted: Three is the second sheet", 1, "000001000100", "000000000100"},
        {"Three renamed: the value stands", 2, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamBuilder book;
        book.globals = BothBooksGlobals();
        // A1 [book2.xls]Data!A1+Three!B2 (42 + 8); A2 SUM(One:Three!C1)+[book2.xls]Data!A1 (45)
        book.sheets.push_back({u"One", 0,
                               {{0x0006, FormulaRecord(0, 0, "3A" "0000" "0000" "0000" "3A" "0100" "0100" "0100" "03", 50)},
                                {0x0006, FormulaRecord(1, 0, "3A" "0200" "0000" "0200" "19" "10" "0000" "3A" "0000" "0000" "0000" "03", 45)}}});
        book.sheets.push_back({u"Two", 0, {}});
        book.sheets.push_back({u"Three", 0, {{0x0203, Body().Raw(Cell(1, 1, 0)).F64(8).b}}});
        const std::string path = TempPath("both.xls");
        booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
        EXPECT_EQ(Number(*wb->GetSheet(0), 0, 0), 50);
        if (c.edit == 1)
            wb->DeleteSheet(1);
        if (c.edit == 2)
            wb->RenameSheet(2, u"Other");
        const std::string saved = TempPath("both-saved.xls");
        ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(saved)));
        Close(wb);

        const Saved r = Records(saved);
        const int outside = EntryIndex(r.externSheet, "010000000000");
        if (!c.three) {
            EXPECT_EQ(r.formulas.size(), 0u) << r.externSheet;
            continue;
        }
        ASSERT_GE(outside, 0) << r.externSheet;
        const int three = EntryIndex(r.externSheet, c.three), range = EntryIndex(r.externSheet, c.range);
        ASSERT_GE(three, 0) << r.externSheet;
        ASSERT_GE(range, 0) << r.externSheet;
        EXPECT_EQ(r.formulas.count({0, 0}) ? r.formulas.at({0, 0}) : "",
                  "0000000000004940 3A" + Index(outside) + "00000000" "3A" + Index(three) + "01000100" "03");
        EXPECT_EQ(r.formulas.count({1, 0}) ? r.formulas.at({1, 0}) : "",
                  "0000000000804640 3A" + Index(range) + "00000200" "19100000" "3A" + Index(outside) + "00000000" "03");

        // Opened again and saved: the same formulas.
        wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(saved)));
        const std::string again = TempPath("both-again.xls");
        ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(again)));
        Close(wb);
        const Saved r2 = Records(again);
        EXPECT_EQ(r2.formulas, r.formulas);
        EXPECT_EQ(r2.externSheet, r.externSheet);
    }
}

// A shared formula reading another workbook: its cells after the first hold only the range's
// mark, and were kept as constants. Each goes back as its own formula, the references the range
// gives relative to the cell made the cell's.
TEST_F(Excel, ASharedFormulaReadingAnotherWorkbookGoesBackInEachCell)
{
    StreamBuilder book;
    book.globals = OutsideGlobals();
    // A1:A3 share [book2.xls]Data!B1*2 (B moving with the row: the row offset 0 and the column
    // offset 1, both relative), cached 2, 4, 6; B1 holds its own One!A1+1.
    const std::vector<BYTE> shared = Body().U16(0).U16(2).U8(0).U8(0).U8(0).U8(3).U16(7 + 4)
                                         .Raw(calctest::Unhex("3A" "0100" "0000" "01C0" "1E0200" "05")).b;
    book.sheets.push_back({u"One", 0,
                           {{0x0006, FormulaRecord(0, 0, "01" "0000" "0000", 2)},
                            {0x04BC, shared},
                            {0x0006, FormulaRecord(0, 1, "3A" "0000" "0000" "0000" "1E0100" "03", 3)},
                            {0x0006, FormulaRecord(1, 0, "01" "0000" "0000", 4)},
                            {0x0006, FormulaRecord(2, 0, "01" "0000" "0000", 6)}}});
    const std::string path = TempPath("shared-outside.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(Number(*wb->GetSheet(0), 0, 2), 6);
    const std::string saved = TempPath("shared-outside-saved.xls");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(saved)));
    Close(wb);
    const Saved r = Records(saved);
    const int outside = EntryIndex(r.externSheet, "010000000000");
    ASSERT_GE(outside, 0) << r.externSheet;
    ASSERT_EQ(r.formulas.size(), 4u);
    const char* results[] = {"0000000000000040", "0000000000001040", "0000000000001840"};
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(r.formulas.at({row, 0}),
                  std::string(results[row]) + " 3A" + Index(outside) + Index(row) + "01C0" "1E0200" "05") << "row " << row;
}
