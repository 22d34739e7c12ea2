// The dialog manager's keys, tab order, default button and focus.
#include "platform/mfcui/internal/DialogManager.h"

#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/mfcui/internal/HeadlessModalLoop.h"
#include "platform/user/Display.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace qvmfc {

namespace {

std::mutex g_dialogsMutex;
std::unordered_set<HWND> g_dialogs;

DWORD styleOf(HWND h) { return DWORD(GetWindowLongW(h, GWL_STYLE)); }
DWORD exStyleOf(HWND h) { return DWORD(GetWindowLongW(h, GWL_EXSTYLE)); }

bool isContainer(HWND h) { return (exStyleOf(h) & WS_EX_CONTROLPARENT) != 0 || IsDialogWindow(h); }

// Shown and enabled, and so are the windows between it and the dialog.
bool usable(HWND hDlg, HWND h)
{
    if (!IsWindowVisible(h))
        return false;
    for (HWND w = h; w && w != hDlg; w = GetAncestor(w, GA_PARENT))
        if (!IsWindowEnabled(w))
            return false;
    return true;
}

// The dialog's controls in tab order: each child before the controls of a child holding
// controls, which stands for none itself.
void collect(HWND parent, std::vector<HWND>& out)
{
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (isContainer(c))
            collect(c, out);
        else
            out.push_back(c);
    }
}

std::vector<HWND> controlsOf(HWND hDlg)
{
    std::vector<HWND> all;
    collect(hDlg, all);
    return all;
}

LRESULT dialogCode(HWND h, const MSG* msg = nullptr)
{
    return h ? SendMessageW(h, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)) : 0;
}

bool isPushButton(HWND h) { return (dialogCode(h) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0; }
bool isRadio(HWND h) { return (dialogCode(h) & DLGC_RADIOBUTTON) != 0; }

bool isClass(HWND h, const char16_t* name)
{
    WCHAR cls[32] = {};
    GetClassNameW(h, cls, 32);
    return lstrcmpiW(cls, name) == 0;
}

// The window of a control by id: a direct child first, else any control of the dialog.
HWND controlById(HWND hDlg, int id)
{
    if (HWND h = GetDlgItem(hDlg, id))
        return h;
    for (HWND h : controlsOf(hDlg))
        if (GetDlgCtrlID(h) == id)
            return h;
    return nullptr;
}

// The first and one-past-last index of hCtl's group among its siblings.
std::vector<HWND> groupOf(HWND hCtl)
{
    std::vector<HWND> siblings;
    for (HWND c = GetWindow(GetAncestor(hCtl, GA_PARENT), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        siblings.push_back(c);
    const auto at = std::find(siblings.begin(), siblings.end(), hCtl);
    if (at == siblings.end())
        return {hCtl};
    auto first = at;
    while (first != siblings.begin() && !(styleOf(*first) & WS_GROUP))
        --first;
    auto last = at + 1;
    while (last != siblings.end() && !(styleOf(*last) & WS_GROUP))
        ++last;
    return std::vector<HWND>(first, last);
}

// A radio button stands for its group: Tab reaches the checked one.
HWND checkedOfGroup(HWND hDlg, HWND radio)
{
    for (HWND h : groupOf(radio))
        if (usable(hDlg, h) && isRadio(h) && SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED)
            return h;
    return radio;
}

// The character a control's text marks with '&' (not "&&"), 0 for none.
char16_t mnemonicOf(const std::u16string& text)
{
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == u'&') {
            if (text[i + 1] != u'&')
                return text[i + 1];
            ++i;
        }
    return 0;
}

bool sameLetter(char16_t a, char16_t b)
{
    const char16_t x[2] = {a, 0}, y[2] = {b, 0};
    return lstrcmpiW(x, y) == 0;
}

std::u16string textOf(HWND h)
{
    std::u16string t(size_t(GetWindowTextLengthW(h)) + 1, u'\0');
    t.resize(size_t(std::max(0, GetWindowTextW(h, t.data(), int(t.size())))));
    return t;
}

// A control whose mnemonic is c, searched from the one after the focus: a label hands over to
// the next control that is not one; a button is pressed, another control takes the focus. A
// mnemonic that more than one control has only moves the focus, each press to the next of them,
// so that a button is never pressed on the way to another control.
bool takeMnemonic(HWND hDlg, char16_t c)
{
    const std::vector<HWND> all = controlsOf(hDlg);
    if (all.empty())
        return false;
    const auto from = std::find(all.begin(), all.end(), GetFocus());
    const size_t start = from == all.end() ? 0 : size_t(from - all.begin()) + 1;
    for (size_t n = 0; n < all.size(); ++n) {
        const size_t i = (start + n) % all.size();
        HWND h = all[i];
        if (!IsWindowVisible(h))
            continue;
        const LRESULT code = dialogCode(h);
        if ((code & DLGC_STATIC) && isClass(h, u"Static") && (styleOf(h) & 0x80)) // SS_NOPREFIX
            continue;
        if (!sameLetter(mnemonicOf(textOf(h)), c))
            continue;
        if (code & DLGC_STATIC) {
            for (size_t k = 1; k < all.size(); ++k) {
                HWND next = all[(i + k) % all.size()];
                if (!usable(hDlg, next) || (dialogCode(next) & DLGC_STATIC))
                    continue;
                DialogSetFocus(isRadio(next) ? checkedOfGroup(hDlg, next) : next);
                return true;
            }
            return true;
        }
        if (!usable(hDlg, h))
            continue;
        const bool shared = std::any_of(all.begin(), all.end(), [&](HWND other) {
            return other != h && IsWindowVisible(other) && sameLetter(mnemonicOf(textOf(other)), c) &&
                   ((dialogCode(other) & DLGC_STATIC) || usable(hDlg, other)) &&
                   !(isClass(other, u"Static") && (styleOf(other) & 0x80));
        });
        DialogSetFocus(h);
        if (!shared && (code & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON)))
            SendMessageW(h, BM_CLICK, 0, 0);
        return true;
    }
    return false;
}

void pressDefault(HWND hDlg, HWND focus)
{
    HWND button = focus && IsChild(hDlg, focus) && isPushButton(focus) ? focus : nullptr;
    int id = button ? GetDlgCtrlID(button) : IDOK;
    if (!button) {
        const LRESULT def = SendMessageW(hDlg, DM_GETDEFID, 0, 0);
        if (HIWORD(def) == DC_HASDEFID)
            id = LOWORD(def);
        button = controlById(hDlg, id);
    }
    if (button && isPushButton(button)) {
        if (usable(hDlg, button))
            SendMessageW(button, BM_CLICK, 0, 0);
        return;
    }
    if (button && !usable(hDlg, button))
        return;
    SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void pressCancel(HWND hDlg)
{
    HWND cancel = controlById(hDlg, IDCANCEL);
    if (cancel && !usable(hDlg, cancel))
        return;
    SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
}

} // namespace

void RegisterDialogWindow(HWND hDlg)
{
    if (!hDlg)
        return;
    std::lock_guard lock(g_dialogsMutex);
    g_dialogs.insert(hDlg);
}

void UnregisterDialogWindow(HWND hDlg)
{
    std::lock_guard lock(g_dialogsMutex);
    g_dialogs.erase(hDlg);
}

BOOL IsDialogWindow(HWND h)
{
    std::lock_guard lock(g_dialogsMutex);
    return h && g_dialogs.count(h) != 0;
}

HWND DialogOfControl(HWND h)
{
    HWND dialog = nullptr;
    for (HWND w = h; w; w = GetAncestor(w, GA_PARENT)) {
        if (IsDialogWindow(w))
            dialog = w;
        else if (dialog && !(exStyleOf(w) & WS_EX_CONTROLPARENT))
            break;
        if (!(styleOf(w) & WS_CHILD))
            break;
    }
    return dialog;
}

HWND NextDialogTabItem(HWND hDlg, HWND hCtl, bool previous)
{
    const std::vector<HWND> all = controlsOf(hDlg);
    std::vector<HWND> stops;
    for (HWND h : all)
        if ((styleOf(h) & WS_TABSTOP) && usable(hDlg, h))
            stops.push_back(h);
    if (stops.empty())
        return nullptr;
    // A control that is no stop itself still has a place in the order.
    const auto at = std::find(all.begin(), all.end(), hCtl);
    if (at == all.end())
        return previous ? stops.back() : stops.front();
    const size_t pos = size_t(at - all.begin());
    auto indexOf = [&](HWND h) { return size_t(std::find(all.begin(), all.end(), h) - all.begin()); };
    if (previous) {
        for (auto it = stops.rbegin(); it != stops.rend(); ++it)
            if (indexOf(*it) < pos)
                return *it;
        return stops.back();
    }
    for (HWND h : stops)
        if (indexOf(h) > pos)
            return h;
    return stops.front();
}

HWND NextDialogGroupItem(HWND hDlg, HWND hCtl, bool previous)
{
    std::vector<HWND> group = groupOf(hCtl);
    if (previous)
        std::reverse(group.begin(), group.end());
    const auto at = std::find(group.begin(), group.end(), hCtl);
    if (at == group.end())
        return hCtl;
    const bool radios = isRadio(hCtl);
    const size_t pos = size_t(at - group.begin());
    for (size_t n = 1; n < group.size(); ++n) {
        HWND h = group[(pos + n) % group.size()];
        if (!usable(hDlg, h) || isContainer(h))
            continue;
        const LRESULT code = dialogCode(h);
        if ((code & DLGC_STATIC) || (radios && !(code & DLGC_RADIOBUTTON)))
            continue;
        return h;
    }
    return hCtl;
}

HWND FirstDialogFocus(HWND hDlg)
{
    HWND first = NextDialogTabItem(hDlg, nullptr, false);
    // The tabs are one Shift+Tab away; the dialog opens on the page, where the work is.
    if (first && isClass(first, kSheetTabsClass))
        if (HWND next = NextDialogTabItem(hDlg, first, false))
            first = next;
    if (first && isRadio(first))
        first = checkedOfGroup(hDlg, first);
    return first;
}

void DialogSetFocus(HWND hCtl)
{
    if (!hCtl)
        return;
    SetFocus(hCtl);
    if (GetFocus() == hCtl && (dialogCode(hCtl) & DLGC_HASSETSEL))
        SendMessageW(hCtl, EM_SETSEL, 0, -1);
}

void DialogShowDefault(HWND hDlg, HWND hButton)
{
    if (!hDlg)
        return;
    HWND shown = hButton;
    if (!shown) {
        const LRESULT def = SendMessageW(hDlg, DM_GETDEFID, 0, 0);
        if (HIWORD(def) == DC_HASDEFID)
            shown = controlById(hDlg, LOWORD(def));
    }
    for (HWND h : controlsOf(hDlg)) {
        const LRESULT code = dialogCode(h);
        if ((code & DLGC_DEFPUSHBUTTON) && h != shown)
            SendMessageW(h, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        else if ((code & DLGC_UNDEFPUSHBUTTON) && h == shown)
            SendMessageW(h, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    }
}

BOOL DialogMessage(HWND hDlg, const MSG& msg, bool enterEscape)
{
    if (!hDlg || (msg.hwnd != hDlg && !IsChild(hDlg, msg.hwnd)))
        return FALSE;
    const bool keyDown = msg.message == WM_KEYDOWN;
    if (!keyDown && msg.message != WM_CHAR && msg.message != WM_SYSCHAR)
        return FALSE;
    HWND focus = GetFocus();
    if (focus && focus != hDlg && !IsChild(hDlg, focus))
        focus = nullptr;
    // Alt+letter is the dialog's whatever the focus wants: a multi-line edit asks for all its
    // keys, and its dialog's mnemonics still work.
    if (msg.message == WM_SYSCHAR)
        return msg.wParam > u' ' && takeMnemonic(hDlg, char16_t(msg.wParam));
    const LRESULT wants = dialogCode(focus, &msg);
    if (wants & DLGC_WANTMESSAGE)
        return FALSE;
    if (msg.message == WM_CHAR) {
        // A letter where the focus takes no characters is a mnemonic.
        if ((wants & DLGC_WANTCHARS) || msg.wParam <= u' ' || GetKeyState(VK_CONTROL) < 0)
            return FALSE;
        return takeMnemonic(hDlg, char16_t(msg.wParam));
    }
    switch (UINT(msg.wParam)) {
    case VK_TAB: {
        if (wants & DLGC_WANTTAB)
            return FALSE;
        if (GetKeyState(VK_CONTROL) < 0)
            return FALSE; // the sheet's own key: the next page
        // Tab leaves a radio group: the group's own stop (its first button) is passed.
        const bool back = GetKeyState(VK_SHIFT) < 0;
        const std::vector<HWND> own = focus && isRadio(focus) ? groupOf(focus) : std::vector<HWND>{};
        HWND next = NextDialogTabItem(hDlg, focus, back);
        for (size_t n = 0; next && next != focus && n < own.size() && isRadio(next) &&
                           std::find(own.begin(), own.end(), next) != own.end();
             ++n)
            next = NextDialogTabItem(hDlg, next, back);
        if (next && isRadio(next))
            next = checkedOfGroup(hDlg, next);
        DialogSetFocus(next);
        return TRUE;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        if ((wants & DLGC_WANTARROWS) || !focus)
            return FALSE;
        const bool back = msg.wParam == VK_LEFT || msg.wParam == VK_UP;
        HWND next = NextDialogGroupItem(hDlg, focus, back);
        if (next && next != focus) {
            DialogSetFocus(next);
            if (isRadio(next))
                SendMessageW(next, BM_CLICK, 0, 0);
        }
        return TRUE;
    }
    case VK_RETURN:
        if (!enterEscape)
            return FALSE;
        // A multi-line edit that takes Enter keeps it even where it does not say so.
        if (focus && isClass(focus, u"Edit") && (styleOf(focus) & (ES_MULTILINE | ES_WANTRETURN)) == (ES_MULTILINE | ES_WANTRETURN))
            return FALSE;
        pressDefault(hDlg, focus);
        return TRUE;
    case VK_ESCAPE:
        if (!enterEscape)
            return FALSE;
        pressCancel(hDlg);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL DefDialogMessage(HWND hDlg, DialogManagerState& state, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto keep = [&](HWND h) {
        if (h && h != hDlg && IsChild(hDlg, h))
            state.focus = h;
    };
    switch (msg) {
    case DM_GETDEFID:
        *result = MAKELRESULT(WORD(state.defId), DC_HASDEFID);
        return TRUE;
    case DM_SETDEFID: {
        state.defId = int(wParam);
        HWND focus = GetFocus();
        DialogShowDefault(hDlg, focus && IsChild(hDlg, focus) && isPushButton(focus) ? focus : nullptr);
        *result = TRUE;
        return TRUE;
    }
    case WM_NEXTDLGCTL: {
        HWND target = lParam ? reinterpret_cast<HWND>(wParam) : NextDialogTabItem(hDlg, GetFocus(), wParam != 0);
        if (target && (target == hDlg || IsChild(hDlg, target)))
            DialogSetFocus(target);
        *result = 0;
        return TRUE;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            keep(GetFocus());
            return FALSE;
        }
        if (HIWORD(wParam)) // minimized
            return FALSE;
        [[fallthrough]];
    case WM_SETFOCUS: {
        // The control that had the focus gets it back; else the first that takes Tab.
        HWND to = state.focus && IsWindow(state.focus) && IsChild(hDlg, state.focus) && usable(hDlg, state.focus)
                      ? state.focus
                      : nullptr;
        if (!to) {
            to = FirstDialogFocus(hDlg);
            if (!to)
                return FALSE; // nothing to give it to: the dialog keeps it
            DialogSetFocus(to);
        } else {
            SetFocus(to);
        }
        *result = 0;
        return TRUE;
    }
    case WM_DESTROY:
        state.focus = nullptr;
        return FALSE;
    }
    return FALSE;
}

void DialogInitialFocus(HWND hDlg, DialogManagerState& state, BOOL setFocus)
{
    HWND focus = GetFocus();
    if (!setFocus) {
        // The dialog chose its focus itself.
        if (focus && IsChild(hDlg, focus))
            state.focus = focus;
        return;
    }
    HWND first = FirstDialogFocus(hDlg);
    state.focus = first;
    if (first && !(styleOf(hDlg) & WS_CHILD))
        DialogSetFocus(first);
}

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

} // namespace qvmfc
