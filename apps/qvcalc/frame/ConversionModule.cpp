#include "apps/qvcalc/frame/ConversionModule.h"

#include "platform/mfcui/WinApp.h"
#include "platform/win/Module.h"

#include <string>

namespace {

using Entry = HRESULT (*)();

constexpr HRESULT kConvertersMissing = HRESULT(0x80040064L);
constexpr HRESULT kConvertersTooOld = HRESULT(0x80040065L);

struct Binding {
    HMODULE module = nullptr;
    Entry init = nullptr;
    FARPROC convert = nullptr;
    Entry shutdown = nullptr;
    bool convertersMissing = false;
    std::u16string name = u"oxconvert.dll";
};

Binding& Bound()
{
    static Binding binding;
    return binding;
}

// The program's folder in Windows form, with its trailing separator.
std::u16string ProgramFolder()
{
    WCHAR path[1024] = {};
    const DWORD n = ::GetModuleFileNameW(nullptr, path, 1024);
    std::u16string folder(path, n < 1024 ? n : 0);
    const size_t slash = folder.find_last_of(u"\\/");
    return slash == std::u16string::npos ? std::u16string() : folder.substr(0, slash + 1);
}

} // namespace

HRESULT BindConversionModule()
{
    Binding& b = Bound();
    if (b.module)
        ClearConversionModule();
    const std::u16string folder = ProgramFolder();
    if (folder.empty())
        return E_FAIL;
    const std::u16string path = folder + b.name;
    b.module = ::LoadLibraryW(path.c_str());
    if (!b.module)
        return E_FAIL;
    b.init = reinterpret_cast<Entry>(::GetProcAddress(b.module, "ooxmlInit"));
    b.convert = ::GetProcAddress(b.module, "oxconvert");
    b.shutdown = reinterpret_cast<Entry>(::GetProcAddress(b.module, "ooxmlShutdown"));
    if (!b.init || !b.convert || !b.shutdown) {
        ClearConversionModule();
        return E_FAIL;
    }
    const HRESULT hr = b.init();
    if (hr == kConvertersMissing || hr == kConvertersTooOld) {
        b.convertersMissing = true;
        return S_OK;
    }
    b.convertersMissing = false;
    if (hr != S_OK) {
        ReportConversionModuleError(hr);
        ClearConversionModule();
    }
    return hr;
}

int ReportConversionModuleError(HRESULT code)
{
    UINT text = 0;
    UINT buttons = MB_OK;
    switch (DWORD(code)) {
    case 0x80040064:
    case 0x80040065:
        text = 19152, buttons = MB_OKCANCEL;
        break;
    case 0x80040066:
    case 0x80040069:
    case 0x8004006A:
        text = 19155, buttons = MB_RETRYCANCEL;
        break;
    case 0x80040068:
        text = 19153;
        break;
    case 0x8004006B:
        text = 19154;
        break;
    default: // 0x80040067 and codes outside the module's range
        return IDCANCEL;
    }
    CString message;
    message.LoadString(text);
    return AfxMessageBox(message.GetString(), buttons, 0);
}

void ClearConversionModule()
{
    Binding& b = Bound();
    if (b.module)
        ::FreeLibrary(b.module);
    b.module = nullptr;
    b.init = nullptr;
    b.convert = nullptr;
    b.shutdown = nullptr;
}

void ShutdownConversionModule()
{
    Binding& b = Bound();
    if (b.shutdown)
        b.shutdown();
    ClearConversionModule();
}

bool IsConversionModuleBound() { return Bound().module != nullptr; }

bool AreConvertersMissing() { return Bound().convertersMissing; }

void SetConversionModuleNameForTesting(LPCWSTR name) { Bound().name = name && *name ? name : u"oxconvert.dll"; }
