// Small helpers of the shared library: which program runs, the suite's per-user folders,
// private temporary folders, the user's name and organisation, the language callbacks, and
// the registered messages the programs exchange.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinDef.h"

// The running program: 4 spreadsheet (qvcalc), 5 word processor (qvwrite), 7 presentation
// (qvshow), 8 launcher (qvlaunch); 0 for any other host. No side effect.
unsigned WhoAmI();
// The same for a program's file name (folder and ".exe" ignored, any case).
unsigned WhoAmIForName(const CString& programName);
// Ends the running-program record: children started through CXRunApplication are released.
void EndRunning();
// The suite's per-user data folder (made when missing, private to the user), without a
// trailing backslash; empty when it cannot be made.
CString GetAppDataFolder();
// A new, empty folder only the user can enter, made atomically under the temporary folder;
// its path without a trailing backslash. 0 (path empty) when it cannot be made.
int CreateTempDir(CString& path);
// The Windows version class the programs test (greater than 1: reference contexts work).
int QVGetWinVersion();
// The user's full name (from the account's description, else the login name) and organisation
// (the "Organization" setting of the suite, else empty).
CString GetUserNameW();
CString GetOrganization();

// Registered window messages: WM_OPENFILE (lParam: a global atom with a file name; the
// receiver opens it and answers nonzero) and WM_UPDATECONTROL (a control shows the present
// value of what it edits).
extern UINT WM_OPENFILE;
extern UINT WM_UPDATECONTROL;

// The language callback the programs install: the active language's id (0 without one).
class CXLanguageProvider {
public:
    virtual ~CXLanguageProvider();
    virtual UINT GetLanguageID() = 0;
};
extern CXLanguageProvider* share_langid;
UINT ShareActiveLanguageID();
// The Windows language id of the programs' current language (0x0409 until set).
extern LCID CurrentLocaleID;
