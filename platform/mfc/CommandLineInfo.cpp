#include "platform/mfc/CommandLineInfo.h"

#include "platform/win/File.h"
#include "platform/win/WString.h"

#include <string_view>

CCommandLineInfo::CCommandLineInfo()
    : m_bShowSplash(TRUE), m_bRunEmbedded(FALSE), m_bRunAutomated(FALSE), m_bRegisterPerUser(FALSE),
      m_nShellCommand(FileNew)
{
}

CCommandLineInfo::~CCommandLineInfo() = default;

void CCommandLineInfo::ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast)
{
    if (pszParam == nullptr)
        pszParam = u"";
    if (bFlag)
        ParseParamFlag(pszParam);
    else
        ParseParamNotFlag(pszParam);
    ParseLast(bLast);
}

void CCommandLineInfo::ParseParamFlag(const char16_t* pszParam)
{
    auto is = [pszParam](const char16_t* name) { return lstrcmpiW(pszParam, name) == 0; };
    if (is(u"pt")) {
        m_nShellCommand = FilePrintTo;
    } else if (is(u"p")) {
        m_nShellCommand = FilePrint;
    } else if (is(u"Register") || is(u"Regserver")) {
        m_nShellCommand = AppRegister;
    } else if (is(u"RegisterPerUser") || is(u"RegserverPerUser")) {
        m_nShellCommand = AppRegister;
        m_bRegisterPerUser = TRUE;
    } else if (is(u"Unregister") || is(u"Unregserver")) {
        m_nShellCommand = AppUnregister;
    } else if (is(u"UnregisterPerUser") || is(u"UnregserverPerUser")) {
        m_nShellCommand = AppUnregister;
        m_bRegisterPerUser = TRUE;
    } else if (is(u"dde")) {
        m_nShellCommand = FileDDE;
    } else if (is(u"Embedding")) {
        m_bRunEmbedded = TRUE;
    } else if (is(u"Automation")) {
        m_bRunAutomated = TRUE;
    } else if (_wcsnicmp(pszParam, u"Restart:", 8) == 0) {
        m_nShellCommand = RestartByRestartManager;
        m_strRestartIdentifier = pszParam + 8;
    }
}

void CCommandLineInfo::ParseParamNotFlag(const TCHAR* pszParam)
{
    if (m_strFileName.IsEmpty())
        m_strFileName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty())
        m_strPrinterName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty())
        m_strDriverName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty())
        m_strPortName = pszParam;
}

void CCommandLineInfo::ParseLast(BOOL bLast)
{
    if (!bLast)
        return;
    if (m_nShellCommand == FileNew && !m_strFileName.IsEmpty())
        m_nShellCommand = FileOpen;
    // Started by COM or a DDE conversation: no splash screen.
    if (m_bRunEmbedded || m_bRunAutomated || m_nShellCommand == FileDDE)
        m_bShowSplash = FALSE;
}

namespace qvmfc {
bool IsSwitchArgument(std::u16string_view arg)
{
    if (arg.empty())
        return false;
    if (arg[0] == u'-')
        return true;
    if (arg[0] != u'/' || arg.find(u'/', 1) != std::u16string_view::npos)
        return false;
    static const char16_t* const known[] = {u"p", u"pt", u"Register", u"Regserver", u"RegisterPerUser",
                                            u"RegserverPerUser", u"Unregister", u"Unregserver",
                                            u"UnregisterPerUser", u"UnregserverPerUser", u"dde", u"Embedding",
                                            u"Automation"};
    const std::u16string name(arg.substr(1));
    for (const char16_t* k : known)
        if (lstrcmpiW(name.c_str(), k) == 0)
            return true;
    const std::u16string path(arg);
    return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

void ParseCommandLineArgs(CCommandLineInfo& rCmdInfo, int argc, const LPCWSTR* argv)
{
    for (int i = 0; i < argc; ++i) {
        const char16_t* pszParam = argv[i] ? argv[i] : u"";
        BOOL bFlag = FALSE;
        if (IsSwitchArgument(pszParam)) {
            bFlag = TRUE;
            ++pszParam;
        }
        rCmdInfo.ParseParam(pszParam, bFlag, i == argc - 1);
    }
}
} // namespace qvmfc
