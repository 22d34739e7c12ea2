// The program end to end: qvcalc started on a 50-page .xlsx workbook with /p, printing it to PDF
// and ending; beside it LibreOffice's headless converter turns the same .xlsx into PDF. The
// workbook is written by openpyxl; each program's page count is reported beside its time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <unistd.h>

namespace {

// Rows of text, a number, a percentage and a formula: about 50 A4 pages at the default row
// height (53 in both programs).
constexpr int Rows = 50 * 48;

struct Sample {
    std::filesystem::path dir;
    bool ok = false;
    Sample()
    {
        dir = std::filesystem::temp_directory_path() / ("qvc-bench-program-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir / "run");
        std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
        const std::string make =
            "cd '" + dir.string() + "' && /usr/bin/python3 - book.xlsx " + std::to_string(Rows) +
            " >/dev/null 2>&1 <<'PY'\n"
            "import sys\n"
            "import openpyxl\n"
            "book = openpyxl.Workbook()\n"
            "sheet = book.active\n"
            "sheet.title = 'Sheet1'\n"
            "for r in range(1, int(sys.argv[2]) + 1):\n"
            "    sheet.append(['Item %d' % r, r * 1.25, r / 1000.0, '=B%d*2' % r])\n"
            "    sheet.cell(r, 3).number_format = '0.0%'\n"
            "book.save(sys.argv[1])\n"
            "PY";
        ok = access("/usr/bin/python3", X_OK) == 0 && std::system(make.c_str()) == 0 &&
             std::filesystem::exists(dir / "book.xlsx");
    }
    ~Sample() { std::filesystem::remove_all(dir); }
    // The registry store and the user's folders stay in the sample's folder.
    std::string Environment() const
    {
        return "cd '" + dir.string() + "' && QV_CONFIG_DIR='" + (dir / "config").string() + "' XDG_CONFIG_HOME='" +
               (dir / "config").string() + "' XDG_DATA_HOME='" + (dir / "data").string() + "' XDG_STATE_HOME='" +
               (dir / "state").string() + "' XDG_RUNTIME_DIR='" + (dir / "run").string() + "' ";
    }
    // pdfinfo's page count of a PDF; 0 without one.
    static int Pages(const std::filesystem::path& pdf)
    {
        std::string out;
        if (FILE* p = popen(("/usr/bin/pdfinfo '" + pdf.string() + "' 2>/dev/null").c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, p)) > 0)
                out.append(buf, n);
            pclose(p);
        }
        std::smatch m;
        return std::regex_search(out, m, std::regex(R"(Pages:\s+(\d+))")) ? std::stoi(m[1]) : 0;
    }
};

void QvcalcPrintsFiftyPages(benchmark::State& state)
{
    Sample sample;
    if (!sample.ok) {
        state.SkipWithError("the sample workbook could not be written (python3-openpyxl)");
        return;
    }
    const std::string command =
        sample.Environment() + "'" + std::string(qv_bin_dir) + "/qvcalc' /p book.xlsx >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("qvcalc /p failed");
    state.counters["pages"] = Sample::Pages(sample.dir / "book.xlsx.pdf");
}

void LibreOfficeConvertsFiftyPages(benchmark::State& state)
{
    if (access("/usr/bin/soffice", X_OK) != 0) {
        state.SkipWithError("LibreOffice is missing (/usr/bin/soffice)");
        return;
    }
    Sample sample;
    if (!sample.ok) {
        state.SkipWithError("the sample workbook could not be written (python3-openpyxl)");
        return;
    }
    const std::string command = "cd '" + sample.dir.string() + "' && /usr/bin/soffice -env:UserInstallation=file://" +
                                (sample.dir / "profile").string() +
                                " --headless --convert-to pdf --outdir out book.xlsx >/dev/null 2>&1";
    for (auto _ : state)
        std::system(command.c_str());
    state.counters["pages"] = Sample::Pages(sample.dir / "out" / "book.pdf");
}

} // namespace

BENCHMARK(QvcalcPrintsFiftyPages)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LibreOfficeConvertsFiftyPages)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
