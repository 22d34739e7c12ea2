// Our text files read by Python's csv module and by ssconvert, and theirs read by us.
#include "apps/qvcalc/exchange/text/TextExchange.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "platform/win/tests/ScopedLocale.h"

#include <cstdlib>

using booktest::BookTest;

namespace {

bool Has(const char* program)
{
    return access(program, X_OK) == 0;
}

// The sheet's cells of the first three rows and columns as a JSON list of rows.
std::string Json(CSDoc& sheet)
{
    std::string out = "[";
    for (int row = 0; row < 3; ++row) {
        out += row ? ",[" : "[";
        for (int col = 0; col < 3; ++col) {
            out += col ? ",\"" : "\"";
            for (char c : booktest::U8(sheet.GetCellValueText(col, row))) {
                if (c == '"' || c == '\\')
                    out += '\\';
                if (c == '\n')
                    out += "\\n";
                else if (c == '\r')
                    out += "\\r";
                else if (c == '\t')
                    out += "\\t";
                else
                    out += c;
            }
            out += '"';
        }
        out += ']';
    }
    return out + "]";
}

class TextPeers : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        if (!Has("/usr/bin/python3"))
            GTEST_SKIP() << "no /usr/bin/python3";
    }
    // Runs the script with the arguments; its output when it exits 0, else "failed: " and it.
    std::string Python(const std::string& script, const std::string& args)
    {
        const std::string file = TempPath("peer.py");
        const std::string out = TempPath("peer.out");
        std::ofstream(file) << script;
        const int rc = std::system(("/usr/bin/python3 " + file + " " + args + " > " + out + " 2>&1").c_str());
        const auto bytes = booktest::ReadFile(out);
        return (rc == 0 ? "" : "failed: ") + std::string(bytes.begin(), bytes.end());
    }
    static void Fill(CSDoc& sheet)
    {
        const char16_t* cells[3][3] = {{u"a,b", u"say \"hi\"", u"two\nlines"},
                                       {u"tab\there", u"  lead", u"3.5"},
                                       {u"3/5/2024", u"caf\u00E9 \u00DCber \u00F1", u"-12"}};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                Enter(sheet, col, row, cells[row][col]);
    }
};

// Reads argv[2] as csv with the encoding and separator of argv[3] and argv[4] and compares it
// with the JSON rows of argv[1]; a date cell may come back in another form.
const char* kCompare = R"(
import csv, json, sys, datetime
want = json.load(open(sys.argv[1], encoding='utf-8'))
sep = '\t' if sys.argv[4] == 'tab' else ','
with open(sys.argv[2], newline='', encoding=sys.argv[3]) as f:
    got = [row for row in csv.reader(f, delimiter=sep)]
def same(a, b):
    if a == b:
        return True
    for fa in ('%m/%d/%Y', '%Y/%m/%d', '%Y-%m-%d'):
        for fb in ('%m/%d/%Y', '%Y/%m/%d', '%Y-%m-%d'):
            try:
                if datetime.datetime.strptime(a, fa) == datetime.datetime.strptime(b, fb):
                    return True
            except ValueError:
                pass
    return False
for r, row in enumerate(want):
    have = got[r] if r < len(got) else []
    have = have + [''] * (len(row) - len(have))
    for c, cell in enumerate(row):
        if not same(cell, have[c]):
            print('cell', r, c, repr(cell), '!=', repr(have[c]))
print('rows', len(got))
)";

} // namespace

TEST_F(TextPeers, OurFilesReadTheSameInPythonAndSsconvert)
{
    CSWorkbook* wb = NewBook();
    CSDoc& sheet = *wb->GetSheet(0);
    Fill(sheet);
    const std::string want = TempPath("want.json");
    std::ofstream(want) << Json(sheet);
    // New text is written as the system writes text: UTF-8 under a UTF-8 locale, else ANSI.
    struct Case {
        const char* name;
        const char* encoding;
        const char* separator;
        const char* lang;
    } cases[] = {{"ours.csv", "utf-8", "comma", "en_US.UTF-8"},
                 {"ours.prn", "utf-8", "tab", "en_US.UTF-8"},
                 {"ours.txt", "utf-16", "tab", "en_US.UTF-8"},
                 {"latin.csv", "cp1252", "comma", "de_DE.ISO-8859-1"}};
    for (const Case& c : cases) {
        const qvtest::ScopedLocale locale(c.lang);
        const std::string path = TempPath(c.name);
        wb->SetFileType(0);
        ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
        EXPECT_EQ(Python(kCompare, want + " " + path + " " + c.encoding + " " + c.separator), "rows 3\n") << c.name;
    }
    if (Has("/usr/bin/ssconvert")) {
        const std::string out = TempPath("ssconvert.csv");
        const std::string command = "/usr/bin/ssconvert --import-encoding=UTF-8 " + TempPath("ours.csv") + " " + out +
                                    " > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(Python(kCompare, want + " " + out + " utf-8 comma"), "rows 3\n");
    }
    Close(wb);
}

TEST_F(TextPeers, TheirFilesImportToTheSameCells)
{
    CSWorkbook* wb = NewBook();
    Fill(*wb->GetSheet(0));
    const std::string want = Json(*wb->GetSheet(0));
    Close(wb);
    const std::string wantPath = TempPath("want.json");
    std::ofstream(wantPath) << want;
    // Python writes quoted fields with LF line ends; ssconvert rewrites that file.
    const std::string python = TempPath("python.csv");
    ASSERT_EQ(Python(R"(
import csv, json, sys
rows = json.load(open(sys.argv[1], encoding='utf-8'))
with open(sys.argv[2], 'w', newline='', encoding='cp1252') as f:
    csv.writer(f, lineterminator='\n').writerows(rows)
)",
                     wantPath + " " + python),
              "");
    std::vector<std::string> files{python};
    if (Has("/usr/bin/ssconvert")) {
        files.push_back(TempPath("ssconvert.csv"));
        const std::string command = "/usr/bin/ssconvert --import-encoding=CP1252 -T Gnumeric_stf:stf_assistant -O "
                                    "'separator=, charset=CP1252 eol=unix' " +
                                    python + " " + files.back() + " > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    for (const std::string& file : files) {
        CSWorkbook* back = NewBook();
        ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(file))) << file;
        EXPECT_EQ(Json(*back->GetSheet(0)), want) << file;
        Close(back);
    }
}
