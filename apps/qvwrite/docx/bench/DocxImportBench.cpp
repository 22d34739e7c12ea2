// The DOCX import of a long document written by python3-docx (QV_BENCH_PAGES pages, default 300,
// a thousand with QV_BENCH_FULL) beside python3-docx loading it, and documents of 10 and 100
// pages (300, 1,000 and 10,000 too with QV_BENCH_FULL) opened and printed to PDF beside LibreOffice
// converting the same files in the same run (its profile made before the measuring): the time
// per page shows how the cost grows. A busier document (a table and a floating shape on each of
// 100 pages, 300 with QV_BENCH_FULL) is opened and printed too, beside LibreOffice: such files
// took minutes while each shape laid the whole text out again and each table walked every page.
// Documents of 50 and 200 floating pictures (800 too with QV_BENCH_FULL), each anchored to its
// paragraph, are imported beside python3-docx loading them: the time per picture shows whether
// each picture's arrival costs more as the text grows.
// A failed job or peer ends the run with status 1.
#include "apps/qvwrite/docx/DocxImporter.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"

#include "cmake/QvBenchPeer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

bool Full()
{
    const char* full = std::getenv("QV_BENCH_FULL");
    return full && *full == '1';
}

int ImportPages()
{
    const char* pages = std::getenv("QV_BENCH_PAGES");
    return pages ? std::atoi(pages) : Full() ? 1000 : 300;
}

int BusyPages() { return Full() ? 300 : 100; }

std::filesystem::path Dir()
{
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / "qv_docx_bench";
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

std::filesystem::path MakeDocument(const std::string& name, const std::string& arguments)
{
    const std::filesystem::path f = Dir() / name;
    const std::string cmd = "/usr/bin/python3 '" + std::string(QV_SOURCE_ROOT) +
                            "/apps/qvwrite/docx/bench/make_bench_docx.py' '" + f.string() + "' " + arguments;
    if (std::system(cmd.c_str()) != 0)
        return std::filesystem::path();
    return f;
}

const std::filesystem::path& Document()
{
    static const std::filesystem::path file = MakeDocument("bench.docx", std::to_string(ImportPages()));
    return file;
}

// A document of `pages` pages for the printing sizes (the import's own when it is that long).
const std::filesystem::path& PagesDocument(int pages)
{
    static std::map<int, std::filesystem::path> made;
    if (auto it = made.find(pages); it != made.end())
        return it->second;
    if (pages == ImportPages())
        return made[pages] = Document();
    return made[pages] = MakeDocument("pages" + std::to_string(pages) + ".docx", std::to_string(pages));
}

std::vector<int> PrintSizes()
{
    std::vector<int> sizes{10, 100};
    if (Full())
        sizes.insert(sizes.end(), {300, 1000, 10000});
    return sizes;
}

const std::filesystem::path& BusyDocument()
{
    static const std::filesystem::path file = MakeDocument("busy.docx", std::to_string(BusyPages()) + " --busy");
    return file;
}

void BM_ImportDocx(benchmark::State& state)
{
    const std::filesystem::path& file = Document();
    if (file.empty()) {
        state.SkipWithError("python3-docx could not write the document");
        return;
    }
    int length = 0;
    for (auto _ : state) {
        CWDocument* doc = new CWDocument;
        {
            DocxImporter importer(doc, file.u16string());
            if (importer.Import() != DocxImporter::Imported) {
                state.SkipWithError("the import failed");
                doc->OnCloseDocument();
                return;
            }
        }
        length = doc->GetMainBody()->GetTextLength();
        state.PauseTiming();
        doc->OnCloseDocument();
        state.ResumeTiming();
    }
    state.counters["chars"] = length;
    state.SetBytesProcessed(std::int64_t(std::filesystem::file_size(file)) * std::int64_t(state.iterations()));
}
BENCHMARK(BM_ImportDocx)->Iterations(2)->Unit(benchmark::kMillisecond);

std::vector<int> PictureCounts()
{
    std::vector<int> counts{50, 200};
    if (Full())
        counts.push_back(800);
    return counts;
}

const std::filesystem::path& FloatingDocument(int pictures)
{
    static std::map<int, std::filesystem::path> made;
    if (auto it = made.find(pictures); it != made.end())
        return it->second;
    return made[pictures] =
               MakeDocument("floating" + std::to_string(pictures) + ".docx", std::to_string(pictures) + " --floating");
}

void BM_ImportFloatingPictures(benchmark::State& state)
{
    const std::filesystem::path& file = FloatingDocument(int(state.range(0)));
    if (file.empty()) {
        state.SkipWithError("python3-docx could not write the document");
        return;
    }
    for (auto _ : state) {
        CWDocument* doc = new CWDocument;
        {
            DocxImporter importer(doc, file.u16string());
            if (importer.Import() != DocxImporter::Imported) {
                state.SkipWithError("the import failed");
                doc->OnCloseDocument();
                return;
            }
        }
        state.PauseTiming();
        doc->OnCloseDocument();
        state.ResumeTiming();
    }
    state.counters["per_picture"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ImportFloatingPictures)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (int pictures : PictureCounts())
            b->Arg(pictures);
    })
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// Open and print: the import, then the whole document laid out and printed to a PDF file.
void OpenAndPrint(benchmark::State& state, const std::filesystem::path& file)
{
    if (file.empty()) {
        state.SkipWithError("python3-docx could not write the document");
        return;
    }
    const std::filesystem::path pdf = Dir() / "ours.pdf";
    for (auto _ : state) {
        CWDocument* doc = new CWDocument;
        bool imported = false;
        {
            DocxImporter importer(doc, file.u16string());
            imported = importer.Import() == DocxImporter::Imported;
        }
        const bool printed = imported && doc->SavePdf(CString(pdf.u16string().c_str()));
        state.PauseTiming();
        doc->OnCloseDocument();
        state.ResumeTiming();
        if (!printed) {
            state.SkipWithError(imported ? "printing failed" : "the import failed");
            return;
        }
    }
    std::error_code ec;
    state.counters["pdf_bytes"] = double(std::filesystem::file_size(pdf, ec));
}

void BM_OpenAndPrintDocx(benchmark::State& state)
{
    OpenAndPrint(state, PagesDocument(int(state.range(0))));
    state.counters["per_page"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OpenAndPrintDocx)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (int pages : PrintSizes())
            b->Arg(pages);
    })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_OpenAndPrintBusyDocx(benchmark::State& state) { OpenAndPrint(state, BusyDocument()); }
BENCHMARK(BM_OpenAndPrintBusyDocx)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

// Seconds of a shell command, negative when it fails.
double Seconds(const std::string& command)
{
    const auto start = std::chrono::steady_clock::now();
    const int rc = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return rc == 0 ? seconds : -1;
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    int status = 0;
    const std::filesystem::path& file = Document();
    if (file.empty()) {
        std::fprintf(stderr, "python3-docx could not write the document\n");
        return 1;
    }
    // The import's peer: python3-docx loading the same file.
    const double load = Seconds("/usr/bin/python3 -c \"import docx; docx.Document('" + file.string() + "')\"");
    if (load < 0) {
        std::fprintf(stderr, "python3-docx: the load FAILED\n");
        status = 1;
    } else {
        std::printf("python3-docx: loaded %s in %.2f s\n", file.filename().c_str(), load);
    }
    // The floating pictures' import's peer: python3-docx loading the same files.
    for (int pictures : PictureCounts()) {
        const std::filesystem::path& doc = FloatingDocument(pictures);
        const double seconds =
            doc.empty() ? -1 : Seconds("/usr/bin/python3 -c \"import docx; docx.Document('" + doc.string() + "')\"");
        if (seconds < 0) {
            std::fprintf(stderr, "python3-docx: the load of %d floating pictures FAILED\n", pictures);
            status = 1;
            continue;
        }
        std::printf("python3-docx: loaded %d floating pictures in %.2f s\n", pictures, seconds);
    }
    // The printing's peer at every size, after a first conversion that makes its profile.
    if (!std::filesystem::exists("/usr/bin/soffice")) {
        std::fprintf(stderr, "/usr/bin/soffice is missing: LibreOffice not measured\n");
        return 1;
    }
    const std::string convertCommand = "/usr/bin/timeout 600 /usr/bin/soffice --headless --norestore -env:UserInstallation=file://" +
                                qvbench::SofficeProfile((Dir() / "profile").string()) + " --convert-to pdf --outdir '" + (Dir() / "lo").string() + "' ";
    if (!qvbench::SofficeProfileMade())
        Seconds(convertCommand + "'" + PagesDocument(PrintSizes().front()).string() + "' >/dev/null 2>&1");
    for (int pages : PrintSizes()) {
        const std::filesystem::path& doc = PagesDocument(pages);
        const double seconds = doc.empty() ? -1 : Seconds(convertCommand + "'" + doc.string() + "' >/dev/null 2>&1");
        if (seconds < 0) {
            std::fprintf(stderr, "/usr/bin/soffice --convert-to pdf, %d pages: FAILED\n", pages);
            status = 1;
            continue;
        }
        std::printf("/usr/bin/soffice --convert-to pdf, %d pages: %.2f s, %.1f ms a page\n", pages, seconds,
                    seconds * 1000 / pages);
    }
    // And the busier document's.
    const std::filesystem::path& busy = BusyDocument();
    const double seconds = busy.empty() ? -1 : Seconds(convertCommand + "'" + busy.string() + "' >/dev/null 2>&1");
    if (seconds < 0) {
        std::fprintf(stderr, "/usr/bin/soffice --convert-to pdf, the busier %d pages: FAILED\n", BusyPages());
        status = 1;
    } else {
        std::printf("/usr/bin/soffice --convert-to pdf, the busier %d pages: %.2f s\n", BusyPages(), seconds);
    }
    return status;
}
