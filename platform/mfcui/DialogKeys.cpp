// The keys a dialog takes for itself while a user answers it on a display.
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/mfcui/internal/HeadlessModalLoop.h"
#include "platform/user/Display.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <vector>

namespace {

bool isClass(HWND h, const char16_t* name)
{
    WCHAR cls[32] = {};
    GetClassNameW(h, cls, 32);
    return lstrcmpiW(cls, name) == 0;
}

bool usable(HWND h)
{
    return IsWindowVisible(h) && IsWindowEnabled(h);
}

// The dialog's controls in tab order (each child before its own children), shown and enabled.
std::vector<HWND> controls(HWND root)
{
    std::vector<HWND> all;
    EnumChildWindows(
        root,
        [](HWND h, LPARAM lp) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    std::erase_if(all, [](HWND h) { return !usable(h); });
    return all;
}

DWORD buttonType(HWND h) { return DWORD(GetWindowLongW(h, GWL_STYLE)) & BS_TYPEMASK; }

bool isPushButton(HWND h)
{
    return isClass(h, u"Button") && (buttonType(h) == BS_PUSHBUTTON || buttonType(h) == BS_DEFPUSHBUTTON);
}

void press(HWND root, int id, HWND button)
{
    SendMessageW(GetParent(button) ? GetParent(button) : root, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

} // namespace

namespace qvmfc {

void PlaceDialogForDisplay(HWND root)
{
    RECT area{}, me{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    GetWindowRect(root, &me);
    RECT over = area;
    if (HWND owner = GetWindow(root, GW_OWNER))
        GetWindowRect(owner, &over);
    const int w = me.right - me.left, h = me.bottom - me.top;
    const int x = std::clamp<int>((over.left + over.right - w) / 2, area.left, std::max<int>(area.left, area.right - w));
    const int y = std::clamp<int>((over.top + over.bottom - h) / 2, area.top, std::max<int>(area.top, area.bottom - h));
    SetWindowPos(root, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL DialogKeyForDisplay(HWND root, const MSG& msg)
{
    if (msg.message != WM_KEYDOWN || !root || (msg.hwnd != root && !IsChild(root, msg.hwnd)))
        return FALSE;
    const UINT key = UINT(msg.wParam);
    if (key != VK_ESCAPE && key != VK_RETURN && key != VK_TAB)
        return FALSE;
    HWND focus = GetFocus();
    const LRESULT wants = focus ? SendMessageW(focus, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg)) : 0;
    if (wants & DLGC_WANTALLKEYS)
        return FALSE;
    const std::vector<HWND> all = controls(root);
    switch (key) {
    case VK_ESCAPE: {
        HWND cancel = nullptr;
        for (HWND h : all)
            if (GetDlgCtrlID(h) == IDCANCEL && isClass(h, u"Button"))
                cancel = h;
        if (cancel)
            press(root, IDCANCEL, cancel);
        else
            SendMessageW(root, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return TRUE;
    }
    case VK_RETURN: {
        if (focus && isClass(focus, u"Edit") &&
            (GetWindowLongW(focus, GWL_STYLE) & (ES_MULTILINE | ES_WANTRETURN)) == (ES_MULTILINE | ES_WANTRETURN))
            return FALSE;
        if (focus && IsChild(root, focus) && isPushButton(focus)) {
            SendMessageW(focus, BM_CLICK, 0, 0);
            return TRUE;
        }
        HWND def = nullptr;
        for (HWND h : all)
            if (isClass(h, u"Button") && buttonType(h) == BS_DEFPUSHBUTTON) {
                def = h;
                break;
            }
        if (def)
            SendMessageW(def, BM_CLICK, 0, 0);
        else
            SendMessageW(root, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return TRUE;
    }
    case VK_TAB: {
        if (wants & DLGC_WANTTAB)
            return FALSE;
        std::vector<HWND> stops;
        for (HWND h : all)
            if (GetWindowLongW(h, GWL_STYLE) & WS_TABSTOP)
                stops.push_back(h);
        if (stops.empty())
            return TRUE;
        const bool back = GetKeyState(VK_SHIFT) < 0;
        auto at = std::find(stops.begin(), stops.end(), focus);
        size_t i = at == stops.end() ? (back ? stops.size() - 1 : 0)
                   : back             ? (size_t(at - stops.begin()) + stops.size() - 1) % stops.size()
                                      : (size_t(at - stops.begin()) + 1) % stops.size();
        SetFocus(stops[i]);
        if (isClass(stops[i], u"Edit"))
            SendMessageW(stops[i], EM_SETSEL, 0, -1);
        return TRUE;
    }
    }
    return FALSE;
}

} // namespace qvmfc
