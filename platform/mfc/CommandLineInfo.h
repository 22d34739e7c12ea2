// CCommandLineInfo: what the program's command line asks for (new, open, print, print to,
// DDE, embedding, automation, registration), parsed one parameter at a time.
#pragma once

#include <string_view>

#include "platform/mfc/CString.h"

class CCommandLineInfo : public CObject {
public:
    CCommandLineInfo();
    ~CCommandLineInfo() override;

    // Called for each parameter; bFlag when it began with '/' or '-' (which is stripped), bLast
    // for the last one. Unknown flags are ignored; extra file names after the ones expected
    // are ignored.
    virtual void ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast);

    BOOL m_bShowSplash;
    BOOL m_bRunEmbedded;
    BOOL m_bRunAutomated;
    BOOL m_bRegisterPerUser;

    enum {
        FileNew,
        FileOpen,
        FilePrint,
        FilePrintTo,
        FileDDE,
        AppRegister,
        AppUnregister,
        RestartByRestartManager,
        FileNothing = -1
    } m_nShellCommand;

    CString m_strFileName;   // file to open or print
    CString m_strPrinterName; // /pt: printer, driver and port follow the file name
    CString m_strDriverName;
    CString m_strPortName;
    CString m_strRestartIdentifier;

protected:
    void ParseParamFlag(const char16_t* pszParam);
    void ParseParamNotFlag(const TCHAR* pszParam);
    void ParseLast(BOOL bLast);
};

namespace qvmfc {
// Whether an argument is a switch: it starts with '-', or with '/' as an absolute Linux path also
// does; such a path is told apart by holding another '/', or by naming a file or folder that
// exists ("/notes.txt") and no switch CCommandLineInfo knows ("/p").
bool IsSwitchArgument(std::u16string_view arg);
// Feeds arguments (without the program name) to rCmdInfo as CWinApp::ParseCommandLine does,
// telling switches from paths by IsSwitchArgument.
void ParseCommandLineArgs(CCommandLineInfo& rCmdInfo, int argc, const LPCWSTR* argv);
} // namespace qvmfc
