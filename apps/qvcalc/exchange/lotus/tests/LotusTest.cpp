#include "apps/qvcalc/exchange/lotus/LotusExchange.h"
#include "apps/qvcalc/exchange/lotus/LotusFormula.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "apps/qvcalc/model/workbook/tests/PeerTesting.h"
#include "support/qvcells/CTX.h"
#include "support/qvcells/NumberFormat.h"
#include "support/qvcells/Parse.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>

using booktest::BookTest;
using booktest::Bytes;
using booktest::Shown;

namespace {

using booktest::Shell;

std::string Unparse(std::vector<BYTE> code, WORD col = 0, WORD row = 0, bool wk4 = false)
{
    std::unique_ptr<CSLotusUnparser> u(wk4 ? new CSLotusWK4Unpars(col, row, code) : new CSLotusUnparser(col, row, code));
    std::u16string text;
    return u->Translate(text) ? booktest::U8(text) : "<refused>";
}

Bytes Double(Bytes b, double v)
{
    BYTE raw[8];
    std::memcpy(raw, &v, 8);
    for (BYTE c : raw)
        b.u8(c);
    return b;
}

// A record: type, length, data.
Bytes& Record(Bytes& file, int type, const std::vector<BYTE>& data)
{
    return file.u16(type).u16(int(data.size())).raw(data);
}

class Lotus : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSAppSettings::Get().worksheetCount = 1;
    }
    static std::string Cell(CSDoc& sheet, int col, int row)
    {
        CSCell* c = sheet.FindCell(WORD(row), BYTE(col));
        if (!c)
            return "<none>";
        std::string s = booktest::U8(c->GetValueString(*sheet.ctx()));
        if (c->GetFormula()) {
            cells::CLCTXSwitch sw(*sheet.ctx(), cells::invariant_LCTX);
            s += "{" + booktest::U8(c->GetFormula()->PrintText(*sheet.ctx())) + "}";
        }
        return s;
    }
    static int Align(CSDoc& sheet, int col, int row)
    {
        CSCell* c = sheet.FindCell(WORD(row), BYTE(col));
        CSFormat f;
        if (c)
            c->GetDisplayFormat(f, false);
        return f.Record().GetHAlign();
    }
};

} // namespace

TEST(LotusFormula, UnparsesWk1Code)
{
    const struct {
        std::vector<BYTE> code;
        WORD col, row;
        const char* text;
    } cases[] = {
        {{0x01, 0x00, 0x80, 0xFF, 0xBF, 0x03}, 2, 4, "C4"},                   // offsets 0 and -1
        {{0x01, 0x00, 0x00, 0x00, 0x00, 0x16, 0x03}, 5, 5, "NOT($A$1)"},      // absolute stays absolute
        {{0x05, 0x02, 0x00, 0x05, 0x03, 0x00, 0x2A, 0x03}, 0, 0, "ATAN2(2,3)"},
        {{0x05, 0x02, 0x00, 0x08, 0x05, 0x02, 0x00, 0x0D, 0x03}, 0, 0, "-2^2"},
        {{0x05, 0x02, 0x00, 0x05, 0x02, 0x00, 0x0D, 0x08, 0x03}, 0, 0, "-(2^2)"},
        {{0x05, 0x01, 0x00, 0x05, 0x02, 0x00, 0x05, 0x03, 0x00, 0x0A, 0x0A, 0x03}, 0, 0, "1-(2-3)"},
        {{0x06, 'a', '"', 'b', 0x00, 0x03}, 0, 0, "\"a\"\"b\""},
        {{0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x02, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
          0x02, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x50, 0x03, 0x03},
         0, 9, "SUM($A$1..$A$4,$B$1..$B$2,$C$1..$C$3)"},
        {{0x05, 0x01, 0x00, 0x05, 0x02, 0x00, 0x05, 0x03, 0x00, 0x55, 0x03}, 0, 0, "<refused>"}, // @VLOOKUP
        {{0x05, 0x01, 0x00}, 0, 0, "<refused>"},                                                   // no end
        {{0x09, 0x03}, 0, 0, "<refused>"},                                                         // empty stack
        {{0x05, 0x01, 0x00, 0x05, 0x01, 0x00, 0x03}, 0, 0, "<refused>"},                           // two left
        {{0xF0, 0x03}, 0, 0, "<refused>"},                                                         // unknown
        {{0x1F, 0x03}, 0, 0, "NA()"},
        // @MID counts from 0, the engine's MID from 1.
        {{0x06, 'a', 'b', 'c', 0x00, 0x05, 0x01, 0x00, 0x05, 0x02, 0x00, 0x49, 0x03}, 0, 0, "MID(\"abc\",2,2)"},
        {{0x06, 'a', 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x05, 0x02, 0x00, 0x49, 0x03}, 0, 0, "MID(\"a\",$A$1+1,2)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Unparse(c.code, c.col, c.row), c.text) << c.text;

    // Constants keep every digit.
    EXPECT_EQ(Unparse(Double(Bytes().u8(0), 3.14159).u8(0x03).b), "3.14159");
    EXPECT_EQ(Unparse(Double(Bytes().u8(0), 1e-7).u8(0x03).b), "1e-07");
    // The stack is bounded.
    Bytes deep;
    for (int i = 0; i < 501; ++i)
        deep.u8(0x05).u16(1);
    EXPECT_EQ(Unparse(deep.u8(0x03).b), "<refused>");
}

TEST(LotusFormula, UnparsesWk4Code)
{
    // Flags 0: both parts absolute; bit 0 and bit 1 make column and row relative.
    EXPECT_EQ(Unparse({0x01, 0x00, 0x04, 0x00, 0x00, 0x02, 0x03}, 0, 0, true), "$C$5");
    EXPECT_EQ(Unparse({0x01, 0x03, 0x04, 0x00, 0x00, 0x02, 0x03}, 0, 0, true), "C5");
    EXPECT_EQ(Unparse({0x02, 0x18, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x50, 0x01, 0x03}, 0, 0, true),
              "SUM($A$1..B2)");
    // Operators sit six higher: 0x0F is "+".
    EXPECT_EQ(Unparse({0x05, 0x04, 0x00, 0x05, 0x06, 0x00, 0x0F, 0x03}, 0, 0, true), "2+3");
    // A function the engine has no counterpart for refuses the formula.
    EXPECT_EQ(Unparse({0x05, 0x04, 0x00, 0x6F, 0x03}, 0, 0, true), "<refused>");
}

TEST(LotusFormula, DecodesPackedAndExtendedNumbers)
{
    const struct {
        WORD word;
        double value;
    } packed[] = {{0xFFFF, -0.0000005}, {0x0008, 4}, {0xFFFE, -1}, {0x0021, 10000}, {0x0023, 1000},
                  {0x0065, 0.3},   {0x0031, 15000}};
    for (const auto& p : packed)
        EXPECT_NEAR(CSLotusUnparser::PackedNumber(p.word), p.value, 1e-15) << p.word;
    // 1.5: mantissa 0xC000..., exponent 16383.
    const BYTE x[10] = {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F};
    EXPECT_EQ(CSLotusUnparser::ExtendedReal(std::span<const BYTE, 10>(x, 10)), 1.5);
    const BYTE minus[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0x02, 0xC0};
    EXPECT_EQ(CSLotusUnparser::ExtendedReal(std::span<const BYTE, 10>(minus, 10)), -8);
    EXPECT_EQ(booktest::U8(CSLotusUnparser::ColumnLetters(0)), "A");
    EXPECT_EQ(booktest::U8(CSLotusUnparser::ColumnLetters(26)), "AA");
    EXPECT_EQ(booktest::U8(CSLotusUnparser::ColumnLetters(255)), "IV");
}

class LotusReparse : public Lotus {
protected:
    std::vector<BYTE> Code(const char16_t* text, WORD col, WORD row)
    {
        CSWorkbook* wb = NewBook();
        std::vector<BYTE> out;
        bool ok = false;
        {
            // The switch puts the sheet's locale back when it ends, so it ends before the sheet.
            cells::CTX& ctx = *wb->GetSheet(0)->ctx();
            cells::CLCTXSwitch sw(ctx, cells::invariant_LCTX);
            std::unique_ptr<CCFormula> f(ParseFormula(ctx, text));
            CSLotusReparse r(col, row);
            ok = f && r.Translate(f.get(), out);
        }
        Close(wb);
        return ok ? out : std::vector<BYTE>{};
    }
};

TEST_F(LotusReparse, WritesWk1Code)
{
    // A relative column is an offset in the low byte: C5 seen from E1.
    EXPECT_EQ(Code(u"C5", 4, 0), (std::vector<BYTE>{0x06, 0x00, 0x01, 0xFE, 0x80, 0x04, 0x80, 0x03}));
    EXPECT_EQ(Unparse({0x01, 0xFE, 0x80, 0x04, 0x80, 0x03}, 4, 0), "C5");
    EXPECT_EQ(Unparse({0x01, 0xFE, 0xBF, 0x04, 0x80, 0x03}, 4, 0), "C5");
    EXPECT_EQ(Code(u"A1>B1", 0, 1),
              (std::vector<BYTE>{0x0C, 0x00, 0x01, 0x00, 0x80, 0xFF, 0xBF, 0x01, 0x01, 0x80, 0xFF, 0xBF, 0x13, 0x03}));
    // Absolute parts keep their index.
    EXPECT_EQ(Code(u"$C$5+C$5", 2, 4),
              (std::vector<BYTE>{0x0C, 0x00, 0x01, 0x02, 0x00, 0x04, 0x00, 0x01, 0x00, 0x80, 0x04, 0x00, 0x09, 0x03}));
    // SUM over three ranges: three range operands, then 0x50 and the count.
    const std::vector<BYTE> sum = Code(u"SUM(A1..A2,B1..B2,C1..C2)", 5, 5);
    ASSERT_EQ(sum.size(), 2u + 27 + 3);
    EXPECT_EQ(sum[2], 0x02);
    EXPECT_EQ(sum[sum.size() - 3], 0x50);
    EXPECT_EQ(sum[sum.size() - 2], 3);
    // Four operands of AND chain pairwise: one value is left.
    const std::vector<BYTE> both = Code(u"AND(1,2,3,4)", 0, 0);
    ASSERT_EQ(both.size(), 2u + 4 * 9 + 3 + 1);
    EXPECT_EQ(both[2 + 9 + 9], 0x14);
    EXPECT_EQ(both[2 + 9 + 9 + 1 + 9], 0x14);
    // What WK1 cannot hold is refused.
    for (const char16_t* text : {u"\"text\"", u"SUMIF(A1..A2,1)", u"A1&B1", u"TRUE()"})
        EXPECT_TRUE(Code(text, 0, 0).empty()) << booktest::U8(text);
}

TEST_F(LotusReparse, RoundTripsThroughTheUnparser)
{
    for (const char16_t* text : {u"A1+B2*C3", u"(A1+B2)*C3", u"1-(2-3)", u"-(2^2)", u"$A$1..B$7", u"IF(A1>=2,3,4)",
                                 u"ROUND(A1/3,2)", u"PMT(1000,0.05,10)", u"STDEVP(A1..A4)", u"0.1+1e-07",
                                 u"AVERAGE(A1..B2,7)", u"NOT(A1<>B1)", u"MID(A1,B1,3)",
                                 u"MID(A1,2,3)", u"REPLACE(A1,B1*2,2,C1)"}) {
        const std::vector<BYTE> code = Code(text, 3, 10);
        ASSERT_GT(code.size(), 3u) << booktest::U8(text);
        CSWorkbook* wb = NewBook();
        {
            cells::CTX& ctx = *wb->GetSheet(0)->ctx();
            const std::string back = Unparse(std::vector<BYTE>(code.begin() + 2, code.end()), 3, 10);
            cells::CLCTXSwitch sw(ctx, cells::invariant_LCTX);
            std::unique_ptr<CCFormula> a(ParseFormula(ctx, text));
            std::unique_ptr<CCFormula> b(ParseFormula(ctx, qvwin::FromUtf8(back).c_str()));
            EXPECT_TRUE(b) << back;
            if (a && b) {
                EXPECT_EQ(booktest::U8(a->PrintText(ctx)), booktest::U8(b->PrintText(ctx))) << back;
            }
        }
        Close(wb);
    }
}

TEST_F(Lotus, ReadsWk1Records)
{
    Bytes f;
    Record(f, 0, {0x06, 0x04});
    Record(f, 41, {'^'});                                   // LABELFMT: centred by default
    Record(f, 39, {1, 2});                                  // a SETUP far shorter than its form
    Record(f, 15, {0x71, 0, 0, 0, 0, '"', 'r', 'i', 'g', 'h', 't', 0});
    Record(f, 15, {0x71, 0, 0, 1, 0, ' ', 'n', 'o', 0});    // no known prefix: the default
    Record(f, 15, {0x71, 0, 0, 2, 0, '\'', 0xE9, 't', 0xE9, 0}); // Latin-1 letters
    Record(f, 13, {0x71, 1, 0, 0, 0, 0xFE, 0xFF});          // INTEGER -2
    Record(f, 14, Double(Bytes().u8(0x02).u16(1).u16(1), 2.5).b); // fixed, 2 decimals
    Record(f, 14, Double(Bytes().u8(0x72).u16(1).u16(2), 45000).b);
    Record(f, 14, {0x71, 1, 0, 3, 0, 1, 2});                // short: skipped alone
    // B5: the cell four rows up plus 1, cached 9.
    Record(f, 16, Double(Bytes().u8(0x71).u16(1).u16(4), 9).u16(10)
                      .raw({0x01, 0x00, 0x80, 0xFC, 0xBF, 0x05, 0x01, 0x00, 0x09, 0x03}).b);
    // B6: @VLOOKUP, not translated: the cached value stays.
    Record(f, 16, Double(Bytes().u8(0x71).u16(1).u16(5), 42).u16(11)
                      .raw({0x05, 0x01, 0x00, 0x05, 0x01, 0x00, 0x05, 0x01, 0x00, 0x55, 0x03}).b);
    Record(f, 8, {1, 0, 12});                               // column B 12 characters
    Bytes header;
    for (char c : std::string("left|centre|right|more"))
        header.u8(c);
    Record(f, 38, header.u8(0).b);
    Record(f, 37, {'|', 'f', 0});
    Record(f, 1, {});
    Record(f, 15, {0x71, 0, 0, 9, 0, '\'', 'x', 0});        // after EOF: not read

    CSWorkbook* wb = NewBook();
    CSLotusImpNew imp(u"", *wb);
    ASSERT_TRUE(imp.ReadAnyGeneration(f.b));
    CSDoc& s = *wb->GetSheet(0);
    EXPECT_EQ(Cell(s, 0, 0), "right");
    EXPECT_EQ(Align(s, 0, 0), 2);
    EXPECT_EQ(Cell(s, 0, 1), "no");
    EXPECT_EQ(Align(s, 0, 1), 1);
    EXPECT_EQ(Cell(s, 0, 2), "\u00e9t\u00e9");
    EXPECT_EQ(Cell(s, 1, 0), "-2");
    EXPECT_EQ(Cell(s, 1, 1), "2.50");
    EXPECT_EQ(s.FindCell(2, 1)->GetValue().GetDouble(), 45000);
    CSFormat date;
    s.FindCell(2, 1)->GetDisplayFormat(date, false);
    EXPECT_EQ(date.Engine().GetNFType(), NFT_DATE);
    EXPECT_EQ(Cell(s, 1, 3), "<none>");
    EXPECT_EQ(Cell(s, 1, 4), "9{B1+1}"); // the cached result until recalculated
    EXPECT_EQ(Cell(s, 1, 5), "42");
    EXPECT_EQ(Cell(s, 0, 9), "<none>");
    EXPECT_EQ(s.GetColumnWidth(1), 96);
    EXPECT_EQ(booktest::U8(s.GetHeader().text[0].GetString()), "left");
    EXPECT_EQ(booktest::U8(s.GetHeader().text[1].GetString()), "centre");
    EXPECT_EQ(booktest::U8(s.GetHeader().text[2].GetString()), "right|more");
    EXPECT_EQ(booktest::U8(s.GetFooter().text[1].GetString()), "f");
    Close(wb);
}

TEST_F(Lotus, RefusesWhatIsNoLotusFile)
{
    const std::vector<std::vector<BYTE>> files = {
        {},
        {0x00, 0x00},
        {0x09, 0x00, 0x02, 0x00, 0x06, 0x04},                  // not a BOF
        {0x00, 0x00, 0x02, 0x00, 0x34, 0x12},                  // unknown version
        {0x00, 0x00, 0x04, 0x00, 0x06, 0x04, 0x00, 0x00},      // WK1 BOF of the wrong length
        {0x00, 0x00, 0x1A, 0x00, 0x00, 0x10, 0x05, 0x00},      // WK3 without its 4
        {'P', 'K', 3, 4, 0, 0, 0, 0},
    };
    for (const auto& file : files) {
        CSWorkbook* wb = NewBook();
        CSLotusImpNew imp(u"", *wb);
        EXPECT_FALSE(imp.ReadAnyGeneration(file)) << file.size();
        Close(wb);
    }
}

TEST_F(Lotus, ReadsWk3Workbooks)
{
    auto address = [](int row, int sheet, int col) { return Bytes().u16(row).u8(sheet).u8(col); };
    auto extended = [](Bytes b, double v) {
        // v = m * 2^(e - 16383 - 63) with the top mantissa bit set.
        int e = 0;
        const double frac = std::frexp(std::fabs(v), &e);
        const uint64_t m = uint64_t(std::ldexp(frac, 64));
        for (int i = 0; i < 8; ++i)
            b.u8(int((m >> (8 * i)) & 0xFF));
        return b.u16((e - 1 + 16383) | (v < 0 ? 0x8000 : 0));
    };
    Bytes f;
    Bytes bof = Bytes().u16(0x1000).u16(4);
    bof.b.resize(26, 0);
    Record(f, 0, bof.b);
    Record(f, 6, {0, 0, 0, 0});
    Record(f, 6, {2, 0, 0, 0});                                        // three sheets
    Record(f, 22, address(0, 0, 0).u8('\'').raw({'o', 'n', 'e', 0}).b);
    Record(f, 23, extended(address(1, 0, 0), -8.25).b);
    Record(f, 24, address(2, 0, 0).u16(0xFFFF).b);
    Record(f, 22, address(0, 2, 1).u8('\'').raw({'c', 0}).b);
    Record(f, 21, address(3, 0, 0).b);
    Record(f, 22, address(0, 5, 0).u8('\'').raw({'x', 0}).b);          // no sheet 5: dropped
    // A5 on sheet A: $A$2*2 (packed 2 is 0x0004), cached 0.
    Record(f, 25, extended(address(4, 0, 0), 1).raw({0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x04, 0x00, 0x11, 0x03}).b);
    Bytes name = Bytes().u16(14000).u16(2);
    for (char c : std::string("Totals"))
        name.u8(c);
    Record(f, 27, name.u8(0).b);
    Record(f, 27, Bytes().u16(2007).u8(0).u8(0).u16(1).u16(30 * 32).u16(0).u8(2).u8(0).b);
    Record(f, 1, {});

    CSWorkbook* wb = NewBook();
    CSLotusImpNew imp(u"", *wb);
    ASSERT_TRUE(imp.ReadAnyGeneration(f.b));
    EXPECT_EQ(booktest::U8(Names(*wb)), "A,B,Totals");
    CSDoc& a = *wb->GetSheet(0);
    EXPECT_EQ(Cell(a, 0, 0), "one");
    EXPECT_EQ(a.FindCell(1, 0)->GetValue().GetDouble(), -8.25);
    EXPECT_NEAR(a.FindCell(2, 0)->GetValue().GetDouble(), -0.0000005, 1e-18);
    EXPECT_TRUE(a.FindCell(3, 0)->GetValue().IsError());
    EXPECT_EQ(Cell(a, 0, 4), "1{$A$2*2}");
    EXPECT_EQ(a.GetRowHeight(1), 40);
    EXPECT_EQ(Cell(*wb->GetSheet(2), 1, 0), "c");
    EXPECT_EQ(wb->GetSheet(1)->GetCellCount(), 0);
    Close(wb);

    // A password record refuses the file.
    Bytes locked;
    Record(locked, 0, bof.b);
    Record(locked, 2, {1, 2, 3, 4});
    Record(locked, 1, {});
    CSWorkbook* other = NewBook();
    CSLotusImpNew imp2(u"", *other);
    EXPECT_FALSE(imp2.ReadAnyGeneration(locked.b));
    Close(other);
}

TEST_F(Lotus, WritesWksRecords)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    Enter(s, 2, 0, u"=1+2");
    CSHeaderFooterData h = s.GetHeader();
    h.text[0] = u"left";
    h.text[1] = u"centre";
    h.text[2] = u"";
    s.SetHeader(h);
    CSHeaderFooterData foot = s.GetFooter();
    foot.text[2] = u"page";
    s.SetFooter(foot);
    CSLotusImp imp(u"", *wb);
    const std::vector<BYTE> file = imp.WriteActiveSheet();
    // Records after the leading block, by type.
    std::vector<std::pair<int, std::vector<BYTE>>> records;
    for (size_t at = 0; at + 4 <= file.size();) {
        const int type = file[at] | (file[at + 1] << 8);
        const size_t length = file[at + 2] | (file[at + 3] << 8);
        records.push_back({type, std::vector<BYTE>(file.begin() + long(at) + 4, file.begin() + long(at + 4 + length))});
        at += 4 + length;
    }
    std::vector<int> types;
    for (const auto& r : records)
        types.push_back(r.first);
    EXPECT_EQ(types, (std::vector<int>{0, 6, 47, 2, 3, 4, 5, 7, 49, 36, 16, 8, 8, 8, 8, 38, 37, 42, 1}));
    EXPECT_EQ(records[7].second.size(), 31u);
    EXPECT_EQ(records[10].second[0], 0x71);
    const std::vector<BYTE>& header = records[15].second;
    ASSERT_EQ(header.size(), 242u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.data())), "left|centre|");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(records[16].second.data())), "||page");
    Close(wb);
}

TEST_F(Lotus, RoundTripsASheet)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    Enter(s, 0, 0, u"1.5");
    Enter(s, 0, 1, u"-2");
    Enter(s, 0, 2, u"=A1*2+A2");
    Enter(s, 1, 0, u"caf\u00e9, \"quoted\"");
    Enter(s, 1, 1, u"=SUM($A$1..A2)");
    Enter(s, 1, 2, u"=\"no\"");   // a text constant: written as its value
    Enter(s, 2, 0, u"0.25");
    CSFormat fixed;
    CCNumberFormat nf;
    nf.setType(NFT_FIXED);
    nf.setPrecision(2);
    fixed.Engine().SetNumberFormat(nf);
    s.FindCell(2, 0)->ApplyFormat(*s.ctx(), fixed);
    CSFormat centre;
    centre.Record().SetHAlign(1);
    s.FindCell(0, 1)->ApplyFormat(*s.ctx(), centre);
    s.CSViewTable::SetColumnWidth(1, 160);

    CSLotusImp imp(u"", *wb);
    const std::vector<BYTE> file = imp.WriteActiveSheet();
    CSWorkbook* back = NewBook();
    CSLotusImpNew reader(u"", *back);
    ASSERT_TRUE(reader.ReadAnyGeneration(file));
    CSDoc& r = *back->GetSheet(0);
    EXPECT_EQ(Cell(r, 0, 0), "1.5");
    EXPECT_EQ(Cell(r, 0, 2), "1.00{A1*2+A2}");
    EXPECT_EQ(Cell(r, 1, 0), "caf\u00e9, \"quoted\"");
    EXPECT_EQ(Align(r, 1, 0), 1);
    EXPECT_EQ(Cell(r, 1, 1), "-0.5{SUM($A$1..A2)}");
    EXPECT_EQ(Cell(r, 1, 2), "no");
    EXPECT_EQ(Cell(r, 2, 0), "0.25");
    CSFormat f;
    r.FindCell(2, 0)->GetDisplayFormat(f, false);
    EXPECT_EQ(f.Engine().GetNFType(), NFT_FIXED);
    EXPECT_EQ(f.Engine().GetNFPrecision(), 2);
    EXPECT_EQ(r.GetColumnWidth(1), 160);
    Close(back);
    Close(wb);
}

TEST_F(Lotus, PeersReadOurWksFiles)
{
    const bool haveSs = access("/usr/bin/ssconvert", X_OK) == 0;
    const bool haveLo = access("/usr/bin/soffice", X_OK) == 0;
    if (!haveSs && !haveLo)
        GTEST_SKIP() << "neither ssconvert nor soffice is installed";
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    // ssconvert reads relative references to rows above as other cells (LibreOffice reads them
    // as we write them): column E, which refers upwards, is left out of its comparison.
    Enter(s, 0, 0, u"1.5");
    Enter(s, 0, 1, u"-2");
    Enter(s, 0, 2, u"=$A$1*2+$A$2");
    Enter(s, 1, 0, u"label");
    Enter(s, 1, 1, u"=SUM($A$1..$A$3)");
    Enter(s, 1, 2, u"=IF($A$1>1,10,20)");
    Enter(s, 2, 0, u"=ROUND(A1/3,2)");
    Enter(s, 3, 0, u"=A2+A3");
    Enter(s, 4, 2, u"=A1+B2*2");
    const std::string path = TempPath("peer.wks");
    CSLotusImp imp(booktest::Path16(path).GetString(), *wb);
    ASSERT_TRUE(imp.Export());
    Close(wb);
    const std::string expected = "1.5,label,0.5,-1,\n-2,0.5,,,\n1,10,,,2.5\n";
    if (haveSs) {
        const std::string csv = TempPath("peer-ss.csv");
        Shell("/usr/bin/ssconvert --recalc '" + path + "' '" + csv + "'");
        // Each line without its last field.
        auto cut = [](const std::string& text) {
            std::string out;
            std::istringstream lines(text);
            for (std::string line; std::getline(lines, line);)
                out += line.substr(0, line.rfind(',')) + "\n";
            return out;
        };
        std::string got;
        for (BYTE c : booktest::ReadFile(csv))
            if (c != '\r')
                got += char(c);
        EXPECT_EQ(cut(got), cut(expected));
    }
    if (haveLo) {
        const std::string dir = TempPath("peer-lo");
        // A profile of its own, as parallel runs of LibreOffice would share the tests' one.
        booktest::SofficeConvert(dir + "/profile", {path}, "csv", dir);
        const std::string csv = dir + "/" + path.substr(path.rfind('/') + 1, path.size() - path.rfind('/') - 5) + ".csv";
        std::string got;
        for (BYTE c : booktest::ReadFile(csv))
            if (c != '\r')
                got += char(c);
        EXPECT_EQ(got, expected);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
}

TEST(LotusFormula, UnparsesVantrelDosCode)
{
    auto unparse = [](std::vector<BYTE> code, std::vector<BYTE> cells, std::vector<BYTE> ranges = {}) {
        CSVantroDosUnparse u(0, 0, code, cells, ranges);
        std::u16string text;
        return u.Translate(text) ? booktest::U8(text) : "<refused>";
    };
    EXPECT_EQ(unparse({0x05, 0xFF, 0xFF, 0x03}, {}), "65535");
    EXPECT_EQ(unparse({0x01, 0x03}, {0x02, 0x80, 0x05, 0x80}), "C6");
    EXPECT_EQ(unparse({0x01, 0x03}, {0x02, 0x00, 0x05, 0x00}), "$C$6");
    EXPECT_EQ(unparse({0x02, 0x03}, {}, {0x00, 0x00, 0x00, 0x00, 0x01, 0x80, 0x03, 0x80}), "$A$1..B4");
    EXPECT_EQ(unparse({0x06, 0x03, 'a', '"', 'b', 0x03}, {}), "\"a\"\"b\"");
    EXPECT_EQ(unparse({0x35, 0x03}, {}), "RAND()");
    EXPECT_EQ(unparse({0x01, 0x05, 0x02, 0x00, 0x0E, 0x03}, {0x00, 0x80, 0x00, 0x80}), "A1=2");
    EXPECT_EQ(unparse({0x05, 0x01, 0x00, 0x8A, 0x03}, {}), "DEGREES(1)");
    EXPECT_EQ(unparse({0x01, 0x01, 0x09, 0x03}, {0x00, 0x80, 0x00, 0x80}), "<refused>"); // area used up
    EXPECT_EQ(unparse({0x05, 0x01, 0x00, 0x48, 0x03}, {}), "<refused>");                 // not Vantrel's
}

TEST_F(Lotus, RoundTripsVantrelDosWorksheets)
{
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    Enter(s, 0, 0, u"1.5");
    Enter(s, 0, 1, u"-2");
    Enter(s, 0, 2, u"=A1*2+A2");
    Enter(s, 1, 0, u"a label of some length");
    Enter(s, 1, 1, u"=IF(A1>1,\"big\",\"small\")");
    Enter(s, 1, 2, u"=SUM($A$1..A2)");
    CSVantroDosImpExp imp(u"", *wb);
    const std::vector<BYTE> file = imp.WriteActiveSheet();
    ASSERT_GE(file.size(), 6u);
    EXPECT_EQ(file[4], 0x20);
    EXPECT_EQ(file[5], 0x51);
    // Labels are counted: prefix, length, text without NUL.
    const std::string label = "a label of some length";
    const std::vector<BYTE> counted = [&] {
        std::vector<BYTE> v = {15, 0, BYTE(5 + 2 + label.size()), 0, 0x71, 1, 0, 0, 0, '\'', BYTE(label.size())};
        v.insert(v.end(), label.begin(), label.end());
        return v;
    }();
    EXPECT_NE(std::search(file.begin(), file.end(), counted.begin(), counted.end()), file.end());
    CSWorkbook* back = NewBook();
    CSVantroDosImpExp reader(u"", *back);
    ASSERT_TRUE(reader.ReadOwnVersion(file));
    CSDoc& r = *back->GetSheet(0);
    EXPECT_EQ(Cell(r, 0, 0), "1.5");
    EXPECT_EQ(Cell(r, 0, 2), "1{A1*2+A2}");
    EXPECT_EQ(Cell(r, 1, 0), label);
    EXPECT_EQ(Cell(r, 1, 1), "0{IF(A1>1,\"big\",\"small\")}"); // a text result is not cached
    EXPECT_EQ(Cell(r, 1, 2), "-0.5{SUM($A$1..A2)}");
    Close(back);
    // The 1-2-3 reader does not take it, nor this reader a 1-2-3 file.
    CSWorkbook* other = NewBook();
    CSLotusImpNew lotus(u"", *other);
    EXPECT_FALSE(lotus.ReadAnyGeneration(file));
    CSVantroDosImpExp dos(u"", *other);
    EXPECT_FALSE(dos.ReadOwnVersion(CSLotusImp(u"", *wb).WriteActiveSheet()));
    Close(other);
    Close(wb);
}

// The workbook's open and save: 1-2-3 and DOS Vantrel files under their own names, under a
// name the workbook does not know and under each other's names.
TEST_F(Lotus, TheWorkbookOpensAndSavesWorksheetFiles)
{
    struct Case {
        int saveType;           // 7: 1-2-3, 8: DOS Vantrel
        const char* savedAs;
        const char* openedAs;
    } cases[] = {{7, "book.wk1", "book.wk1"}, {7, "book.wks", "book.dat"}, {8, "dos.wk1", "dos.wk1"},
                 {8, "dos.wk1", "dos"}, {7, "lotus.wk1", "lotus.qv2"},
                 {7, "lotus.wks", "lotus.xls"}, {8, "dos.wk1", "dos.qzs"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.savedAs) + " opened as " + c.openedAs);
        CSWorkbook* wb = NewBook();
        Enter(*wb->GetSheet(0), 0, 0, u"1.5");
        Enter(*wb->GetSheet(0), 0, 1, u"=A1*2");
        Enter(*wb->GetSheet(0), 1, 0, u"label");
        const std::string saved = TempPath(c.savedAs);
        wb->SetFileType(c.saveType);
        ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(saved)));
        Close(wb);
        const std::vector<BYTE> bytes = booktest::ReadFile(saved);
        ASSERT_GE(bytes.size(), 6u);
        EXPECT_EQ(bytes[5], c.saveType == 8 ? 0x51 : 0x04);
        const std::string opened = TempPath(c.openedAs);
        booktest::WriteFile(opened, bytes);
        CSWorkbook* back = NewBook();
        ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(opened)));
        EXPECT_TRUE(Shown().empty());
        EXPECT_EQ(back->GetFileType(), c.saveType);
        CSDoc& r = *back->GetSheet(0);
        EXPECT_EQ(Cell(r, 0, 0), "1.5");
        EXPECT_EQ(Cell(r, 0, 1), "3{A1*2}");
        EXPECT_EQ(Cell(r, 1, 0), "label");
        // A save of the import asks for a name: the one-sheet writer may not replace a larger file.
        EXPECT_FALSE(back->DoFileSave());
        EXPECT_EQ(booktest::ReadFile(opened), bytes);
        Close(back);
        Shown().clear();
    }
}

TEST_F(Lotus, TheWorkbookRefusesADamagedWorksheetFile)
{
    // A BOF of an unknown generation and one cut off before its version.
    const std::vector<std::vector<BYTE>> files = {{0, 0, 2, 0, 0x99, 0x99, 1, 0, 0, 0}, {0, 0, 2, 0}};
    for (const std::vector<BYTE>& file : files) {
        const std::string path = TempPath("bad.wk1");
        booktest::WriteFile(path, file);
        CSWorkbook* wb = NewBook();
        Enter(*wb->GetSheet(0), 0, 0, u"old");
        EXPECT_FALSE(wb->OnOpenDocument(booktest::Path16(path)));
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_EQ(Shown()[0].substr(0, 6), u"#15108");
        EXPECT_EQ(Cell(*wb->GetSheet(0), 0, 0), "<none>");
        EXPECT_EQ(booktest::ReadFile(path), file);
        Shown().clear();
        Close(wb);
    }
}
