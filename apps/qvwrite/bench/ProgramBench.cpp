// The program end to end: qvwrite started on a 50-page document with /p, printing it to PDF and
// ending; beside it LibreOffice's headless converter turns the same text into PDF. And as a user
// prints a letter again and again: qvwrite /p of a one-page .docx (python-docx writes it) on a
// warm profile (an earlier start registered the servers) beside LibreOffice's converter on the
// same file (its profile made before the timing).
#include "cmake/QvBenchPeer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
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
               (dir / "config").string() + "' XDG_DATA_HOME='" + (dir / "data").string() + "' XDG_STATE_HOME='" +
               (dir / "state").string() + "' XDG_RUNTIME_DIR='" + (dir / "run").string() + "' ";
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
                                qvbench::SofficeProfile((sample.dir / "profile").string()) +
                                " --headless --convert-to pdf --outdir out sample.txt >/dev/null 2>&1";
    // The first start makes the profile (when the benchmark command made none); it is not timed.
    if (!qvbench::SofficeProfileMade())
        std::system(command.c_str());
    const std::filesystem::path pdf = sample.dir / "out" / "sample.pdf";
    for (auto _ : state) {
        std::filesystem::remove(pdf);
        if (std::system(command.c_str()) != 0 || !std::filesystem::exists(pdf)) {
            state.SkipWithError("LibreOffice did not write the PDF");
            break;
        }
    }
}

// A one-page letter that python-docx writes, in a folder with a profile of its own.
struct Letter {
    std::filesystem::path dir;
    bool ok = false;
    Letter()
    {
        dir = std::filesystem::temp_directory_path() / ("qvw-bench-letter-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        for (const char* sub : {"config", "data", "cache", "run"})
            std::filesystem::create_directories(dir / sub);
        std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
        const std::string make = "cd '" + dir.string() +
                                 "' && /usr/bin/python3 - letter.docx >/dev/null 2>&1 <<'PY'\n"
                                 "import sys\n"
                                 "import docx\n"
                                 "document = docx.Document()\n"
                                 "document.add_heading('A letter', 1)\n"
                                 "for i in range(12):\n"
                                 "    document.add_paragraph('Paragraph %d of a one-page letter, long enough to wrap "
                                 "onto a second line at the page margins.' % (i + 1))\n"
                                 "document.save(sys.argv[1])\n"
                                 "PY";
        ok = access("/usr/bin/python3", X_OK) == 0 && std::system(make.c_str()) == 0 &&
             std::filesystem::exists(dir / "letter.docx");
    }
    ~Letter() { std::filesystem::remove_all(dir); }
    std::string Environment() const
    {
        return "cd '" + dir.string() + "' && env -u QV_CONFIG_DIR -u QV_TEST_PROFILE XDG_CONFIG_HOME='" +
               (dir / "config").string() + "' XDG_DATA_HOME='" + (dir / "data").string() + "' XDG_CACHE_HOME='" +
               (dir / "cache").string() + "' XDG_STATE_HOME='" + (dir / "state").string() + "' XDG_RUNTIME_DIR='" +
               (dir / "run").string() + "' ";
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

void QvwritePrintsOnePageOnAWarmProfile(benchmark::State& state)
{
    Letter letter;
    if (!letter.ok) {
        state.SkipWithError("the letter could not be written (python3-docx)");
        return;
    }
    const std::string command =
        letter.Environment() + "'" + std::string(qv_bin_dir) + "/qvwrite' /p letter.docx >/dev/null 2>&1";
    // The first start on the profile registers the servers; the timed ones find them.
    if (std::system(command.c_str()) != 0) {
        state.SkipWithError("qvwrite /p failed");
        return;
    }
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("qvwrite /p failed");
    state.counters["pages"] = Letter::Pages(letter.dir / "letter.docx.pdf");
}

void LibreOfficeConvertsOnePage(benchmark::State& state)
{
    if (access("/usr/bin/soffice", X_OK) != 0) {
        state.SkipWithError("LibreOffice is missing (/usr/bin/soffice)");
        return;
    }
    Letter letter;
    if (!letter.ok) {
        state.SkipWithError("the letter could not be written (python3-docx)");
        return;
    }
    const std::string command = "cd '" + letter.dir.string() + "' && /usr/bin/soffice -env:UserInstallation=file://" +
                                qvbench::SofficeProfile((letter.dir / "office").string()) +
                                " --headless --norestore --convert-to pdf --outdir out letter.docx >/dev/null 2>&1";
    // LibreOffice's first start makes its profile; the timed ones find it made.
    if (!qvbench::SofficeProfileMade())
        std::system(command.c_str());
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("LibreOffice did not convert the letter");
            break;
        }
    state.counters["pages"] = Letter::Pages(letter.dir / "out" / "letter.pdf");
}

// The small word processor's start, conversion and end on the same letter (registered only where
// AbiWord is installed).
void AbiWordConvertsOnePage(benchmark::State& state)
{
    Letter letter;
    if (!letter.ok) {
        state.SkipWithError("the letter could not be written (python3-docx)");
        return;
    }
    const std::string command = letter.Environment() + "/usr/bin/abiword --to=pdf --to-name=out/abiword.pdf letter.docx >/dev/null 2>&1";
    std::filesystem::create_directories(letter.dir / "out");
    // Its first start makes its profile; the timed ones find it made.
    std::system(command.c_str());
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("/usr/bin/abiword --to=pdf failed");
    state.counters["pages"] = Letter::Pages(letter.dir / "out" / "abiword.pdf");
}

// A document of its own in a folder with a profile of its own: 20,000 form feeds (a page each,
// with its number), or a .docx of `pages` pages (python-docx writes it: twelve three-line
// paragraphs a page and a heading with a picture every ten pages).
struct LongDocument {
    std::filesystem::path dir;
    std::string name;
    bool ok = false;
    LongDocument(const std::string& file, int pages) : name(file)
    {
        dir = std::filesystem::temp_directory_path() / ("qvw-bench-long-" + std::to_string(getpid()) + "-" + file);
        std::filesystem::remove_all(dir);
        for (const char* sub : {"config", "data", "cache", "run", "out"})
            std::filesystem::create_directories(dir / sub);
        std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
        if (file.ends_with(".txt")) {
            std::string text = "p1";
            for (int i = 2; i <= pages; ++i)
                text += "\fp" + std::to_string(i);
            FILE* f = std::fopen((dir / file).c_str(), "wb");
            ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
            if (f)
                std::fclose(f);
            return;
        }
        const std::string make = "cd '" + dir.string() + "' && /usr/bin/python3 - '" + file + "' " +
                                 std::to_string(pages) +
                                 " >/dev/null 2>&1 <<'PY'\n"
                                 "import io, sys\n"
                                 "import docx\n"
                                 "from docx.shared import Inches\n"
                                 "from PIL import Image\n"
                                 "picture = io.BytesIO()\n"
                                 "Image.new('RGB', (64, 48), (200, 80, 40)).save(picture, 'PNG')\n"
                                 "s = 'The quick brown fox jumps over the lazy dog and keeps running through the field. '\n"
                                 "d = docx.Document()\n"
                                 "for p in range(int(sys.argv[2])):\n"
                                 "    if p % 10 == 0:\n"
                                 "        d.add_heading('Chapter %d' % (p // 10 + 1), 1)\n"
                                 "        picture.seek(0)\n"
                                 "        d.add_picture(picture, width=Inches(1))\n"
                                 "    for k in range(12):\n"
                                 "        d.add_paragraph(s * 3)\n"
                                 "d.save(sys.argv[1])\n"
                                 "PY";
        ok = access("/usr/bin/python3", X_OK) == 0 && std::system(make.c_str()) == 0 && std::filesystem::exists(dir / file);
    }
    ~LongDocument() { std::filesystem::remove_all(dir); }
    std::string Environment() const
    {
        return "cd '" + dir.string() + "' && env -u QV_CONFIG_DIR -u QV_TEST_PROFILE XDG_CONFIG_HOME='" +
               (dir / "config").string() + "' XDG_DATA_HOME='" + (dir / "data").string() + "' XDG_CACHE_HOME='" +
               (dir / "cache").string() + "' XDG_STATE_HOME='" + (dir / "state").string() + "' XDG_RUNTIME_DIR='" +
               (dir / "run").string() + "' ";
    }
};

// The peak memory /usr/bin/time wrote for the last run (kilobytes), in megabytes; 0 without it.
double PeakMegabytes(const std::filesystem::path& file)
{
    FILE* f = std::fopen(file.c_str(), "r");
    if (!f)
        return 0;
    long kilobytes = 0;
    if (std::fscanf(f, "%ld", &kilobytes) != 1)
        kilobytes = 0;
    std::fclose(f);
    return double(kilobytes) / 1024.0;
}

// "/usr/bin/time -f %M -o FILE " where GNU time is installed (the benchmark command installs it).
std::string Timed(const std::filesystem::path& file)
{
    return access("/usr/bin/time", X_OK) == 0 ? "/usr/bin/time -f %M -o '" + file.string() + "' " : std::string();
}

void QvwritePrints(benchmark::State& state, const std::string& file, int pages)
{
    LongDocument document(file, pages);
    if (!document.ok) {
        state.SkipWithError("the document could not be written (python3-docx, python3-pil)");
        return;
    }
    const std::string command = document.Environment() + Timed(document.dir / "peak.txt") + "'" +
                                std::string(qv_bin_dir) + "/qvwrite' /p '" + file + "' >/dev/null 2>&1";
    // The first start on the profile registers the servers; the timed ones find them.
    if (std::system(command.c_str()) != 0) {
        state.SkipWithError("qvwrite /p failed");
        return;
    }
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("qvwrite /p failed");
    state.counters["pages"] = Letter::Pages(document.dir / (file + ".pdf"));
    state.counters["peak_MB"] = PeakMegabytes(document.dir / "peak.txt");
}

void LibreOfficeConverts(benchmark::State& state, const std::string& file, int pages)
{
    if (access("/usr/bin/soffice", X_OK) != 0) {
        state.SkipWithError("LibreOffice is missing (/usr/bin/soffice)");
        return;
    }
    LongDocument document(file, pages);
    if (!document.ok) {
        state.SkipWithError("the document could not be written (python3-docx, python3-pil)");
        return;
    }
    const std::string command = "cd '" + document.dir.string() + "' && " + Timed(document.dir / "peak.txt") +
                                "/usr/bin/soffice -env:UserInstallation=file://" +
                                qvbench::SofficeProfile((document.dir / "office").string()) +
                                " --headless --norestore --convert-to pdf --outdir out '" + file + "' >/dev/null 2>&1";
    if (!qvbench::SofficeProfileMade())
        std::system(command.c_str());
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("LibreOffice did not convert the document");
            break;
        }
    const std::string stem = file.substr(0, file.rfind('.'));
    state.counters["pages"] = Letter::Pages(document.dir / "out" / (stem + ".pdf"));
    state.counters["peak_MB"] = PeakMegabytes(document.dir / "peak.txt");
}

} // namespace

// Each of LibreOffice's conversions takes seconds: one in the default run, as many as ours with
// QV_BENCH_FULL (tools/bench.sh --full).
int PeerRuns(int full)
{
    const char* f = std::getenv("QV_BENCH_FULL");
    return f && *f == '1' ? full : 1;
}

BENCHMARK(QvwritePrintsOnePageOnAWarmProfile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(LibreOfficeConvertsOnePage)->Unit(benchmark::kMillisecond)->Iterations(PeerRuns(5));
BENCHMARK(QvwritePrintsFiftyPages)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LibreOfficeConvertsFiftyPages)->Unit(benchmark::kMillisecond)->Iterations(PeerRuns(3));

int main(int argc, char** argv)
{
    // 20,000 form feeds took half a minute (every page added walked the pages before it); a
    // .docx of 10, 100 and (with QV_BENCH_FULL) 1,000 pages shows the cost of a page.
    benchmark::RegisterBenchmark("QvwritePrintsTwentyThousandFormFeeds",
                                 [](benchmark::State& s) { QvwritePrints(s, "feeds.txt", 20001); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("LibreOfficeConvertsTwentyThousandFormFeeds",
                                 [](benchmark::State& s) { LibreOfficeConverts(s, "feeds.txt", 20001); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(PeerRuns(3));
    const char* full = std::getenv("QV_BENCH_FULL");
    for (int pages : {10, 100, 1000}) {
        if (pages == 1000 && !(full && *full == '1'))
            continue;
        const std::string file = "pages" + std::to_string(pages) + ".docx";
        benchmark::RegisterBenchmark(("QvwritePrintsDocx/" + std::to_string(pages)).c_str(),
                                     [file, pages](benchmark::State& s) { QvwritePrints(s, file, pages); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark(("LibreOfficeConvertsDocx/" + std::to_string(pages)).c_str(),
                                     [file, pages](benchmark::State& s) { LibreOfficeConverts(s, file, pages); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(PeerRuns(3));
    }
    if (access("/usr/bin/abiword", X_OK) == 0)
        benchmark::RegisterBenchmark("AbiWordConvertsOnePage", AbiWordConvertsOnePage)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    else
        std::printf("AbiWord is not installed (/usr/bin/abiword): no start-up figure of it beside ours\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
