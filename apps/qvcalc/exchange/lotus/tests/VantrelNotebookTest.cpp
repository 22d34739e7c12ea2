#include "apps/qvcalc/exchange/lotus/VantrelNotebook.h"
#include "apps/qvcalc/exchange/lotus/LotusFormula.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "support/qvcells/CTX.h"
#include "support/qvcells/NumberFormat.h"
#include "support/qvcells/Parse.h"
#include "apps/qvcalc/model/sheet/CellContainer.h"
#include "platform/com/tests/MemoryCeiling.h"

#include <cstring>

using booktest::BookTest;
using booktest::Bytes;

namespace {

std::string Unparse(std::vector<BYTE> code, std::vector<BYTE> refs, WORD col = 0, WORD row = 0)
{
    CSVantroUnparse u(col, row, code, refs);
    std::u16string text;
    return u.Translate(text) ? booktest::U8(text) : "<refused>";
}

// A notebook built record by record.
struct Notebook {
    Bytes b;
    Notebook& rec(int type, const std::vector<BYTE>& data)
    {
        b.u16(type).u16(int(data.size())).raw(data);
        return *this;
    }
    Notebook& bof(int version) { return rec(0, {BYTE(version), BYTE(version >> 8)}); }
    Notebook& eof() { return rec(1, {}); }
    Notebook& sheet(int number, const std::string& name)
    {
        rec(202, {BYTE(number)});
        std::vector<BYTE> n(name.begin(), name.end());
        n.push_back(0);
        return rec(204, n);
    }
    Notebook& end(int number) { return rec(203, {BYTE(number)}); }
    // A cell record: header (column, sheet, row, format number × 8) and value.
    Notebook& cell(int type, int col, int row, int format, std::vector<BYTE> value)
    {
        std::vector<BYTE> d = {BYTE(col), 0, BYTE(row), BYTE(row >> 8), BYTE(format * 8), BYTE((format * 8) >> 8)};
        d.insert(d.end(), value.begin(), value.end());
        return rec(type, d);
    }
    Notebook& number(int col, int row, double v, int format = 0)
    {
        std::vector<BYTE> raw(8);
        std::memcpy(raw.data(), &v, 8);
        return cell(14, col, row, format, raw);
    }
    Notebook& label(int col, int row, const std::string& text, int format = 0)
    {
        std::vector<BYTE> d(text.begin(), text.end());
        d.push_back(0);
        return cell(15, col, row, format, d);
    }
    Notebook& formula(int col, int row, double cached, std::vector<BYTE> code, std::vector<BYTE> refs)
    {
        std::vector<BYTE> d(8);
        std::memcpy(d.data(), &cached, 8);
        const size_t total = code.size() + refs.size();
        d.insert(d.end(), {0, 0, BYTE(total), BYTE(total >> 8), BYTE(code.size()), BYTE(code.size() >> 8)});
        d.insert(d.end(), code.begin(), code.end());
        d.insert(d.end(), refs.begin(), refs.end());
        return cell(16, col, row, 0, d);
    }
    Notebook& font(int size, int flags, const std::string& face)
    {
        std::vector<BYTE> d = {BYTE(size), BYTE(size >> 8), BYTE(flags), BYTE(flags >> 8)};
        std::vector<BYTE> name(32, 0);
        std::memcpy(name.data(), face.data(), std::min<size_t>(face.size(), 32));
        d.insert(d.end(), name.begin(), name.end());
        return rec(207, d);
    }
};

class VantrelNotebook : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSAppSettings::Get().worksheetCount = 1;
        wb = NewBook();
        wb->OnNewDocument();
    }
    void TearDown() override
    {
        Close(wb);
        BookTest::TearDown();
    }
    bool Read(const Notebook& n, WORD expected = 0x1002)
    {
        CSVantroImpEx imp(u"", *wb);
        const bool ok = imp.ReadRecords(n.b.b, expected);
        status = imp.Status();
        return ok;
    }
    std::string Cell(int sheet, int col, int row)
    {
        CSDoc& s = *wb->GetSheet(sheet);
        CSCell* c = s.FindCell(WORD(row), BYTE(col));
        if (!c)
            return "<none>";
        std::string out = booktest::U8(c->GetValueString(*s.ctx()));
        if (c->GetFormula()) {
            cells::CLCTXSwitch sw(*s.ctx(), cells::invariant_LCTX);
            out += "{" + booktest::U8(c->GetFormula()->PrintText(*s.ctx())) + "}";
        }
        return out;
    }
    CSFormat Format(int col, int row)
    {
        CSFormat f;
        if (CSCell* c = wb->GetSheet(0)->FindCell(WORD(row), BYTE(col)))
            c->GetDisplayFormat(f, false);
        return f;
    }
    CSWorkbook* wb = nullptr;
    DWORD status = 0;
};

} // namespace

TEST(VantrelFormula, UnparsesNotebookCode)
{
    const struct {
        std::vector<BYTE> code, refs;
        WORD col, row;
        const char* text;
    } cases[] = {
        {{0x01, 0x03}, {0x00, 0x00, 0x02, 0x00, 0x05, 0xE0}, 0, 0, "C6"},      // both offsets
        {{0x01, 0x03}, {0x00, 0x00, 0x02, 0x00, 0x05, 0x80}, 0, 0, "$C$6"},    // both absolute
        {{0x01, 0x03}, {0x00, 0x00, 0xFF, 0x00, 0xFF, 0xFF}, 3, 3, "C3"},      // offsets -1, -1
        {{0x01, 0x03}, {0x00, 0x00, 0xFF, 0x00, 0x00, 0xC0}, 0, 0, "IV$1"},    // columns count modulo 256
        {{0x02, 0x03},
         {0x00, 0x10, 0x00, 0x00, 0x00, 0x80, 0x01, 0x00, 0x03, 0xE0},
         0, 0, "$A$1..B4"},                                                   // corners apart
        {{0x01, 0x05, 0x02, 0x00, 0x0E, 0x03}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x80}, 0, 0, "$A$1=2"},
        {{0x35, 0x03}, {}, 0, 0, "RAND()"},
        {{0x05, 0xFF, 0xFF, 0x03}, {}, 0, 0, "65535"},
        {{0x01, 0x02, 0x50, 0x02, 0x03},
         {0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x10, 0x01, 0x00, 0x00, 0x80, 0x01, 0x00, 0x01, 0x80},
         0, 0, "SUM($A$1,$B$1..$B$2)"},                                         // one area, in code order
        {{0x02, 0x03}, {0x00, 0x00, 0x02, 0x00, 0x05, 0x80}, 0, 0, "<refused>"}, // a cell entry for a range
        {{0x01, 0x01, 0x09, 0x03}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x80}, 0, 0, "<refused>"}, // area used up
        {{0x05, 0x01, 0x00, 0xF0, 0x03}, {}, 0, 0, "<refused>"},                 // unknown opcode
    };
    for (const auto& c : cases)
        EXPECT_EQ(Unparse(c.code, c.refs, c.col, c.row), c.text) << c.text;
}

TEST(VantrelFormula, VersionsComeFromTheExtension)
{
    EXPECT_EQ(CSVantroImpEx::VersionOfName(u"/tmp/a.wb1"), 0x1001);
    EXPECT_EQ(CSVantroImpEx::VersionOfName(u"NAME.WB2  "), 0x1002);
    EXPECT_EQ(CSVantroImpEx::VersionOfName(u"b.wb3"), 0x1007);
    EXPECT_EQ(CSVantroImpEx::VersionOfName(u"b.wk1"), CSVantroImpEx::kUnknownVersion);
    EXPECT_EQ(CSVantroImpEx::VersionOfName(u"b"), CSVantroImpEx::kUnknownVersion);
}

TEST_F(VantrelNotebook, BofVersionMustMatchTheName)
{
    const struct {
        int version;
        WORD expected;
        bool read;
    } cases[] = {{0x1001, 0x1002, true}, {0x1003, 0x1001, true}, {0x1007, 0x1002, false},
                 {0x1004, 0x1001, false}, {0x1007, 0x1007, true}, {0x0404, 0x1001, false}};
    for (const auto& c : cases) {
        Notebook n;
        n.bof(c.version).eof();
        EXPECT_EQ(Read(n, c.expected), c.read) << std::hex << c.version;
    }
    Notebook wrongLength;
    wrongLength.rec(0, {0x02, 0x10, 0x00}).eof();
    EXPECT_FALSE(Read(wrongLength));
    EXPECT_FALSE(Read(Notebook{}));
}

TEST_F(VantrelNotebook, SheetsWithCellsAreReadUnderTheirNames)
{
    Notebook n;
    n.bof(0x1002);
    n.sheet(0, "Alpha").number(0, 0, 1.5).end(0);
    n.sheet(1, "Beta").end(1); // no cells: not read
    n.sheet(2, "Gamma").number(1, 2, 7).end(2);
    n.sheet(20, "Far").number(0, 0, 9).end(20); // past the sheets read
    n.eof();
    ASSERT_TRUE(Read(n));
    EXPECT_EQ(booktest::U8(Names(*wb)), "Alpha,Sheet2,Gamma");
    EXPECT_EQ(Cell(0, 0, 0), "1.5");
    EXPECT_EQ(Cell(2, 1, 2), "7");
    EXPECT_EQ(Cell(1, 0, 0), "<none>");
}

TEST_F(VantrelNotebook, CellsFormatsAndSizes)
{
    Notebook n;
    n.bof(0x1002);
    n.font(10, 0, "Arial").font(14, 1 | 2, "Courier New");
    // Format 1: fixed with 2 decimals, right, font 2, red text; format 2: date, centred, fill.
    n.rec(206, {0x12, 0x03, 0x00, 0x40, 2, 0x01, 0, 0, 0, 0, 0, 0});
    n.rec(206, {0x05, 0x02, 0x04, 0x31, 1, 0x00, 0, 0, 0, 0, 0, 0});
    n.sheet(0, "S");
    n.number(0, 0, 3.14159, 1);
    n.number(0, 1, 1, 0);                                  // no format
    n.label(1, 0, "^Total");
    n.label(1, 1, "'left", 1);                             // the prefix wins over the format
    n.cell(13, 2, 0, 0, {0xFE, 0xFF});                     // -2
    n.cell(12, 2, 1, 2, {});                               // a blank with its format
    n.formula(3, 0, 12.5, {0x01, 0x05, 0x02, 0x00, 0x0B, 0x03}, {0x00, 0x00, 0xFD, 0x00, 0x00, 0xE0});
    n.formula(3, 1, 12.5, {0x05, 0x01, 0x00, 0xF0, 0x03}, {}); // untranslatable: the cached result
    n.formula(3, 2, 1, {0x01, 0x03}, {0x00, 0x00});        // sizes past the record
    n.cell(51, 3, 0, 0, {0x00, 'x', 0});                   // a formula's text result
    n.cell(51, 4, 0, 0, {0x00, 'y', 0});
    n.rec(216, {1, 0, 0x40, 0x86});                        // 1600 twips, bit 15 ignored
    n.rec(214, {2, 0, 0x2C, 0x01});                        // 300 twips
    n.rec(261, {5, 0, 7, 0, 0xE0, 0x01});                  // 480 twips for rows 6-8
    n.rec(99, {1, 2, 3});                                  // unknown: read past
    n.end(0).eof();
    ASSERT_TRUE(Read(n));
    EXPECT_EQ(Cell(0, 0, 0), "3.14");
    EXPECT_EQ(Cell(0, 0, 1), "1");
    EXPECT_EQ(Cell(0, 1, 0), "Total");
    EXPECT_EQ(Cell(0, 1, 1), "left");
    EXPECT_EQ(Cell(0, 2, 0), "-2");
    EXPECT_TRUE(Cell(0, 3, 0).ends_with("{A1*2}")) << Cell(0, 3, 0);
    EXPECT_EQ(Cell(0, 3, 1), "12.5");
    EXPECT_EQ(Cell(0, 3, 2), "1");
    EXPECT_EQ(Cell(0, 4, 0), "y");

    const CSFormat f1 = Format(0, 0);
    EXPECT_EQ(f1.Engine().GetNFType(), NFT_FIXED);
    EXPECT_EQ(f1.Engine().GetNFPrecision(), 2);
    EXPECT_EQ(f1.Record().GetHAlign(), 2);
    EXPECT_TRUE(f1.Record().IsBold());
    EXPECT_EQ(f1.Record().size, 14);
    EXPECT_EQ(booktest::U8(GetFontNameByIndex(f1.Record().fontIndex)), "Courier New");
    EXPECT_EQ(f1.Record().GetTextColor(), NearestAppPaletteIndex(RGB(0xFF, 0, 0)));
    EXPECT_FALSE(f1.Record().IsSet(CSCF_BACKGROUND));
    EXPECT_EQ(f1.Record().GetBorderStyle(0), 1);
    EXPECT_EQ(Format(0, 1).Record().IsSet(CSCF_TEXTCOLOR), false);
    EXPECT_EQ(Format(1, 0).Record().GetHAlign(), 1);
    EXPECT_EQ(Format(1, 1).Record().GetHAlign(), 0);
    const CSFormat f2 = Format(2, 1);
    EXPECT_EQ(f2.Engine().GetNFType(), NFT_DATE);
    EXPECT_EQ(f2.Record().GetHAlign(), 1);
    EXPECT_FALSE(f2.Record().IsBold());
    EXPECT_EQ(f2.Record().background, NearestAppPaletteIndex(RGB(0xFF, 0, 0)));

    CSDoc& s = *wb->GetSheet(0);
    EXPECT_EQ(s.GetColumnWidth(1), 107);
    EXPECT_EQ(s.GetRowHeight(2), 20);
    EXPECT_EQ(s.GetRowHeight(6), 32);
}

TEST_F(VantrelNotebook, PasswordRefusesTheNotebook)
{
    Notebook n;
    n.bof(0x1001).rec(76, {1, 0}).sheet(0, "S").number(0, 0, 1).end(0).eof();
    EXPECT_FALSE(Read(n, 0x1001));
    EXPECT_TRUE(status & CSVantroImpEx::kPasswordProtected);
    EXPECT_EQ(Cell(0, 0, 0), "<none>");
    Notebook open;
    open.bof(0x1001).rec(76, {0, 0}).sheet(0, "S").number(0, 0, 1).end(0).eof();
    EXPECT_TRUE(Read(open, 0x1001));
    EXPECT_EQ(status, 0u);
}

// Cut-off records, short entries and counts past the data end the read cleanly.
TEST_F(VantrelNotebook, DamagedRecordsAreBounded)
{
    Notebook n;
    n.bof(0x1002).rec(206, {0x12}).rec(207, {9}).rec(232, {1, 2, 3});
    n.sheet(0, "S").number(0, 0, 2, 1).cell(14, 1, 0, 0, {1, 2}).cell(15, 2, 0, 0, {}).cell(13, 3, 0, 40, {5, 0});
    n.rec(214, {1}).rec(261, {9, 0, 2, 0, 1, 1}); // short; last row before the first
    Bytes cut = n.b;
    cut.u16(14).u16(200).u8(0); // a record longer than the file
    ASSERT_TRUE(Read(Notebook{cut}));
    EXPECT_EQ(Cell(0, 0, 0), "2.00");
    EXPECT_EQ(Cell(0, 3, 0), "5"); // format 5 does not exist: none applied
    EXPECT_FALSE(Format(3, 0).Record().IsSet(CSCF_TEXTCOLOR));
}

TEST_F(VantrelNotebook, OpensPlainAndCompoundFiles)
{
    Notebook n;
    n.bof(0x1002).sheet(0, "Plain").label(0, 0, "'hello").end(0).eof();
    const std::string plain = TempPath("PLAIN.WB2");
    booktest::WriteFile(plain, n.b.b);
    ASSERT_TRUE(OpenVantrelNotebook(*wb, qvwin::FromUtf8(plain)));
    EXPECT_EQ(Cell(0, 0, 0), "hello");
    EXPECT_EQ(booktest::U8(Names(*wb)), "Plain");

    // A later generation keeps the records in a stream of a compound file.
    Notebook later;
    later.bof(0x1007).sheet(0, "Later").number(0, 0, 4).end(0).eof();
    const std::string wb3 = TempPath("later.wb3");
    booktest::WriteStreams(wb3, {{u"Tarvelquiston_MAIN", later.b.b}});
    CSWorkbook* other = NewBook();
    other->OnNewDocument();
    EXPECT_TRUE(OpenVantrelNotebook(*other, qvwin::FromUtf8(wb3)));
    EXPECT_EQ(booktest::U8(Names(*other)), "Later");
    Close(other);

    // The records as a plain file under a later name, and a compound file without the stream.
    const std::string flat = TempPath("flat.wb3");
    booktest::WriteFile(flat, later.b.b);
    const std::string empty = TempPath("empty.wb3");
    booktest::WriteStreams(empty, {{u"Other", later.b.b}});
    bool locked = true;
    for (const std::string& path : {flat, empty, TempPath("missing.wb1")}) {
        CSWorkbook* book = NewBook();
        book->OnNewDocument();
        EXPECT_FALSE(OpenVantrelNotebook(*book, qvwin::FromUtf8(path), &locked)) << path;
        EXPECT_FALSE(locked);
        Close(book);
    }
}

// A compound notebook whose stream's directory entry claims 200 MB of a small file is refused,
// taking the memory of what the file holds (the claim was allocated first).
TEST_F(VantrelNotebook, AStreamClaimingMoreThanTheFileHoldsIsRefusedWithoutItsClaim)
{
    Notebook n;
    n.bof(0x1007).sheet(0, "Later");
    for (int row = 0; row < 400; ++row)
        n.number(0, row, row);
    n.end(0).eof();
    ASSERT_GT(n.b.b.size(), 4096u) << "the stream is in regular sectors";
    const std::string path = TempPath("claims.wb3");
    booktest::WriteStreams(path, {{u"Tarvelquiston_MAIN", n.b.b}});
    booktest::StateStreamSize(path, u"Tarvelquiston_MAIN", 200u << 20);
    CSWorkbook* book = NewBook();
    book->OnNewDocument();
    {
        qvtest::MemoryCeiling ceiling(size_t(128) << 20);
        bool opened = true;
        try {
            opened = OpenVantrelNotebook(*book, qvwin::FromUtf8(path));
        } catch (...) {
            ADD_FAILURE() << "the open ran out of memory";
        }
        EXPECT_FALSE(opened);
    }
    Close(book);
}

TEST(VantrelFormula, ReparsesIntoNotebookCode)
{
    auto code = [](const char16_t* text, WORD col, WORD row) {
        CSCellContainer s;
        CCFormula* f = ParseFormula(*s.ctx(), text);
        std::vector<BYTE> out;
        CSVantroReparse reparse(col, row, 2.5);
        const bool ok = f && reparse.Translate(f, out);
        delete f;
        return ok ? out : std::vector<BYTE>{};
    };
    // Cached result, 0, sizes, code, entries: C6 from A1 relative, then absolute.
    std::vector<BYTE> c6 = code(u"C6", 0, 0);
    ASSERT_EQ(c6.size(), 14u + 2 + 6);
    EXPECT_EQ(std::vector<BYTE>(c6.begin() + 8, c6.end()),
              (std::vector<BYTE>{0, 0, 8, 0, 2, 0, 0x01, 0x03, 0x00, 0x00, 0x02, 0x00, 0x05, 0xE0}));
    std::vector<BYTE> abs = code(u"$C$6", 0, 0);
    EXPECT_EQ(std::vector<BYTE>(abs.end() - 6, abs.end()), (std::vector<BYTE>{0x00, 0x00, 0x02, 0x00, 0x05, 0x80}));
    double cached;
    std::memcpy(&cached, c6.data(), 8);
    EXPECT_EQ(cached, 2.5);
    // What the un-parser reads back, at another cell.
    for (const char16_t* text : {u"SUM($A$1..B4,C3)*2", u"IF(A1>1,\"big\",\"small\")", u"$B2+C$3-IV1"}) {
        std::vector<BYTE> d = code(text, 3, 5);
        ASSERT_FALSE(d.empty()) << booktest::U8(text);
        const size_t total = d[10] | (d[11] << 8), size = d[12] | (d[13] << 8);
        ASSERT_EQ(d.size(), 14 + total);
        CSVantroUnparse u(3, 5, std::span(d).subspan(14, size), std::span(d).subspan(14 + size));
        std::u16string back;
        ASSERT_TRUE(u.Translate(back));
        EXPECT_EQ(back, text);
    }
    EXPECT_TRUE(code(u"A9000", 0, 0).empty()); // a relative row too far for 13 bits
}

namespace {

std::vector<std::pair<int, std::vector<BYTE>>> Records(const std::vector<BYTE>& file)
{
    std::vector<std::pair<int, std::vector<BYTE>>> out;
    for (size_t at = 0; at + 4 <= file.size();) {
        const size_t length = file[at + 2] | (file[at + 3] << 8);
        out.emplace_back(file[at] | (file[at + 1] << 8),
                         std::vector<BYTE>(file.begin() + long(at + 4), file.begin() + long(at + 4 + length)));
        at += 4 + length;
    }
    return out;
}

size_t Count(const std::vector<std::pair<int, std::vector<BYTE>>>& records, int type)
{
    return size_t(std::count_if(records.begin(), records.end(), [&](const auto& r) { return r.first == type; }));
}

} // namespace

TEST_F(VantrelNotebook, WritesAndReadsBackEverySheet)
{
    wb->InitSheets(3);
    CSDoc& a = *wb->GetSheet(0);
    wb->RenameSheet(0, u"A twenty char name!!");
    Enter(a, 0, 0, u"1.5");
    Enter(a, 0, 1, u"=A1*2+$A$1");
    Enter(a, 1, 0, u"label");
    Enter(a, 1, 1, u"=SUM(A1..A2)");
    Enter(a, 2, 0, u"7");
    a.CSViewTable::SetColumnWidth(1, 120);
    a.CSViewTable::SetRowHeight(1, 30);
    a.CSViewTable::SetRowHeight(40, 25); // past the last cell
    CSFormat centred;
    centred.Record().SetHAlign(1);
    a.GetOrCreateCell(0, 1)->ApplyFormat(*a.ctx(), centred);
    CSDoc& c = *wb->GetSheet(2);
    wb->RenameSheet(2, u"Third");
    Enter(c, 0, 0, u"3");
    ASSERT_EQ(wb->PeekSheet(1), nullptr);

    CSVantroImpEx writer(u"", *wb);
    const std::vector<BYTE> file = writer.WriteNotebook(0x1002);
    const auto records = Records(file);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front().first, 0);
    EXPECT_EQ(records.back().first, 1);
    EXPECT_EQ(Count(records, 202), 2u);
    ASSERT_EQ(Count(records, 407), 2u);
    const auto first407 = std::find_if(records.begin(), records.end(), [](const auto& r) { return r.first == 407; });
    EXPECT_EQ(first407->second[0], 2); // the last sheet first
    const auto name = std::find_if(records.begin(), records.end(), [](const auto& r) { return r.first == 204; });
    ASSERT_EQ(name->second.size(), 16u);
    EXPECT_EQ(std::string(name->second.begin(), name->second.end() - 1), "A twenty char n");
    EXPECT_EQ(Count(records, 216), 1u); // only the column off the default
    // Cells of one look share an entry; the centred label gets its own.
    auto formatOf = [&](int sheet, int col, int row) {
        for (const auto& [type, d] : records)
            if ((type == 14 || type == 15 || type == 16) && d[0] == col && d[1] == sheet && d[2] == row)
                return (d[4] | (d[5] << 8)) / 8;
        return -1;
    };
    EXPECT_GE(formatOf(0, 0, 0), 1);
    EXPECT_EQ(formatOf(0, 0, 0), formatOf(0, 2, 0));
    EXPECT_NE(formatOf(0, 1, 0), formatOf(0, 0, 0));
    EXPECT_EQ(Count(records, 206), size_t(std::max({formatOf(0, 0, 0), formatOf(0, 1, 0), formatOf(0, 0, 1),
                                                     formatOf(0, 1, 1), formatOf(2, 0, 0)})));

    CSWorkbook* back = NewBook();
    back->OnNewDocument();
    CSVantroImpEx reader(u"", *back);
    ASSERT_TRUE(reader.ReadRecords(file, 0x1002));
    std::swap(wb, back);
    EXPECT_EQ(booktest::U8(Names(*wb)), "A twenty char n,Sheet2,Third");
    EXPECT_EQ(Cell(0, 0, 0), "1.5");
    EXPECT_EQ(Cell(0, 0, 1), "4.5{A1*2+$A$1}");
    EXPECT_EQ(Cell(0, 1, 0), "label");
    EXPECT_EQ(Format(1, 0).Record().GetHAlign(), 1);
    EXPECT_EQ(Cell(0, 1, 1), "6{SUM(A1..A2)}");
    EXPECT_EQ(Cell(2, 0, 0), "3");
    EXPECT_EQ(wb->GetSheet(0)->GetColumnWidth(1), 120);
    EXPECT_EQ(wb->GetSheet(0)->GetRowHeight(1), 30);
    EXPECT_EQ(wb->GetSheet(0)->GetRowHeight(40), 25);
    std::swap(wb, back);
    Close(back);
}

TEST_F(VantrelNotebook, SavesOnlyOlderGenerations)
{
    Enter(*wb->GetSheet(0), 0, 0, u"1");
    const std::string wb3 = TempPath("name.wb3");
    booktest::WriteFile(wb3, {'o', 'l', 'd'});
    EXPECT_FALSE(SaveVantrelNotebook(*wb, qvwin::FromUtf8(wb3)));
    EXPECT_EQ(booktest::ReadFile(wb3), (std::vector<BYTE>{'o', 'l', 'd'}));
    const std::string upper = TempPath("NAME.WB1");
    ASSERT_TRUE(SaveVantrelNotebook(*wb, qvwin::FromUtf8(upper)));
    const std::vector<BYTE> bytes = booktest::ReadFile(upper);
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ(bytes[4] | (bytes[5] << 8), 0x1001);
    CSWorkbook* back = NewBook();
    back->OnNewDocument();
    EXPECT_TRUE(OpenVantrelNotebook(*back, qvwin::FromUtf8(upper)));
    Close(back);
}

TEST(VantrelFormula, NearestTableColour)
{
    EXPECT_EQ(CSVantroImpEx::NearestTableColour(RGB(0xFF, 0xFF, 0xFF)), 0);
    EXPECT_EQ(CSVantroImpEx::NearestTableColour(RGB(0xF0, 0x10, 0x10)), 4);
    EXPECT_EQ(CSVantroImpEx::NearestTableColour(RGB(0x40, 0x40, 0x40)), 2); // 2 and 3 tie: the first
    EXPECT_EQ(CSVantroImpEx::NearestTableColour(RGB(0x00, 0x00, 0x81)), 13);
}

// Equal display formats share an entry; a text colour alone makes a new one.
TEST_F(VantrelNotebook, FormatEntriesAreShared)
{
    CSDoc& s = *wb->GetSheet(0);
    for (int row = 0; row < 3; ++row)
        Enter(s, 0, row, u"5");
    CSFormat red;
    red.Record().SetTextColor(NearestAppPaletteIndex(RGB(0xFF, 0, 0)));
    s.GetOrCreateCell(2, 0)->ApplyFormat(*s.ctx(), red);
    CSVantroImpEx writer(u"", *wb);
    const auto records = Records(writer.WriteNotebook(0x1001));
    std::vector<int> numbers;
    for (const auto& [type, d] : records)
        if (type == 14)
            numbers.push_back((d[4] | (d[5] << 8)) / 8);
    ASSERT_EQ(numbers.size(), 3u); // rows written last first
    EXPECT_EQ(numbers[1], numbers[2]);
    EXPECT_NE(numbers[0], numbers[1]);
    EXPECT_EQ(Count(records, 206), 2u);
    const auto entry = std::find_if(records.begin(), records.end(), [](const auto& r) { return r.first == 206; });
    ASSERT_EQ(entry->second.size(), 12u);
}
