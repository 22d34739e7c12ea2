#include "platform/mfcui/DialogControls.h"

#include "platform/mfcui/WndMsgMap.h"
#include "platform/mfcui/internal/ComboBoxControl.h"
#include "platform/mfcui/internal/CommonControl.h"
#include "platform/mfcui/internal/ControlPaint.h"
#include "platform/mfcui/internal/DialogManager.h"
#include "platform/mfcui/internal/EditControl.h"
#include "platform/mfcui/internal/ListBoxControl.h"
#include "platform/mfcui/internal/StandardControl.h"
#include "platform/mfcui/internal/StaticPicture.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Display.h"
#include "platform/user/ScrollBar.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qvmfc {

namespace {

// The controls' windows and their state.
std::mutex g_mutex;
std::unordered_map<HWND, ControlState*> g_states;

} // namespace

ControlState* ControlStateOf(HWND hWnd)
{
    std::lock_guard lock(g_mutex);
    auto it = g_states.find(hWnd);
    return it == g_states.end() ? nullptr : it->second;
}

void NotifyParent(HWND hWnd, WORD code)
{
    SendMessageW(GetParent(hWnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hWnd), code), reinterpret_cast<LPARAM>(hWnd));
}

void DrawThroughParent(HWND hWnd, ControlState& s)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hWnd, &ps);
    DRAWITEMSTRUCT dis{};
    dis.CtlID = UINT(GetDlgCtrlID(hWnd));
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hwndItem = hWnd;
    dis.hDC = dc;
    GetClientRect(hWnd, &dis.rcItem);
    if (!IsWindowEnabled(hWnd))
        dis.itemState |= ODS_DISABLED;
    if (GetFocus() == hWnd)
        dis.itemState |= ODS_FOCUS;
    if (s.kind == ControlKind::Button) {
        dis.CtlType = ODT_BUTTON;
        if (s.pushed)
            dis.itemState |= ODS_SELECTED;
    } else {
        dis.CtlType = ODT_COMBOBOX;
        dis.itemState |= ODS_COMBOBOXEDIT;
        if (dis.itemState & ODS_FOCUS)
            dis.itemState |= ODS_SELECTED;
        dis.itemID = UINT(s.cursel);
        if (s.cursel >= 0)
            dis.itemData = ULONG_PTR(s.items[size_t(s.cursel)].data);
        dis.rcItem.right = std::max(dis.rcItem.left, dis.rcItem.right - GetSystemMetrics(SM_CXVSCROLL));
    }
    SendMessageW(GetParent(hWnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    EndPaint(hWnd, &ps);
}

} // namespace qvmfc

namespace {

using namespace qvmfc;

struct ClassInfo {
    const char16_t* name;
    ControlKind kind;
};
constexpr ClassInfo kClasses[] = {
    {u"Button", ControlKind::Button}, {u"Edit", ControlKind::Edit}, {u"Static", ControlKind::Static},
    {u"ListBox", ControlKind::ListBox}, {u"ComboBox", ControlKind::ComboBox},
};

bool isRadio(HWND hWnd)
{
    DWORD type = DWORD(GetWindowLongW(hWnd, GWL_STYLE)) & BS_TYPEMASK;
    ControlState* s = ControlStateOf(hWnd);
    return s && s->kind == ControlKind::Button && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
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
        if (h != hWnd && isRadio(h) && ControlStateOf(h)->check != BST_UNCHECKED) {
            ControlStateOf(h)->check = BST_UNCHECKED;
            InvalidateRect(h, nullptr, FALSE);
        }
    }
}

// An owner-drawn static (SS_OWNERDRAW) is drawn by its parent, through WM_DRAWITEM.
void drawStaticThroughParent(HWND hWnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hWnd, &ps);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_STATIC;
    dis.CtlID = UINT(GetDlgCtrlID(hWnd));
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hwndItem = hWnd;
    dis.hDC = dc;
    GetClientRect(hWnd, &dis.rcItem);
    if (!IsWindowEnabled(hWnd))
        dis.itemState |= ODS_DISABLED;
    SendMessageW(GetParent(hWnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    EndPaint(hWnd, &ps);
}

// The face of a control that is not drawn by its owner; FALSE for those that are.
bool paintFace(HWND hWnd, ControlState& s)
{
    const DWORD style = DWORD(GetWindowLongW(hWnd, GWL_STYLE));
    switch (s.kind) {
    case ControlKind::Button:
        if ((style & BS_TYPEMASK) == BS_OWNERDRAW)
            return false;
        break;
    case ControlKind::ComboBox:
        if (IsOwnerDrawCombo(hWnd))
            return false;
        break;
    case ControlKind::Static:
        if ((style & 0x1F) == 0xD) { // SS_OWNERDRAW
            drawStaticThroughParent(hWnd);
            return true;
        }
        break;
    default: break;
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hWnd, &ps);
    switch (s.kind) {
    case ControlKind::Button: qvmfc::PaintButtonFace(hWnd, dc, s.check, s.pushed, s.font); break;
    case ControlKind::Static: qvmfc::PaintStaticFace(hWnd, dc, s.font); break;
    case ControlKind::Edit: PaintEdit(hWnd, dc, s); break;
    case ControlKind::ListBox: PaintListBox(hWnd, dc, s); break;
    case ControlKind::ComboBox: PaintCombo(hWnd, dc, s); break;
    }
    EndPaint(hWnd, &ps);
    return true;
}

// Messages after which the control looks different.
bool changesFace(UINT msg)
{
    switch (msg) {
    case WM_SETTEXT: case WM_ENABLE: case WM_SETFOCUS: case WM_KILLFOCUS: case WM_CHAR: case WM_KEYDOWN:
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case BM_SETCHECK: case BM_CLICK: case EM_SETSEL: case EM_REPLACESEL:
    case LB_ADDSTRING: case LB_INSERTSTRING: case LB_DELETESTRING: case LB_RESETCONTENT: case LB_SETCURSEL:
    case LB_SELECTSTRING: case LB_SETSEL: case LB_SETCARETINDEX: case CB_ADDSTRING: case CB_INSERTSTRING:
    case CB_DELETESTRING: case CB_RESETCONTENT: case CB_SETCURSEL: case CB_SELECTSTRING:
        return true;
    }
    return false;
}

// A static that shows only its text (no picture, frame or owner drawing).
bool isTextStatic(DWORD style)
{
    const DWORD type = style & SS_TYPEMASK;
    return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == 0xB /* SS_SIMPLE */ ||
           type == 0xC /* SS_LEFTNOWRAP */;
}

// What each kind of control asks of the dialog manager (WM_GETDLGCODE): the keys it keeps and
// what it is to the dialog.
LRESULT dialogCodeOf(HWND hWnd, ControlKind kind)
{
    switch (kind) {
    case ControlKind::Button:
        switch (DWORD(GetWindowLongW(hWnd, GWL_STYLE)) & BS_TYPEMASK) {
        case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
        }
    case ControlKind::Static: return DLGC_STATIC;
    // The input controls keep their arrows and characters.
    case ControlKind::Edit: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case ControlKind::ListBox:
    case ControlKind::ComboBox: return DLGC_WANTCHARS | DLGC_WANTARROWS;
    }
    return 0;
}

LRESULT controlMessage(HWND hWnd, ControlState* s, UINT msg, WPARAM wParam, LPARAM lParam);

// One procedure per class, so the kind is known whatever name a superclass gives the class.
template <size_t N>
LRESULT CALLBACK ControlProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        const DWORD style = cs ? DWORD(cs->style) : 0;
        auto state = std::make_unique<ControlState>(kClasses[N].kind);
        // A combo's scroll bar styles are its dropped list's: the field shows none.
        if (kClasses[N].kind == ControlKind::ComboBox && (style & (WS_VSCROLL | WS_HSCROLL)))
            SetWindowLongW(hWnd, GWL_STYLE, LONG(style & ~DWORD(WS_VSCROLL | WS_HSCROLL)));
        // An edit's field, and an editable combo's in its own window.
        if (kClasses[N].kind == ControlKind::Edit)
            state->edit = std::make_unique<EditControl>(hWnd, EditControl::Host::Edit);
        else if (kClasses[N].kind == ControlKind::ComboBox && (style & 3) != CBS_DROPDOWNLIST)
            state->edit = std::make_unique<EditControl>(hWnd, EditControl::Host::Combo);
        {
            std::lock_guard lock(g_mutex);
            g_states[hWnd] = state.release();
        }
        // A group box shows the controls inside it, and a label the controls it overlaps.
        if ((kClasses[N].kind == ControlKind::Button && (style & BS_TYPEMASK) == BS_GROUPBOX) ||
            (kClasses[N].kind == ControlKind::Static && isTextStatic(style)))
            SetWindowLongW(hWnd, GWL_EXSTYLE, GetWindowLongW(hWnd, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    }
    ControlState* s = ControlStateOf(hWnd);
    if (LRESULT r = 0; s && s->kind == ControlKind::Static && qvmfc::StaticPictureMessage(hWnd, msg, wParam, lParam, r))
        return r;
    if (msg == WM_NCDESTROY) {
        if (s)
            DestroyComboDropList(*s);
        {
            std::lock_guard lock(g_mutex);
            g_states.erase(hWnd);
        }
        delete s;
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    }
    if (!s)
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    // A drop-down combo's window is its field; the height it is given is its list's.
    const bool dropDown = s->kind == ControlKind::ComboBox && (DWORD(GetWindowLongW(hWnd, GWL_STYLE)) & 3) != 1;
    switch (msg) {
    case WM_WINDOWPOSCHANGING:
        if (dropDown)
            ComboSizing(hWnd, *s, *reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (s->edit)
            s->edit->SetFont(s->font);
        if (s->kind == ControlKind::ListBox)
            ListBoxMessage(hWnd, *s, msg, wParam, lParam);
        if (dropDown)
            FitComboField(hWnd, *s);
        else if (s->kind == ControlKind::ComboBox)
            PlaceSimpleComboList(hWnd, *s);
        if (LOWORD(lParam))
            InvalidateRect(hWnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_ERASEBKGND: return 1; // the face covers it all
    case WM_PAINT:
        if (paintFace(hWnd, *s))
            return 0;
        break;
    }
    LRESULT r = controlMessage(hWnd, s, msg, wParam, lParam);
    if (msg == WM_GETDLGCODE)
        r |= dialogCodeOf(hWnd, s->kind);
    if (changesFace(msg) && IsWindow(hWnd))
        InvalidateRect(hWnd, nullptr, FALSE);
    return r;
}

// A push button (what the dialog manager may make its default button).
bool isPush(DWORD type) { return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON; }

void notifyButton(HWND hWnd, WORD code)
{
    SendMessageW(GetParent(hWnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hWnd), code), reinterpret_cast<LPARAM>(hWnd));
}

// A button's messages: pressed by the left button (captured, clicking when released over it)
// or the space bar, BM_CLICK's click (an automatic box or radio button changes first, then
// BN_CLICKED), its check and push states, its style, and the default push button following
// the focus within its dialog. FALSE for messages it leaves to DefWindowProc.
bool buttonMessage(HWND hWnd, ControlState& s, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    const DWORD style = DWORD(GetWindowLongW(hWnd, GWL_STYLE));
    const DWORD type = style & BS_TYPEMASK;
    result = 0;
    switch (msg) {
    case WM_NCHITTEST:
        // A group box's clicks are the controls' inside it.
        if (type != BS_GROUPBOX)
            return false;
        result = HTTRANSPARENT;
        return true;
    case BM_GETSTATE:
        result = s.check | (s.pushed ? BST_PUSHED : 0) | (GetFocus() == hWnd ? BST_FOCUS : 0);
        return true;
    case BM_SETSTATE:
        if (s.pushed != (wParam != 0)) {
            s.pushed = wParam != 0;
            InvalidateRect(hWnd, nullptr, TRUE);
        }
        return true;
    case BM_SETSTYLE:
        SetWindowLongW(hWnd, GWL_STYLE, LONG((style & 0xFFFF0000u) | (DWORD(wParam) & 0xFFFFu)));
        if (LOWORD(lParam))
            InvalidateRect(hWnd, nullptr, TRUE);
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (type == BS_GROUPBOX)
            return true;
        s.tracking = true;
        SetCapture(hWnd);
        SetFocus(hWnd);
        SendMessageW(hWnd, BM_SETSTATE, TRUE, 0);
        if (msg == WM_LBUTTONDBLCLK &&
            (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON || type == BS_OWNERDRAW || (style & BS_NOTIFY)))
            notifyButton(hWnd, BN_DOUBLECLICKED);
        return true;
    case WM_MOUSEMOVE:
        if (s.tracking) {
            RECT client;
            GetClientRect(hWnd, &client);
            POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            SendMessageW(hWnd, BM_SETSTATE, PtInRect(&client, pt), 0);
        }
        return true;
    case WM_LBUTTONUP:
        if (s.tracking) {
            const bool click = s.pushed;
            s.tracking = false;
            SendMessageW(hWnd, BM_SETSTATE, FALSE, 0);
            if (GetCapture() == hWnd)
                ReleaseCapture();
            if (click)
                SendMessageW(hWnd, BM_CLICK, 0, 0);
        }
        return true;
    case WM_CAPTURECHANGED:
        if (s.tracking && reinterpret_cast<HWND>(lParam) != hWnd) {
            s.tracking = false;
            SendMessageW(hWnd, BM_SETSTATE, FALSE, 0);
        }
        return true;
    case WM_KEYDOWN:
        // The space bar presses the button; its release clicks it.
        if (wParam != VK_SPACE || type == BS_GROUPBOX)
            return false;
        if (!(lParam & (1 << 30)))
            SendMessageW(hWnd, BM_SETSTATE, TRUE, 0);
        return true;
    case WM_KEYUP:
        if (wParam != VK_SPACE || !s.pushed || s.tracking)
            return false;
        SendMessageW(hWnd, BM_SETSTATE, FALSE, 0);
        SendMessageW(hWnd, BM_CLICK, 0, 0);
        return true;
    case WM_CHAR:
        return wParam == u' ' && type != BS_GROUPBOX; // the space bar's: taken by the key
    case WM_PAINT:
        if (type != BS_OWNERDRAW)
            return false;
        DrawThroughParent(hWnd, s);
        return true;
    case WM_SETFOCUS:
        InvalidateRect(hWnd, nullptr, TRUE);
        if (isPush(type))
            qvmfc::DialogShowDefault(qvmfc::DialogOfControl(hWnd), hWnd);
        return false;
    case WM_KILLFOCUS: {
        InvalidateRect(hWnd, nullptr, TRUE);
        if (s.pushed && !s.tracking)
            SendMessageW(hWnd, BM_SETSTATE, FALSE, 0);
        // The dialog's own default comes back when the focus moves on to what is no push button.
        HWND dialog = isPush(type) ? qvmfc::DialogOfControl(hWnd) : nullptr;
        HWND next = reinterpret_cast<HWND>(wParam);
        if (dialog && next && IsChild(dialog, next) &&
            !(SendMessageW(next, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
            qvmfc::DialogShowDefault(dialog, nullptr);
        return false;
    }
    case WM_ENABLE:
        InvalidateRect(hWnd, nullptr, TRUE);
        return false;
    case BM_GETCHECK:
        result = s.check;
        return true;
    case BM_SETCHECK: {
        const int check = int(wParam) & 3;
        if (check != s.check)
            InvalidateRect(hWnd, nullptr, FALSE);
        s.check = check;
        if (s.check == BST_CHECKED && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON))
            clearGroupOthers(hWnd);
        return true;
    }
    case BM_CLICK:
        // As a click: nothing for a disabled button or a group box.
        if (!IsWindowEnabled(hWnd) || type == BS_GROUPBOX)
            return true;
        if (type == BS_AUTOCHECKBOX)
            SendMessageW(hWnd, BM_SETCHECK, s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        else if (type == BS_AUTO3STATE)
            SendMessageW(hWnd, BM_SETCHECK, s.check == BST_UNCHECKED ? BST_CHECKED
                                            : s.check == BST_CHECKED ? BST_INDETERMINATE
                                                                     : BST_UNCHECKED, 0);
        else if (type == BS_AUTORADIOBUTTON)
            SendMessageW(hWnd, BM_SETCHECK, BST_CHECKED, 0);
        notifyButton(hWnd, BN_CLICKED);
        return true;
    default:
        return false;
    }
}

// A static's messages: its clicks pass to what lies under it unless it reports them (SS_NOTIFY).
bool staticMessage(HWND hWnd, UINT msg, LRESULT& result)
{
    const bool notify = (GetWindowLongW(hWnd, GWL_STYLE) & SS_NOTIFY) != 0;
    result = 0;
    switch (msg) {
    case WM_NCHITTEST:
        if (notify)
            return false;
        result = HTTRANSPARENT;
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (notify)
            notifyButton(hWnd, msg == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK);
        return true;
    default:
        return false;
    }
}

LRESULT controlMessage(HWND hWnd, ControlState* s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (LRESULT r = 0; s->kind == ControlKind::Button && buttonMessage(hWnd, *s, msg, wParam, lParam, r)) {
        return r;
    } else if (s->kind == ControlKind::Static && staticMessage(hWnd, msg, r)) {
        return r;
    } else if (s->kind == ControlKind::ComboBox) {
        return ComboBoxMessage(hWnd, *s, msg, wParam, lParam);
    } else if (s->kind == ControlKind::ListBox) {
        return ListBoxMessage(hWnd, *s, msg, wParam, lParam);
    } else if (s->kind == ControlKind::Edit) {
        return EditMessage(hWnd, *s, msg, wParam, lParam);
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

template <size_t... N>
constexpr WNDPROC procFor(size_t i, std::index_sequence<N...>)
{
    constexpr WNDPROC procs[] = {&ControlProc<N>...};
    return procs[i];
}

} // namespace

BOOL AfxRegisterControlClasses()
{
    static BOOL ok = [] {
        for (size_t i = 0; i < std::size(kClasses); ++i) {
            WNDCLASSW wc = {};
            wc.lpfnWndProc = procFor(i, std::make_index_sequence<std::size(kClasses)>());
            wc.lpszClassName = kClasses[i].name;
            // The fields and lists take double clicks (a word, an item).
            const ControlKind kind = kClasses[i].kind;
            if (kind == ControlKind::Edit || kind == ControlKind::ListBox || kind == ControlKind::ComboBox)
                wc.style = CS_DBLCLKS;
            if (!RegisterClassW(&wc))
                return FALSE;
        }
        if (!RegisterComboDropList())
            return FALSE;
        INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
        return InitCommonControlsEx(&icc);
    }();
    return ok;
}

BOOL AfxSetControlValueForTesting(HWND hWnd, std::u16string_view value)
{
    ControlState* s = ControlStateOf(hWnd);
    if (!s) {
        qvcc::Control* c = qvcc::ControlFromHandle(hWnd);
        return c ? c->SetValueForTesting(value) : FALSE;
    }
    std::u16string text(value);
    switch (s->kind) {
    case ControlKind::Edit:
    case ControlKind::Static:
        return SetWindowTextW(hWnd, text.c_str());
    case ControlKind::Button:
        if (value != u"0" && value != u"1")
            return FALSE;
        SendMessageW(hWnd, BM_SETCHECK, value == u"1" ? BST_CHECKED : BST_UNCHECKED, 0);
        return TRUE;
    case ControlKind::ListBox:
    case ControlKind::ComboBox: {
        bool combo = s->kind == ControlKind::ComboBox;
        LRESULT i = SendMessageW(hWnd, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT, WPARAM(-1),
                                 reinterpret_cast<LPARAM>(text.c_str()));
        int index = int(i);
        DWORD type = DWORD(GetWindowLongW(hWnd, GWL_STYLE)) & 3;
        bool editable = combo && (type == CBS_SIMPLE || type == CBS_DROPDOWN);
        if (i < 0 && editable) {
            // Typed into the edit field: the text stays, no item is selected.
            s->cursel = -1;
            DefWindowProcW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
            if (s->edit)
                s->edit->TextSet();
            NotifyParent(hWnd, CBN_EDITUPDATE);
            NotifyParent(hWnd, CBN_EDITCHANGE);
            return TRUE;
        }
        if (i < 0 && !parseIndex(value, &index))
            return FALSE;
        if (index >= int(s->items.size()))
            return FALSE;
        if (!combo && (GetWindowLongW(hWnd, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))) {
            // A multiple-selection list takes the item as a click on it, shown first.
            SendMessageW(hWnd, LB_SETCARETINDEX, WPARAM(index), 0);
            const LPARAM at = MAKELPARAM(1, (index - s->top) * std::max(1, s->itemHeight) + 1);
            SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
            SendMessageW(hWnd, WM_LBUTTONUP, 0, at);
            return TRUE;
        }
        SendMessageW(hWnd, combo ? CB_SETCURSEL : LB_SETCURSEL, WPARAM(index), 0);
        // A user's pick is reported; a list box reports only with LBS_NOTIFY.
        if (combo) {
            NotifyParent(hWnd, CBN_SELCHANGE);
            NotifyParent(hWnd, CBN_SELENDOK);
        } else if (GetWindowLongW(hWnd, GWL_STYLE) & LBS_NOTIFY) {
            NotifyParent(hWnd, LBN_SELCHANGE);
        }
        return TRUE;
    }
    }
    return FALSE;
}
