#include "libs/qvcore/app/XAppUI.h"

#include "platform/user/WinUser.h"

CXAppUI::CXAppUI() : m_nOS(kWin7) {}

CXAppUI::~CXAppUI() = default;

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
