// Start to idle and exit of a minimal program on the framework (one template, a main frame,
// one idle pass, shut-down), beside LibreOffice's headless start and exit measured in the same
// run. The framework's program runs with its settings and data files in a temporary folder.
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/frame/QVChildWnd.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/frame/QVMultiDocTemplate.h"
#include "libs/qvcore/view/QVView.h"

#include "cmake/QvBenchPeer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

class CBenchView : public CQVView {
    DECLARE_DYNCREATE(CBenchView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CBenchView, CQVView)

class CMinimalApp : public CQVApp {
public:
    CMinimalApp() { m_pszAppName = u"QvCoreStartBench"; }
    BOOL InitInstance() override
    {
        if (!CQVApp::InitInstance())
            return FALSE;
        AddDocTemplate(new CQVMultiDocTemplate(0, RUNTIME_CLASS(CQVDoc), RUNTIME_CLASS(CQVChildWnd),
                                               RUNTIME_CLASS(CBenchView)));
        auto* frame = new CQVMDIFrame(23164);
        if (!frame->Create(nullptr, u"Bench"))
            return FALSE;
        m_pMainWnd = frame;
        endOfInitInstance();
        return TRUE;
    }
};

std::string TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qvcore-bench-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    const char* made = ::mkdtemp(buf.data());
    return made ? made : "";
}

void BM_FrameworkStartIdleExit(benchmark::State& state)
{
    const std::string folder = TempFolder();
    ::setenv("QV_CONFIG_DIR", (folder + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    for (auto _ : state) {
        CMinimalApp app;
        if (!app.InitInstance()) {
            state.SkipWithError("the program did not start");
            break;
        }
        app.OnIdle(0);
        app.m_pMainWnd->DestroyWindow();
        app.m_pMainWnd = nullptr;
        benchmark::DoNotOptimize(app.ExitInstance());
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_FrameworkStartIdleExit)->Unit(benchmark::kMillisecond);

// The outside peer: LibreOffice started headless, initialised and ended.
void BM_LibreOfficeHeadlessStartExit(benchmark::State& state)
{
    if (::access("/usr/bin/soffice", X_OK) != 0) {
        state.SkipWithError("/usr/bin/soffice is not installed");
        return;
    }
    const bool shared = qvbench::SofficeProfileMade();
    const std::string profile = shared ? qvbench::SofficeProfile("") : TempFolder();
    const std::string command = "/usr/bin/soffice -env:UserInstallation=file://" + profile +
                                " --headless --norestore --terminate_after_init >/dev/null 2>&1";
    // The first start builds the profile; it is not measured.
    if (!shared && std::system(command.c_str()) != 0) {
        state.SkipWithError("LibreOffice did not start");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
    std::error_code ec;
    if (!shared)
        std::filesystem::remove_all(profile, ec);
}
BENCHMARK(BM_LibreOfficeHeadlessStartExit)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
