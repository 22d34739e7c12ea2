// A span of more than a day in elapsed hours ("[h]:mm:ss"), opened from a peer's workbook and
// saved as text and as a workbook, then the text opened again: the whole hours stay in every
// text and the code goes back as it came, for the peers to read the same.
#include "libs/qvcore/tests/SaveFaults.h"

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The first line of a text file, without its line end.
std::string FirstLine(const fs::path& file)
{
    std::string line;
    std::ifstream in(file, std::ios::binary);
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// Writes the number format code of A1 and A2 of an .xlsx (openpyxl) or an .xls (xlrd), a line each.
constexpr const char* kCodesOf = R"(import sys
path, out = sys.argv[1], sys.argv[2]
if path.endswith('.xls'):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    sheet = book.sheet_by_index(0)
    codes = [book.format_map[book.xf_list[sheet.cell_xf_index(r, 0)].format_key].format_str for r in range(2)]
else:
    import openpyxl
    sheet = openpyxl.load_workbook(path).active
    codes = [sheet['A1'].number_format, sheet['A2'].number_format]
open(out, 'w').write('\n'.join(codes) + '\n')
)";

class CalcElapsedRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("qvcalc-elapsed-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Saves `from` (in the test's folder) as `to` through the program's save tool.
    void Save(const std::string& from, const std::string& to)
    {
        const qvtest::ProgramRun run =
            qvtest::SaveBack("qvcalc", {from, (dir / to).string()}, dir, qvtest::Profile(dir / "profile"));
        ASSERT_EQ(run.status, 0) << from << " -> " << to << ": " << run.err;
        ASSERT_TRUE(fs::exists(dir / to)) << run.err;
    }
    // The codes of A1 and A2 a peer reads in a saved workbook.
    std::vector<std::string> CodesOf(const std::string& name)
    {
        const fs::path out = dir / (name + ".codes");
        EXPECT_TRUE(qvtest::RunPython(kCodesOf, {(dir / name).string(), out.string()})) << name;
        std::vector<std::string> codes;
        std::ifstream in(out);
        for (std::string line; std::getline(in, line);)
            codes.push_back(line);
        return codes;
    }
    fs::path dir;
};

TEST_F(CalcElapsedRoundTrip, WholeHoursStayInTheTextAndTheCodeGoesBackAsItCame)
{
    if (!qvtest::HavePythonModules("openpyxl"))
        GTEST_SKIP() << "/usr/bin/python3 has no openpyxl to write the workbook";
    // 255 hours 10 minutes 10 seconds: A1 in the built-in elapsed code (the file names it by
    // number only), A2 in a code of the file's own.
    ASSERT_TRUE(qvtest::RunPython("import sys, openpyxl\n"
                                  "wb = openpyxl.Workbook(); ws = wb.active\n"
                                  "span = 255 / 24 + 10 / 1440 + 10 / 86400\n"
                                  "ws['A1'] = span; ws['A1'].number_format = '[h]:mm:ss'\n"
                                  "ws['A2'] = span; ws['A2'].number_format = '[hh]:mm:ss'\n"
                                  "wb.save(sys.argv[1])\n",
                                  {(dir / "span.xlsx").string()}));
    ASSERT_TRUE(fs::exists(dir / "span.xlsx"));

    ASSERT_NO_FATAL_FAILURE(Save("span.xlsx", "shown.csv"));
    EXPECT_EQ(FirstLine(dir / "shown.csv"), "255:10:10");
    ASSERT_NO_FATAL_FAILURE(Save("span.xlsx", "saved.xlsx"));
    EXPECT_EQ(CodesOf("saved.xlsx"), (std::vector<std::string>{"[h]:mm:ss", "[hh]:mm:ss"}));

    // The text read back: "255:10:10" is a span again, not a quarter past three.
    ASSERT_NO_FATAL_FAILURE(Save("shown.csv", "again.csv"));
    EXPECT_EQ(FirstLine(dir / "again.csv"), "255:10:10");
    ASSERT_NO_FATAL_FAILURE(Save("shown.csv", "fromtext.xlsx"));
    EXPECT_EQ(CodesOf("fromtext.xlsx"), (std::vector<std::string>{"[h]:mm:ss", "[h]:mm:ss"}));
    if (qvtest::HavePythonModules("xlrd")) {
        ASSERT_NO_FATAL_FAILURE(Save("shown.csv", "fromtext.xls"));
        EXPECT_EQ(CodesOf("fromtext.xls"), (std::vector<std::string>{"[h]:mm:ss", "[h]:mm:ss"}));
    }

    // LibreOffice shows the saved workbooks' spans in whole hours too.
    if (!qvtest::HaveProgram("/usr/bin/soffice"))
        return;
    for (const char* name : {"saved.xlsx", "fromtext.xlsx"}) {
        ASSERT_TRUE(qvtest::LibreOfficeConvert(dir / name, "csv", dir / "lo")) << name;
        EXPECT_EQ(FirstLine(dir / fs::path(name).replace_extension(".csv")), "255:10:10") << name;
    }
}

} // namespace
