#include "platform/mfcui/DialogControls.h"

#include "platform/win/WString.h"

#include <mutex>
#include <string>
#include <vector>

namespace {

enum class Kind { Button, Edit, Static, ListBox, ComboBox };

struct ControlState {
    Kind kind;
    int check = BST_UNCHECKED;
    std::vector<std::u16string> items;
    int cursel = -1;
};

struct ClassInfo {
    const char16_t* name;
    Kind kind;
};
constexpr ClassInfo kClasses[] = {
    {u"Button", Kind::Button}, {u"Edit", Kind::Edit}, {u"Static", Kind::Static},
    {u"ListBox", Kind::ListBox}, {u"ComboBox", Kind::ComboBox},
};

LRESULT CALLBACK ControlProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

ControlState* stateOf(HWND hWnd)
{
    if (!IsWindow(hWnd) || GetWindowLongPtrW(hWnd, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&ControlProc))
        return nullptr;
    return reinterpret_cast<ControlState*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
}

bool isRadio(HWND hWnd)
{
    DWORD type = DWORD(GetWindowLongW(hWnd, GWL_STYLE)) & BS_TYPEMASK;
    ControlState* s = stateOf(hWnd);
    return s && s->kind == Kind::Button && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
}

// Clears the other radio buttons of hWnd's group (WS_GROUP starts a group).
void clearGroupOthers(HWND hWnd)
{
    HWND parent = GetParent(hWnd);
    HWND first = nullptr;
    for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (!first || (GetWindowLongW(h, GWL_STYLE) & WS_GROUP))
            first = h;
        if (h == hWnd)
            break;
    }
    for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (h != first && (GetWindowLongW(h, GWL_STYLE) & WS_GROUP))
            break;
        if (h != hWnd && isRadio(h))
            stateOf(h)->check = BST_UNCHECKED;
    }
}

void selectItem(HWND hWnd, ControlState& s, int index)
{
    s.cursel = index >= 0 && index < int(s.items.size()) ? index : -1;
    if (s.kind == Kind::ComboBox)
        SetWindowTextW(hWnd, s.cursel >= 0 ? s.items[size_t(s.cursel)].c_str() : u"");
}

LRESULT listMessage(HWND hWnd, ControlState& s, UINT msg, WPARAM wParam, LPARAM lParam, bool combo)
{
    const LRESULT err = combo ? CB_ERR : LB_ERR;
    auto text = [&]() { return std::u16string_view(lParam ? reinterpret_cast<LPCWSTR>(lParam) : u""); };
    auto index = [&]() -> int { return int(wParam); };
    enum { Add, Reset, SetSel, GetSel, GetText, GetTextLen, Count, Find, Other } op = Other;
    if (combo) {
        op = msg == CB_ADDSTRING ? Add : msg == CB_RESETCONTENT ? Reset : msg == CB_SETCURSEL ? SetSel
           : msg == CB_GETCURSEL ? GetSel : msg == CB_GETLBTEXT ? GetText : msg == CB_GETLBTEXTLEN ? GetTextLen
           : msg == CB_GETCOUNT ? Count : msg == CB_FINDSTRINGEXACT ? Find : Other;
    } else {
        op = msg == LB_ADDSTRING ? Add : msg == LB_RESETCONTENT ? Reset : msg == LB_SETCURSEL ? SetSel
           : msg == LB_GETCURSEL ? GetSel : msg == LB_GETTEXT ? GetText : msg == LB_GETTEXTLEN ? GetTextLen
           : msg == LB_GETCOUNT ? Count : msg == LB_FINDSTRINGEXACT ? Find : Other;
    }
    switch (op) {
    case Add:
        s.items.emplace_back(text());
        return LRESULT(s.items.size() - 1);
    case Reset:
        s.items.clear();
        selectItem(hWnd, s, -1);
        return 0;
    case SetSel:
        if (index() < -1 || index() >= int(s.items.size()))
            return (selectItem(hWnd, s, -1), err);
        selectItem(hWnd, s, index());
        return s.cursel;
    case GetSel:
        return s.cursel >= 0 ? s.cursel : err;
    case GetText:
        if (index() < 0 || index() >= int(s.items.size()) || lParam == 0)
            return err;
        {
            const std::u16string& item = s.items[size_t(index())];
            auto* out = reinterpret_cast<LPWSTR>(lParam);
            item.copy(out, item.size());
            out[item.size()] = 0;
            return LRESULT(item.size());
        }
    case GetTextLen:
        return index() >= 0 && index() < int(s.items.size()) ? LRESULT(s.items[size_t(index())].size()) : err;
    case Count:
        return LRESULT(s.items.size());
    case Find: {
        int start = index() < 0 ? 0 : index() + 1;
        int n = int(s.items.size());
        for (int k = 0; k < n; ++k) {
            int i = (start + k) % n;
            if (lstrcmpiW(s.items[size_t(i)].c_str(), std::u16string(text()).c_str()) == 0)
                return i;
        }
        return err;
    }
    case Other:
        break;
    }
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

LRESULT CALLBACK ControlProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        WCHAR cls[32] = {};
        GetClassNameW(hWnd, cls, 32);
        Kind kind = Kind::Static;
        for (const ClassInfo& c : kClasses)
            if (lstrcmpiW(cls, c.name) == 0)
                kind = c.kind;
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new ControlState{kind, BST_UNCHECKED, {}, -1}));
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    }
    ControlState* s = stateOf(hWnd);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        delete s;
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    }
    if (!s)
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    if (s->kind == Kind::Button) {
        DWORD type = DWORD(GetWindowLongW(hWnd, GWL_STYLE)) & BS_TYPEMASK;
        switch (msg) {
        case BM_GETCHECK:
            return s->check;
        case BM_SETCHECK:
            s->check = int(wParam) & 3;
            if (s->check == BST_CHECKED && isRadio(hWnd))
                clearGroupOthers(hWnd);
            return 0;
        case BM_CLICK:
            if (type == BS_AUTOCHECKBOX)
                s->check = s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
            else if (type == BS_AUTORADIOBUTTON)
                SendMessageW(hWnd, BM_SETCHECK, BST_CHECKED, 0);
            SendMessageW(GetParent(hWnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hWnd), BN_CLICKED),
                         reinterpret_cast<LPARAM>(hWnd));
            return 0;
        default:
            break;
        }
    } else if (s->kind == Kind::ListBox || s->kind == Kind::ComboBox) {
        return listMessage(hWnd, *s, msg, wParam, lParam, s->kind == Kind::ComboBox);
    }
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

bool parseIndex(std::u16string_view v, int* out)
{
    if (v.empty() || v.size() > 9)
        return false;
    int n = 0;
    for (char16_t c : v) {
        if (c < u'0' || c > u'9')
            return false;
        n = n * 10 + (c - u'0');
    }
    *out = n;
    return true;
}

} // namespace

BOOL AfxRegisterControlClasses()
{
    static BOOL ok = [] {
        for (const ClassInfo& c : kClasses) {
            WNDCLASSW wc = {};
            wc.lpfnWndProc = &ControlProc;
            wc.lpszClassName = c.name;
            if (!RegisterClassW(&wc))
                return FALSE;
        }
        return TRUE;
    }();
    return ok;
}

BOOL AfxSetControlValueForTesting(HWND hWnd, std::u16string_view value)
{
    ControlState* s = stateOf(hWnd);
    if (!s)
        return FALSE;
    std::u16string text(value);
    switch (s->kind) {
    case Kind::Edit:
    case Kind::Static:
        return SetWindowTextW(hWnd, text.c_str());
    case Kind::Button:
        if (value != u"0" && value != u"1")
            return FALSE;
        SendMessageW(hWnd, BM_SETCHECK, value == u"1" ? BST_CHECKED : BST_UNCHECKED, 0);
        return TRUE;
    case Kind::ListBox:
    case Kind::ComboBox: {
        bool combo = s->kind == Kind::ComboBox;
        LRESULT i = SendMessageW(hWnd, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT, WPARAM(-1),
                                 reinterpret_cast<LPARAM>(text.c_str()));
        int index = int(i);
        if (i < 0 && !parseIndex(value, &index))
            return FALSE;
        if (index >= int(s->items.size()))
            return FALSE;
        SendMessageW(hWnd, combo ? CB_SETCURSEL : LB_SETCURSEL, WPARAM(index), 0);
        return TRUE;
    }
    }
    return FALSE;
}
