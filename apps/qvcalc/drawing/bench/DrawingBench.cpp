// The sheet's drawing layer with 10,000 shapes: inserting each at a free place, rebuilding the
// scene cache with the covered cells, and the "DGS" save and load of the workbook's drawings
// (through the real drawing server and exchange filter when they are built beside).
#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/drawing/DrawingStorage.h"
#include "apps/qvcalc/drawing/SceneCache.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "libs/qvo/objects/TheObject.h"
#include "libs/qvow/zoo/Creators.h"
#include "platform/com/ObjBase.h"
#include "platform/win/Module.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr int kShapes = 10000;

bool Servers()
{
    static const bool ready = [] {
        const auto dir = std::filesystem::temp_directory_path() / ("qvcalc-bench-drawing-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        ::setenv("QV_CONFIG_DIR", dir.c_str(), 1);
        CoInitialize(nullptr);
        bool ok = true;
        for (const char16_t* name : {u"msxml6", u"qvdraw", u"support_graphics", u"pptconv"}) {
            HMODULE m = LoadLibraryW(name);
            auto reg = m ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer")) : nullptr;
            ok = ok && reg && reg() == S_OK;
        }
        return ok;
    }();
    return ready;
}

// Shapes on a 100-column grid of 30 x 20 boxes, each proposed where the previous one lies.
void Fill(STUB_sheet& stub, bool autoshapes)
{
    const qvo::ctx::c_ctx c = stub.Context();
    for (int i = 0; i < kShapes; ++i) {
        const qvo::DRect proposed{(i % 100) * 30.0, (i / 100) * 20.0, (i % 100) * 30.0 + 25, (i / 100) * 20.0 + 15};
        qvo::TPtr<qvo::I_the_object> o = autoshapes ? qvo::zoo::create_autoshape(c, proposed, 1, {})
                                                    : qvo::create_the_object(c);
        stub.place_object_free(c, qvo::query<qvo::I_base_object>(o), proposed);
    }
}

void BM_InsertAtFreePlaces(benchmark::State& state)
{
    for (auto _ : state) {
        CSWorkbook* book = new CSWorkbook;
        STUB_sheet* stub = calcdraw::GetSheetStub(*book->GetSheet(0));
        Fill(*stub, false);
        benchmark::DoNotOptimize(stub->count());
        state.PauseTiming();
        book->OnCloseDocument();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertAtFreePlaces)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SceneCacheRebuild(benchmark::State& state)
{
    CSWorkbook* book = new CSWorkbook;
    STUB_sheet* stub = calcdraw::GetSheetStub(*book->GetSheet(0));
    Fill(*stub, false);
    for (auto _ : state) {
        stub->MarkSceneDirty(stub->Context());
        benchmark::DoNotOptimize(stub->Scene().covered_cells(stub->Context()));
    }
    book->OnCloseDocument();
}
BENCHMARK(BM_SceneCacheRebuild)->Unit(benchmark::kMillisecond);

void BM_DrawingsSaveAndLoad(benchmark::State& state)
{
    if (!Servers()) {
        state.SkipWithError("the drawing server or the exchange filter is not built");
        return;
    }
    CSWorkbook* book = new CSWorkbook;
    Fill(*calcdraw::GetSheetStub(*book->GetSheet(0)), true);
    for (auto _ : state) {
        const std::vector<BYTE> dgs = calcdraw::SaveDrawings(*book);
        CSWorkbook* again = new CSWorkbook;
        calcdraw::LoadDrawings(*again, dgs);
        benchmark::DoNotOptimize(calcdraw::GetSheetStub(*again->GetSheet(0))->count());
        state.PauseTiming();
        again->OnCloseDocument();
        state.ResumeTiming();
    }
    book->OnCloseDocument();
}
BENCHMARK(BM_DrawingsSaveAndLoad)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
