// Focus, capture, key state, cursors, and the test driver's input.
#include "platform/user/WinUser.h"

#include "platform/user/Imm.h"
#include "platform/user/TestInput.h"
#include "platform/user/internal/UserState.h"
#include "platform/win/LastError.h"
#include "platform/win/WinError.h"
#include "platform/win/Thread.h"

#include <algorithm>
#include <cstdlib>

using namespace qvuser;

namespace {

struct ClickMemory {
    HWND h = nullptr;
    UINT msg = 0;
    ULONGLONG time = 0;
    POINT pt{};
};

ClickMemory& lastClick()
{
    static ClickMemory c;
    return c;
}

constexpr UINT kDoubleClickMs = 500;

} // namespace

HWND SetFocus(HWND h)
{
    HWND old;
    {
        std::lock_guard g(state().mu);
        Window* w = h ? win(h) : nullptr;
        if (h && (!w || (w->style & WS_DISABLED))) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        old = state().focus;
        if (old == h)
            return old;
        state().focus = h;
    }
    if (old && IsWindow(old)) {
        ImeFocusChanging(old, false);
        sendMessage(old, WM_KILLFOCUS, (WPARAM)h, 0);
    }
    if (h && IsWindow(h)) {
        std::lock_guard g(state().mu);
        if (state().focus != h)
            return old; // WM_KILLFOCUS moved it elsewhere
    }
    if (h) {
        ImeFocusChanging(h, true);
        sendMessage(h, WM_SETFOCUS, (WPARAM)old, 0);
    }
    return old;
}

HWND GetFocus()
{
    std::lock_guard g(state().mu);
    Window* w = win(state().focus);
    return w && w->thread == GetCurrentThreadId() ? w->h : nullptr;
}

HWND SetCapture(HWND h)
{
    HWND old;
    {
        std::lock_guard g(state().mu);
        if (h && !win(h))
            return nullptr;
        old = state().capture;
        state().capture = h;
    }
    if (old != h)
        displayCapture(h);
    if (old && old != h)
        sendMessage(old, WM_CAPTURECHANGED, 0, (LPARAM)h);
    return old;
}

HWND GetCapture()
{
    std::lock_guard g(state().mu);
    return state().capture;
}

BOOL ReleaseCapture()
{
    HWND old;
    {
        std::lock_guard g(state().mu);
        old = state().capture;
        state().capture = nullptr;
    }
    if (old) {
        displayCapture(nullptr);
        sendMessage(old, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

SHORT GetKeyState(int vk)
{
    if (vk < 0 || vk > 255)
        return 0;
    std::lock_guard g(state().mu);
    BYTE k = state().syncKeys[vk];
    return (SHORT)(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

SHORT GetAsyncKeyState(int vk)
{
    if (vk < 0 || vk > 255)
        return 0;
    std::lock_guard g(state().mu);
    return (state().keys[vk] & 0x80) ? (SHORT)0x8000 : 0;
}

BOOL GetKeyboardState(BYTE* out)
{
    if (!out)
        return FALSE;
    std::lock_guard g(state().mu);
    std::copy_n(state().syncKeys, 256, out);
    return TRUE;
}

BOOL GetCursorPos(LPPOINT p)
{
    if (!p)
        return FALSE;
    std::lock_guard g(state().mu);
    *p = state().cursorPos;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    std::lock_guard g(state().mu);
    state().cursorPos = POINT{x, y};
    return TRUE;
}

HCURSOR LoadCursorW(HINSTANCE inst, LPCWSTR name)
{
    // Cursors carry no pixels: the handle encodes the id (system cursors have no module).
    if (!IS_INTRESOURCE(name)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    WORD id = (WORD)(ULONG_PTR)name;
    if (!inst && (id < 32512 || id > 32651)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return (HCURSOR)(ULONG_PTR)(0x20000u | id);
}

HCURSOR SetCursor(HCURSOR c)
{
    HCURSOR old;
    {
        std::lock_guard g(state().mu);
        old = state().cursor;
        state().cursor = c;
    }
    if (c)
        displayCursor(c);
    return old;
}

HCURSOR GetCursor()
{
    std::lock_guard g(state().mu);
    return state().cursor;
}

int ShowCursor(BOOL show)
{
    static int count = 0;
    std::lock_guard g(state().mu);
    count += show ? 1 : -1;
    return count;
}

UINT GetDoubleClickTime() { return kDoubleClickMs; }

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT e)
{
    // Headless: the pointer leaves only when the test driver moves it elsewhere, which posts
    // WM_MOUSELEAVE to the tracked window (see TestInputMouse).
    return e && IsWindow(e->hwndTrack);
}

// ---- test driver ----

namespace {

void postTo(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (h)
        PostMessageW(h, msg, wp, lp);
}

HWND keyTarget()
{
    std::lock_guard g(state().mu);
    State& s = state();
    return s.focus ? s.focus : s.active;
}

WPARAM mouseKeys()
{
    std::lock_guard g(state().mu);
    const BYTE* k = state().keys;
    WPARAM m = 0;
    if (k[VK_LBUTTON] & 0x80)
        m |= MK_LBUTTON;
    if (k[VK_RBUTTON] & 0x80)
        m |= MK_RBUTTON;
    if (k[VK_MBUTTON] & 0x80)
        m |= MK_MBUTTON;
    if (k[VK_SHIFT] & 0x80)
        m |= MK_SHIFT;
    if (k[VK_CONTROL] & 0x80)
        m |= MK_CONTROL;
    return m;
}

void setKey(UINT vk, bool down) { setKeyLocked(state().keys, vk, down); }

HWND lastMouseWindow = nullptr;

} // namespace

void qvuser::mouseLeft()
{
    HWND left;
    {
        std::lock_guard g(state().mu);
        left = lastMouseWindow && win(lastMouseWindow) ? lastMouseWindow : nullptr;
        lastMouseWindow = nullptr;
    }
    postTo(left, WM_MOUSELEAVE, 0, 0);
}

LPARAM qvuser::keyInput(UINT vk, bool down, UINT scan, bool extended, HWND* target)
{
    bool alt;
    LPARAM lp;
    {
        std::lock_guard g(state().mu);
        bool wasDown = (state().keys[vk & 0xFF] & 0x80) != 0;
        setKey(vk, down != FALSE);
        if (vk == VK_LSHIFT || vk == VK_RSHIFT)
            setKey(VK_SHIFT, down != FALSE);
        if (vk == VK_LCONTROL || vk == VK_RCONTROL)
            setKey(VK_CONTROL, down != FALSE);
        if (vk == VK_LMENU || vk == VK_RMENU)
            setKey(VK_MENU, down != FALSE);
        alt = (state().keys[VK_MENU] & 0x80) != 0;
        lp = 1 | (LPARAM)((scan & 0xFF) << 16) | (extended ? (1 << 24) : 0) | (wasDown ? (1 << 30) : 0) |
             (down ? 0 : (LPARAM)(0xC0000000u)) | (alt ? (1 << 29) : 0);
    }
    UINT msg = (alt || vk == VK_MENU || vk == VK_F10) ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP)
                                                       : (down ? WM_KEYDOWN : WM_KEYUP);
    HWND to = keyTarget();
    postTo(to, msg, vk, lp);
    if (target)
        *target = to;
    return lp;
}

void TestInputKey(UINT vk, BOOL down) { keyInput(vk, down != FALSE, 0, false, nullptr); }

void keybd_event(BYTE bVk, BYTE, DWORD dwFlags, ULONG_PTR)
{
    TestInputKey(bVk, (dwFlags & KEYEVENTF_KEYUP) ? FALSE : TRUE);
}

void TestInputKeyPress(UINT vk)
{
    TestInputKey(vk, TRUE);
    TestInputKey(vk, FALSE);
}

void TestInputText(std::u16string_view text)
{
    HWND h = keyTarget();
    for (char16_t c : text)
        postTo(h, WM_CHAR, c, 1);
}

BOOL TestInputMouse(UINT msg, POINT screen, int wheel) { return mouseInput(nullptr, msg, screen, wheel); }

BOOL qvuser::mouseInput(HWND top, UINT msg, POINT screen, int wheel)
{
    HWND target = GetCapture();
    if (!target) {
        target = top ? windowFromPointIn(top, screen) : WindowFromPoint(screen);
        // A window a modal dialog disabled takes no pointer input, nor do its children.
        if (target && !IsWindowEnabled(GetAncestor(target, GA_ROOT)))
            target = nullptr;
    }
    HWND left = nullptr;
    {
        std::lock_guard g(state().mu);
        State& s = state();
        s.cursorPos = screen;
        switch (msg) {
        case WM_LBUTTONDOWN: setKey(VK_LBUTTON, true); break;
        case WM_LBUTTONUP: setKey(VK_LBUTTON, false); break;
        case WM_RBUTTONDOWN: setKey(VK_RBUTTON, true); break;
        case WM_RBUTTONUP: setKey(VK_RBUTTON, false); break;
        case WM_MBUTTONDOWN: setKey(VK_MBUTTON, true); break;
        case WM_MBUTTONUP: setKey(VK_MBUTTON, false); break;
        }
        if (lastMouseWindow && lastMouseWindow != target && win(lastMouseWindow))
            left = lastMouseWindow;
        lastMouseWindow = target;
    }
    if (left)
        postTo(left, WM_MOUSELEAVE, 0, 0);
    if (!target)
        return FALSE;
    if (msg == WM_MOUSEWHEEL || msg == WM_MOUSEHWHEEL) {
        // Wheel messages go to the focus window with screen coordinates.
        HWND f = keyTarget();
        postTo(f ? f : target, msg, MAKEWPARAM(mouseKeys(), (WORD)(SHORT)wheel),
               MAKELPARAM((WORD)screen.x, (WORD)screen.y));
        return TRUE;
    }
    const bool mine = GetWindowThreadProcessId(target, nullptr) == GetCurrentThreadId();
    // Where in the window the pointer is: its frame (a scroll bar, a border) takes the non-client
    // messages; the capture takes every message as its client's.
    int hit = HTCLIENT;
    if (mine && !GetCapture())
        hit = int(sendMessage(target, WM_NCHITTEST, 0, MAKELPARAM((WORD)(SHORT)screen.x, (WORD)(SHORT)screen.y)));
    const bool frame = hit != HTCLIENT && hit != HTNOWHERE && hit != HTTRANSPARENT && hit != HTERROR;
    const UINT cursorHit = frame ? UINT(hit) : UINT(HTCLIENT);
    bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN;
    if (down) {
        if (mine) {
            HWND top = GetAncestor(target, GA_ROOT);
            sendMessage(target, WM_MOUSEACTIVATE, (WPARAM)top, MAKELPARAM(cursorHit, msg));
        }
        ClickMemory& c = lastClick();
        ULONGLONG now = UserTickCount();
        // The frame takes double clicks whatever its class says.
        bool dbl = c.h == target && c.msg == msg && now - c.time <= kDoubleClickMs &&
                   std::abs(c.pt.x - screen.x) <= 2 && std::abs(c.pt.y - screen.y) <= 2 &&
                   (frame || (GetClassLongPtrW(target, GCL_STYLE) & CS_DBLCLKS));
        if (dbl) {
            msg += 2; // WM_xBUTTONDOWN + 2 == WM_xBUTTONDBLCLK
            c = ClickMemory{};
        } else {
            c = ClickMemory{target, msg, now, screen};
        }
    }
    if (mine)
        sendMessage(target, WM_SETCURSOR, (WPARAM)target, MAKELPARAM(cursorHit, msg));
    if (frame) {
        // WM_NCMOUSEMOVE .. WM_NCMBUTTONDBLCLK lie as WM_MOUSEMOVE .. WM_MBUTTONDBLCLK do.
        postTo(target, msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE, WPARAM(hit),
               MAKELPARAM((WORD)(SHORT)screen.x, (WORD)(SHORT)screen.y));
        return TRUE;
    }
    POINT p = screen;
    ScreenToClient(target, &p);
    postTo(target, msg, mouseKeys(), MAKELPARAM((WORD)(SHORT)p.x, (WORD)(SHORT)p.y));
    return TRUE;
}

BOOL TestInputMouseAt(HWND h, UINT msg, int x, int y, int wheel)
{
    POINT p{x, y};
    if (!ClientToScreen(h, &p))
        return FALSE;
    return TestInputMouse(msg, p, wheel);
}

void TestInputResetForTesting()
{
    std::lock_guard g(state().mu);
    std::fill_n(state().keys, 256, 0);
    std::fill_n(state().syncKeys, 256, 0);
    lastClick() = ClickMemory{};
    lastMouseWindow = nullptr;
}

int TestPumpMessages(int max)
{
    int n = 0;
    MSG m;
    while (n < max && PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) {
        if (m.message == WM_QUIT)
            break;
        PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);
        TranslateMessage(&m);
        DispatchMessageW(&m);
        ++n;
    }
    return n;
}
