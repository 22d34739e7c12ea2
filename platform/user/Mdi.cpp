#include "platform/user/Mdi.h"

#include "platform/gdi/GdiTypes.h"
#include "platform/user/Menu.h"
#include "platform/user/WinUser.h"
#include "platform/user/internal/ScrollParts.h"
#include "platform/user/internal/UserState.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr UINT kMaxListed = 9; // children named in the "Window" menu

struct MdiClient {
    HMENU windowMenu = nullptr;
    UINT idFirstChild = 0;
    HWND active = nullptr;
    std::vector<HWND> children; // creation order; ids follow it
    bool listed = false;        // the window menu carries our separator and list
};

LRESULT CALLBACK MdiClientProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

MdiClient* clientOf(HWND client)
{
    if (client == nullptr || reinterpret_cast<WNDPROC>(GetWindowLongPtrW(client, GWLP_WNDPROC)) != &MdiClientProc)
        return nullptr;
    return reinterpret_cast<MdiClient*>(GetWindowLongPtrW(client, 0));
}

// The child's own visibility: a hidden frame does not hide its children from the list.
bool shown(HWND child) { return (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) != 0; }

bool eligible(HWND child, bool skipDisabled = true)
{
    return shown(child) && (!skipDisabled || IsWindowEnabled(child));
}

// The children in z-order, top first.
std::vector<HWND> zOrder(HWND client)
{
    std::vector<HWND> out;
    for (HWND c = GetWindow(client, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
        out.push_back(c);
    return out;
}

void refreshWindowMenu(MdiClient& c)
{
    HMENU m = c.windowMenu;
    if (m == nullptr || !IsMenu(m))
        return;
    for (int i = GetMenuItemCount(m) - 1; i >= 0; --i) {
        UINT id = GetMenuItemID(m, i);
        if (id >= c.idFirstChild && id < c.idFirstChild + kMaxListed)
            RemoveMenu(m, UINT(i), MF_BYPOSITION);
    }
    if (c.listed) {
        int last = GetMenuItemCount(m) - 1;
        if (last >= 0 && (GetMenuState(m, UINT(last), MF_BYPOSITION) & MF_SEPARATOR))
            RemoveMenu(m, UINT(last), MF_BYPOSITION);
        c.listed = false;
    }
    UINT n = 0;
    for (HWND child : c.children) {
        if (!shown(child) || n == kMaxListed)
            continue;
        if (n == 0) {
            AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
            c.listed = true;
        }
        WCHAR title[256];
        GetWindowTextW(child, title, 256);
        std::u16string text = u"&";
        text += char16_t(u'1' + n);
        text += u' ';
        text += title;
        AppendMenuW(m, MF_STRING | (child == c.active ? MF_CHECKED : 0), UINT_PTR(GetDlgCtrlID(child)), text.c_str());
        ++n;
    }
}

void activate(HWND client, MdiClient& c, HWND hNew)
{
    HWND old = c.active;
    if (old == hNew)
        return;
    bool carryMaximized = old != nullptr && hNew != nullptr && IsZoomed(old);
    c.active = hNew;
    if (old != nullptr && IsWindow(old)) {
        SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageW(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(hNew));
    }
    if (hNew != nullptr) {
        SetWindowPos(hNew, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (carryMaximized) {
            ShowWindow(old, SW_RESTORE);
            ShowWindow(hNew, SW_MAXIMIZE);
        }
        SendMessageW(hNew, WM_NCACTIVATE, TRUE, 0);
        SendMessageW(hNew, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(hNew));
        // The child takes the focus when its frame is the active window.
        HWND root = GetAncestor(client, GA_ROOT);
        if (root != nullptr && GetActiveWindow() == root && c.active == hNew)
            SetFocus(hNew);
    }
    refreshWindowMenu(c);
}

// The child that follows `from` for WM_MDINEXT; null when there is no other.
HWND nextChild(HWND client, HWND from, bool previous)
{
    std::vector<HWND> order = zOrder(client);
    order.erase(std::remove_if(order.begin(), order.end(), [&](HWND h) { return h != from && !eligible(h); }),
                order.end());
    if (order.size() < 2)
        return nullptr;
    auto it = std::find(order.begin(), order.end(), from);
    if (it == order.end())
        return order.front();
    if (previous)
        return order.back() == from ? order[order.size() - 2] : order.back();
    return std::next(it) == order.end() ? order.front() : *std::next(it);
}

HWND create(HWND client, MdiClient& c, const MDICREATESTRUCTW* mcs)
{
    if (mcs == nullptr)
        return nullptr;
    DWORD style = mcs->style;
    if (!(GetWindowLongW(client, GWL_STYLE) & MDIS_ALLCHILDSTYLES))
        style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    style = (style | WS_CHILD | WS_CLIPSIBLINGS) & ~WS_POPUP;
    RECT rc;
    GetClientRect(client, &rc);
    int x = mcs->x == CW_USEDEFAULT ? int(c.children.size() % 8) * 27 : mcs->x;
    int y = mcs->y == CW_USEDEFAULT ? int(c.children.size() % 8) * 27 : mcs->y;
    int cx = mcs->cx == CW_USEDEFAULT ? rc.right * 3 / 4 : mcs->cx;
    int cy = mcs->cy == CW_USEDEFAULT ? rc.bottom * 3 / 4 : mcs->cy;
    UINT id = c.idFirstChild + UINT(c.children.size());
    HWND child = CreateWindowExW(WS_EX_MDICHILD, mcs->szClass, mcs->szTitle, style & ~(WS_VISIBLE | WS_MAXIMIZE), x,
                                 y, cx, cy, client, reinterpret_cast<HMENU>(UINT_PTR(id)),
                                 static_cast<HINSTANCE>(mcs->hOwner), const_cast<MDICREATESTRUCTW*>(mcs));
    if (child == nullptr)
        return nullptr;
    c.children.push_back(child);
    if (style & WS_VISIBLE) {
        ShowWindow(child, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
        activate(client, c, child);
    } else if (style & WS_MAXIMIZE) {
        ShowWindow(child, SW_MAXIMIZE);
    }
    refreshWindowMenu(c);
    return child;
}

void destroyChild(HWND client, MdiClient& c, HWND child)
{
    auto it = std::find(c.children.begin(), c.children.end(), child);
    if (it == c.children.end())
        return;
    if (c.active == child) {
        HWND next = nextChild(client, child, false);
        activate(client, c, next);
        if (next == nullptr)
            c.active = nullptr;
    }
    DestroyWindow(child);
    it = std::find(c.children.begin(), c.children.end(), child);
    if (it != c.children.end())
        c.children.erase(it);
    for (size_t i = 0; i < c.children.size(); ++i)
        SetWindowLongPtrW(c.children[i], GWLP_ID, LONG_PTR(c.idFirstChild + i));
    refreshWindowMenu(c);
}

std::vector<HWND> arrangeable(HWND client, bool skipDisabled)
{
    std::vector<HWND> out;
    for (HWND h : zOrder(client))
        if (eligible(h, skipDisabled) && !IsIconic(h))
            out.push_back(h);
    return out;
}

LRESULT cascade(HWND client, WPARAM flags)
{
    std::vector<HWND> kids = arrangeable(client, (flags & MDITILE_SKIPDISABLED) != 0);
    RECT rc;
    GetClientRect(client, &rc);
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    const int n = int(kids.size());
    const int cx = std::max(rc.right - step * (n - 1), rc.right / 2);
    const int cy = std::max(rc.bottom - step * (n - 1), rc.bottom / 2);
    // The bottom window goes first, so the top (active) one ends in front and furthest down.
    for (int i = 0; i < n; ++i) {
        HWND h = kids[size_t(n - 1 - i)];
        if (IsZoomed(h))
            ShowWindow(h, SW_RESTORE);
        SetWindowPos(h, nullptr, i * step, i * step, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return n;
}

LRESULT tile(HWND client, WPARAM flags)
{
    std::vector<HWND> kids = arrangeable(client, (flags & MDITILE_SKIPDISABLED) != 0);
    RECT rc;
    GetClientRect(client, &rc);
    const int n = int(kids.size());
    for (int i = 0; i < n; ++i) {
        HWND h = kids[size_t(i)];
        if (IsZoomed(h))
            ShowWindow(h, SW_RESTORE);
        if (flags & MDITILE_HORIZONTAL) {
            int top = rc.bottom * i / n, bottom = rc.bottom * (i + 1) / n;
            SetWindowPos(h, nullptr, 0, top, rc.right, bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            int left = rc.right * i / n, right = rc.right * (i + 1) / n;
            SetWindowPos(h, nullptr, left, 0, right - left, rc.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    return n > 0;
}

LRESULT arrangeIcons(HWND client)
{
    RECT rc;
    GetClientRect(client, &rc);
    int i = 0;
    for (HWND h : zOrder(client))
        if (IsIconic(h) && shown(h)) {
            SetWindowPos(h, nullptr, i * 160, rc.bottom - 28, 160, 28, SWP_NOZORDER | SWP_NOACTIVATE);
            ++i;
        }
    return 0;
}

LRESULT CALLBACK MdiClientProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    MdiClient* c = reinterpret_cast<MdiClient*>(GetWindowLongPtrW(h, 0));
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
        auto* ccs = cs ? static_cast<const CLIENTCREATESTRUCT*>(cs->lpCreateParams) : nullptr;
        c = new MdiClient;
        if (ccs != nullptr) {
            c->windowMenu = static_cast<HMENU>(ccs->hWindowMenu);
            c->idFirstChild = ccs->idFirstChild;
        }
        SetWindowLongPtrW(h, 0, reinterpret_cast<LONG_PTR>(c));
        return 0;
    }
    case WM_NCDESTROY:
        SetWindowLongPtrW(h, 0, 0);
        delete c;
        return 0;
    }
    if (c == nullptr)
        return DefWindowProcW(h, msg, wp, lp);
    switch (msg) {
    case WM_MDICREATE:
        return reinterpret_cast<LRESULT>(create(h, *c, reinterpret_cast<const MDICREATESTRUCTW*>(lp)));
    case WM_MDIDESTROY:
        destroyChild(h, *c, reinterpret_cast<HWND>(wp));
        return 0;
    case WM_MDIACTIVATE: {
        HWND child = reinterpret_cast<HWND>(wp);
        if (std::find(c->children.begin(), c->children.end(), child) != c->children.end())
            activate(h, *c, child);
        return 0;
    }
    case WM_MDIGETACTIVE:
        if (lp != 0)
            *reinterpret_cast<BOOL*>(lp) = c->active != nullptr && IsZoomed(c->active);
        return reinterpret_cast<LRESULT>(c->active);
    case WM_MDINEXT: {
        HWND from = wp ? reinterpret_cast<HWND>(wp) : c->active;
        HWND next = nextChild(h, from, lp != 0);
        if (next == nullptr)
            return 0;
        activate(h, *c, next);
        // Moving forward sends the one left behind to the back.
        if (lp == 0 && from != nullptr)
            SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return 0;
    }
    case WM_MDIMAXIMIZE:
        if (HWND child = reinterpret_cast<HWND>(wp); IsChild(h, child))
            ShowWindow(child, SW_MAXIMIZE);
        return 0;
    case WM_MDIRESTORE:
        if (HWND child = reinterpret_cast<HWND>(wp); IsChild(h, child))
            ShowWindow(child, SW_RESTORE);
        return 0;
    case WM_MDICASCADE:
        return cascade(h, wp);
    case WM_MDITILE:
        return tile(h, wp);
    case WM_MDIICONARRANGE:
        return arrangeIcons(h);
    case WM_MDISETMENU: {
        HWND frame = GetParent(h);
        HMENU old = frame ? GetMenu(frame) : nullptr;
        HMENU windowMenu = reinterpret_cast<HMENU>(lp);
        if (windowMenu != nullptr && windowMenu != c->windowMenu) {
            // The list leaves the old window menu before it appears in the new one.
            std::vector<HWND> kids;
            kids.swap(c->children);
            refreshWindowMenu(*c);
            kids.swap(c->children);
            c->windowMenu = windowMenu;
            c->listed = false;
        }
        if (wp != 0 && frame != nullptr)
            SetMenu(frame, reinterpret_cast<HMENU>(wp));
        refreshWindowMenu(*c);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_MDIREFRESHMENU: {
        refreshWindowMenu(*c);
        HWND frame = GetParent(h);
        return reinterpret_cast<LRESULT>(frame ? GetMenu(frame) : nullptr);
    }
    case WM_SETFOCUS:
        if (c->active != nullptr && IsWindow(c->active))
            SetFocus(c->active);
        return 0;
    case WM_SIZE:
        for (HWND child : c->children)
            if (IsZoomed(child)) {
                const RECT r = qvuser::maximizedChildRect(child);
                SetWindowPos(child, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
            }
        return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
}

} // namespace

namespace qvuser {
void addSystemClasses(State& s)
{
    auto c = std::make_shared<WndClass>();
    c->name = u"MDICLIENT";
    c->atom = s.nextClassAtom++;
    c->wc.cbSize = sizeof(WNDCLASSEXW);
    c->wc.style = CS_GLOBALCLASS;
    c->wc.lpfnWndProc = &MdiClientProc;
    c->wc.cbWndExtra = int(sizeof(LONG_PTR));
    // The workspace behind the children.
    c->wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    s.classes.push_back(std::move(c));
    addScrollBarClass(s);
}
} // namespace qvuser

LRESULT DefFrameProcW(HWND hWnd, HWND hWndMDIClient, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    MdiClient* c = clientOf(hWndMDIClient);
    if (c != nullptr) {
        switch (uMsg) {
        case WM_COMMAND: {
            UINT id = LOWORD(wParam);
            if (lParam == 0 && id >= c->idFirstChild && id < c->idFirstChild + c->children.size()) {
                SendMessageW(hWndMDIClient, WM_MDIACTIVATE,
                             reinterpret_cast<WPARAM>(c->children[id - c->idFirstChild]), 0);
                return 0;
            }
            break;
        }
        case WM_SETFOCUS:
            SetFocus(hWndMDIClient);
            return 0;
        case WM_SIZE:
            MoveWindow(hWndMDIClient, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            return 0;
        }
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

LRESULT DefMDIChildProcW(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    HWND client = GetParent(hWnd);
    MdiClient* c = clientOf(client);
    if (c == nullptr)
        return DefWindowProcW(hWnd, uMsg, wParam, lParam);
    switch (uMsg) {
    case WM_CHILDACTIVATE:
        SendMessageW(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(hWnd), 0);
        return 0;
    case WM_SETFOCUS:
        if (c->active != hWnd)
            SendMessageW(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(hWnd), 0);
        return 0;
    case WM_CLOSE:
        SendMessageW(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(hWnd), 0);
        return 0;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProcW(hWnd, uMsg, wParam, lParam);
        refreshWindowMenu(*c);
        return r;
    }
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_MAXIMIZE:
            SendMessageW(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(hWnd), 0);
            return 0;
        case SC_RESTORE:
            SendMessageW(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(hWnd), 0);
            return 0;
        case SC_NEXTWINDOW:
            SendMessageW(client, WM_MDINEXT, reinterpret_cast<WPARAM>(hWnd), 0);
            return 0;
        case SC_PREVWINDOW:
            SendMessageW(client, WM_MDINEXT, reinterpret_cast<WPARAM>(hWnd), 1);
            return 0;
        case SC_CLOSE:
            SendMessageW(hWnd, WM_CLOSE, 0, 0);
            return 0;
        }
        break;
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

BOOL TranslateMDISysAccel(HWND hWndClient, LPMSG lpMsg)
{
    MdiClient* c = clientOf(hWndClient);
    if (c == nullptr || lpMsg == nullptr || c->active == nullptr)
        return FALSE;
    if (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)
        return FALSE;
    if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0)
        return FALSE;
    WPARAM command;
    if (lpMsg->wParam == VK_F4)
        command = SC_CLOSE;
    else if (lpMsg->wParam == VK_F6 || lpMsg->wParam == VK_TAB)
        command = GetKeyState(VK_SHIFT) < 0 ? SC_PREVWINDOW : SC_NEXTWINDOW;
    else
        return FALSE;
    SendMessageW(c->active, WM_SYSCOMMAND, command, 0);
    return TRUE;
}
