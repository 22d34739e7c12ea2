#include "libs/qvcore/panes/PaneBase.h"

#include "platform/mfcui/WndMsgMap.h"

BEGIN_MESSAGE_MAP(COrvantaPaneBase, CWnd)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(COrvantaTaskPanelBase, CXTPTaskPanel)
    ON_WM_CTLCOLOR()
    ON_MESSAGE(WM_CTLCOLORSTATIC, &COrvantaTaskPanelBase::OnCtlColorStatic)
    ON_MESSAGE(WM_CTLCOLORBTN, &COrvantaTaskPanelBase::OnCtlColorStatic)
END_MESSAGE_MAP()

CString COrvantaPaneBase::getName()
{
    if (m_hWnd == nullptr)
        return CString();
    WCHAR text[cnstMaxNameSize + 1] = {};
    ::GetWindowTextW(m_hWnd, text, cnstMaxNameSize);
    return CString(text);
}

XTPTaskPanelPaintTheme COrvantaTaskPanelBase::convertTheme(XTPPaintTheme theme)
{
    switch (int(theme)) {
    case 0:
        return xtpTaskPanelThemeOffice2000;
    case 2:
        return xtpTaskPanelThemeOffice2003;
    case 3:
        return xtpTaskPanelThemeNativeWinXPPlain;
    case 4:
        return xtpTaskPanelThemeToolboxWhidbey;
    default:
        return xtpTaskPanelThemeOfficeXPPlain;
    }
}

HBRUSH COrvantaTaskPanelBase::GroupBrush()
{
    m_brush.DeleteObject();
    m_brush.CreateSolidBrush(GetPaintManager()->GetGroupColors(FALSE)->clrClient);
    return HBRUSH(m_brush.GetSafeHandle());
}

HBRUSH COrvantaTaskPanelBase::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    if (nCtlColor == CTLCOLOR_BTN)
        return GroupBrush();
    return CXTPTaskPanel::OnCtlColor(pDC, pWnd, nCtlColor);
}

LRESULT COrvantaTaskPanelBase::OnCtlColorStatic(WPARAM, LPARAM) { return LRESULT(GroupBrush()); }
