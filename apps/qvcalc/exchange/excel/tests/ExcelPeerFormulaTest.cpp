// Formulas of a workbook Gnumeric writes as .xls (from a small Gnumeric XML file the test holds):
// each one read by our import, recalculated by our engine and compared with what
// `ssconvert --recalc` gives for the same file; the cached results (every error kind among them)
// as the peer stored them; and, written again by us, the same formulas in Excel's printed syntax
// as Gnumeric prints them from its own file. Also Gnumeric's frozen panes, read and written.
#include "apps/qvcalc/exchange/excel/ExcelExchange.h"
#include "apps/qvcalc/exchange/excel/tests/GnumericFormulas.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/workbook/tests/PeerTesting.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "support/qvcells/CTX.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using xlspeer::Shell;

// Column B of sheet "Calc" holds one formula a row, in Excel's syntax. Column A holds the data
// (A1:A6), C1:E2 a small table for the lookups, sheet "More" two values for the 3-D references.
// Where Gnumeric prints a formula otherwise (redundant parentheses) or prints ours otherwise (the
// rewrites the import makes; the parentheses the encoder puts around a left operand of the same
// precedence), the table says how.
struct PeerFormula {
    const char* source;
    const char* theirs = nullptr;
    const char* ours = nullptr;
};
const PeerFormula kFormulas[] = {
    {"PV(0.05,10,-100)"},
    {"FV(0.05,10,-100)"},
    {"PMT(0.05,10,1000)"},
    {"PMT(0.05,10,1000,0,0)", nullptr, "PMT(0.05,10,1000)"},
    // A future value or a timing: the same value in the engine's three-argument functions.
    {"PMT(0.05,10,1000,100,1)", nullptr, "PMT(0.05,10,1000+100/(1+0.05)^10)/(1+0.05)"},
    {"PV(0.05,A2,-100,A4)", nullptr, "PV(0.05,A2,-100)-A4/(1+0.05)^A2"},
    {"FV(0.05,10,-100,1000,A2)", nullptr, "FV(0.05,10,-100*IF(A2,1+0.05,1))-1000*(1+0.05)^10"},
    {"MIRR(A1:A6,0.1,0.12)"},
    {"LARGE(A1:A6,2)"},
    {"SMALL(A1:A6,2)"},
    {"PERCENTILE(A1:A6,0.3)"},
    {"QUARTILE(A1:A6,1)"},
    {"PERCENTRANK(A1:A6,3)"},
    {"WEEKDAY(45000)"},
    {"WEEKDAY(45000,2)"},
    {"VLOOKUP(2,C1:E2,2,FALSE)"},
    {"PERCENTRANK(A1:A6,3,2)"},
    {"IF(A1,,2)"},
    {"IF(A1,2,)"},
    {"VLOOKUP(2,C1:E2,3)"},
    {"HLOOKUP(\"y\",C1:E2,2)"},
    {"ADDRESS(2,3)"},
    {"ADDRESS(2,3,4)"},
    {"NORMDIST(1,0,1,TRUE)"},
    {"FIND(\"b\",\"abcb\")"},
    {"SEARCH(\"B\",\"abcb\")"},
    {"EDATE(45000,1)"},
    {"WORKDAY(45000,3)"},
    {"TRUE()"},
    {"FALSE()"},
    {"IF(A2>1,\"big\",\"small\")"},
    {"A2&\"x\"&A3", nullptr, "concatenate(concatenate(A2,\"x\"),A3)"},
    {"SUM(A1:A6)"},
    {"1+2*3"},
    {"(1+2)*3"},
    {"A2-A3-A4", nullptr, "(A2-A3)-A4"},
    {"-A2^2", "(-A2)^2"},
    {"7+2.5+70000+1E-07", nullptr, "((7+2.5)+70000)+1E-07"},
    {"ROUND(A2/3,2)"},
    {"More!A1*2"},
    {"SUM(More!A1:A2)"},
    {"NA()"},
    {"1/0"},
    {"SQRT(-1)"},
    {"\"a\"+1"},
    {"OFFSET(A1,-1,0)"},
    {"A1:A2 C3:C4"},
    {"NOSUCH(1)"},
};
// The last two (an intersection, which the engine does not have, and a function nobody knows)
// are not translated: their cells keep the cached results.
constexpr size_t kTranslated = std::size(kFormulas) - 2;

std::string Escaped(const std::string& s)
{
    std::string o;
    for (char ch : s)
        o += ch == '&' ? "&amp;" : ch == '<' ? "&lt;" : ch == '>' ? "&gt;" : ch == '"' ? "&quot;" : std::string(1, ch);
    return o;
}

std::string Source()
{
    std::ostringstream o;
    o << R"(<?xml version="1.0" encoding="UTF-8"?>
<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">
<gnm:SheetNameIndex><gnm:SheetName>Calc</gnm:SheetName><gnm:SheetName>More</gnm:SheetName></gnm:SheetNameIndex>
<gnm:Sheets><gnm:Sheet><gnm:Name>Calc</gnm:Name><gnm:MaxCol>4</gnm:MaxCol><gnm:MaxRow>63</gnm:MaxRow><gnm:Cells>
)";
    const double data[] = {-100, 2, 3.5, 7, 30, 50};
    for (int r = 0; r < 6; ++r)
        o << "<gnm:Cell Row=\"" << r << "\" Col=\"0\" ValueType=\"40\">" << data[r] << "</gnm:Cell>\n";
    const char* table[2][3] = {{"1", "x", "y"}, {"2", "px", "py"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            o << "<gnm:Cell Row=\"" << r << "\" Col=\"" << 2 + c << "\" ValueType=\"" << (c ? 60 : 40) << "\">"
              << table[r][c] << "</gnm:Cell>\n";
    int row = 0;
    for (const PeerFormula& f : kFormulas)
        o << "<gnm:Cell Row=\"" << row++ << "\" Col=\"1\">=" << Escaped(f.source) << "</gnm:Cell>\n";
    o << R"(</gnm:Cells></gnm:Sheet>
<gnm:Sheet><gnm:Name>More</gnm:Name><gnm:MaxCol>0</gnm:MaxCol><gnm:MaxRow>1</gnm:MaxRow><gnm:Cells>
<gnm:Cell Row="0" Col="0" ValueType="40">21</gnm:Cell><gnm:Cell Row="1" Col="0" ValueType="40">0.5</gnm:Cell>
</gnm:Cells></gnm:Sheet></gnm:Sheets></gnm:Workbook>
)";
    return o.str();
}

// The rows of a CSV file as ssconvert writes it (fields quoted where needed).
std::vector<std::vector<std::string>> ReadCsv(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string t((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false, any = false;
    for (size_t i = 0; i < t.size(); ++i) {
        const char ch = t[i];
        if (quoted) {
            if (ch == '"' && i + 1 < t.size() && t[i + 1] == '"')
                field += '"', ++i;
            else if (ch == '"')
                quoted = false;
            else
                field += ch;
        } else if (ch == '"') {
            quoted = any = true;
        } else if (ch == ',') {
            rows.back().push_back(field), field.clear();
        } else if (ch == '\n') {
            rows.back().push_back(field), field.clear();
            rows.emplace_back();
        } else if (ch != '\r') {
            field += ch;
        }
    }
    if (!field.empty() || !rows.back().empty())
        rows.back().push_back(field);
    if (rows.back().empty())
        rows.pop_back();
    return rows;
}

// A cell's value in the CSV's terms: numbers as "%.17g", texts as they stand, logicals and
// errors by their names.
std::string ValueText(const CCCellValue& v)
{
    if (v.IsLogical())
        return v.IsTrue() ? "TRUE" : "FALSE";
    if (v.IsNumber()) {
        char num[40];
        std::snprintf(num, sizeof num, "%.17g", v.GetDouble());
        return num;
    }
    if (v.IsText())
        return booktest::U8(v.GetText().view());
    if (v.IsEmpty())
        return "";
    return booktest::U8(v.PrintText(cells::invariant_LCTX, 2));
}

// Equal as numbers within 1e-12 relative, or as texts.
bool SameValue(const std::string& ours, const std::string& theirs)
{
    char* e1 = nullptr;
    char* e2 = nullptr;
    const double a = std::strtod(ours.c_str(), &e1), b = std::strtod(theirs.c_str(), &e2);
    if (!ours.empty() && !theirs.empty() && *e1 == 0 && *e2 == 0)
        return std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b));
    return ours == theirs;
}

// Up to case, blanks and the digits a number is printed with (Gnumeric prints 0.05 with 27).
std::string Plain(const std::string& s)
{
    std::string o;
    for (size_t i = 0; i < s.size();) {
        const unsigned char ch = static_cast<unsigned char>(s[i]);
        const bool inName = !o.empty() && (std::isalpha(static_cast<unsigned char>(o.back())) || o.back() == '$');
        if (std::isdigit(ch) && !inName && (o.empty() || !std::isdigit(static_cast<unsigned char>(o.back())))) {
            char* end = nullptr;
            const double v = std::strtod(s.c_str() + i, &end);
            char num[40];
            std::snprintf(num, sizeof num, "%.15g", v);
            o += num;
            i = size_t(end - s.c_str());
            continue;
        }
        if (ch != ' ')
            o += char(std::toupper(ch));
        ++i;
    }
    return o;
}

class ExcelPeerFormulas : public booktest::PeerBookTest {
protected:
    void SetUp() override
    {
        PeerBookTest::SetUp();
        CSExcelExchange::ResetForTesting();
        if (access("/usr/bin/ssconvert", X_OK) != 0 || access("/usr/bin/python3", X_OK) != 0)
            GTEST_SKIP() << "no /usr/bin/ssconvert or /usr/bin/python3";
    }
    // ssconvert's CSV of the first sheet of an .xls file, recalculated first.
    std::vector<std::vector<std::string>> Recalculated(const std::string& xls)
    {
        const std::string csv = folder + "/recalc.csv";
        std::remove(csv.c_str());
        // Raw values: a date-formatted result is compared as its number.
        Shell("/usr/bin/ssconvert --recalc --export-type=Gnumeric_stf:stf_assistant -O 'format=raw separator=,' '" +
              xls + "' '" + csv + "'");
        return ReadCsv(csv);
    }
    // Column B's formulas as Gnumeric prints them: row -> text.
    std::map<int, std::string> Printed(const std::string& xls)
    {
        std::map<int, std::string> out;
        for (const auto& [at, text] : xlspeer::GnumericFormulas(xls, "Calc", folder))
            if (at.second == 1)
                out[at.first] = text;
        return out;
    }

};

} // namespace

TEST_F(ExcelPeerFormulas, RecalculatedResultsEqualGnumericsAndTheFormulasPrintAsItsOwn)
{
    const std::string source = folder + "/book.gnumeric", peer = folder + "/book.xls";
    std::ofstream(source) << Source();
    Shell("/usr/bin/ssconvert --recalc '" + source + "' '" + peer + "'");
    if (access(peer.c_str(), R_OK) != 0)
        GTEST_SKIP() << "/usr/bin/ssconvert did not convert";
    const auto theirs = Recalculated(peer);
    ASSERT_GE(theirs.size(), std::size(kFormulas));

    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(peer)));
    ASSERT_EQ(wb->GetSheetCount(), 2);
    CSDoc& s = *wb->GetSheet(0);
    // The cached results as Gnumeric stored them: every error kind arrives as its own.
    for (int row = 0; row < int(std::size(kFormulas)); ++row) {
        CSCell* cell = s.FindCell(WORD(row), 1);
        ASSERT_TRUE(cell) << kFormulas[row].source;
        EXPECT_EQ(cell->GetFormula() != nullptr, size_t(row) < kTranslated) << kFormulas[row].source;
        EXPECT_TRUE(SameValue(ValueText(cell->GetValue()), theirs[size_t(row)][1]))
            << kFormulas[row].source << ": cached " << ValueText(cell->GetValue()) << ", Gnumeric " << theirs[size_t(row)][1];
    }
    // Recalculated by our engine: the same results.
    for (int i = 0; i < wb->GetSheetCount(); ++i)
        wb->GetSheet(i)->RecalculateAll();
    for (int row = 0; row < int(std::size(kFormulas)); ++row) {
        CSCell* cell = s.FindCell(WORD(row), 1);
        ASSERT_TRUE(cell);
        EXPECT_TRUE(SameValue(ValueText(cell->GetValue()), theirs[size_t(row)][1]))
            << kFormulas[row].source << " = "
            << (cell->GetFormula() ? booktest::U8(cell->GetFormula()->PrintText(*s.ctx())) : "") << ": ours "
            << ValueText(cell->GetValue()) << ", Gnumeric " << theirs[size_t(row)][1];
    }

    // Written again by us: Gnumeric prints each formula as it prints its own file's, and that
    // is the source's formula up to case and blanks; recalculated there, the same results.
    const std::string ours = folder + "/ours.xls";
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(ours)));
    Close(wb);
    const auto printedTheirs = Printed(peer), printedOurs = Printed(ours);
    ASSERT_EQ(printedTheirs.size(), std::size(kFormulas));
    EXPECT_EQ(printedOurs.size(), kTranslated);
    for (int row = 0; row < int(kTranslated); ++row) {
        const PeerFormula& f = kFormulas[row];
        EXPECT_EQ(Plain(printedTheirs.at(row)), Plain(f.theirs ? f.theirs : f.source));
        ASSERT_TRUE(printedOurs.count(row)) << f.source;
        if (f.ours)
            EXPECT_EQ(Plain(printedOurs.at(row)), Plain(f.ours));
        else
            EXPECT_EQ(printedOurs.at(row), printedTheirs.at(row)) << f.source;
    }
    const auto again = Recalculated(ours);
    ASSERT_GE(again.size(), std::size(kFormulas));
    for (size_t row = 0; row < std::size(kFormulas); ++row)
        EXPECT_TRUE(SameValue(again[row][1], theirs[row][1])) << kFormulas[row].source << ": " << again[row][1];
}

TEST_F(ExcelPeerFormulas, FrozenPanesOfGnumericStayFrozen)
{
    // Two columns and three rows frozen on the first sheet, none on the second.
    const std::string source = R"(<?xml version="1.0" encoding="UTF-8"?>
<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">
<gnm:SheetNameIndex><gnm:SheetName>Panes</gnm:SheetName><gnm:SheetName>Open</gnm:SheetName></gnm:SheetNameIndex>
<gnm:Sheets><gnm:Sheet><gnm:Name>Panes</gnm:Name><gnm:MaxCol>0</gnm:MaxCol><gnm:MaxRow>0</gnm:MaxRow>
<gnm:SheetLayout TopLeft="C4"><gnm:FreezePanes FrozenTopLeft="A1" UnfrozenTopLeft="C4"/></gnm:SheetLayout>
<gnm:Cells><gnm:Cell Row="0" Col="0" ValueType="40">1</gnm:Cell></gnm:Cells></gnm:Sheet>
<gnm:Sheet><gnm:Name>Open</gnm:Name><gnm:MaxCol>0</gnm:MaxCol><gnm:MaxRow>0</gnm:MaxRow>
<gnm:Cells><gnm:Cell Row="0" Col="0" ValueType="40">2</gnm:Cell></gnm:Cells></gnm:Sheet></gnm:Sheets></gnm:Workbook>
)";
    std::ofstream(folder + "/panes.gnumeric") << source;
    Shell("/usr/bin/ssconvert '" + folder + "/panes.gnumeric' '" + folder + "/panes.xls'");
    if (access((folder + "/panes.xls").c_str(), R_OK) != 0)
        GTEST_SKIP() << "/usr/bin/ssconvert did not convert";
    const std::string script = "import sys, xlrd\n"
                               "for s in xlrd.open_workbook(sys.argv[1], formatting_info=True).sheets():\n"
                               "    print(s.name, s.panes_are_frozen, s.vert_split_pos, s.horz_split_pos)\n";
    std::ofstream(folder + "/panes.py") << script;
    auto peer = [&](const std::string& xls) {
        return Shell("/usr/bin/python3 '" + folder + "/panes.py' '" + folder + "/" + xls + "'");
    };
    const std::string theirs = peer("panes.xls");
    if (theirs.find("No module named") != std::string::npos)
        GTEST_SKIP() << "python3-xlrd is missing";
    ASSERT_EQ(theirs, "Panes 1 2 3\nOpen 0 0 0\n");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(folder + "/panes.xls")));
    ASSERT_EQ(wb->GetSheetCount(), 2);
    EXPECT_EQ(wb->GetSheet(0)->GetFrozenColumns(), 2);
    EXPECT_EQ(wb->GetSheet(0)->GetFrozenRows(), 3);
    EXPECT_EQ(wb->GetSheet(1)->GetFrozenColumns(), 0);
    EXPECT_EQ(wb->GetSheet(1)->GetFrozenRows(), 0);
    // Written again, xlrd reads the same panes.
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(folder + "/ours.xls")));
    Close(wb);
    EXPECT_EQ(peer("ours.xls"), theirs);
}
