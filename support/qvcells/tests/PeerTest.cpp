// The engine against two other spreadsheets: the formulas and formats of tests/data/peer go
// into an xlsx (python3-openpyxl), Gnumeric's ssconvert (with recalculation) and LibreOffice
// headless (recalculation forced) write it as CSV as shown, once each, and the engine's values
// and texts must agree with them.
#include "support/qvcells/tests/TestSupport.h"

#include "support/qvcells/CellValue.h"
#include "support/qvcells/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using qvtest::U16;
using qvtest::U8;

namespace {

// Checks the engine against text exported by other spreadsheet programs. Converted() prepares the
// exported tables on first use, and both tests share that static result until the suite's teardown
// deletes its directory. A case is tied to its exported cell by position alone: case k of a TSV
// file is looked up at zero-based CSV row 29 + k, in column 7 for formulas and column 10 for
// formats. Differs() then judges formula values by kind, while formats are compared as exact text.
std::vector<std::vector<std::string>> ReadTsv(const fs::path& path)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Blank and '#' lines are dropped before counting, so case indexes, and with them the CSV
        // rows looked up, count data lines only.
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::stringstream s(line);
        std::string f;
        // Empty fields between tabs are kept, but a tab at the end of the line adds no empty last
        // field, so optional columns need a size check.
        while (std::getline(s, f, '\t'))
            fields.push_back(f);
        rows.push_back(fields);
    }
    return rows;
}

// Scans the whole file character by character rather than line by line, because a quoted field may
// itself hold commas and line breaks.
std::vector<std::vector<std::string>> ReadCsv(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // There is always one open row, so rows.back() is valid from the first character on.
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < data.size(); ++i) {
        char c = data[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one: "a""b" gives a"b. This test must come
            // before the one for a closing quote.
            if (c == '"' && i + 1 < data.size() && data[i + 1] == '"')
                field.push_back('"'), ++i;
            else if (c == '"')
                quoted = false;
            else
                field.push_back(c);
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().push_back(field);
            field.clear();
        } else if (c == '\n' || c == '\r') {
            // CR LF counts as one line end; taken as two it would insert an empty row and shift
            // every later case.
            if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n')
                ++i;
            rows.back().push_back(field);
            field.clear();
            rows.emplace_back();
        } else {
            field.push_back(c);
        }
    }
    // Keeps the last field of a file that does not end in a line break. After a final line break
    // both parts are false, and only an empty row is left over.
    if (!field.empty() || !rows.back().empty())
        rows.back().push_back(field);
    return rows;
}

// Row and column are zero-based. A position outside the table gives empty text, the same as an
// empty cell.
std::string Cell(const std::vector<std::vector<std::string>>& csv, size_t row, size_t col)
{
    if (row >= csv.size() || col >= csv[row].size())
        return {};
    std::string s = csv[row][col];
    // Gnumeric writes the minus sign as U+2212.
    for (size_t at; (at = s.find("\xE2\x88\x92")) != std::string::npos;)
        s.replace(at, 3, "-");
    return s;
}

bool Run(const std::string& cmd)
{
    return std::system(cmd.c_str()) == 0;
}

// A nonempty skip means that no peer can be used and holds the reason the tests print. The gn and
// lo tables are filled only when their have flag is true.
struct Peers {
    fs::path dir;
    bool haveGnumeric = false, haveLibre = false;
    std::vector<std::vector<std::string>> gn, lo;
    std::string skip;
};

Peers& Converted()
{
    // The lambda runs once per process, at the first call, so the slow conversions are not
    // repeated for the second test.
    static Peers p = [] {
        Peers r;
        fs::path data = fs::path(QV_TEST_DATA_DIR) / "peer";
        // Returning here leaves dir empty, which tells the teardown that there is nothing to
        // delete.
        if (!fs::exists("/usr/bin/python3") || !Run("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1")) {
            r.skip = "python3-openpyxl is not installed";
            return r;
        }
        // The process id keeps test processes running at the same time out of each other's files.
        r.dir = fs::temp_directory_path() / ("qvcells-peer-" + std::to_string(getpid()));
        fs::create_directories(r.dir);
        std::string xlsx = (r.dir / "peer.xlsx").string();
        if (!Run("/usr/bin/python3 '" + (data / "make_xlsx.py").string() + "' '" + data.string() + "' '" + xlsx + "'")) {
            r.skip = "the peer workbook could not be written";
            return r;
        }
        if (fs::exists("/usr/bin/ssconvert")) {
            std::string out = (r.dir / "gn.csv").string();
            // Success needs both a zero exit status and the output file, since ReadCsv would turn
            // a missing file into an empty table.
            r.haveGnumeric = Run("/usr/bin/ssconvert --recalc -T Gnumeric_stf:stf_assistant -O 'format=preserve separator=,' '" +
                                 xlsx + "' '" + out + "' >/dev/null 2>&1") &&
                             fs::exists(out);
            if (r.haveGnumeric)
                r.gn = ReadCsv(out);
        }
        if (fs::exists("/usr/bin/soffice")) {
            // A private profile that makes LibreOffice recalculate every formula on load.
            fs::path prof = r.dir / "profile" / "user";
            // The settings file must lie in the "user" folder of the directory passed as
            // UserInstallation, and be there before soffice starts.
            fs::create_directories(prof);
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before the command below reads it.
            std::ofstream(prof / "registrymodifications.xcu")
                << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                   "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                   "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                   "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop oor:name=\"OOXMLRecalcMode\" "
                   "oor:op=\"fuse\"><value>0</value></prop></item>\n"
                   "</oor:items>\n";
            std::string cmd = "cd '" + r.dir.string() + "' && HOME='" + r.dir.string() + "' XDG_CONFIG_HOME='" + r.dir.string() +
                              "' /usr/bin/soffice -env:UserInstallation=file://" + (r.dir / "profile").string() +
                              " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,true,"
                              "false,false' --outdir '" +
                              (r.dir / "lo").string() + "' '" + xlsx + "' >/dev/null 2>&1";
            // soffice names its output after the input file, so peer.xlsx becomes peer.csv in the
            // output directory.
            fs::path out = r.dir / "lo" / "peer.csv";
            r.haveLibre = Run(cmd) && fs::exists(out);
            if (r.haveLibre)
                r.lo = ReadCsv(out);
        }
        // One working peer is enough for the tests to run; each comparison checks the have flags
        // for itself.
        if (!r.haveGnumeric && !r.haveLibre)
            r.skip = "neither /usr/bin/ssconvert nor /usr/bin/soffice is installed";
        return r;
    }();
    return p;
}

class PeerTest : public ::testing::Test {
protected:
    static void TearDownTestSuite()
    {
        Peers& p = Converted();
        if (!p.dir.empty()) {
            // With an error code, a failed removal does not throw and cannot fail the suite.
            std::error_code ec;
            fs::remove_all(p.dir, ec);
        }
    }
};

// The workbook of grid.tsv on the engine's side.
void LoadGrid(qvtest::Book& b)
{
    cells::CTX& ctx = *b.sheet->ctx();
    // Each line needs three fields: the cell, the kind ("s" text, "d" date, anything else typed
    // input) and the value.
    for (auto& row : ReadTsv(fs::path(QV_TEST_DATA_DIR) / "peer" / "grid.tsv")) {
        std::u16string cell = U16(row[0]), value = U16(row[2]);
        LPCWSTR p = cell.c_str();
        CCCellValue v;
        if (row[1] == "s") {
            // The text is stored directly instead of going through Enter, so a string that looks
            // like a number or formula stays text.
            v.SetText(value);
            std::u16string name = cell;
            // Addresses here have one upper-case column letter; "C12" gives column 2 and row 11,
            // both zero-based.
            BYTE c = BYTE(name[0] - u'A');
            WORD r = WORD(std::stoi(row[0].substr(1)) - 1);
            b.sheet->GetOrCreateCell(c, r)->SetValue(ctx, v);
        } else if (row[1] == "d") {
            CCNumberFormat f;
            f.setCustomFormat(u"yyyy-mm-dd hh:mm:ss");
            // The value is a serial number stored together with its date format, so formulas
            // reading the cell meet a date and not a bare number.
            v.Set(std::stod(row[2]), f);
            BYTE c = BYTE(cell[0] - u'A');
            WORD r = WORD(std::stoi(row[0].substr(1)) - 1);
            b.sheet->GetOrCreateCell(c, r)->SetValue(ctx, v);
        } else {
            b.sheet->Enter(cell, value);
        }
        (void)p;
    }
    b.Calc();
}

bool ParseNumber(const std::string& s, double& v)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    // The whole string must be consumed: "12abc" stops at 'a' and is no number. v is written even
    // then, so callers use it only after true.
    return end && *end == 0;
}

// LibreOffice shows the errors that have no spreadsheet-wide name by its own codes (Err:502
// invalid argument, Err:504 a wrong parameter, ...); any error of ours agrees with one.
bool LibreOfficeError(const std::string& peer)
{
    return peer.size() == 7 && peer.rfind("Err:", 0) == 0;
}

// Why the engine's value differs from a peer's text; empty when they agree.
std::string Differs(const CCCellValue& ours, const std::string& peer, double tol)
{
    cells::CTX ctx(nullptr, &cells::invariant_LCTX);
    std::string mine = U8(ours.PrintText(cells::invariant_LCTX, 1));
    double p;
    if (ours.IsNumber()) {
        double x = ours.GetDouble();
        // Logicals also pass IsNumber, so they are matched by word first; a peer that shows 1 or 0
        // instead falls through to the numeric comparison.
        if (ours.IsLogical() && (peer == "TRUE" || peer == "FALSE"))
            return (peer == "TRUE") == (x != 0) ? "" : "logical " + mine;
        if (!ParseNumber(peer, p))
            return "number " + mine;
        double scale = std::max(std::fabs(x), std::fabs(p));
        // The peers print 15 significant digits.
        double allowed = std::max(tol, 1e-14) * scale;
        // A relative allowance is useless next to zero, so two values both below 1e-300 count as
        // equal. A result of 1e-17 against 0 still differs.
        return std::fabs(x - p) <= allowed || (scale < 1e-300) ? "" : "number " + mine;
    }
    if (ours.IsText())
        return mine == peer ? "" : "text \"" + mine + "\"";
    if (ours.IsError())
        return mine == peer || LibreOfficeError(peer) ? "" : "error " + mine;
    // What is left is an empty value, which agrees only with an empty peer cell.
    return peer.empty() ? "" : "empty";
}

} // namespace

// Whether two peers' texts of one cell agree (numbers within the digits both print).
bool PeersAgree(const std::string& a, const std::string& b)
{
    // This comparison uses its own fixed tolerance, not the tol= of the case, and feeds only the
    // printed statistics.
    double x, y;
    if (ParseNumber(a, x) && ParseNumber(b, y))
        return std::fabs(x - y) <= 1e-12 * std::max(std::fabs(x), std::fabs(y)) ||
               std::max(std::fabs(x), std::fabs(y)) < 1e-300;
    // A code such as Err:502 matches any '#' error of the other peer, as there is no one-to-one
    // mapping.
    if ((LibreOfficeError(a) && b.rfind('#', 0) == 0) || (LibreOfficeError(b) && a.rfind('#', 0) == 0))
        return true;
    return a == b;
}

// Every case of formulas.tsv: without options the engine agrees with both peers; with
// follows=<peer> with that one; with differs=<reason> the engine keeps a result of its own
// that neither peer gives (the reason says why), and the case must still differ from both, so
// that no stale reason stays. The figures of agreement are printed, and at least 97% of the
// cases agree with one peer or more.
TEST_F(PeerTest, FormulasAgree)
{
    Peers& peers = Converted();
    if (!peers.skip.empty())
        GTEST_SKIP() << peers.skip;
    qvtest::Book b;
    LoadGrid(b);
    auto cases = ReadTsv(fs::path(QV_TEST_DATA_DIR) / "peer" / "formulas.tsv");
    // A missing file reads as no rows, and the loop would then pass without checking anything. It
    // also keeps compared above zero for the percentages.
    ASSERT_GT(cases.size(), 600u);
    // The first formula goes into H30, which is CSV row 29 and column 7 when counted from zero.
    int row = 30;
    std::vector<std::u16string> cells;
    for (auto& c : cases) {
        std::u16string at = u"H" + U16(std::to_string(row++));
        ASSERT_TRUE(b.sheet->Enter(at, U16(c[1]))) << "the engine does not read " << c[1];
        cells.push_back(at);
    }
    b.Calc();
    int withGn = 0, withLo = 0, withOne = 0, peersAgree = 0, compared = 0;
    std::string listed;
    for (size_t k = 0; k < cases.size(); ++k) {
        auto& c = cases[k];
        double tol = 1e-12;
        std::string follows, differs;
        // Options start at the fourth field and may come in any order; the third is used only in
        // failure messages.
        for (size_t i = 3; i < c.size(); ++i) {
            if (c[i].rfind("tol=", 0) == 0)
                tol = std::stod(c[i].substr(4));
            if (c[i].rfind("follows=", 0) == 0)
                follows = c[i].substr(8);
            if (c[i].rfind("differs=", 0) == 0)
                differs = c[i].substr(8);
        }
        const CCCellValue& ours = *b.sheet->ValueAt(cells[k]);
        size_t csvRow = 29 + k;
        std::string gn = peers.haveGnumeric ? Cell(peers.gn, csvRow, 7) : "";
        std::string lo = peers.haveLibre ? Cell(peers.lo, csvRow, 7) : "";
        // The flag is tested first because an absent peer's text is empty, which would otherwise
        // agree with an empty engine value.
        bool gnOk = peers.haveGnumeric && Differs(ours, gn, tol).empty();
        bool loOk = peers.haveLibre && Differs(ours, lo, tol).empty();
        ++compared;
        withGn += gnOk;
        withLo += loOk;
        withOne += gnOk || loOk;
        peersAgree += peers.haveGnumeric && peers.haveLibre && PeersAgree(gn, lo);
        std::string ourText = U8(ours.PrintText(cells::invariant_LCTX, 1));
        std::string seen = c[0] + ": " + c[1] + " = " + ourText + "; Gnumeric " + (peers.haveGnumeric ? gn : "-") +
                           ", LibreOffice " + (peers.haveLibre ? lo : "-");
        if (!gnOk && !loOk)
            listed += "  " + seen + (differs.empty() ? "" : " (" + differs + ")") + "\n";
        // These cases are listed and counted like the others but skip the checks per peer below.
        if (!differs.empty()) {
            EXPECT_FALSE(gnOk || loOk) << seen << ": agrees with a peer now, so differs= is stale";
            continue;
        }
        // follows=lo lifts the check against Gnumeric only; the one against LibreOffice below
        // still applies, and follows=gn works the other way round.
        if (peers.haveGnumeric && follows != "lo") {
            EXPECT_TRUE(gnOk) << seen << " (as Gnumeric " << c[2] << ")";
        }
        if (peers.haveLibre && follows != "gn") {
            EXPECT_TRUE(loOk) << seen << " (as LibreOffice " << c[2] << ")";
        }
    }
    auto pct = [&](int n) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.1f%%", 100.0 * n / compared);
        return std::string(buf);
    };
    std::printf("Engine table: %d cases; agree with Gnumeric %d (%s), with LibreOffice %d (%s), with one "
                "or both %d (%s); the peers agree with each other on %d (%s)\nDiffering from every peer:\n%s",
                compared, withGn, pct(withGn).c_str(), withLo, pct(withLo).c_str(), withOne, pct(withOne).c_str(),
                peersAgree, pct(peersAgree).c_str(), listed.c_str());
    // Whole-number arithmetic avoids rounding: 601 cases need 583 agreeing, since 58300 reaches
    // 58297 and 58200 does not.
    EXPECT_GE(withOne * 100, compared * 97) << "agreement with one peer or more below 97%";
}

TEST_F(PeerTest, FormatsShowTheSameText)
{
    Peers& peers = Converted();
    if (!peers.skip.empty())
        GTEST_SKIP() << peers.skip;
    auto cases = ReadTsv(fs::path(QV_TEST_DATA_DIR) / "peer" / "formats.tsv");
    ASSERT_GT(cases.size(), 50u);
    for (size_t k = 0; k < cases.size(); ++k) {
        auto& c = cases[k];
        // Here the optional third field is the bare peer name, gn or lo, without the follows=
        // prefix of the formula cases.
        std::string follows = c.size() > 2 ? c[2] : "";
        CCNumberFormat f;
        f.setCustomFormat(U16(c[1]));
        // The number is formatted directly, without a sheet or a calculation, so a failure points
        // to the format code alone.
        std::string ours = U8(f.PrintNumber(std::stod(c[0]), &cells::invariant_LCTX, 0));
        size_t csvRow = 29 + k;
        if (peers.haveGnumeric && follows != "lo") {
            // The displayed text is what is tested, so there is no tolerance: a different digit,
            // space or sign fails.
            EXPECT_EQ(ours, Cell(peers.gn, csvRow, 10)) << c[0] << " as " << c[1] << " (Gnumeric)";
        }
        if (peers.haveLibre && follows != "gn") {
            EXPECT_EQ(ours, Cell(peers.lo, csvRow, 10)) << c[0] << " as " << c[1] << " (LibreOffice)";
        }
    }
}
