// What an .xls file says of its names in its own terms goes back into the saved file: a defined
// name of one sheet stays that sheet's, and the hidden names under which the file calls later
// functions ("_xlfn.IFERROR") are written again, so that the formulas calling them still work.
#include "apps/qvcalc/exchange/excel/tests/ExcelTesting.h"

using namespace exceltest;

namespace {

std::vector<BYTE> NameRecord(unsigned options, std::u16string_view text, unsigned sheet, const std::string& tokensHex)
{
    const std::vector<BYTE> tokens = calctest::Unhex(tokensHex);
    Body b;
    b.U16(options).U8(0).U8(unsigned(text.size())).U16(unsigned(tokens.size())).U16(0).U16(sheet).U32(0).U8(0);
    for (char16_t c : text)
        b.U8(c);
    return b.Raw(tokens).b;
}

// Two sheets, One and Two; references 0 and 1 name them.
StreamBuilder TwoSheets(const std::vector<std::vector<BYTE>>& names, const std::string& formulaHex, double cached)
{
    StreamBuilder book;
    book.globals = {
        {0x01AE, Body().U16(2).U16(0x0401).b},
        {0x0017, Body().U16(2).U16(0).U16(0).U16(0).U16(0).U16(1).U16(1).b},
    };
    for (const std::vector<BYTE>& n : names)
        book.globals.emplace_back(0x0018, n);
    book.sheets.push_back({u"One", 0, {{0x0006, FormulaRecord(0, 0, formulaHex, cached)}}});
    book.sheets.push_back({u"Two", 0, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(5).b}}});
    return book;
}

} // namespace

TEST_F(Excel, NamesGoBackWithTheirSheetAndLaterFunctionsWithTheirHiddenNames)
{
    // IFERROR(1/0,7) through the hidden name at the given NAME index.
    auto iferror = [](int index) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02X00", index);
        return std::string("23") + hex + "0000" "1E0100" "1E0000" "06" "1E0700" "4203FF00";
    };
    struct Case {
        const char* what;
        std::vector<std::vector<BYTE>> names;
        std::string formula;
        const char* rename;    // Two renamed before the save, or null
        const char* peer;      // xlrd's (name, scope, hidden) of the saved names
        const char* formulaIs; // A1's formula once saved and opened again
    } cases[] = {
        {"a name of the second sheet and one of the workbook",
         {NameRecord(0, u"Local", 2, "3A" "0100" "0000" "0000"), NameRecord(0, u"Book", 0, "3A" "0000" "0100" "0100")},
         "1E0300", nullptr, "[('Book', -1, 0), ('Local', 1, 0)]", "3"},
        {"its sheet renamed since: the workbook's", {NameRecord(0, u"Local", 2, "3A" "0100" "0000" "0000")}, "1E0300",
         "Other", "[('Local', -1, 0)]", "3"},
        {"a later function its formula calls",
         {NameRecord(0, u"Book", 0, "3A" "0000" "0100" "0100"), NameRecord(0x038B, u"_xlfn.IFERROR", 0, "1C1D")},
         iferror(2), nullptr, "[('Book', -1, 0), ('_xlfn.IFERROR', -1, 1)]", "IFERROR(1/0,7)"},
        {"a later function's name no formula calls", {NameRecord(0x038B, u"_xlfn.IFNA", 0, "1C1D")}, "1E0300", nullptr,
         "[('_xlfn.IFNA', -1, 1)]", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = TempPath("names.xls");
        booktest::WriteStreams(path, {{u"Workbook", TwoSheets(c.names, c.formula, 7).Build()}});
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
        EXPECT_EQ(FormulaOf(*wb->GetSheet(0), 0, 0), c.formulaIs);
        EXPECT_EQ(Number(*wb->GetSheet(0), 0, 0), std::string(c.formulaIs) == "3" ? 3 : 7);
        if (c.rename)
            wb->RenameSheet(1, booktest::Path16(c.rename).GetString());
        const std::string saved = TempPath("names-saved.xls");
        ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(saved)));
        Close(wb);
        wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(saved)));
        EXPECT_EQ(FormulaOf(*wb->GetSheet(0), 0, 0), c.formulaIs);
        EXPECT_EQ(Number(*wb->GetSheet(0), 0, 0), std::string(c.formulaIs) == "3" ? 3 : 7);
        Close(wb);
        if (HavePython("xlrd")) {
            const std::string out = Python(R"(import sys, xlrd
b = xlrd.open_workbook(sys.argv[1])
print(sorted((n.name, n.scope, n.hidden) for n in b.name_obj_list))
)", "'" + saved + "'");
            EXPECT_EQ(out, std::string(c.peer) + "\n");
        }
    }
}
