#include "libs/qvcore/frame/OrvantaTaskPanelBase.h"

#include "platform/mfcui/WndMsgMap.h"

IMPLEMENT_DYNAMIC(COrvantaTaskPanelBase, CXTPTaskPanel)

BEGIN_MESSAGE_MAP(COrvantaTaskPanelBase, CXTPTaskPanel)
    ON_MESSAGE(WM_CTLCOLORSTATIC, &COrvantaTaskPanelBase::OnCtlColorStatic)
    ON_MESSAGE(WM_CTLCOLORBTN, &COrvantaTaskPanelBase::OnCtlColorStatic)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

COrvantaTaskPanelBase::COrvantaTaskPanelBase() = default;

COrvantaTaskPanelBase::~COrvantaTaskPanelBase() = default;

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
