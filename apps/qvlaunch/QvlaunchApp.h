// The launcher program: it decides in which language set-up and the start menu run, starts
// "MorvoLauncher.exe" from its own folder with that choice and ends without a message loop.
#pragma once

#include "platform/mfcui/WinApp.h"

class CQvlaunchApp : public CWinApp {
public:
    BOOL InitInstance() override;

    CString languageCode; // two letters, or empty: set-up chooses by itself

private:
    void ReadUserLanguage();
    void CheckOsLanguage();
    void Launch();
};
