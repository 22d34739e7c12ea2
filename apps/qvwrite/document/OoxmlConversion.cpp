// The OOXML conversion module: a DOCX file turned into the binary Word form for the Word
// route, with the converter pack's installer offered while the module's converters are
// missing.
#include "apps/qvwrite/document/WDocument.h"

#include "support/qvshare/dialogs/CommonDialogs.h"

#include "platform/mfcui/WinApp.h"
#include "platform/win/Module.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

using Entry = HRESULT (*)();
using Convert = HRESULT (*)(LPCWSTR, int, LPCWSTR, int, int);
using Progress = bool (*)(double);
using Install = HRESULT (*)(Progress);

constexpr HRESULT kFailed = HRESULT(0x80004005L);
constexpr HRESULT kConvertersMissing = HRESULT(0x80040064L);
constexpr HRESULT kConvertersTooOld = HRESULT(0x80040065L);
constexpr HRESULT kNoSource = HRESULT(0x80040067L);
constexpr HRESULT kDownloadUnreachable = HRESULT(0x80040068L);
constexpr HRESULT kNeedsAdmin = HRESULT(0x8004006BL);
constexpr HRESULT kRelativeTarget = HRESULT(0x8004006CL);
constexpr UINT IdsInstallConverters = 19152;
constexpr UINT IdsDownloadUnreachable = 19153;
constexpr UINT IdsNeedsAdmin = 19154;
constexpr UINT IdsInstallFailed = 19155;
constexpr UINT IdsNoSource = 19157;
constexpr UINT IdsRelativeTarget = 19158;
constexpr UINT ProgressMessage = 0x1401;
constexpr size_t MaxPathLength = 260;

std::u16string& ModuleName()
{
    static std::u16string name = u"oxconvert.dll";
    return name;
}

// The program's folder with its trailing separator; empty when it cannot be told.
std::u16string ProgramFolder()
{
    WCHAR path[1024] = {};
    const DWORD n = ::GetModuleFileNameW(nullptr, path, 1024);
    std::u16string folder(path, n < 1024 ? n : 0);
    const size_t slash = folder.find_last_of(u"\\/");
    return slash == std::u16string::npos ? std::u16string() : folder.substr(0, slash + 1);
}

int Ask(UINT id, UINT buttons)
{
    CString text;
    text.LoadString(id);
    return AfxMessageBox(text.GetString(), buttons, 0);
}

// The installer's progress, shared with its worker: the callback has no argument of its own.
struct InstallRun {
    CXProgressDLG* dialog = nullptr;
    std::atomic<HWND> window{nullptr};
    std::atomic<int> last{-1};
};
InstallRun* g_install = nullptr;

void PostProgress(InstallRun& run, int value)
{
    // The dialog's window exists once its modal loop runs; a post before that waits for it,
    // for a bounded time.
    for (int tries = 0; tries < 500 && !run.window.load(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (HWND w = run.window.load())
        ::PostMessageW(w, ProgressMessage, WPARAM(value), 0);
}

bool OnInstallProgress(double percent)
{
    InstallRun* run = g_install;
    if (!run)
        return false;
    const int value = int(percent * 10);
    if (value != run->last.exchange(value))
        PostProgress(*run, value);
    return !run->dialog->IsCancelled();
}

// The converter pack's installer on a worker thread behind a modal progress dialog; the
// installer's result.
HRESULT RunConverterInstaller(Install install)
{
    CXProgressDLG dialog(AfxGetMainWnd(), IdsInstallConverters);
    InstallRun run;
    run.dialog = &dialog;
    g_install = &run;
    HRESULT result = E_FAIL;
    std::thread worker([&] {
        result = install(&OnInstallProgress);
        PostProgress(run, 1000);
    });
    // The window is known to the worker as soon as the dialog has one.
    std::thread watcher([&] {
        for (int tries = 0; tries < 500 && !run.window.load() && worker.joinable(); ++tries) {
            if (HWND w = dialog.GetSafeHwnd())
                run.window.store(w);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    dialog.DoModal();
    watcher.join();
    worker.join();
    g_install = nullptr;
    return result;
}

} // namespace

void CWDocument::SetConversionModuleForTesting(LPCWSTR name)
{
    ModuleName() = name && *name ? name : u"oxconvert.dll";
}

HRESULT CWDocument::ConvertOoxmlFile(const CString& target, const CString& source)
{
    // By full path from the program's folder only: a module of that name elsewhere on a search
    // path is not ours.
    const std::u16string folder = ProgramFolder();
    HMODULE module = folder.empty() ? nullptr : ::LoadLibraryW((folder + ModuleName()).c_str());
    if (!module)
        return kFailed;
    auto init = reinterpret_cast<Entry>(::GetProcAddress(module, "ooxmlInit"));
    auto install = reinterpret_cast<Install>(::GetProcAddress(module, "ooxmlInstallCompack"));
    auto convert = reinterpret_cast<Convert>(::GetProcAddress(module, "oxconvert"));
    auto shutdown = reinterpret_cast<Entry>(::GetProcAddress(module, "ooxmlShutdown"));
    if (!init || !install || !convert || !shutdown) {
        ::FreeLibrary(module);
        return 0;
    }
    HRESULT hr = init();
    while (hr == kConvertersMissing || hr == kConvertersTooOld) {
        if (Ask(IdsInstallConverters, MB_OKCANCEL) != IDOK)
            break;
        HRESULT installed = RunConverterInstaller(install);
        while (FAILED(installed) && installed != kDownloadUnreachable && installed != kNeedsAdmin &&
               Ask(IdsInstallFailed, MB_RETRYCANCEL) == IDRETRY)
            installed = RunConverterInstaller(install);
        if (installed == kDownloadUnreachable || installed == kNeedsAdmin) {
            Ask(installed == kDownloadUnreachable ? IdsDownloadUnreachable : IdsNeedsAdmin, MB_OK);
            hr = installed;
            break;
        }
        if (FAILED(installed)) {
            hr = installed;
            break;
        }
        hr = init();
    }
    if (SUCCEEDED(hr)) {
        if (size_t(source.GetLength()) > MaxPathLength || size_t(target.GetLength()) > MaxPathLength) {
            hr = kFailed;
        } else {
            // The word-processing family, into the binary Word form.
            hr = convert(source.GetString(), 0, target.GetString(), 1, 0);
            if (hr == kNoSource)
                Ask(IdsNoSource, MB_OK);
            else if (hr == kRelativeTarget)
                Ask(IdsRelativeTarget, MB_OK);
        }
        shutdown();
    }
    ::FreeLibrary(module);
    return hr;
}
