// Import and export of a 200-slide package (QV_BENCH_SLIDES), and beside them LibreOffice
// converting the same package in the same run (/usr/bin/soffice --convert-to pptx).
#include "apps/qvshow/doc/DrawingServer.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/pptx/PptxPackage.h"
#include "apps/qvshow/pptx/tests/PackageBuilder.h"
#include "platform/com/ObjBase.h"
#include "platform/win/Module.h"

#include "cmake/QvBenchPeer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Three benchmarks time opening a deck, saving it, and having LibreOffice convert it, all over one
// generated package. Each begins by calling Deck(), whose first call registers the drawing classes
// through Setup() and writes bench.pptx to the temporary folder, so that work falls before the
// timed loop. If registering or writing fails, Deck() is an empty path and the benchmarks skip
// with an error.
bool Setup()
{
    CoInitialize(nullptr);
    HMODULE module = LoadLibraryW(u"qvdraw");
    auto get = module ? reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(module, "DllGetClassObject"))
                      : nullptr;
    if (!get)
        return false;
    for (const CLSID& clsid : {CLSID_DrawingDocument, CLSID_AttributeSet, CLSID_AutoShape, CLSID_Curve, CLSID_Connector,
                               CLSID_TextArt, CLSID_Group}) {
        IUnknown* factory = nullptr;
        if (get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) != S_OK)
            return false;
        DWORD cookie = 0;
        CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
        // The registration holds a reference of its own to the factory, so the one obtained above
        // is given back here.
        factory->Release();
    }
    return true;
}

const std::filesystem::path& Deck()
{
    // A function-local static is built once, on the first call, and keeps its result even when
    // that is the empty path: a failed build is not tried again in this run.
    static const std::filesystem::path file = []() -> std::filesystem::path {
        if (!Setup())
            return {};
        const auto dir = std::filesystem::temp_directory_path() / "qv_pptx_bench";
        std::filesystem::create_directories(dir);
        const char* count = std::getenv("QV_BENCH_SLIDES");
        // Text that is no number makes atoi return 0, which gives a deck without slides.
        const int slides = count ? std::atoi(count) : 200;
        pptxtest::DeckSpec deck;
        for (int i = 0; i < slides; ++i) {
            std::string shapes;
            // Ids start at 2 because Tree() gives 1 to the root group. At 12700 EMU to the point,
            // k = 3 is shape 5 at (30, 60) points, 200 x 40 in size.
            for (int k = 0; k < 4; ++k)
                shapes += pptxtest::Shape(2 + k, "", 127000 * k, 254000 * k, 2540000, 508000,
                                          "<a:p><a:r><a:rPr b=\"1\" sz=\"2400\"/><a:t>Slide " + std::to_string(i) +
                                              " shape " + std::to_string(k) + "</a:t></a:r></a:p><a:p><a:pPr lvl=\"1\"/>"
                                              "<a:r><a:t>second paragraph of text</a:t></a:r></a:p>");
            deck.slides.push_back({shapes, "", "<p:transition><p:wipe dir=\"d\"/></p:transition>"});
        }
        const auto f = dir / "bench.pptx";
        std::filesystem::remove(f);
        return pptxtest::WriteDeck(f.u16string(), deck) ? f : std::filesystem::path();
    }();
    return file;
}

void BM_Import(benchmark::State& state)
{
    if (Deck().empty()) {
        state.SkipWithError("no deck");
        return;
    }
    for (auto _ : state) {
        auto* doc = new CPDoc;
        const msoxie::Result r = msoxie::load_presentation(doc, Deck().u16string());
        if (!r.ok)
            state.SkipWithError(r.reason.c_str());
        doc->OnCloseDocument();
    }
}
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond);

void BM_Export(benchmark::State& state)
{
    if (Deck().empty()) {
        state.SkipWithError("no deck");
        return;
    }
    // Opened once before the loop, so the figure covers saving alone.
    auto* doc = new CPDoc;
    if (!msoxie::load_presentation(doc, Deck().u16string()).ok) {
        state.SkipWithError("the deck does not open");
        doc->OnCloseDocument();
        return;
    }
    const auto out = Deck().parent_path() / "out.pptx";
    for (auto _ : state)
        if (!msoxie::save_presentation(doc, out.u16string()).ok)
            state.SkipWithError("the save failed");
    doc->OnCloseDocument();
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond);

void BM_LibreOfficeConvert(benchmark::State& state)
{
    if (Deck().empty() || !std::filesystem::exists("/usr/bin/soffice")) {
        state.SkipWithError("no deck or no LibreOffice");
        return;
    }
    const auto dir = Deck().parent_path();
    // LibreOffice names its result after the input, so it goes to the lo folder; written beside
    // the deck it would replace the bench.pptx being read. A run that hangs is ended after 600
    // seconds with a non-zero status, which counts as a failure.
    const std::string cmd = "/usr/bin/timeout 600 /usr/bin/soffice -env:UserInstallation=file://" +
                            qvbench::SofficeProfile((dir / "profile").string()) +
                            " --headless --norestore --convert-to pptx --outdir '" + (dir / "lo").string() + "' '" +
                            Deck().string() + "' >/dev/null 2>&1";
    // A profile of its own is made outside the timing.
    if (!qvbench::SofficeProfileMade() && std::system(cmd.c_str()) != 0) {
        state.SkipWithError("LibreOffice failed");
        return;
    }
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("LibreOffice failed");
}
// One conversion starts a whole process and both reads and writes the package, so its time stands
// against import and export together.
BENCHMARK(BM_LibreOfficeConvert)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
