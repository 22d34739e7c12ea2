// The DOCX export of a long document (QV_BENCH_PAGES pages of python3-docx's writing, default 300,
// a thousand with QV_BENCH_FULL, read once through the import), and beside it LibreOffice
// converting the same file to .docx in the same run.
#include "apps/qvwrite/docx/DocxExporter.h"
#include "apps/qvwrite/docx/DocxImporter.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"

#include "cmake/QvBenchPeer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::filesystem::path Dir()
{
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / "qv_docx_export_bench";
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// Both the benchmark and main call this; the static runs the generator once, on the first call,
// and later calls get the same path. An empty path means the generator failed, and that result is
// kept too, so callers must test for it before use.
const std::filesystem::path& Source()
{
    static const std::filesystem::path file = [] {
        const char* pages = std::getenv("QV_BENCH_PAGES");
        const char* full = std::getenv("QV_BENCH_FULL");
        const std::filesystem::path f = Dir() / "source.docx";
        // A page count in QV_BENCH_PAGES wins over QV_BENCH_FULL: 50 with QV_BENCH_FULL=1 still
        // gives 50 pages. Without it, only a value starting with 1 selects 1000.
        const std::string cmd = "/usr/bin/python3 '" + std::string(QV_SOURCE_ROOT) +
                                "/apps/qvwrite/docx/bench/make_bench_docx.py' '" + f.string() + "' " +
                                (pages ? pages : full && *full == '1' ? "1000" : "300");
        if (std::system(cmd.c_str()) != 0)
            return std::filesystem::path();
        return f;
    }();
    return file;
}

void BM_ExportDocx(benchmark::State& state)
{
    const std::filesystem::path& source = Source();
    if (source.empty()) {
        state.SkipWithError("python3-docx could not write the document");
        return;
    }
    // Each way out from here on goes through OnCloseDocument.
    CWDocument* doc = new CWDocument;
    {
        // The block ends the importer before the timed loop starts, so the loop measures exporting
        // alone.
        DocxImporter importer(doc, source.u16string());
        if (importer.Import() != DocxImporter::Imported) {
            state.SkipWithError("the import failed");
            doc->OnCloseDocument();
            return;
        }
    }
    const std::filesystem::path target = Dir() / "exported.docx";
    for (auto _ : state) {
        DocxExporter exporter(doc, target.u16string());
        if (!exporter.Export()) {
            // Breaking rather than returning lets the document still be closed below.
            state.SkipWithError("the export failed");
            break;
        }
    }
    state.counters["chars"] = doc->GetMainBody()->GetTextLength();
    // The rate counts bytes written, not read: a 3 MB export over two iterations counts as 6 MB.
    // The test comes first because file_size throws for a missing file.
    if (std::filesystem::exists(target))
        state.SetBytesProcessed(std::int64_t(std::filesystem::file_size(target)) * std::int64_t(state.iterations()));
    doc->OnCloseDocument();
}
BENCHMARK(BM_ExportDocx)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The peer on the same file: open and save as .docx.
    const std::filesystem::path& file = Source();
    // A missing peer is no failure: the run reports it and still exits with 0.
    if (file.empty() || !std::filesystem::exists("/usr/bin/soffice")) {
        std::printf("/usr/bin/soffice: not measured (no document or no /usr/bin/soffice)\n");
        return 0;
    }
    // The converted file keeps the name source.docx, so it needs a directory of its own to leave
    // the input alone.
    const std::filesystem::path out = Dir() / "peer";
    std::filesystem::create_directories(out);
    // The clock starts before the command is built, so whatever SofficeProfile does is within the
    // measured time.
    const auto start = std::chrono::steady_clock::now();
    // A conversion still running after 180 seconds is stopped by timeout, whose nonzero status
    // then takes the failure path below.
    const std::string cmd = "/usr/bin/timeout 180 /usr/bin/soffice --headless -env:UserInstallation=file://" +
                            qvbench::SofficeProfile((Dir() / "profile").string()) +
                            " --convert-to docx --outdir '" + out.string() + "' '" + file.string() + "' >/dev/null 2>&1";
    const int rc = std::system(cmd.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (rc != 0) {
        std::fprintf(stderr, "/usr/bin/soffice --convert-to docx: FAILED (exit %d)\n", rc);
        return 1;
    }
    std::printf("/usr/bin/soffice --convert-to docx: %.1f s%s\n", seconds,
                qvbench::SofficeProfileMade() ? "" : " (its profile made in it)");
    return 0;
}
