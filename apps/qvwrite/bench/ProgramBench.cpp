// The program end to end: qvwrite started on a 50-page document with /p, printing it to PDF and
// ending; beside it LibreOffice's headless converter turns the same text into PDF.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// About 50 one-line paragraphs a page.
constexpr int Paragraphs = 50 * 50;

struct Sample {
    std::filesystem::path dir;
    bool ok = false;
    Sample()
    {
        dir = std::filesystem::temp_directory_path() / ("qvw-bench-program-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir / "run");
        std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
        const std::string make = "cd '" + dir.string() + "' && '" + std::string(qv_bin_dir) +
                                 "/qvwrite_make_sample' sample.qzw sample.txt " + std::to_string(Paragraphs);
        ok = std::system(make.c_str()) == 0;
    }
    ~Sample() { std::filesystem::remove_all(dir); }
    // The registry store and the user's folders stay in the sample's folder.
    std::string Environment() const
    {
        return "cd '" + dir.string() + "' && QV_CONFIG_DIR='" + (dir / "config").string() + "' XDG_CONFIG_HOME='" +
               (dir / "config").string() + "' XDG_DATA_HOME='" + (dir / "data").string() + "' XDG_RUNTIME_DIR='" +
               (dir / "run").string() + "' ";
    }
};

void QvwritePrintsFiftyPages(benchmark::State& state)
{
    Sample sample;
    if (!sample.ok) {
        state.SkipWithError("the sample document could not be written");
        return;
    }
    const std::string command =
        sample.Environment() + "'" + std::string(qv_bin_dir) + "/qvwrite' /p sample.qzw >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("qvwrite /p failed");
}

void LibreOfficeConvertsFiftyPages(benchmark::State& state)
{
    if (access("/usr/bin/soffice", X_OK) != 0) {
        state.SkipWithError("LibreOffice is missing (/usr/bin/soffice)");
        return;
    }
    Sample sample;
    if (!sample.ok) {
        state.SkipWithError("the sample text could not be written");
        return;
    }
    const std::string command = "cd '" + sample.dir.string() + "' && /usr/bin/soffice -env:UserInstallation=file://" +
                                (sample.dir / "profile").string() +
                                " --headless --convert-to pdf --outdir out sample.txt >/dev/null 2>&1";
    for (auto _ : state)
        std::system(command.c_str());
}

} // namespace

BENCHMARK(QvwritePrintsFiftyPages)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LibreOfficeConvertsFiftyPages)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
