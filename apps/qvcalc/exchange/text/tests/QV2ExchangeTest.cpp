#include "apps/qvcalc/exchange/text/QV2Exchange.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/NumberFormat.h"

#include <map>

using booktest::BookTest;
using booktest::Shown;

namespace {

std::span<const BYTE> Span(std::string_view s)
{
    return std::span(reinterpret_cast<const BYTE*>(s.data()), s.size());
}

// Records what a load hands over, one line per callback.
class Recorder : public CSQV2Exchange {
public:
    std::string log;
    std::vector<std::u16string> passwords;
    int wrong = 0;
    static std::string Narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }
    void Put(const std::string& s) { log += s + ";"; }
    void SetColumnWidth(int col, int chars) override { Put("w" + std::to_string(col) + "=" + std::to_string(chars)); }
    void SetCellText(int col, int row, std::u16string_view t) override { Put(At(col, row) + "=" + Narrow(t)); }
    void SetRepeatedLabel(int col, int row, std::u16string_view t) override { Put(At(col, row) + "*" + Narrow(t)); }
    void SetAlignment(int col, int row, int kind) override { Put(At(col, row) + "a" + std::to_string(kind)); }
    void SetLocked(int col, int row) override { Put(At(col, row) + "#"); }
    void SetHidden(int col, int row) override { Put(At(col, row) + "Z"); }
    void AddName(std::u16string_view name, int l, int t, int r, int b) override
    {
        Put("name " + Narrow(name) + " " + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) +
            "," + std::to_string(b));
    }
    void SetNumberFormat(int col, int row, const CSQV2NumberFormat& f) override
    {
        Put(At(col, row) + "k" + std::to_string(f.kind) + "d" + std::to_string(f.decimals) + "o" +
            std::to_string(f.dateOrder) + (f.negativeBrackets ? "(" : "") + (f.thousands ? "," : "") + "u" +
            std::to_string(f.unitIndex) + "s" + std::to_string(f.unitSide));
    }
    int GetUnitStringIndex(std::u16string_view symbol) override { return int(symbol.size()); }
    bool AskPassword(std::u16string& out) override
    {
        if (passwords.empty())
            return false;
        out = passwords.front();
        passwords.erase(passwords.begin());
        return true;
    }
    void ReportWrongPassword() override { ++wrong; }
    static std::string At(int col, int row) { return std::string(1, char('A' + col)) + std::to_string(row + 1); }
};

// A sheet given to the writer as a table of callbacks.
class Source : public CSQV2Exchange {
public:
    std::map<std::pair<int, int>, std::pair<int, std::u16string>> values; // (col, row) → (kind, text)
    std::map<std::pair<int, int>, std::u16string> formulas;
    std::map<std::pair<int, int>, CSQV2CellFormat> formats;
    std::u16string password;
    int lastCol = 0, lastRow = 0;
    int GetLastColumn() override { return lastCol; }
    int GetLastRow() override { return lastRow; }
    int GetColumnWidth(int col) override { return col == 1 ? 20 : 11; }
    bool IsProtected() override { return !password.empty(); }
    std::u16string GetPassword() override { return password; }
    bool GetCellValueText(int col, int row, int& kind, std::u16string& text) override
    {
        const auto it = values.find({col, row});
        if (it == values.end())
            return false;
        kind = it->second.first;
        text = it->second.second;
        return true;
    }
    bool GetCellFormulaText(int col, int row, std::u16string& text) override
    {
        const auto it = formulas.find({col, row});
        if (it == formulas.end())
            return false;
        text = it->second;
        return true;
    }
    bool GetCellFormat(int col, int row, CSQV2CellFormat& f) override
    {
        const auto it = formats.find({col, row});
        if (it == formats.end())
            return false;
        f = it->second;
        return true;
    }
};

class QV2Book : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSQV2Exchange::ResetUnitStrings();
    }
    void TearDown() override
    {
        CSQV2Exchange::ResetUnitStrings();
        BookTest::TearDown();
    }
};

} // namespace

TEST(QV2Write, SectionsAppearOnlyWhenTheyHaveLines)
{
    Source values;
    values.lastCol = 2;
    values.lastRow = 1;
    values.values[{0, 0}] = {CSQV2Exchange::kPlain, u"a"};
    values.values[{2, 0}] = {CSQV2Exchange::kCentre, u"mid"};
    values.values[{1, 1}] = {CSQV2Exchange::kRepeated, u"-"};
    EXPECT_EQ(values.SaveBytes(), "--HDR2.0-- 1 SS;11 20 11\r\n\ta\t\t^mid\r\n\t\t*-\r\n\x1A\r\n");

    Source formatted;
    formatted.formats[{0, 0}].locked = true;
    EXPECT_EQ(formatted.SaveBytes(), "--HDR2.0-- 0 SS;11\r\n\r\n\f\fR0C0\t#\r\n\x1A\r\n");

    Source formula;
    formula.values[{0, 0}] = {CSQV2Exchange::kPlain, u"3"};
    formula.formulas[{0, 0}] = u"1+2";
    EXPECT_EQ(formula.SaveBytes(), "--HDR2.0-- 0 SS;11\r\n\t3\r\n\fR0C0\t=1+2\r\n\x1A\r\n");
}

TEST(QV2Write, FormatCodesInTheirOrder)
{
    struct Case {
        CSQV2CellFormat format;
        const char* codes;
    } cases[] = {
        {{0, true, true, true, {CSQV2NumberFormat::kCurrency, 2, -1, 0, 1, true, false}}, "#Z$(2."},
        {{1, false, false, true, {CSQV2NumberFormat::kDate, 0, -1, 0, 2, false, false}}, "LDdmy"},
        {{0, false, false, true, {CSQV2NumberFormat::kDate, 0, -1, 0, 0, false, false}}, "Dlmdy"},
        {{0, false, false, true, {CSQV2NumberFormat::kScientific, 3, -1, 0, 1, false, false}}, "3E"},
        {{0, false, false, true, {CSQV2NumberFormat::kPercent, 1, -1, 0, 1, false, true}}, "%,1."},
    };
    for (const Case& c : cases) {
        Source s;
        s.formats[{0, 0}] = c.format;
        const std::string bytes = s.SaveBytes();
        EXPECT_NE(bytes.find(std::string("R0C0\t") + c.codes + "\r\n"), std::string::npos) << c.codes << bytes;
    }
}

TEST(QV2Read, ValuesFormulasFormatsAndNames)
{
    Recorder r;
    const std::string file = "--hdr2.0--  7  ss;0 9\r\n"
                             "\t'123\t\t\"right\r\n"
                             "\r\n"
                             "\t\t*=\t^c\xB3x\n"
                             "\fR0C1\t= 'lab\r\n"
                             "R1C1\t=!\r\n"
                             "R9C0\tTOTAL=(A1..B3)\r\n"
                             "R10C1\tNEXT=!\r\n"
                             "junk line\r\n"
                             "\fR0C0\t#Z$(2.\r\n"
                             "R1C0\t!\r\n"
                             "R2C0\tLDdmy\r\n"
                             "R3C0\tDlmdy\r\n"
                             "R4C0\tU63\r\n"
                             "\x1A\r\n";
    EXPECT_EQ(r.LoadBytes(Span(file)), 1);
    EXPECT_EQ(r.log, "A1='123;C1=right;C1a3;B3*=;C3=c x;C3a2;" // values; a first width 0: none
                     "name TOTAL 0,0,1,2;name NEXT 1,1,2,3;"         // names before formulas
                     "B1='lab;B2='lab;"                    // a label and its repeat
                     "A1#;A1Z;A1k1d2o1(u-1s0;A2#;A2Z;A2k1d2o1(u-1s0;" // "2." keeps 2 decimals
                     "A3a1;A3k4d0o2u-1s0;A4k4d0o0u-1s0;A5k0d3o1u3s2;");
}

TEST(QV2Read, WidthsAndRefusedHeaders)
{
    Recorder r;
    EXPECT_EQ(r.LoadBytes(Span("--HDR1.0-- 0 SS;8 0 12 x 5\n\x1A")), 1);
    EXPECT_EQ(r.log, "w0=8;w1=0;w2=12;");
    for (std::string_view bad : {"", "--HDR3.0-- 1 SS;", "--HDR2.0-- 1 XX;\tA\n", "--HDR2.0-- SS;", "--HDR2.0-- 1 SS",
                                 "--PWD--abc", "\x1A"}) {
        Recorder refused;
        EXPECT_EQ(refused.LoadBytes(Span(bad)), 0) << bad;
        EXPECT_EQ(refused.log, "") << bad;
    }
}

TEST(QV2Read, UnitLibraryEntriesAndSides)
{
    CSQV2Exchange::ResetUnitStrings();
    EXPECT_EQ(CSQV2Exchange::GetUnitSymbol(0), u"\u00A3");
    EXPECT_EQ(CSQV2Exchange::GetUnitSide(0), 2);
    CSQV2Exchange::ReadUnitLibrary(Span("--HDR2.0-- 18 HI;\r\nR14C0\t'Fr\r\nR14C1\t'Leading\r\nR17C3\t'trailing\r\n"
                                        "R17C2\t'Yen\r\nR13C0\t'no\r\nR14C4\t'no\r\n"));
    EXPECT_EQ(CSQV2Exchange::GetUnitSymbol(0), u"Fr");
    EXPECT_EQ(CSQV2Exchange::GetUnitSide(0), 1);
    EXPECT_EQ(CSQV2Exchange::GetUnitSymbol(7), u"Yen");
    EXPECT_EQ(CSQV2Exchange::GetUnitSide(7), 2);
    EXPECT_EQ(CSQV2Exchange::GetUnitSymbol(1), u"K");
    CSQV2Exchange::ResetUnitStrings();
    EXPECT_EQ(CSQV2Exchange::GetUnitSymbol(0), u"\u00A3");
}

TEST(QV2Password, ScrambledFileOpensWithTheRightPasswordOnly)
{
    Source s;
    s.password = u"Secret;1";
    s.lastCol = 1;
    s.values[{0, 0}] = {CSQV2Exchange::kPlain, u"hidden"};
    s.values[{1, 0}] = {CSQV2Exchange::kPlain, u"\u00E9\r"};
    s.formulas[{1, 0}] = u"A1";
    const std::string bytes = s.SaveBytes();
    ASSERT_EQ(bytes.rfind("--PWD--", 0), 0u);
    EXPECT_EQ(bytes.find("hidden"), std::string::npos);
    EXPECT_EQ(bytes.find("HDR"), std::string::npos);
    const size_t semi = bytes.find(';');
    EXPECT_EQ(bytes.substr(semi, 3), ";\r\n");

    Recorder cancelled;
    EXPECT_EQ(cancelled.LoadBytes(Span(bytes)), 0);
    Recorder wrongThenRight;
    wrongThenRight.passwords = {u"secret;2", u"SECRET;1"}; // the password is compared upper-case
    EXPECT_EQ(wrongThenRight.LoadBytes(Span(bytes)), 1);
    EXPECT_EQ(wrongThenRight.wrong, 1);
    EXPECT_EQ(wrongThenRight.log, std::string("w0=11;w1=20;A1=hidden;B1=") + char(0xE9) + " ;B1=A1;");
    Recorder wrongOnly;
    wrongOnly.passwords = {u"nope"};
    EXPECT_EQ(wrongOnly.LoadBytes(Span(bytes)), 0);
    EXPECT_EQ(wrongOnly.wrong, 1);
    EXPECT_EQ(wrongOnly.log, "");
}

TEST_F(QV2Book, SheetRoundTripThroughTheWorkbook)
{
    const std::string path = TempPath("sheet.qv2");
    CSWorkbook* wb = NewBook();
    CSDoc& sheet = *wb->GetSheet(0);
    Enter(sheet, 0, 0, u"abc");
    Enter(sheet, 1, 0, u"0.1234567891");
    Enter(sheet, 0, 1, u"'123");
    Enter(sheet, 2, 1, u"=SUM(A1:B1)+$B$1");
    Enter(sheet, 3, 3, u"7");
    CSFormat pct;
    CCNumberFormat nf;
    nf.SetDefault(NFT_PERCENT);
    nf.SetPrecision(1);
    pct.Engine().SetNumberFormat(nf);
    pct.Engine().SetLock(TRUE);
    sheet.GetOrCreateCell(3, 3)->ApplyFormat(*sheet.ctx(), pct);
    CSFormat centre;
    centre.Record().SetHAlign(1);
    sheet.GetOrCreateCell(0, 0)->ApplyFormat(*sheet.ctx(), centre);
    sheet.CSViewTable::SetColumnWidth(1, 160);
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    const std::vector<BYTE> first = booktest::ReadFile(path);
    Close(wb);

    const std::string text(first.begin(), first.end());
    EXPECT_NE(text.find("\t^abc\t0.1234567891\r\n\t'123\t\t0.2469135782\r\n\r\n\t\t\t\t7\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("R1C2\t=SUM(A1..B1)+$B$1\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("R3C3\t#%1.\r\n"), std::string::npos) << text;

    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path)));
    CSDoc& read = *back->GetSheet(0);
    EXPECT_EQ(Text(read, 0, 0), u"abc");
    EXPECT_EQ(read.FindCell(0, 1)->GetValue().GetDouble(), 0.1234567891);
    EXPECT_TRUE(read.FindCell(1, 0)->GetValue().IsText());
    EXPECT_EQ(Text(read, 0, 1), u"123");
    ASSERT_NE(read.FindCell(1, 2)->GetFormula(), nullptr);
    EXPECT_EQ(read.GetColumnWidth(1), 160);
    CSFormat shown;
    read.FindCell(3, 3)->GetDisplayFormat(shown, false);
    EXPECT_EQ(shown.Engine().GetNumberFormat().GetType(), NFT_PERCENT);
    EXPECT_EQ(shown.Engine().GetNumberFormat().GetPrecision(), 1);
    EXPECT_FALSE(read.CanUndo());
    ASSERT_TRUE(back->OnSaveDocument(booktest::Path16(path)));
    const std::vector<BYTE> second = booktest::ReadFile(path);
    EXPECT_EQ(std::string(second.begin(), second.end()), text);
    Close(back);
    EXPECT_TRUE(Shown().empty());
}

namespace {

class Answering : public CSQV2Exchange95 {
public:
    using CSQV2Exchange95::CSQV2Exchange95;
    std::vector<std::u16string> answers;
    bool AskPassword(std::u16string& out) override
    {
        if (answers.empty())
            return false;
        out = answers.front();
        answers.erase(answers.begin());
        return true;
    }
};

} // namespace

TEST_F(QV2Book, AProtectedSheetIsWrittenScrambledAndReadWithItsPassword)
{
    const std::string path = TempPath("locked.qv2");
    CSWorkbook* wb = NewBook();
    CSDoc& sheet = *wb->GetSheet(0);
    Enter(sheet, 0, 0, u"pay");
    Enter(sheet, 1, 0, u"=2*21");
    ASSERT_TRUE(sheet.Protect(u"PW"));
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    Close(wb);
    const std::vector<BYTE> bytes = booktest::ReadFile(path);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.rfind("--PWD--", 0), 0u);
    EXPECT_EQ(text.find("pay"), std::string::npos);

    CSWorkbook* back = NewBook();
    back->OnNewDocument();
    CSDoc& read = *back->GetSheet(0);
    Enter(read, 3, 3, u"kept");
    {
        Answering cancel(read);
        EXPECT_EQ(cancel.Load(booktest::Path16(path).GetString()), 0);
        EXPECT_EQ(Text(read, 3, 3), u"kept");
        EXPECT_EQ(Text(read, 0, 0), u"");
    }
    {
        Answering wrongThenRight(read);
        wrongThenRight.answers = {u"no", u"pw"};
        EXPECT_EQ(wrongThenRight.Load(booktest::Path16(path).GetString()), 1);
        EXPECT_TRUE(wrongThenRight.answers.empty());
    }
    EXPECT_EQ(Text(read, 0, 0), u"pay");
    EXPECT_EQ(Text(read, 1, 0), u"42");
    EXPECT_NE(read.FindCell(0, 1)->GetFormula(), nullptr);
    EXPECT_EQ(Shown().size(), 1u); // the wrong password was reported
    Close(back);
}

TEST_F(QV2Book, RepeatedLabelsDatesAndUnitsReachTheSheet)
{
    const std::string path = TempPath("units.qv2");
    booktest::WriteFile(path, std::vector<BYTE>({}));
    const std::string file = "--HDR2.0-- 2 SS;8 0\r\n\t*-\t*abcdefghij\r\n\t36000\t1234.5\r\n"
                             "\f\fR1C0\tDdmy\r\nR1C1\tU1,2.\r\nR2C2\t#\r\n\x1A\r\n";
    booktest::WriteFile(path, std::vector<BYTE>(file.begin(), file.end()));
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    CSDoc& sheet = *wb->GetSheet(0);
    // 64 pixels (8 characters) hold seven copies of an 8-pixel minus; never fewer than two.
    EXPECT_EQ(sheet.GetColumnWidth(0), 64);
    EXPECT_EQ(sheet.GetColumnWidth(1), sheet.GetDefaultColumnWidth());
    EXPECT_EQ(Text(sheet, 0, 0), u"-------");
    EXPECT_EQ(Text(sheet, 1, 0), u"abcdefghijabcdefghij");
    CSFormat date, unit;
    sheet.FindCell(1, 0)->GetDisplayFormat(date, false);
    EXPECT_EQ(date.Engine().GetNumberFormat().GetType(), NFT_DATE);
    EXPECT_TRUE(date.Engine().GetNumberFormat().GetMDOrder());
    sheet.FindCell(1, 1)->GetDisplayFormat(unit, false);
    const CCNumberFormat& nf = unit.Engine().GetNumberFormat();
    EXPECT_EQ(nf.GetType(), NFT_FIXED);
    EXPECT_EQ(nf.GetPrecision(), 2);
    EXPECT_NE(nf.GetCommas(), 0);
    EXPECT_EQ(GetLTString(nf.GetLTString()), u"K");
    EXPECT_EQ(nf.GetLTStringMode(), 1);
    ASSERT_NE(sheet.FindCell(2, 2), nullptr);

    // Written again, the codes come back as they were read.
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    const std::vector<BYTE> again = booktest::ReadFile(path);
    const std::string text(again.begin(), again.end());
    EXPECT_NE(text.find("R1C0\tDdmy\r\nR1C1\tU1,2.\r\nR2C2\t#\r\n"), std::string::npos) << text;
    Close(wb);
}

TEST_F(QV2Book, CellsPastTheSheetAreNamedAsLeftOut)
{
    const std::string path = TempPath("far.qv2");
    const std::string file = "--HDR2.0-- 2 SS;8 0\r\n\tnear\r\n"
                             "\fR70000C0\t= 'far\r\nR1C300\t= 'wide\r\n\f\x1A\r\n";
    booktest::WriteFile(path, std::vector<BYTE>(file.begin(), file.end()));
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(Text(*wb->GetSheet(0), 0, 0), u"near");
    ASSERT_EQ(booktest::Shown().size(), 1u);
    EXPECT_NE(booktest::Shown()[0].find(
                  u"far.qv2 holds cells past the last row (65,536) or column (IV) of a sheet; 2 cells were not opened."),
              std::u16string::npos);
    Close(wb);
}

TEST_F(QV2Book, AFileWithoutAHeaderGoesOnToTheOtherReaders)
{
    const std::string path = TempPath("plain.qv2");
    const std::string file = "just text\r\n";
    booktest::WriteFile(path, std::vector<BYTE>(file.begin(), file.end()));
    CSWorkbook* wb = NewBook();
    EXPECT_FALSE(wb->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(Shown().size(), 1u);
    Close(wb);
}
