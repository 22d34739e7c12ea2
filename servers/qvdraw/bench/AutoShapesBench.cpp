// A page of every shape type an auto shape draws from a preset, drawn through CAutoShape::Draw onto
// the graphics component's surface and into the recording double; then /usr/bin/soffice
// converting a deck of the same shapes (each preset with its converted default adjust values).
#include "servers/qvdraw/tests/RecordingGraphics.h"

#include "platform/com/ObjBase.h"
#include "platform/win/Module.h"
#include "servers/qvdraw/public/Drawings.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// These three types must match the ones in VmlStrategy.cpp, since both files include the same
// tables. Only kTypePresets is read here; the other two types let the include compile.
struct TypePreset {
    LONG type;
    const char16_t* preset;
};
struct ExportStep {
    LONG type;
    const char16_t* guide;
    LONG index;
    double scale, offset, minimum, maximum;
    LONG constant;
};
struct ImportStep {
    const char16_t* preset;
    LONG index;
    const char16_t* guide;
    double scale, offset, minimum, maximum;
};

#include "TypeMaps.inc"

// The page is a grid of 14 columns with square cells of 72 units.
constexpr int kCell = 72, kColumns = 14;

std::filesystem::path g_dir;
std::vector<HMODULE> g_modules;
// Holds one reference to each shape; Start fills the list and Stop releases it.
std::vector<IDrawing*> g_shapes;

// Decides which types take part. Start and PeerDeck both ask it, so both sides measure the same
// set of shapes.
bool Served(LONG type) { return type != 20 && type != 75 && !(type >= 32 && type <= 40); }

bool Start()
{
    // The process id in the name keeps runs at the same time apart. The directory is also exported
    // as QV_CONFIG_DIR before the modules are loaded, so they see it from the start.
    g_dir = std::filesystem::temp_directory_path() / ("qvdraw-bench-shapes-" + std::to_string(getpid()));
    std::filesystem::create_directories(g_dir);
    ::setenv("QV_CONFIG_DIR", g_dir.c_str(), 1);
    CoInitialize(nullptr);
    for (const char16_t* name : {u"msxml6", u"qvdraw", u"support_graphics"}) {
        HMODULE m = LoadLibraryW(name);
        // The classes must be registered before CoCreateInstance can find them. A missing module,
        // entry point or failed registration ends the start, and main then calls Stop for what was
        // set up so far.
        auto reg = m ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer")) : nullptr;
        if (!reg || FAILED(reg()))
            return false;
        g_modules.push_back(m);
    }
    int i = 0;
    for (const TypePreset& t : kTypePresets) {
        if (!Served(t.type))
            continue;
        IDrawing* shape = nullptr;
        if (FAILED(CoCreateInstance(CLSID_AutoShape, nullptr, CLSCTX_ALL, qvcom::uuid_of<IDrawing>(),
                                    reinterpret_cast<void**>(&shape))))
            return false;
        shape->put_ShapeType(t.type);
        // Shape 15 falls in column 1 of row 1, so x and y are 72 + 6 = 78 and the box runs to 138:
        // 60 units wide with a margin of 6 on each side of the cell.
        const float x = float(i % kColumns * kCell + 6), y = float(i / kColumns * kCell + 6);
        _tagAARect_i box{x, y, x + kCell - 12, y + kCell - 12};
        shape->SetBox(&box);
        g_shapes.push_back(shape);
        ++i;
    }
    return true;
}

// Releases the shapes while their module is still loaded, because Release runs code in it. The
// modules then go in the reverse of their loading order. It also has to work after a Start that
// stopped halfway.
void Stop()
{
    for (IDrawing* s : g_shapes)
        s->Release();
    g_shapes.clear();
    for (auto it = g_modules.rbegin(); it != g_modules.rend(); ++it)
        FreeLibrary(*it);
    CoUninitialize();
    // With an error code remove_all does not throw, so a directory that cannot be removed does not
    // end the program.
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
}

void BM_PageOnSurface(benchmark::State& state)
{
    // Rounds up: 14 shapes need (14 + 13) / 14 = 1 row, 15 need 2.
    const int rows = int((g_shapes.size() + kColumns - 1) / kColumns);
    ISurface* surface = nullptr;
    IGraphics* g = nullptr;
    HDC dc = nullptr;
    if (FAILED(CoCreateInstance(CLSID_QVSurface, nullptr, CLSCTX_ALL, IID_ISurface, reinterpret_cast<void**>(&surface))) ||
        FAILED(CoCreateInstance(CLSID_QVGraphics, nullptr, CLSCTX_ALL, IID_IGraphics, reinterpret_cast<void**>(&g)))) {
        state.SkipWithError("the graphics component is not registered");
        return;
    }
    surface->CreateSurface32(kColumns * kCell, rows * kCell);
    surface->GetDC(&dc);
    RECT all{0, 0, kColumns * kCell, rows * kCell};
    _tagAARect_i logical{0, 0, float(kColumns * kCell), float(rows * kCell)};
    g->SetHDC(dc);
    // The pixel and logical rectangles have the same size, so one unit is one pixel.
    g->SetupViewportEx(&all, &logical);
    for (auto _ : state) {
        // Starts each page from the same transform. Creating the surface and the context stays
        // outside the timed loop.
        g->LoadIdentity();
        for (IDrawing* s : g_shapes)
            s->Draw(g);
    }
    // Detaches the context from the graphics object before the surface takes it back.
    g->SetHDC(nullptr);
    g->Release();
    surface->ReleaseDC(dc);
    surface->Release();
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(g_shapes.size()));
}
BENCHMARK(BM_PageOnSurface)->Unit(benchmark::kMillisecond);

void BM_PageIntoRecordingDouble(benchmark::State& state)
{
    for (auto _ : state) {
        // A new double for each page, so the recorded calls do not pile up over the iterations.
        qvdraw_test::RecordingGraphics g;
        for (IDrawing* s : g_shapes)
            s->Draw(&g);
        benchmark::DoNotOptimize(g.calls.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(g_shapes.size()));
}
BENCHMARK(BM_PageIntoRecordingDouble)->Unit(benchmark::kMillisecond);

// LibreOffice converting the same shapes, a slide each (on the benchmark command's profile, else a
// fresh one); false when it failed.
bool PeerDeck()
{
    if (access("/usr/bin/soffice", X_OK) != 0) {
        // A missing program counts as success, so the benchmark still exits with 0 on machines
        // without it.
        std::printf("/usr/bin/soffice: not measured (not installed)\n");
        return true;
    }
    const std::filesystem::path dir = g_dir / "deck";
    std::filesystem::create_directories(dir);
    {
        // The block ends the stream's life, which flushes and closes the file before the script
        // below reads it.
        std::ofstream list(dir / "shapes.tsv");
        int n = 0;
        for (const TypePreset& t : kTypePresets) {
            if (!Served(t.type))
                continue;
            std::string preset;
            // Keeps the low byte of each unit, which is enough for ASCII preset names.
            for (const char16_t* c = t.preset; *c; ++c)
                preset.push_back(char(*c));
            list << ++n << '\t' << t.type << ':' << preset << "\tsquare\tdefault\tnone\t54\t54\t108\t108\t\tsquare\n";
        }
    }
    // Standard error is joined to the output, so a failure can be printed with the script's
    // messages.
    const std::string cmd = "/usr/bin/python3 " + std::string(QV_SOURCE_ROOT) +
                            "/tools/presets/make_deck.py --seconds --autoshapes " + (dir / "shapes.tsv").string() +
                            " --shapes " QVDRAW_GEN_DIR "/SHAPES.xml --out " + dir.string() + " 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    const auto at = out.find("soffice-seconds ");
    // The marker is 16 characters long. For "soffice-seconds 12.3" at position 0 the newline is at
    // 20, so 20 - 16 = 4 characters are taken. Success is judged by this line being there, not by
    // the exit status.
    const std::string seconds = at == std::string::npos ? "" : out.substr(at + 16, out.find('\n', at) - at - 16);
    if (at == std::string::npos) {
        std::fprintf(stderr, "/usr/bin/soffice --convert-to pdf of the shapes: FAILED\n%s", out.c_str());
        return false;
    }
    std::printf("/usr/bin/soffice --convert-to pdf of the same %zu shapes, a slide each: %s s\n", g_shapes.size(),
                seconds.c_str());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!Start()) {
        std::fprintf(stderr, "the drawing server, the document object model or the graphics component is not built\n");
        Stop();
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Must run before Stop, as it writes into g_dir and prints the number of shapes.
    const bool peer = PeerDeck();
    Stop();
    return peer ? 0 : 1;
}
