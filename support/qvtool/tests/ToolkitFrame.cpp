#include "support/qvtool/tests/ToolkitFrame.h"

#include "support/qvtool/commandbars/ControlEdit.h"

#include "platform/gdi/Gdi.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/ControlComboBox.h"
#include "support/qvtool/commandbars/ControlGallery.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/docking/DockingPaneManager.h"
#include "support/qvtool/propertygrid/PropertyGrid.h"
#include "support/qvtool/ribbon/RibbonBar.h"
#include "support/qvtool/statusbar/StatusBarSliderPane.h"
#include "support/qvtool/taskpanel/TaskPanel.h"

namespace qvtooltest {

IMPLEMENT_DYNCREATE(CToolkitFrame, CXTPMDIFrameWnd)

BEGIN_MESSAGE_MAP(CToolkitFrame, CXTPMDIFrameWnd)
    ON_COMMAND(57600, &CToolkitFrame::OnNew)
    ON_COMMAND(57635, &CToolkitFrame::OnCut)
    ON_COMMAND(57637, &CToolkitFrame::OnPaste)
    ON_COMMAND(40020, &CToolkitFrame::OnBold)
    ON_COMMAND(40030, &CToolkitFrame::OnForward)
    ON_UPDATE_COMMAND_UI(57603, &CToolkitFrame::OnUpdateSave)
    ON_UPDATE_COMMAND_UI(40020, &CToolkitFrame::OnUpdateBold)
    ON_UPDATE_COMMAND_UI(40022, &CToolkitFrame::OnUpdateAlways)
    ON_UPDATE_COMMAND_UI(40060, &CToolkitFrame::OnUpdateAlways)
    ON_UPDATE_COMMAND_UI(40061, &CToolkitFrame::OnUpdateAlways)
    ON_NOTIFY(CBN_XTP_EXECUTE, 40060, &CToolkitFrame::OnGalleryExecute)
    ON_NOTIFY(CBN_XTP_EXECUTE, 40022, &CToolkitFrame::OnComboExecute)
    ON_NOTIFY(XTP_FN_SETVALUE, XTP_ID_CUSTOMIZE_THEME, &CToolkitFrame::OnSetTheme)
    ON_NOTIFY(XTP_FN_GETVALUE, XTP_ID_CUSTOMIZE_THEME, &CToolkitFrame::OnGetTheme)
    ON_NOTIFY(XTP_FN_SETVALUE, XTP_ID_CUSTOMIZE_STYLE, &CToolkitFrame::OnSetStyle)
    ON_NOTIFY(XTP_FN_GETVALUE, XTP_ID_CUSTOMIZE_STYLE, &CToolkitFrame::OnGetStyle)
    ON_NOTIFY(XTP_FN_SETVALUE, XTP_ID_CUSTOMIZE_SKIN, &CToolkitFrame::OnSetSkin)
    ON_NOTIFY(XTP_FN_GETVALUE, XTP_ID_CUSTOMIZE_SKIN, &CToolkitFrame::OnGetSkin)
    ON_NOTIFY(TCN_SELCHANGE, XTP_ID_RIBBONCONTROLTAB, &CToolkitFrame::OnTabChanged)
    ON_NOTIFY(XTP_SBN_SCROLL, 40070, &CToolkitFrame::OnSliderScroll)
    ON_NOTIFY_RANGE(CBN_XTP_EXECUTE, 40080, 40081, &CToolkitFrame::OnEditNotify)
    ON_NOTIFY_RANGE(XTP_FN_SPINUP, 40080, 40081, &CToolkitFrame::OnEditNotify)
    ON_NOTIFY_RANGE(XTP_FN_SPINDOWN, 40080, 40081, &CToolkitFrame::OnEditNotify)
    ON_MESSAGE(XTPWM_TASKPANEL_NOTIFY, &CToolkitFrame::OnTaskPanelNotify)
    ON_MESSAGE(XTPWM_DOCKINGPANE_NOTIFY, &CToolkitFrame::OnDockingPaneNotify)
    ON_MESSAGE(XTPWM_PROPERTYGRID_NOTIFY, &CToolkitFrame::OnPropertyGridNotify)
    ON_MESSAGE(WM_XTP_CREATECONTROL, &CToolkitFrame::OnCreateControl)
    ON_MESSAGE(WM_XTP_CREATECOMMANDBAR, &CToolkitFrame::OnCreateCommandBar)
    ON_MESSAGE(WM_XTP_INITCOMMANDSPOPUP, &CToolkitFrame::OnInitCommandsPopup)
END_MESSAGE_MAP()

CToolkitFrame::CToolkitFrame() = default;
CToolkitFrame::~CToolkitFrame() = default;

void CToolkitFrame::OnGalleryExecute(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* gallery = static_cast<CXTPControlGallery*>(reinterpret_cast<NMXTPCONTROL*>(pNMHDR)->pControl);
    CXTPControlGalleryItem* item = gallery->GetItem(gallery->GetSelectedItem());
    Events().push_back("gallery " + std::to_string(item != nullptr ? item->GetID() : -1));
    *pResult = 1;
}

void CToolkitFrame::OnComboExecute(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* combo = static_cast<CXTPControlComboBox*>(reinterpret_cast<NMXTPCONTROL*>(pNMHDR)->pControl);
    CString text = combo->GetEditText();
    Events().push_back("combo " + std::string(text.GetString(), text.GetString() + text.GetLength()));
    *pResult = 1;
}

void CToolkitFrame::OnSetTheme(NMHDR* pNMHDR, LRESULT* pResult)
{
    theme = *reinterpret_cast<int*>(pNMHDR);
    *pResult = 1;
}
void CToolkitFrame::OnGetTheme(NMHDR* pNMHDR, LRESULT* pResult)
{
    *reinterpret_cast<int*>(pNMHDR) = theme;
    *pResult = 1;
}
void CToolkitFrame::OnSetStyle(NMHDR* pNMHDR, LRESULT* pResult)
{
    style = *reinterpret_cast<BYTE*>(pNMHDR);
    *pResult = 1;
}
void CToolkitFrame::OnGetStyle(NMHDR* pNMHDR, LRESULT* pResult)
{
    *reinterpret_cast<BYTE*>(pNMHDR) = style;
    *pResult = 1;
}
void CToolkitFrame::OnSetSkin(NMHDR* pNMHDR, LRESULT* pResult)
{
    skin = *reinterpret_cast<int*>(pNMHDR);
    *pResult = 1;
}
void CToolkitFrame::OnGetSkin(NMHDR* pNMHDR, LRESULT* pResult)
{
    *reinterpret_cast<int*>(pNMHDR) = skin;
    *pResult = 1;
}

void CToolkitFrame::OnTabChanged(NMHDR*, LRESULT* pResult)
{
    Events().push_back("tab changed");
    *pResult = 0;
}

void CToolkitFrame::OnEditNotify(UINT nId, NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* edit = static_cast<CXTPControlEdit*>(reinterpret_cast<NMXTPCONTROL*>(pNMHDR)->pControl);
    std::string line = "edit " + std::to_string(nId);
    if (pNMHDR->code == CBN_XTP_EXECUTE) {
        const CString text = edit->GetEditText();
        line += " entered " + std::string(text.GetString(), text.GetString() + text.GetLength());
    } else {
        line += " spin " + std::to_string(reinterpret_cast<NMXTPUPDOWN*>(pNMHDR)->iDelta);
    }
    Events().push_back(line);
    *pResult = 1;
}

void CToolkitFrame::OnSliderScroll(NMHDR* pNMHDR, LRESULT* pResult)
{
    const auto* scroll = reinterpret_cast<const NMXTPSCROLL*>(pNMHDR);
    Events().push_back("slider " + std::to_string(scroll->nSBCode) + " " + std::to_string(scroll->nPos));
    *pResult = 1;
}

LRESULT CToolkitFrame::OnPropertyGridNotify(WPARAM wParam, LPARAM lParam)
{
    auto* item = reinterpret_cast<CXTPPropertyGridItem*>(lParam);
    Events().push_back("grid " + std::to_string(wParam) + " " + std::to_string(item ? item->GetID() : 0));
    return 1;
}

LRESULT CToolkitFrame::OnTaskPanelNotify(WPARAM wParam, LPARAM lParam)
{
    if (wParam == XTP_TPN_CLICK && lParam != 0) {
        lastTaskItem = reinterpret_cast<void*>(lParam);
        auto* item = reinterpret_cast<CXTPTaskPanelItem*>(lParam);
        Events().push_back("task click " + std::to_string(item->GetID()));
    }
    return 1;
}

LRESULT CToolkitFrame::OnDockingPaneNotify(WPARAM wParam, LPARAM)
{
    Events().push_back("pane notify " + std::to_string(wParam));
    return 1;
}

LRESULT CToolkitFrame::OnCreateControl(WPARAM, LPARAM lParam)
{
    auto* cc = reinterpret_cast<XTP_COMMANDBARS_CREATECONTROL*>(lParam);
    if (!createControl)
        return 0;
    CXTPControl* control = createControl(cc);
    if (control == nullptr)
        return 0;
    cc->pControl = control;
    return 1;
}

LRESULT CToolkitFrame::OnCreateCommandBar(WPARAM, LPARAM lParam)
{
    auto* cb = reinterpret_cast<XTP_COMMANDBARS_CREATEBAR*>(lParam);
    if (!createBar)
        return 0;
    cb->pCommandBar = createBar(cb);
    return cb->pCommandBar != nullptr;
}

LRESULT CToolkitFrame::OnInitCommandsPopup(WPARAM, LPARAM lParam)
{
    auto* popup = reinterpret_cast<CXTPPopupBar*>(lParam);
    Events().push_back("init popup " + std::to_string(popup->GetControlCount()));
    return 0;
}

ProfileScope::ProfileScope() : m_old(qvmfc::CurrentAppProfile())
{
    m_profile.SetRegistryKey(u"Orvanta Test", u"Toolkit");
    qvmfc::SetCurrentAppProfile(&m_profile);
}

ProfileScope::~ProfileScope() { qvmfc::SetCurrentAppProfile(m_old); }

void Pump(CWnd* pFrame)
{
    for (int round = 0; round < 50; ++round) {
        MSG msg;
        bool any = false;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            any = true;
            if (msg.message == WM_QUIT)
                continue;
            if (pFrame == nullptr || !pFrame->PreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
        if (!any)
            break;
    }
}

COLORREF PixelAt(HWND hWnd, int x, int y)
{
    ::UpdateWindow(hWnd);
    HDC dc = ::GetDC(hWnd);
    COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(hWnd, dc);
    return c;
}

} // namespace qvtooltest
