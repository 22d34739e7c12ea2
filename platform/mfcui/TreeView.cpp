// The tree view control: items with text, images, item data and state under a hidden root,
// expansion and one selected item (the caret).
//
// A selection change, by program or user, asks the parent first (TVN_SELCHANGING, which may
// refuse) and reports TVN_SELCHANGED. TVM_EXPAND announces itself (TVN_ITEMEXPANDING, which may
// refuse, then TVN_ITEMEXPANDED) only the first time an item is expanded; a user's expand or
// collapse always does. Deleting the selected item leaves no selection, without notification.
// Handles are ids from one process-wide counter, so a stale or foreign handle is rejected.
#include "platform/mfcui/internal/CommonControl.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/ScrollBar.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <vector>

namespace qvcc {
namespace {

// Fixed: a font from WM_SETFONT does not change it. Painting, hit testing and paging all convert
// between rows and pixels with it.
constexpr int kRowHeight = 16;
// Estimated width of a character, used by ItemRect and so by hit testing. Five letters count as 5
// * 6 + 6 = 36 pixels, whatever the font; DrawRow measures the text instead.
constexpr int kCharWidth = 6;
// The program gave no child count. It differs from -1, which HasChildren takes as a claim to have
// children.
constexpr int kUnsetChildren = -2;

// Starts at 1 because 0 stands for the hidden root and for a null handle. Being atomic, it gives
// distinct ids to controls that insert on different threads.
std::atomic<ULONG_PTR> g_nextId{1};

// Nodes refer to each other by id, so a deleted item shows up as a failed lookup. A link is stored
// twice, in the child's parent field and in the parent's ordered children, and Insert and Delete
// must update both.
struct Node {
    ULONG_PTR id = 0;
    ULONG_PTR parent = 0; // 0: the hidden root
    std::vector<ULONG_PTR> children;
    std::u16string text;
    int image = 0;
    int selImage = 0;
    int cChildren = kUnsetChildren;
    LPARAM param = 0;
    UINT state = 0;
};

// The handle is the id itself in pointer form and must not be dereferenced. Id 0 becomes a null
// handle.
HTREEITEM ToHandle(ULONG_PTR id) { return reinterpret_cast<HTREEITEM>(id); }
ULONG_PTR FromHandle(HTREEITEM h) { return reinterpret_cast<ULONG_PTR>(h); }

// Rows are not stored: Visible rebuilds the list from the expanded state, and m_top is an index
// into it. Notify runs parent code that may send messages back and delete items, so a Node pointer
// held across it has to be looked up again by id. Message wraps Handle and adds the repainting and
// scroll bar update.
class TreeView final : public Control {
public:
    // The hidden root exists from the start and Delete keeps it, so the code uses Get(0) without a
    // null check.
    explicit TreeView(HWND hwnd) : Control(hwnd) { m_nodes[0] = std::make_unique<Node>(); }
    LRESULT Message(UINT msg, WPARAM wParam, LPARAM lParam) override;
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
    BOOL SetValueForTesting(std::u16string_view value) override;

private:
    // The node of a handle; null for an unknown handle and for the hidden root.
    Node* Find(HTREEITEM h) const;
    Node* Get(ULONG_PTR id) const
    {
        auto it = m_nodes.find(id);
        return it == m_nodes.end() ? nullptr : it->second.get();
    }
    // TVI_ROOT and null mean the hidden root (id 0).
    bool ParentId(HTREEITEM h, ULONG_PTR* id) const;
    int Depth(const Node& n) const;
    // A positive count or -1 lets a parent show a button on an item whose children it has yet to
    // insert, for instance when TVN_ITEMEXPANDING arrives.
    bool HasChildren(const Node& n) const { return !n.children.empty() || n.cChildren > 0 || n.cChildren == -1; }
    std::vector<ULONG_PTR> Visible() const;
    RECT ItemRect(ULONG_PTR id, bool textOnly) const;
    ULONG_PTR HitTest(POINT pt, UINT* flags) const;
    int Indent() const { return m_indent; }
    // The column the item starts in. TVS_LINESATROOT moves top-level items from level 0 to 1,
    // which makes room for their lines and buttons; DrawRow draws neither at level 0.
    int Level(const Node& n) const { return Depth(n) + ((Style() & TVS_LINESATROOT) ? 1 : 0); }

    HTREEITEM Insert(const TVINSERTSTRUCTW& in);
    void Delete(ULONG_PTR id);
    ULONG_PTR Next(ULONG_PTR id, UINT code) const;
    TVITEMW Info(ULONG_PTR id) const;
    BOOL SetItem(const TVITEMW& in);
    BOOL GetItem(TVITEMW& out) const;
    // FALSE when the parent refused or there is nothing to expand.
    bool Expand(ULONG_PTR id, UINT code, bool byUser);
    bool Select(ULONG_PTR id, UINT action);
    void ExpandAncestors(ULONG_PTR id);
    void SortChildren(ULONG_PTR parent, bool recurse, const std::function<int(const Node&, const Node&)>& cmp);
    void EnsureVisible(ULONG_PTR id);
    int Page() const;
    // Shows the row at the top, as far as the rows below fill the page.
    void ScrollTo(int row);
    // The vertical bar shows while the rows shown do not fit.
    void UpdateScrollBar();
    // Paints into target (WM_PRINTCLIENT), else between BeginPaint and EndPaint.
    void Paint(HDC target = nullptr);
    void DrawRow(HDC dc, const Node& n, int top, bool focused) const;

    std::unordered_map<ULONG_PTR, std::unique_ptr<Node>> m_nodes; // [0] is the hidden root
    ULONG_PTR m_sel = 0;
    ULONG_PTR m_drop = 0;
    int m_top = 0; // index of the first visible row
    int m_indent = 19;
    // Indexed by the TVSIL_ constants. Painting takes just the TVSIL_NORMAL list, and the lists
    // are not destroyed here.
    HIMAGELIST m_images[3] = {};
    HFONT m_font = nullptr; // null: the DC's own
    // The item pressed and not yet selected, meaningful while m_pressPending is set. It can be
    // deleted before the button goes up, so users look it up again.
    ULONG_PTR m_pressItem = 0;
    bool m_pressPending = false;
    POINT m_pressPoint{};
    // Setting the bar can resize the client area and bring a WM_SIZE back into UpdateScrollBar;
    // the flag stops that recursion.
    bool m_settingBar = false;
    int m_wheelDelta = 0; // of a wheel turned by less than a notch
};

Node* TreeView::Find(HTREEITEM h) const
{
    ULONG_PTR id = FromHandle(h);
    return id == 0 ? nullptr : Get(id);
}

// For an unknown handle it returns false and leaves *id untouched.
bool TreeView::ParentId(HTREEITEM h, ULONG_PTR* id) const
{
    if (h == nullptr || h == TVI_ROOT) {
        *id = 0;
        return true;
    }
    if (Find(h) == nullptr)
        return false;
    *id = FromHandle(h);
    return true;
}

// Top-level items have depth 0. The walk dereferences each ancestor, so a parent must not leave
// m_nodes before its children; Delete goes children first for that.
int TreeView::Depth(const Node& n) const
{
    int d = 0;
    for (ULONG_PTR p = n.parent; p != 0; p = Get(p)->parent)
        ++d;
    return d;
}

// Lists the items not hidden by a collapsed ancestor, top to bottom, including those scrolled out
// of the window. Children go on the stack in reverse so the first is popped next: with A expanded
// over B and C, and D after it, the stack D, A becomes D, C, B and the result is A, B, C, D. The
// cost grows with the number of rows on each call.
std::vector<ULONG_PTR> TreeView::Visible() const
{
    std::vector<ULONG_PTR> out;
    std::vector<ULONG_PTR> stack(Get(0)->children.rbegin(), Get(0)->children.rend());
    while (!stack.empty()) {
        ULONG_PTR id = stack.back();
        stack.pop_back();
        out.push_back(id);
        const Node* n = Get(id);
        if (n->state & TVIS_EXPANDED)
            stack.insert(stack.end(), n->children.rbegin(), n->children.rend());
    }
    return out;
}

// In client coordinates, so rows above the window have a negative top; an id that is not among the
// rows gives an empty rectangle. Row 5 with m_top 3 starts at 32. At level 1 with indent 19 and
// images, the text starts at 19 + 19 = 38.
RECT TreeView::ItemRect(ULONG_PTR id, bool textOnly) const
{
    std::vector<ULONG_PTR> rows = Visible();
    auto it = std::find(rows.begin(), rows.end(), id);
    if (it == rows.end())
        return RECT{0, 0, 0, 0};
    int top = (int(it - rows.begin()) - m_top) * kRowHeight;
    RECT client{};
    GetClientRect(m_hwnd, &client);
    if (!textOnly)
        return RECT{0, top, client.right, top + kRowHeight};
    const Node* n = Get(id);
    int left = Level(*n) * Indent() + (m_images[TVSIL_NORMAL] ? 19 : 0);
    return RECT{left, top, left + int(n->text.size()) * kCharWidth + 6, top + kRowHeight};
}

// Returns the item of the row even when the point is left or right of its text, so callers must
// check the flags. With indent 19, images, buttons and a level 1 item "abcd", x from 0 to 18 is
// the button, 19 to 37 the icon, 38 to 67 the label, and beyond that the right side. The button is
// judged by position alone; Expand turns down items without children.
ULONG_PTR TreeView::HitTest(POINT pt, UINT* flags) const
{
    RECT client{};
    GetClientRect(m_hwnd, &client);
    UINT f = TVHT_NOWHERE;
    ULONG_PTR found = 0;
    if (pt.y < 0) {
        f = TVHT_ABOVE;
    } else if (pt.y >= client.bottom) {
        f = TVHT_BELOW;
    } else {
        std::vector<ULONG_PTR> rows = Visible();
        // With m_top 3, y = 40 falls in row 3 + 40 / 16 = 5.
        int row = m_top + pt.y / kRowHeight;
        if (row >= 0 && row < int(rows.size())) {
            found = rows[size_t(row)];
            const Node* n = Get(found);
            RECT text = ItemRect(found, true);
            int levelLeft = Level(*n) * Indent();
            if (pt.x >= text.left && pt.x < text.right)
                f = TVHT_ONITEMLABEL;
            else if (m_images[TVSIL_NORMAL] && pt.x >= levelLeft && pt.x < text.left)
                f = TVHT_ONITEMICON;
            else if ((Style() & TVS_HASBUTTONS) && Level(*n) > 0 && pt.x >= levelLeft - Indent() && pt.x < levelLeft)
                f = TVHT_ONITEMBUTTON;
            else if (pt.x < levelLeft)
                f = TVHT_ONITEMINDENT;
            else
                f = TVHT_ONITEMRIGHT;
        }
    }
    if (flags)
        *flags = f;
    return found;
}

// Returns null for a stale parent handle. Fields whose mask bit is missing keep the Node defaults,
// so no child count means kUnsetChildren.
HTREEITEM TreeView::Insert(const TVINSERTSTRUCTW& in)
{
    ULONG_PTR parentId = 0;
    if (!ParentId(in.hParent, &parentId))
        return nullptr;
    auto node = std::make_unique<Node>();
    node->id = g_nextId++;
    node->parent = parentId;
    const TVITEMW& item = in.item;
    if (item.mask & TVIF_TEXT)
        node->text = TextIn(item.pszText);
    if (item.mask & TVIF_IMAGE)
        node->image = item.iImage;
    if (item.mask & TVIF_SELECTEDIMAGE)
        node->selImage = item.iSelectedImage;
    if (item.mask & TVIF_CHILDREN)
        node->cChildren = item.cChildren;
    if (item.mask & TVIF_PARAM)
        node->param = item.lParam;
    if (item.mask & TVIF_STATE)
        node->state = item.state & item.stateMask & ~UINT(TVIS_SELECTED);
    // The selected bit is dropped because m_sel holds the selection, and inserting an item does
    // not go through Select.
    std::vector<ULONG_PTR>& siblings = Get(parentId)->children;
    size_t at = siblings.size();
    if (in.hInsertAfter == TVI_FIRST) {
        at = 0;
    } else if (in.hInsertAfter == TVI_SORT) {
        // Skips siblings that compare less or equal, so an item goes after others with the same
        // text. The place is right when the siblings are in order already.
        at = 0;
        while (at < siblings.size() && lstrcmpiW(Get(siblings[at])->text.c_str(), node->text.c_str()) <= 0)
            ++at;
    } else if (in.hInsertAfter != TVI_LAST && in.hInsertAfter != nullptr) {
        // After a sibling; an item that is not one of the parent's children appends.
        auto it = std::find(siblings.begin(), siblings.end(), FromHandle(in.hInsertAfter));
        if (it != siblings.end())
            at = size_t(it - siblings.begin()) + 1;
    }
    // Copied out first, because node is empty once it has been moved into the map.
    ULONG_PTR id = node->id;
    siblings.insert(siblings.begin() + std::ptrdiff_t(at), id);
    m_nodes[id] = std::move(node);
    return ToHandle(id);
}

// Removes the branch from the bottom up. TVN_DELETEITEM goes out while the item still exists, with
// its lParam, so the parent can free data tied to it. Id 0 empties the control but keeps the
// hidden root and sends no notification for it.
void TreeView::Delete(ULONG_PTR id)
{
    Node* n = Get(id);
    if (n == nullptr)
        return;
    // Takes the last child afresh on each pass, since the recursive call erases from this same
    // vector. The node itself is looked up again because a handler may have deleted it in the
    // meantime.
    while (!n->children.empty()) {
        Delete(n->children.back());
        n = Get(id);
        if (n == nullptr)
            return;
    }
    if (id == 0)
        return;
    NMTREEVIEWW nm{};
    nm.action = TVC_UNKNOWN;
    nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
    nm.itemOld.hItem = ToHandle(id);
    nm.itemOld.lParam = n->param;
    Notify(TVN_DELETEITEMW, &nm.hdr);
    n = Get(id);
    if (n == nullptr)
        return;
    std::vector<ULONG_PTR>& siblings = Get(n->parent)->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), id), siblings.end());
    if (m_sel == id)
        m_sel = 0;
    if (m_drop == id)
        m_drop = 0;
    m_nodes.erase(id);
}

// Returns 0 when there is no such item, which becomes a null handle. Id 0 is accepted for queries
// that do not start from an item.
ULONG_PTR TreeView::Next(ULONG_PTR id, UINT code) const
{
    const Node* n = Get(id);
    // Moves within the parent's child list. One before the first gives index -1 and one past the
    // last equals the size, and both yield 0.
    auto siblingAt = [&](int delta) -> ULONG_PTR {
        if (n == nullptr || id == 0)
            return 0;
        const std::vector<ULONG_PTR>& s = Get(n->parent)->children;
        auto it = std::find(s.begin(), s.end(), id);
        std::ptrdiff_t i = (it - s.begin()) + delta;
        return i >= 0 && i < std::ptrdiff_t(s.size()) ? s[size_t(i)] : 0;
    };
    // Moves by rows, so it crosses levels. An item inside a collapsed branch has no row and so no
    // neighbours.
    auto visibleAt = [&](int delta) -> ULONG_PTR {
        std::vector<ULONG_PTR> rows = Visible();
        auto it = std::find(rows.begin(), rows.end(), id);
        if (it == rows.end())
            return 0;
        std::ptrdiff_t i = (it - rows.begin()) + delta;
        return i >= 0 && i < std::ptrdiff_t(rows.size()) ? rows[size_t(i)] : 0;
    };
    switch (code) {
    case TVGN_ROOT: {
        const std::vector<ULONG_PTR>& roots = Get(0)->children;
        return roots.empty() ? 0 : roots.front();
    }
    case TVGN_NEXT: return siblingAt(1);
    case TVGN_PREVIOUS: return siblingAt(-1);
    case TVGN_PARENT: return n && id != 0 ? n->parent : 0;
    case TVGN_CHILD: return n && !n->children.empty() ? n->children.front() : 0;
    case TVGN_FIRSTVISIBLE: {
        std::vector<ULONG_PTR> rows = Visible();
        return m_top < int(rows.size()) ? rows[size_t(m_top)] : 0;
    }
    case TVGN_NEXTVISIBLE: return visibleAt(1);
    case TVGN_PREVIOUSVISIBLE: return visibleAt(-1);
    case TVGN_DROPHILITE: return m_drop;
    case TVGN_CARET: return m_sel;
    // The last row of the expanded tree, not the last one that fits in the window.
    case TVGN_LASTVISIBLE: {
        std::vector<ULONG_PTR> rows = Visible();
        return rows.empty() ? 0 : rows.back();
    }
    default: return 0;
    }
}

// Snapshot of an item for notifications. Id 0 or a deleted item gives a zeroed structure, so a
// null hItem tells the parent there was no item on that side.
TVITEMW TreeView::Info(ULONG_PTR id) const
{
    TVITEMW item{};
    if (const Node* n = id ? Get(id) : nullptr) {
        item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
        item.hItem = ToHandle(id);
        item.state = n->state;
        item.stateMask = 0xFFFF;
        item.lParam = n->param;
    }
    return item;
}

BOOL TreeView::SetItem(const TVITEMW& in)
{
    Node* n = Find(in.hItem);
    if (n == nullptr)
        return FALSE;
    if (in.mask & TVIF_TEXT)
        n->text = TextIn(in.pszText);
    if (in.mask & TVIF_IMAGE)
        n->image = in.iImage;
    if (in.mask & TVIF_SELECTEDIMAGE)
        n->selImage = in.iSelectedImage;
    if (in.mask & TVIF_CHILDREN)
        n->cChildren = in.cChildren;
    if (in.mask & TVIF_PARAM)
        n->param = in.lParam;
    // Bits outside stateMask keep their value. Setting TVIS_EXPANDED this way changes the rows
    // without the notifications that Expand sends.
    if (in.mask & TVIF_STATE)
        n->state = (n->state & ~in.stateMask) | (in.state & in.stateMask);
    return TRUE;
}

BOOL TreeView::GetItem(TVITEMW& out) const
{
    const Node* n = Find(out.hItem);
    if (n == nullptr)
        return FALSE;
    if (out.mask & TVIF_TEXT)
        CopyText(n->text, out.pszText, out.cchTextMax);
    if (out.mask & TVIF_IMAGE)
        out.iImage = n->image;
    if (out.mask & TVIF_SELECTEDIMAGE)
        out.iSelectedImage = n->selImage;
    // A count set by the program is returned as it is, -1 included; otherwise the answer is 0 or 1
    // from the real children.
    if (out.mask & TVIF_CHILDREN)
        out.cChildren = n->cChildren != kUnsetChildren ? n->cChildren : (n->children.empty() ? 0 : 1);
    if (out.mask & TVIF_PARAM)
        out.lParam = n->param;
    if (out.mask & TVIF_STATE)
        out.state = n->state & out.stateMask;
    return TRUE;
}

// TVE_TOGGLE covers the bits of both TVE_COLLAPSE and TVE_EXPAND, so the mask leaves the plain
// action and strips TVE_COLLAPSERESET. An item already in the wanted state gives true without
// notification.
bool TreeView::Expand(ULONG_PTR id, UINT code, bool byUser)
{
    Node* n = Get(id);
    if (n == nullptr || id == 0)
        return false;
    UINT action = code & TVE_TOGGLE;
    bool expanded = (n->state & TVIS_EXPANDED) != 0;
    bool expand = action == TVE_EXPAND || (action == TVE_TOGGLE && !expanded);
    if (action == 0)
        return false;
    if (expand && expanded)
        return true;
    // A reset goes on even when the item is collapsed already, because its children still have to
    // be removed.
    if (!expand && !expanded && !(code & TVE_COLLAPSERESET))
        return true;
    if (expand && !HasChildren(*n))
        return false;
    bool notify = byUser || (expand && !(n->state & TVIS_EXPANDEDONCE));
    if (notify) {
        NMTREEVIEWW nm{};
        nm.action = expand ? TVE_EXPAND : TVE_COLLAPSE;
        nm.itemNew = Info(id);
        if (Notify(TVN_ITEMEXPANDINGW, &nm.hdr) != 0)
            return false;
        // The parent may have inserted children or deleted this item in its handler, so the
        // pointer is fetched again.
        if ((n = Get(id)) == nullptr)
            return false;
    }
    if (expand) {
        n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    } else {
        n->state &= ~UINT(TVIS_EXPANDED);
        // A selection inside the collapsed branch moves up to the collapsed item.
        for (ULONG_PTR p = m_sel ? Get(m_sel)->parent : 0; p != 0; p = Get(p)->parent)
            if (p == id) {
                // Select notifies the parent, whose handler can change the tree, so the walk up
                // the ancestors stops here instead of following links that may be gone.
                Select(id, TVC_UNKNOWN);
                break;
            }
        if ((n = Get(id)) == nullptr)
            return false;
        // Clearing TVIS_EXPANDEDONCE makes the next TVM_EXPAND notify again, which gives the
        // parent a chance to refill the branch. The children removed here each send
        // TVN_DELETEITEM.
        if (code & TVE_COLLAPSERESET) {
            n->state &= ~UINT(TVIS_EXPANDEDONCE);
            while (n && !n->children.empty()) {
                Delete(n->children.back());
                n = Get(id);
            }
        }
    }
    if (notify) {
        NMTREEVIEWW nm{};
        nm.action = expand ? TVE_EXPAND : TVE_COLLAPSE;
        nm.itemNew = Info(id);
        Notify(TVN_ITEMEXPANDEDW, &nm.hdr);
    }
    // Fewer rows may be left than before: with m_top 10 and 4 rows remaining it becomes 3.
    // UpdateScrollBar later pulls it back further so that the page is filled.
    m_top = std::clamp(m_top, 0, std::max(0, int(Visible().size()) - 1));
    return true;
}

// The ids are gathered before anything is expanded, since expanding can run parent code that
// changes the tree. Expansion then goes from the outermost ancestor inwards, and a refusal at one
// level does not stop the others.
void TreeView::ExpandAncestors(ULONG_PTR id)
{
    std::vector<ULONG_PTR> chain;
    for (ULONG_PTR p = Get(id) ? Get(id)->parent : 0; p != 0; p = Get(p)->parent)
        chain.push_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (Get(*it) && !(Get(*it)->state & TVIS_EXPANDED))
            Expand(*it, TVE_EXPAND, false);
}

// Id 0 clears the selection. Selecting the current item succeeds without notification; false means
// an unknown id, a refusal, or an item deleted by the TVN_SELCHANGING handler.
bool TreeView::Select(ULONG_PTR id, UINT action)
{
    if (id != 0 && Get(id) == nullptr)
        return false;
    if (id == m_sel)
        return true;
    NMTREEVIEWW nm{};
    nm.action = action;
    nm.itemOld = Info(m_sel);
    nm.itemNew = Info(id);
    if (Notify(TVN_SELCHANGINGW, &nm.hdr) != 0)
        return false;
    if (id != 0 && Get(id) == nullptr)
        return false;
    // Read after the notification because the handler may itself have changed the selection.
    ULONG_PTR old = m_sel;
    // The ancestors must be open before EnsureVisible below, which finds no row for an item in a
    // collapsed branch.
    if (id != 0)
        ExpandAncestors(id);
    if (Node* o = old ? Get(old) : nullptr)
        o->state &= ~UINT(TVIS_SELECTED);
    if (Node* n = id ? Get(id) : nullptr)
        n->state |= TVIS_SELECTED;
    m_sel = id;
    EnsureVisible(id);
    // Filled in again so that the states show the moved TVIS_SELECTED bit. An old item deleted
    // meanwhile is reported as none.
    nm = NMTREEVIEWW{};
    nm.action = action;
    nm.itemOld = Info(old);
    nm.itemNew = Info(id);
    Notify(TVN_SELCHANGEDW, &nm.hdr);
    return true;
}

// Sorts a copy, so the comparison, which may be the program's callback, does not run on the live
// child list. Items that compare equal keep their order. With recurse set, the same comparison
// goes down through the whole branch.
void TreeView::SortChildren(ULONG_PTR parent, bool recurse,
                            const std::function<int(const Node&, const Node&)>& cmp)
{
    Node* n = Get(parent);
    if (n == nullptr)
        return;
    std::vector<ULONG_PTR> children = n->children;
    std::stable_sort(children.begin(), children.end(),
                     [&](ULONG_PTR a, ULONG_PTR b) { return cmp(*Get(a), *Get(b)) < 0; });
    n->children = children;
    if (recurse)
        for (ULONG_PTR c : children)
            SortChildren(c, true, cmp);
}

// Scrolls as little as needed: a row above the window goes to the top, one below to the bottom.
// With a page of 10 and m_top 0, row 12 gives ScrollTo(3), which shows rows 3 to 12. An item
// without a row is ignored, so callers expand its ancestors first.
void TreeView::EnsureVisible(ULONG_PTR id)
{
    if (id == 0)
        return;
    std::vector<ULONG_PTR> rows = Visible();
    auto it = std::find(rows.begin(), rows.end(), id);
    if (it == rows.end())
        return;
    int row = int(it - rows.begin());
    const int page = Page();
    if (row < m_top)
        ScrollTo(row);
    else if (row >= m_top + page)
        ScrollTo(row - page + 1);
}

// Whole rows that fit: 100 pixels give 6, the cut-off seventh not counted. At least 1, so the
// scroll arithmetic also works in a window lower than a row.
int TreeView::Page() const
{
    RECT client{};
    GetClientRect(m_hwnd, &client);
    return std::max(1, int(client.bottom / kRowHeight));
}

// Callers may pass rows out of range, as SB_BOTTOM does with the row count. With 20 rows and a
// page of 6 the highest top row is 14.
void TreeView::ScrollTo(int row)
{
    row = std::clamp(row, 0, std::max(0, int(Visible().size()) - Page()));
    if (row != m_top) {
        m_top = row;
        InvalidateRect(m_hwnd, nullptr, TRUE);
    }
    UpdateScrollBar();
}

void TreeView::UpdateScrollBar()
{
    // A notification handler may have destroyed the window before this runs.
    if (m_settingBar || !IsWindow(m_hwnd))
        return;
    m_settingBar = true;
    const int rows = int(Visible().size());
    // Showing the bar does not change the rows a page holds: once is enough.
    m_top = std::clamp(m_top, 0, std::max(0, rows - Page()));
    // The range is inclusive, hence rows - 1. Six rows on a page of 6 give the range 0 to 5, which
    // the page covers completely, so Windows hides the bar.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, rows - 1), UINT(Page()), m_top, 0};
    SetScrollInfo(m_hwnd, SB_VERT, &si, TRUE);
    m_settingBar = false;
}

// Paints in layers: connecting lines, the button over them, the icon, then the text. Here top is
// the row's client y, and level 0 items get neither lines nor a button.
void TreeView::DrawRow(HDC dc, const Node& n, int top, bool focused) const
{
    const int level = Level(n);
    const int levelLeft = level * Indent();
    const int middle = top + kRowHeight / 2;
    if ((Style() & TVS_HASLINES) && level > 0) {
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT));
        HGDIOBJ old = SelectObject(dc, pen);
        // Half an indent left of the item: for level 1 and indent 19 that is 19 - 9 = 10.
        const int x = levelLeft - Indent() / 2;
        MoveToEx(dc, x, middle, nullptr);
        LineTo(dc, levelLeft - 1, middle);
        // Down the row while a sibling follows, else to its middle.
        const Node* parent = Get(n.parent);
        const bool last = parent && !parent->children.empty() && parent->children.back() == n.id;
        // The very first item has nothing above it, so its vertical line starts at the middle of
        // the row.
        const bool firstAtRoot = n.parent == 0 && parent && parent->children.front() == n.id;
        MoveToEx(dc, x, firstAtRoot ? middle : top, nullptr);
        // LineTo leaves out its end point, so the extra 1 makes the line reach the horizontal one.
        LineTo(dc, x, last ? middle + 1 : top + kRowHeight);
        // The ancestors' lines go past the row while their own siblings follow.
        int ancestorX = x - Indent();
        // Each step up the tree goes one indent to the left. At level 3 with indent 19, x is 48
        // and the ancestors' lines are at 29 and 10. The walk also stops where the column would
        // lie outside the window, as for the top-level ancestor without TVS_LINESATROOT.
        for (const Node* a = Get(n.parent); a && a->id != 0 && ancestorX > 0; a = Get(a->parent), ancestorX -= Indent()) {
            const Node* up = Get(a->parent);
            if (up && !up->children.empty() && up->children.back() != a->id) {
                MoveToEx(dc, ancestorX, top, nullptr);
                LineTo(dc, ancestorX, top + kRowHeight);
            }
        }
        // A pen cannot be deleted while it is selected, so the old one goes back first.
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    if ((Style() & TVS_HASBUTTONS) && level > 0 && HasChildren(n)) {
        const int cx = levelLeft - Indent() / 2;
        // Right and bottom are exclusive, so this is a 9 by 9 box centred on the line. Filling it
        // first hides the lines that pass beneath.
        RECT box{cx - 4, middle - 4, cx + 5, middle + 5};
        FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
        FrameRect(dc, &box, GetSysColorBrush(COLOR_GRAYTEXT));
        RECT minus{cx - 2, middle, cx + 3, middle + 1};
        FillRect(dc, &minus, GetSysColorBrush(COLOR_WINDOWTEXT));
        // A collapsed item gets the upright bar that turns the minus into a plus.
        if (!(n.state & TVIS_EXPANDED)) {
            RECT plus{cx, middle - 2, cx + 1, middle + 3};
            FillRect(dc, &plus, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
    }
    // The state bits count as well as m_sel and m_drop, because TVM_SETITEM can set them directly.
    // A drop target also gets the selected image.
    const bool selected = n.id == m_sel || n.id == m_drop || (n.state & (TVIS_SELECTED | TVIS_DROPHILITED));
    if (HIMAGELIST images = m_images[TVSIL_NORMAL]) {
        int cx = 16, cy = 16;
        ImageList_GetIconSize(images, &cx, &cy);
        ImageList_Draw(images, selected ? n.selImage : n.image, dc, levelLeft + 1, top + (kRowHeight - cy) / 2, ILD_NORMAL);
    }
    RECT text = ItemRect(n.id, true);
    SIZE extent{};
    GetTextExtentPoint32W(dc, n.text.c_str(), int(n.text.size()), &extent);
    // The width ItemRect estimated is replaced by the measured text plus 2 pixels of margin on
    // both sides, so the highlight fits the font in use.
    text.right = text.left + extent.cx + 4;
    // Without the focus the selection shows only under TVS_SHOWSELALWAYS, in the face colour.
    const bool highlight = selected && (focused || n.id == m_drop || (Style() & TVS_SHOWSELALWAYS));
    if (highlight)
        FillRect(dc, &text, GetSysColorBrush(focused || n.id == m_drop ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(highlight && (focused || n.id == m_drop) ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT inner{text.left + 2, text.top, text.right, text.bottom};
    DrawTextW(dc, n.text.c_str(), int(n.text.size()), &inner, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
    if (selected && focused && n.id == m_sel)
        DrawFocusRect(dc, &text);
}

// With a target the caller owns the DC and the background is filled here. In WM_PAINT the erasing
// is left to WM_ERASEBKGND, and BeginPaint must be paired with EndPaint.
void TreeView::Paint(HDC target)
{
    PAINTSTRUCT ps{};
    HDC dc = target ? target : BeginPaint(m_hwnd, &ps);
    if (dc == nullptr)
        return;
    RECT client{};
    GetClientRect(m_hwnd, &client);
    if (target)
        FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ oldFont = m_font ? SelectObject(dc, m_font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    const bool focused = GetFocus() == m_hwnd;
    const std::vector<ULONG_PTR> rows = Visible();
    for (int row = std::max(0, m_top); row < int(rows.size()); ++row) {
        const int top = (row - m_top) * kRowHeight;
        // Stops at the first row wholly below the window; a row cut off by the bottom edge is
        // still drawn.
        if (top >= client.bottom)
            break;
        DrawRow(dc, *Get(rows[size_t(row)]), top, focused);
    }
    if (oldFont)
        SelectObject(dc, oldFont);
    if (!target)
        EndPaint(m_hwnd, &ps);
}

// The work comes first and the redraw after, so the paint sees the final state. Scrolling by bar
// or wheel is not listed because ScrollTo invalidates the window itself.
LRESULT TreeView::Message(UINT msg, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = Handle(msg, wParam, lParam);
    // What changes the items, their state or the focus shows at the next paint.
    switch (msg) {
    case TVM_INSERTITEMW: case TVM_DELETEITEM: case TVM_EXPAND: case TVM_SELECTITEM: case TVM_SETITEMW:
    case TVM_SORTCHILDREN: case TVM_SORTCHILDRENCB: case TVM_ENSUREVISIBLE: case TVM_SETINDENT: case TVM_SETIMAGELIST:
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: case WM_KEYDOWN: case WM_SETFOCUS:
    case WM_KILLFOCUS: case WM_SETFONT: case WM_SIZE:
        if (IsWindow(m_hwnd))
            InvalidateRect(m_hwnd, nullptr, TRUE);
        break;
    default: break;
    }
    // These can change the number of rows, the top row or the page size, which the scroll bar has
    // to follow.
    switch (msg) {
    case TVM_INSERTITEMW: case TVM_DELETEITEM: case TVM_EXPAND: case TVM_SELECTITEM: case TVM_SORTCHILDREN:
    case TVM_SORTCHILDRENCB: case TVM_ENSUREVISIBLE: case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_KEYDOWN:
    case WM_SIZE:
        UpdateScrollBar();
        break;
    default: break;
    }
    return result;
}

LRESULT TreeView::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // For messages that are not about items lParam is no such pointer, so item must be used just
    // in the cases that expect one.
    auto* item = reinterpret_cast<TVITEMW*>(lParam);
    // The SHORT casts keep the sign, so 0xFFFF becomes -1 for a point left of or above the window.
    auto point = [&] { return POINT{SHORT(LOWORD(lParam)), SHORT(HIWORD(lParam))}; };
    switch (msg) {
    case TVM_INSERTITEMW:
        return lParam ? reinterpret_cast<LRESULT>(Insert(*reinterpret_cast<const TVINSERTSTRUCTW*>(lParam))) : 0;
    case TVM_DELETEITEM: {
        auto h = reinterpret_cast<HTREEITEM>(lParam);
        // A null handle or TVI_ROOT empties the whole control.
        if (h == nullptr || h == TVI_ROOT) {
            Delete(0);
            m_top = 0;
            return TRUE;
        }
        if (Find(h) == nullptr)
            return FALSE;
        Delete(FromHandle(h));
        m_top = std::clamp(m_top, 0, std::max(0, int(Visible().size()) - 1));
        return TRUE;
    }
    case TVM_GETCOUNT:
        // The hidden root is in the map too and is not counted.
        return LRESULT(m_nodes.size() - 1);
    case TVM_EXPAND: {
        auto h = reinterpret_cast<HTREEITEM>(lParam);
        return Find(h) && Expand(FromHandle(h), UINT(wParam), false) ? TRUE : FALSE;
    }
    case TVM_GETNEXTITEM: {
        auto h = reinterpret_cast<HTREEITEM>(lParam);
        ULONG_PTR id = 0;
        // The top-level items are the children of the hidden root. Queries that need no start item
        // also keep id 0, and the others fail when the handle is unknown.
        if (wParam == TVGN_CHILD && (h == nullptr || h == TVI_ROOT))
            id = 0;
        else if (wParam != TVGN_ROOT && wParam != TVGN_CARET && wParam != TVGN_DROPHILITE &&
                 wParam != TVGN_FIRSTVISIBLE && wParam != TVGN_LASTVISIBLE) {
            if (Find(h) == nullptr)
                return 0;
            id = FromHandle(h);
        }
        return reinterpret_cast<LRESULT>(ToHandle(Next(id, UINT(wParam))));
    }
    case TVM_SELECTITEM: {
        auto h = reinterpret_cast<HTREEITEM>(lParam);
        // Null is let through: it clears the caret or the drop highlight.
        if (h != nullptr && Find(h) == nullptr)
            return FALSE;
        ULONG_PTR id = FromHandle(h);
        // The action is in the low byte; flags above it are ignored.
        switch (wParam & 0xFF) {
        case TVGN_CARET:
            return Select(id, TVC_UNKNOWN) ? TRUE : FALSE;
        case TVGN_DROPHILITE:
            // The old target loses its bit before the new one gets it, so moving the highlight
            // leaves no trace. Unlike the caret, this sends no notification.
            if (Node* o = m_drop ? Get(m_drop) : nullptr)
                o->state &= ~UINT(TVIS_DROPHILITED);
            m_drop = id;
            if (Node* n = id ? Get(id) : nullptr)
                n->state |= TVIS_DROPHILITED;
            return TRUE;
        case TVGN_FIRSTVISIBLE: {
            std::vector<ULONG_PTR> rows = Visible();
            auto it = std::find(rows.begin(), rows.end(), id);
            if (it == rows.end())
                return FALSE;
            // Set directly without a page limit; UpdateScrollBar, run by Message for this message,
            // pulls it back if the rows below would not fill the page.
            m_top = int(it - rows.begin());
            return TRUE;
        }
        default:
            return FALSE;
        }
    }
    case TVM_GETITEMW:
        return item ? GetItem(*item) : FALSE;
    case TVM_SETITEMW:
        return item ? SetItem(*item) : FALSE;
    case TVM_GETITEMSTATE: {
        const Node* n = Find(reinterpret_cast<HTREEITEM>(wParam));
        return n ? LRESULT(n->state & UINT(lParam)) : 0;
    }
    case TVM_SORTCHILDREN: {
        ULONG_PTR parent = 0;
        if (!ParentId(reinterpret_cast<HTREEITEM>(lParam), &parent))
            return FALSE;
        SortChildren(parent, wParam != 0,
                     [](const Node& a, const Node& b) { return lstrcmpiW(a.text.c_str(), b.text.c_str()); });
        return TRUE;
    }
    case TVM_SORTCHILDRENCB: {
        const auto* sort = reinterpret_cast<const TVSORTCB*>(lParam);
        ULONG_PTR parent = 0;
        if (sort == nullptr || sort->lpfnCompare == nullptr || !ParentId(sort->hParent, &parent))
            return FALSE;
        // The callback gets the items' lParam values, not their handles. The pointer to the
        // caller's structure is captured, which works because sorting finishes before this message
        // returns.
        SortChildren(parent, wParam != 0, [sort](const Node& a, const Node& b) {
            return sort->lpfnCompare(a.param, b.param, sort->lParam);
        });
        return TRUE;
    }
    case TVM_ENSUREVISIBLE: {
        auto h = reinterpret_cast<HTREEITEM>(lParam);
        if (Find(h) == nullptr)
            return FALSE;
        // An item in a collapsed branch has no row to scroll to until its ancestors are open.
        ExpandAncestors(FromHandle(h));
        EnsureVisible(FromHandle(h));
        return TRUE;
    }
    case TVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (r == nullptr)
            return FALSE;
        // On input the start of the RECT holds the item handle. It is copied out before the
        // rectangle is written over it, and memcpy avoids reading a RECT as another type.
        HTREEITEM h;
        static_assert(sizeof h <= sizeof(RECT));
        std::memcpy(&h, r, sizeof h);
        if (Find(h) == nullptr)
            return FALSE;
        std::vector<ULONG_PTR> rows = Visible();
        // An item hidden by a collapsed ancestor is reported as FALSE instead of as an empty
        // rectangle.
        if (std::find(rows.begin(), rows.end(), FromHandle(h)) == rows.end())
            return FALSE;
        *r = ItemRect(FromHandle(h), wParam != 0);
        return TRUE;
    }
    case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (info == nullptr)
            return 0;
        info->hItem = ToHandle(HitTest(info->pt, &info->flags));
        return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_GETINDENT:
        return m_indent;
    case TVM_SETINDENT:
        // An indent of 0 or less is raised to 1.
        m_indent = std::max(1, int(wParam));
        return 0;
    case TVM_GETITEMHEIGHT:
        return kRowHeight;
    case TVM_GETVISIBLECOUNT: {
        RECT client{};
        GetClientRect(m_hwnd, &client);
        // Unlike Page, this can be 0 in a very low window.
        return client.bottom / kRowHeight;
    }
    case TVM_SETIMAGELIST: {
        // wParam is unsigned, so this one test keeps the index inside the array.
        if (wParam > TVSIL_STATE)
            return 0;
        HIMAGELIST old = m_images[wParam];
        m_images[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETIMAGELIST:
        return wParam <= TVSIL_STATE ? reinterpret_cast<LRESULT>(m_images[wParam]) : 0;
    case TVM_CREATEDRAGIMAGE: {
        // Nothing is drawn: the drag image is a blank of the item's text size.
        auto h = reinterpret_cast<HTREEITEM>(lParam);
        if (Find(h) == nullptr)
            return 0;
        // An item without a row has an empty rectangle, and the image is then 1 pixel wide.
        RECT r = ItemRect(FromHandle(h), true);
        HIMAGELIST list = ImageList_Create(std::max(1, int(r.right - r.left)), kRowHeight, ILC_COLOR32, 1, 0);
        ImageList_SetImageCount(list, 1);
        return reinterpret_cast<LRESULT>(list);
    }

    // A press on the label or icon does not select yet. It is remembered, and either WM_LBUTTONUP
    // selects the item or enough movement turns the press into a drag, which leaves the selection
    // alone. A press on the button toggles at once.
    case WM_LBUTTONDOWN: {
        if (GetFocus() != m_hwnd)
            SetFocus(m_hwnd);
        UINT flags = 0;
        ULONG_PTR hit = HitTest(point(), &flags);
        m_pressPending = false;
        if (hit != 0 && flags == TVHT_ONITEMBUTTON) {
            Expand(hit, TVE_TOGGLE, true);
        } else if (hit != 0 && ((flags & TVHT_ONITEM) || (Style() & TVS_FULLROWSELECT))) {
            m_pressItem = hit;
            m_pressPending = true;
            m_pressPoint = point();
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        // Needs the button still down and the item still present, since it may have been deleted
        // after the press.
        if (m_pressPending && (wParam & MK_LBUTTON) && Get(m_pressItem)) {
            POINT pt = point();
            if (std::abs(pt.x - m_pressPoint.x) > GetSystemMetrics(SM_CXDRAG) ||
                std::abs(pt.y - m_pressPoint.y) > GetSystemMetrics(SM_CYDRAG)) {
                // Cleared even when dragging is disabled, so a press that wandered off ends in
                // NM_CLICK without selecting the item.
                m_pressPending = false;
                if (!(Style() & TVS_DISABLEDRAGDROP)) {
                    NMTREEVIEWW nm{};
                    nm.action = TVC_BYMOUSE;
                    nm.itemNew = Info(m_pressItem);
                    // The drag is reported from where the button went down, not from where the
                    // mouse is now.
                    nm.ptDrag = m_pressPoint;
                    Notify(TVN_BEGINDRAGW, &nm.hdr);
                }
            }
        }
        return 0;
    case WM_LBUTTONUP:
        // The parent hears of the click before the selection moves, as on Windows.
        if (m_pressPending) {
            m_pressPending = false;
            // A nonzero answer from the parent keeps the selection as it is. The item is looked up
            // after the call because the handler may have deleted it.
            if (Notify(NM_CLICK) == 0 && Get(m_pressItem))
                Select(m_pressItem, TVC_BYMOUSE);
        } else {
            Notify(NM_CLICK);
        }
        return 0;
    case WM_LBUTTONDBLCLK: {
        UINT flags = 0;
        ULONG_PTR hit = HitTest(point(), &flags);
        // The hit is taken before the parent is told, and a nonzero answer stops the toggle.
        // Expand checks the id again, so an item deleted by the handler is no problem.
        if (Notify(NM_DBLCLK) == 0 && hit != 0 && (flags & TVHT_ONITEM))
            Expand(hit, TVE_TOGGLE, true);
        return 0;
    }
    case WM_RBUTTONUP:
        Notify(NM_RCLICK);
        return 0;
    case WM_KEYDOWN: {
        NMTVKEYDOWN kd{};
        kd.wVKey = WORD(wParam);
        // Sent before the selection is read, because the handler may change or delete it.
        Notify(TVN_KEYDOWN, &kd.hdr);
        Node* sel = m_sel ? Get(m_sel) : nullptr;
        ULONG_PTR target = 0;
        switch (wParam) {
        // Without a selection, Up and Down start at the first item. At either end of the rows Next
        // gives 0, and target 0 means no move.
        case VK_UP: target = m_sel ? Next(m_sel, TVGN_PREVIOUSVISIBLE) : Next(0, TVGN_ROOT); break;
        case VK_DOWN: target = m_sel ? Next(m_sel, TVGN_NEXTVISIBLE) : Next(0, TVGN_ROOT); break;
        case VK_HOME: target = Next(0, TVGN_ROOT); break;
        case VK_END: target = Next(0, TVGN_LASTVISIBLE); break;
        // The first press collapses an open item, the next goes to its parent. A top-level item
        // has parent 0, so the selection stays.
        case VK_LEFT:
            if (sel && (sel->state & TVIS_EXPANDED))
                Expand(m_sel, TVE_COLLAPSE, true);
            else if (sel)
                target = sel->parent;
            break;
        // The first press opens the item, the next goes to its first child. An item without
        // children gives 0 and nothing moves.
        case VK_RIGHT:
            if (sel && !(sel->state & TVIS_EXPANDED) && HasChildren(*sel))
                Expand(m_sel, TVE_EXPAND, true);
            else if (sel)
                target = Next(m_sel, TVGN_CHILD);
            break;
        case VK_ADD:
            if (sel)
                Expand(m_sel, TVE_EXPAND, true);
            break;
        case VK_SUBTRACT:
            if (sel)
                Expand(m_sel, TVE_COLLAPSE, true);
            break;
        case VK_RETURN: Notify(NM_RETURN); break;
        default: break;
        }
        if (target != 0)
            Select(target, TVC_BYKEYBOARD);
        return 0;
    }
    case WM_VSCROLL: {
        // The thumb positions are read from here because the message itself carries just 16 bits
        // of them.
        SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(m_hwnd, SB_VERT, &si);
        const int page = Page();
        switch (LOWORD(wParam)) {
        case SB_LINEUP: ScrollTo(m_top - 1); break;
        case SB_LINEDOWN: ScrollTo(m_top + 1); break;
        // A page less one row keeps a row of overlap for the reader; the minimum of 1 makes a
        // one-row page move too.
        case SB_PAGEUP: ScrollTo(m_top - std::max(1, page - 1)); break;
        case SB_PAGEDOWN: ScrollTo(m_top + std::max(1, page - 1)); break;
        case SB_THUMBTRACK: ScrollTo(si.nTrackPos); break;
        case SB_THUMBPOSITION: ScrollTo(si.nPos); break;
        case SB_TOP: ScrollTo(0); break;
        case SB_BOTTOM: ScrollTo(int(Visible().size())); break;
        default: break;
        }
        return 0;
    }
    case WM_MOUSEWHEEL: {
        // Three rows a notch.
        m_wheelDelta += GET_WHEEL_DELTA_WPARAM(wParam);
        // The division rounds toward zero, so the remainder keeps its direction. Two turns of 60
        // give 0 and then 1 notch, and -150 gives -1 with -30 left over.
        const int notches = m_wheelDelta / WHEEL_DELTA;
        m_wheelDelta -= notches * WHEEL_DELTA;
        if (notches)
            ScrollTo(m_top - 3 * notches);
        return 0;
    }
    case WM_SETFOCUS:
        Notify(NM_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        Notify(NM_KILLFOCUS);
        return 0;
    case WM_SETFONT:
        // The handle is kept but not owned, and the row height stays the same.
        m_font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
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
        // Nonzero says the background is done.
        return 1;
    }
    default:
        return DefWindowProcW(m_hwnd, msg, wParam, lParam);
    }
}

// Selects the first item whose text matches without regard to case, reporting it as a mouse
// selection. Select opens the ancestors of a hidden match. TRUE means an item was found, even if
// the parent then refused the change.
BOOL TreeView::SetValueForTesting(std::u16string_view value)
{
    std::u16string text(value);
    // Depth first, in display order whether expanded or not.
    std::vector<ULONG_PTR> stack(Get(0)->children.rbegin(), Get(0)->children.rend());
    while (!stack.empty()) {
        ULONG_PTR id = stack.back();
        stack.pop_back();
        const Node* n = Get(id);
        if (lstrcmpiW(n->text.c_str(), text.c_str()) == 0) {
            Select(id, TVC_BYMOUSE);
            return TRUE;
        }
        // Unlike in Visible the children are pushed whatever the expanded state, so collapsed
        // branches are searched too.
        stack.insert(stack.end(), n->children.rbegin(), n->children.rend());
    }
    return FALSE;
}

} // namespace

// TreeView has internal linkage, so other code creates the control through this function and sees
// it as a Control.
std::unique_ptr<Control> MakeTreeView(HWND hwnd) { return std::make_unique<TreeView>(hwnd); }

} // namespace qvcc
