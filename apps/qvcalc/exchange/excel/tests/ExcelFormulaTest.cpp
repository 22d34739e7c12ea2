#include "apps/qvcalc/exchange/excel/ExcelFormula.h"
#include "apps/qvcalc/exchange/excel/ExcelFunctionTable.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"
#include "support/qvcells/CTX.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Functions.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Sheet.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::string Decode(const std::string& hex, char16_t sep = u',', BYTE col = 0, WORD row = 0,
                   const std::string& trailingHex = {})
{
    ExcelFormulaTables tables;
    tables.sheetNames = {u"Data 1", u""};
    tables.definedNames = {u"Total"};
    tables.bookNames = {{}, {u"EDATE"}};
    tables.xtiBook = {0, 0, 1};
    const std::vector<BYTE> tokens = calctest::Unhex(hex);
    CSExcelFormulaDecoder decoder(col, row, tables, sep);
    std::u16string out;
    const std::vector<BYTE> trailing = calctest::Unhex(trailingHex);
    if (decoder.Decode(tokens, trailing, out) != 0)
        return "<fail>";
    return std::string(out.begin(), out.end());
}

struct NoTables : ExcelEncodeTables {
    int FindName(std::u16string_view name) override { return name == u"TOTAL" || name == u"Total" ? 0 : -1; }
    int SheetReference(std::u16string_view) override { return -1; }
    int AddInReference() override { return 2; }
    int AddInName(std::u16string_view name) override { return name == u"EDATE" ? 1 : 2; }
    int LaterFunctionName(std::u16string_view name) override { return name == u"IFERROR" ? 3 : -1; }
};

std::string Encode(std::u16string_view text)
{
    CCSheet sheet(u"S");
    cells::CTX& ctx = *sheet.ctx();
    cells::CLCTXSwitch sw(ctx, cells::invariant_LCTX);
    const std::u16string owned(text);
    std::unique_ptr<CCFormula> f(ParseFormula(ctx, owned.c_str()));
    if (!f)
        return "<no parse>";
    NoTables tables;
    CSExcelReparse8 encoder(tables, ctx);
    std::vector<BYTE> tokens, trailing;
    if (encoder.Encode(f.get(), tokens, trailing) < 0)
        return "<fail>";
    return calctest::Hex(tokens) + (trailing.empty() ? "" : "|" + calctest::Hex(trailing));
}

} // namespace

TEST(ExcelFormulaDecoder, TokensBecomeEngineText)
{
    const std::string a1 = "24000000C0", b1 = "24000001C0";
    struct Case {
        std::string hex;
        const char* text;
    } cases[] = {
        {"250000010000C001C0" "19100000", "SUM(A1..B2)"},             // the sum attribute
        {"250000010000C001C0" "2201", "<fail>"},                       // a short function token
        {"250000010000C001C0" "410400", "SUM(A1..B2)"},               // SUM's own token
        {a1 + b1 + "08", "CONCATENATE(A1,B1)"},
        {"1F9A9999999999A93F" "1E0A00" "1EE803" "42033B00", "PMT(-1000,0.05,10)"},
        {"1F9A9999999999A93F" "1E0A00" "1EE80313" "42033B00", "PMT(1000,0.05,10)"},
        {"1F9A9999999999A93F" "1E0A00" + a1 + a1 + "03" "42033B00", "PMT(-(A1+A1),0.05,10)"},
        {"1E0100" "1E0200" "1E0300" "1E0000" "16" "42053B00", "PMT(-3,1,2)"}, // fv 0 and no type are implied
        // An fv the engine's PMT does not take: discounted to the present value.
        {"1E0100" "1E0200" "1E0300" "1E0100" "42043B00", "(PMT(-(3+1/(1+1)^2),1,2))"},
        {"250000020000C000C0" "1E0200" "214501", "LARGE(2,A1..A3)"},
        {"1E0100" "1E0200" "4202DB00", "ADDRESS(1,2)"},
        {a1 + "16" "1E0200" "42030100", "IF(A1,,2)"},
        {"3A0000" "00000000", "'Data 1'!$A$1"},
        {"3A0100" "00000000", "<fail>"},                                    // a sheet without a name
        {"3A0500" "00000000", "<fail>"},                                    // past the list
        {"1F48AFBC9AF2D77A3E", "1e-07"},
        {"39020001000000" + a1 + "1E0200" "4203FF00", "EDATE(A1,2)"}, // an add-in call
        {"39010001000000" + a1 + "1E0200" "4203FF00", "<fail>"},      // a book without names
        {"39020001000000" + a1 + "03", "<fail>"},                     // an outside name as an operand
        {"1F000000000000F83F", "1.5"},
        {"1C07", "#DIV/0!"},
        {"1D01", "TRUE"},
        {"170301410022004200", "\"A\"\"B\""},                                 // 16-bit characters, quote doubled
        {"230100 0000", "Total"},
        {"230200 0000", "<fail>"},
        {a1 + b1 + "0F", "<fail>"},                                          // intersection
        {"03", "<fail>"},                                                   // nothing to add
        {a1 + b1, "<fail>"},                                                // two results
        {"1E0300" "21F400", "<fail>"},                                     // INFO has no engine twin
        {"1E0300" "4201A380", "<fail>"},                                   // a macro command, not MDETERM
        {"1E0300" "1E0100" "1E0200" "42037C00", "FINDTEXT(3,1,2)"},         // FIND is the 1-based search
    };
    for (const Case& c : cases) {
        std::string hex;
        for (char ch : c.hex)
            if (ch != ' ')
                hex += ch;
        EXPECT_EQ(Decode(hex), c.text) << hex;
        // What the decoder writes, the engine reads (under the invariant separators).
        const std::string text = c.text;
        if (text != "<fail>" && text.find('!') == std::string::npos && text != "Total") {
            CCSheet sheet(u"S");
            cells::CTX& ctx = *sheet.ctx();
            cells::CLCTXSwitch sw(ctx, cells::invariant_LCTX);
            const std::u16string wide(text.begin(), text.end());
            std::unique_ptr<CCFormula> f(ParseFormula(ctx, wide.c_str()));
            EXPECT_NE(f, nullptr) << text;
        }
    }
    EXPECT_EQ(Decode(a1 + b1 + "08", u';'), "CONCATENATE(A1;B1)");
    // A shared formula's relative reference from the cell it is used in (C6 + one row).
    EXPECT_EQ(Decode("2C010000C0", u',', 2, 5), "C7");
    EXPECT_EQ(Decode("2CFFFF00C0", u',', 2, 0), "C65536");
}

TEST(ExcelFormulaDecoder, StackIsBounded)
{
    std::string hex;
    for (int i = 0; i < 501; ++i)
        hex += "1E0100";
    EXPECT_EQ(Decode(hex), "<fail>");
}

TEST(ExcelFormulaEncoder, EngineFormulasBecomeTokens)
{
    struct Case {
        const char16_t* text;
        const char* hex;
    } cases[] = {
        {u"1+2*3", "1E01001E02001E03000503"},
        {u"(1+2)*3", "1E01001E020003151E030005"},
        {u"A1-B1-C1", "44000000C044000001C00415" "44000002C004"},
        {u"7", "1E0700"},
        {u"2.5", "1F0000000000000440"},
        {u"70000", "1F000000000017F140"},
        {u"-1", "1E010013"},
        {u"ROUNDTO(A1,0.01)", "44000000C01E0200211B00"},
        {u"PMT(1000,0.05,10)", "1F9A9999999999A93F1E0A001EE8031342033B00"},
        {u"PMT(-1000,0.05,10)", "1F9A9999999999A93F1E0A001EE80342033B00"},
        {u"LARGE(2,A1..A3)", "250000020000C000C01E0200214501"},
        {u"IRR(A1..A3,0.1,0.01)", "<fail>"},
        {u"\"\"", "170000"},
        {u"A1&\"x\"", "44000000C01701017800" "08"},
        {u"$A$1+B$2", "4400000000440100014003"},
        {u"Total*2", "4301000000" "1E0200" "05"},
        {u"Nope*2", "<fail>"},
        {u"EDATE(A1,2)", "3902000100000044000000C01E0200" "4203FF00"},
        {u"{1,\"a\";TRUE,#N/A}", "4000000000000000|01010001000000000000F03F020100016100"
                                 "04010000000000000010" "2A00000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Encode(c.text), c.hex) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
}

TEST(ExcelFunctionTable, MapsBothWays)
{
    int mapped = 0;
    for (int n = 0; n < kExcelFunctionCount; ++n) {
        const ExcelFunctionRow* row = ExcelFunction(n);
        ASSERT_NE(row, nullptr);
        if (row->engineFunctionId == 0xFFFF)
            continue;
        ++mapped;
        ASSERT_NE(FindBuiltInFunc(row->engineFunctionId), nullptr) << n;
        EXPECT_EQ(EngineToExcelFunction(row->engineFunctionId), n) << n;
    }
    EXPECT_GE(mapped, 162);
    EXPECT_EQ(ExcelFunction(kExcelFunctionCount), nullptr);
    for (DWORD id = 13044; id <= 13307; ++id) {
        const int n = EngineToExcelFunction(id);
        if (n >= 0) {
            EXPECT_NE(ExcelFunction(n)->engineFunctionId, 0xFFFFu) << id;
        }
    }
    EXPECT_EQ(EngineToExcelFunction(13104), 5); // AVG
    EXPECT_EQ(EngineToExcelFunction(13240), -1); // the 0-based FIND has no Excel twin
    EXPECT_EQ(EngineToExcelFunction(100), -1);
}

// An array constant's values come from the formula's trailing data and from nowhere else: a
// table that is missing, cut or larger than that data leaves the formula untranslated.
TEST(ExcelFormulaDecoder, ArrayConstantsStayInsideTheTrailingData)
{
    const std::string array = "2000000000000000";
    const struct {
        const char* trailing;
        const char* text;
    } cases[] = {
        {"010000" "01000000000000F03F" "0201000061", "{1,\"a\"}"},
        {"000100" "0400" "00000000000000" "102A" "00000000000000", "{FALSE;#N/A}"},
        {"", "<fail>"},
        {"010000" "01000000000000F03F", "<fail>"},                 // the second value is missing
        {"010000" "01000000000000F03F" "020500006162", "<fail>"},   // a text past the data
        {"FFFFFF" "01000000000000F03F", "<fail>"},                 // 256 x 65536 values
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode(array, u',', 0, 0, c.trailing), c.text) << c.trailing;
}

// The functions whose Excel forms take arguments the engine's forms lack: the engine keeps
// every argument it takes; a value the engine's form implies is dropped, and PMT, PV and FV's
// other future values and timings are written out in the terms of the engine's functions.
TEST(ExcelFormulaDecoder, ArgumentsTheEngineLacksAreDroppedOnlyWhenImpliedOrWrittenOut)
{
    const std::string a1 = "24000000C0", area = "250000010000C001C0";
    const struct {
        std::string hex;
        const char* text;
    } cases[] = {
        {a1 + "1E0200" "42024600", "WEEKDAY(A1,2)"},
        {a1 + area + "1E0200" "1D00" "42046600", "VLOOKUP(A1,A1..B2,2,FALSE)"},
        {a1 + area + "1E0200" "1D01" "42046500", "HLOOKUP(A1,A1..B2,2,TRUE)"},
        {"1E0100" "1E0200" "1E0100" "1D00" "170100" "53" "4205DB00", "ADDRESS(1,2,1,FALSE,\"S\")"},
        {"1E0100" "1E0000" "1E0100" "1D01" "42042501", "NORMDIST(1,0,1,TRUE)"},
        {"1F9A9999999999A93F" "1E0A00" "1E6400" "42033900", "FV(-100,0.05,10)"},
        {"1F9A9999999999A93F" "1E0A00" "1E6400" "1E0000" "1E0000" "42053900", "FV(-100,0.05,10)"},
        // A present value and payments at the start, in the terms of the engine's functions.
        {"1F9A9999999999A93F" "1E0A00" "1E6400" "1EE803" "42043900", "(FV(-100,0.05,10)-1000*(1+0.05)^10)"},
        {"1F9A9999999999A93F" "1E0A00" "1E6400" "1E0000" "1E0100" "42053800", "(PV(-(100*(1+0.05)),0.05,10))"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode(c.hex), c.text) << c.hex;
}

// A string constant holds at most 255 characters in a token: a longer one leaves the formula
// unwritten (the cell's value goes instead), never cut.
TEST(ExcelFormulaEncoder, AStringConstantOver255CharactersFailsItsFormula)
{
    const std::u16string fits = u"LEN(\"" + std::u16string(255, u'x') + u"\")";
    const std::u16string over = u"LEN(\"" + std::u16string(256, u'x') + u"\")";
    EXPECT_EQ(Encode(fits).substr(0, 10), "17FF017800");
    EXPECT_EQ(Encode(over), "<fail>");
}
