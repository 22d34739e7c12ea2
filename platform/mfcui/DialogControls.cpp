#include "platform/mfcui/DialogControls.h"

#include "platform/mfcui/WndMsgMap.h"
#include "platform/mfcui/internal/CommonControl.h"
#include "platform/mfcui/internal/ControlPaint.h"
#include "platform/mfcui/internal/StaticPicture.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Display.h"
#include "platform/user/ScrollBar.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

enum class Kind { Button, Edit, Static, ListBox, ComboBox };

struct ListEntry {
    std::u16string text;
    LPARAM data = 0;
    int height = 0; // CBS_OWNERDRAWVARIABLE
    bool selected = false; // a multiple-selection list box's state
};

struct ControlState {
    explicit ControlState(Kind k) : kind(k) {}
    Kind kind;
    int check = BST_UNCHECKED;
    std::vector<ListEntry> items;
    int cursel = -1;
    int caret = 0; // a list box's caret item
    int selStart = 0, selEnd = 0; // an edit's selection
    int limit = 32767;            // an edit's text limit for typing, as Windows starts it
    bool modified = false;
    bool pushed = false;   // a button held down
    bool tracking = false; // a button has the capture from a press
    int fieldHeight = 16;  // an owner-drawn combo's selection field and items
    int itemHeight = 16;
    int droppedWidth = 0;
    bool dropped = false;
    HWND list = nullptr; // a combo's list while it is dropped down: a pop-up of its own
    int hot = -1;        // the item the dropped list shows chosen (the selection on closing)
    int top = 0;         // the first item the dropped list shows
    bool pressed = false; // the button went down inside the dropped list
    int minVisible = 0;    // CB_SETMINVISIBLE's rows (0: the height the combo was given decides)
    bool dragging = false; // the dropped list's thumb follows the pointer
    int dragOffset = 0;    // from the thumb's top to the pointer
    std::u16string search; // type-ahead: the characters of a quick run
    LONG searchTime = 0;   // the message time of the last of them
    HFONT font = nullptr; // WM_SETFONT's
};

struct ClassInfo {
    const char16_t* name;
    Kind kind;
};
constexpr ClassInfo kClasses[] = {
    {u"Button", Kind::Button}, {u"Edit", Kind::Edit}, {u"Static", Kind::Static},
    {u"ListBox", Kind::ListBox}, {u"ComboBox", Kind::ComboBox},
};

// The controls' windows and their state. Found by window, so a control subclassed or
// superclassed by an MFC object (whose procedure is then AfxWndProc) is still known.
std::mutex g_mutex;
std::unordered_map<HWND, ControlState*> g_states;

ControlState* stateOf(HWND hWnd)
{
    std::lock_guard lock(g_mutex);
    auto it = g_states.find(hWnd);
    return it == g_states.end() ? nullptr : it->second;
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
        SetWindowTextW(hWnd, s.cursel >= 0 ? s.items[size_t(s.cursel)].text.c_str() : u"");
}

enum class ListOp { Add, Insert, Delete, Reset, SetSel, GetSel, GetText, GetTextLen, Count, FindExact, Find, Select,
                    GetData, SetData };
struct ListMessage {
    UINT lb, cb;
    ListOp op;
};
constexpr ListMessage kListMessages[] = {
    {LB_ADDSTRING, CB_ADDSTRING, ListOp::Add},
    {LB_INSERTSTRING, CB_INSERTSTRING, ListOp::Insert},
    {LB_DELETESTRING, CB_DELETESTRING, ListOp::Delete},
    {LB_RESETCONTENT, CB_RESETCONTENT, ListOp::Reset},
    {LB_SETCURSEL, CB_SETCURSEL, ListOp::SetSel},
    {LB_GETCURSEL, CB_GETCURSEL, ListOp::GetSel},
    {LB_GETTEXT, CB_GETLBTEXT, ListOp::GetText},
    {LB_GETTEXTLEN, CB_GETLBTEXTLEN, ListOp::GetTextLen},
    {LB_GETCOUNT, CB_GETCOUNT, ListOp::Count},
    {LB_FINDSTRINGEXACT, CB_FINDSTRINGEXACT, ListOp::FindExact},
    {LB_FINDSTRING, CB_FINDSTRING, ListOp::Find},
    {LB_SELECTSTRING, CB_SELECTSTRING, ListOp::Select},
    {LB_GETITEMDATA, CB_GETITEMDATA, ListOp::GetData},
    {LB_SETITEMDATA, CB_SETITEMDATA, ListOp::SetData},
};

// The first item after `after` (from the start for -1), wrapping around, whose text equals
// text (exact) or starts with it; case-insensitive. -1 when none.
int findItem(const ControlState& s, int after, std::u16string_view text, bool exact)
{
    int n = int(s.items.size());
    int start = after < 0 || after >= n ? 0 : after + 1;
    std::u16string want(text);
    for (int k = 0; k < n; ++k) {
        int i = (start + k) % n;
        const std::u16string& t = s.items[size_t(i)].text;
        if (exact ? lstrcmpiW(t.c_str(), want.c_str()) == 0
                  : t.size() >= want.size() && lstrcmpiW(t.substr(0, want.size()).c_str(), want.c_str()) == 0)
            return i;
    }
    return -1;
}

bool isOwnerDrawCombo(HWND hWnd)
{
    return (DWORD(GetWindowLongW(hWnd, GWL_STYLE)) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
}

// An owner-drawn combo asks its parent for a height: of the selection field (-1), of its items
// (fixed), or of the new item (variable).
void measureItem(HWND hWnd, ControlState& s, int index)
{
    if (s.kind != Kind::ComboBox || !isOwnerDrawCombo(hWnd))
        return;
    const bool variable = (DWORD(GetWindowLongW(hWnd, GWL_STYLE)) & CBS_OWNERDRAWVARIABLE) != 0;
    if (index >= 0 && !variable)
        return;
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_COMBOBOX;
    mis.CtlID = UINT(GetDlgCtrlID(hWnd));
    mis.itemID = UINT(index);
    mis.itemHeight = UINT(index < 0 ? s.fieldHeight : s.itemHeight);
    if (index >= 0)
        mis.itemData = ULONG_PTR(s.items[size_t(index)].data);
    SendMessageW(GetParent(hWnd), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    if (index < 0)
        s.fieldHeight = int(mis.itemHeight);
    else
        s.items[size_t(index)].height = int(mis.itemHeight);
}

// Paints an owner-drawn button or a combo's selection field through the parent.
void drawThroughParent(HWND hWnd, ControlState& s)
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
    if (s.kind == Kind::Button) {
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

bool isListBoxExtra(HWND hWnd, UINT msg)
{
    switch (msg) {
    case LB_SETSEL:
    case LB_GETSEL:
    case LB_GETSELCOUNT:
    case LB_SETCARETINDEX:
    case LB_GETCARETINDEX:
    case LB_ITEMFROMPOINT:
    case LB_GETITEMHEIGHT:
    case LB_SETITEMHEIGHT:
    case LB_GETITEMRECT: return true;
    case WM_LBUTTONDOWN:
    case WM_KEYDOWN: return (DWORD(GetWindowLongW(hWnd, GWL_STYLE)) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
    default: return false;
    }
}

// Selection states, the caret and a multiple-selection list box's keys and clicks.
LRESULT listBoxExtra(HWND hWnd, ControlState& s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const int count = int(s.items.size());
    const int row = std::max(1, s.itemHeight);
    auto notifySelChange = [&] {
        if (DWORD(GetWindowLongW(hWnd, GWL_STYLE)) & LBS_NOTIFY)
            SendMessageW(GetParent(hWnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hWnd), LBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(hWnd));
    };
    switch (msg) {
    case LB_SETSEL: {
        const int index = int(INT(lParam));
        if (index < -1 || index >= count)
            return LB_ERR;
        for (int i = 0; i < count; ++i)
            if (index == -1 || i == index)
                s.items[size_t(i)].selected = wParam != 0;
        return 0;
    }
    case LB_GETSEL:
        return int(wParam) >= 0 && int(wParam) < count ? (s.items[size_t(wParam)].selected ? 1 : 0) : LB_ERR;
    case LB_GETSELCOUNT:
        return std::count_if(s.items.begin(), s.items.end(), [](const ListEntry& e) { return e.selected; });
    case LB_SETCARETINDEX:
        if (int(wParam) < 0 || int(wParam) >= count)
            return LB_ERR;
        s.caret = int(wParam);
        return 0;
    case LB_GETCARETINDEX:
        return count ? std::min(s.caret, count - 1) : 0;
    case LB_GETITEMHEIGHT:
        return s.itemHeight;
    case LB_SETITEMHEIGHT:
        // Every row has one height here (no variable-height lists).
        if (lParam <= 0 || lParam > 255)
            return LB_ERR;
        s.itemHeight = int(lParam);
        InvalidateRect(hWnd, nullptr, TRUE);
        return 0;
    case LB_GETITEMRECT: {
        auto* out = reinterpret_cast<RECT*>(lParam);
        if (!out || int(wParam) < 0 || int(wParam) >= count)
            return LB_ERR;
        RECT rc;
        GetClientRect(hWnd, &rc);
        *out = RECT{0, int(wParam) * row, rc.right, (int(wParam) + 1) * row};
        return 1;
    }
    case LB_ITEMFROMPOINT: {
        // The nearest item; the high word is 1 when the point lies outside the client area.
        RECT rc;
        GetClientRect(hWnd, &rc);
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        const bool outside = x < rc.left || x >= rc.right || y < rc.top || y >= rc.bottom;
        const int item = count ? std::clamp(y / row, 0, count - 1) : 0;
        return MAKELONG(item, outside || y / row >= count ? 1 : 0);
    }
    case WM_LBUTTONDOWN: {
        SetFocus(hWnd);
        const int item = GET_Y_LPARAM(lParam) / row;
        if (item < 0 || item >= count)
            return 0;
        s.caret = item;
        s.items[size_t(item)].selected = !s.items[size_t(item)].selected;
        notifySelChange();
        return 0;
    }
    case WM_KEYDOWN: {
        if (!count)
            return 0;
        RECT rc;
        GetClientRect(hWnd, &rc);
        const int page = std::max(1, int(rc.bottom - rc.top) / row);
        int to = s.caret;
        switch (wParam) {
        case VK_UP: --to; break;
        case VK_DOWN: ++to; break;
        case VK_PRIOR: to -= page; break;
        case VK_NEXT: to += page; break;
        case VK_HOME: to = 0; break;
        case VK_END: to = count - 1; break;
        default: return 0;
        }
        s.caret = std::clamp(to, 0, count - 1);
        return 0;
    }
    default: return DefWindowProcW(hWnd, msg, wParam, lParam);
    }
}

LRESULT listMessage(HWND hWnd, ControlState& s, UINT msg, WPARAM wParam, LPARAM lParam, bool combo)
{
    const LRESULT err = combo ? CB_ERR : LB_ERR;
    const ListMessage* m = nullptr;
    for (const ListMessage& lm : kListMessages)
        if ((combo ? lm.cb : lm.lb) == msg)
            m = &lm;
    if (m == nullptr)
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    const DWORD listStyle = DWORD(GetWindowLongW(hWnd, GWL_STYLE));
    const bool ownerData = combo && (listStyle & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) &&
                           !(listStyle & CBS_HASSTRINGS);
    auto text = [&]() {
        return std::u16string_view(lParam && !ownerData ? reinterpret_cast<LPCWSTR>(lParam) : u"");
    };
    int index = int(wParam);
    bool valid = index >= 0 && index < int(s.items.size());
    switch (m->op) {
    case ListOp::Add: {
        size_t at = s.items.size();
        DWORD style = DWORD(GetWindowLongW(hWnd, GWL_STYLE));
        if (style & (combo ? CBS_SORT : LBS_SORT)) {
            std::u16string t(text());
            at = 0;
            while (at < s.items.size() && lstrcmpiW(s.items[at].text.c_str(), t.c_str()) <= 0)
                ++at;
        }
        s.items.insert(s.items.begin() + std::ptrdiff_t(at),
                       ListEntry{std::u16string(text()), ownerData ? lParam : 0, s.itemHeight});
        if (s.cursel >= int(at))
            ++s.cursel;
        measureItem(hWnd, s, int(at));
        return LRESULT(at);
    }
    case ListOp::Insert: {
        if (index < -1 || index > int(s.items.size()))
            return err;
        size_t at = index == -1 ? s.items.size() : size_t(index);
        s.items.insert(s.items.begin() + std::ptrdiff_t(at),
                       ListEntry{std::u16string(text()), ownerData ? lParam : 0, s.itemHeight});
        if (s.cursel >= int(at))
            ++s.cursel;
        measureItem(hWnd, s, int(at));
        return LRESULT(at);
    }
    case ListOp::Delete:
        if (!valid)
            return err;
        s.items.erase(s.items.begin() + index);
        if (s.cursel == index)
            selectItem(hWnd, s, -1);
        else if (s.cursel > index)
            --s.cursel;
        return LRESULT(s.items.size());
    case ListOp::Reset:
        s.items.clear();
        selectItem(hWnd, s, -1);
        return 0;
    case ListOp::SetSel:
        if (index < -1 || index >= int(s.items.size()))
            return (selectItem(hWnd, s, -1), err);
        selectItem(hWnd, s, index);
        return s.cursel;
    case ListOp::GetSel:
        return s.cursel >= 0 ? s.cursel : err;
    case ListOp::GetText: {
        if (!valid || lParam == 0)
            return err;
        const std::u16string& item = s.items[size_t(index)].text;
        auto* out = reinterpret_cast<LPWSTR>(lParam);
        item.copy(out, item.size());
        out[item.size()] = 0;
        return LRESULT(item.size());
    }
    case ListOp::GetTextLen:
        return valid ? LRESULT(s.items[size_t(index)].text.size()) : err;
    case ListOp::Count:
        return LRESULT(s.items.size());
    case ListOp::FindExact:
    case ListOp::Find: {
        int i = findItem(s, index, text(), m->op == ListOp::FindExact);
        return i >= 0 ? i : err;
    }
    case ListOp::Select: {
        int i = findItem(s, index, text(), false);
        if (i < 0)
            return err;
        selectItem(hWnd, s, i);
        return i;
    }
    case ListOp::GetData:
        return valid ? s.items[size_t(index)].data : err;
    case ListOp::SetData:
        if (!valid)
            return err;
        s.items[size_t(index)].data = lParam;
        return 0;
    }
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

// WM_COMMAND with a notification code to the control's parent.
void notifyParent(HWND hWnd, WORD code)
{
    SendMessageW(GetParent(hWnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hWnd), code), reinterpret_cast<LPARAM>(hWnd));
}

// ---- a combo box's drop-down list ----
// A pop-up of its own above every window (on a display, a window without the manager's frame),
// owned by the combo's dialog. The combo keeps the focus and takes the keys; the list has the
// capture, so a click outside it closes it.

constexpr char16_t kDropListClass[] = u"ComboLBox";
constexpr int kDefaultMinVisible = 30; // what CB_GETMINVISIBLE tells before CB_SETMINVISIBLE

bool isDropDown(HWND hWnd) { return (DWORD(GetWindowLongW(hWnd, GWL_STYLE)) & 3) != CBS_SIMPLE; }

int rowHeight(HWND combo, const ControlState& s, int i)
{
    const bool variable = (DWORD(GetWindowLongW(combo, GWL_STYLE)) & CBS_OWNERDRAWVARIABLE) != 0;
    return std::max(1, variable && i >= 0 && i < int(s.items.size()) ? s.items[size_t(i)].height : s.itemHeight);
}

// The first item a list of `height` pixels shows with `keep` as its last.
int firstShown(HWND combo, const ControlState& s, int keep, int height)
{
    int first = std::max(keep, 0);
    for (int used = 0, i = first; i >= 0; --i) {
        used += rowHeight(combo, s, i);
        if (used > height)
            break;
        first = i;
    }
    return first;
}

int listHeight(HWND list)
{
    RECT rc;
    GetClientRect(list, &rc);
    return std::max<int>(0, rc.bottom - rc.top - 2);
}

// Scrolls the dropped list as little as keeps its chosen item in view.
void keepHotShown(HWND combo, ControlState& s)
{
    if (s.hot < 0)
        return;
    int used = 0;
    for (int i = s.top; i <= s.hot; ++i)
        used += rowHeight(combo, s, i);
    if (s.hot < s.top)
        s.top = s.hot;
    else if (used > listHeight(s.list))
        s.top = firstShown(combo, s, s.hot, listHeight(s.list));
}

// Scrolls the dropped list by rows, within its items.
void scrollList(HWND combo, ControlState& s, int rows)
{
    const int last = firstShown(combo, s, int(s.items.size()) - 1, listHeight(s.list));
    s.top = std::clamp(s.top + rows, 0, std::max(last, 0));
    InvalidateRect(s.list, nullptr, FALSE);
}

// The dropped list's scroll bar, shown when its items do not all fit: an arrow at each end and
// the thumb in the track between, as long against the track as the rows shown against all rows.
struct ListBar {
    bool shown = false;
    RECT rc{};      // the bar, inside the list's edge
    int arrow = 0;  // each arrow's height
    int thumbTop = 0, thumbBottom = 0;
    int last = 0;   // the last first row the list can show
};

enum class BarPart { None, LineUp, PageUp, Thumb, PageDown, LineDown };

ListBar listBar(HWND combo, const ControlState& s, HWND list)
{
    ListBar b;
    RECT rc;
    GetClientRect(list, &rc);
    InflateRect(&rc, -1, -1);
    const int count = int(s.items.size());
    b.last = count ? firstShown(combo, s, count - 1, listHeight(list)) : 0;
    if (b.last <= 0)
        return b;
    b.shown = true;
    b.rc = RECT{std::max<LONG>(rc.left, rc.right - GetSystemMetrics(SM_CXVSCROLL)), rc.top, rc.right, rc.bottom};
    const int length = std::max<int>(0, rc.bottom - rc.top);
    b.arrow = std::min(GetSystemMetrics(SM_CYVSCROLL), length / 2);
    const int track = length - 2 * b.arrow;
    const int thumb = std::clamp(track * (count - b.last) / count, std::min(8, track), track);
    b.thumbTop = int(b.rc.top) + b.arrow + (track - thumb) * std::clamp(s.top, 0, b.last) / b.last;
    b.thumbBottom = b.thumbTop + thumb;
    return b;
}

BarPart barPartAt(const ListBar& b, POINT pt)
{
    if (!b.shown || !PtInRect(&b.rc, pt))
        return BarPart::None;
    if (pt.y < b.rc.top + b.arrow)
        return BarPart::LineUp;
    if (pt.y >= b.rc.bottom - b.arrow)
        return BarPart::LineDown;
    if (pt.y < b.thumbTop)
        return BarPart::PageUp;
    if (pt.y >= b.thumbBottom)
        return BarPart::PageDown;
    return BarPart::Thumb;
}

// The rows a page of the list moves by: as many as it shows.
int listPage(HWND combo, const ControlState& s)
{
    return std::max(1, listHeight(s.list) / rowHeight(combo, s, std::max(s.top, 0)));
}

// The item at a point of the list's client area; -1 for none (the scroll bar is no item).
int itemAt(HWND combo, const ControlState& s, HWND list, POINT pt)
{
    RECT rc;
    GetClientRect(list, &rc);
    InflateRect(&rc, -1, -1);
    if (const ListBar bar = listBar(combo, s, list); bar.shown)
        rc.right = bar.rc.left;
    if (!PtInRect(&rc, pt))
        return -1;
    int top = rc.top;
    for (int i = s.top; i < int(s.items.size()); ++i) {
        const int h = rowHeight(combo, s, i);
        if (pt.y < top + h)
            return i;
        top += h;
    }
    return -1;
}

// The bar: a track lighter than the face, raised arrows with their glyphs, a raised thumb.
void paintListBar(HDC dc, const ListBar& b)
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    HBRUSH track = CreateSolidBrush(RGB((GetRValue(face) + GetRValue(light)) / 2,
                                        (GetGValue(face) + GetGValue(light)) / 2,
                                        (GetBValue(face) + GetBValue(light)) / 2));
    RECT rc = b.rc;
    FillRect(dc, &rc, track);
    DeleteObject(track);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_BTNTEXT));
    for (bool up : {true, false}) {
        RECT arrow{b.rc.left, up ? b.rc.top : b.rc.bottom - b.arrow, b.rc.right, up ? b.rc.top + b.arrow : b.rc.bottom};
        FillRect(dc, &arrow, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &arrow, EDGE_RAISED, BF_RECT);
        const int cx = int(arrow.left + arrow.right) / 2, cy = int(arrow.top + arrow.bottom) / 2;
        const int h = std::max(1, int(arrow.right - arrow.left) / 6);
        const POINT glyph[] = {{cx - 2 * h, up ? cy + h : cy - h}, {cx + 2 * h, up ? cy + h : cy - h},
                               {cx, up ? cy - h : cy + h}};
        Polygon(dc, glyph, 3);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    RECT thumb{b.rc.left, b.thumbTop, b.rc.right, b.thumbBottom};
    FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
}

void paintDropList(HWND list, HWND combo, ControlState& s)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(list, &ps);
    RECT rc;
    GetClientRect(list, &rc);
    FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&rc, -1, -1);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ oldFont = SelectObject(dc, s.font ? static_cast<HGDIOBJ>(s.font) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    const bool ownerDraw = isOwnerDrawCombo(combo);
    const ListBar bar = listBar(combo, s, list);
    if (bar.shown)
        rc.right = bar.rc.left;
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, rc.left, rc.top, rc.right, rc.bottom);
    int top = rc.top;
    for (int i = s.top; i < int(s.items.size()) && top < rc.bottom; ++i) {
        const RECT item{rc.left, top, rc.right, top + rowHeight(combo, s, i)};
        top = item.bottom;
        if (ownerDraw) {
            DRAWITEMSTRUCT dis{};
            dis.CtlType = ODT_COMBOBOX;
            dis.CtlID = UINT(GetDlgCtrlID(combo));
            dis.itemID = UINT(i);
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemState = i == s.hot ? ODS_SELECTED : 0;
            dis.hwndItem = combo;
            dis.hDC = dc;
            dis.rcItem = item;
            dis.itemData = ULONG_PTR(s.items[size_t(i)].data);
            SendMessageW(GetParent(combo), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
            continue;
        }
        if (i == s.hot)
            FillRect(dc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(i == s.hot ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT t{item.left + 2, item.top, item.right - 2, item.bottom};
        const std::u16string& text = s.items[size_t(i)].text;
        DrawTextW(dc, text.c_str(), int(text.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    RestoreDC(dc, saved);
    if (bar.shown)
        paintListBar(dc, bar);
    SelectObject(dc, oldFont);
    EndPaint(list, &ps);
}

// Drops the list down under the combo's field (over it when the work area has no room below).
void dropDown(HWND combo, ControlState& s)
{
    if (s.dropped || !isDropDown(combo))
        return;
    s.dropped = true;
    notifyParent(combo, CBN_DROPDOWN); // the owner may fill the list first
    if (!IsWindow(combo) || !s.dropped)
        return;
    RECT window, client, area;
    GetWindowRect(combo, &window);
    GetClientRect(combo, &client);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    // The height the combo was given below its field is its list's, shrunk to its items.
    const int given = std::max<int>(0, (window.bottom - window.top) - (client.bottom - client.top)) - 2;
    int height = 0, rows = 0;
    for (int i = 0; i < int(s.items.size()) && (height < given || rows < std::max(1, s.minVisible)); ++i, ++rows)
        height += rowHeight(combo, s, i);
    if (given < rowHeight(combo, s, 0) && !s.minVisible) // a combo given no room for its list shows a few items
        for (height = 0, rows = 0; rows < std::min<int>(8, int(s.items.size())); ++rows)
            height += rowHeight(combo, s, rows);
    height = std::max(height, rowHeight(combo, s, 0)) + 2;
    const int width = std::max<int>(s.droppedWidth, window.right - window.left);
    // Below the field; over it when there is more room there, shrunk to the room on that side.
    int top = window.top + (client.bottom - client.top);
    const int below = std::max<int>(0, area.bottom - top), above = std::max<int>(0, window.top - area.top);
    if (height > below && above > below) {
        height = std::min(height, above);
        top = window.top - height;
    } else {
        height = std::min(height, std::max(below, rowHeight(combo, s, 0) + 2));
    }
    s.hot = s.cursel;
    s.pressed = false;
    s.dragging = false;
    // Owned by the dialog, but made without a parent: the window layer keeps a parent's popups
    // among its children, where the dialog's picture would take the list in.
    s.list = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kDropListClass, u"", WS_POPUP, window.left, top, width,
                             height, nullptr, nullptr, nullptr, nullptr);
    if (!s.list)
        return;
    // The selection at the top, as far as the items below it fill the list.
    s.top = 0;
    scrollList(combo, s, std::max(s.cursel, 0));
    SetWindowLongPtrW(s.list, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(GetAncestor(combo, GA_ROOT)));
    SetWindowLongPtrW(s.list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(combo));
    ShowWindow(s.list, SW_SHOWNOACTIVATE);
    SetCapture(s.list);
}

enum class Close { Choose, Cancel, Quietly };

// Closes the dropped list: Choose selects its chosen item (CBN_SELENDOK, and CBN_SELCHANGE
// after CBN_CLOSEUP when that changed the selection), Cancel leaves the selection
// (CBN_SELENDCANCEL); Quietly (CB_SHOWDROPDOWN) tells only CBN_CLOSEUP.
void closeUp(HWND combo, ControlState& s, Close how)
{
    if (!s.dropped)
        return;
    s.dropped = false;
    HWND list = std::exchange(s.list, nullptr);
    if (list) {
        if (GetCapture() == list)
            ReleaseCapture();
        DestroyWindow(list);
    }
    const bool changed = how == Close::Choose && s.hot >= 0 && s.hot != s.cursel;
    if (changed) {
        selectItem(combo, s, s.hot);
        InvalidateRect(combo, nullptr, FALSE);
    }
    if (how != Close::Quietly)
        notifyParent(combo, how == Close::Choose ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (!IsWindow(combo))
        return;
    notifyParent(combo, CBN_CLOSEUP);
    if (changed && IsWindow(combo))
        notifyParent(combo, CBN_SELCHANGE);
}

// The chosen item moved by a key while the list is down.
void moveHot(HWND combo, ControlState& s, UINT key)
{
    const int count = int(s.items.size());
    if (!count || !s.list)
        return;
    RECT rc;
    GetClientRect(s.list, &rc);
    const int page = std::max(1, int(rc.bottom - rc.top - 2) / rowHeight(combo, s, std::max(s.hot, 0)));
    int to = s.hot;
    switch (key) {
    case VK_UP: to = to < 0 ? 0 : to - 1; break;
    case VK_DOWN: ++to; break;
    case VK_PRIOR: to -= page; break;
    case VK_NEXT: to = (to < 0 ? 0 : to) + page; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count - 1; break;
    default: return;
    }
    s.hot = std::clamp(to, 0, count - 1);
    keepHotShown(combo, s);
    InvalidateRect(s.list, nullptr, FALSE);
}

LRESULT CALLBACK DropListProc(HWND list, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto combo = reinterpret_cast<HWND>(GetWindowLongPtrW(list, GWLP_USERDATA));
    ControlState* s = combo ? stateOf(combo) : nullptr;
    if (!s || s->list != list)
        return DefWindowProcW(list, msg, wParam, lParam);
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg) {
    case WM_PAINT: paintDropList(list, combo, *s); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_MOUSEMOVE:
        if (s->dragging) {
            // The thumb's top follows the pointer along the track; the rows follow the thumb.
            const ListBar bar = listBar(combo, *s, list);
            const int range = (int(bar.rc.bottom - bar.rc.top) - 2 * bar.arrow) - (bar.thumbBottom - bar.thumbTop);
            const int along = pt.y - s->dragOffset - int(bar.rc.top) - bar.arrow;
            const int top = range > 0 ? std::clamp((along * bar.last + range / 2) / range, 0, bar.last) : 0;
            if (top != s->top) {
                s->top = top;
                InvalidateRect(list, nullptr, FALSE);
            }
            return 0;
        }
        if (const int i = itemAt(combo, *s, list, pt); i >= 0 && i != s->hot) {
            s->hot = i;
            InvalidateRect(list, nullptr, FALSE);
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        RECT rc;
        GetClientRect(list, &rc);
        if (!PtInRect(&rc, pt)) { // a click anywhere else closes the list
            closeUp(combo, *s, Close::Cancel);
            return 0;
        }
        const ListBar bar = listBar(combo, *s, list);
        switch (barPartAt(bar, pt)) {
        case BarPart::None: break;
        case BarPart::LineUp: scrollList(combo, *s, -1); return 0;
        case BarPart::LineDown: scrollList(combo, *s, 1); return 0;
        case BarPart::PageUp: scrollList(combo, *s, -listPage(combo, *s)); return 0;
        case BarPart::PageDown: scrollList(combo, *s, listPage(combo, *s)); return 0;
        case BarPart::Thumb:
            s->dragging = true;
            s->dragOffset = pt.y - bar.thumbTop;
            return 0;
        }
        s->pressed = true;
        SendMessageW(list, WM_MOUSEMOVE, wParam, lParam);
        return 0;
    }
    case WM_LBUTTONUP:
        if (std::exchange(s->dragging, false))
            return 0;
        // The release of the press that dropped the list is not a choice; one over an item is.
        if (const int i = itemAt(combo, *s, list, pt); i >= 0 && s->pressed) {
            s->hot = i;
            closeUp(combo, *s, Close::Choose);
        }
        return 0;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
        RECT rc;
        GetClientRect(list, &rc);
        if (!PtInRect(&rc, pt))
            closeUp(combo, *s, Close::Cancel);
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != list)
            closeUp(combo, *s, Close::Cancel);
        return 0;
    }
    return DefWindowProcW(list, msg, wParam, lParam);
}

// Characters typed this soon after the one before continue its run.
constexpr LONG kTypeAheadMs = 1000;

// A character typed in a drop-down list (closed or open), as a list box takes it: the next item
// starting with it (a letter typed again cycles through those), or with the quick run of
// characters typed before it, case-insensitive. Closed, that item is selected (CBN_SELCHANGE);
// open, it is the list's choice.
void typeAhead(HWND combo, ControlState& s, char16_t c, LONG time)
{
    if (c < u' ' || s.items.empty())
        return;
    const bool quick = !s.search.empty() && time - s.searchTime >= 0 && time - s.searchTime <= kTypeAheadMs;
    s.search = quick ? s.search + c : std::u16string(1, c);
    s.searchTime = time;
    const int current = s.dropped ? s.hot : s.cursel;
    const char16_t first[] = {s.search[0], 0};
    const bool repeated = std::ranges::all_of(s.search, [&](char16_t k) {
        const char16_t one[] = {k, 0};
        return lstrcmpiW(one, first) == 0;
    });
    // A run of one letter cycles; a longer run matches from the current item on.
    int found = repeated ? findItem(s, current, std::u16string_view(first, 1), false)
                         : findItem(s, current - 1, s.search, false);
    if (found < 0 && !repeated)
        found = findItem(s, current, std::u16string_view(&c, 1), false);
    if (found < 0 || found == current)
        return;
    if (s.dropped) {
        s.hot = found;
        keepHotShown(combo, s);
        InvalidateRect(s.list, nullptr, FALSE);
        return;
    }
    selectItem(combo, s, found);
    InvalidateRect(combo, nullptr, FALSE);
    notifyParent(combo, CBN_SELCHANGE);
}

// A drop-down combo's own clicks and keys: the button (a drop-down list's whole field) and F4
// or Alt+Up/Down drop the list or close it; while it is down the arrow and page keys move its
// choice, Enter chooses and Escape closes. FALSE for input it leaves alone.
bool comboInput(HWND hWnd, ControlState& s, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (!isDropDown(hWnd))
        return false;
    result = 0;
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetFocus(hWnd);
        RECT rc;
        GetClientRect(hWnd, &rc);
        const bool list = (DWORD(GetWindowLongW(hWnd, GWL_STYLE)) & 3) == CBS_DROPDOWNLIST;
        if (list || GET_X_LPARAM(lParam) >= rc.right - GetSystemMetrics(SM_CXVSCROLL)) {
            if (s.dropped) {
                closeUp(hWnd, s, Close::Cancel);
            } else {
                dropDown(hWnd, s);
                s.pressed = false; // the list waits for a press of its own, or this one's release
            }
        }
        return true;
    }
    case WM_SYSKEYDOWN:
        if (wParam != VK_DOWN && wParam != VK_UP)
            return false;
        [[fallthrough]];
    case WM_KEYDOWN:
        if (wParam == VK_F4 || msg == WM_SYSKEYDOWN) {
            if (s.dropped)
                closeUp(hWnd, s, Close::Choose);
            else
                dropDown(hWnd, s);
            return true;
        }
        if (!s.dropped)
            return false;
        if (wParam == VK_RETURN)
            closeUp(hWnd, s, Close::Choose);
        else if (wParam == VK_ESCAPE)
            closeUp(hWnd, s, Close::Cancel);
        else
            moveHot(hWnd, s, UINT(wParam));
        return true;
    case WM_GETDLGCODE:
        // While the list is down, Enter and Escape are the list's, not the dialog's.
        if (s.dropped && lParam) {
            const auto* m = reinterpret_cast<const MSG*>(lParam);
            if (m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
                result = DLGC_WANTALLKEYS;
        }
        result |= DefWindowProcW(hWnd, msg, wParam, lParam);
        return true;
    case WM_CHAR:
        if ((DWORD(GetWindowLongW(hWnd, GWL_STYLE)) & 3) != CBS_DROPDOWNLIST)
            return false;
        typeAhead(hWnd, s, char16_t(wParam), GetMessageTime());
        return true;
    case WM_MOUSEWHEEL: // the focus's, so the combo's: it scrolls the dropped list
        if (!s.dropped || !s.list)
            return false;
        scrollList(hWnd, s, -3 * GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA);
        return true;
    case WM_KILLFOCUS:
        closeUp(hWnd, s, Close::Cancel);
        return false;
    }
    return false;
}

// Replaces units a..b of an edit's text (inserting no more than its limit allows), puts the
// caret after the insertion and reports the change.
void replaceRange(HWND hWnd, ControlState& s, int a, int b, std::u16string_view with)
{
    // The edit's own text: a subclass may answer text queries differently.
    std::u16string text(size_t(DefWindowProcW(hWnd, WM_GETTEXTLENGTH, 0, 0)) + 1, u'\0');
    text.resize(size_t(std::max<LRESULT>(
        0, DefWindowProcW(hWnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())))));
    a = std::clamp(a, 0, int(text.size()));
    b = std::clamp(b, a, int(text.size()));
    std::u16string insert(with);
    size_t room = size_t(std::max(0, s.limit - (int(text.size()) - (b - a))));
    insert.resize(std::min(insert.size(), room));
    text.replace(size_t(a), size_t(b - a), insert);
    DefWindowProcW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    s.selStart = s.selEnd = a + int(insert.size());
    s.modified = true;
    notifyParent(hWnd, EN_UPDATE);
    notifyParent(hWnd, EN_CHANGE);
}

// An edit control's selection, limit and flags; its text is the window text.
LRESULT editMessage(HWND hWnd, ControlState& s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto length = [&] { return int(DefWindowProcW(hWnd, WM_GETTEXTLENGTH, 0, 0)); };
    auto clampSel = [&] {
        int n = length();
        s.selStart = std::clamp(s.selStart, 0, n);
        s.selEnd = std::clamp(s.selEnd, 0, n);
    };
    switch (msg) {
    case WM_SETTEXT: {
        LRESULT r = DefWindowProcW(hWnd, msg, wParam, lParam);
        s.selStart = s.selEnd = 0;
        s.modified = false;
        // A single-line edit reports text set by the program too; a multiline one does not.
        if (!(GetWindowLongW(hWnd, GWL_STYLE) & ES_MULTILINE))
            notifyParent(hWnd, EN_UPDATE), notifyParent(hWnd, EN_CHANGE);
        return r;
    }
    case EM_GETSEL:
        clampSel();
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = DWORD(std::min(s.selStart, s.selEnd));
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = DWORD(std::max(s.selStart, s.selEnd));
        return MAKELONG(std::min(s.selStart, s.selEnd), std::max(s.selStart, s.selEnd));
    case EM_SETSEL: {
        // -1 as start removes the selection; -1 as end (or any negative) means the end of the text.
        int start = int(wParam), end = int(lParam);
        if (start == -1) {
            s.selStart = s.selEnd = std::max(s.selStart, s.selEnd);
        } else {
            s.selStart = start < 0 ? length() : start;
            s.selEnd = end < 0 ? length() : end;
        }
        clampSel();
        return 0;
    }
    case EM_REPLACESEL:
        clampSel();
        replaceRange(hWnd, s, std::min(s.selStart, s.selEnd), std::max(s.selStart, s.selEnd),
                     lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"");
        return 0;
    case WM_CHAR: {
        // Typing: replaces the selection; backspace deletes before the caret.
        DWORD style = DWORD(GetWindowLongW(hWnd, GWL_STYLE));
        if (style & ES_READONLY)
            return 0;
        clampSel();
        int a = std::min(s.selStart, s.selEnd), b = std::max(s.selStart, s.selEnd);
        char16_t ch = char16_t(wParam);
        if (ch == u'\b') {
            if (a == b && a > 0)
                --a;
            if (a != b)
                replaceRange(hWnd, s, a, b, u"");
            return 0;
        }
        std::u16string insert;
        if (ch == u'\r' && (style & ES_MULTILINE))
            insert = u"\r\n";
        else if (ch >= 0x20 && !((style & ES_NUMBER) && (ch < u'0' || ch > u'9')))
            insert = std::u16string(1, ch);
        if (insert.empty() || length() - (b - a) + int(insert.size()) > s.limit)
            return 0; // not a character the edit takes, or no room left
        replaceRange(hWnd, s, a, b, insert);
        return 0;
    }
    case WM_KEYDOWN: {
        clampSel();
        int a = std::min(s.selStart, s.selEnd), b = std::max(s.selStart, s.selEnd);
        switch (wParam) {
        case VK_LEFT: s.selStart = s.selEnd = a == b ? std::max(0, a - 1) : a; break;
        case VK_RIGHT: s.selStart = s.selEnd = a == b ? std::min(length(), b + 1) : b; break;
        case VK_HOME: s.selStart = s.selEnd = 0; break;
        case VK_END: s.selStart = s.selEnd = length(); break;
        case VK_DELETE:
            if (GetWindowLongW(hWnd, GWL_STYLE) & ES_READONLY)
                break;
            if (a == b && b < length())
                ++b;
            if (a != b)
                replaceRange(hWnd, s, a, b, u"");
            break;
        default: break;
        }
        return 0;
    }
    case EM_SETLIMITTEXT:
        s.limit = wParam == 0 ? 0x7FFFFFFE : int(std::min<WPARAM>(wParam, 0x7FFFFFFE));
        return 0;
    case EM_GETLIMITTEXT:
        return s.limit;
    case EM_SETREADONLY: {
        LONG style = GetWindowLongW(hWnd, GWL_STYLE);
        SetWindowLongW(hWnd, GWL_STYLE, wParam ? style | LONG(ES_READONLY) : style & ~LONG(ES_READONLY));
        return TRUE;
    }
    case EM_GETMODIFY:
        return s.modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        s.modified = wParam != 0;
        return 0;
    default:
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    }
}

// A combo box's heights, drop-down width and state, and the painting of an owner-drawn one.
LRESULT comboMessage(HWND hWnd, ControlState& s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const bool variable = (DWORD(GetWindowLongW(hWnd, GWL_STYLE)) & CBS_OWNERDRAWVARIABLE) != 0;
    const int index = int(wParam);
    RECT window;
    GetWindowRect(hWnd, &window);
    switch (msg) {
    case WM_CREATE:
        measureItem(hWnd, s, -1);
        if (isOwnerDrawCombo(hWnd) && !variable) {
            // The one height of a fixed combo's items, asked for as item 0.
            MEASUREITEMSTRUCT mis{ODT_COMBOBOX, UINT(GetDlgCtrlID(hWnd)), 0, 0, UINT(s.itemHeight), 0};
            SendMessageW(GetParent(hWnd), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
            s.itemHeight = int(mis.itemHeight);
        }
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    case WM_PAINT:
        if (!isOwnerDrawCombo(hWnd))
            return DefWindowProcW(hWnd, msg, wParam, lParam);
        drawThroughParent(hWnd, s);
        return 0;
    case CB_SETITEMHEIGHT:
        if (lParam < 0 || lParam > 255 || index < -1)
            return CB_ERR;
        if (index == -1)
            s.fieldHeight = int(lParam);
        else if (variable && index < int(s.items.size()))
            s.items[size_t(index)].height = int(lParam);
        else if (variable)
            return CB_ERR;
        else
            s.itemHeight = int(lParam);
        return 0;
    case CB_GETITEMHEIGHT:
        if (index == -1)
            return s.fieldHeight;
        if (variable)
            return index >= 0 && index < int(s.items.size()) ? s.items[size_t(index)].height : CB_ERR;
        return s.itemHeight;
    case CB_SETDROPPEDWIDTH:
        s.droppedWidth = index;
        return std::max(s.droppedWidth, int(window.right - window.left));
    case CB_GETDROPPEDWIDTH:
        return std::max(s.droppedWidth, int(window.right - window.left));
    case CB_SHOWDROPDOWN:
        if (wParam)
            dropDown(hWnd, s);
        else
            closeUp(hWnd, s, Close::Quietly);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return s.dropped;
    case CB_SETMINVISIBLE:
        if (index <= 0)
            return FALSE;
        s.minVisible = index;
        return TRUE;
    case CB_GETMINVISIBLE:
        return s.minVisible ? s.minVisible : kDefaultMinVisible;
    case CB_GETTOPINDEX:
        return s.top;
    case CB_SETTOPINDEX:
        if (index < 0 || index >= int(s.items.size()))
            return CB_ERR;
        s.top = 0;
        if (s.list)
            scrollList(hWnd, s, index);
        else
            s.top = index;
        return 0;
    default:
        return DefWindowProcW(hWnd, msg, wParam, lParam);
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
    case Kind::Button:
        if ((style & BS_TYPEMASK) == BS_OWNERDRAW)
            return false;
        break;
    case Kind::ComboBox:
        if (isOwnerDrawCombo(hWnd))
            return false;
        break;
    case Kind::Static:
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
    case Kind::Button: qvmfc::PaintButtonFace(hWnd, dc, s.check, s.pushed, s.font); break;
    case Kind::Static: qvmfc::PaintStaticFace(hWnd, dc, s.font); break;
    case Kind::Edit: qvmfc::PaintEditFace(hWnd, dc, s.selStart, s.selEnd, s.font); break;
    case Kind::ListBox: {
        std::vector<std::u16string> texts;
        std::vector<bool> selected;
        for (const ListEntry& e : s.items) {
            texts.push_back(e.text);
            selected.push_back(e.selected);
        }
        const bool multiple = (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
        // The caret's item is kept in view.
        RECT rc;
        GetClientRect(hWnd, &rc);
        const int rows = std::max(1, int(rc.bottom / std::max(1, s.itemHeight)));
        const int keep = multiple ? s.caret : s.cursel;
        const int top = keep >= rows ? keep - rows + 1 : 0;
        qvmfc::PaintListFace(hWnd, dc, qvmfc::ListFace{&texts, &selected, multiple ? -1 : s.cursel, top, s.itemHeight},
                             s.font);
        break;
    }
    case Kind::ComboBox: {
        std::u16string text(size_t(DefWindowProcW(hWnd, WM_GETTEXTLENGTH, 0, 0)) + 1, u'\0');
        text.resize(size_t(std::max<LRESULT>(
            0, DefWindowProcW(hWnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())))));
        qvmfc::PaintComboFace(hWnd, dc, text, s.font);
        break;
    }
    }
    EndPaint(hWnd, &ps);
    return true;
}

// The height of a drop-down combo's field: its font's line, or an owner-drawn one's field.
int comboFieldHeight(HWND hWnd, const ControlState& s)
{
    if (isOwnerDrawCombo(hWnd))
        return s.fieldHeight + 6;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, s.font ? static_cast<HGDIOBJ>(s.font) : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return std::max<int>(tm.tmHeight, 8) + 8;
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

LRESULT controlMessage(HWND hWnd, ControlState* s, UINT msg, WPARAM wParam, LPARAM lParam);

// One procedure per class, so the kind is known whatever name a superclass gives the class.
template <size_t N>
LRESULT CALLBACK ControlProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        {
            std::lock_guard lock(g_mutex);
            g_states[hWnd] = new ControlState(kClasses[N].kind);
        }
        // A group box shows the controls inside it.
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        const DWORD style = cs ? DWORD(cs->style) : 0;
        if (kClasses[N].kind == Kind::Button && (style & BS_TYPEMASK) == BS_GROUPBOX)
            SetWindowLongW(hWnd, GWL_EXSTYLE, GetWindowLongW(hWnd, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    }
    ControlState* s = stateOf(hWnd);
    if (LRESULT r = 0; s && s->kind == Kind::Static && qvmfc::StaticPictureMessage(hWnd, msg, wParam, lParam, r))
        return r;
    if (msg == WM_NCDESTROY) {
        if (s && s->list)
            DestroyWindow(std::exchange(s->list, nullptr));
        {
            std::lock_guard lock(g_mutex);
            g_states.erase(hWnd);
        }
        delete s;
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    }
    if (!s)
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    // A drop-down combo shows its field: the rest of the height it is given is its list's, and
    // what lies under that part shows through it.
    const bool dropDown = s->kind == Kind::ComboBox && (DWORD(GetWindowLongW(hWnd, GWL_STYLE)) & 3) != 1;
    switch (msg) {
    case WM_NCCALCSIZE:
        if (dropDown) {
            const LRESULT r = DefWindowProcW(hWnd, msg, wParam, lParam);
            RECT& client = *reinterpret_cast<RECT*>(lParam); // rgrc[0] leads NCCALCSIZE_PARAMS too
            client.bottom = std::min<LONG>(client.bottom, client.top + comboFieldHeight(hWnd, *s));
            return r;
        }
        break;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (dropDown)
            SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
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
    const LRESULT r = controlMessage(hWnd, s, msg, wParam, lParam);
    if (changesFace(msg) && IsWindow(hWnd))
        InvalidateRect(hWnd, nullptr, FALSE);
    return r;
}

LRESULT controlMessage(HWND hWnd, ControlState* s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (s->kind == Kind::Button) {
        DWORD type = DWORD(GetWindowLongW(hWnd, GWL_STYLE)) & BS_TYPEMASK;
        switch (msg) {
        case BM_GETSTATE:
            return s->check | (s->pushed ? BST_PUSHED : 0) | (GetFocus() == hWnd ? BST_FOCUS : 0);
        case BM_SETSTATE:
            if (s->pushed != (wParam != 0)) {
                s->pushed = wParam != 0;
                InvalidateRect(hWnd, nullptr, TRUE);
            }
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            s->tracking = true;
            SetCapture(hWnd);
            SetFocus(hWnd);
            SendMessageW(hWnd, BM_SETSTATE, TRUE, 0);
            if (msg == WM_LBUTTONDBLCLK &&
                (isRadio(hWnd) || type == BS_OWNERDRAW || (GetWindowLongW(hWnd, GWL_STYLE) & BS_NOTIFY)))
                SendMessageW(GetParent(hWnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hWnd), BN_DOUBLECLICKED),
                             reinterpret_cast<LPARAM>(hWnd));
            return 0;
        case WM_MOUSEMOVE:
            if (s->tracking) {
                RECT client;
                GetClientRect(hWnd, &client);
                POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                SendMessageW(hWnd, BM_SETSTATE, PtInRect(&client, pt), 0);
            }
            return 0;
        case WM_LBUTTONUP:
            if (s->tracking) {
                const bool click = s->pushed;
                s->tracking = false;
                SendMessageW(hWnd, BM_SETSTATE, FALSE, 0);
                if (GetCapture() == hWnd)
                    ReleaseCapture();
                if (click)
                    SendMessageW(hWnd, BM_CLICK, 0, 0);
            }
            return 0;
        case WM_CAPTURECHANGED:
            if (s->tracking && reinterpret_cast<HWND>(lParam) != hWnd) {
                s->tracking = false;
                SendMessageW(hWnd, BM_SETSTATE, FALSE, 0);
            }
            return 0;
        case WM_PAINT:
            if (type != BS_OWNERDRAW)
                break;
            drawThroughParent(hWnd, *s);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
            if (type == BS_OWNERDRAW)
                InvalidateRect(hWnd, nullptr, TRUE);
            break;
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
    } else if (s->kind == Kind::Static && (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK)) {
        if (GetWindowLongW(hWnd, GWL_STYLE) & SS_NOTIFY)
            SendMessageW(GetParent(hWnd), WM_COMMAND,
                         MAKEWPARAM(GetDlgCtrlID(hWnd), msg == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK),
                         reinterpret_cast<LPARAM>(hWnd));
        return 0;
    } else if (s->kind == Kind::ComboBox && (msg == WM_CREATE || msg == WM_PAINT || msg == CB_SETITEMHEIGHT ||
                                             msg == CB_GETITEMHEIGHT || msg == CB_SETDROPPEDWIDTH ||
                                             msg == CB_GETDROPPEDWIDTH || msg == CB_SHOWDROPDOWN ||
                                             msg == CB_GETDROPPEDSTATE || msg == CB_SETMINVISIBLE ||
                                             msg == CB_GETMINVISIBLE || msg == CB_GETTOPINDEX ||
                                             msg == CB_SETTOPINDEX)) {
        return comboMessage(hWnd, *s, msg, wParam, lParam);
    } else if (LRESULT r = 0; s->kind == Kind::ComboBox && comboInput(hWnd, *s, msg, wParam, lParam, r)) {
        return r;
    } else if (s->kind == Kind::ListBox && isListBoxExtra(hWnd, msg)) {
        return listBoxExtra(hWnd, *s, msg, wParam, lParam);
    } else if (s->kind == Kind::ListBox || s->kind == Kind::ComboBox) {
        return listMessage(hWnd, *s, msg, wParam, lParam, s->kind == Kind::ComboBox);
    } else if (s->kind == Kind::Edit) {
        return editMessage(hWnd, *s, msg, wParam, lParam);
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

// The scroll bar control: its bar (SB_CTL) is kept by the window layer; a click tells the
// parent the line or page step it asks for, and the parent moves the bar, as on Windows.
LRESULT CALLBACK ScrollBarProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const bool vertical = (DWORD(GetWindowLongW(hWnd, GWL_STYLE)) & SBS_VERT) != 0;
    RECT rc;
    GetClientRect(hWnd, &rc);
    const int length = vertical ? rc.bottom : rc.right, thickness = vertical ? rc.right : rc.bottom;
    const int arrow = std::min(thickness, length / 2);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(hWnd, SB_CTL, &si);
    const int track = std::max(length - 2 * arrow, 1);
    const int span = std::max(si.nMax - si.nMin + 1, 1);
    const int thumb = std::max(track * std::max<int>(int(si.nPage), 1) / span, std::min(8, track));
    const int thumbAt = arrow + (span > 1 ? (track - thumb) * (si.nPos - si.nMin) / std::max(span - std::max<int>(int(si.nPage), 1), 1) : 0);
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hWnd, &ps);
        FillRect(dc, &rc, GetSysColorBrush(COLOR_SCROLLBAR));
        RECT face = vertical ? RECT{0, thumbAt, rc.right, thumbAt + thumb} : RECT{thumbAt, 0, thumbAt + thumb, rc.bottom};
        FillRect(dc, &face, GetSysColorBrush(COLOR_BTNFACE));
        EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        const int at = vertical ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
        const int code = at < arrow ? SB_LINELEFT : at >= length - arrow ? SB_LINERIGHT
                         : at < thumbAt                                 ? SB_PAGELEFT
                         : at >= thumbAt + thumb                        ? SB_PAGERIGHT
                                                                        : -1;
        HWND parent = GetParent(hWnd);
        if (code >= 0 && parent) {
            const UINT note = vertical ? WM_VSCROLL : WM_HSCROLL;
            SendMessageW(parent, note, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(hWnd));
            SendMessageW(parent, note, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(hWnd));
        }
        return 0;
    }
    default:
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    }
}

} // namespace

BOOL AfxRegisterControlClasses()
{
    static BOOL ok = [] {
        for (size_t i = 0; i < std::size(kClasses); ++i) {
            WNDCLASSW wc = {};
            wc.lpfnWndProc = procFor(i, std::make_index_sequence<std::size(kClasses)>());
            wc.lpszClassName = kClasses[i].name;
            if (!RegisterClassW(&wc))
                return FALSE;
        }
        WNDCLASSW drop = {};
        drop.lpfnWndProc = &DropListProc;
        drop.lpszClassName = kDropListClass;
        if (!RegisterClassW(&drop))
            return FALSE;
        WNDCLASSW bar = {};
        bar.lpfnWndProc = &ScrollBarProc;
        bar.lpszClassName = u"ScrollBar";
        if (!RegisterClassW(&bar))
            return FALSE;
        INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
        return InitCommonControlsEx(&icc);
    }();
    return ok;
}

BOOL AfxSetControlValueForTesting(HWND hWnd, std::u16string_view value)
{
    ControlState* s = stateOf(hWnd);
    if (!s) {
        qvcc::Control* c = qvcc::ControlFromHandle(hWnd);
        return c ? c->SetValueForTesting(value) : FALSE;
    }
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
        DWORD type = DWORD(GetWindowLongW(hWnd, GWL_STYLE)) & 3;
        bool editable = combo && (type == CBS_SIMPLE || type == CBS_DROPDOWN);
        if (i < 0 && editable) {
            // Typed into the edit field: the text stays, no item is selected.
            s->cursel = -1;
            DefWindowProcW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
            notifyParent(hWnd, CBN_EDITUPDATE);
            notifyParent(hWnd, CBN_EDITCHANGE);
            return TRUE;
        }
        if (i < 0 && !parseIndex(value, &index))
            return FALSE;
        if (index >= int(s->items.size()))
            return FALSE;
        if (!combo && (GetWindowLongW(hWnd, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))) {
            // A multiple-selection list takes the item as a click on it.
            SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, index * std::max(1, s->itemHeight) + 1));
            return TRUE;
        }
        SendMessageW(hWnd, combo ? CB_SETCURSEL : LB_SETCURSEL, WPARAM(index), 0);
        // A user's pick is reported; a list box reports only with LBS_NOTIFY.
        if (combo) {
            notifyParent(hWnd, CBN_SELCHANGE);
            notifyParent(hWnd, CBN_SELENDOK);
        } else if (GetWindowLongW(hWnd, GWL_STYLE) & LBS_NOTIFY) {
            notifyParent(hWnd, LBN_SELCHANGE);
        }
        return TRUE;
    }
    }
    return FALSE;
}
