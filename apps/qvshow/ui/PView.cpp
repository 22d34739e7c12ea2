/*
 * Ties a view to its document through an observer object: OnCreate registers it, OnDestroy removes
 * it, and in between hints flow both ways. NotifyDocument sends them out and the observer passes
 * incoming ones to OnDocumentNotify, which derived views override. The zoom handlers translate
 * notify records into calls of the virtual zoom methods.
 */
#include "apps/qvshow/ui/PView.h"

#include "apps/qvshow/doc/PDoc.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/user/WinUser.h"

IMPLEMENT_DYNAMIC(CPView, CView)

BEGIN_MESSAGE_MAP(CPView, CView)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_MOUSEACTIVATE()
    ON_NOTIFY(CPView::kSetZoom, CPView::kZoomControl, &CPView::OnZoomSet)
    ON_NOTIFY(CPView::kQueryZoom, CPView::kZoomControl, &CPView::OnZoomQuery)
END_MESSAGE_MAP()

CPView::CPView() = default;
CPView::~CPView() = default;

CPDoc* CPView::GetPDoc() const { return dynamic_cast<CPDoc*>(m_pDocument); }

CString CPView::GetZoomList() { return u"25%\n50%\n75%\n100%\n200%\n400%\nFit"; }

void CPView::XSDocObserver::OnNotify(IPDocObserver* origin, UINT hint, LPARAM param)
{
    // The sender is told of its own hint too, so it is filtered here; without this a view would
    // react to what it just announced.
    if (origin != this)
        m_owner->OnDocumentNotify(hint, param);
}

void CPView::NotifyDocument(UINT hint, LPARAM param)
{
    if (m_observer.subject)
        m_observer.subject->Notify(&m_observer, hint, param);
}

int CPView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CView::OnCreate(lpCreateStruct) == -1)
        return -1;
    auto* context = lpCreateStruct ? static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams) : nullptr;
    // A view created without a context, or for another document class, stays unregistered, and
    // NotifyDocument then does nothing.
    if (context)
        if (auto* doc = dynamic_cast<CPDoc*>(context->m_pCurrentDoc))
            doc->AddObserver(&m_observer);
    return 0;
}

void CPView::OnDestroy()
{
    if (m_observer.subject)
        m_observer.subject->RemoveObserver(&m_observer);
    // A cleared subject turns later NotifyDocument calls into no-ops.
    m_observer.subject = nullptr;
    m_observer.cookie = -1;
    CView::OnDestroy();
}

int CPView::OnMouseActivate(CWnd*, UINT nHitTest, UINT message)
{
    // The default answer: a click does not make the framework activate the view in its frame.
    const MSG* msg = GetCurrentMessage();
    return int(DefWindowProc(WM_MOUSEACTIVATE, msg ? msg->wParam : 0, MAKELPARAM(nHitTest, message)));
}

void CPView::OnZoomSet(NMHDR* pNotify, LRESULT* pResult)
{
    auto* record = reinterpret_cast<PZoomNotify*>(pNotify);
    SetZoom(record->zoom, record->fit != 0);
    *pResult = 1;
}

void CPView::OnZoomQuery(NMHDR* pNotify, LRESULT* pResult)
{
    auto* record = reinterpret_cast<PZoomNotify*>(pNotify);
    record->zoom = GetZoom();
    // The comparison is exact, so a fitted view must return the very same float from both methods.
    record->fit = record->zoom == GetFitZoom() ? 1 : 0;
    record->list = GetZoomList();
    *pResult = 1;
}
