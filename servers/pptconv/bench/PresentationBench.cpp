// The import and export of a deck LibreOffice writes as .ppt (QV_BENCH_SLIDES slides, default
// 200, each with a title, a bulleted body, two shapes and notes) through the recording host, and
// beside them LibreOffice converting the same deck to .ppt in the same run.
#include "servers/pptconv/filter/QVPPTExport.h"
#include "servers/pptconv/filter/QVPPTImport.h"
#include "servers/pptconv/tests/PresentationHost.h"

#include "platform/com/ObjBase.h"
#include "platform/com/StgApi.h"

#include "cmake/QvBenchPeer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Times the import and export of one generated deck and, for comparison, LibreOffice converting
// the same deck to .ppt. Deck writes the slides as flat XML into the directory from Dir, Convert
// runs LibreOffice on it, and Ppt keeps the path of the converted file for both benchmarks. Import
// loads that file into a recording host, which the import benchmark measures and the export
// benchmark uses as its source. After the benchmarks, main runs the conversion once more and
// prints its time.
std::filesystem::path Dir()
{
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / "qv_ppt_bench";
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// Returns the elapsed seconds, or -1 if the command exits with anything but 0. The time covers the
// whole process, including LibreOffice's start. The output keeps the input's base name, so
// deck.fodp becomes deck.ppt in the same directory.
double Convert(const std::string& to, const std::filesystem::path& file)
{
    const auto start = std::chrono::steady_clock::now();
    const std::string cmd = "/usr/bin/soffice --headless -env:UserInstallation=file://" +
                            qvbench::SofficeProfile((Dir() / "profile").string()) +
                            " --convert-to " + to + " --outdir '" + Dir().string() + "' '" + file.string() +
                            "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Writes the file anew on each call. QV_BENCH_SLIDES sets the number of slides; text that is not a
// number reads as 0 and gives a deck without slides.
std::filesystem::path Deck()
{
    const std::filesystem::path fodp = Dir() / "deck.fodp";
    const char* env = std::getenv("QV_BENCH_SLIDES");
    int slides = env ? std::atoi(env) : 200;
    std::ofstream out(fodp);
    out << R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation"><office:body><office:presentation>)";
    for (int i = 0; i < slides; ++i)
        out << "<draw:page draw:name=\"s" << i << "\">"
            << "<draw:frame presentation:class=\"title\" svg:x=\"2cm\" svg:y=\"1cm\" svg:width=\"20cm\" svg:height=\"3cm\"><draw:text-box><text:p>Slide " << i
            << "</text:p></draw:text-box></draw:frame>"
            << "<draw:frame presentation:class=\"outline\" svg:x=\"2cm\" svg:y=\"5cm\" svg:width=\"20cm\" svg:height=\"8cm\"><draw:text-box><text:list><text:list-item><text:p>Point one</text:p></text:list-item><text:list-item><text:p>Point two</text:p></text:list-item></text:list></draw:text-box></draw:frame>"
            << "<draw:rect svg:x=\"1cm\" svg:y=\"14cm\" svg:width=\"4cm\" svg:height=\"2cm\"/><draw:ellipse svg:x=\"8cm\" svg:y=\"14cm\" svg:width=\"2cm\" svg:height=\"2cm\"/>"
            << "<presentation:notes><draw:frame presentation:class=\"notes\" svg:x=\"2cm\" svg:y=\"14cm\" svg:width=\"17cm\" svg:height=\"10cm\"><draw:text-box><text:p>Notes " << i
            << "</text:p></draw:text-box></draw:frame></presentation:notes></draw:page>";
    out << "</office:presentation></office:body></office:document>\n";
    // Closed before the path is returned, so that the whole text is on disk when LibreOffice opens
    // it.
    out.close();
    return fodp;
}

// The conversion runs on the first call and its result is kept, failure included: an empty path
// then stays empty for the rest of the run. Both benchmarks call this before their timed loop, so
// the conversion is not in their figures.
const std::filesystem::path& Ppt()
{
    static const std::filesystem::path file = [] {
        if (!std::filesystem::exists("/usr/bin/soffice") || Convert("ppt", Deck()) < 0)
            return std::filesystem::path();
        return Dir() / "deck.ppt";
    }();
    return file;
}

// Returns false if the file cannot be opened as a compound file or the parse fails. The importer
// and the storage are released on either parse result; the host stays the caller's to release.
bool Import(const std::filesystem::path& file, pptconv_test::TestPresentation& host)
{
    IStorage* stg = nullptr;
    if (FAILED(StgOpenStorage(file.u16string().c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &stg)))
        return false;
    auto* imp = new pptconv::CQVPPTImport();
    imp->put_Application(static_cast<IQVPPTImpExDocument*>(&host));
    HRESULT hr = imp->ParseStorage(stg);
    imp->Release();
    stg->Release();
    return SUCCEEDED(hr);
}

void BM_ImportPpt(benchmark::State& state)
{
    if (Ppt().empty()) {
        state.SkipWithError("LibreOffice could not write the deck");
        return;
    }
    size_t slides = 0;
    for (auto _ : state) {
        // Each iteration imports into a fresh host, so slides do not pile up from one to the next.
        auto* host = new pptconv_test::TestPresentation;
        if (!Import(Ppt(), *host)) {
            state.SkipWithError("the import failed");
            host->Release();
            return;
        }
        slides = host->slides.size();
        // Freeing the filled host is kept out of the measured time.
        state.PauseTiming();
        host->Release();
        state.ResumeTiming();
    }
    // The count comes from the last import and shows beside the time how large the deck was.
    state.counters["slides"] = static_cast<double>(slides);
}
BENCHMARK(BM_ImportPpt)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ExportPpt(benchmark::State& state)
{
    if (Ppt().empty()) {
        state.SkipWithError("LibreOffice could not write the deck");
        return;
    }
    auto* host = new pptconv_test::TestPresentation;
    // Imported once, outside the timed loop; each export then reads the same host.
    if (!Import(Ppt(), *host)) {
        state.SkipWithError("the import failed");
        host->Release();
        return;
    }
    for (auto _ : state) {
        IStorage* stg = nullptr;
        // A null name creates a compound file under a temporary name, so each iteration writes
        // into an empty storage. Creating and releasing it is part of the measured time.
        StgCreateDocfile(nullptr, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, &stg);
        IQVPPTExport* exp = nullptr;
        pptconv::CQVPPTExport::Create(nullptr, IID_IQVPPTExport, reinterpret_cast<void**>(&exp));
        exp->put_Application(static_cast<IQVPPTImpExDocument*>(host));
        if (FAILED(exp->SaveToStorage(stg)))
            state.SkipWithError("the export failed");
        exp->Release();
        stg->Release();
    }
    host->Release();
}
BENCHMARK(BM_ExportPpt)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // COM has to be up before the benchmarks run, since they open and create storages.
    CoInitialize(nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The peer on the same deck: its own conversion to .ppt.
    if (!std::filesystem::exists("/usr/bin/soffice")) {
        // A machine without LibreOffice is not a failure: the exit code stays 0. A conversion that
        // was tried and failed exits with 1 below.
        std::printf("/usr/bin/soffice: not measured\n");
        return 0;
    }
    // Deck() is evaluated before Convert starts its clock, so writing the slides is not counted.
    double seconds = Convert("ppt", Deck());
    CoUninitialize();
    if (seconds < 0) {
        std::fprintf(stderr, "/usr/bin/soffice --convert-to ppt: FAILED\n");
        return 1;
    }
    std::printf("/usr/bin/soffice --convert-to ppt: %.1f s\n", seconds);
    return 0;
}
