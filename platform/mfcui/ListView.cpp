// The list view control: items with subitem texts, image, item data and state, columns, the
// selection mark, the extended style and the vertical scroll bar; state changes are announced to the parent with
// LVN_ITEMCHANGING (which may refuse) and LVN_ITEMCHANGED.
#include "platform/mfcui/internal/CommonControl.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/ScrollBar.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <vector>

namespace qvcc {
namespace {

// Keeps rows of text and state in memory and turns window messages into changes of them,
// notifications to the parent and drawing. Message is the entry: it passes each message to Handle
// and then, for those that change the number of rows or the size of the cells, refreshes the
// scroll bar. Geometry starts at m_top, the first item shown, and painting, hit tests and
// scrolling all reckon from it. Selection and focus changes by mouse, keys or messages go through
// SetState, which asks the parent first. The parent may change the list from inside a
// notification, so an index has to be checked again after one and a reference into m_items must
// not be kept across it.
constexpr int kRowHeight = 16;
constexpr int kHeaderHeight = 20;
// Text widths are estimated at this many pixels a character; no font is measured.
constexpr int kCharWidth = 6;

// One row. texts starts with one empty string and is only ever enlarged, so texts[0] can be read
// without a check. A higher subitem exists only once its text or that of a later one was set, so
// readers compare with texts.size() first.
struct Item {
    std::vector<std::u16string> texts{std::u16string()}; // by subitem; [0] is the label
    int image = 0;
    LPARAM param = 0;
    UINT state = 0;
    int indent = 0;
};

// One column of the report view. subItem picks which of an item's texts it shows, so the columns
// need not follow the order in which the texts are stored. cx is written only by
// LVM_SETCOLUMNWIDTH, which keeps it at 0 or more.
struct Column {
    int fmt = LVCFMT_LEFT;
    int cx = 0;
    std::u16string text;
    int subItem = 0;
    int image = 0;
    int order = 0;
};

// Items are addressed by position, so Insert and Delete have to move m_mark along with the rows
// they shift. The image lists are plain handles which this class stores and hands back but does
// not destroy.
class ListView final : public Control {
public:
    using Control::Control;
    LRESULT Message(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL SetValueForTesting(std::u16string_view value) override;

private:
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
    int Count() const { return int(m_items.size()); }
    bool Valid(int i) const { return i >= 0 && i < Count(); }
    // The strip above the first row. It is 0 outside the report view or with LVS_NOCOLUMNHEADER,
    // so the row arithmetic can add it without asking for the view.
    int HeaderHeight() const
    {
        return (Style() & LVS_TYPEMASK) == LVS_REPORT && !(Style() & LVS_NOCOLUMNHEADER) ? kHeaderHeight : 0;
    }
    RECT ItemRect(int i) const;
    // Icon mode: the style says so and a normal image list is set. Items are cells of the
    // icon spacing in rows, each its icon centred at the top and its label below.
    bool IconMode() const { return (Style() & LVS_TYPEMASK) == LVS_ICON && m_images[LVSIL_NORMAL] != nullptr; }
    SIZE IconSize() const;
    SIZE CellSize() const;
    int Columns() const;
    RECT IconRect(int i) const;
    RECT LabelRect(int i) const;
    int HitTest(POINT pt, int* subItem = nullptr, UINT* flags = nullptr) const;
    int CountPerPage() const;

    int Insert(const LVITEMW& item);
    BOOL SetItem(const LVITEMW& item);
    BOOL GetItem(LVITEMW& item) const;
    // Changes the state bits of mask to state, with the notifications; FALSE when refused.
    bool SetState(int i, UINT state, UINT mask);
    void SelectOnly(int i);
    BOOL Delete(int i);
    BOOL DeleteAll();
    int NextItem(int start, UINT flags) const;
    int Find(int start, const LVFINDINFOW& fi) const;
    BOOL Sort(PFNLVCOMPARE compare, LPARAM data);
    int InsertColumn(int index, const LVCOLUMNW& col);
    BOOL SetColumn(int index, const LVCOLUMNW& col);
    BOOL GetColumn(int index, LVCOLUMNW& col) const;
    int TextWidth(int subItem) const;
    void EnsureVisible(int i);
    // Scrolling goes by rows: lines, or in icon mode rows of cells; m_top is the first item of
    // the first row shown.
    int RowOf(int i) const { return IconMode() ? i / Columns() : i; }
    int RowCount() const;
    int RowsPerPage() const;
    void ScrollToRow(int row);
    void UpdateScrollBar();
    void OnVScroll(int code);
    void NotifyActivate(UINT code, int item, int subItem, POINT pt, UINT keys);
    // Into `target` (WM_PRINTCLIENT) or, without one, the window's paint DC.
    void Paint(HDC target = nullptr);
    // One custom-draw stage to the parent; its CDRF_* answer.
    LRESULT CustomDraw(DWORD stage, HDC dc, const RECT& rc, int item);
    void DrawItem(HDC dc, int i, const RECT& rc);

    // A click in progress: the item under the press and whether a drag began.
    void MouseDown(POINT pt, WPARAM keys, bool right);

    std::vector<Item> m_items;
    std::vector<Column> m_columns;
    // An item index, or -1 for none.
    int m_mark = -1;
    // An item index, not a pixel offset. In icon mode it should be a multiple of Columns(), since
    // rows of cells are counted by dividing by it; UpdateScrollBar rounds it down when the column
    // count changes.
    int m_top = 0;
    DWORD m_exStyle = 0;
    HIMAGELIST m_images[3] = {};
    int m_pressItem = -1;
    // Set by a press and cleared by the release, the start of a drag, a right press or a double
    // click. While it is set, a left release still counts as a click.
    bool m_pressPending = false;
    // Taken before the press changes the selection, because LVS_EX_TWOCLICKACTIVATE activates only
    // an item that was selected already.
    bool m_pressWasSelected = false;
    POINT m_pressPoint{};
    SIZE m_spacing{}; // 0: from the icons
    // Set while UpdateScrollBar runs, so that a WM_SIZE caused by the bar appearing or going does
    // not enter it again.
    bool m_settingBar = false;
    int m_wheelDelta = 0; // of a wheel turned by less than a notch
};

SIZE ListView::IconSize() const
{
    int cx = 32, cy = 32;
    ImageList_GetIconSize(m_images[LVSIL_NORMAL], &cx, &cy);
    return SIZE{cx, cy};
}

// The two directions fall back separately. With 32 by 32 icons and no spacing set, a cell is 32 +
// 16 = 48 wide and 32 + 16 + 8 = 56 high, which leaves room for one line of label.
SIZE ListView::CellSize() const
{
    const SIZE icon = IconSize();
    return SIZE{m_spacing.cx > 0 ? m_spacing.cx : icon.cx + 16, m_spacing.cy > 0 ? m_spacing.cy : icon.cy + kRowHeight + 8};
}

// At least 1, even for a client narrower than a cell, because callers divide by the result. A
// client 200 wide with cells of 48 gives 4.
int ListView::Columns() const
{
    RECT client{};
    GetClientRect(m_hwnd, &client);
    return std::max(1, int(client.right / std::max(1, int(CellSize().cx))));
}

RECT ListView::IconRect(int i) const
{
    const RECT cell = ItemRect(i);
    const SIZE icon = IconSize();
    // Centres the icon in its cell; an icon wider than the cell starts at the cell's left edge
    // rather than outside it.
    const LONG left = cell.left + std::max(0, int(CellSize().cx - icon.cx) / 2);
    return RECT{left, cell.top, left + icon.cx, cell.top + icon.cy};
}

RECT ListView::LabelRect(int i) const
{
    const RECT cell = ItemRect(i);
    const LONG top = cell.top + IconSize().cy;
    return RECT{cell.left, top, cell.right, std::min(cell.bottom, top + kRowHeight)};
}

// Client coordinates relative to m_top, so an item scrolled off the top gets a rectangle above the
// visible rows. Callers must compute it again after anything that may scroll.
RECT ListView::ItemRect(int i) const
{
    if (IconMode()) {
        const SIZE cell = CellSize();
        const int columns = Columns();
        // Both indices are reduced to rows before they are subtracted. With 4 columns and m_top 8,
        // item 14 is in row 3 - 2 = 1 and column 2, so 48 by 56 cells put it at 96, 56.
        const int row = i / columns - m_top / columns;
        const LONG left = (i % columns) * cell.cx, top = row * cell.cy;
        return RECT{left, top, left + cell.cx, top + cell.cy};
    }
    RECT client{};
    GetClientRect(m_hwnd, &client);
    int top = HeaderHeight() + (i - m_top) * kRowHeight;
    int width = client.right;
    // In the report view a row is as wide as its columns together, not as the client, so a click
    // to the right of the last column hits no item.
    if ((Style() & LVS_TYPEMASK) == LVS_REPORT && !m_columns.empty()) {
        width = 0;
        for (const Column& c : m_columns)
            width += c.cx;
    }
    return RECT{0, top, width, top + kRowHeight};
}

// Returns the item under the point or -1. Both out parameters are optional and are filled on a
// miss too, with subitem 0 unless a column matches.
int ListView::HitTest(POINT pt, int* subItem, UINT* flags) const
{
    UINT f = LVHT_NOWHERE;
    int found = -1;
    if (IconMode()) {
        const SIZE cell = CellSize();
        const int columns = Columns();
        // Space to the right of the last whole column is ruled out first; otherwise its column
        // number would spill over into the next row's items.
        if (pt.x >= 0 && pt.y >= 0 && pt.x < columns * cell.cx) {
            // The inverse of ItemRect. With 4 columns, m_top 8 and cells of 48 by 56, the point
            // 110, 60 gives (2 + 1) * 4 + 2 = 14. The icon and label rectangles then decide
            // whether the point is on the item or on the empty part of its cell.
            const int i = (m_top / columns + pt.y / cell.cy) * columns + pt.x / cell.cx;
            const RECT icon = Valid(i) ? IconRect(i) : RECT{}, label = Valid(i) ? LabelRect(i) : RECT{};
            if (Valid(i) && PtInRect(&icon, pt))
                found = i, f = LVHT_ONITEMICON;
            else if (Valid(i) && PtInRect(&label, pt))
                found = i, f = LVHT_ONITEMLABEL;
        }
        if (subItem)
            *subItem = 0;
        if (flags)
            *flags = f;
        return found;
    }
    if (pt.y >= HeaderHeight()) {
        int i = m_top + (pt.y - HeaderHeight()) / kRowHeight;
        if (Valid(i)) {
            RECT r = ItemRect(i);
            if (pt.x >= r.left && pt.x < r.right) {
                found = i;
                // The first 16 pixels of a row count as the icon, the same split that
                // LVM_GETITEMRECT makes for LVIR_ICON and LVIR_LABEL.
                f = pt.x < 16 ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
            }
        }
    } else {
        f = LVHT_ABOVE;
    }
    if (subItem) {
        *subItem = 0;
        int x = 0;
        // Walks the columns from the left edge and reports the subitem of the one under x, which
        // can differ from the column's index. This is done for points in the header or below the
        // last item as well.
        for (const Column& c : m_columns) {
            if (pt.x >= x && pt.x < x + c.cx) {
                *subItem = c.subItem;
                break;
            }
            x += c.cx;
        }
    }
    if (flags)
        *flags = f;
    return found;
}

// Whole items only, and at least 1 so that paging moves on. A report view 200 high has (200 - 20)
// / 16 = 11 lines; in icon mode the whole rows of cells are multiplied by the columns.
int ListView::CountPerPage() const
{
    RECT client{};
    GetClientRect(m_hwnd, &client);
    if (IconMode())
        return Columns() * std::max(1, int(client.bottom / std::max(1, int(CellSize().cy))));
    return std::max(1, int((client.bottom - HeaderHeight()) / kRowHeight));
}

// Returns the index the item really got, which can differ from the one asked for. Only a whole
// item can be inserted: a subitem number other than 0 gives -1.
int ListView::Insert(const LVITEMW& in)
{
    if (in.iSubItem != 0)
        return -1;
    Item item;
    if (in.mask & LVIF_TEXT)
        item.texts[0] = TextIn(in.pszText);
    if (in.mask & LVIF_IMAGE)
        item.image = in.iImage;
    if (in.mask & LVIF_PARAM)
        item.param = in.lParam;
    if (in.mask & LVIF_STATE)
        item.state = in.state & in.stateMask;
    if (in.mask & LVIF_INDENT)
        item.indent = in.iIndent;
    // A position past the end appends and a negative one inserts at the front.
    int index = std::clamp(in.iItem, 0, Count());
    DWORD sort = Style() & (LVS_SORTASCENDING | LVS_SORTDESCENDING);
    // A sorting style overrides the requested position. The search stops at the first item that
    // must come after the new one, so equal labels keep their order of insertion: ascending, "b"
    // into "a", "c" passes "a" and lands at 1.
    if (sort) {
        index = 0;
        while (index < Count()) {
            int c = lstrcmpiW(item.texts[0].c_str(), m_items[size_t(index)].texts[0].c_str());
            if (sort == LVS_SORTASCENDING ? c < 0 : c > 0)
                break;
            ++index;
        }
    }
    m_items.insert(m_items.begin() + index, std::move(item));
    // Keeps the mark on the same item: with the mark at 3, inserting at 3 moves it to 4.
    if (m_mark >= index)
        ++m_mark;
    NMLISTVIEW nm{};
    nm.iItem = index;
    // Read from the list, because the local item was moved from above.
    nm.lParam = m_items[size_t(index)].param;
    Notify(LVN_INSERTITEM, &nm.hdr);
    return index;
}

// Succeeds without any notification when nothing would change. Otherwise the parent hears
// LVN_ITEMCHANGING before the state is stored and LVN_ITEMCHANGED after it.
bool ListView::SetState(int i, UINT state, UINT mask)
{
    if (!Valid(i))
        return false;
    UINT old = m_items[size_t(i)].state;
    // Bits outside mask keep their value: state 3 with mask 2 and new state 0 gives 1.
    UINT now = (old & ~mask) | (state & mask);
    if (now == old)
        return true;
    UINT gained = now & ~old;
    // One focused item; one selected item in a single-selection list.
    if (gained & LVIS_FOCUSED)
        for (int k = 0; k < Count(); ++k)
            if (k != i && (m_items[size_t(k)].state & LVIS_FOCUSED))
                SetState(k, 0, LVIS_FOCUSED);
    if ((gained & LVIS_SELECTED) && (Style() & LVS_SINGLESEL))
        for (int k = 0; k < Count(); ++k)
            if (k != i && (m_items[size_t(k)].state & LVIS_SELECTED))
                SetState(k, 0, LVIS_SELECTED);
    // The calls above notify the parent, which may have deleted items or changed this one; hence
    // the new check and the second reading of the old state.
    if (!Valid(i))
        return false;
    old = m_items[size_t(i)].state;
    now = (old & ~mask) | (state & mask);
    NMLISTVIEW nm{};
    nm.iItem = i;
    nm.uNewState = now;
    nm.uOldState = old;
    nm.uChanged = LVIF_STATE;
    nm.lParam = m_items[size_t(i)].param;
    if (Notify(LVN_ITEMCHANGING, &nm.hdr) != 0 || !Valid(i))
        return false;
    m_items[size_t(i)].state = now;
    // The item shows its new state (a selection or focus mark moved by the keys or the owner).
    if (m_hwnd && ((old ^ now) & (LVIS_SELECTED | LVIS_FOCUSED | LVIS_DROPHILITED | LVIS_CUT))) {
        const RECT r = ItemRect(i);
        // The background must be erased too, because DrawItem fills only selected items and the
        // old highlight would stay.
        InvalidateRect(m_hwnd, &r, TRUE);
    }
    nm = NMLISTVIEW{};
    nm.iItem = i;
    nm.uNewState = now;
    nm.uOldState = old;
    nm.uChanged = LVIF_STATE;
    nm.lParam = m_items[size_t(i)].param;
    Notify(LVN_ITEMCHANGED, &nm.hdr);
    return true;
}

// Deselects the others first, then selects and focuses the item, marks it and scrolls it into
// view. An invalid index such as -1 just clears the selection and leaves focus, mark and scroll
// position alone.
void ListView::SelectOnly(int i)
{
    for (int k = 0; k < Count(); ++k)
        if (k != i && (m_items[size_t(k)].state & LVIS_SELECTED))
            SetState(k, 0, LVIS_SELECTED);
    if (Valid(i)) {
        SetState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_mark = i;
        EnsureVisible(i);
    }
}

// Fields are compared first, so that setting equal values sends nothing. State goes last and
// through SetState, which sends its own pair of notifications.
BOOL ListView::SetItem(const LVITEMW& in)
{
    if (!Valid(in.iItem) || in.iSubItem < 0)
        return FALSE;
    // Subitems hold only text here: other mask bits are ignored and the parent is not notified.
    // Setting subitem 3 of an item with only a label grows texts to 4, with empty strings between.
    if (in.iSubItem > 0) {
        if (!(in.mask & LVIF_TEXT))
            return TRUE;
        std::vector<std::u16string>& texts = m_items[size_t(in.iItem)].texts;
        if (texts.size() <= size_t(in.iSubItem))
            texts.resize(size_t(in.iSubItem) + 1);
        texts[size_t(in.iSubItem)] = TextIn(in.pszText);
        return TRUE;
    }
    Item& item = m_items[size_t(in.iItem)];
    UINT changed = 0;
    if ((in.mask & LVIF_TEXT) && item.texts[0] != TextIn(in.pszText))
        changed |= LVIF_TEXT;
    if ((in.mask & LVIF_IMAGE) && item.image != in.iImage)
        changed |= LVIF_IMAGE;
    if ((in.mask & LVIF_PARAM) && item.param != in.lParam)
        changed |= LVIF_PARAM;
    if (in.mask & LVIF_INDENT)
        item.indent = in.iIndent;
    if (changed) {
        NMLISTVIEW nm{};
        nm.iItem = in.iItem;
        nm.uChanged = changed;
        nm.uNewState = nm.uOldState = item.state;
        nm.lParam = item.param;
        if (Notify(LVN_ITEMCHANGING, &nm.hdr) != 0 || !Valid(in.iItem))
            return FALSE;
        // Fetched anew, because the notification may have moved the items and left the earlier
        // reference dangling.
        Item& it = m_items[size_t(in.iItem)];
        if (changed & LVIF_TEXT)
            it.texts[0] = TextIn(in.pszText);
        if (changed & LVIF_IMAGE)
            it.image = in.iImage;
        if (changed & LVIF_PARAM)
            it.param = in.lParam;
        nm.lParam = it.param;
        Notify(LVN_ITEMCHANGED, &nm.hdr);
    }
    if (in.mask & LVIF_STATE)
        return SetState(in.iItem, in.state, in.stateMask) ? TRUE : FALSE;
    return TRUE;
}

// Fills only the fields named in mask. A subitem whose text was never set reads as empty, not as a
// failure.
BOOL ListView::GetItem(LVITEMW& out) const
{
    if (!Valid(out.iItem) || out.iSubItem < 0)
        return FALSE;
    const Item& item = m_items[size_t(out.iItem)];
    if (out.mask & LVIF_TEXT) {
        size_t sub = size_t(out.iSubItem);
        CopyText(sub < item.texts.size() ? std::u16string_view(item.texts[sub]) : std::u16string_view(), out.pszText,
                 out.cchTextMax);
    }
    if (out.mask & LVIF_IMAGE)
        out.iImage = item.image;
    if (out.mask & LVIF_PARAM)
        out.lParam = item.param;
    if (out.mask & LVIF_STATE)
        out.state = item.state & out.stateMask;
    if (out.mask & LVIF_INDENT)
        out.iIndent = item.indent;
    return TRUE;
}

// The parent is told while the item is still in the list, so it can read the item and release what
// param refers to.
BOOL ListView::Delete(int i)
{
    if (!Valid(i))
        return FALSE;
    NMLISTVIEW nm{};
    nm.iItem = i;
    nm.lParam = m_items[size_t(i)].param;
    Notify(LVN_DELETEITEM, &nm.hdr);
    if (!Valid(i))
        return FALSE;
    m_items.erase(m_items.begin() + i);
    // Deleting the marked item clears the mark; deleting one before it moves it along, so a mark
    // at 5 becomes 4 when item 2 goes.
    if (m_mark == i)
        m_mark = -1;
    else if (m_mark > i)
        --m_mark;
    // Only keeps m_top inside the list; Message then calls UpdateScrollBar, which fills the page
    // again.
    m_top = std::clamp(m_top, 0, std::max(0, Count() - 1));
    return TRUE;
}

BOOL ListView::DeleteAll()
{
    NMLISTVIEW nm{};
    nm.iItem = -1;
    // A parent answering TRUE wants no LVN_DELETEITEM for each item.
    if (Notify(LVN_DELETEALLITEMS, &nm.hdr) == 0) {
        // The items stay in place during the loop, so each index and param in the notifications
        // still matches the list. Count() is read again each round in case the parent removes
        // some.
        for (int i = 0; i < Count(); ++i) {
            nm = NMLISTVIEW{};
            nm.iItem = i;
            nm.lParam = m_items[size_t(i)].param;
            Notify(LVN_DELETEITEM, &nm.hdr);
        }
    }
    m_items.clear();
    m_mark = -1;
    m_top = 0;
    return TRUE;
}

// The search leaves out start itself; -1 searches from the first item, or finds nothing when going
// up. All wanted bits must be set, and with no state flag every item matches.
int ListView::NextItem(int start, UINT flags) const
{
    UINT want = 0;
    if (flags & LVNI_SELECTED)
        want |= LVIS_SELECTED;
    if (flags & LVNI_FOCUSED)
        want |= LVIS_FOCUSED;
    if (flags & LVNI_CUT)
        want |= LVIS_CUT;
    if (flags & LVNI_DROPHILITED)
        want |= LVIS_DROPHILITED;
    // Items are one column of rows: nothing lies to the left or right.
    if (flags & (LVNI_TOLEFT | LVNI_TORIGHT))
        return -1;
    bool up = (flags & LVNI_ABOVE) != 0;
    int step = up ? -1 : 1;
    int i = start < 0 ? (up ? -1 : 0) : start + step;
    for (; Valid(i); i += step)
        if ((m_items[size_t(i)].state & want) == want)
            return i;
    return -1;
}

int ListView::Find(int start, const LVFINDINFOW& fi) const
{
    std::u16string text = fi.psz ? std::u16string(fi.psz) : std::u16string();
    // The flags are tried in this order, so LVFI_PARAM wins over text. Text is compared through
    // lstrcmpiW, without regard to case; LVFI_PARTIAL compares only the beginning of the label and
    // needs no LVFI_STRING beside it.
    auto matches = [&](const Item& item) {
        if (fi.flags & LVFI_PARAM)
            return item.param == fi.lParam;
        if (fi.flags & LVFI_PARTIAL) {
            const std::u16string& t = item.texts[0];
            return t.size() >= text.size() && lstrcmpiW(t.substr(0, text.size()).c_str(), text.c_str()) == 0;
        }
        if (fi.flags & LVFI_STRING)
            return lstrcmpiW(item.texts[0].c_str(), text.c_str()) == 0;
        return false;
    };
    int first = start < 0 ? 0 : start + 1;
    for (int i = first; i < Count(); ++i)
        if (matches(m_items[size_t(i)]))
            return i;
    // Wrapping covers what the first loop left out, start included: of 5 items with start 2 the
    // order is 3, 4, 0, 1, 2. A negative start has already searched everything.
    if ((fi.flags & LVFI_WRAP) && start >= 0)
        for (int i = 0; i < std::min(first, Count()); ++i)
            if (matches(m_items[size_t(i)]))
                return i;
    return -1;
}

// Sorts indices and moves the items only afterwards. The callback gets the two params and data,
// not indices. Equal items keep their order, and the state, being part of Item, travels with each
// row.
BOOL ListView::Sort(PFNLVCOMPARE compare, LPARAM data)
{
    if (compare == nullptr)
        return FALSE;
    // The callback may look items up (LVM_FINDITEM) while the sort runs: it sees the old order.
    std::vector<size_t> order(m_items.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return compare(m_items[a].param, m_items[b].param, data) < 0;
    });
    std::vector<Item> sorted;
    sorted.reserve(m_items.size());
    for (size_t i : order)
        sorted.push_back(std::move(m_items[i]));
    m_items = std::move(sorted);
    return TRUE;
}

int ListView::InsertColumn(int index, const LVCOLUMNW& in)
{
    if (index < 0)
        return -1;
    // An index past the end appends, and the clamped value is also the default for the subitem and
    // the order: index 9 with two columns becomes 2.
    index = std::min(index, int(m_columns.size()));
    Column c;
    if (in.mask & LVCF_FMT)
        c.fmt = in.fmt;
    if (in.mask & LVCF_TEXT)
        c.text = TextIn(in.pszText);
    c.subItem = (in.mask & LVCF_SUBITEM) ? in.iSubItem : index;
    if (in.mask & LVCF_IMAGE)
        c.image = in.iImage;
    c.order = (in.mask & LVCF_ORDER) ? in.iOrder : index;
    m_columns.insert(m_columns.begin() + index, c);
    // Goes through the message so that the autosize codes work here too. The column must already
    // be in m_columns, and its text set, because LVSCW_AUTOSIZE_USEHEADER measures it.
    if (in.mask & LVCF_WIDTH)
        Message(LVM_SETCOLUMNWIDTH, WPARAM(index), MAKELPARAM(in.cx, 0));
    return index;
}

BOOL ListView::SetColumn(int index, const LVCOLUMNW& in)
{
    if (index < 0 || index >= int(m_columns.size()))
        return FALSE;
    Column& c = m_columns[size_t(index)];
    if (in.mask & LVCF_FMT)
        c.fmt = in.fmt;
    if (in.mask & LVCF_TEXT)
        c.text = TextIn(in.pszText);
    if (in.mask & LVCF_SUBITEM)
        c.subItem = in.iSubItem;
    if (in.mask & LVCF_IMAGE)
        c.image = in.iImage;
    if (in.mask & LVCF_ORDER)
        c.order = in.iOrder;
    if (in.mask & LVCF_WIDTH)
        Message(LVM_SETCOLUMNWIDTH, WPARAM(index), MAKELPARAM(in.cx, 0));
    return TRUE;
}

BOOL ListView::GetColumn(int index, LVCOLUMNW& out) const
{
    if (index < 0 || index >= int(m_columns.size()))
        return FALSE;
    const Column& c = m_columns[size_t(index)];
    if (out.mask & LVCF_FMT)
        out.fmt = c.fmt;
    if (out.mask & LVCF_WIDTH)
        out.cx = c.cx;
    if (out.mask & LVCF_TEXT)
        CopyText(c.text, out.pszText, out.cchTextMax);
    if (out.mask & LVCF_SUBITEM)
        out.iSubItem = c.subItem;
    if (out.mask & LVCF_IMAGE)
        out.iImage = c.image;
    if (out.mask & LVCF_ORDER)
        out.iOrder = c.order;
    return TRUE;
}

// The longest text in characters at kCharWidth each, plus 12 pixels of margin: 10 characters give
// 72. With no text at all the margin remains.
int ListView::TextWidth(int subItem) const
{
    size_t longest = 0;
    for (const Item& item : m_items)
        if (size_t(subItem) < item.texts.size())
            longest = std::max(longest, item.texts[size_t(subItem)].size());
    return int(longest) * kCharWidth + 12;
}

// Scrolls as little as possible: a row above the page becomes the first, one below it the last.
// With top 0 and 11 rows a page, row 15 scrolls to 5, which shows 5 to 15.
void ListView::EnsureVisible(int i)
{
    if (!Valid(i))
        return;
    const int row = RowOf(i), top = RowOf(m_top);
    if (row < top)
        ScrollToRow(row);
    else if (row >= top + RowsPerPage())
        ScrollToRow(row - RowsPerPage() + 1);
}

int ListView::RowCount() const
{
    // Rounded up, so that a last row only partly filled counts: 10 items in 4 columns make 13 / 4
    // = 3 rows.
    if (IconMode())
        return (Count() + Columns() - 1) / Columns();
    return Count();
}

int ListView::RowsPerPage() const
{
    if (!IconMode())
        return CountPerPage();
    RECT client{};
    GetClientRect(m_hwnd, &client);
    return std::max(1, int(client.bottom / std::max(1, int(CellSize().cy))));
}

// Shows the row at the top, as far as rows below fill the page; what is shown is painted again.
void ListView::ScrollToRow(int row)
{
    // Callers may pass rows out of range, as SB_BOTTOM and the wheel do. With 20 rows and 11 a
    // page the last allowed top is 9; if everything fits it is 0.
    row = std::clamp(row, 0, std::max(0, RowCount() - RowsPerPage()));
    const int top = IconMode() ? row * Columns() : row;
    if (top != m_top) {
        m_top = top;
        InvalidateRect(m_hwnd, nullptr, TRUE);
    }
    UpdateScrollBar();
}

// The vertical bar shows while the rows do not fit; showing or hiding it narrows or widens the
// client, which may change the cells a row holds, so the bar is set again once.
void ListView::UpdateScrollBar()
{
    if ((Style() & LVS_NOSCROLL) || m_settingBar)
        return;
    m_settingBar = true;
    for (int round = 0; round < 2; ++round) {
        // A changed column count can leave m_top in the middle of a row. With 3 columns instead of
        // 4, m_top 8 goes back to 6, the start of its row.
        if (IconMode())
            m_top -= m_top % Columns();
        const int rows = RowCount(), page = RowsPerPage();
        const int top = std::clamp(RowOf(m_top), 0, std::max(0, rows - page));
        if (top != RowOf(m_top)) {
            m_top = IconMode() ? top * Columns() : top;
            InvalidateRect(m_hwnd, nullptr, TRUE);
        }
        // The maximum is the last row and the page its visible part, so the bar's furthest
        // position is 19 - 11 + 1 = 9 for 20 rows and 11 a page, the same limit as the clamp
        // above.
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, rows - 1), UINT(page), top, 0};
        const int columns = IconMode() ? Columns() : 1;
        SetScrollInfo(m_hwnd, SB_VERT, &si, TRUE);
        // If setting the bar changed neither the columns nor the rows a page, the values just set
        // still hold; otherwise the second round works them out for the new client.
        if ((IconMode() ? Columns() : 1) == columns && RowsPerPage() == page)
            break;
    }
    m_settingBar = false;
}

void ListView::OnVScroll(int code)
{
    // The thumb position is taken from the scroll info, because the message itself carries only 16
    // bits of it.
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(m_hwnd, SB_VERT, &si);
    const int top = RowOf(m_top), page = RowsPerPage();
    switch (code) {
    case SB_LINEUP: ScrollToRow(top - 1); break;
    case SB_LINEDOWN: ScrollToRow(top + 1); break;
    // A page of lines keeps one line of the old page in view; in icon mode a whole page of cells
    // is skipped. The step is at least one row.
    case SB_PAGEUP: ScrollToRow(top - std::max(1, page - (IconMode() ? 0 : 1))); break;
    case SB_PAGEDOWN: ScrollToRow(top + std::max(1, page - (IconMode() ? 0 : 1))); break;
    case SB_THUMBTRACK: ScrollToRow(si.nTrackPos); break;
    case SB_THUMBPOSITION: ScrollToRow(si.nPos); break;
    case SB_TOP: ScrollToRow(0); break;
    case SB_BOTTOM: ScrollToRow(RowCount()); break;
    default: break;
    }
}

// Also used for clicks on empty space: item is then -1, and state and param stay 0.
void ListView::NotifyActivate(UINT code, int item, int subItem, POINT pt, UINT keys)
{
    NMITEMACTIVATE nm{};
    nm.iItem = item;
    nm.iSubItem = subItem;
    nm.ptAction = pt;
    if (Valid(item)) {
        nm.uNewState = nm.uOldState = m_items[size_t(item)].state;
        nm.lParam = m_items[size_t(item)].param;
    }
    if (keys & MK_CONTROL)
        nm.uKeyFlags |= LVKF_CONTROL;
    if (keys & MK_SHIFT)
        nm.uKeyFlags |= LVKF_SHIFT;
    Notify(code, &nm.hdr);
}

// An item of -1 stands for the whole control and leaves the item fields zero.
LRESULT ListView::CustomDraw(DWORD stage, HDC dc, const RECT& rc, int item)
{
    NMLVCUSTOMDRAW cd{};
    cd.nmcd.dwDrawStage = stage;
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = rc;
    if (Valid(item)) {
        const Item& it = m_items[size_t(item)];
        cd.nmcd.dwItemSpec = DWORD_PTR(item);
        cd.nmcd.uItemState = ((it.state & LVIS_SELECTED) ? CDIS_SELECTED : 0) | ((it.state & LVIS_FOCUSED) ? CDIS_FOCUS : 0);
        cd.nmcd.lItemlParam = it.param;
    }
    cd.clrText = GetSysColor(COLOR_WINDOWTEXT);
    cd.clrTextBk = GetSysColor(COLOR_WINDOW);
    return Notify(NM_CUSTOMDRAW, &cd.nmcd.hdr);
}

// Draws only the highlight, icon and text. The ordinary background must already be there from
// WM_ERASEBKGND, since text is drawn transparently.
void ListView::DrawItem(HDC dc, int i, const RECT& rc)
{
    const Item& item = m_items[size_t(i)];
    bool selected = (item.state & LVIS_SELECTED) != 0;
    if (IconMode()) {
        const RECT icon = IconRect(i);
        // The image list cannot be null here, because IconMode requires one.
        ImageList_Draw(m_images[LVSIL_NORMAL], item.image, dc, icon.left, icon.top, ILD_NORMAL);
        RECT label = LabelRect(i);
        if (selected)
            FillRect(dc, &label, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        DrawTextW(dc, item.texts[0].c_str(), int(item.texts[0].size()), &label,
                  DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        return;
    }
    if (selected)
        FillRect(dc, &rc, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    auto drawText = [&](const std::u16string& text, RECT r) {
        r.left += 2;
        DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    };
    if ((Style() & LVS_TYPEMASK) != LVS_REPORT || m_columns.empty()) {
        drawText(item.texts[0], rc);
        return;
    }
    int x = rc.left;
    for (const Column& c : m_columns) {
        // A negative subitem falls back to the label. Texts the item does not have are skipped,
        // but x still advances so later columns stay in place.
        size_t sub = size_t(std::max(0, c.subItem));
        if (sub < item.texts.size())
            drawText(item.texts[sub], RECT{x, rc.top, x + c.cx, rc.bottom});
        x += c.cx;
    }
}

void ListView::Paint(HDC target)
{
    PAINTSTRUCT ps{};
    HDC dc = target ? target : BeginPaint(m_hwnd, &ps);
    if (dc == nullptr)
        return;
    RECT client{};
    GetClientRect(m_hwnd, &client);
    // The answer for the whole control decides the rest: CDRF_SKIPDEFAULT suppresses the items,
    // and only CDRF_NOTIFYITEMDRAW makes each item ask the parent.
    LRESULT whole = CustomDraw(CDDS_PREPAINT, dc, client, -1);
    if (!(whole & CDRF_SKIPDEFAULT)) {
        // A partly shown row (icon mode) or line is painted too.
        int last = std::min(Count(), m_top + CountPerPage() + (IconMode() ? Columns() : 1));
        for (int i = m_top; i < last; ++i) {
            RECT rc = ItemRect(i);
            LRESULT answer = (whole & CDRF_NOTIFYITEMDRAW) ? CustomDraw(CDDS_ITEMPREPAINT, dc, rc, i) : CDRF_DODEFAULT;
            if (!Valid(i))
                break; // the parent changed the list while drawing
            if (!(answer & CDRF_SKIPDEFAULT))
                DrawItem(dc, i, rc);
            if (answer & CDRF_NOTIFYPOSTPAINT)
                CustomDraw(CDDS_ITEMPOSTPAINT, dc, rc, i);
        }
        if (whole & CDRF_NOTIFYPOSTPAINT)
            CustomDraw(CDDS_POSTPAINT, dc, client, -1);
    }
    // EndPaint pairs with BeginPaint and so must not run for a DC passed in by the caller.
    if (!target)
        EndPaint(m_hwnd, &ps);
}

// Changes the selection and records the press; the click or drag is reported later by Handle.
void ListView::MouseDown(POINT pt, WPARAM keys, bool right)
{
    // The focus moves first, so whatever the parent does on NM_SETFOCUS is done before the hit
    // test.
    if (GetFocus() != m_hwnd)
        SetFocus(m_hwnd);
    int hit = HitTest(pt);
    m_pressWasSelected = Valid(hit) && (m_items[size_t(hit)].state & LVIS_SELECTED);
    if (Valid(hit)) {
        // Ctrl with the left button toggles one item and leaves the others alone. The mask holds
        // both bits, so an item that was selected loses the selection but still gets the focus.
        if ((keys & MK_CONTROL) && !right && !(Style() & LVS_SINGLESEL)) {
            SetState(hit, m_pressWasSelected ? LVIS_FOCUSED : LVIS_SELECTED | LVIS_FOCUSED,
                     LVIS_SELECTED | LVIS_FOCUSED);
            m_mark = hit;
        } else if (!(right && m_pressWasSelected)) {
            SelectOnly(hit);
        }
    } else if (!(keys & MK_CONTROL)) {
        SelectOnly(-1);
    }
    m_pressItem = hit;
    m_pressPending = true;
    m_pressPoint = pt;
}

// The bar is refreshed after Handle, when the new count, cell size or client size is in force. A
// new message that changes any of these belongs in this list.
LRESULT ListView::Message(UINT msg, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = Handle(msg, wParam, lParam);
    switch (msg) {
    case LVM_INSERTITEMW:
    case LVM_DELETEITEM:
    case LVM_DELETEALLITEMS:
    case LVM_SETIMAGELIST:
    case LVM_SETICONSPACING:
    case WM_SIZE:
        UpdateScrollBar();
        break;
    default:
        break;
    }
    return result;
}

LRESULT ListView::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Cast for every message but meaningful only for those that carry an LVITEMW; the other cases
    // must not read through it.
    auto* item = reinterpret_cast<LVITEMW*>(lParam);
    // The halves are signed, so a point left of or above the client stays negative instead of
    // becoming a large number.
    auto point = [&] { return POINT{SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam))}; };
    switch (msg) {
    case LVM_GETITEMCOUNT:
        return Count();
    case LVM_INSERTITEMW:
        return item ? Insert(*item) : -1;
    case LVM_SETITEMW:
        return item ? SetItem(*item) : FALSE;
    case LVM_GETITEMW:
        return item ? GetItem(*item) : FALSE;
    case LVM_GETITEMTEXTW: {
        if (!item || !Valid(int(wParam)) || item->iSubItem < 0)
            return 0;
        const Item& it = m_items[wParam];
        std::u16string_view text =
            size_t(item->iSubItem) < it.texts.size() ? std::u16string_view(it.texts[size_t(item->iSubItem)]) : u"";
        CopyText(text, item->pszText, item->cchTextMax);
        // The number of characters that fit before the terminator: 6 characters into a buffer of 4
        // return 3.
        return item->pszText && item->cchTextMax > 0 ? LRESULT(std::min(text.size(), size_t(item->cchTextMax - 1)))
                                                     : 0;
    }
    case LVM_SETITEMTEXTW: {
        if (!item)
            return FALSE;
        // Only the subitem and the text are taken from the caller's structure, as the item index
        // comes in wParam and the other fields need not be set.
        LVITEMW set{};
        set.mask = LVIF_TEXT;
        set.iItem = int(wParam);
        set.iSubItem = item->iSubItem;
        set.pszText = item->pszText;
        return SetItem(set);
    }
    case LVM_SETITEMSTATE: {
        if (!item)
            return FALSE;
        int i = int(wParam);
        // -1 addresses all items. The parent may refuse single ones, and the answer is TRUE all
        // the same.
        if (i == -1) {
            for (int k = 0; k < Count(); ++k)
                SetState(k, item->state, item->stateMask);
            return TRUE;
        }
        return SetState(i, item->state, item->stateMask) ? TRUE : FALSE;
    }
    case LVM_GETITEMSTATE:
        return Valid(int(wParam)) ? LRESULT(m_items[wParam].state & UINT(lParam)) : 0;
    case LVM_GETSELECTEDCOUNT:
        return std::count_if(m_items.begin(), m_items.end(), [](const Item& i) { return i.state & LVIS_SELECTED; });
    case LVM_DELETEITEM:
        return Delete(int(wParam));
    case LVM_DELETEALLITEMS:
        return DeleteAll();
    case LVM_GETNEXTITEM:
        return NextItem(int(wParam), UINT(lParam));
    case LVM_FINDITEMW:
        return lParam ? Find(int(wParam), *reinterpret_cast<const LVFINDINFOW*>(lParam)) : -1;
    case LVM_SORTITEMS:
        return Sort(reinterpret_cast<PFNLVCOMPARE>(lParam), LPARAM(wParam));
    case LVM_INSERTCOLUMNW:
        return lParam ? InsertColumn(int(wParam), *reinterpret_cast<const LVCOLUMNW*>(lParam)) : -1;
    case LVM_SETCOLUMNW:
        return lParam ? SetColumn(int(wParam), *reinterpret_cast<const LVCOLUMNW*>(lParam)) : FALSE;
    case LVM_GETCOLUMNW:
        return lParam ? GetColumn(int(wParam), *reinterpret_cast<LVCOLUMNW*>(lParam)) : FALSE;
    case LVM_DELETECOLUMN:
        if (wParam >= m_columns.size())
            return FALSE;
        m_columns.erase(m_columns.begin() + int(wParam));
        return TRUE;
    case LVM_GETCOLUMNWIDTH:
        return wParam < m_columns.size() ? m_columns[wParam].cx : 0;
    case LVM_SETCOLUMNWIDTH: {
        if (wParam >= m_columns.size())
            return FALSE;
        Column& c = m_columns[wParam];
        // The low half is read as signed so that the negative autosize codes survive. Those two
        // are replaced by measured widths; any other negative width becomes 0.
        int cx = SHORT(LOWORD(lParam));
        if (cx == LVSCW_AUTOSIZE)
            cx = TextWidth(c.subItem);
        else if (cx == LVSCW_AUTOSIZE_USEHEADER)
            cx = std::max(TextWidth(c.subItem), int(c.text.size()) * kCharWidth + 12);
        c.cx = std::max(0, cx);
        return TRUE;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        DWORD old = m_exStyle;
        // A mask of 0 means all bits. With old style 0x21, mask 0x20 and value 0, only 0x20 is
        // cleared and 0x01 remains.
        DWORD mask = wParam ? DWORD(wParam) : 0xFFFFFFFF;
        m_exStyle = (m_exStyle & ~mask) | (DWORD(lParam) & mask);
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return m_exStyle;
    case LVM_GETSELECTIONMARK:
        return m_mark;
    case LVM_SETSELECTIONMARK: {
        int old = m_mark;
        m_mark = Valid(int(lParam)) ? int(lParam) : -1;
        return old;
    }
    case LVM_SETIMAGELIST: {
        if (wParam > LVSIL_STATE)
            return 0;
        // The old handle goes back to the caller, and with it the means to destroy it. Setting or
        // clearing LVSIL_NORMAL can also switch IconMode, which is why Message refreshes the bar.
        HIMAGELIST old = m_images[wParam];
        m_images[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case LVM_SETICONSPACING: {
        // -1 in a half restores its default; the old spacing comes back.
        const SIZE old = CellSize();
        const int cx = short(LOWORD(lParam)), cy = short(HIWORD(lParam));
        // 0 stands for the default in CellSize, so a half of 0 restores it just as -1 does.
        m_spacing = SIZE{cx < 0 ? 0 : cx, cy < 0 ? 0 : cy};
        InvalidateRect(m_hwnd, nullptr, TRUE);
        return MAKELONG(old.cx, old.cy);
    }
    case LVM_GETIMAGELIST:
        return wParam <= LVSIL_STATE ? reinterpret_cast<LRESULT>(m_images[wParam]) : 0;
    case LVM_GETITEMPOSITION:
    case LVM_GETITEMRECT: {
        if (!Valid(int(wParam)) || lParam == 0)
            return FALSE;
        RECT r = ItemRect(int(wParam));
        if (msg == LVM_GETITEMPOSITION) {
            *reinterpret_cast<POINT*>(lParam) = POINT{r.left, r.top};
            return TRUE;
        }
        auto* out = reinterpret_cast<RECT*>(lParam);
        if (IconMode()) {
            *out = out->left == LVIR_ICON ? IconRect(int(wParam)) : out->left == LVIR_LABEL ? LabelRect(int(wParam)) : r;
            return TRUE;
        }
        if (out->left == LVIR_ICON)
            r.right = r.left + 16;
        else if (out->left == LVIR_LABEL)
            r.left += 16;
        *out = r;
        return TRUE;
    }
    case LVM_GETORIGIN:
        if (lParam)
            *reinterpret_cast<POINT*>(lParam) = POINT{0, 0};
        return (Style() & LVS_TYPEMASK) == LVS_REPORT || (Style() & LVS_TYPEMASK) == LVS_LIST ? FALSE : TRUE;
    case LVM_HITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (info == nullptr)
            return -1;
        info->iItem = HitTest(info->pt, &info->iSubItem, &info->flags);
        return info->iItem;
    }
    case LVM_CREATEDRAGIMAGE: {
        // Nothing is drawn: the drag image is a blank of the item's size.
        if (!Valid(int(wParam)))
            return 0;
        RECT r = ItemRect(int(wParam));
        if (lParam)
            *reinterpret_cast<POINT*>(lParam) = POINT{r.left, r.top};
        // The width is at least 1 because a report row without column widths is 0 wide. The list
        // is not kept here, so the caller has to destroy it.
        HIMAGELIST list = ImageList_Create(std::max(1, int(r.right - r.left)), kRowHeight, ILC_COLOR32, 1, 0);
        ImageList_SetImageCount(list, 1);
        return reinterpret_cast<LRESULT>(list);
    }
    case LVM_ENSUREVISIBLE:
        EnsureVisible(int(wParam));
        return Valid(int(wParam));
    case LVM_GETTOPINDEX:
        return m_top;
    case LVM_GETCOUNTPERPAGE:
        return CountPerPage();

    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        MouseDown(point(), wParam, msg == WM_RBUTTONDOWN);
        if (msg == WM_RBUTTONDOWN) {
            // A right press ends here: no drag starts from it and no NM_CLICK follows.
            m_pressPending = false;
            int sub = 0;
            // Tested again, because selecting the item may have scrolled the list under the
            // pointer.
            int hit = HitTest(point(), &sub);
            NotifyActivate(NM_RCLICK, hit, sub, point(), UINT(wParam));
        }
        return 0;
    case WM_MOUSEMOVE:
        // A drag starts only from an item, with the left button still down, and once the pointer
        // has moved further than the system's drag distance in either direction.
        if (m_pressPending && (wParam & MK_LBUTTON) && Valid(m_pressItem)) {
            POINT pt = point();
            if (std::abs(pt.x - m_pressPoint.x) > GetSystemMetrics(SM_CXDRAG) ||
                std::abs(pt.y - m_pressPoint.y) > GetSystemMetrics(SM_CYDRAG)) {
                // Cleared before the notification, so further moves start no second drag and the
                // release is not reported as a click.
                m_pressPending = false;
                NMLISTVIEW nm{};
                nm.iItem = m_pressItem;
                nm.ptAction = m_pressPoint;
                nm.lParam = m_items[size_t(m_pressItem)].param;
                Notify(LVN_BEGINDRAG, &nm.hdr);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (m_pressPending) {
            m_pressPending = false;
            int sub = 0;
            int hit = HitTest(point(), &sub);
            NotifyActivate(NM_CLICK, hit, sub, point(), UINT(wParam));
            // Activation needs press and release on the same item, which must still exist after
            // the parent has handled NM_CLICK.
            if (Valid(hit) && hit == m_pressItem &&
                ((m_exStyle & LVS_EX_ONECLICKACTIVATE) || ((m_exStyle & LVS_EX_TWOCLICKACTIVATE) && m_pressWasSelected)))
                NotifyActivate(LVN_ITEMACTIVATE, hit, sub, point(), UINT(wParam));
        }
        return 0;
    case WM_LBUTTONDBLCLK: {
        MouseDown(point(), wParam, false);
        // The second press is fully dealt with here, so its release must not send another
        // NM_CLICK.
        m_pressPending = false;
        int sub = 0;
        int hit = HitTest(point(), &sub);
        NotifyActivate(NM_DBLCLK, hit, sub, point(), UINT(wParam));
        if (Valid(hit))
            NotifyActivate(LVN_ITEMACTIVATE, hit, sub, point(), UINT(wParam));
        return 0;
    }
    case WM_KEYDOWN: {
        NMLVKEYDOWN kd{};
        kd.wVKey = WORD(wParam);
        Notify(LVN_KEYDOWN, &kd.hdr);
        // Looked up after LVN_KEYDOWN, as the parent may have moved the focus or changed the items
        // there.
        int focus = NextItem(-1, LVNI_FOCUSED);
        int target = -1;
        switch (wParam) {
        // Without a focused item focus is -1, and up and down both go to item 0. Up from item 0
        // gives -1, which the check below ignores, as it does all targets in an empty list.
        case VK_UP: target = focus < 0 ? 0 : focus - 1; break;
        case VK_DOWN: target = focus + 1; break;
        case VK_PRIOR: target = std::max(0, focus - CountPerPage()); break;
        case VK_NEXT: target = std::min(Count() - 1, focus + CountPerPage()); break;
        case VK_HOME: target = 0; break;
        case VK_END: target = Count() - 1; break;
        case VK_RETURN:
            Notify(NM_RETURN);
            if (Valid(focus))
                NotifyActivate(LVN_ITEMACTIVATE, focus, 0, POINT{}, 0);
            return 0;
        default: return 0;
        }
        if (Valid(target))
            SelectOnly(target);
        return 0;
    }
    case WM_VSCROLL:
        OnVScroll(LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL: {
        // Three lines a notch, a row of cells in icon mode.
        m_wheelDelta += GET_WHEEL_DELTA_WPARAM(wParam);
        // Only whole notches scroll and the rest is carried over: three turns of 50 add up to 150,
        // which is one notch with 30 left. The division rounds towards zero, so it works the same
        // both ways.
        const int notches = m_wheelDelta / WHEEL_DELTA;
        m_wheelDelta -= notches * WHEEL_DELTA;
        if (notches)
            ScrollToRow(RowOf(m_top) - notches * (IconMode() ? 1 : 3));
        return 0;
    }
    case WM_SETFOCUS:
        Notify(NM_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        Notify(NM_KILLFOCUS);
        return 0;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_PRINTCLIENT:
        Paint(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_ERASEBKGND: {
        RECT client{};
        GetClientRect(m_hwnd, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_WINDOW));
        // Tells the system that the background is done.
        return 1;
    }
    default:
        return DefWindowProcW(m_hwnd, msg, wParam, lParam);
    }
}

// Picks an item as a user's click would. A label equal to the value is tried first and only then
// the value as an index, so an item labelled "3" wins over item 3.
BOOL ListView::SetValueForTesting(std::u16string_view value)
{
    std::u16string text(value);
    LVFINDINFOW fi{};
    fi.flags = LVFI_STRING;
    fi.psz = text.c_str();
    int i = Find(-1, fi);
    if (i < 0 && (!ParseInt(value, &i) || !Valid(i)))
        return FALSE;
    SelectOnly(i);
    // Computed after SelectOnly, which may scroll. The point lies 20 pixels in, past the 16
    // counted as the icon in a line view.
    RECT r = ItemRect(i);
    NotifyActivate(NM_CLICK, i, 0, POINT{r.left + 20, r.top + 1}, 0);
    return TRUE;
}

} // namespace

// The only way to create the class from outside, as it sits in an unnamed namespace. The caller
// owns the result.
std::unique_ptr<Control> MakeListView(HWND hwnd) { return std::make_unique<ListView>(hwnd); }

} // namespace qvcc
