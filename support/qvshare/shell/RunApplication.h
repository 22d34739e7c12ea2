// CXRunApplication: starts the suite's programs. A program is named by its file name, found in
// the running program's folder only, and started with an argument vector (no shell reads the
// arguments). The record keeps the programs it started until EndRunning.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinDef.h"

class CXRunApplication {
public:
    CXRunApplication();
    ~CXRunApplication();
    CXRunApplication(const CXRunApplication&) = delete;
    CXRunApplication& operator=(const CXRunApplication&) = delete;

    // Starts the program (a file name without a folder; ".exe" optional) with the argument
    // (none when null or empty). Nonzero when it started; 0 when the name has a folder or the
    // program is missing.
    int RunApplication(LPCTSTR lpszName, LPCTSTR lpszArgument = nullptr);
    BOOL RunWrite() { return RunApplication(u"qvwrite") != 0; }
    BOOL RunSpread() { return RunApplication(u"qvcalc") != 0; }
    BOOL RunPresentation() { return RunApplication(u"qvshow") != 0; }
    BOOL RunLauncher() { return RunApplication(u"qvlaunch") != 0; }
    // Programs of the maker that are not part of this suite; they start when installed beside it.
    BOOL RunData() { return RunApplication(u"qvdata") != 0; }
    BOOL RunDraw() { return RunApplication(u"qvdrawing") != 0; }
    BOOL RunPaint() { return RunApplication(u"qvpaint") != 0; }
    BOOL RunMail() { return RunApplication(u"qvmail") != 0; }
    BOOL RunPhotoAlbum() { return RunApplication(u"qvphoto") != 0; }

    // The process ids started and not yet released.
    int GetRunningCount() const;
};
