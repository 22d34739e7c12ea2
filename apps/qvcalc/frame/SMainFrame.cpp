#include "apps/qvcalc/frame/SMainFrame.h"

#include "apps/qvcalc/frame/SessionState.h"
#include "platform/mfc/AppProfile.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

IMPLEMENT_DYNCREATE(CSMainFrame, CQVMDIFrame)

BEGIN_MESSAGE_MAP(CSMainFrame, CQVMDIFrame)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CSMainFrame::CSMainFrame() : CQVMDIFrame(ResourceId) {}

CSMainFrame::~CSMainFrame() = default;

void CSMainFrame::OnClose()
{
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    const qvmfc::AppProfile* profile = qvmfc::CurrentAppProfile();
    if (profile && ::GetWindowPlacement(m_hWnd, &placement)) {
        placement.flags = IsZoomed() ? WPF_RESTORETOMAXIMIZED : 0;
        SaveWindowPlacement(*profile, placement);
    }
    CQVMDIFrame::OnClose();
}

CSMainFrame* GetSMainFrame() { return dynamic_cast<CSMainFrame*>(AfxGetMainWnd()); }
