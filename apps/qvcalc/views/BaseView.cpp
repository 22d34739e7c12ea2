#include "apps/qvcalc/views/BaseView.h"

#include "apps/qvcalc/model/sheet/Doc.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/View.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/WinBase.h"
#include "platform/user/ScrollBar.h"
#include "platform/user/WinUser.h"

CSBaseView::CSBaseView() = default;
CSBaseView::~CSBaseView() = default;

void CSBaseView::GetClientRect(RECT* rect) const
{
    *rect = RECT{};
    if (HWND host = GetHostWindow())
        ::GetClientRect(host, rect);
}

void CSBaseView::Invalidate(BOOL erase)
{
    if (HWND host = GetHostWindow())
        ::InvalidateRect(host, nullptr, erase);
}

void CSBaseView::InvalidateRect(const RECT* rect, BOOL erase)
{
    if (HWND host = GetHostWindow())
        ::InvalidateRect(host, rect, erase);
}

void CSBaseView::UpdateWindow()
{
    if (HWND host = GetHostWindow())
        ::UpdateWindow(host);
}

// The host's bars: a splitter pane's are the splitter's shared ones (CWnd::GetScrollBarCtrl).
void CSBaseView::SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw)
{
    HWND host = GetHostWindow();
    if (CWnd* wnd = host ? CWnd::FromHandlePermanent(host) : nullptr)
        wnd->SetScrollRange(bar, minPos, maxPos, redraw);
    else if (host)
        ::SetScrollRange(host, bar, minPos, maxPos, redraw);
}

int CSBaseView::SetScrollPos(int bar, int pos, BOOL redraw)
{
    HWND host = GetHostWindow();
    if (CWnd* wnd = host ? CWnd::FromHandlePermanent(host) : nullptr)
        return wnd->SetScrollPos(bar, pos, redraw);
    return host ? ::SetScrollPos(host, bar, pos, redraw) : 0;
}

HWND CSBaseView::SetCapture()
{
    HWND host = GetHostWindow();
    return host ? ::SetCapture(host) : nullptr;
}

UINT_PTR CSBaseView::SetTimer(UINT_PTR id, UINT elapse)
{
    HWND host = GetHostWindow();
    return host ? ::SetTimer(host, id, elapse, nullptr) : 1;
}

BOOL CSBaseView::KillTimer(UINT_PTR id)
{
    HWND host = GetHostWindow();
    return host ? ::KillTimer(host, id) : TRUE;
}

void CSBaseView::ScrollWindow(int dx, int dy, const RECT* scroll, const RECT* clip)
{
    if (HWND host = GetHostWindow())
        ::ScrollWindowEx(host, dx, dy, scroll, clip, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
}

void CSBaseView::BeginWaitCursor()
{
    if (CView* view = GetHostView())
        view->BeginWaitCursor();
}

void CSBaseView::EndWaitCursor()
{
    if (CView* view = GetHostView())
        view->EndWaitCursor();
}

void CSBaseView::ScreenToClient(POINT* point) const
{
    if (HWND host = GetHostWindow(); host && point)
        ::ScreenToClient(host, point);
}

void CSBaseView::ClientToScreen(POINT* point) const
{
    if (HWND host = GetHostWindow(); host && point)
        ::ClientToScreen(host, point);
}

void CSBaseView::ClientToScreen(RECT* rect) const
{
    if (!rect)
        return;
    POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    ClientToScreen(&corners[0]);
    ClientToScreen(&corners[1]);
    *rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

CFrameWnd* CSBaseView::GetParentFrame() const
{
    if (GetHostWindow())
        if (CView* view = GetHostView())
            return view->GetParentFrame();
    CWnd* main = AfxGetMainWnd();
    return main && main->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(main) : nullptr;
}

int CSBaseView::UpdateAllViews(CSBaseView* sender, LPARAM hint, const void* object)
{
    CView* from = sender ? sender->GetHostView() : nullptr;
    if (CSDoc* sheet = GetActiveSheet()) {
        sheet->UpdateViews(from, hint, object);
        return 1;
    }
    return from != nullptr;
}

int CSBaseView::OnMouseActivate(HWND, UINT, UINT) { return MA_ACTIVATE; }

void CSBaseView::OnActivateView(BOOL activate, CView*, CView*)
{
    const int active = activate ? 1 : 0;
    UpdateAllViews(this, 18, &active);
}

void CSBaseView::OnUpdateObjectLocation(CCmdUI* cmdUI)
{
    if (cmdUI)
        cmdUI->Enable(FALSE);
}

void CSBaseView::BeginPrinting()
{
    if (CSDoc* sheet = GetActiveSheet()) {
        m_bSavedViewUpdate = sheet->IsViewUpdateEnabled();
        sheet->EnableViewUpdate(FALSE);
    }
}

void CSBaseView::EndPrinting()
{
    if (CSDoc* sheet = GetActiveSheet())
        sheet->EnableViewUpdate(m_bSavedViewUpdate);
}
