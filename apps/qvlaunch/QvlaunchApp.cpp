/*
 * Hands MorvoLauncher.exe a two-letter set-up language, or none, through a chain of steps that
 * share languageCode. The user's own choice in the registry wins, and only when it leaves the code
 * empty is the system language examined. An empty code is a valid result: Launch then leaves out
 * SETUP_LANG. The two lookups must therefore run in this order, and both before Launch.
 */
#include "apps/qvlaunch/QvlaunchApp.h"

#include "platform/mfcui/AppMain.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"
#include "platform/win/Process.h"
#include "platform/win/Registry.h"
#include "platform/win/WinError.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr const char16_t* kCommonKey = u"Software\\Orvanta 5.0\\Common";

struct LanguageRow {
    DWORD id;
    const char16_t* code;
};

constexpr LanguageRow kLanguages[] = {
    {45083, u"NL"}, {45084, u"EN"}, {45086, u"FR"}, {45087, u"DE"}, {45089, u"IT"},
    {45091, u"RU"}, {45092, u"ES"}, {45093, u"SV"}, {45098, u"CS"}, {45099, u"CT"},
    {45100, u"KR"}, {45101, u"JP"}, {45102, u"BR"},
};

// Languages that set-up picks by itself from the system.
constexpr int kSetupChooses[] = {4, 7, 9, 10, 12, 16, 17, 18, 19, 22, 25, 29, 31748};

bool ReadDword(HKEY key, const char16_t* name, DWORD& value)
{
    DWORD type = 0, size = sizeof value;
    return RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) == ERROR_SUCCESS &&
           type == REG_DWORD && size == sizeof value;
}

} // namespace

BOOL CQvlaunchApp::InitInstance()
{
    INITCOMMONCONTROLSEX controls = {sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    CWinApp::InitInstance(); // ActiveX hosting needs no switch here
    ReadUserLanguage();
    if (languageCode.IsEmpty())
        CheckOsLanguage();
    Launch();
    return FALSE; // all done: no message loop
}

// Sets a code only when MatchOSLang exists and is 0 and the stored id is in kLanguages. An id of
// 45087 gives DE; 12345 is not listed, so the code stays empty and CheckOsLanguage decides.
void CQvlaunchApp::ReadUserLanguage()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kCommonKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    DWORD match = 1;
    if (ReadDword(key, u"MatchOSLang", match) && match == 0) {
        DWORD id = 0;
        if (ReadDword(key, u"NewLangID", id) || ReadDword(key, u"NewLangID", id)) {
            auto it = std::find_if(std::begin(kLanguages), std::end(kLanguages),
                                   [&](const LanguageRow& r) { return r.id == id; });
            if (it != std::end(kLanguages))
                languageCode = it->code;
        }
    }
    RegCloseKey(key);
}

void CQvlaunchApp::CheckOsLanguage()
{
    HMODULE module = LoadLibraryW(u"SetupXML.dll");
    auto getOsLanguage = module ? reinterpret_cast<int (*)()>(GetProcAddress(module, "GetOsLanguage")) : nullptr;
    // The null test comes first, so a missing library or export gives EN without a call. A listed
    // answer such as 7 leaves the code empty; 8 is not listed and gives EN.
    if (getOsLanguage == nullptr ||
        std::find(std::begin(kSetupChooses), std::end(kSetupChooses), getOsLanguage()) == std::end(kSetupChooses))
        languageCode = u"EN";
    // Released only after the call above, because the function's code lives in the module.
    if (module)
        FreeLibrary(module);
}

void CQvlaunchApp::Launch()
{
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    CString folder = path;
    int slash = folder.ReverseFind(u'\\');
    // Keeps the trailing backslash, so the program name can be appended directly:
    // C:\Apps\qvlaunch.exe becomes C:\Apps\.
    folder = folder.Left(slash + 1);
    CString program = folder + u"MorvoLauncher.exe";
    CString parameters = u"FROM_QVLAUNCH=\"1\"";
    if (!languageCode.IsEmpty()) {
        CString language;
        language.Format(u" SETUP_LANG=\"%s\"", languageCode.GetString());
        parameters += language;
    }
    // The outcome is not examined: a launcher that does not start ends this program silently.
    ShellExecuteW(GetForegroundWindow(), u"open", program, parameters, folder, SW_SHOWNORMAL);
}

CQvlaunchApp theApp;

int main(int argc, char** argv) { return qvmfc::RunApplication(argc, argv); }
