// A loop-heavy macro in the VBScript interpreter and the same loop in JScript on duktape,
// run through the engines as a host runs them.
#include "platform/activescript/ActivScp.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace {

// The least a host needs to run a script. It lives on the stack of RunLoop, so its reference
// counts are constants and it must outlive the engine's use of it.
class Site final : public IActiveScriptSite {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IActiveScriptSite) {
            *ppv = static_cast<IActiveScriptSite*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetLCID(LCID*) override { return E_NOTIMPL; }
    // The benchmark adds no named items, so there is never one to describe.
    STDMETHODIMP GetItemInfo(LPCOLESTR, DWORD, IUnknown**, ITypeInfo**) override { return TYPE_E_ELEMENTNOTFOUND; }
    STDMETHODIMP GetDocVersionString(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
    STDMETHODIMP OnStateChange(SCRIPTSTATE) override { return S_OK; }
    STDMETHODIMP OnScriptError(IActiveScriptError*) override
    {
        // Only counted here; RunLoop looks at the total after the timed loop.
        errors++;
        return S_OK;
    }
    STDMETHODIMP OnEnterScript() override { return S_OK; }
    STDMETHODIMP OnLeaveScript() override { return S_OK; }
    int errors = 0;
};

// Registers the engines in a temporary directory of this process, named after its id so that
// parallel runs do not share one. The environment variable is set before COM starts and before the
// module registers its classes.
struct Registered {
    Registered()
    {
        dir = std::filesystem::temp_directory_path() / ("qvscript-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        ::setenv("QV_CONFIG_DIR", dir.c_str(), 1);
        CoInitialize(nullptr);
        void* module = ::dlopen((std::string(QV_BIN_DIR) + "/libplatform_activescript.so").c_str(), RTLD_NOW);
        // A module that fails to load or lacks the entry point leaves reg null, and ok then stays
        // false.
        auto reg = module ? reinterpret_cast<HRESULT (*)()>(::dlsym(module, "DllRegisterServer")) : nullptr;
        ok = reg && SUCCEEDED(reg());
    }
    ~Registered()
    {
        CoUninitialize();
        std::error_code ec;
        // The overload with an error code reports failure without throwing, which matters in a
        // destructor.
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
    bool ok = false;
};

void RunLoop(benchmark::State& state, const CLSID& clsid, const char16_t* text)
{
    // Static, so registration happens once, on the first benchmark that runs, and is undone at
    // exit.
    static Registered reg;
    if (!reg.ok) {
        state.SkipWithError("the script engines could not be registered");
        return;
    }
    Site site;
    IActiveScript* engine = nullptr;
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveScript, reinterpret_cast<void**>(&engine));
    IActiveScriptParse* parse = nullptr;
    engine->QueryInterface(IID_IActiveScriptParse, reinterpret_cast<void**>(&parse));
    // The site must be in place before the engine is started, because EngineBase refuses STARTED
    // and CONNECTED without one. The text is parsed while the engine is still only initialized.
    engine->SetScriptSite(&site);
    parse->InitNew();
    parse->ParseScriptText(text, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr);
    // Moving to CONNECTED starts the engine, so this cost falls outside the timed loop.
    engine->SetScriptState(SCRIPTSTATE_CONNECTED);
    IDispatch* disp = nullptr;
    engine->GetScriptDispatch(nullptr, &disp);
    LPOLESTR names[1] = {const_cast<LPOLESTR>(u"RunLoop")};
    DISPID id = 0;
    // The id is looked up once, which leaves the call itself as the thing being timed.
    disp->GetIDsOfNames(IID_NULL, names, 1, 0x800, &id);
    for (auto _ : state) {
        VARIANT r;
        VariantInit(&r);
        DISPPARAMS none{};
        disp->Invoke(id, IID_NULL, 0x800, DISPATCH_METHOD, &none, &r, nullptr, nullptr);
        benchmark::DoNotOptimize(r.lVal);
        // Frees whatever the result holds before the next iteration initializes a new one.
        VariantClear(&r);
    }
    if (site.errors)
        state.SkipWithError("the script reported an error");
    disp->Release();
    parse->Release();
    // Close makes the engine release its site, which has to happen while the local site still
    // exists.
    engine->Close();
    engine->Release();
}

// Seven steps add 2 * (0 + ... + 6) = 42. The 20000 steps are 2857 full rounds plus one step
// adding 2, so the sum reaches 119996; the limit takes off 100000 once and the function returns
// 19996. Dim a(99) has indexes 0 to 99, matching i Mod 100.
void BM_VBScriptLoop(benchmark::State& state)
{
    RunLoop(state, CLSID_VBScript,
            u"Function RunLoop()\r\n  Dim i, s, a(99)\r\n  For i = 1 To 20000\r\n"
            u"    s = s + (i Mod 7) * 2\r\n    a(i Mod 100) = s\r\n    If s > 100000 Then s = s - 100000\r\n"
            u"  Next\r\n  RunLoop = s\r\nEnd Function");
}

// Performs the same steps as the VBScript text. Change both together, or the two timings no longer
// compare like with like.
void BM_JScriptLoop(benchmark::State& state)
{
    RunLoop(state, CLSID_JScript,
            u"function RunLoop() {\n  var s = 0, a = new Array(100);\n  for (var i = 1; i <= 20000; i++) {\n"
            u"    s = s + (i % 7) * 2;\n    a[i % 100] = s;\n    if (s > 100000) s = s - 100000;\n  }\n"
            u"  return s;\n}");
}

BENCHMARK(BM_VBScriptLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JScriptLoop)->Unit(benchmark::kMillisecond);

} // namespace

// Defines main, so it must stand outside the unnamed namespace.
BENCHMARK_MAIN();
