/*
 * Runs a list box over a ControlState: ListBoxMessage handles creation, sizing, focus, mouse, keys
 * and scrolling, and passes item messages to ListMessage, which serves list and combo boxes
 * through one table. A single-selection list keeps its choice in cursel; a multiple-selection list
 * keeps a selected flag per item, with a caret and an anchor for ranges. User input ends in
 * choose, clickMultiple, keyDown or typed, which scroll the item into view and notify the parent.
 * When the row height or window size changes, fitWholeRows must run before updateBar, because the
 * bar's page comes from the final client height.
 */
#include "platform/mfcui/internal/ListBoxControl.h"

#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/mfcui/internal/ComboBoxControl.h"
#include "platform/mfcui/internal/ControlPaint.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/ScrollBar.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <string>
#include <utility>

namespace qvmfc {

namespace {

// One operation behind a pair of messages, so that ListMessage switches once for both kinds of
// control.
enum class ListOp { Add, Insert, Delete, Reset, SetSel, GetSel, GetText, GetTextLen, Count, FindExact, Find, Select,
                    GetData, SetData };
struct ListOpMessage {
    UINT lb, cb;
    ListOp op;
};
// ListMessage compares a message with one column, the one its combo flag picks; a message not
// found there goes to DefWindowProcW. A new operation needs a row here and a case in that switch.
constexpr ListOpMessage kListMessages[] = {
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

// A list without strings finds the item after `after` (wrapping around) whose data is `data`.
int findData(const ControlState& s, int after, LPARAM data)
{
    const int n = int(s.items.size());
    // With 5 items and after = 1 the order is 2, 3, 4, 0, 1, so the item started from is tried
    // last. A negative or too large after starts at item 0.
    const int start = after < 0 || after >= n ? 0 : after + 1;
    for (int k = 0; k < n; ++k)
        if (s.items[size_t((start + k) % n)].data == data)
            return (start + k) % n;
    return -1;
}

} // namespace

// An index out of range clears the selection instead of failing. A combo box's window text follows
// its selection; for a list box this sets cursel alone, and the caret, scrolling, repainting and
// notices are left to the caller.
void SelectItem(HWND hWnd, ControlState& s, int index)
{
    s.cursel = index >= 0 && index < int(s.items.size()) ? index : -1;
    if (s.kind == ControlKind::ComboBox)
        SetWindowTextW(hWnd, s.cursel >= 0 ? s.items[size_t(s.cursel)].text.c_str() : u"");
}

// Searches in the same wrapping order as findData, ignoring case. Without exact, an item matches
// when it begins with the text: "ap" finds "Apple". An empty text therefore matches the first item
// tried.
int FindItem(const ControlState& s, int after, std::u16string_view text, bool exact)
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

namespace {

constexpr LONG kTypeAheadMs = 1000; // characters typed this soon after the one before continue its run

DWORD styleOf(HWND h) { return DWORD(GetWindowLongW(h, GWL_STYLE)); }
bool isMultiple(HWND h) { return (styleOf(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool isExtended(HWND h) { return (styleOf(h) & LBS_EXTENDEDSEL) != 0; }
bool isOwnerDrawn(HWND h) { return (styleOf(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// A list the system draws has strings whatever its style says; LBS_HASSTRINGS matters for
// owner-drawn lists alone.
bool hasStrings(HWND h) { return !isOwnerDrawn(h) || (styleOf(h) & LBS_HASSTRINGS); }

// At least 1, because the result is used as a divisor.
int rowOf(const ControlState& s) { return std::max(1, s.itemHeight); }

// The rows the client area shows whole (one at least).
int rowsShown(HWND h, const ControlState& s)
{
    RECT rc;
    GetClientRect(h, &rc);
    // The division drops a row cut off at the foot: a client 100 high with rows of 16 shows 6.
    return std::max(1, int(rc.bottom - rc.top) / rowOf(s));
}

// The item at a client y; -1 below the last.
int itemAtY(const ControlState& s, int y)
{
    if (y < 0)
        return -1;
    // Rows count from the first one shown: with top 3 and rows of 16, y 40 is item 3 + 2 = 5.
    const int i = s.top + y / rowOf(s);
    return i < int(s.items.size()) ? i : -1;
}

// Callers store the new selection first, so a parent that asks for it while handling the notice
// gets the new one.
void notifySelChange(HWND h)
{
    if (styleOf(h) & LBS_NOTIFY)
        NotifyParent(h, LBN_SELCHANGE);
}

// The vertical scroll bar of a list given WS_VSCROLL, shown while its items overflow.
void updateBar(HWND h, ControlState& s)
{
    if (!s.wantsBar)
        return;
    const int count = int(s.items.size());
    const int rows = rowsShown(h, s);
    // Pulls the top row back when items went or the window grew: 10 items with 4 rows shown allow
    // a top of 6 at most. The range 0 to 9 with a page of 4 set below gives the bar that same last
    // position.
    s.top = std::clamp(s.top, 0, std::max(0, count - rows));
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, count - 1), UINT(rows), s.top, 0};
    // With this style the bar is greyed instead of hidden when there is nothing to scroll.
    if (styleOf(h) & LBS_DISABLENOSCROLL)
        si.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(h, SB_VERT, &si, TRUE);
}

// Callers may pass a top outside the list, such as s.top - 1 or the item count, since it is
// clamped here. A top that doesn't change costs no repaint.
void scrollTo(HWND h, ControlState& s, int top)
{
    const int count = int(s.items.size());
    top = std::clamp(top, 0, std::max(0, count - rowsShown(h, s)));
    if (top == s.top)
        return;
    // Set before updateBar, which reads the bar's position from it.
    s.top = top;
    updateBar(h, s);
    InvalidateRect(h, nullptr, FALSE);
}

// Scrolls as little as shows the item.
void keepShown(HWND h, ControlState& s, int item)
{
    if (item < 0)
        return;
    // With 4 rows from top 2, items 2 to 5 are in view: item 7 moves the top to 4, item 1 moves it
    // to 1, and item 4 moves nothing.
    const int rows = rowsShown(h, s);
    if (item < s.top)
        scrollTo(h, s, item);
    else if (item >= s.top + rows)
        scrollTo(h, s, item - rows + 1);
}

// A single-selection list's user choice: selected, shown, and told when it changed.
void choose(HWND h, ControlState& s, int item)
{
    if (item < 0 || item >= int(s.items.size()))
        return;
    // The caret and the scrolling are brought up to date even when the item is already selected;
    // the repaint and the notice wait for a real change, so dragging within one row sends nothing
    // more.
    s.caret = item;
    keepShown(h, s, item);
    if (item == s.cursel)
        return;
    s.cursel = item;
    InvalidateRect(h, nullptr, FALSE);
    notifySelChange(h);
}

// An extended list's range from its anchor to item, alone or added to what is selected.
bool selectRange(ControlState& s, int item, bool add)
{
    bool changed = false;
    // The anchor may lie on either side: anchor 5 and item 2 select 2 to 5, both ends included.
    // Without add, the items outside the range are deselected.
    const int a = std::min(s.anchor, item), b = std::max(s.anchor, item);
    for (int i = 0; i < int(s.items.size()); ++i) {
        const bool want = (i >= a && i <= b) || (add && s.items[size_t(i)].selected);
        // Compared before the flag is overwritten; the result lets callers notify the parent just
        // when some flag flipped.
        changed |= s.items[size_t(i)].selected != want;
        s.items[size_t(i)].selected = want;
    }
    return changed;
}

// A click (or the pointer dragged with the button down) on item of a multiple-selection list.
void clickMultiple(HWND h, ControlState& s, int item, WPARAM keys, bool first)
{
    // A press below the last item leaves the selection, caret and anchor as they were.
    if (item < 0)
        return;
    bool changed = false;
    if (!isExtended(h)) {
        // first is true for the press of the button and false for the moves that follow, so a drag
        // can't turn items over again and again.
        if (first) { // LBS_MULTIPLESEL: a click turns the item over
            s.items[size_t(item)].selected = !s.items[size_t(item)].selected;
            changed = true;
        }
    } else if (first && (keys & MK_CONTROL) && !(keys & MK_SHIFT)) {
        // Ctrl alone flips this one item and leaves the others, and the next Shift click extends
        // from it.
        s.items[size_t(item)].selected = !s.items[size_t(item)].selected;
        s.anchor = item;
        changed = true;
    } else {
        // A plain press starts a new range; Shift and the moves of a drag keep the old anchor.
        // Pressing on 3 and dragging to 6 selects 3 to 6, and going back to 4 shrinks that to 3 to
        // 4.
        if (first && !(keys & MK_SHIFT))
            s.anchor = item;
        changed = selectRange(s, item, (keys & MK_CONTROL) != 0);
    }
    s.caret = item;
    keepShown(h, s, item);
    InvalidateRect(h, nullptr, FALSE);
    if (changed)
        notifySelChange(h);
}

// Up, Down, the page keys, Home and End: the item they go to from the caret; -1 for other keys.
int keyTarget(HWND h, const ControlState& s, UINT key)
{
    const int count = int(s.items.size());
    if (!count)
        return -1;
    // A single-selection list moves from its selection, or from the caret while nothing is
    // selected.
    const int from = isMultiple(h) ? s.caret : (s.cursel >= 0 ? s.cursel : s.caret);
    // One row less than is shown, so a page step keeps a row of the previous page in view.
    const int page = std::max(1, rowsShown(h, s) - 1);
    int to = from;
    switch (key) {
    case VK_UP:
    case VK_LEFT: to = from - 1; break;
    case VK_DOWN:
    // With nothing selected in a single-selection list, Down takes the first item and doesn't step
    // past it.
    case VK_RIGHT: to = isMultiple(h) || s.cursel >= 0 ? from + 1 : 0; break;
    case VK_PRIOR: to = from - page; break;
    case VK_NEXT: to = from + page; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count - 1; break;
    default: return -1;
    }
    // Steps past an end stop at it: Page Up from item 3 with a page of 5 gives -2, which becomes
    // 0.
    return std::clamp(to, 0, count - 1);
}

void keyDown(HWND h, ControlState& s, UINT key)
{
    const int to = keyTarget(h, s, key);
    if (to < 0)
        return;
    if (!isMultiple(h)) {
        choose(h, s, to);
        return;
    }
    // In an LBS_MULTIPLESEL list the keys move just the caret; Space then turns the item over, in
    // typed.
    s.caret = to;
    keepShown(h, s, to);
    InvalidateRect(h, nullptr, FALSE);
    // An extended list's selection follows the caret unless Ctrl is down; Shift extends it.
    if (isExtended(h) && GetKeyState(VK_CONTROL) >= 0) {
        // GetKeyState is negative while a key is down, so this means Shift is up: the anchor comes
        // along and the range is the one item. With Shift held the anchor stays, so from anchor 2
        // moving to 5 selects 2 to 5.
        if (GetKeyState(VK_SHIFT) >= 0)
            s.anchor = to;
        if (selectRange(s, to, false))
            notifySelChange(h);
    }
}

// A character: Space turns a multiple-selection list's caret item over; others find an item.
void typed(HWND h, ControlState& s, char16_t c, LONG time)
{
    if (isMultiple(h) && c == u' ') {
        if (s.caret >= 0 && s.caret < int(s.items.size())) {
            // In an extended list Space without Ctrl makes the caret's item the whole selection;
            // with Ctrl, or in an LBS_MULTIPLESEL list, it flips that item and leaves the rest.
            if (isExtended(h) && GetKeyState(VK_CONTROL) >= 0) {
                s.anchor = s.caret;
                selectRange(s, s.caret, false);
            } else {
                s.items[size_t(s.caret)].selected = !s.items[size_t(s.caret)].selected;
            }
            InvalidateRect(h, nullptr, FALSE);
            notifySelChange(h);
        }
        return;
    }
    // Without strings there is no text to match a typed character against.
    if (!hasStrings(h))
        return;
    const int found = TypeAheadFind(s, isMultiple(h) ? s.caret : s.cursel, c, time);
    if (found < 0)
        return;
    if (!isMultiple(h)) {
        choose(h, s, found);
        return;
    }
    // The caret goes to the match in both kinds of multiple-selection list, but just an extended
    // list selects it too.
    s.caret = found;
    keepShown(h, s, found);
    InvalidateRect(h, nullptr, FALSE);
    if (isExtended(h)) {
        s.anchor = found;
        if (selectRange(s, found, false))
            notifySelChange(h);
    }
}

// An owner-drawn list's one item height, asked of its parent as item 0.
void measure(HWND h, ControlState& s)
{
    // The current height goes in as the proposal, so a parent that doesn't fill it in leaves it
    // unchanged. An answer outside 1 to 255 is ignored, the same limits as LB_SETITEMHEIGHT.
    MEASUREITEMSTRUCT mis{ODT_LISTBOX, UINT(GetDlgCtrlID(h)), 0, 0, UINT(s.itemHeight), 0};
    SendMessageW(GetParent(h), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    if (mis.itemHeight > 0 && mis.itemHeight <= 255)
        s.itemHeight = int(mis.itemHeight);
}

// A list drawn by the system rows its items at its font's height.
void fitRowsToFont(HWND h, ControlState& s)
{
    // An owner-drawn list keeps its measured or set height when the font changes.
    if (isOwnerDrawn(h))
        return;
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, s.font ? static_cast<HGDIOBJ>(s.font) : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    // The font must be out of the device context before that is released.
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    s.itemHeight = std::max<int>(1, tm.tmHeight);
}

// Without LBS_NOINTEGRALHEIGHT a list is as high as its whole rows: the part of a row that would
// show at its foot is taken off the height it was given (a list lower than one row keeps it).
// The height given stays the measure when the font or the rows change later. sized: the
// window's size was just set from outside.
void fitWholeRows(HWND h, ControlState& s, bool sized)
{
    // The SetWindowPos below brings a WM_SIZE back here through ListBoxMessage; the fitting flag
    // makes that inner call return at once.
    if ((styleOf(h) & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE)) || s.fitting)
        return;
    RECT wr, rc;
    GetWindowRect(h, &wr);
    GetClientRect(h, &rc);
    // frame is what the borders take of the window's height; the rows must fit in what remains.
    const int height = int(wr.bottom - wr.top), frame = height - int(rc.bottom - rc.top);
    // A size notice of the height the list gave itself is no new height given.
    if ((sized && height != s.fittedHeight) || s.givenHeight <= 0)
        s.givenHeight = height;
    // Given 103 with a frame of 4 and rows of 16, the client's 99 holds 6 rows, so the window
    // becomes 4 + 96 = 100. If rows later grow to 20, the sum starts from 103 again and gives 84;
    // going back to 16 gives 100, so the cuts don't add up.
    const int client = s.givenHeight - frame, row = rowOf(s);
    const int want = client < row ? s.givenHeight : frame + client / row * row;
    s.fittedHeight = want;
    if (want == height)
        return;
    s.fitting = true;
    SetWindowPos(h, nullptr, 0, 0, int(wr.right - wr.left), want, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    s.fitting = false;
}

// Messages that add, remove or choose items: the list is repainted and its bar follows.
bool changesItems(UINT msg)
{
    switch (msg) {
    case LB_ADDSTRING: case LB_INSERTSTRING: case LB_DELETESTRING: case LB_RESETCONTENT: return true;
    default: return false;
    }
}

} // namespace

int TypeAheadFind(ControlState& s, int current, char16_t c, LONG time)
{
    // Control characters such as Backspace, Tab and Enter also come as WM_CHAR and must not start
    // or extend a search.
    if (c < u' ' || s.items.empty())
        return -1;
    // The test for a negative difference starts a new run if the message time has wrapped round or
    // gone back.
    const bool quick = !s.search.empty() && time - s.searchTime >= 0 && time - s.searchTime <= kTypeAheadMs;
    // The run is kept even if nothing is found below, so the next quick character is added to it.
    s.search = quick ? s.search + c : std::u16string(1, c);
    s.searchTime = time;
    const char16_t first[] = {s.search[0], 0};
    // A single character counts as repeated too. With Bach, Berg and Bruch and Bach current, "b"
    // goes to Berg and another "b" to Bruch. Typing "b" then "r" quickly instead looks for "br"
    // from Berg itself, since current - 1 makes FindItem start at the current item, and finds
    // Bruch.
    const bool repeated = std::ranges::all_of(s.search, [&](char16_t k) {
        const char16_t one[] = {k, 0};
        return lstrcmpiW(one, first) == 0;
    });
    // A run of one letter cycles; a longer run matches from the current item on.
    int found = repeated ? FindItem(s, current, std::u16string_view(first, 1), false)
                         : FindItem(s, current - 1, s.search, false);
    // When no item begins with the longer run, its last character is tried alone, from the item
    // after the current one.
    if (found < 0 && !repeated)
        found = FindItem(s, current, std::u16string_view(&c, 1), false);
    // Landing on the current item is reported like no match, so callers have nothing to move or
    // notify.
    return found == current ? -1 : found;
}

LRESULT ListBoxMessage(HWND hWnd, ControlState& s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Taken on entry; the end of this method compares count with the size after ListMessage to
    // tell whether an item came or went.
    const int count = int(s.items.size());
    const int row = rowOf(s);
    switch (msg) {
    case WM_CREATE:
        s.wantsBar = (styleOf(hWnd) & WS_VSCROLL) != 0;
        if (isOwnerDrawn(hWnd))
            measure(hWnd, s);
        else
            fitRowsToFont(hWnd, s);
        // The row height must be known before the window is cut to whole rows.
        fitWholeRows(hWnd, s, true);
        updateBar(hWnd, s);
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    case WM_SETFONT:
        // Reads s.font, which must hold the new font by the time this runs.
        fitRowsToFont(hWnd, s);
        // false, because a new font is no new size from outside: the height given earlier stays
        // the measure.
        fitWholeRows(hWnd, s, false);
        updateBar(hWnd, s);
        return 0;
    case WM_SIZE:
        fitWholeRows(hWnd, s, true);
        updateBar(hWnd, s);
        InvalidateRect(hWnd, nullptr, FALSE);
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    case WM_GETDLGCODE:
        // Makes a dialog leave the arrow keys and characters to the list; without it keyDown and
        // typed wouldn't get them there.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The focus rectangle is drawn just while the list has the focus, so it has to appear or
        // go now.
        InvalidateRect(hWnd, nullptr, FALSE);
        if (styleOf(hWnd) & LBS_NOTIFY)
            NotifyParent(hWnd, msg == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return 0;
    case LB_SETSEL: {
        // Cut to 32 bits first, so that an lParam of 0xFFFFFFFF counts as -1, which means all
        // items, even where LPARAM is wider.
        const int index = int(INT(lParam));
        if (index < -1 || index >= count)
            return LB_ERR;
        for (int i = 0; i < count; ++i)
            if (index == -1 || i == index)
                s.items[size_t(i)].selected = wParam != 0;
        if (index >= 0) {
            s.caret = index;
            keepShown(hWnd, s, index);
        }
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
        keepShown(hWnd, s, s.caret);
        return 0;
    case LB_GETCARETINDEX:
        return count ? std::min(s.caret, count - 1) : 0;
    case LB_GETTOPINDEX:
        return s.top;
    case LB_SETTOPINDEX:
        // An empty list accepts any index that isn't negative; scrollTo brings it to 0.
        if (int(wParam) < 0 || (count && int(wParam) >= count))
            return LB_ERR;
        scrollTo(hWnd, s, int(wParam));
        return 0;
    case LB_GETITEMHEIGHT:
        return s.itemHeight;
    case LB_SETITEMHEIGHT:
        // Every row has one height here (no variable-height lists).
        if (lParam <= 0 || lParam > 255)
            return LB_ERR;
        s.itemHeight = int(lParam);
        fitWholeRows(hWnd, s, false);
        updateBar(hWnd, s);
        InvalidateRect(hWnd, nullptr, TRUE);
        return 0;
    case LB_GETITEMRECT: {
        auto* out = reinterpret_cast<RECT*>(lParam);
        if (!out || int(wParam) < 0 || int(wParam) >= count)
            return LB_ERR;
        RECT rc;
        GetClientRect(hWnd, &rc);
        // Rows scrolled off the top get a negative y: with top 3 and rows of 16, item 1 spans -32
        // to -16.
        const int y = (int(wParam) - s.top) * row;
        *out = RECT{0, y, rc.right, y + row};
        return 1;
    }
    case LB_ITEMFROMPOINT: {
        // The nearest item; the high word is 1 when the point lies outside the client area.
        RECT rc;
        GetClientRect(hWnd, &rc);
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        const bool outside = x < rc.left || x >= rc.right || y < rc.top || y >= rc.bottom;
        // With 3 items of height 16 and top 0, y 60 gives row 3: the answer is item 2, with the
        // high word 1 even if that blank space is inside the client area.
        const int at = s.top + (y < 0 ? -1 : y / row);
        const int item = count ? std::clamp(at, 0, count - 1) : 0;
        return MAKELONG(item, outside || at >= count || at < 0 ? 1 : 0);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (GetFocus() != hWnd)
            SetFocus(hWnd);
        // SetFocus runs other windows' handlers, and one of them may destroy this list, so the
        // state isn't touched until the window is known to exist.
        if (!IsWindow(hWnd))
            return 0;
        const int item = itemAtY(s, GET_Y_LPARAM(lParam));
        // The first press of the pair has already selected the item, so just the notice goes out.
        // Below the last item, or without LBS_NOTIFY, the second press is handled as a click.
        if (msg == WM_LBUTTONDBLCLK && item >= 0 && (styleOf(hWnd) & LBS_NOTIFY)) {
            NotifyParent(hWnd, LBN_DBLCLK);
            return 0;
        }
        s.tracking = true;
        // Capture keeps the moves coming once the pointer has left the list, which scrolling by
        // dragging depends on.
        SetCapture(hWnd);
        if (isMultiple(hWnd))
            clickMultiple(hWnd, s, item, wParam, true);
        else
            choose(hWnd, s, item);
        return 0;
    }
    case WM_MOUSEMOVE: {
        if (!s.tracking || !(wParam & MK_LBUTTON) || !count)
            return 0;
        // Above or below the list the pointer scrolls it a row and takes the row it brings.
        const int y = GET_Y_LPARAM(lParam);
        const int rows = rowsShown(hWnd, s);
        // With top 2, 4 rows shown and rows of 16, y 70 and y 500 both give item 6, one below the
        // last row in view; keepShown then scrolls by one. The cap on rows is what keeps a far
        // pointer from jumping further.
        const int item = y < 0 ? std::max(0, s.top - 1) : std::min(count - 1, s.top + std::min(y / row, rows));
        // Shift is masked out and first is false, so the anchor of the press holds for the drag.
        // An LBS_MULTIPLESEL list ignores drags.
        if (isExtended(hWnd))
            clickMultiple(hWnd, s, item, wParam & MK_CONTROL, false);
        else if (!isMultiple(hWnd))
            choose(hWnd, s, item);
        return 0;
    }
    case WM_LBUTTONUP:
        // tracking is cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back to this
        // window. A capture held by another window is left alone.
        if (std::exchange(s.tracking, false) && GetCapture() == hWnd)
            ReleaseCapture();
        return 0;
    case WM_CAPTURECHANGED:
        s.tracking = false;
        return 0;
    case WM_KEYDOWN:
        keyDown(hWnd, s, UINT(wParam));
        return 0;
    case WM_CHAR:
        typed(hWnd, s, char16_t(wParam), GetMessageTime());
        return 0;
    case WM_VSCROLL: {
        const int rows = rowsShown(hWnd, s);
        switch (LOWORD(wParam)) {
        case SB_LINEUP: scrollTo(hWnd, s, s.top - 1); break;
        case SB_LINEDOWN: scrollTo(hWnd, s, s.top + 1); break;
        case SB_PAGEUP: scrollTo(hWnd, s, s.top - rows); break;
        case SB_PAGEDOWN: scrollTo(hWnd, s, s.top + rows); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: scrollTo(hWnd, s, SHORT(HIWORD(wParam))); break;
        case SB_TOP: scrollTo(hWnd, s, 0); break;
        case SB_BOTTOM: scrollTo(hWnd, s, count); break;
        default: break;
        }
        return 0;
    }
    case WM_MOUSEWHEEL:
        // Three rows a notch: a delta of 120 scrolls up 3, -120 down 3. Multiplying before
        // dividing lets a part of a notch count, so 40 still scrolls one row.
        scrollTo(hWnd, s, s.top - 3 * GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA);
        return 0;
    case LB_SETCURSEL: {
        const LRESULT r = ListMessage(hWnd, s, msg, wParam, lParam, false);
        // Clearing the selection leaves the caret where it was, as the place the keys go on from.
        if (s.cursel >= 0) {
            s.caret = s.cursel;
            keepShown(hWnd, s, s.cursel);
        }
        return r;
    }
    default:
        break;
    }
    const int before = count;
    const LRESULT r = ListMessage(hWnd, s, msg, wParam, lParam, false);
    if (changesItems(msg)) {
        // The caret and the anchor stay on their items.
        const int now = int(s.items.size());
        if (now == 0) {
            s.caret = s.anchor = s.top = 0;
        } else if (now > before && r >= 0) {
            // r is where the new item went: with the caret on 3, an insert at 1 moves it to 4. The
            // first item of an empty list leaves both at 0.
            if (s.caret >= int(r) && before)
                ++s.caret;
            if (s.anchor >= int(r) && before)
                ++s.anchor;
        } else if (now < before) {
            // wParam is the deleted index. A caret on that very item keeps its number and so lands
            // on the next one; if it was the last item, the clamp below moves it to the new last.
            if (s.caret > int(wParam))
                --s.caret;
            if (s.anchor > int(wParam))
                --s.anchor;
        }
        s.caret = std::clamp(s.caret, 0, std::max(0, now - 1));
        s.anchor = std::clamp(s.anchor, 0, std::max(0, now - 1));
        updateBar(hWnd, s);
        InvalidateRect(hWnd, nullptr, FALSE);
    }
    return r;
}

LRESULT ListMessage(HWND hWnd, ControlState& s, UINT msg, WPARAM wParam, LPARAM lParam, bool combo)
{
    const LRESULT err = combo ? CB_ERR : LB_ERR;
    const ListOpMessage* m = nullptr;
    for (const ListOpMessage& lm : kListMessages)
        if ((combo ? lm.cb : lm.lb) == msg)
            m = &lm;
    if (m == nullptr)
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    // The same style bits mean different things for list and combo boxes, so each kind is tested
    // against its own constants.
    const DWORD listStyle = DWORD(GetWindowLongW(hWnd, GWL_STYLE));
    // An owner-drawn list without strings keeps the lParam of its items as their data.
    const bool ownerData = combo ? (listStyle & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) && !(listStyle & CBS_HASSTRINGS)
                                 : (listStyle & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) && !(listStyle & LBS_HASSTRINGS);
    // With ownerData, lParam is a value and must not be read as a pointer; such items, and those
    // added with a null lParam, get an empty text.
    auto text = [&]() {
        return std::u16string_view(lParam && !ownerData ? reinterpret_cast<LPCWSTR>(lParam) : u"");
    };
    int index = int(wParam);
    // Worked out for every operation, though wParam isn't an item index in all of them; just the
    // cases that need an existing item check it.
    bool valid = index >= 0 && index < int(s.items.size());
    switch (m->op) {
    case ListOp::Add: {
        size_t at = s.items.size();
        DWORD style = DWORD(GetWindowLongW(hWnd, GWL_STYLE));
        if (style & (combo ? CBS_SORT : LBS_SORT)) {
            std::u16string t(text());
            at = 0;
            // Passing equal texts puts a new item after its equals, ignoring case: "Apple" added
            // to "apple", "pear" goes to 1. Items without strings have equal, empty texts, so they
            // go to the end.
            while (at < s.items.size() && lstrcmpiW(s.items[at].text.c_str(), t.c_str()) <= 0)
                ++at;
        }
        s.items.insert(s.items.begin() + std::ptrdiff_t(at),
                       ListEntry{std::u16string(text()), ownerData ? lParam : 0, s.itemHeight});
        // Keeps the selection on its item when the new one lands at or before it; -1, no
        // selection, is never moved.
        if (s.cursel >= int(at))
            ++s.cursel;
        MeasureComboItem(hWnd, s, int(at));
        return LRESULT(at);
    }
    case ListOp::Insert: {
        // -1 and the item count both append. The sort styles play no part here, so the caller's
        // place is kept.
        if (index < -1 || index > int(s.items.size()))
            return err;
        size_t at = index == -1 ? s.items.size() : size_t(index);
        s.items.insert(s.items.begin() + std::ptrdiff_t(at),
                       ListEntry{std::u16string(text()), ownerData ? lParam : 0, s.itemHeight});
        if (s.cursel >= int(at))
            ++s.cursel;
        MeasureComboItem(hWnd, s, int(at));
        return LRESULT(at);
    }
    case ListOp::Delete:
        if (!valid)
            return err;
        s.items.erase(s.items.begin() + index);
        // Deleting the selected item clears the selection, for a combo box its text too; one
        // further down just moves up a place.
        if (s.cursel == index)
            SelectItem(hWnd, s, -1);
        else if (s.cursel > index)
            --s.cursel;
        return LRESULT(s.items.size());
    case ListOp::Reset:
        s.items.clear();
        SelectItem(hWnd, s, -1);
        return 0;
    case ListOp::SetSel:
        // A bad index also clears the selection before the error is returned. -1 clears it as
        // well, and the -1 returned for it has the same value as the error.
        if (index < -1 || index >= int(s.items.size()))
            return (SelectItem(hWnd, s, -1), err);
        SelectItem(hWnd, s, index);
        return s.cursel;
    case ListOp::GetSel:
        return s.cursel >= 0 ? s.cursel : err;
    case ListOp::GetText: {
        if (!valid || lParam == 0)
            return err;
        const std::u16string& item = s.items[size_t(index)].text;
        auto* out = reinterpret_cast<LPWSTR>(lParam);
        item.copy(out, item.size());
        // The caller's buffer needs one character more than GetTextLen reports, for this
        // terminator.
        out[item.size()] = 0;
        return LRESULT(item.size());
    }
    case ListOp::GetTextLen:
        return valid ? LRESULT(s.items[size_t(index)].text.size()) : err;
    case ListOp::Count:
        return LRESULT(s.items.size());
    case ListOp::FindExact:
    case ListOp::Find: {
        // Here wParam is the item to start after, so -1 searches from the top.
        int i = ownerData ? findData(s, index, lParam) : FindItem(s, index, text(), m->op == ListOp::FindExact);
        return i >= 0 ? i : err;
    }
    case ListOp::Select: {
        int i = ownerData ? findData(s, index, lParam) : FindItem(s, index, text(), false);
        // With no match the old selection stays.
        if (i < 0)
            return err;
        SelectItem(hWnd, s, i);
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

void PaintListBox(HWND hWnd, HDC dc, ControlState& s)
{
    RECT rc;
    GetClientRect(hWnd, &rc);
    HGDIOBJ oldFont = SelectObject(dc, s.font ? static_cast<HGDIOBJ>(s.font) : GetStockObject(DEFAULT_GUI_FONT));
    HBRUSH back = ControlColours(hWnd, dc, WM_CTLCOLORLISTBOX, COLOR_WINDOW, COLOR_WINDOWTEXT);
    // Read after ControlColours has set up the device context, and kept because highlighted rows
    // overwrite it.
    const COLORREF text = GetTextColor(dc);
    FillRect(dc, &rc, back);
    const bool multiple = isMultiple(hWnd), focused = GetFocus() == hWnd;
    const int row = rowOf(s), count = int(s.items.size());
    // The focus rectangle marks the caret's item (a single-selection list's selection).
    const int caret = multiple ? s.caret : (s.cursel >= 0 ? s.cursel : s.caret);
    // Goes on while a row starts inside the client area, so a row cut off at the foot is painted
    // too: a client 100 high with rows of 16 gets a seventh row from 96.
    for (int i = std::max(0, s.top); i < count && (i - s.top) * row < rc.bottom; ++i) {
        const RECT item{rc.left, rc.top + (i - s.top) * row, rc.right, rc.top + (i - s.top + 1) * row};
        const bool selected = multiple ? s.items[size_t(i)].selected : i == s.cursel;
        if (isOwnerDrawn(hWnd)) {
            DRAWITEMSTRUCT dis{};
            dis.CtlType = ODT_LISTBOX;
            dis.CtlID = UINT(GetDlgCtrlID(hWnd));
            dis.itemID = UINT(i);
            dis.itemAction = ODA_DRAWENTIRE;
            // The parent draws the whole row, selection and focus included, so both are passed as
            // flags and the drawing below is skipped.
            dis.itemState = (selected ? ODS_SELECTED : 0) | (focused && i == caret ? ODS_FOCUS : 0);
            dis.hwndItem = hWnd;
            dis.hDC = dc;
            dis.rcItem = item;
            dis.itemData = ULONG_PTR(s.items[size_t(i)].data);
            SendMessageW(GetParent(hWnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
            continue;
        }
        if (selected) {
            FillRect(dc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(dc, text);
        }
        RECT t{item.left + 2, item.top, item.right - 2, item.bottom};
        const std::u16string& label = s.items[size_t(i)].text;
        // DT_NOPREFIX shows an ampersand in an item as it is, not as an underline.
        DrawTextW(dc, label.c_str(), int(label.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (focused && i == caret) {
            RECT f = item;
            DrawFocusRect(dc, &f);
        }
    }
    // An empty list that has the focus shows it on its first row.
    if (focused && count == 0 && !isOwnerDrawn(hWnd)) {
        RECT f{rc.left, rc.top, rc.right, rc.top + row};
        DrawFocusRect(dc, &f);
    }
    // The device context is the caller's, so its text colour and font are put back.
    SetTextColor(dc, text);
    SelectObject(dc, oldFont);
}

} // namespace qvmfc
