// CWnd's message half: the cracking of window messages into ON_WM_* handlers, the default
// handlers, and the reflection of control notifications back to the controls' objects.
#include "platform/mfcui/Wnd.h"

#include "platform/mfcui/Dc.h"
#include "platform/mfcui/Menu.h"

#include <initializer_list>

// The handlers of control notifications live in CWnd's own map so that every window reflects
// them, whether or not its class handles them.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_CTLCOLOR()
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_DELETEITEM()
    ON_WM_COMPAREITEM()
    ON_WM_CHARTOITEM()
    ON_WM_VKEYTOITEM()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_PARENTNOTIFY()
END_MESSAGE_MAP()

namespace {

CPoint PointOf(LPARAM lParam) { return CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); }

// Hit-test codes are signed 16-bit values (HTERROR is -2).
UINT HitTestOf(LPARAM lParam) { return UINT(int(SHORT(LOWORD(lParam)))); }

bool IsCtlColorMessage(UINT message) { return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC; }

// The message being handled when it is one of those given; null otherwise (a handler called
// directly, outside its message, reflects nothing).
const MSG* CurrentMessageIf(std::initializer_list<UINT> messages)
{
    const MSG* m = CWnd::GetCurrentMessage();
    for (UINT msg : messages)
        if (m->message == msg)
            return m;
    return nullptr;
}

// A CMenu over a menu handle for the length of one handler call; the menu stays its owner's.
class BorrowedMenu {
public:
    explicit BorrowedMenu(HMENU h) { m_menu.Attach(h); }
    ~BorrowedMenu() { m_menu.Detach(); }
    BorrowedMenu(const BorrowedMenu&) = delete;
    BorrowedMenu& operator=(const BorrowedMenu&) = delete;
    CMenu* get() { return m_menu.m_hMenu != nullptr ? &m_menu : nullptr; }

private:
    CMenu m_menu;
};

} // namespace

// ---- commands and notifications ----
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    if (hWndCtrl == nullptr) {
        nCode = CN_COMMAND; // menus and accelerators
    } else if (hWndCtrl != m_hWnd) {
        CWnd* pChild = FromHandlePermanent(hWndCtrl);
        if (pChild != nullptr && pChild->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr))
            return TRUE; // the control handled its own notification
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    if (pNMHDR == nullptr || pNMHDR->hwndFrom == nullptr)
        return FALSE;
    if (pNMHDR->hwndFrom != m_hWnd) {
        CWnd* pChild = FromHandlePermanent(pNMHDR->hwndFrom);
        if (pChild != nullptr && pChild->OnChildNotify(WM_NOTIFY, wParam, lParam, pResult))
            return TRUE;
    }
    AFX_NOTIFY notify{pResult, pNMHDR};
    return OnCmdMsg(UINT(pNMHDR->idFrom), int(MAKELONG(pNMHDR->code, WM_NOTIFY)), &notify, nullptr);
}

// ---- reflection ----
BOOL PASCAL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult)
{
    CWnd* pChild = FromHandlePermanent(hWndChild);
    return pChild != nullptr && pChild->SendChildNotifyLastMsg(pResult);
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult)
{
    const MSG* m = GetCurrentMessage();
    return OnChildNotify(m->message, m->wParam, m->lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
        // Only this class's own entries: a derived OnWndMsg sees the original message, not this.
        return CWnd::OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
    case WM_COMMAND: {
        int nCode = HIWORD(wParam);
        if (!CCmdTarget::OnCmdMsg(0, int(MAKELONG(nCode, WM_REFLECT_BASE + WM_COMMAND)), nullptr, nullptr))
            return FALSE;
        if (pResult != nullptr)
            *pResult = 1;
        return TRUE;
    }
    case WM_NOTIFY: {
        auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
        if (pNMHDR == nullptr)
            return FALSE;
        LRESULT ignored = 0;
        AFX_NOTIFY notify{pResult != nullptr ? pResult : &ignored, pNMHDR};
        return CCmdTarget::OnCmdMsg(0, int(MAKELONG(pNMHDR->code, WM_REFLECT_BASE + WM_NOTIFY)), &notify, nullptr);
    }
    default:
        break;
    }
    if (IsCtlColorMessage(message)) {
        AFX_CTLCOLOR ctl{reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX};
        return CWnd::OnWndMsg(WM_REFLECT_BASE + WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&ctl), pResult);
    }
    return FALSE;
}

// ---- dispatch ----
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
    // Every WM_CTLCOLORxxx reaches the WM_CTLCOLOR entry with its CTLCOLOR_ code. WM_CTLCOLOR
    // itself carries an AFX_CTLCOLOR only inside the framework; from outside it is not ours.
    AFX_CTLCOLOR ctl{};
    if (message == WM_CTLCOLOR)
        return FALSE;
    if (IsCtlColorMessage(message)) {
        ctl = AFX_CTLCOLOR{reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX};
        message = WM_CTLCOLOR;
        lParam = reinterpret_cast<LPARAM>(&ctl);
    }

    const AFX_MSGMAP_ENTRY* e = qvmfc::FindWindowMessageEntry(GetMessageMap(), message);
    if (e == nullptr)
        return FALSE;
    const AFX_PMSG pfn = e->pfn;
    auto call = [this, pfn]<class F, class... A>(A... args) {
        return (this->*AfxMsgFnRestore<F>(pfn))(args...);
    };
    auto wnd = [](WPARAM w) { return FromHandle(reinterpret_cast<HWND>(w)); };
    switch (e->nMessage == 0xC000 ? UINT_PTR(AfxSig_lwl) : e->nSig) {
    case AfxSig_lwl:
        lResult = (this->*AfxMsgFnRestore<LRESULT (CCmdTarget::*)(WPARAM, LPARAM)>(pfn))(wParam, lParam);
        break;
    case AfxSig_is:
        lResult = call.operator()<int (CWnd::*)(LPCREATESTRUCT)>(reinterpret_cast<LPCREATESTRUCT>(lParam));
        break;
    case AfxSig_v_v:
        call.operator()<void (CWnd::*)()>();
        break;
    case AfxSig_v_u_ii:
        call.operator()<void (CWnd::*)(UINT, int, int)>(UINT(wParam), int(SHORT(LOWORD(lParam))),
                                                        int(SHORT(HIWORD(lParam))));
        break;
    case AfxSig_v_ii:
        call.operator()<void (CWnd::*)(int, int)>(int(SHORT(LOWORD(lParam))), int(SHORT(HIWORD(lParam))));
        break;
    case AfxSig_v_up:
        call.operator()<void (CWnd::*)(UINT_PTR)>(UINT_PTR(wParam));
        break;
    case AfxSig_v_W:
        call.operator()<void (CWnd::*)(CWnd*)>(wnd(wParam));
        break;
    case AfxSig_v_bu:
        call.operator()<void (CWnd::*)(BOOL, UINT)>(BOOL(wParam), UINT(lParam));
        break;
    case AfxSig_v_u_pt:
        call.operator()<void (CWnd::*)(UINT, CPoint)>(UINT(wParam), PointOf(lParam));
        break;
    case AfxSig_v_uuu:
        call.operator()<void (CWnd::*)(UINT, UINT, UINT)>(UINT(wParam), UINT(LOWORD(lParam)), UINT(HIWORD(lParam)));
        break;
    case AfxSig_b_D:
        lResult = call.operator()<BOOL (CWnd::*)(CDC*)>(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
        break;
    case AfxSig_v_u_u_Scroll:
        call.operator()<void (CWnd::*)(UINT, UINT, CScrollBar*)>(UINT(LOWORD(wParam)), UINT(HIWORD(wParam)),
                                                                 reinterpret_cast<CScrollBar*>(wnd(WPARAM(lParam))));
        break;
    case AfxSig_b_W_u_u:
        lResult = call.operator()<BOOL (CWnd::*)(CWnd*, UINT, UINT)>(wnd(wParam), HitTestOf(lParam),
                                                                     UINT(HIWORD(lParam)));
        break;
    case AfxSig_b_u_s_pt:
        lResult = call.operator()<BOOL (CWnd::*)(UINT, short, CPoint)>(UINT(LOWORD(wParam)), short(HIWORD(wParam)),
                                                                       PointOf(lParam));
        break;
    case AfxSig_v_u_s_pt:
        call.operator()<void (CWnd::*)(UINT, short, CPoint)>(UINT(LOWORD(wParam)), short(HIWORD(wParam)),
                                                             PointOf(lParam));
        break;
    case AfxSig_v_W_pt:
        call.operator()<void (CWnd::*)(CWnd*, CPoint)>(wnd(wParam), PointOf(lParam));
        break;
    case AfxSig_h_D_W_u: {
        const auto* c = reinterpret_cast<const AFX_CTLCOLOR*>(lParam);
        lResult = reinterpret_cast<LRESULT>(call.operator()<HBRUSH (CWnd::*)(CDC*, CWnd*, UINT)>(
            CDC::FromHandle(c->hDC), FromHandle(c->hWnd), c->nCtlType));
        break;
    }
    case AfxSig_v_i_DRAW:
        call.operator()<void (CWnd::*)(int, LPDRAWITEMSTRUCT)>(int(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        lResult = TRUE;
        break;
    case AfxSig_v_i_MEASURE:
        call.operator()<void (CWnd::*)(int, LPMEASUREITEMSTRUCT)>(int(wParam),
                                                                  reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        lResult = TRUE;
        break;
    case AfxSig_v_i_DELETE:
        call.operator()<void (CWnd::*)(int, LPDELETEITEMSTRUCT)>(int(wParam),
                                                                 reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
        lResult = TRUE;
        break;
    case AfxSig_i_i_COMPARE:
        lResult = call.operator()<int (CWnd::*)(int, LPCOMPAREITEMSTRUCT)>(
            int(wParam), reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        break;
    case AfxSig_i_u_W_u:
        lResult = call.operator()<int (CWnd::*)(UINT, CListBox*, UINT)>(
            UINT(LOWORD(wParam)), reinterpret_cast<CListBox*>(wnd(WPARAM(lParam))), UINT(HIWORD(wParam)));
        break;
    case AfxSig_v_u_sz:
        call.operator()<void (CWnd::*)(UINT, LPCTSTR)>(UINT(wParam), reinterpret_cast<LPCTSTR>(lParam));
        break;
    case AfxSig_i_W_u_u:
        lResult = call.operator()<int (CWnd::*)(CWnd*, UINT, UINT)>(wnd(wParam), HitTestOf(lParam),
                                                                    UINT(HIWORD(lParam)));
        break;
    case AfxSig_v_POS:
        call.operator()<void (CWnd::*)(WINDOWPOS*)>(reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case AfxSig_l_pt:
        lResult = call.operator()<LRESULT (CWnd::*)(CPoint)>(PointOf(lParam));
        break;
    case AfxSig_v_u_W_b:
        call.operator()<void (CWnd::*)(UINT, CWnd*, BOOL)>(UINT(LOWORD(wParam)), wnd(WPARAM(lParam)),
                                                           BOOL(HIWORD(wParam)));
        break;
    case AfxSig_v_b_dw:
        call.operator()<void (CWnd::*)(BOOL, DWORD)>(BOOL(wParam), DWORD(lParam));
        break;
    case AfxSig_b_b:
        lResult = call.operator()<BOOL (CWnd::*)(BOOL)>(BOOL(wParam));
        break;
    case AfxSig_v_u_l:
        call.operator()<void (CWnd::*)(UINT, LPARAM)>(UINT(wParam), lParam);
        break;
    case AfxSig_v_u_pr:
        call.operator()<void (CWnd::*)(UINT, LPRECT)>(UINT(wParam), reinterpret_cast<LPRECT>(lParam));
        lResult = TRUE;
        break;
    case AfxSig_v_MMI:
        call.operator()<void (CWnd::*)(MINMAXINFO*)>(reinterpret_cast<MINMAXINFO*>(lParam));
        break;
    case AfxSig_b_v:
        lResult = call.operator()<BOOL (CWnd::*)()>();
        break;
    case AfxSig_u_v:
        lResult = LRESULT(call.operator()<UINT (CWnd::*)()>());
        break;
    case AfxSig_v_b:
        call.operator()<void (CWnd::*)(BOOL)>(BOOL(wParam));
        break;
    case AfxSig_h_v:
        lResult = reinterpret_cast<LRESULT>(call.operator()<HCURSOR (CWnd::*)()>());
        break;
    case AfxSig_v_M: {
        BorrowedMenu menu(reinterpret_cast<HMENU>(wParam));
        call.operator()<void (CWnd::*)(CMenu*)>(menu.get());
        break;
    }
    case AfxSig_v_u_u_hM:
        call.operator()<void (CWnd::*)(UINT, UINT, HMENU)>(UINT(LOWORD(wParam)), UINT(HIWORD(wParam)),
                                                           reinterpret_cast<HMENU>(lParam));
        break;
    case AfxSig_l_u_u_M: {
        BorrowedMenu menu(reinterpret_cast<HMENU>(lParam));
        lResult = call.operator()<LRESULT (CWnd::*)(UINT, UINT, CMenu*)>(UINT(LOWORD(wParam)), UINT(HIWORD(wParam)),
                                                                         menu.get());
        break;
    }
    case AfxSig_b_HELPINFO:
        lResult = call.operator()<BOOL (CWnd::*)(HELPINFO*)>(reinterpret_cast<HELPINFO*>(lParam));
        break;
    case AfxSig_v_u_W:
        call.operator()<void (CWnd::*)(UINT, CWnd*)>(UINT(wParam), wnd(WPARAM(lParam)));
        break;
    case AfxSig_v_W_l:
        call.operator()<void (CWnd::*)(CWnd*)>(wnd(WPARAM(lParam)));
        break;
    case AfxSig_v_uu:
        call.operator()<void (CWnd::*)(UINT, UINT)>(UINT(wParam), UINT(lParam));
        break;
    // reflected
    case AfxSig_h_D_u: {
        const auto* c = reinterpret_cast<const AFX_CTLCOLOR*>(lParam);
        HBRUSH hbr = call.operator()<HBRUSH (CWnd::*)(CDC*, UINT)>(CDC::FromHandle(c->hDC), c->nCtlType);
        if (hbr == nullptr)
            return FALSE; // the parent chooses
        lResult = reinterpret_cast<LRESULT>(hbr);
        break;
    }
    case AfxSig_v_DRAW:
        call.operator()<void (CWnd::*)(LPDRAWITEMSTRUCT)>(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        lResult = TRUE;
        break;
    case AfxSig_v_MEASURE:
        call.operator()<void (CWnd::*)(LPMEASUREITEMSTRUCT)>(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        lResult = TRUE;
        break;
    case AfxSig_v_DELETE:
        call.operator()<void (CWnd::*)(LPDELETEITEMSTRUCT)>(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
        lResult = TRUE;
        break;
    case AfxSig_i_COMPARE:
        lResult = call.operator()<int (CWnd::*)(LPCOMPAREITEMSTRUCT)>(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        break;
    case AfxSig_i_u_u:
        lResult = call.operator()<int (CWnd::*)(UINT, UINT)>(UINT(LOWORD(wParam)), UINT(HIWORD(wParam)));
        break;
    case AfxSig_v_u_u:
        call.operator()<void (CWnd::*)(UINT, UINT)>(UINT(LOWORD(wParam)), UINT(HIWORD(wParam)));
        break;
    case AfxSig_v_u_lp:
        call.operator()<void (CWnd::*)(UINT, LPARAM)>(UINT(wParam), lParam);
        break;
    default:
        return FALSE;
    }
    if (pResult)
        *pResult = lResult;
    return TRUE;
}

// ---- default handlers: the window layer's answer ----
int CWnd::OnCreate(LPCREATESTRUCT) { return int(Default()); }
BOOL CWnd::OnNcCreate(LPCREATESTRUCT) { return BOOL(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnNcPaint() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return BOOL(Default()); }
void CWnd::OnMouseHWheel(UINT, short, CPoint) { Default(); }
void CWnd::OnMouseLeave() { Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return int(Default()); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return BOOL(Default()); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnUniChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
UINT CWnd::OnGetDlgCode() { return UINT(Default()); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return BOOL(Default()); }
void CWnd::OnSettingChange(UINT, LPCTSTR) { Default(); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return BOOL(Default()); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnSizing(UINT, LPRECT) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
BOOL CWnd::OnQueryNewPalette() { return BOOL(Default()); }
void CWnd::OnPaletteChanged(CWnd*) { Default(); }
void CWnd::OnEnterMenuLoop(BOOL) { Default(); }
void CWnd::OnExitMenuLoop(BOOL) { Default(); }
void CWnd::OnCancelMode() { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
void CWnd::OnInitMenu(CMenu*) { Default(); }
void CWnd::OnMenuSelect(UINT, UINT, HMENU) { Default(); }
LRESULT CWnd::OnMenuChar(UINT, UINT, CMenu*) { return Default(); }
BOOL CWnd::OnHelpInfo(HELPINFO*) { return BOOL(Default()); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnEnterIdle(UINT, CWnd*) { Default(); }
void CWnd::OnEndSession(BOOL) { Default(); }
void CWnd::OnInputLangChange(UINT, UINT) { Default(); }
void CWnd::OnInputLangChangeRequest(UINT, UINT) { Default(); }

// ---- control notifications: reflected first, then the window layer's answer ----
void CWnd::OnHScroll(UINT, UINT, CScrollBar*)
{
    const MSG* m = CurrentMessageIf({WM_HSCROLL});
    if (m != nullptr && m->lParam != 0 && ReflectLastMsg(reinterpret_cast<HWND>(m->lParam)))
        return;
    Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar*)
{
    const MSG* m = CurrentMessageIf({WM_VSCROLL});
    if (m != nullptr && m->lParam != 0 && ReflectLastMsg(reinterpret_cast<HWND>(m->lParam)))
        return;
    Default();
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT)
{
    const MSG* m = GetCurrentMessage();
    LRESULT lResult = 0;
    if (IsCtlColorMessage(m->message) && ReflectLastMsg(reinterpret_cast<HWND>(m->lParam), &lResult))
        return reinterpret_cast<HBRUSH>(lResult);
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (lpDrawItemStruct != nullptr && lpDrawItemStruct->CtlType != ODT_MENU && CurrentMessageIf({WM_DRAWITEM}) &&
        ReflectLastMsg(lpDrawItemStruct->hwndItem))
        return;
    Default();
}

void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    // The structure names no window: the control is found by its id.
    if (lpMeasureItemStruct != nullptr && lpMeasureItemStruct->CtlType != ODT_MENU && CurrentMessageIf({WM_MEASUREITEM})) {
        CWnd* pChild = GetDescendantWindow(int(lpMeasureItemStruct->CtlID), TRUE);
        if (pChild != nullptr && pChild->SendChildNotifyLastMsg())
            return;
    }
    Default();
}

void CWnd::OnDeleteItem(int, LPDELETEITEMSTRUCT lpDeleteItemStruct)
{
    if (lpDeleteItemStruct != nullptr && CurrentMessageIf({WM_DELETEITEM}) &&
        ReflectLastMsg(lpDeleteItemStruct->hwndItem))
        return;
    Default();
}

int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT lpCompareItemStruct)
{
    LRESULT lResult = 0;
    if (lpCompareItemStruct != nullptr && CurrentMessageIf({WM_COMPAREITEM}) &&
        ReflectLastMsg(lpCompareItemStruct->hwndItem, &lResult))
        return int(lResult);
    return int(Default());
}

int CWnd::OnCharToItem(UINT, CListBox*, UINT)
{
    LRESULT lResult = 0;
    const MSG* m = CurrentMessageIf({WM_CHARTOITEM});
    if (m != nullptr && ReflectLastMsg(reinterpret_cast<HWND>(m->lParam), &lResult))
        return int(lResult);
    return int(Default());
}

int CWnd::OnVKeyToItem(UINT, CListBox*, UINT)
{
    LRESULT lResult = 0;
    const MSG* m = CurrentMessageIf({WM_VKEYTOITEM});
    if (m != nullptr && ReflectLastMsg(reinterpret_cast<HWND>(m->lParam), &lResult))
        return int(lResult);
    return int(Default());
}

void CWnd::OnParentNotify(UINT message, LPARAM lParam)
{
    // Creation and destruction name the child; clicks name a point.
    if ((LOWORD(message) == WM_CREATE || LOWORD(message) == WM_DESTROY) && CurrentMessageIf({WM_PARENTNOTIFY}) &&
        ReflectLastMsg(reinterpret_cast<HWND>(lParam)))
        return;
    Default();
}
