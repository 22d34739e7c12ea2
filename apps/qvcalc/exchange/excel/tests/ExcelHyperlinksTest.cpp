// An .xls sheet's hyperlinks: a link to an address or a file becomes the cell's HYPERLINK
// formula, and each link the cells keep goes back into a saved file as the record it was read
// from, byte for byte (they were read and dropped, so a save lost every one).
#include "apps/qvcalc/exchange/excel/tests/ExcelTesting.h"

using namespace exceltest;

namespace {

// The link's head: its cell, the standard link's class id, version 2 and the flags.
Body LinkHead(int row, int col, DWORD flags)
{
    Body b;
    b.U16(unsigned(row)).U16(unsigned(row)).U16(unsigned(col)).U16(unsigned(col));
    b.Raw(calctest::Unhex("D0C9EA79F9BACE118C8200AA004BA90B")).U32(2).U32(flags);
    return b;
}

void Counted(Body& b, std::u16string_view s)
{
    b.U32(unsigned(s.size() + 1));
    for (char16_t c : s)
        b.U16(c);
    b.U16(0);
}

std::vector<BYTE> UrlLink(int row, int col, std::u16string_view url, std::u16string_view shown)
{
    Body b = LinkHead(row, col, 0x17);
    Counted(b, shown);
    b.Raw(calctest::Unhex("E0C9EA79F9BACE118C8200AA004BA90B")).U32(unsigned(2 * (url.size() + 1)));
    for (char16_t c : url)
        b.U16(c);
    return b.U16(0).b;
}

// A file moniker: `up` folders up, then the path in 8-bit characters.
std::vector<BYTE> FileLink(int row, int col, unsigned up, std::string_view path)
{
    Body b = LinkHead(row, col, 0x01);
    b.Raw(calctest::Unhex("0303000000000000C000000000000046")).U16(up).U32(unsigned(path.size() + 1));
    for (char c : path)
        b.U8(BYTE(c));
    b.U8(0).U16(0xFFFF).U16(0xDEAD);
    for (int i = 0; i < 20; ++i)
        b.U8(0);
    return b.U32(0).b;
}

std::vector<BYTE> PlaceLink(int row, int col, std::u16string_view place)
{
    Body b = LinkHead(row, col, 0x1C);
    Counted(b, place);
    Counted(b, place);
    return b.b;
}

std::vector<BYTE> Label(int row, int col, std::u16string_view text)
{
    return Body().Raw(Cell(row, col, 0)).Str16(text).b;
}

// The HLINK records of the saved file's first sheet, in order, as hex.
std::vector<std::string> LinkRecords(const std::string& path)
{
    std::vector<std::string> out;
    const auto streams = booktest::ReadStreams(path, {u"Workbook"});
    if (!streams.count(u"Workbook"))
        return {"<no stream>"};
    const std::vector<BYTE>& stream = streams.at(u"Workbook");
    biff::RecordWalker w(stream, 0);
    biff::Record rec;
    while (w.Next(rec))
        if (rec.id == 0x01B8)
            out.push_back(calctest::Hex(std::vector<BYTE>(rec.data.begin(), rec.data.end())));
    return out;
}

} // namespace

TEST_F(Excel, HyperlinksBecomeLinkFormulasAndGoBackAsTheirRecords)
{
    struct Case {
        const char* what;
        std::vector<std::pair<WORD, std::vector<BYTE>>> cells; // the cell and its link records
        const char* formula;   // A1's formula once opened
        const char* edit;      // A1's text typed before the save, or null
        size_t kept;           // the link records written back as read
        const char* peer;      // xlrd's links of the saved file
    } cases[] = {
        {"an address on a text",
         {{0x0204, Label(0, 0, u"site")}, {0x01B8, UrlLink(0, 0, u"http://example.com/a?b=1", u"site")}},
         "HYPERLINK(\"http://example.com/a?b=1\",\"site\")", nullptr, 1, "[(0, 0, 'url', 'http://example.com/a?b=1', 'site')]"},
        {"a file two folders up",
         {{0x0204, Label(0, 0, u"book")}, {0x01B8, FileLink(0, 0, 2, "x\\book.xls")}},
         "HYPERLINK(\"..\\..\\x\\book.xls\",\"book\")", nullptr, 1, "[(0, 0, 'local file', b'..\\\\..\\\\x\\\\book.xls', None)]"},
        {"a place in the workbook",
         {{0x0204, Label(0, 0, u"there")}, {0x01B8, PlaceLink(0, 0, u"Sheet1!C3")}}, "", nullptr, 1,
         "[(0, 0, 'workbook', None, 'Sheet1!C3')]"},
        {"an address on a number",
         {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(4).b}, {0x01B8, UrlLink(0, 0, u"http://example.com/n", u"n")}}, "", nullptr,
         1, "[(0, 0, 'url', 'http://example.com/n', 'n')]"},
        {"a link whose cell was typed over",
         {{0x0204, Label(0, 0, u"site")}, {0x01B8, UrlLink(0, 0, u"http://example.com/a", u"site")}},
         "HYPERLINK(\"http://example.com/a\",\"site\")", "new", 0, "[]"},
        {"a link cut short", {{0x0204, Label(0, 0, u"site")}, {0x01B8, calctest::Unhex("0000000000000000D0C9EA79")}}, "",
         nullptr, 0, "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamBuilder book;
        book.sheets.push_back({u"Sheet1", 0, c.cells});
        const std::string path = TempPath("links.xls");
        booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
        CSDoc& s = *wb->GetSheet(0);
        EXPECT_EQ(FormulaOf(s, 0, 0), c.formula);
        if (c.edit)
            s.SetCellText(0, 0, booktest::Path16(c.edit).GetString());
        const std::string saved = TempPath("links-saved.xls");
        ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(saved)));
        Close(wb);
        std::vector<std::string> expected;
        for (const auto& [id, body] : c.cells)
            if (id == 0x01B8 && expected.size() < c.kept)
                expected.push_back(calctest::Hex(body));
        EXPECT_EQ(LinkRecords(saved), expected);
        wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(saved)));
        EXPECT_EQ(FormulaOf(*wb->GetSheet(0), 0, 0), c.edit ? "" : c.formula);
        Close(wb);
        if (HavePython("xlrd")) {
            const std::string out = Python(R"(import sys, xlrd
s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
print([(h.frowx, h.fcolx, h.type, h.url_or_path, h.textmark or h.desc) for h in s.hyperlink_list])
)", "'" + saved + "'");
            EXPECT_EQ(out, std::string(c.peer) + "\n");
        }
    }
}
