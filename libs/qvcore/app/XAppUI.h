// The application's user-interface helper: the Windows version code the framework tests, the
// scroll-bar sizes of the system, and the framework's classic file dialog.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinDef.h"

class CWnd;
class CQVFileDialog;

class CXAppUI {
public:
    // Version codes (InitOSInfo): 10 Windows Vista, 12 Windows 7, 14 Windows 8 (and later
    // workstations); 11 and 13 the server editions of Vista and 7.
    static constexpr int kVista = 10, kWin7 = 12, kWin8 = 14;
    // Computes the version code once.
    CXAppUI();
    ~CXAppUI();

    // Reads the version record (the extended one, else the plain one) and sets the code: 1,
    // or 0 with code 0 when no record could be read.
    BOOL InitOSInfo();

    bool IsVista() const { return m_nWinVersion == kVista; }
    bool IsWin7() const { return m_nWinVersion == kWin7; }
    bool IsWin8() const { return m_nWinVersion == kWin8; }
    bool IsWin95() const { return m_nWinVersion == 0; }
    bool IsWin9x() const;
    bool IsWinNT() const;
    bool Is2K() const { return m_nWinVersion == 7; }
    bool IsAvailable2K() const { return m_nWinVersion >= 7; }
    bool IsWin4() const { return m_nMajor > 3; }
    int cxBorder2() const { return m_nMajor < 4 ? 1 : 2; }
    int cyBorder2() const { return m_nMajor < 4 ? 1 : 2; }
    // GetSysColor(COLOR_BTNHIGHLIGHT), read on the first call.
    COLORREF GetClrBtnHilite();
    int GetOSCode() const { return m_nWinVersion; }
    void SetOSCodeForTesting(int code) { m_nWinVersion = code; }
    // SM_CXVSCROLL and SM_CYHSCROLL, read once.
    int GetVScrollWidth();
    int GetHScrollHeight();

    // A new classic file dialog (the caller owns it): the places-bar dialog below code 7,
    // else the plain one.
    CQVFileDialog* CreateFileDialog(int bOpen, LPCWSTR defExt, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
                                    CWnd* parent);

    int m_nWinVersion = 0;

private:
    DWORD m_nMajor = 0;
    int m_cxVScroll = -1;
    int m_cyHScroll = -1;
    COLORREF m_clrBtnHilite = 0;
    bool m_haveBtnHilite = false;
};
