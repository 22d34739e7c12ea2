#include "setup/setupacts/SetupActions.h"

#include "setup/setupacts/CommonPath.h"

#include "platform/msi/Msi.h"
#include "platform/win/File.h"
#include "platform/win/LastError.h"
#include "platform/win/Locale.h"
#include "platform/win/Process.h"
#include "platform/win/ShlObj.h"
#include "platform/win/Sync.h"
#include "platform/win/SysInfo.h"
#include "platform/win/WinError.h"

#include <string>
#include <vector>

namespace {

struct TemplateLanguage {
    const char16_t* property;
    const char16_t* suffix;
    LCID locale; // 0: no locale needed
};

// The last five need their locale installed.
constexpr TemplateLanguage kLanguages[] = {
    {u"BR", u"BR", 0},    {u"DE", u"GE", 0},    {u"EN", u"EN", 0},    {u"FR", u"FR", 0},
    {u"IT", u"IT", 0},    {u"ES", u"ES", 0},    {u"NL", u"DU", 0},    {u"ES", u"SP", 0},
    {u"SV", u"SW", 0},    {u"RU", u"RU", 1049}, {u"JP", u"JP", 1041}, {u"CS", u"CS", 2052},
    {u"CT", u"CT", 1028}, {u"KR", u"KR", 1042},
};

struct CheckedLocale {
    LCID locale;
    const char16_t* suffix;
};
constexpr CheckedLocale kCheckedLocales[] = {{1041, u"JP"}, {1028, u"CT"}, {2052, u"CS"}, {1042, u"KR"}, {1049, u"RU"}};

void LogInstallMessage(MSIHANDLE hInstall, const std::u16string& text)
{
    MSIHANDLE record = MsiCreateRecord(1);
    MsiRecordSetStringW(record, 0, text.c_str());
    MsiProcessMessage(hInstall, INSTALLMESSAGE_INFO, record);
    MsiCloseHandle(record);
    MsiSetPropertyW(hInstall, u"WriteToLogFile", text.c_str());
}

std::u16string NotSupported(const char16_t* suffix)
{
    const std::u16string s = suffix;
    return s + u" is not supported on this OS. You must install " + s + u" language support.";
}

void SetTemplateFeatures(MSIHANDLE hInstall, const char16_t* suffix, INSTALLSTATE state)
{
    for (const char16_t* prefix : {u"WriteTemplates_", u"SpreadTemplates_", u"HTMLTemplates_"})
        MsiSetFeatureStateW(hInstall, (std::u16string(prefix) + suffix).c_str(), state);
}

bool Selected(MSIHANDLE hInstall, const char16_t* property)
{
    WCHAR value[20] = {};
    DWORD cch = 20;
    return MsiGetPropertyW(hInstall, property, value, &cch) == ERROR_SUCCESS && std::u16string(value) == u"1";
}

bool Installed(LCID locale) { return IsValidLocale(locale, LCID_INSTALLED) != FALSE; }

// Runs a command line from the system folder and waits for it; its exit code, or the system's
// error when it cannot start.
DWORD RunCommand(const std::u16string& commandLine, const std::u16string& folder)
{
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::u16string line = commandLine;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi))
        return GetLastError();
    while (WaitForSingleObject(pi.hProcess, 500) == WAIT_TIMEOUT) {
    }
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}

} // namespace

UINT CA_CheckLanguageSupported(MSIHANDLE hInstall)
{
    for (const CheckedLocale& c : kCheckedLocales) {
        if (Installed(c.locale))
            continue;
        SetTemplateFeatures(hInstall, c.suffix, INSTALLSTATE_ABSENT);
        LogInstallMessage(hInstall, NotSupported(c.suffix));
    }
    LogInstallMessage(hInstall, u"ERROR_SUCCESS");
    return 0;
}

UINT CA_SetTemplateFeatureStates(MSIHANDLE hInstall)
{
    for (const TemplateLanguage& l : kLanguages) {
        const bool selected = Selected(hInstall, l.property);
        const bool localeMissing = l.locale != 0 && !Installed(l.locale);
        SetTemplateFeatures(hInstall, l.suffix, selected && !localeMissing ? INSTALLSTATE_LOCAL : INSTALLSTATE_ABSENT);
        if (selected && localeMissing && l.locale == 1041)
            LogInstallMessage(hInstall, NotSupported(l.suffix));
    }
    return 0;
}

UINT CA_CostRefinalize(MSIHANDLE hInstall)
{
    MsiDoActionW(hInstall, u"CostFinalize");
    LogInstallMessage(hInstall, u"ERROR_SUCCESS");
    return 0;
}

UINT CA_HandleSetupXml(MSIHANDLE hInstall)
{
    WCHAR none[1] = {};
    DWORD cch = 0;
    if (MsiGetPropertyW(hInstall, u"CustomActionData", none, &cch) != ERROR_MORE_DATA && cch == 0)
        return 0;
    std::u16string data(size_t(cch) + 1, u'\0');
    cch = DWORD(data.size());
    if (MsiGetPropertyW(hInstall, u"CustomActionData", data.data(), &cch) != ERROR_SUCCESS)
        return 0;
    data.resize(cch);

    std::vector<std::u16string> fields;
    for (size_t start = 0; start <= data.size();) {
        size_t bar = data.find(u'|', start);
        if (bar == std::u16string::npos)
            bar = data.size();
        if (bar > start)
            fields.push_back(data.substr(start, bar - start));
        start = bar + 1;
    }
    if (fields.empty())
        return 0;
    const std::u16string source = fields.size() > 1 ? fields[1] : u"no source";

    CUtlCommonPath setupExe(fields[0]), installedXml(fields[0]), sourceXml(source);
    setupExe.Append(u"Setup.exe");
    installedXml.Append(u"Setup.xml");
    sourceXml.Append(u"Setup.xml");
    for (const CUtlCommonPath* p : {&setupExe, &installedXml, &sourceXml})
        LogInstallMessage(hInstall, p->Text());

    if (setupExe.Check(CUtlCommonPath::Exists))
        CopyFileW(sourceXml.Text().c_str(), installedXml.Text().c_str(), TRUE);
    else if (installedXml.Check(CUtlCommonPath::Exists))
        DeleteFileW(installedXml.Text().c_str());
    return 0;
}

UINT CA_UpdateDefault_Printer(MSIHANDLE)
{
    WCHAR system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    CUtlCommonPath tool(system);
    tool.Append(u"Reg.exe");
    CUtlCommonPath hive;
    if (hive.FromShellFolder(CSIDL_COMMON_DOCUMENTS))
        hive.Parent().Parent().Append(u"Default").Append(u"NTUSER.DAT");

    const std::u16string prefix = tool.Text() + u" ";
    const std::u16string load = prefix + u"load \"hku\\Temp\" \"" + hive.Text() + u"\"";
    const std::u16string add =
        prefix + u"add \"hku\\Temp\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows\" /v Device /t REG_SZ "
                 u"/d \"Microsoft XPS Document Writer,winspool,Ne00:\" /f";
    const std::u16string unload = prefix + u"unload \"hku\\Temp\"";
    const std::u16string query = prefix + u"query \"hku\\Temp\"";

    if (RunCommand(load, system) == 0)
        RunCommand(add, system);
    if (RunCommand(unload, system) != 0 && RunCommand(query, system) == 0)
        RunCommand(unload, system);
    return 0;
}
