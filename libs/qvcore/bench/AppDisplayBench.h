// A program's main frame shown on an X display (Xvfb at 1920x1080, the frame filling it), then
// invalidated whole with every child and run through the message loop, which paints it and
// shows it: frames a second of a full-window repaint. The programs' display benchmarks share it.
#pragma once

#include "libs/qvcore/bench/AppStartBench.h"
#include "platform/user/Display.h"
#include "platform/user/TestInput.h"
#include "platform/user/tests/XvfbRun.h"

#include <cerrno>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace qvbench {

// The programs' static data read the screen's metrics before main, so the benchmark runs again
// as a child on an Xvfb of its own, started first; the child's status is returned. -1 in the
// child, or where there is no Xvfb: the benchmark then runs here (and skips with its reason).
inline int RunOnOwnDisplay(char** argv)
{
    if (std::getenv("QV_BENCH_OWN_DISPLAY") || !qvtest::HaveXvfb())
        return -1;
    qvtest::XServer server("1920x1080x24");
    if (server.display().empty())
        return -1;
    ::setenv("DISPLAY", server.display().c_str(), 1);
    ::setenv("QV_BENCH_OWN_DISPLAY", "1", 1);
    pid_t pid = -1;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ) != 0)
        return 1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// The benchmark program's main: on a display of its own, then the benchmarks.
inline int DisplayBenchMain(int argc, char** argv)
{
    if (const int status = RunOnOwnDisplay(argv); status >= 0)
        return status;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// `fill` gives the started program its document (false: it could not).
template <class App>
void FullWindowRepaintShown(benchmark::State& state, const std::string& tag, const std::vector<std::u16string>& args,
                            const std::function<bool(App&)>& fill)
{
    if (!qvtest::HaveXvfb()) {
        state.SkipWithError("/usr/bin/Xvfb is not installed (Debian's xvfb)");
        return;
    }
    if (!std::getenv("QV_BENCH_OWN_DISPLAY") || !UserDisplayAvailable()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    TempUserFolders folders(tag);
    qvmfc::SetCommandLineArgs(args);
    auto app = std::make_unique<App>();
    if (!app->InitInstance() || !app->m_pMainWnd) {
        state.SkipWithError("the program did not start");
        return;
    }
    TestPumpMessages();
    if (!fill(*app)) {
        state.SkipWithError("the program opened no document");
        EndApp(*app);
        return;
    }
    const HWND frame = app->m_pMainWnd->m_hWnd;
    ::ShowWindow(frame, SW_SHOWNORMAL);
    ::MoveWindow(frame, 0, 0, 1920, 1080, TRUE);
    TestPumpMessages();
    for (auto _ : state) {
        ::RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
        TestPumpMessages(); // paints, then shows what it painted
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    EndApp(*app);
}

} // namespace qvbench
