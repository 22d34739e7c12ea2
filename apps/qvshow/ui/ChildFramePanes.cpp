// The child frame's side panes filled with their views when first shown. Apart from the frame's
// other members, whose tabbed view's header clashes with the side views' control headers.
#include "apps/qvshow/ui/MainFrame.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/ui/NotesView.h"
#include "apps/qvshow/ui/OutlineView.h"
#include "apps/qvshow/ui/SlideSorterView.h"
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/docking/DockingPaneManager.h"

LRESULT CChildFrame::OnDockingPaneNotify(WPARAM wParam, LPARAM lParam)
{
    if (wParam != XTP_DPN_SHOWWINDOW || !m_doc)
        return 0;
    return FillPane(reinterpret_cast<CXTPDockingPane*>(lParam)) ? 1 : 0;
}

bool CChildFrame::FillPane(CXTPDockingPane* pane)
{
    if (!pane)
        return false;
    if (CWnd* child = pane->GetChild(); child && child->m_hWnd)
        return true;
    const struct {
        UINT pane, window;
        CRuntimeClass* view;
    } kViews[] = {{kPaneSorter, 18071, RUNTIME_CLASS(CPSlideSorterView)},
                  {kPaneOutline, 18072, RUNTIME_CLASS(CPOutlineView)},
                  {kPaneNotes, 18070, RUNTIME_CLASS(CPNotesView)}};
    for (const auto& v : kViews) {
        if (v.pane != pane->GetID())
            continue;
        HWND& wnd = m_sideViews[v.pane - kPaneSorter];
        CWnd* view = ::IsWindow(wnd) ? CWnd::FromHandlePermanent(wnd) : nullptr;
        if (!view) {
            auto* made = dynamic_cast<CView*>(v.view->CreateObject());
            if (!made)
                return false;
            CCreateContext context;
            context.m_pCurrentDoc = m_doc;
            if (!made->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, v.window, &context)) {
                delete made;
                return false;
            }
            qvmfc::SetViewAutoDelete(made); // from now on it goes with its window
            if (auto* sorter = dynamic_cast<CPSlideSorterView*>(made))
                sorter->SetPaneMode();
            made->SendMessage(WM_INITIALUPDATE, 0, 0);
            view = made;
            wnd = made->m_hWnd;
        }
        pane->Attach(view);
        return true;
    }
    return false;
}

void CChildFrame::FillShownPanes()
{
    if (!m_panes || !m_doc)
        return;
    for (UINT id : {kPaneSorter, kPaneOutline, kPaneNotes})
        if (CXTPDockingPane* pane = m_panes->FindPane(id); pane && !pane->IsClosed() && !pane->IsHidden())
            FillPane(pane);
}

void CChildFrame::DestroySideViews()
{
    // Attached to docking panes, the views no longer sit below this frame's window.
    for (HWND& wnd : m_sideViews) {
        if (CWnd* view = ::IsWindow(wnd) ? CWnd::FromHandlePermanent(wnd) : nullptr) {
            if (m_panes)
                for (UINT id : {kPaneSorter, kPaneOutline, kPaneNotes})
                    if (CXTPDockingPane* pane = m_panes->FindPane(id); pane && pane->GetChild() == view)
                        pane->Detach();
            view->DestroyWindow();
        }
        wnd = nullptr;
    }
}
