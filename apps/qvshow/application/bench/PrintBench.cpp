// The program end to end: qvshow started with /p on decks of 10 and 50 slides (200 and 2,000 too
// with QV_BENCH_FULL), printing them to PDF and ending, beside LibreOffice's headless converter
// turning the same decks into PDF (its profile made before the measuring). Each slide has a title,
// three paragraphs, a filled shape and the same photograph (a JPEG part every slide relates to);
// each program's PDF size and peak memory are reported beside its time.
#include "apps/qvshow/pptx/tests/PackageBuilder.h"

#include "cmake/QvBenchPeer.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

extern char** environ;

namespace {

// The run's folder, made when first asked for (no static: the clean-up at exit asks too).
std::filesystem::path Folder()
{
    const auto dir = std::filesystem::temp_directory_path() / ("qvshow-bench-print-" + std::to_string(getpid()));
    if (!std::filesystem::exists(dir / "run")) {
        std::filesystem::create_directories(dir / "run");
        std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
    }
    return dir;
}

struct Cleanup {
    ~Cleanup()
    {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                        ("qvshow-bench-print-" + std::to_string(getpid())),
                                    ec);
    }
} g_cleanup;

// A 640 x 480 photograph-like JPEG (python3-pil), read back as bytes; empty when it fails.
std::string Photo()
{
    static const std::string bytes = [] {
        const auto file = Folder() / "photo.jpg";
        const std::string make = "/usr/bin/python3 -c \"from PIL import Image\nim = Image.new('RGB', (640, 480))\n"
                                 "im.putdata([((x * 255) // 640, (y * 255) // 480, (x ^ y) & 255) for y in range(480) "
                                 "for x in range(640)])\nim.save('" + file.string() + "', quality=85)\" >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0)
            return std::string();
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

// deck<N>.pptx in the folder; empty when it could not be written.
std::filesystem::path Deck(int slides)
{
    static std::map<int, std::filesystem::path> made;
    if (auto it = made.find(slides); it != made.end())
        return it->second;
    const std::string photo = Photo();
    if (photo.empty())
        return made[slides] = std::filesystem::path();
    pptxtest::DeckSpec deck;
    const std::u16string image = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
    for (int i = 1; i <= slides; ++i) {
        const std::string n = std::to_string(i);
        std::string body;
        for (int k = 1; k <= 3; ++k)
            body += "<a:p><a:r><a:t>Point " + std::to_string(k) + " of slide " + n + " about the quarter</a:t></a:r></a:p>";
        std::string tree =
            pptxtest::Shape(2, "", 457200, 274638, 8229600, 1143000,
                            "<a:p><a:r><a:rPr sz=\"4000\"/><a:t>Slide " + n + " heading</a:t></a:r></a:p>") +
            pptxtest::Shape(3, "", 457200, 1600200, 4800000, 4525963, body) +
            "<p:sp><p:nvSpPr><p:cNvPr id=\"4\" name=\"box\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>"
            "<a:off x=\"5400000\" y=\"4800000\"/><a:ext cx=\"3000000\" cy=\"1200000\"/></a:xfrm><a:prstGeom "
            "prst=\"roundRect\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"4F81BD\"/></a:solidFill></p:spPr>"
            "<p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>Box " + n + "</a:t></a:r></a:p></p:txBody></p:sp>"
            "<p:pic><p:nvPicPr><p:cNvPr id=\"5\" name=\"photo\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill>"
            "<a:blip r:embed=\"rId2\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm>"
            "<a:off x=\"5400000\" y=\"1600200\"/><a:ext cx=\"3000000\" cy=\"2250000\"/></a:xfrm><a:prstGeom prst=\"rect\">"
            "<a:avLst/></a:prstGeom></p:spPr></p:pic>";
        deck.slides.push_back({tree});
        deck.extras.push_back({u"/ppt/media/image1.jpeg", u"image/jpeg", image, photo, size_t(i - 1)});
    }
    const auto file = Folder() / ("deck" + std::to_string(slides) + ".pptx");
    return made[slides] = pptxtest::WriteDeck(file.u16string(), deck) ? file : std::filesystem::path();
}

// Runs a shell command in the folder; its exit status and peak resident memory (KB, of it and
// the processes it waited for).
int Run(const std::string& command, long& peakKb)
{
    const std::string line = "cd '" + Folder().string() + "' && " + command + " >/dev/null 2>&1";
    const char* argv[] = {"/bin/sh", "-c", line.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return -1;
    int status = 0;
    rusage use{};
    if (wait4(pid, &status, 0, &use) != pid)
        return -1;
    peakKb = use.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Report(benchmark::State& state, const std::filesystem::path& pdf, long peakKb)
{
    state.counters["slides"] = double(state.range(0));
    state.counters["pdf_kb"] = std::filesystem::exists(pdf) ? double(std::filesystem::file_size(pdf)) / 1024 : 0;
    state.counters["peak_kb"] = double(peakKb);
    state.counters["per_slide"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void QvshowPrintsSlides(benchmark::State& state)
{
    const auto deck = Deck(int(state.range(0)));
    if (deck.empty()) {
        state.SkipWithError("the deck could not be written (python3-pil)");
        return;
    }
    const std::string dir = Folder().string();
    // The registry store, the user's folders and the PDF printer's record stay in the bench's folder, made by a first run.
    const std::string command = "QV_CONFIG_DIR='" + dir + "/config' XDG_CONFIG_HOME='" + dir + "/config' XDG_DATA_HOME='" +
                                dir + "/data' XDG_STATE_HOME='" + dir + "/state' XDG_RUNTIME_DIR='" + dir + "/run' exec '" + std::string(qv_bin_dir) +
                                "/qvshow' /p '" + deck.filename().string() + "'";
    long peak = 0;
    if (Run(command, peak) != 0) {
        state.SkipWithError("qvshow /p failed");
        return;
    }
    for (auto _ : state)
        if (Run(command, peak) != 0)
            state.SkipWithError("qvshow /p failed");
    Report(state, deck.string() + ".pdf", peak);
}

void LibreOfficeConvertsSlides(benchmark::State& state)
{
    if (access("/usr/bin/soffice", X_OK) != 0) {
        state.SkipWithError("LibreOffice is missing (/usr/bin/soffice)");
        return;
    }
    const auto deck = Deck(int(state.range(0)));
    if (deck.empty()) {
        state.SkipWithError("the deck could not be written (python3-pil)");
        return;
    }
    const std::string command = "exec /usr/bin/soffice -env:UserInstallation=file://" +
                                qvbench::SofficeProfile((Folder() / "profile").string()) +
                                " --headless --norestore --convert-to pdf --outdir lo '" + deck.filename().string() + "'";
    long peak = 0;
    // The first conversion makes the profile (when the benchmark command made none); only later
    // ones are measured.
    if (!qvbench::SofficeProfileMade() && Run(command, peak) != 0) {
        state.SkipWithError("LibreOffice could not convert the deck");
        return;
    }
    for (auto _ : state)
        if (Run(command, peak) != 0)
            state.SkipWithError("LibreOffice could not convert the deck");
    Report(state, Folder() / "lo" / (deck.stem().string() + ".pdf"), peak);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10)->Arg(50);
    if (const char* full = std::getenv("QV_BENCH_FULL"); full && *full == '1')
        b->Arg(200)->Arg(2000);
}

} // namespace

BENCHMARK(QvshowPrintsSlides)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// Each of LibreOffice's conversions takes seconds: one a size in the default run, three with
// QV_BENCH_FULL.
BENCHMARK(LibreOfficeConvertsSlides)
    ->Apply(Sizes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations([] {
        const char* full = std::getenv("QV_BENCH_FULL");
        return full && *full == '1' ? 3 : 1;
    }())
    ->UseRealTime();
BENCHMARK_MAIN();
