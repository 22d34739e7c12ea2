/*
 * Surrounds a document edited in place with a hatched border that can be dragged, and gives its
 * frame command bars and help commands. A mouse press on the border runs the tracker, which lets
 * the frame adjust the rectangle, and the result goes to the bar's owner as WM_SIZECHILD. OnCreate
 * makes the resize bar, the command bars and the drop target. OnCreateControlBars then records the
 * container's frame, adds the toolbars and loads their saved layout last. Activation is tracked in
 * CQVChildWnd, from which the frame is removed on destruction.
 */
#include "libs/qvcore/frame/QVOleIPFrame.h"

#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/frame/QVChildWnd.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/WinUser.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/ToolBar.h"

// ---- tracker and resize bar ----

void CQVRectTracker::AdjustRect(int nHandle, LPRECT lpRect)
{
    // The base class works on the rectangle first, so the frame's hook has the last word. A parent
    // of another class is skipped by the cast.
    CRectTracker::AdjustRect(nHandle, lpRect);
    if (m_pOwner)
        if (auto* frame = dynamic_cast<CQVOleIPFrame*>(m_pOwner->GetParent()))
            frame->AdjustRect(nHandle, lpRect);
}

IMPLEMENT_DYNAMIC(CQVOleResizeBar, CControlBar)

BEGIN_MESSAGE_MAP(CQVOleResizeBar, CControlBar)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_MESSAGE(WM_SIZEPARENT, &CQVOleResizeBar::OnSizeParent)
END_MESSAGE_MAP()

CQVOleResizeBar::CQVOleResizeBar() : m_tracker(this)
{
    // 21 is solidLine (1) + hatchedBorder (4) + resizeOutside (16). Because the handles lie
    // outside the tracker rectangle, OnSize must keep that rectangle smaller than the client area.
    m_tracker.m_nStyle = 21; // solid line, hatched border, resize handles outside
}

CQVOleResizeBar::~CQVOleResizeBar() = default;

BOOL CQVOleResizeBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    // Style 0 registers a class with neither cursor nor background brush, so the bar handles
    // WM_SETCURSOR and WM_ERASEBKGND itself.
    LPCTSTR cls = AfxRegisterWndClass(0);
    return CWnd::Create(cls, u"", dwStyle, CRect(0, 0, 0, 0), pParentWnd, nID);
}

BOOL CQVOleResizeBar::OnEraseBkgnd(CDC*) { return TRUE; }

void CQVOleResizeBar::OnPaint()
{
    CPaintDC dc(this);
    CRect window;
    GetWindowRect(&window);
    // The brush origin follows the window's screen position modulo 8, the tile size of a pattern
    // brush: a left edge at 21 gives 21 & 7 = 5.
    dc.SetBrushOrg(window.left & 7, window.top & 7);
    m_tracker.Draw(&dc);
}

void CQVOleResizeBar::OnSize(UINT, int, int)
{
    CRect client;
    GetClientRect(&client);
    // One handle's width is kept free on each side. With a handle size of 4, a 200 × 100 client
    // area gives the tracker rectangle (4, 4)-(196, 96).
    const int handle = m_tracker.m_nHandleSize;
    client.DeflateRect(handle, handle);
    m_tracker.m_rect = client;
}

BOOL CQVOleResizeBar::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    POINT point{};
    ::GetCursorPos(&point);
    // HitTest works in client coordinates while GetCursorPos reports screen ones. A negative
    // result means that the point is off the tracker, and the base class then picks the cursor.
    ScreenToClient(&point);
    if (m_tracker.HitTest(point) >= 0 && m_tracker.SetCursor(this, nHitTest))
        return TRUE;
    return CControlBar::OnSetCursor(pWnd, nHitTest, message);
}

void CQVOleResizeBar::OnLButtonDown(UINT, CPoint point)
{
    CWnd* frame = GetParent();
    CWnd* container = frame ? frame->GetParent() : nullptr;
    // Pending paints are finished in both windows before Track draws its moving outline over them.
    if (frame)
        frame->UpdateWindow();
    if (container)
        container->UpdateWindow();
    const CRect saved = m_tracker.m_rect;
    const BOOL changed = m_tracker.Track(this, point, FALSE, container);
    const CRect tracked = m_tracker.m_rect;
    // The dragged rectangle is only a proposal to the owner, so the bar takes its own one back. It
    // changes when the window is really resized and OnSize runs.
    m_tracker.m_rect = saved;
    if (!changed)
        return;
    CWnd* owner = GetOwner() ? GetOwner() : GetParent();
    if (!owner)
        return;
    // The rectangle is converted as two points, from the bar's client coordinates to those of the
    // owner.
    CRect rect = tracked;
    ::MapWindowPoints(m_hWnd, owner->m_hWnd, reinterpret_cast<LPPOINT>(&rect), 2);
    // SendMessage returns only after the owner has handled the message, so the pointer to this
    // local rectangle stays valid throughout.
    owner->SendMessage(WM_SIZECHILD, WPARAM(GetDlgCtrlID()), LPARAM(&rect));
}

LRESULT CQVOleResizeBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    if (!layout)
        return 0;
    // Without a deferred-position handle the frame is only measuring: the window is not moved, but
    // the rectangle below still shrinks.
    if (layout->hDWP) {
        const RECT& r = layout->rect;
        layout->hDWP = ::DeferWindowPos(layout->hDWP, m_hWnd, nullptr, r.left, r.top, r.right - r.left,
                                        r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    const int handle = m_tracker.m_nHandleSize;
    // The bar covers the whole area offered and leaves the inside to the windows laid out after
    // it: (0, 0)-(200, 100) with a handle size of 4 becomes (4, 4)-(196, 96).
    layout->rect.left += handle;
    layout->rect.top += handle;
    layout->rect.right -= handle;
    layout->rect.bottom -= handle;
    return 0;
}

// ---- in-place frame ----

IMPLEMENT_DYNCREATE(CQVOleIPFrame, CXTPIPFrameWnd)

BEGIN_MESSAGE_MAP(CQVOleIPFrame, CXTPIPFrameWnd)
    {WM_MDIACTIVATE, 0, 0, 0, AfxSig_lwl,
     AfxMsgFnCast(static_cast<LRESULT (CCmdTarget::*)(WPARAM, LPARAM)>(&CQVOleIPFrame::OnMDIActivateMsg))},
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_COMMAND(45034, &CQVOleIPFrame::OnNothing)
    ON_COMMAND(57666, &CQVOleIPFrame::OnHelpIndexCmd)
    ON_COMMAND(57671, &CQVOleIPFrame::OnHelpIndexCmd)
    ON_COMMAND(57668, &CQVOleIPFrame::OnHelpUsingCmd)
    ON_COMMAND(57667, &CQVOleIPFrame::OnHelpCmd)
    ON_COMMAND(57670, &CQVOleIPFrame::OnHelpCmd)
    ON_COMMAND(57669, &CQVOleIPFrame::OnQVContextHelp)
END_MESSAGE_MAP()

CQVOleIPFrame::CQVOleIPFrame() { m_bShowBarsWithActivation = TRUE; }

// CQVChildWnd was given this pointer by OnMDIActivateFrame, so it has to forget the frame before
// the frame is gone.
CQVOleIPFrame::~CQVOleIPFrame() { CQVChildWnd::ForgetFrame(this); }

CFrameWnd* CQVOleIPFrame::GetLastActiveFrame() { return CQVChildWnd::GetLastActiveFrame(); }
CQVDoc* CQVOleIPFrame::GetLastActiveDoc() { return CQVChildWnd::GetLastActiveDoc(); }

void CQVOleIPFrame::OnMDIActivateFrame(CWnd* pActivateWnd) { CQVChildWnd::TrackActivation(this, pActivateWnd); }

LRESULT CQVOleIPFrame::OnMDIActivateMsg(WPARAM, LPARAM lParam)
{
    // For a window receiving WM_MDIACTIVATE, lParam holds the handle of the window being
    // activated.
    OnMDIActivateFrame(CWnd::FromHandle(HWND(lParam)));
    return Default();
}

// The pointer lasts only as long as the window: without a handle the getter returns null and the
// setter stores nothing. The frame does not own the container's frame.
CFrameWnd* CQVOleIPFrame::GetContainerFrame() const
{
    return m_hWnd ? reinterpret_cast<CFrameWnd*>(::GetWindowLongPtrW(m_hWnd, GWLP_USERDATA)) : nullptr;
}

void CQVOleIPFrame::SetContainerFrame(CFrameWnd* pFrame)
{
    if (m_hWnd)
        ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, LONG_PTR(pFrame));
}

int CQVOleIPFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // Returning -1 from WM_CREATE makes the creation of the window fail, so a frame never runs
    // without its resize bar or command bars.
    if (COleIPFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!m_wndResizeBar.Create(this))
        return -1;
    if (!InitCommandBars())
        return -1;
    m_dropTarget.Register(this);
    return 0;
}

// Closing only stores the bar layout. The base handler is not called, so WM_CLOSE does not destroy
// the window here.
void CQVOleIPFrame::OnClose() { SaveToolbars(); }

BOOL CQVOleIPFrame::LoadToolbars()
{
    if (m_pCommandBars)
        m_pCommandBars->LoadCommandBars(u"IPBars");
    return TRUE;
}

void CQVOleIPFrame::SaveToolbars()
{
    if (m_pCommandBars)
        m_pCommandBars->SaveCommandBars(u"IPBars");
}

BOOL CQVOleIPFrame::OnCreateControlBars(CFrameWnd* pWndFrame, CFrameWnd* /*pWndDoc*/)
{
    SetContainerFrame(pWndFrame);
    if (m_pCommandBars)
        if (auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
            m_pCommandBars->SetSite(main);
    // A -1 from one of these hooks refuses the control bars, and the hooks after it are not run.
    if (OnCreateStatusBar() == -1 || OnCreateToolbars() == -1 || OnCreatePrivateBars() == -1)
        return FALSE;
    OnCreateFieldBars();
    // The layout is loaded after the field bars exist and have been hidden, so that it finds them
    // and can set their visibility.
    LoadToolbars();
    return TRUE;
}

void CQVOleIPFrame::OnCreateFieldBars()
{
    if (!m_pCommandBars)
        return;
    // The name is the id of a string resource used as the bar's title, and the resource is the id
    // of the toolbar to load into it.
    struct FieldBar {
        UINT name;
        XTPBarPosition position;
        UINT resource;
    };
    static const FieldBar bars[] = {
        {23485, xtpBarTop, 23159}, {23486, xtpBarBottom, 23158}, {23590, xtpBarTop, 23156}, {23591, xtpBarBottom, 23176}};
    for (const FieldBar& spec : bars) {
        CString name;
        name.LoadString(spec.name);
        CXTPToolBar* bar = m_pCommandBars->Add(name, spec.position);
        if (!bar)
            continue;
        // A bar whose toolbar resource does not load is taken out again, so no empty bar stays
        // behind. The remaining bars are still tried.
        if (!bar->LoadToolBar(spec.resource)) {
            m_pCommandBars->Remove(bar);
            continue;
        }
        // Only this toolbar loses the two commands 45027 and 45028. A control that is not found is
        // simply skipped.
        if (spec.resource == 23156)
            if (CXTPControls* controls = bar->GetControls()) {
                if (CXTPControl* c = controls->FindControl(45027))
                    controls->Remove(c);
                if (CXTPControl* c = controls->FindControl(45028))
                    controls->Remove(c);
            }
        bar->SetVisible(FALSE);
    }
}

void CQVOleIPFrame::OnHelpIndexCmd()
{
    if (CWinApp* app = AfxGetApp())
        app->OnHelpIndex();
}

void CQVOleIPFrame::OnHelpUsingCmd()
{
    if (CWinApp* app = AfxGetApp())
        app->OnHelpUsing();
}

void CQVOleIPFrame::OnHelpCmd()
{
    if (CWinApp* app = AfxGetApp())
        app->OnHelp();
}

void CQVOleIPFrame::OnQVContextHelp()
{
    auto* app = dynamic_cast<CQVApp*>(AfxGetApp());
    // The support help file is selected just for the one OnContextHelp call and deselected after
    // it. With an application object of another class, context help runs without the switch.
    if (app)
        app->UseSupportHelpFile(TRUE);
    OnContextHelp();
    if (app)
        app->UseSupportHelpFile(FALSE);
}
