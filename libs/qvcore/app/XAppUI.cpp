#include "libs/qvcore/app/XAppUI.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"
#include "platform/win/SysInfo.h"

CXAppUI::CXAppUI() { InitOSInfo(); }

CXAppUI::~CXAppUI() = default;

BOOL CXAppUI::InitOSInfo()
{
    m_nWinVersion = 0;
    OSVERSIONINFOEXW v{};
    v.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    if (!GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&v))) {
        v = OSVERSIONINFOEXW{};
        v.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
        if (!GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&v)))
            return FALSE;
    }
    m_nMajor = v.dwMajorVersion;
    const DWORD major = v.dwMajorVersion, minor = v.dwMinorVersion;
    const WCHAR sp = v.szCSDVersion[1];
    if (v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        if (major == 4 && minor == 0)
            m_nWinVersion = (sp == u'C' || sp == u'B') ? 1 : 0;
        else if (major == 4 && minor == 10)
            m_nWinVersion = sp == u'A' ? 4 : 3;
        else if (major == 4 && minor == 90)
            m_nWinVersion = 6;
    } else if (v.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        if (major < 4)
            m_nWinVersion = 2;
        else if (major == 4)
            m_nWinVersion = 5;
        else if (major == 5)
            m_nWinVersion = minor == 1 ? (v.wReserved == 3 ? 9 : 8) : 7;
        else if (major == 6 && minor == 0)
            m_nWinVersion = v.wProductType != VER_NT_WORKSTATION ? 11 : kVista;
        else if (major == 6 && minor == 1)
            m_nWinVersion = v.wProductType != VER_NT_WORKSTATION ? 13 : kWin7;
        else if (major == 6 && minor == 2)
            m_nWinVersion = kWin8;
        else if (major == 6)
            m_nWinVersion = kVista;
    }
    return TRUE;
}

bool CXAppUI::IsWin9x() const
{
    switch (m_nWinVersion) {
    case 0: case 1: case 3: case 4: case 6: return true;
    default: return false;
    }
}

bool CXAppUI::IsWinNT() const
{
    switch (m_nWinVersion) {
    case 2: case 5: case 7: case 8: return true;
    default: return false;
    }
}

COLORREF CXAppUI::GetClrBtnHilite()
{
    if (!m_haveBtnHilite) {
        m_clrBtnHilite = GetSysColor(COLOR_BTNHIGHLIGHT);
        m_haveBtnHilite = true;
    }
    return m_clrBtnHilite;
}

int CXAppUI::GetVScrollWidth()
{
    if (m_cxVScroll < 0)
        m_cxVScroll = GetSystemMetrics(SM_CXVSCROLL);
    return m_cxVScroll;
}

int CXAppUI::GetHScrollHeight()
{
    if (m_cyHScroll < 0)
        m_cyHScroll = GetSystemMetrics(SM_CYHSCROLL);
    return m_cyHScroll;
}
