// Block text both ways with ssconvert and LibreOffice: the tab and comma text a copied block
// gives reads back as the same cells in both, and their text of an openpyxl workbook imports
// into the same cells here.
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"

#include <cstdlib>

using booktest::BookTest;

namespace {

// Asks for execute permission on the full path, so a peer installed elsewhere counts as absent and
// its share of the test is passed over.
bool Has(const char* program)
{
    return access(program, X_OK) == 0;
}

// Quotes, separators inside fields, empty fields, non-Latin text, numbers.
const char16_t* const kRows[3][4] = {
    {u"a,b", u"say \"hi\"", u"", u"end"},
    {u"tab\there", u"\u03B1\u03B2\u03B3 \u03A9mega", u"7", u""},
    {u"", u"x;y", u"\u00FCn\u00EF", u"3.5"},
};

// Prints the first sheet of each workbook named on the command line as JSON rows of texts
// (numbers as the shortest text that reads back, empty cells as "").
const char* kDump = R"(
import json, sys, openpyxl
for path in sys.argv[1:]:
    ws = openpyxl.load_workbook(path).active
    rows = []
    for r in range(1, 4):
        row = []
        for c in range(1, 5):
            v = ws.cell(r, c).value
            if v is None:
                v = ''
            elif isinstance(v, float) and v.is_integer():
                v = str(int(v))
            row.append(str(v))
        rows.append(row)
    print(json.dumps(rows, ensure_ascii=True))
)";

// Both sides are reduced to one JSON text: Json writes it from a sheet here and kDump from a
// workbook file, so a single string comparison covers all twelve cells.
class BlockTextPeers : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        // Both tests need Python, so the skip sits here: GoogleTest then leaves out the test body
        // but still runs TearDown. The other peers are looked for inside the tests.
        if (!Has("/usr/bin/python3"))
            GTEST_SKIP() << "no /usr/bin/python3";
        CSAppSettings::Get().worksheetCount = 1;
    }
    void TearDown() override
    {
        // With -f a folder that was never made, or is listed twice because Soffice ran twice,
        // raises no error.
        for (const std::string& dir : m_dirs)
            std::system(("rm -rf '" + dir + "'").c_str());
        BookTest::TearDown();
    }
    // A folder a peer writes into, removed with what it holds.
    std::string TempDir(const std::string& name)
    {
        m_dirs.push_back(TempPath(name));
        return m_dirs.back();
    }
    std::string Run(const std::string& command)
    {
        const std::string out = TempPath("peer.out");
        // Only standard output is kept. A non-zero exit puts "failed: " in front of it, so
        // comparing the result with "" checks both that the command succeeded and that it printed
        // nothing.
        const int rc = std::system((command + " > " + out + " 2>/dev/null").c_str());
        const auto bytes = booktest::ReadFile(out);
        return (rc == 0 ? "" : "failed: ") + std::string(bytes.begin(), bytes.end());
    }
    std::string Python(const std::string& script, const std::string& args)
    {
        const std::string file = TempPath("peer.py");
        // The unnamed stream closes at the end of this statement, so the whole script is on disk
        // before Python starts.
        std::ofstream(file) << script;
        return Run("/usr/bin/python3 " + file + " " + args);
    }
    std::string Soffice(const std::string& args)
    {
        // A profile of its own keeps the run away from the user's settings and from an office
        // instance already open. Callers drop the returned text, so a failed conversion shows when
        // its output file is read.
        const std::string profile = TempDir("lo-profile");
        return Run("HOME=" + profile + " XDG_CONFIG_HOME=" + profile + " timeout 180 /usr/bin/soffice --headless --norestore " +
                   "-env:UserInstallation=file://" + profile + " " + args);
    }
    // The sheet's first three rows and four columns as the dump prints them.
    static std::string Json(CSDoc& sheet)
    {
        // The spacing and escapes must match json.dumps character for character; the first row
        // comes out as ["a,b", "say \"hi\"", "", "end"].
        std::string out = "[";
        for (int row = 0; row < 3; ++row) {
            out += row ? ", [" : "[";
            for (int col = 0; col < 4; ++col) {
                out += col ? ", \"" : "\"";
                for (char16_t c : sheet.GetCellValueText(col, row)) {
                    char buf[8];
                    if (c == u'"' || c == u'\\') {
                        out += '\\';
                        out += char(c);
                    } else if (c == u'\t') {
                        out += "\\t";
                    } else if (c < 0x20 || c > 0x7E) {
                        std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
                        out += buf;
                    } else {
                        out += char(c);
                    }
                }
                out += '"';
            }
            out += ']';
        }
        return out + "]";
    }
    std::vector<std::string> m_dirs;
    // The file name without folder and extension, as LibreOffice names what it converts.
    static std::string Stem(const std::string& path)
    {
        // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole name is kept.
        const std::string name = path.substr(path.rfind('/') + 1);
        return name.substr(0, name.rfind('.'));
    }
    static void Fill(CSDoc& sheet)
    {
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col)
                if (*kRows[row][col])
                    Enter(sheet, col, row, kRows[row][col]);
    }
};

} // namespace

TEST_F(BlockTextPeers, OurBlockTextReadsAsTheSameCells)
{
    CSWorkbook* wb = NewBook();
    CSDoc& sheet = *wb->GetSheet(0);
    Fill(sheet);
    const std::string want = Json(sheet);
    CSCellTransfer t;
    // Ranges run left, top, right, bottom: columns 0 to 3 and rows 0 to 2, the shape of kRows.
    t.source = {0, 0, 3, 2};
    const auto block = calctest::Store([&](CArchive& ar) { sheet.WriteRangeNative(ar, t); });
    struct Case {
        const char* name;
        bool tab;
        // The first number is the separator's character code, 9 for tab and 44 for comma, and must
        // agree with the tab flag.
        const char* loFilter;
    } cases[] = {{"block-tab.txt", true, "9,34,65535,1"}, {"block-comma.txt", false, "44,34,65535,1"}};
    for (const Case& c : cases) {
        // The Unicode clipboard form, without its terminating zero.
        auto text = calctest::Store([&](CArchive& out) {
            // The exporters read the stored native block, not the cells, so each case loads the
            // same block afresh.
            calctest::Load(block, [&](CArchive& in) {
                CSCellTransfer x;
                x.clipboardFormat = 13;
                c.tab ? sheet.ExportTabText(in, out, x) : sheet.ExportCommaText(in, out, x);
            });
        });
        // The terminator is one 16-bit zero, two bytes; with fewer the unsigned subtraction below
        // would wrap.
        ASSERT_GE(text.size(), 2u);
        text.resize(text.size() - 2);
        const std::string path = TempPath(c.name);
        booktest::WriteFile(path, text);
        std::vector<std::string> books;
        if (Has("/usr/bin/ssconvert")) {
            books.push_back(TempPath(std::string("ss-") + c.name + ".xlsx"));
            ASSERT_EQ(Run("/usr/bin/ssconvert --import-encoding=UTF-16LE -I Gnumeric_stf:stf_csvtab " + path + " " +
                          books.back()),
                      "");
        }
        if (Has("/usr/bin/soffice")) {
            const std::string dir = TempDir(std::string("lo-") + c.name);
            Soffice("--infilter='Text - txt - csv (StarCalc):" + std::string(c.loFilter) + "' --convert-to xlsx --outdir " +
                    dir + " " + path);
            // LibreOffice picks the file name itself: block-tab.txt becomes block-tab.xlsx in the
            // folder given.
            books.push_back(dir + "/" + Stem(path) + ".xlsx");
        }
        for (const std::string& book : books)
            EXPECT_EQ(Python(kDump, book), want + "\n") << book;
    }
    Close(wb);
}

TEST_F(BlockTextPeers, TheirTextImportsIntoTheSameCells)
{
    CSWorkbook* wb = NewBook();
    Fill(*wb->GetSheet(0));
    const std::string want = Json(*wb->GetSheet(0));
    Close(wb);
    const std::string book = TempPath("peer.xlsx");
    ASSERT_EQ(Python(R"(
import sys, openpyxl
rows = [["a,b", 'say "hi"', None, "end"], ["tab\there", "\u03b1\u03b2\u03b3 \u03a9mega", 7, None],
        [None, "x;y", "\u00fcn\u00ef", "3.5"]]
wb = openpyxl.Workbook()
for r in rows:
    wb.active.append(r)
wb.save(sys.argv[1])
)",
                     book),
              "");
    struct Text {
        std::string path;
        bool tab;
    };
    std::vector<Text> texts;
    if (Has("/usr/bin/ssconvert"))
        for (bool tab : {true, false}) {
            texts.push_back({TempPath(tab ? "ss.tab" : "ss.csv"), tab});
            // The tab goes in double quotes inside the shell's single-quoted argument, so it
            // arrives as the separator's value and not as a gap between options.
            const std::string separator = tab ? "\"\t\"" : ",";
            ASSERT_EQ(Run("/usr/bin/ssconvert -T Gnumeric_stf:stf_assistant -O 'separator=" + separator +
                          " charset=UTF-16LE format=raw' " + book + " " + texts.back().path),
                      "");
        }
    if (Has("/usr/bin/soffice"))
        for (bool tab : {true, false}) {
            // Both conversions write peer.csv, so one shared folder would lose the tab text before
            // the loop below reads it.
            const std::string dir = TempDir(tab ? "lo-tab" : "lo-comma");
            Soffice("--convert-to 'csv:Text - txt - csv (StarCalc):" + std::string(tab ? "9" : "44") +
                    ",34,65535' --outdir " + dir + " " + book);
            texts.push_back({dir + "/" + Stem(book) + ".csv", tab});
        }
    for (const Text& t : texts) {
        std::vector<BYTE> bytes = booktest::ReadFile(t.path);
        ASSERT_FALSE(bytes.empty()) << t.path;
        // 16-bit text is told by its byte-order mark; ssconvert leaves it out.
        if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xFE)
            bytes.insert(bytes.begin(), {0xFF, 0xFE});
        // A new workbook for each text keeps cells of an earlier import from hiding a failed one.
        // The checks after this do not return early, so Close is reached.
        CSWorkbook* back = NewBook();
        CSDoc& sheet = *back->GetSheet(0);
        const CSRange target{0, 0, 3, 2};
        const CSTextImportResult result = t.tab ? sheet.ImportTabText(target, bytes) : sheet.ImportCommaText(target, bytes);
        EXPECT_FALSE(result.stopped) << t.path;
        EXPECT_EQ(Json(sheet), want) << t.path;
        Close(back);
    }
}
