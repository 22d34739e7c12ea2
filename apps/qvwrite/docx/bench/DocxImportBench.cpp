// The DOCX import of a long document written by python3-docx (QV_BENCH_PAGES pages, default a
// thousand), alone and with printing it to PDF, and beside them LibreOffice converting the same
// file to PDF in the same run. A busier document (a table and a floating shape on each of 300
// pages) is opened and printed too: such files took minutes while each shape laid the whole text
// out again and each table walked every page.
#include "apps/qvwrite/docx/DocxImporter.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"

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
    static const std::filesystem::path file = [] {
        const char* pages = std::getenv("QV_BENCH_PAGES");
        return MakeDocument("bench.docx", pages ? pages : "1000");
    }();
    return file;
}

const std::filesystem::path& BusyDocument()
{
    static const std::filesystem::path file = MakeDocument("busy.docx", "300 --busy");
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

void BM_OpenAndPrintDocx(benchmark::State& state) { OpenAndPrint(state, Document()); }
BENCHMARK(BM_OpenAndPrintDocx)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OpenAndPrintBusyDocx(benchmark::State& state) { OpenAndPrint(state, BusyDocument()); }
BENCHMARK(BM_OpenAndPrintBusyDocx)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The peer on the same file: open and print to PDF.
    const std::filesystem::path& file = Document();
    if (file.empty() || !std::filesystem::exists("/usr/bin/soffice")) {
        std::printf("/usr/bin/soffice: not measured (no document or no /usr/bin/soffice)\n");
        return 0;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::string cmd = "/usr/bin/timeout 180 /usr/bin/soffice --headless -env:UserInstallation=file://" + (Dir() / "profile").string() +
                            " --convert-to pdf --outdir '" + Dir().string() + "' '" + file.string() + "' >/dev/null 2>&1";
    const int rc = std::system(cmd.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Exit 124: stopped after 180 s.
    std::printf("/usr/bin/soffice --convert-to pdf: %.1f s (exit %d)\n", seconds, rc);
    return 0;
}
