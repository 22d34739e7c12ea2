#include "platform/mfcui/internal/ComboBoxControl.h"

#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/internal/ControlPaint.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/mfcui/internal/ControlPaint.h"
#include "platform/mfcui/internal/EditControl.h"
#include "platform/mfcui/internal/ListBoxControl.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Display.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <string>
#include <utility>

namespace qvmfc {

namespace {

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
    const bool ownerDraw = IsOwnerDrawCombo(combo);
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
    NotifyParent(combo, CBN_DROPDOWN); // the owner may fill the list first
    if (!IsWindow(combo) || !s.dropped)
        return;
    RECT window, client, area;
    GetWindowRect(combo, &window);
    GetClientRect(combo, &client);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    // The height the combo was given below its field is its list's, shrunk to its items.
    const int given = std::max<int>(0, s.givenHeight - (window.bottom - window.top)) - 2;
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
    if (s.edit && s.hot < 0) {
        // Typed text: the item it names, else the first it starts.
        std::u16string text(size_t(DefWindowProcW(combo, WM_GETTEXTLENGTH, 0, 0)) + 1, u'\0');
        text.resize(size_t(std::max<LRESULT>(
            0, DefWindowProcW(combo, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())))));
        if (!text.empty()) {
            s.hot = FindItem(s, -1, text, true);
            if (s.hot < 0)
                s.hot = FindItem(s, -1, text, false);
        }
    }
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
    scrollList(combo, s, std::max(s.hot, 0));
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
        SelectItem(combo, s, s.hot);
        InvalidateRect(combo, nullptr, FALSE);
    }
    if (how != Close::Quietly)
        NotifyParent(combo, how == Close::Choose ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (!IsWindow(combo))
        return;
    NotifyParent(combo, CBN_CLOSEUP);
    if (changed && IsWindow(combo))
        NotifyParent(combo, CBN_SELCHANGE);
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

// A simple combo's list, always shown under its field: a click chooses the item at once
// (CBN_SELCHANGE) and gives the combo the focus; the scroll bar
// scrolls it, its thumb dragged.
bool SimpleListInput(HWND list, HWND combo, ControlState& s, UINT msg, POINT pt, LRESULT& result)
{
    result = 0;
    switch (msg) {
    case WM_MOUSEACTIVATE: result = MA_NOACTIVATE; return true;
    case WM_MOUSEMOVE: return !s.dragging;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (GetFocus() != combo)
            SetFocus(combo);
        if (!IsWindow(combo))
            return true;
        const ListBar bar = listBar(combo, s, list);
        switch (barPartAt(bar, pt)) {
        case BarPart::None: break;
        case BarPart::LineUp: scrollList(combo, s, -1); return true;
        case BarPart::LineDown: scrollList(combo, s, 1); return true;
        case BarPart::PageUp: scrollList(combo, s, -listPage(combo, s)); return true;
        case BarPart::PageDown: scrollList(combo, s, listPage(combo, s)); return true;
        case BarPart::Thumb:
            s.dragging = true;
            s.dragOffset = pt.y - bar.thumbTop;
            SetCapture(list);
            return true;
        }
        const int i = itemAt(combo, s, list, pt);
        if (i < 0)
            return true;
        s.hot = i;
        InvalidateRect(list, nullptr, FALSE);
        if (i != s.cursel) {
            SelectItem(combo, s, i);
            InvalidateRect(combo, nullptr, FALSE);
            NotifyParent(combo, CBN_SELCHANGE);
        }
        return true;
    }
    case WM_LBUTTONUP:
        if (std::exchange(s.dragging, false) && GetCapture() == list)
            ReleaseCapture();
        return true;
    case WM_CAPTURECHANGED: s.dragging = false; return true;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: return true;
    default: return false;
    }
}

// A simple combo's list shows the selection, or the item typed text starts, scrolled into view.
void showSimpleChoice(HWND combo, ControlState& s, int item)
{
    if (!s.list)
        return;
    s.hot = item;
    const int count = int(s.items.size());
    s.top = std::clamp(s.top, 0, std::max(0, firstShown(combo, s, count - 1, listHeight(s.list))));
    keepHotShown(combo, s);
    InvalidateRect(s.list, nullptr, FALSE);
}

LRESULT CALLBACK DropListProc(HWND list, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto combo = reinterpret_cast<HWND>(GetWindowLongPtrW(list, GWLP_USERDATA));
    ControlState* s = combo ? ControlStateOf(combo) : nullptr;
    if (!s || s->list != list)
        return DefWindowProcW(list, msg, wParam, lParam);
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (!isDropDown(combo))
        if (LRESULT r = 0; SimpleListInput(list, combo, *s, msg, pt, r))
            return r;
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

// A character typed in a drop-down list (closed or open), as a list box takes it. Closed, the
// item it finds is selected (CBN_SELCHANGE); open, it is the list's choice.
void typeAhead(HWND combo, ControlState& s, char16_t c, LONG time)
{
    const int found = TypeAheadFind(s, s.dropped ? s.hot : s.cursel, c, time);
    if (found < 0)
        return;
    if (s.dropped) {
        s.hot = found;
        keepHotShown(combo, s);
        InvalidateRect(s.list, nullptr, FALSE);
        return;
    }
    SelectItem(combo, s, found);
    InvalidateRect(combo, nullptr, FALSE);
    NotifyParent(combo, CBN_SELCHANGE);
}

bool isDropDownList(HWND hWnd) { return (DWORD(GetWindowLongW(hWnd, GWL_STYLE)) & 3) == CBS_DROPDOWNLIST; }

// The item a closed combo's key selects from its selection (a drop-down list's Home and End
// too; an editable field keeps those); -1 for other keys.
int closedKeyTarget(HWND hWnd, const ControlState& s, UINT key)
{
    const int count = int(s.items.size());
    if (!count)
        return -1;
    // A simple combo goes on from the item its list shows for typed or set text.
    const int from = s.cursel >= 0 || isDropDown(hWnd) ? s.cursel : s.hot;
    switch (key) {
    case VK_UP: return std::max(0, from - 1);
    case VK_DOWN: return std::min(count - 1, from + 1);
    case VK_PRIOR: return std::max(0, from - 8);
    case VK_NEXT: return std::min(count - 1, std::max(from, 0) + 8);
    case VK_LEFT: return isDropDownList(hWnd) ? std::max(0, from - 1) : -1;
    case VK_RIGHT: return isDropDownList(hWnd) ? std::min(count - 1, from + 1) : -1;
    case VK_HOME: return isDropDownList(hWnd) ? 0 : -1;
    case VK_END: return isDropDownList(hWnd) ? count - 1 : -1;
    default: return -1;
    }
}

// Whether a point of the client area lies on the drop button (a drop-down list's whole field).
bool onButton(HWND hWnd, POINT pt)
{
    if (!isDropDown(hWnd))
        return false;
    if (isDropDownList(hWnd))
        return true;
    RECT rc;
    GetClientRect(hWnd, &rc);
    return pt.x >= rc.right - 2 - GetSystemMetrics(SM_CXVSCROLL);
}

} // namespace

bool IsOwnerDrawCombo(HWND hWnd)
{
    return (DWORD(GetWindowLongW(hWnd, GWL_STYLE)) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
}

void MeasureComboItem(HWND hWnd, ControlState& s, int index)
{
    if (s.kind != ControlKind::ComboBox || !IsOwnerDrawCombo(hWnd))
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

namespace {

bool ComboInput(HWND hWnd, ControlState& s, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (GetFocus() != hWnd)
            SetFocus(hWnd);
        if (!IsWindow(hWnd))
            return true;
        if (!onButton(hWnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}))
            return false; // the field's: it places the caret
        if (s.dropped) {
            closeUp(hWnd, s, Close::Cancel);
        } else {
            dropDown(hWnd, s);
            s.pressed = false; // the list waits for a press of its own, or this one's release
        }
        return true;
    }
    case WM_SYSKEYDOWN:
        if (!isDropDown(hWnd) || (wParam != VK_DOWN && wParam != VK_UP))
            return false;
        [[fallthrough]];
    case WM_KEYDOWN:
        if (isDropDown(hWnd) && (wParam == VK_F4 || msg == WM_SYSKEYDOWN)) {
            if (s.dropped)
                closeUp(hWnd, s, Close::Choose);
            else
                dropDown(hWnd, s);
            return true;
        }
        if (!s.dropped) {
            // A closed combo's arrows move its selection, as a user's choice.
            const int to = closedKeyTarget(hWnd, s, UINT(wParam));
            if (to < 0)
                return false;
            if (to != s.cursel) {
                SelectItem(hWnd, s, to);
                InvalidateRect(hWnd, nullptr, FALSE);
                if (!isDropDown(hWnd))
                    showSimpleChoice(hWnd, s, to);
                NotifyParent(hWnd, CBN_SELCHANGE);
            }
            return true;
        }
        if (wParam == VK_RETURN) {
            closeUp(hWnd, s, Close::Choose);
        } else if (wParam == VK_ESCAPE) {
            closeUp(hWnd, s, Close::Cancel);
        } else if (s.edit && (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_DELETE || wParam == VK_INSERT)) {
            return false; // the field's
        } else {
            moveHot(hWnd, s, UINT(wParam));
        }
        return true;
    case WM_GETDLGCODE:
        result = DLGC_WANTCHARS | DLGC_WANTARROWS | (s.edit ? DLGC_HASSETSEL : 0);
        // While the list is down, Enter and Escape are the list's, not the dialog's.
        if (s.dropped && lParam) {
            const auto* m = reinterpret_cast<const MSG*>(lParam);
            if (m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
                result |= DLGC_WANTALLKEYS;
        }
        return true;
    case WM_CHAR:
        if (!isDropDownList(hWnd))
            return false;
        typeAhead(hWnd, s, char16_t(wParam), GetMessageTime());
        return true;
    case WM_MOUSEWHEEL: // the focus's, so the combo's: it scrolls the dropped (or simple) list
        if (!s.list || (!s.dropped && isDropDown(hWnd)))
            return false;
        scrollList(hWnd, s, -3 * GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA);
        return true;
    case WM_SETFOCUS:
        InvalidateRect(hWnd, nullptr, FALSE);
        if (s.edit)
            s.edit->Message(msg, wParam, lParam, result);
        NotifyParent(hWnd, CBN_SETFOCUS);
        return true;
    case WM_KILLFOCUS:
        closeUp(hWnd, s, Close::Cancel);
        if (!IsWindow(hWnd))
            return true;
        InvalidateRect(hWnd, nullptr, FALSE);
        if (s.edit)
            s.edit->Message(msg, wParam, lParam, result);
        NotifyParent(hWnd, CBN_KILLFOCUS);
        return true;
    case CB_GETEDITSEL:
        if (!s.edit)
            return false;
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = DWORD(s.edit->SelStart());
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = DWORD(s.edit->SelEnd());
        result = MAKELONG(std::min(s.edit->SelStart(), 0xFFFF), std::min(s.edit->SelEnd(), 0xFFFF));
        return true;
    case CB_SETEDITSEL:
        // A drop-down list has no field to select in.
        if (!s.edit) {
            result = CB_ERR;
            return true;
        }
        s.edit->Select(SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam)));
        result = TRUE;
        return true;
    case CB_LIMITTEXT:
        if (!s.edit) {
            result = CB_ERR;
            return true;
        }
        s.edit->Message(EM_LIMITTEXT, wParam, 0, result);
        result = TRUE;
        return true;
    }
    return false;
}

LRESULT ComboMessage(HWND hWnd, ControlState& s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const bool variable = (DWORD(GetWindowLongW(hWnd, GWL_STYLE)) & CBS_OWNERDRAWVARIABLE) != 0;
    const int index = int(wParam);
    RECT window;
    GetWindowRect(hWnd, &window);
    switch (msg) {
    case WM_CREATE:
        MeasureComboItem(hWnd, s, -1);
        if (IsOwnerDrawCombo(hWnd) && !variable) {
            // The one height of a fixed combo's items, asked for as item 0.
            MEASUREITEMSTRUCT mis{ODT_COMBOBOX, UINT(GetDlgCtrlID(hWnd)), 0, 0, UINT(s.itemHeight), 0};
            SendMessageW(GetParent(hWnd), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
            s.itemHeight = int(mis.itemHeight);
        }
        if (const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam))
            s.givenHeight = cs->cy;
        FitComboField(hWnd, s);
        PlaceSimpleComboList(hWnd, s);
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    case WM_PAINT:
        if (!IsOwnerDrawCombo(hWnd))
            return DefWindowProcW(hWnd, msg, wParam, lParam);
        DrawThroughParent(hWnd, s);
        return 0;
    case CB_SETITEMHEIGHT:
        if (lParam < 0 || lParam > 255 || index < -1)
            return CB_ERR;
        if (index == -1) {
            s.fieldHeight = int(lParam);
            FitComboField(hWnd, s);
        } else if (variable && index < int(s.items.size())) {
            s.items[size_t(index)].height = int(lParam);
        } else if (variable) {
            return CB_ERR;
        } else {
            s.itemHeight = int(lParam);
        }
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

} // namespace

void ComboFieldChanged(HWND hWnd)
{
    ControlState* s = ControlStateOf(hWnd);
    if (!s)
        return;
    // Typed text is no item's choice; the dropped list shows the item it starts.
    s->cursel = -1;
    if (!s->list || (!s->dropped && isDropDown(hWnd)))
        return;
    std::u16string text(size_t(DefWindowProcW(hWnd, WM_GETTEXTLENGTH, 0, 0)) + 1, u'\0');
    text.resize(size_t(std::max<LRESULT>(
        0, DefWindowProcW(hWnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())))));
    if (const int found = text.empty() ? -1 : FindItem(*s, -1, text, false); found >= 0) {
        s->hot = found;
        keepHotShown(hWnd, *s);
    }
    InvalidateRect(s->list, nullptr, FALSE);
}

namespace {

LRESULT comboBoxMessage(HWND hWnd, ControlState& s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: case WM_PAINT: case CB_SETITEMHEIGHT: case CB_GETITEMHEIGHT: case CB_SETDROPPEDWIDTH:
    case CB_GETDROPPEDWIDTH: case CB_SHOWDROPDOWN: case CB_GETDROPPEDSTATE: case CB_SETMINVISIBLE:
    case CB_GETMINVISIBLE: case CB_GETTOPINDEX: case CB_SETTOPINDEX:
        return ComboMessage(hWnd, s, msg, wParam, lParam);
    default: break;
    }
    if (LRESULT r = 0; ComboInput(hWnd, s, msg, wParam, lParam, r))
        return r;
    if (LRESULT r = 0; s.edit && s.edit->Message(msg, wParam, lParam, r))
        return r;
    return ListMessage(hWnd, s, msg, wParam, lParam, true);
}

} // namespace

LRESULT ComboBoxMessage(HWND hWnd, ControlState& s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const LRESULT r = comboBoxMessage(hWnd, s, msg, wParam, lParam);
    if (isDropDown(hWnd) || !s.list || !IsWindow(hWnd))
        return r;
    // A simple combo's list follows its items, its selection and its place.
    switch (msg) {
    case CB_SETCURSEL: case CB_SELECTSTRING: case CB_RESETCONTENT: case CB_ADDSTRING: case CB_INSERTSTRING:
    case CB_DELETESTRING:
        showSimpleChoice(hWnd, s, s.cursel);
        break;
    case WM_SETTEXT:
        // Text set by the program shows the item that is that text.
        if (s.cursel < 0 && lParam)
            showSimpleChoice(hWnd, s, FindItem(s, -1, reinterpret_cast<const char16_t*>(lParam), true));
        break;
    case WM_SIZE: PlaceSimpleComboList(hWnd, s); break;
    default: break;
    }
    return r;
}

void PlaceSimpleComboList(HWND hWnd, ControlState& s)
{
    if (isDropDown(hWnd))
        return;
    RECT rc;
    GetClientRect(hWnd, &rc);
    const int top = std::min<int>(ComboFieldHeight(hWnd, s) + 1, rc.bottom);
    const int width = rc.right - rc.left;
    int height = std::max<int>(0, rc.bottom - top);
    // Without CBS_NOINTEGRALHEIGHT (0x400) the list shows whole rows inside its border: the box
    // is made lower by the part of a row that would show at the list's foot.
    const DWORD style = DWORD(GetWindowLongW(hWnd, GWL_STYLE));
    if (!(style & (0x0400 | CBS_OWNERDRAWVARIABLE))) {
        const int row = std::max(1, s.itemHeight);
        const int extra = height - 2 >= row ? (height - 2) % row : 0;
        if (extra > 0) {
            RECT wr;
            GetWindowRect(hWnd, &wr);
            SetWindowPos(hWnd, nullptr, 0, 0, int(wr.right - wr.left), int(wr.bottom - wr.top) - extra,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            height -= extra;
        }
    }
    if (!s.list) {
        s.list = CreateWindowExW(0, kDropListClass, u"", WS_CHILD | WS_VISIBLE, 0, top, width, height, hWnd, nullptr,
                                 nullptr, nullptr);
        if (s.list)
            SetWindowLongPtrW(s.list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(hWnd));
    } else {
        SetWindowPos(s.list, nullptr, 0, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

int ComboFieldHeight(HWND hWnd, const ControlState& s)
{
    if (IsOwnerDrawCombo(hWnd))
        return s.fieldHeight + 6;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, s.font ? static_cast<HGDIOBJ>(s.font) : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return std::max<int>(tm.tmHeight, 8) + 8;
}

namespace {

// The window's height for its field: the field and the window's frame.
int fieldWindowHeight(HWND hWnd, const ControlState& s)
{
    RECT window, client;
    GetWindowRect(hWnd, &window);
    GetClientRect(hWnd, &client);
    return ComboFieldHeight(hWnd, s) + (window.bottom - window.top) - (client.bottom - client.top);
}

} // namespace

void ComboSizing(HWND hWnd, ControlState& s, WINDOWPOS& wp)
{
    if (!isDropDown(hWnd) || (wp.flags & SWP_NOSIZE) || s.fitting)
        return;
    s.givenHeight = wp.cy;
    wp.cy = fieldWindowHeight(hWnd, s);
}

void FitComboField(HWND hWnd, ControlState& s)
{
    if (!isDropDown(hWnd))
        return;
    RECT window;
    GetWindowRect(hWnd, &window);
    s.fitting = true;
    SetWindowPos(hWnd, nullptr, 0, 0, window.right - window.left, fieldWindowHeight(hWnd, s),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    s.fitting = false;
}

BOOL RegisterComboDropList()
{
    WNDCLASSW drop = {};
    drop.lpfnWndProc = &DropListProc;
    drop.lpszClassName = kDropListClass;
    return RegisterClassW(&drop) ? TRUE : FALSE;
}

void DestroyComboDropList(ControlState& s)
{
    if (s.list)
        DestroyWindow(std::exchange(s.list, nullptr));
}

void PaintCombo(HWND hWnd, HDC dc, ControlState& s)
{
    RECT rc;
    GetClientRect(hWnd, &rc);
    HGDIOBJ oldFont = SelectObject(dc, s.font ? static_cast<HGDIOBJ>(s.font) : GetStockObject(DEFAULT_GUI_FONT));
    const DWORD type = DWORD(GetWindowLongW(hWnd, GWL_STYLE)) & 3;
    const bool list = type == CBS_DROPDOWNLIST;
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    RECT field = rc; // a drop-down combo's client area is its field
    if (type == CBS_SIMPLE) {
        field.bottom = rc.top + std::min<int>(tm.tmHeight + 8, rc.bottom - rc.top);
        // The list paints itself below.
        RECT band = rc;
        band.bottom = std::min<LONG>(rc.bottom, field.bottom + 1);
        FillRect(dc, &band, ControlColours(hWnd, dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE, COLOR_WINDOWTEXT));
    }
    HBRUSH back = ControlColours(hWnd, dc, list ? WM_CTLCOLORLISTBOX : WM_CTLCOLOREDIT, COLOR_WINDOW, COLOR_WINDOWTEXT);
    FillRect(dc, &field, back);
    RECT edge = field;
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (type != CBS_SIMPLE) {
        const int arrow = std::min<int>(GetSystemMetrics(SM_CXVSCROLL), edge.right - edge.left);
        RECT button{edge.right - arrow, edge.top, edge.right, edge.bottom};
        DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (IsWindowEnabled(hWnd) ? 0 : DFCS_INACTIVE));
        edge.right = button.left;
    }
    if (s.edit) {
        s.edit->Paint(dc);
    } else {
        std::u16string text(size_t(DefWindowProcW(hWnd, WM_GETTEXTLENGTH, 0, 0)) + 1, u'\0');
        text.resize(size_t(std::max<LRESULT>(
            0, DefWindowProcW(hWnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())))));
        RECT t{edge.left + 2, edge.top, edge.right - 1, edge.bottom};
        if (list && GetFocus() == hWnd && !s.dropped) {
            RECT band{edge.left + 1, edge.top + 1, edge.right - 1, edge.bottom - 1};
            FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            DrawFocusRect(dc, &band);
        }
        SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, text.c_str(), int(text.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    SelectObject(dc, oldFont);
}

} // namespace qvmfc
