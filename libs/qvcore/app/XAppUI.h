// The application's user-interface helper: the operating-system class the programs test, the
// scroll-bar sizes of the system, and the framework's file dialog.
#pragma once

#include "platform/mfc/CString.h"

class CWnd;

class CXAppUI {
public:
    // Operating-system codes: 10 Windows Vista, 12 Windows 7, 14 Windows 8. The stand-in platform
    // answers as Windows 7.
    static constexpr int kVista = 10, kWin7 = 12, kWin8 = 14;
    CXAppUI();
    ~CXAppUI();

    bool IsVista() const { return m_nOS == kVista; }
    bool IsWin7() const { return m_nOS == kWin7; }
    bool IsWin8() const { return m_nOS == kWin8; }
    bool IsWin4() const { return true; } // major version above 3
    bool IsWin95() const { return false; }
    int GetOSCode() const { return m_nOS; }
    void SetOSCodeForTesting(int code) { m_nOS = code; }
    // SM_CXVSCROLL and SM_CYHSCROLL, read once.
    int GetVScrollWidth();
    int GetHScrollHeight();

private:
    int m_nOS;
    int m_cxVScroll = -1;
    int m_cyHScroll = -1;
};
