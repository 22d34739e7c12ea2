// A program's start measured in process: the application object started as the program starts
// it, up to its first idle time; then it is ended, outside the measurement. The registry store
// and the user's folders are temporary. The programs' start-up benchmarks share it.
#pragma once

#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace qvbench {

struct TempUserFolders {
    std::filesystem::path dir;
    explicit TempUserFolders(const std::string& tag)
    {
        dir = std::filesystem::temp_directory_path() / (tag + "-bench-start-" + std::to_string(getpid()));
        for (const char* sub : {"config", "data", "run"})
            std::filesystem::create_directories(dir / sub);
        std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
        ::setenv("QV_CONFIG_DIR", (dir / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    }
    ~TempUserFolders() { std::filesystem::remove_all(dir); }
};

template <class App>
void EndApp(App& app)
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

template <class App>
void StartsToFirstIdle(benchmark::State& state, const std::string& tag)
{
    TempUserFolders folders(tag);
    qvmfc::SetCommandLineArgs({});
    for (auto _ : state) {
        auto app = std::make_unique<App>();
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
        EndApp(*app);
        app.reset();
        state.ResumeTiming();
    }
}

} // namespace qvbench
