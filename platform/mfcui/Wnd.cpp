#include "platform/mfcui/Wnd.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

namespace {

// Windows belong to their thread, so the maps are per thread, as MFC's handle maps are.
struct ThreadState {
    std::map<HWND, CWnd*> permanent;
    CWnd* pWndInit = nullptr; // the object whose window is being created
    MSG lastSent{};           // the message Default passes on
};
thread_local ThreadState t_state;

std::mutex g_classMutex;
std::map<std::u16string, WNDPROC> g_superProcs; // superclass name -> the original procedure

void AttachPending(HWND hWnd)
{
    CWnd* pWnd = t_state.pWndInit;
    if (pWnd == nullptr)
        return;
    t_state.pWndInit = nullptr;
    pWnd->m_hWnd = hWnd;
    t_state.permanent[hWnd] = pWnd;
}

// CCmdUI items that are windows (m_pOther): enabled state and text are the window's; checks
// go to the control as BM_SETCHECK.
const qvmfc::CmdUIWindowOps kCmdUIOps = {
    [](CCmdUI* ui, BOOL bOn) {
        if (ui->m_pOther != nullptr && ui->m_pOther->m_hWnd != nullptr)
            ::EnableWindow(ui->m_pOther->m_hWnd, bOn);
    },
    [](CCmdUI* ui, int nCheck) {
        if (ui->m_pOther != nullptr && ui->m_pOther->m_hWnd != nullptr)
            ::SendMessageW(ui->m_pOther->m_hWnd, 0x00F1 /* BM_SETCHECK */, WPARAM(nCheck), 0);
    },
    [](CCmdUI* ui, BOOL bOn) {
        if (ui->m_pOther != nullptr && ui->m_pOther->m_hWnd != nullptr)
            ::SendMessageW(ui->m_pOther->m_hWnd, 0x00F1 /* BM_SETCHECK */, WPARAM(bOn ? 1 : 0), 0);
    },
    [](CCmdUI* ui, LPCTSTR text) {
        if (ui->m_pOther != nullptr && ui->m_pOther->m_hWnd != nullptr)
            ::SetWindowTextW(ui->m_pOther->m_hWnd, text);
    },
};

} // namespace

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (pWnd == nullptr) {
        AttachPending(hWnd);
        pWnd = CWnd::FromHandlePermanent(hWnd);
        if (pWnd == nullptr)
            return DefWindowProcW(hWnd, nMsg, wParam, lParam);
    }
    MSG saved = t_state.lastSent;
    t_state.lastSent = MSG{hWnd, nMsg, wParam, lParam, 0, {0, 0}};
    LRESULT result = pWnd->WindowProc(nMsg, wParam, lParam);
    t_state.lastSent = saved;
    if (nMsg == WM_NCDESTROY) {
        // The window is gone: the object lets go of it and may delete itself.
        auto it = t_state.permanent.find(hWnd);
        if (it != t_state.permanent.end() && it->second == pWnd) {
            t_state.permanent.erase(it);
            pWnd->m_hWnd = nullptr;
            pWnd->PostNcDestroy();
        }
    }
    return result;
}

void AFXAPI AfxHookWindowCreate(CWnd* pWnd) { t_state.pWndInit = pWnd; }

BOOL AFXAPI AfxUnhookWindowCreate()
{
    if (t_state.pWndInit == nullptr)
        return TRUE;
    t_state.pWndInit = nullptr;
    return FALSE;
}

LPCTSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    static std::mutex mutex;
    static std::map<std::u16string, std::u16string> names; // keeps the returned names alive
    char name[96];
    std::snprintf(name, sizeof name, "Afx:%x:%zx:%zx:%zx", nClassStyle, size_t(reinterpret_cast<UINT_PTR>(hCursor)),
                  size_t(reinterpret_cast<UINT_PTR>(hbrBackground)), size_t(reinterpret_cast<UINT_PTR>(hIcon)));
    std::u16string key(name, name + std::char_traits<char>::length(name));
    std::lock_guard lock(mutex);
    auto it = names.find(key);
    if (it != names.end())
        return it->second.c_str();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = nClassStyle;
    wc.lpfnWndProc = &AfxWndProc;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.hIcon = hIcon;
    wc.lpszClassName = key.c_str();
    if (!GetClassInfoExW(nullptr, key.c_str(), &wc) && RegisterClassExW(&wc) == 0)
        return nullptr;
    return names.emplace(key, key).first->second.c_str();
}

CWnd::CWnd() : m_hWnd(nullptr), m_pfnSuper(nullptr) { qvmfc::SetCmdUIWindowOps(&kCmdUIOps); }

CWnd::~CWnd()
{
    if (m_hWnd != nullptr && IsWindow(m_hWnd)) {
        // PostNcDestroy of a dying object must not run; detach first, then destroy.
        HWND h = m_hWnd;
        if (m_pfnSuper != nullptr && reinterpret_cast<WNDPROC>(GetWindowLongPtrW(h, GWLP_WNDPROC)) == &AfxWndProc)
            SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        Detach();
        ::DestroyWindow(h);
    } else if (m_hWnd != nullptr) {
        Detach();
    }
}

const MSG* PASCAL CWnd::GetCurrentMessage() { return &t_state.lastSent; }

CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd)
{
    auto it = t_state.permanent.find(hWnd);
    return it == t_state.permanent.end() ? nullptr : it->second;
}

CWnd* PASCAL CWnd::FromHandle(HWND hWnd) { return FromHandlePermanent(hWnd); }

BOOL CWnd::Attach(HWND hWndNew)
{
    if (hWndNew == nullptr || m_hWnd != nullptr || FromHandlePermanent(hWndNew) != nullptr)
        return FALSE;
    m_hWnd = hWndNew;
    t_state.permanent[hWndNew] = this;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (h != nullptr) {
        auto it = t_state.permanent.find(h);
        if (it != t_state.permanent.end() && it->second == this)
            t_state.permanent.erase(it);
    }
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!IsWindow(hWnd) || !Attach(hWnd))
        return FALSE;
    auto old = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    if (old != &AfxWndProc)
        m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (pParent == nullptr || pParent->m_hWnd == nullptr)
        return FALSE;
    return SubclassWindow(::GetDlgItem(pParent->m_hWnd, int(nID)));
}

HWND CWnd::UnsubclassWindow()
{
    if (m_hWnd != nullptr && m_pfnSuper != nullptr)
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd != nullptr)
        return FALSE;
    CREATESTRUCT cs{};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName; // without one, PreCreateWindow may choose, else the plain class
    cs.lpszName = lpszWindowName;
    cs.style = LONG(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs))
        return FALSE;
    if (cs.lpszClass == nullptr)
        cs.lpszClass = AfxRegisterWndClass(0);
    if (cs.lpszClass == nullptr)
        return FALSE;

    // A class of another procedure gets a superclass that routes through AfxWndProc.
    std::u16string className = cs.lpszClass;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (!GetClassInfoExW(nullptr, className.c_str(), &wc))
        return FALSE;
    m_pfnSuper = nullptr;
    if (wc.lpfnWndProc != &AfxWndProc) {
        std::u16string super = u"QvMfc:" + className;
        std::lock_guard lock(g_classMutex);
        auto it = g_superProcs.find(super);
        if (it == g_superProcs.end()) {
            WNDPROC original = wc.lpfnWndProc;
            wc.lpfnWndProc = &AfxWndProc;
            wc.lpszClassName = super.c_str();
            wc.hInstance = nullptr;
            if (RegisterClassExW(&wc) == 0)
                return FALSE;
            it = g_superProcs.emplace(super, original).first;
        }
        m_pfnSuper = it->second;
        className = super;
    }

    t_state.pWndInit = this;
    HWND hWnd = CreateWindowExW(cs.dwExStyle, className.c_str(), cs.lpszName, DWORD(cs.style), cs.x, cs.y, cs.cx,
                                cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    if (t_state.pWndInit == this)
        t_state.pWndInit = nullptr; // never attached: creation failed before the first message
    return hWnd != nullptr;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(UINT_PTR(nID)), lpParam);
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::DestroyWindow()
{
    if (m_hWnd == nullptr)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

void CWnd::PostNcDestroy() {}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    const MSG& m = t_state.lastSent;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper != nullptr)
        return CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = 0;
    if (!OnWndMsg(message, wParam, lParam, &lResult))
        lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    if (lParam == 0)
        nCode = CN_COMMAND; // menus and accelerators
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    if (pNMHDR == nullptr || pNMHDR->hwndFrom == nullptr)
        return FALSE;
    AFX_NOTIFY notify{pResult, pNMHDR};
    return OnCmdMsg(UINT(pNMHDR->idFrom), int(MAKELONG(pNMHDR->code, WM_NOTIFY)), &notify, nullptr);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT lResult = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        if (pResult)
            *pResult = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        if (!OnNotify(wParam, lParam, &lResult))
            return FALSE;
        if (pResult)
            *pResult = lResult;
        return TRUE;
    }
    const AFX_MSGMAP_ENTRY* e = qvmfc::FindWindowMessageEntry(GetMessageMap(), message);
    if (e == nullptr)
        return FALSE;
    const AFX_PMSG pfn = e->pfn;
    auto pt = [lParam] { return CPoint(int(SHORT(LOWORD(lParam))), int(SHORT(HIWORD(lParam)))); };
    switch (e->nMessage == 0xC000 ? UINT_PTR(AfxSig_lwl) : e->nSig) {
    case AfxSig_lwl:
        lResult = (this->*AfxMsgFnRestore<LRESULT (CCmdTarget::*)(WPARAM, LPARAM)>(pfn))(wParam, lParam);
        break;
    case AfxSig_is:
        lResult = (static_cast<CWnd*>(this)->*AfxMsgFnRestore<int (CWnd::*)(LPCREATESTRUCT)>(pfn))(
            reinterpret_cast<LPCREATESTRUCT>(lParam));
        break;
    case AfxSig_v_v:
        (this->*AfxMsgFnRestore<void (CWnd::*)()>(pfn))();
        break;
    case AfxSig_v_u_ii:
        (this->*AfxMsgFnRestore<void (CWnd::*)(UINT, int, int)>(pfn))(UINT(wParam), int(SHORT(LOWORD(lParam))),
                                                                      int(SHORT(HIWORD(lParam))));
        break;
    case AfxSig_v_ii:
        (this->*AfxMsgFnRestore<void (CWnd::*)(int, int)>(pfn))(int(SHORT(LOWORD(lParam))), int(SHORT(HIWORD(lParam))));
        break;
    case AfxSig_v_up:
        (this->*AfxMsgFnRestore<void (CWnd::*)(UINT_PTR)>(pfn))(UINT_PTR(wParam));
        break;
    case AfxSig_v_W:
        (this->*AfxMsgFnRestore<void (CWnd::*)(CWnd*)>(pfn))(FromHandle(reinterpret_cast<HWND>(wParam)));
        break;
    case AfxSig_v_bu:
        (this->*AfxMsgFnRestore<void (CWnd::*)(BOOL, UINT)>(pfn))(BOOL(wParam), UINT(lParam));
        break;
    case AfxSig_v_u_pt:
        (this->*AfxMsgFnRestore<void (CWnd::*)(UINT, CPoint)>(pfn))(UINT(wParam), pt());
        break;
    case AfxSig_v_uuu:
        (this->*AfxMsgFnRestore<void (CWnd::*)(UINT, UINT, UINT)>(pfn))(UINT(wParam), UINT(LOWORD(lParam)),
                                                                       UINT(HIWORD(lParam)));
        break;
    default:
        return FALSE;
    }
    if (pResult)
        *pResult = lResult;
    return TRUE;
}

// ---- wrappers ----
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}
void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    if (lpRect)
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}
void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
void CWnd::SetWindowText(LPCTSTR lpszString) { ::SetWindowTextW(m_hWnd, lpszString); }
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
void CWnd::GetWindowText(CString& rString) const
{
    int n = GetWindowTextLength();
    int got = ::GetWindowTextW(m_hWnd, rString.GetBuffer(n + 1), n + 1);
    rString.ReleaseBuffer(got);
}
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}
BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
DWORD CWnd::GetStyle() const { return DWORD(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }

// ---- default handlers ----
int CWnd::OnCreate(LPCREATESTRUCT) { return int(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }

void CWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag, LPRECT lpRectParam,
                          LPCRECT lpRectClient, BOOL bStretch)
{
    AFX_SIZEPARENTPARAMS layout{};
    if (lpRectClient != nullptr)
        layout.rect = *lpRectClient;
    else
        ::GetClientRect(m_hWnd, &layout.rect);
    layout.bStretch = bStretch;
    layout.hDWP = (nFlag & reposQuery) ? nullptr : ::BeginDeferWindowPos(8);

    HWND hWndLeftOver = nullptr;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const UINT id = UINT(::GetDlgCtrlID(child));
        if (id == nIDLeftOver)
            hWndLeftOver = child;
        else if (id >= nIDFirst && id <= nIDLast)
            ::SendMessageW(child, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    }

    if ((nFlag & ~reposNoPosLeftOver) == reposQuery) {
        if (lpRectParam != nullptr)
            *lpRectParam = layout.rect;
        return;
    }
    if ((nFlag & reposExtra) && lpRectParam != nullptr) {
        layout.rect.left += lpRectParam->left;
        layout.rect.top += lpRectParam->top;
        layout.rect.right -= lpRectParam->right;
        layout.rect.bottom -= lpRectParam->bottom;
    }
    if (hWndLeftOver != nullptr && !(nFlag & reposNoPosLeftOver) && layout.hDWP != nullptr) {
        const RECT& r = layout.rect;
        layout.hDWP = ::DeferWindowPos(layout.hDWP, hWndLeftOver, nullptr, r.left, r.top,
                                       r.right > r.left ? r.right - r.left : 0,
                                       r.bottom > r.top ? r.bottom - r.top : 0, SWP_NOACTIVATE | SWP_NOZORDER);
    }
    if (layout.hDWP != nullptr)
        ::EndDeferWindowPos(layout.hDWP);
}
