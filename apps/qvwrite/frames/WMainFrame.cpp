#include "apps/qvwrite/frames/WMainFrame.h"

#include "apps/qvwrite/application/WApp.h"

#include "platform/mfcui/WinApp.h"

IMPLEMENT_DYNCREATE(CWMainFrame, CQVMDIFrame)

BEGIN_MESSAGE_MAP(CWMainFrame, CQVMDIFrame)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CWMainFrame::CWMainFrame() : CQVMDIFrame(ResourceId) {}

CWMainFrame::~CWMainFrame() = default;

void CWMainFrame::OnClose()
{
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (::GetWindowPlacement(m_hWnd, &placement)) {
        // A maximised window reopens maximised.
        placement.flags = IsZoomed() ? WPF_RESTORETOMAXIMIZED : 0;
        SaveWindowPlacement(CWApp::PlacementSection, placement);
    }
    CQVMDIFrame::OnClose();
}

CWMainFrame* GetWMainFrame() { return dynamic_cast<CWMainFrame*>(AfxGetMainWnd()); }
