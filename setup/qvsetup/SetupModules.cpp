#include "setup/qvsetup/SetupModules.h"

#include "platform/gdi/Winspool.h"
#include "platform/msi/Msi.h"
#include "platform/user/WinUser.h"
#include "platform/win/File.h"
#include "platform/win/Handle.h"
#include "platform/win/Process.h"
#include "platform/win/Registry.h"
#include "platform/win/Sync.h"
#include "platform/win/SysInfo.h"
#include "platform/win/Thread.h"
#include "platform/win/WinError.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char16_t* kCommonKey = u"Software\\Orvanta 5.0\\Common";
constexpr char kPdfPrinter[] = "Morvo Driver";
constexpr const char16_t* kPdfPort = u"AMYUNI PDF 5";

constexpr const char* kPermanentFeatures[] = {
    "Common", "Patterns", "PDF", "Lang", "Lang_English", "Lang_French", "Lang_German", "Lang_Italian",
    "Lang_Spanish", "Lang_Dutch", "Lang_Swedish", "Spell", "RegDLLs", "QVWordImpExp", "qvcore", "qvolepages",
    "qvgfx", "htmlxport", "qvimgsrc", "pptconv", "PageFX", "qvchart", "qvdrawings", "Fieldctl",
    "QVImageX", "FormEdit", "Help", "Help_English", "Help_French", "Help_German", "Help_Italian", "Help_Spanish",
    "Help_Dutch", "Help_Swedish", "Launcher", "LauncherDesktopShortcut",
};

// The installation folder, from the user's settings first, then the machine's; the system error
// of the last attempt.
DWORD ReadInstallDir(std::u16string& folder)
{
    DWORD result = ERROR_FILE_NOT_FOUND;
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        HKEY key = nullptr;
        result = DWORD(RegOpenKeyExW(root, kCommonKey, 0, KEY_READ, &key));
        if (result != ERROR_SUCCESS)
            continue;
        DWORD type = 0, size = 0;
        result = DWORD(RegQueryValueExW(key, u"InstallDir", nullptr, &type, nullptr, &size));
        if (result == ERROR_SUCCESS) {
            std::u16string value(size / sizeof(char16_t), u'\0');
            result = DWORD(RegQueryValueExW(key, u"InstallDir", nullptr, &type, reinterpret_cast<LPBYTE>(value.data()), &size));
            while (!value.empty() && value.back() == u'\0')
                value.pop_back();
            folder = value;
        }
        RegCloseKey(key);
        if (result == ERROR_SUCCESS)
            break;
    }
    return result;
}

bool VistaOrLater()
{
    OSVERSIONINFOW v = {};
    v.dwOSVersionInfoSize = sizeof v;
    return GetVersionExW(&v) && v.dwPlatformId == VER_PLATFORM_WIN32_NT && v.dwMajorVersion > 5;
}

bool Is64Bit()
{
    SYSTEM_INFO info;
    GetNativeSystemInfo(&info);
    return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64 ||
           info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
           info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA32_ON_WIN64;
}

// Runs the driver kit's installer from the installation folder and waits for it to end.
void RunDriverInstaller(const std::u16string& folder, bool install)
{
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = VistaOrLater() ? u"runas" : u"open";
    info.lpFile = u"Install.exe";
    info.lpParameters = install ? u"-L -s \"Morvo Driver\"" : u"-L -u -s \"Morvo Driver\"";
    info.lpDirectory = folder.c_str();
    info.nShow = SW_HIDE;
    if (ShellExecuteExW(&info) && info.hProcess) {
        WaitForSingleObject(info.hProcess, INFINITE);
        CloseHandle(info.hProcess);
    }
}

std::string DefaultPrinter()
{
    char name[260] = {};
    DWORD cch = sizeof name;
    return GetDefaultPrinterA(name, &cch) ? std::string(name) : std::string();
}

// The "Local Port" monitor's call for the PDF printer's port.
void PortCall(const char16_t* verb)
{
    char monitor[] = ",XcvMonitor Local Port";
    PRINTER_DEFAULTSA defaults = {nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    HANDLE h = nullptr;
    if (!OpenPrinterA(monitor, &h, &defaults))
        return;
    std::vector<BYTE> data;
    for (const char16_t* c = kPdfPort;; ++c) {
        data.push_back(BYTE(*c & 0xFF));
        data.push_back(BYTE(*c >> 8));
        if (*c == 0)
            break;
    }
    DWORD needed = 0, status = 0;
    XcvDataW(h, verb, data.data(), DWORD(data.size()), nullptr, 0, &needed, &status);
    ClosePrinter(h);
}

INSTALLSTATE Installed(MSIHANDLE h, const char* feature)
{
    INSTALLSTATE installed = INSTALLSTATE_UNKNOWN, action = INSTALLSTATE_UNKNOWN;
    MsiGetFeatureStateA(h, feature, &installed, &action);
    return installed;
}

UINT RegisterDriver(bool keepDefault, MSIHANDLE hInstall)
{
    const std::string before = keepDefault ? DefaultPrinter() : std::string();
    std::u16string folder;
    DWORD error = ReadInstallDir(folder);
    if (error != ERROR_SUCCESS) {
        MessageBoxW(nullptr, u"Can't get installation directory!", u"Error", MB_ICONINFORMATION);
        return error;
    }
    RunDriverInstaller(folder, true);
    if (keepDefault) {
        const std::string after = DefaultPrinter();
        char version[10] = {};
        DWORD cch = sizeof version;
        MsiGetPropertyA(hInstall, "VersionNT", version, &cch);
        if (std::atoi(version) > 600 && after != before)
            SetDefaultPrinterA(before.c_str());
    }
    return 0;
}

} // namespace

UINT EnablePermanentFeatures(MSIHANDLE hInstall)
{
    INSTALLSTATE installed = INSTALLSTATE_UNKNOWN, action = INSTALLSTATE_UNKNOWN;
    MsiGetFeatureStateA(hInstall, "Common", &installed, &action);
    if (action == INSTALLSTATE_UNKNOWN)
        for (const char* feature : kPermanentFeatures)
            MsiSetFeatureStateA(hInstall, feature, INSTALLSTATE_LOCAL);
    return 0;
}

UINT SetFeatureStates(MSIHANDLE hInstall)
{
    char value[260] = {};
    DWORD cch = sizeof value;
    if (MsiGetPropertyA(hInstall, "APPSDESKTOPSHORTCUTS", value, &cch) == ERROR_SUCCESS) {
        const INSTALLSTATE target = value[0] ? INSTALLSTATE_LOCAL : INSTALLSTATE_ABSENT;
        for (const char* program : {"Spread", "Write", "Present"}) {
            INSTALLSTATE installed = INSTALLSTATE_UNKNOWN, action = INSTALLSTATE_UNKNOWN;
            MsiGetFeatureStateA(hInstall, program, &installed, &action);
            if (installed == INSTALLSTATE_LOCAL || action == INSTALLSTATE_LOCAL)
                MsiSetFeatureStateA(hInstall, (std::string(program) + "DesktopShortcut").c_str(), target);
        }
    }
    cch = sizeof value;
    if (MsiGetPropertyA(hInstall, "QHSDESKTOPSHORTCUT", value, &cch) == ERROR_SUCCESS)
        MsiSetFeatureStateA(hInstall, "LauncherDesktopShortcut", value[0] ? INSTALLSTATE_LOCAL : INSTALLSTATE_ABSENT);
    return 0;
}

UINT SetDesktopShortcutPropertiies(MSIHANDLE hInstall)
{
    for (const char* feature : {"SpreadDesktopShortcut", "WriteDesktopShortcut", "PresentDesktopShortcut"}) {
        if (Installed(hInstall, feature) == INSTALLSTATE_LOCAL) {
            MsiSetPropertyA(hInstall, "APPSDESKTOPSHORTCUTS", "1");
            break;
        }
    }
    if (Installed(hInstall, "LauncherDesktopShortcut") == INSTALLSTATE_LOCAL)
        MsiSetPropertyA(hInstall, "QHSDESKTOPSHORTCUT", "1");
    return 0;
}

UINT SetDefautlPrinterProperty(MSIHANDLE hInstall)
{
    MsiSetPropertyA(hInstall, "DefaultPrinter", DefaultPrinter().c_str());
    return 0;
}

UINT ReSetDefaultPrinter(MSIHANDLE hInstall)
{
    char name[260] = {};
    DWORD cch = sizeof name;
    if (MsiGetPropertyA(hInstall, "DefaultPrinter", name, &cch) == ERROR_SUCCESS && name[0])
        SetDefaultPrinterA(name);
    return 0;
}

UINT SetPDFDriver()
{
    PortCall(u"AddPort");
    char name[sizeof kPdfPrinter];
    std::memcpy(name, kPdfPrinter, sizeof kPdfPrinter);
    PRINTER_DEFAULTSA defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (OpenPrinterA(name, &h, &defaults))
            break;
        h = nullptr;
        if (attempt < 4)
            Sleep(2000);
    }
    if (h == nullptr)
        return 0;
    DWORD needed = 0;
    GetPrinterA(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (needed > 0 && GetPrinterA(h, 2, buffer.data(), needed, &needed)) {
        auto* info = reinterpret_cast<PRINTER_INFO_2A*>(buffer.data());
        std::string port(kPdfPort, kPdfPort + std::char_traits<char16_t>::length(kPdfPort));
        info->pPortName = port.data();
        if (!(VistaOrLater() && Is64Bit()))
            info->Attributes &= ~DWORD(PRINTER_ATTRIBUTE_DIRECT); // spool the jobs
        SetPrinterA(h, 2, buffer.data(), 0);
    }
    ClosePrinter(h);
    return 0;
}

UINT RegisterModules(MSIHANDLE hInstall) { return RegisterDriver(true, hInstall); }

UINT RegisterModules_Intel() { return RegisterDriver(false, 0); }

UINT UninstallPDFDriver()
{
    std::u16string folder;
    const DWORD lookup = ReadInstallDir(folder);
    if (lookup == ERROR_SUCCESS)
        RunDriverInstaller(folder, false);
    PortCall(u"DeletePort");
    RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Morvo Driver");
    RegDeleteTreeW(HKEY_CURRENT_CONFIG, u"Software\\Morvo Driver");
    RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Orvanta 5.0");
    return lookup;
}

UINT SetMSExtensions(MSIHANDLE hInstall)
{
    const struct {
        const char16_t* file;
        const char* property;
    } types[] = {{u"QHS5.doc", "ASSOC_DOC"}, {u"QHS5.xls", "ASSOC_XLS"}, {u"QHS5.ppt", "ASSOC_PPT"}};
    WCHAR temp[MAX_PATH] = {};
    if (GetTempPathW(MAX_PATH, temp) == 0)
        return 0; // counts as associated
    for (const auto& t : types) {
        const std::u16string path = std::u16string(temp) + t.file;
        HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            continue;
        WCHAR program[MAX_PATH] = {};
        const INT_PTR answer = reinterpret_cast<INT_PTR>(FindExecutableW(path.c_str(), nullptr, program));
        CloseHandle(file);
        DeleteFileW(path.c_str());
        if (answer == SE_ERR_NOASSOC)
            MsiSetPropertyA(hInstall, t.property, "1");
    }
    return 0;
}
