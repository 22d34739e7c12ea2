// The program's start: the application object started as the program starts it (the language
// library, the main frame with its ribbon, a new workbook with its sheet window), up to its
// first idle time; then it is ended, outside the measurement. The registry store and the user's
// folders are temporary.
#include "apps/qvcalc/application/SApp.h"

#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

struct Folders {
    std::filesystem::path dir;
    Folders()
    {
        dir = std::filesystem::temp_directory_path() / ("qvc-bench-start-" + std::to_string(getpid()));
        for (const char* sub : {"config", "data", "run"})
            std::filesystem::create_directories(dir / sub);
        std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
        ::setenv("QV_CONFIG_DIR", (dir / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    }
    ~Folders() { std::filesystem::remove_all(dir); }
};

void End(CSApp& app)
{
    app.CloseAllDocuments(TRUE);
    if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd)
        app.m_pMainWnd->DestroyWindow();
    app.m_pMainWnd = nullptr;
    app.ExitInstance();
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

void QvcalcStartsToFirstIdle(benchmark::State& state)
{
    Folders folders;
    qvmfc::SetCommandLineArgs({});
    for (auto _ : state) {
        auto app = std::make_unique<CSApp>();
        if (!app->InitInstance()) {
            state.SkipWithError("the program did not start");
            break;
        }
        // What start-up left in the queue runs first; then the first idle time.
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        app->OnIdle(0);
        state.PauseTiming();
        End(*app);
        app.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(QvcalcStartsToFirstIdle)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
