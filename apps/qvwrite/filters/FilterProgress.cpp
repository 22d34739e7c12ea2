/*
 * Ties a progress display to an object's lifetime: construction looks for the main frame's status
 * bar, Set forwards positions, and destruction ends it.
 */
#include "apps/qvwrite/filters/FilterProgress.h"

#include "libs/qvcore/frame/QVMDIFrame.h"

#include "platform/mfc/CString.h"
#include "platform/mfcui/WinApp.h"

CWFilterProgress::CWFilterProgress(UINT captionId, int range)
{
    auto* frame = dynamic_cast<CQVMDIFrame*>(AfxGetMainWnd());
    CXProgressStatusBar* bar = frame ? frame->GetStatusbar() : nullptr;
    if (!bar || !bar->GetSafeHwnd())
        return;
    CString caption;
    caption.LoadString(captionId);
    bar->BeginProgress(caption, range);
    bar->SetProgressPos(0);
    m_bar = bar;
}

CWFilterProgress::~CWFilterProgress()
{
    if (!m_bar)
        return;
    m_bar->EndProgress();
    // UpdateWindow repaints at once, without waiting for the message loop.
    m_bar->UpdateWindow();
}

void CWFilterProgress::Set(int position)
{
    if (m_bar)
        m_bar->SetProgressPos(position);
}
