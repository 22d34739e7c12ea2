#include "platform/mfcui/Wnd.h"

#include "platform/mfcui/Dc.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/mfcui/ScrollBar.h"
#include "platform/mfcui/WinApp.h"

#include <climits>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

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
    pWnd->PreSubclassWindow();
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

CWnd::CWnd() : m_hWnd(nullptr), m_pfnSuper(nullptr), m_hWndOwner(nullptr) { qvmfc::SetCmdUIWindowOps(&kCmdUIOps); }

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
    PreSubclassWindow();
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

void CWnd::PreSubclassWindow() {}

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

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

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
DWORD CWnd::GetExStyle() const { return DWORD(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }

namespace {
BOOL ModifyLong(HWND hWnd, int nIndex, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD old = DWORD(::GetWindowLongPtrW(hWnd, nIndex));
    DWORD now = (old & ~dwRemove) | dwAdd;
    if (old == now)
        return FALSE;
    ::SetWindowLongPtrW(hWnd, nIndex, LONG_PTR(LONG(now)));
    if (nFlags != 0)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}
} // namespace

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyLong(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyLong(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}
BOOL CWnd::IsChild(const CWnd* pWnd) const { return pWnd != nullptr && ::IsChild(m_hWnd, pWnd->m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }
CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
CWnd* CWnd::GetNextWindow(UINT nFlag) const { return FromHandle(::GetNextWindow(m_hWnd, nFlag)); }

CWnd* CWnd::GetTopLevelParent() const
{
    if (m_hWnd == nullptr)
        return nullptr;
    HWND h = m_hWnd;
    for (HWND up = ::GetParent(h); up != nullptr; up = ::GetParent(h))
        h = up;
    return FromHandle(h);
}

CWnd* CWnd::GetParentOwner() const
{
    // Up through child windows only: the first window that is not a child (or its owner).
    if (m_hWnd == nullptr)
        return nullptr;
    HWND h = m_hWnd;
    while ((::GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD) != 0) {
        HWND up = ::GetParent(h);
        if (up == nullptr)
            break;
        h = up;
    }
    return FromHandle(h);
}

CWnd* CWnd::GetOwner() const
{
    // An owner that has gone gives way to the parent.
    return m_hWndOwner != nullptr && ::IsWindow(m_hWndOwner) ? FromHandle(m_hWndOwner) : GetParent();
}
void CWnd::SetOwner(CWnd* pOwnerWnd) { m_hWndOwner = pOwnerWnd != nullptr ? pOwnerWnd->m_hWnd : nullptr; }

CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const
{
    // Direct children first, as GetDlgItem finds them, then their descendants.
    HWND hChild = ::GetDlgItem(m_hWnd, nID);
    if (hChild != nullptr) {
        // A child's own child of the same id comes first (a splitter and its first pane).
        if (::GetWindow(hChild, GW_CHILD) != nullptr)
            if (CWnd* inner = FromHandle(hChild); inner != nullptr)
                if (HWND hInner = ::GetDlgItem(hChild, nID); hInner != nullptr)
                    if (CWnd* found = inner->GetDescendantWindow(nID, bOnlyPerm))
                        return found;
        CWnd* p = FromHandle(hChild);
        if (p != nullptr || bOnlyPerm)
            return p;
    }
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT)) {
        CWnd* pChild = FromHandle(h);
        if (pChild == nullptr)
            continue;
        if (CWnd* found = pChild->GetDescendantWindow(nID, bOnlyPerm))
            return found;
    }
    return nullptr;
}

namespace {
void SendToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm)
{
    HWND h = ::GetWindow(hWnd, GW_CHILD);
    while (h != nullptr) {
        // The next sibling is taken first: a child may destroy itself on the message.
        HWND next = ::GetWindow(h, GW_HWNDNEXT);
        if (!bOnlyPerm || CWnd::FromHandlePermanent(h) != nullptr)
            ::SendMessageW(h, message, wParam, lParam);
        if (bDeep && ::IsWindow(h))
            SendToDescendants(h, message, wParam, lParam, bDeep, bOnlyPerm);
        h = next;
    }
}
} // namespace

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) const
{
    if (m_hWnd != nullptr)
        SendToDescendants(m_hWnd, message, wParam, lParam, bDeep, bOnlyPerm);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    RECT rcWnd{};
    ::GetWindowRect(m_hWnd, &rcWnd);
    HWND hCenter = pAlternateOwner != nullptr ? pAlternateOwner->m_hWnd : nullptr;
    if (hCenter == nullptr)
        hCenter = (GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    RECT rcArea{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    RECT rcCenter = rcArea;
    if (hCenter != nullptr && ::IsWindowVisible(hCenter) && !::IsIconic(hCenter))
        ::GetWindowRect(hCenter, &rcCenter);
    int cx = rcWnd.right - rcWnd.left;
    int cy = rcWnd.bottom - rcWnd.top;
    int x = (rcCenter.left + rcCenter.right) / 2 - cx / 2;
    int y = (rcCenter.top + rcCenter.bottom) / 2 - cy / 2;
    // A top-level window stays on the screen.
    if (!(GetStyle() & WS_CHILD)) {
        if (x + cx > rcArea.right)
            x = rcArea.right - cx;
        if (x < rcArea.left)
            x = rcArea.left;
        if (y + cy > rcArea.bottom)
            y = rcArea.bottom - cy;
        if (y < rcArea.top)
            y = rcArea.top;
    } else {
        POINT pt{x, y};
        ::ScreenToClient(::GetParent(m_hWnd), &pt);
        x = pt.x;
        y = pt.y;
    }
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType)
{
    if (lpClientRect == nullptr)
        return;
    DWORD dwExStyle = GetExStyle();
    if (nAdjustType == adjustBorder)
        dwExStyle &= ~WS_EX_CLIENTEDGE;
    ::AdjustWindowRectEx(lpClientRect, GetStyle(), FALSE, dwExStyle);
    if (nAdjustType == adjustOutside) {
        DWORD style = GetStyle();
        if (style & WS_VSCROLL)
            lpClientRect->right += ::GetSystemMetrics(SM_CXVSCROLL);
        if (style & WS_HSCROLL)
            lpClientRect->bottom += ::GetSystemMetrics(SM_CYHSCROLL);
    }
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
void CWnd::ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
void CWnd::ScreenToClient(LPRECT lpRect) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->right));
}
void CWnd::ClientToScreen(LPRECT lpRect) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->right));
}

CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* pDC) { return pDC != nullptr ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0; }
void CWnd::SetRedraw(BOOL bRedraw) { ::SendMessageW(m_hWnd, WM_SETREDRAW, WPARAM(bRedraw), 0); }
BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags)
{
    return ::RedrawWindow(m_hWnd, lpRectUpdate, prgnUpdate ? static_cast<HRGN>(prgnUpdate->m_hObject) : nullptr, flags);
}
void CWnd::ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
BOOL CWnd::GetUpdateRect(LPRECT lpRect, BOOL bErase) { return ::GetUpdateRect(m_hWnd, lpRect, bErase); }
void CWnd::ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect, LPCRECT lpClipRect)
{
    ::ScrollWindow(m_hWnd, xAmount, yAmount, lpRect, lpClipRect);
}
int CWnd::ScrollWindowEx(int dx, int dy, LPCRECT lpRectScroll, LPCRECT lpRectClip, CRgn* prgnUpdate,
                         LPRECT lpRectUpdate, UINT flags)
{
    return ::ScrollWindowEx(m_hWnd, dx, dy, lpRectScroll, lpRectClip,
                            prgnUpdate ? static_cast<HRGN>(prgnUpdate->m_hObject) : nullptr, lpRectUpdate, flags);
}
void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->m_hObject : nullptr), bRedraw);
}
CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)));
}
BOOL CWnd::FlashWindow(BOOL) { return FALSE; }

CScrollBar* CWnd::GetScrollBarCtrl(int) const { return nullptr; }

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask)
{
    if (lpScrollInfo == nullptr)
        return FALSE;
    if (CScrollBar* pBar = GetScrollBarCtrl(nBar))
        return pBar->GetScrollInfo(lpScrollInfo, nMask);
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
}
BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw)
{
    if (lpScrollInfo == nullptr)
        return FALSE;
    if (CScrollBar* pBar = GetScrollBarCtrl(nBar))
        return pBar->SetScrollInfo(lpScrollInfo, bRedraw);
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw);
    return TRUE;
}
int CWnd::GetScrollPos(int nBar) const
{
    if (CScrollBar* pBar = GetScrollBarCtrl(nBar))
        return pBar->GetScrollPos();
    return ::GetScrollPos(m_hWnd, nBar);
}
int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw)
{
    if (CScrollBar* pBar = GetScrollBarCtrl(nBar))
        return pBar->SetScrollPos(nPos, bRedraw);
    return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw);
}
void CWnd::GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const
{
    if (CScrollBar* pBar = GetScrollBarCtrl(nBar))
        pBar->GetScrollRange(lpMinPos, lpMaxPos);
    else
        ::GetScrollRange(m_hWnd, nBar, lpMinPos, lpMaxPos);
}
void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw)
{
    if (CScrollBar* pBar = GetScrollBarCtrl(nBar))
        pBar->SetScrollRange(nMinPos, nMaxPos, bRedraw);
    else
        ::SetScrollRange(m_hWnd, nBar, nMinPos, nMaxPos, bRedraw);
}
void CWnd::ShowScrollBar(UINT nBar, BOOL bShow) { ::ShowScrollBar(m_hWnd, int(nBar), bShow); }
void CWnd::EnableScrollBarCtrl(int nBar, BOOL bEnable)
{
    if (nBar == SB_BOTH) {
        EnableScrollBarCtrl(SB_HORZ, bEnable);
        EnableScrollBarCtrl(SB_VERT, bEnable);
    } else if (CScrollBar* pBar = GetScrollBarCtrl(nBar)) {
        pBar->EnableWindow(bEnable);
    } else {
        ::ShowScrollBar(m_hWnd, nBar, bEnable);
    }
}
int CWnd::GetScrollLimit(int nBar)
{
    if (CScrollBar* pBar = GetScrollBarCtrl(nBar))
        return pBar->GetScrollLimit();
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    if (!::GetScrollInfo(m_hWnd, nBar, &si))
        return 0;
    int limit = si.nMax - (si.nPage > 0 ? int(si.nPage) - 1 : 0);
    return limit > si.nMin ? limit : si.nMin;
}

void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
        if (HWND h = ::GetDlgItem(m_hWnd, id))
            ::SendMessageW(h, 0x00F1 /* BM_SETCHECK */, WPARAM(id == nIDCheckButton ? 1 : 0), 0);
    }
}
int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton)
{
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
        HWND h = ::GetDlgItem(m_hWnd, id);
        if (h != nullptr && ::SendMessageW(h, 0x00F0 /* BM_GETCHECK */, 0, 0) == 1)
            return id;
    }
    return 0;
}
void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned)
{
    HWND h = ::GetDlgItem(m_hWnd, nID);
    if (h == nullptr)
        return;
    char buf[16];
    if (bSigned)
        std::snprintf(buf, sizeof buf, "%d", int(nValue));
    else
        std::snprintf(buf, sizeof buf, "%u", nValue);
    std::u16string text(buf, buf + std::char_traits<char>::length(buf));
    ::SetWindowTextW(h, text.c_str());
}
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const
{
    if (lpTrans != nullptr)
        *lpTrans = FALSE;
    HWND h = ::GetDlgItem(m_hWnd, nID);
    if (h == nullptr)
        return 0;
    WCHAR buf[64] = {};
    int n = ::GetWindowTextW(h, buf, 64);
    int i = 0;
    while (i < n && (buf[i] == u' ' || buf[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (buf[i] == u'-' || buf[i] == u'+')) {
        negative = buf[i] == u'-';
        if (negative && !bSigned)
            return 0;
        ++i;
    }
    long long value = 0;
    int digits = 0;
    for (; i < n && buf[i] >= u'0' && buf[i] <= u'9'; ++i, ++digits) {
        value = value * 10 + (buf[i] - u'0');
        if (value > 0xFFFFFFFFLL)
            return 0;
    }
    while (i < n && (buf[i] == u' ' || buf[i] == u'\t'))
        ++i;
    if (digits == 0 || i != n)
        return 0;
    if (negative)
        value = -value;
    if (bSigned ? (value < INT_MIN || value > INT_MAX) : value > UINT_MAX)
        return 0;
    if (lpTrans != nullptr)
        *lpTrans = TRUE;
    return bSigned ? UINT(int(value)) : UINT(value);
}

HWND PASCAL CWnd::GetSafeOwner_(HWND hParent, HWND* pWndTop)
{
    HWND hWnd = hParent;
    if (hWnd == nullptr) {
        CWnd* pMain = AfxGetMainWnd();
        hWnd = pMain != nullptr ? pMain->m_hWnd : nullptr;
    }
    while (hWnd != nullptr && (::GetWindowLongPtrW(hWnd, GWL_STYLE) & WS_CHILD) != 0)
        hWnd = ::GetParent(hWnd);
    HWND hWndTop = hWnd;
    if (hWnd != nullptr) {
        HWND popup = ::GetLastActivePopup(hWnd);
        if (popup != nullptr)
            hWnd = popup;
    }
    if (pWndTop != nullptr) {
        if (hWndTop != nullptr && ::IsWindowEnabled(hWndTop)) {
            *pWndTop = hWndTop;
            ::EnableWindow(hWndTop, FALSE);
        } else {
            *pWndTop = nullptr;
        }
    }
    return hWnd;
}

CWnd* PASCAL CWnd::GetSafeOwner(CWnd* pParent, HWND* pWndTop)
{
    return FromHandle(GetSafeOwner_(pParent != nullptr ? pParent->m_hWnd : nullptr, pWndTop));
}

CWnd* PASCAL CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* PASCAL CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }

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
