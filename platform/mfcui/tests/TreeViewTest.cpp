/*
 * Drives a CTreeCtrl through insertion, navigation, expansion, selection, sorting, deletion,
 * mouse, keys, scrolling and painting. The fixture creates the tree as a child of the harness's
 * parent window, and the notifications sent there become text lines that Take returns and clears.
 * A test therefore acts, then compares Take() with the exact lines in order, and calls Take
 * beforehand to drop lines from its own preparation. Answers put in harness::g_answers are the
 * parent's replies, which is how a refusal is played. Items are named by their item data, and
 * m_items maps that number back to the handle.
 */
#include "platform/mfcui/AfxCmn.h"

#include "ControlHarness.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/ScrollBar.h"
#include "platform/user/TestInput.h"

#include <algorithm>

#include <map>
#include <string>
#include <vector>

namespace {

using harness::ControlTest;
using Lines = std::vector<std::string>;

// A tree built from "name:data" under parents; item data identify items in the log.
class TreeViewTest : public ControlTest {
protected:
    // The base comes first because it provides m_parentWnd, which the tree needs as its parent;
    // TearDown goes the other way round.
    void SetUp() override
    {
        ControlTest::SetUp();
        ASSERT_TRUE(m_tree.Create(TVS_HASBUTTONS | TVS_LINESATROOT, CRect(0, 0, 200, 160), &m_parentWnd, 7));
    }
    void TearDown() override
    {
        m_tree.DestroyWindow();
        ControlTest::TearDown();
    }
    HTREEITEM Add(const char16_t* text, int data, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST)
    {
        HTREEITEM h = m_tree.InsertItem(TVIF_TEXT | TVIF_PARAM, text, 0, 0, 0, 0, data, parent, after);
        // The number is the key, so adding a second item with the same data would replace the
        // first one's handle here.
        m_items[data] = h;
        return h;
    }
    // root1(1): a(11) [x(111)], b(12); root2(2)
    void Build()
    {
        // Parents go in before their children: m_items[1] for a number not yet added would create
        // an entry with a null handle.
        Add(u"root1", 1);
        Add(u"a", 11, m_items[1]);
        Add(u"x", 111, m_items[11]);
        Add(u"b", 12, m_items[1]);
        Add(u"root2", 2);
        // Starts the test with an empty log.
        Take();
    }
    // Zero stands for a null handle, so no item in these tests should carry 0 as its data.
    int Data(HTREEITEM h) const { return h ? int(m_tree.GetItemData(h)) : 0; }

    CTreeCtrl m_tree;
    std::map<int, HTREEITEM> m_items;
};

TEST_F(TreeViewTest, InsertionPlaces)
{
    HTREEITEM r = Add(u"r", 1);
    Add(u"m", 2, r);
    Add(u"first", 3, r, TVI_FIRST);
    Add(u"z", 4, r, TVI_LAST);
    Add(u"n", 5, r, TVI_SORT);           // sorted among "first", "m", "z" by text: after "m"
    Add(u"after-first", 6, r, m_items[3]);
    std::vector<int> order;
    for (HTREEITEM h = m_tree.GetChildItem(r); h; h = m_tree.GetNextSiblingItem(h))
        order.push_back(Data(h));
    // Step by step the children are 2; then 3 2; then 3 2 4; TVI_SORT puts 5 between "m" and "z",
    // giving 3 2 5 4; the last insertion names item 3 as its predecessor, giving 3 6 2 5 4.
    EXPECT_EQ(order, (std::vector<int>{3, 6, 2, 5, 4}));
    EXPECT_EQ(m_tree.GetCount(), 6u);
    // An unknown parent fails.
    EXPECT_EQ(m_tree.InsertItem(u"bad", reinterpret_cast<HTREEITEM>(ULONG_PTR(0x7777777))), nullptr);
}

TEST_F(TreeViewTest, NavigationCodes)
{
    Build();
    // root1 alone is opened; item 11 stays closed, so the visible rows are 1, 11, 12 and 2.
    m_tree.Expand(m_items[1], TVE_EXPAND);
    struct Case {
        int from;
        UINT code;
        int expected;
    };
    // A from of 0 passes a null handle, and an expected 0 means that a null handle came back.
    // Sibling codes stay on one level, so 12 has no next, while the visible codes cross levels and
    // lead from 12 to 2.
    const Case cases[] = {
        {0, TVGN_ROOT, 1},          {1, TVGN_CHILD, 11},         {11, TVGN_NEXT, 12},
        {12, TVGN_NEXT, 0},         {12, TVGN_PREVIOUS, 11},     {11, TVGN_PARENT, 1},
        {1, TVGN_PARENT, 0},        {1, TVGN_NEXT, 2},           {0, TVGN_FIRSTVISIBLE, 1},
        {1, TVGN_NEXTVISIBLE, 11},  {11, TVGN_NEXTVISIBLE, 12},  {12, TVGN_NEXTVISIBLE, 2}, // x is collapsed away
        {2, TVGN_PREVIOUSVISIBLE, 12}, {0, TVGN_LASTVISIBLE, 2}, {0, TVGN_CARET, 0},
        {111, TVGN_CHILD, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Data(m_tree.GetNextItem(c.from ? m_items[c.from] : nullptr, c.code)), c.expected)
            << c.from << " code " << c.code;
    EXPECT_TRUE(m_tree.ItemHasChildren(m_items[11]));
    EXPECT_FALSE(m_tree.ItemHasChildren(m_items[12]));
}

TEST_F(TreeViewTest, ProgramExpandAnnouncesOnlyTheFirstTime)
{
    Build();
    EXPECT_TRUE(m_tree.Expand(m_items[1], TVE_EXPAND));
    EXPECT_EQ(Take(), (Lines{"TVN_ITEMEXPANDING 1 expand", "TVN_ITEMEXPANDED 1 expand"}));
    EXPECT_TRUE(m_tree.Expand(m_items[1], TVE_COLLAPSE));
    EXPECT_TRUE(m_tree.Expand(m_items[1], TVE_EXPAND));
    // The first expansion set TVIS_EXPANDEDONCE, which a collapse does not clear; while it is set,
    // a programmatic expand or collapse sends nothing.
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(m_tree.GetItemState(m_items[1], TVIS_EXPANDED | TVIS_EXPANDEDONCE),
              UINT(TVIS_EXPANDED | TVIS_EXPANDEDONCE));
    // Nothing to expand.
    EXPECT_FALSE(m_tree.Expand(m_items[12], TVE_EXPAND));

    // A refusal keeps the item collapsed.
    harness::g_answers[TVN_ITEMEXPANDINGW] = TRUE;
    // The TRUE answered to the EXPANDING notification is the veto: Expand fails and no EXPANDED
    // line follows. Item 11 has to be one never expanded before, or the question would not be
    // asked.
    EXPECT_FALSE(m_tree.Expand(m_items[11], TVE_EXPAND));
    EXPECT_EQ(Take(), (Lines{"TVN_ITEMEXPANDING 11 expand"}));
    EXPECT_EQ(m_tree.GetItemState(m_items[11], TVIS_EXPANDED), 0u);
}

TEST_F(TreeViewTest, ChildrenPromisedAreFilledWhenFirstExpanded)
{
    // The way a browser fills a folder: one child promised, listed when it opens.
    HTREEITEM folder = m_tree.InsertItem(TVIF_TEXT | TVIF_CHILDREN | TVIF_PARAM, u"folder", 0, 0, 0, 0, 5,
                                         TVI_ROOT, TVI_LAST);
    TVITEMW item{};
    item.mask = TVIF_CHILDREN;
    item.hItem = folder;
    // This InsertItem overload has no argument for the child count, so the promise is made
    // afterwards with SetItem. It makes the folder count as having children while no child item
    // exists.
    item.cChildren = 1;
    m_tree.SetItem(&item);
    Take();
    EXPECT_TRUE(m_tree.ItemHasChildren(folder));
    EXPECT_TRUE(m_tree.Expand(folder, TVE_EXPAND));
    // Nothing is added in answer to the notification, yet the promised child is enough for the
    // expansion to succeed and be announced.
    EXPECT_EQ(Take(), (Lines{"TVN_ITEMEXPANDING 5 expand", "TVN_ITEMEXPANDED 5 expand"}));
}

TEST_F(TreeViewTest, SelectionIsAskedAndCanBeRefused)
{
    Build();
    // The log shows old->new and then the action code, 0 for a change made by the program.
    // Permission is asked before any ancestor opens, and the ancestors open from the outermost
    // inwards.
    EXPECT_TRUE(m_tree.SelectItem(m_items[111]));
    // Selecting a hidden item opens its ancestors first.
    EXPECT_EQ(Take(), (Lines{"TVN_SELCHANGING 0->111 by 0", "TVN_ITEMEXPANDING 1 expand", "TVN_ITEMEXPANDED 1 expand",
                             "TVN_ITEMEXPANDING 11 expand", "TVN_ITEMEXPANDED 11 expand",
                             "TVN_SELCHANGED 0->111 by 0"}));
    EXPECT_EQ(Data(m_tree.GetSelectedItem()), 111);
    EXPECT_EQ(m_tree.GetItemState(m_items[111], TVIS_SELECTED), UINT(TVIS_SELECTED));

    // A TRUE answer to SELCHANGING refuses the change, so no SELCHANGED follows and 111 stays
    // selected.
    harness::g_answers[TVN_SELCHANGINGW] = TRUE;
    EXPECT_FALSE(m_tree.SelectItem(m_items[2]));
    EXPECT_EQ(Take(), (Lines{"TVN_SELCHANGING 111->2 by 0"}));
    EXPECT_EQ(Data(m_tree.GetSelectedItem()), 111);
    // The refusal has to go before the collapse below, because that moves the selection and asks
    // the same question.
    harness::g_answers.clear();

    // A collapse over the selection moves it up to the collapsed item.
    EXPECT_TRUE(m_tree.Expand(m_items[1], TVE_COLLAPSE));
    // The collapse itself is silent, since root1 has been expanded once already; these lines come
    // from the selection moving off the hidden item.
    EXPECT_EQ(Take(), (Lines{"TVN_SELCHANGING 111->1 by 0", "TVN_SELCHANGED 111->1 by 0"}));
}

TEST_F(TreeViewTest, DeletionAnnouncesEachItemAndDropsTheSelection)
{
    Build();
    m_tree.SelectItem(m_items[111]);
    // Keeps the handle value past the deletion so that its later refusal can be checked.
    HTREEITEM stale = m_items[11];
    Take();
    EXPECT_TRUE(m_tree.DeleteItem(stale));
    // Children are announced before their parent, so a handler that frees per-item data still
    // meets the child first. The selection vanishes with item 111 and no SELCHANGED line is sent.
    EXPECT_EQ(Take(), (Lines{"TVN_DELETEITEM 111", "TVN_DELETEITEM 11"}));
    EXPECT_EQ(m_tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(m_tree.GetCount(), 3u);
    // The old handle is refused from now on.
    EXPECT_FALSE(m_tree.DeleteItem(stale));
    // A dead handle gives an empty string or null rather than data from some other item.
    EXPECT_EQ(m_tree.GetItemText(stale), CString());
    EXPECT_EQ(m_tree.GetNextItem(stale, TVGN_NEXT), nullptr);

    EXPECT_TRUE(m_tree.DeleteAllItems());
    // The last root goes first, and under root1 the remaining child 12 goes before its parent.
    EXPECT_EQ(Take(), (Lines{"TVN_DELETEITEM 2", "TVN_DELETEITEM 12", "TVN_DELETEITEM 1"}));
    EXPECT_EQ(m_tree.GetCount(), 0u);
}

// Puts larger data first: for a=10 and b=30 it returns 1, so 30 goes ahead of 10.
int CALLBACK byDataDescending(LPARAM a, LPARAM b, LPARAM) { return a < b ? 1 : a > b ? -1 : 0; }

TEST_F(TreeViewTest, SortingChildren)
{
    HTREEITEM r = Add(u"r", 1);
    Add(u"beta", 20, r);
    Add(u"Alpha", 30, r);
    Add(u"gamma", 10, r);
    auto order = [&] {
        std::vector<int> out;
        for (HTREEITEM h = m_tree.GetChildItem(r); h; h = m_tree.GetNextSiblingItem(h))
            out.push_back(Data(h));
        return out;
    };
    // Sorted by text: Alpha (30), beta (20), gamma (10).
    EXPECT_TRUE(m_tree.SortChildren(r));
    EXPECT_EQ(order(), (std::vector<int>{30, 20, 10}));
    TVSORTCB sort{r, &byDataDescending, 0};
    EXPECT_TRUE(m_tree.SortChildrenCB(&sort));
    EXPECT_EQ(order(), (std::vector<int>{30, 20, 10}));
    // Without a comparison function the call must fail rather than sort by text.
    sort.lpfnCompare = nullptr;
    EXPECT_FALSE(m_tree.SortChildrenCB(&sort));
}

TEST_F(TreeViewTest, ClickIsReportedBeforeTheSelectionMoves)
{
    Build();
    // Rows of 16 pixels; "root2" is the second visible row, its text from x 19.
    SendMessageW(m_tree, WM_LBUTTONDOWN, MK_LBUTTON, At(25, 20));
    SendMessageW(m_tree, WM_LBUTTONUP, 0, At(25, 20));
    // y 20 falls in row 20/16=1, which is root2 while root1 is closed. The action code is now 1, a
    // change made by the mouse.
    EXPECT_EQ(Take(), (Lines{"NM_CLICK", "TVN_SELCHANGING 0->2 by 1", "TVN_SELCHANGED 0->2 by 1"}));

    // The button left of "root1" toggles it, as a user's expand: announced every time.
    SendMessageW(m_tree, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 4));
    SendMessageW(m_tree, WM_LBUTTONUP, 0, At(5, 4));
    SendMessageW(m_tree, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 4));
    SendMessageW(m_tree, WM_LBUTTONUP, 0, At(5, 4));
    // Each press-and-release pair toggles once. The expansion is reported ahead of NM_CLICK, and a
    // click on the button leaves the selection alone.
    EXPECT_EQ(Take(), (Lines{"TVN_ITEMEXPANDING 1 expand", "TVN_ITEMEXPANDED 1 expand", "NM_CLICK",
                             "TVN_ITEMEXPANDING 1 collapse", "TVN_ITEMEXPANDED 1 collapse", "NM_CLICK"}));

    // Pressing and moving an item starts a drag.
    SendMessageW(m_tree, WM_LBUTTONDOWN, MK_LBUTTON, At(25, 4));
    // The button is still down and the pointer has gone 26 pixels, enough for a drag. The item
    // reported is the one under the press at y 4, not root2 under the pointer now, and no
    // selection line appears.
    SendMessageW(m_tree, WM_MOUSEMOVE, MK_LBUTTON, At(25, 30));
    EXPECT_EQ(Take(), (Lines{"TVN_BEGINDRAG 1"}));
}

TEST_F(TreeViewTest, KeysWalkTheTree)
{
    Build();
    m_tree.SelectItem(m_items[1]);
    struct Step {
        UINT vk;
        int selected;
    };
    // Right on a closed item opens it and on an open one goes to its first child. Left goes from a
    // childless item to its parent and closes an open one. After that close the children are
    // hidden, so Down leads from 1 straight to 2.
    const Step steps[] = {
        {VK_RIGHT, 1}, // expands
        {VK_RIGHT, 11}, {VK_DOWN, 12}, {VK_DOWN, 2}, {VK_UP, 12}, {VK_LEFT, 1}, {VK_LEFT, 1}, // collapses
        {VK_DOWN, 2}, {VK_HOME, 1},
    };
    for (const Step& s : steps) {
        SendMessageW(m_tree, WM_KEYDOWN, s.vk, 0);
        EXPECT_EQ(Data(m_tree.GetSelectedItem()), s.selected) << s.vk;
    }
    EXPECT_EQ(m_tree.GetItemState(m_items[1], TVIS_EXPANDED), 0u);
}

// Sixteen-pixel rows in a 160-pixel client: ten to the page.
TEST_F(TreeViewTest, ATreeLongerThanItsWindowScrollsByTheBarTheWheelAndTheKeys)
{
    // With the folder open, row 0 is the folder and row n holds item data 99+n, up to 128 in row
    // 29. The expected top items below are read that way.
    HTREEITEM folder = Add(u"folder", 1);
    for (int i = 0; i < 29; ++i)
        Add(u"leaf", 100 + i, folder);
    // The control adds and removes WS_VSCROLL itself as the number of shown rows changes, so the
    // style bit tells whether there is a bar.
    auto bar = [&] { return (m_tree.GetStyle() & WS_VSCROLL) != 0; };
    auto top = [&] { return Data(m_tree.GetFirstVisibleItem()); };
    EXPECT_FALSE(bar()) << "one row shown";
    m_tree.Expand(folder, TVE_EXPAND);
    ASSERT_TRUE(bar()) << "thirty rows shown";
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    ::GetScrollInfo(m_tree, SB_VERT, &si);
    // The range is the last row's index, 30-1=29. With a page of 10 the highest position is
    // 29-10+1=20, which is item 119.
    EXPECT_EQ(si.nMax, 29);
    EXPECT_EQ(si.nPage, 10u);

    // The steps build on one another: row 1, then three more for a wheel notch (row 4, item 103),
    // then a page of nine, which keeps one row in common (row 13, item 112), then the limit at row
    // 20, three back to row 17, and row 0.
    const struct {
        const char* what;
        UINT msg;
        WPARAM wParam;
        int top;
    } steps[] = {
        {"line down", WM_VSCROLL, SB_LINEDOWN, 100},
        {"wheel toward the user", WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), 103},
        {"page down", WM_VSCROLL, SB_PAGEDOWN, 112},
        {"bottom: the last page, not past it", WM_VSCROLL, SB_BOTTOM, 119},
        {"wheel away", WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(WHEEL_DELTA)), 116},
        {"top", WM_VSCROLL, SB_TOP, 1},
    };
    for (const auto& step : steps) {
        // Clears the update region first, so that a dirty area found afterwards can be put down to
        // this step.
        ValidateRect(m_tree, nullptr);
        SendMessageW(m_tree, step.msg, step.wParam, 0);
        EXPECT_EQ(top(), step.top) << step.what;
        RECT dirty{};
        EXPECT_TRUE(GetUpdateRect(m_tree, &dirty, FALSE)) << step.what << ": what it shows now is painted";
    }

    // The keys' selection is kept in view; collapsing leaves nothing to scroll.
    m_tree.SelectItem(folder);
    // End selects row 29; showing it at the bottom of a ten-row page puts row 20 on top, which is
    // item 119.
    SendMessageW(m_tree, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(Data(m_tree.GetSelectedItem()), 128);
    EXPECT_EQ(top(), 119);
    m_tree.Expand(folder, TVE_COLLAPSE);
    // One row is left, so the scroll position has to fall back to 0 and the bar goes away.
    EXPECT_EQ(top(), 1);
    EXPECT_FALSE(bar());
}

TEST_F(TreeViewTest, ItemFieldsRoundTrip)
{
    HTREEITEM h = m_tree.InsertItem(u"slide", 0, 1);
    // The value needs more than 32 bits, so a handle or data field cut to a DWORD would show up
    // here.
    EXPECT_TRUE(m_tree.SetItemData(h, DWORD_PTR(0x123456789ABCull)));
    EXPECT_EQ(m_tree.GetItemData(h), DWORD_PTR(0x123456789ABCull));
    EXPECT_TRUE(m_tree.SetItemText(h, u"renamed"));
    EXPECT_EQ(std::u16string(m_tree.GetItemText(h)), u"renamed");
    int image = -1, selected = -1;
    EXPECT_TRUE(m_tree.GetItemImage(h, image, selected));
    EXPECT_EQ(image, 0);
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(m_tree.SetItemState(h, TVIS_BOLD, TVIS_BOLD));
    EXPECT_EQ(m_tree.GetItemState(h, TVIS_BOLD), UINT(TVIS_BOLD));
    CRect r;
    // TRUE asks for the text part of the row, so r.left is where the text begins and two pixels in
    // is a sure hit.
    EXPECT_TRUE(m_tree.GetItemRect(h, &r, TRUE));
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(m_tree.HitTest(CPoint(r.left + 2, 3)), h);
    // Drag images are blank pictures of the item's text size.
    CImageList* drag = m_tree.CreateDragImage(h);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->GetImageCount(), 1);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(*drag, &cx, &cy);
    EXPECT_EQ(cx, r.Width());
    // CreateDragImage hands over a new list, which the caller has to delete.
    delete drag;
}



// The tree drawn by WM_PRINTCLIENT into a 32-bit picture of its client area.
struct TreePicture {
    // Renders the tree once; the readers below work on that copy, so later changes to the control
    // do not show in it.
    explicit TreePicture(HWND tree)
    {
        RECT client{};
        GetClientRect(tree, &client);
        width = client.right;
        height = client.bottom;
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = width;
        // A negative height makes the bitmap top-down, so row 0 comes first in memory. At 32 bits
        // a row has no padding, and pixel (x,y) is simply y*width+x.
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bitmap);
        SendMessageW(tree, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0);
        // GDI may batch drawing; the bits are not dependable until it has been flushed.
        GdiFlush();
        pixels = static_cast<const DWORD*>(bits);
    }
    ~TreePicture()
    {
        // The bitmap has to leave the DC before it can be deleted.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    COLORREF At(int x, int y) const
    {
        DWORD p = pixels[size_t(y) * size_t(width) + size_t(x)];
        // The DIB stores 0x00RRGGBB and a COLORREF is 0x00BBGGRR, so the channels are swapped:
        // 0x00FF0000 becomes RGB(255,0,0).
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // How many pixels of the rectangle are not `colour`.
    int Other(RECT r, COLORREF colour) const
    {
        int n = 0;
        // Clipped to the picture, so a rectangle reaching past an edge reads no pixel outside the
        // buffer.
        for (int y = std::max(0, int(r.top)); y < std::min(height, int(r.bottom)); ++y)
            for (int x = std::max(0, int(r.left)); x < std::min(width, int(r.right)); ++x)
                n += At(x, y) != colour;
        return n;
    }
    // The clipped area less the pixels that differ; the clipping has to match the one in Other for
    // the sum to hold.
    int Count(RECT r, COLORREF colour) const
    {
        return int((std::min(height, int(r.bottom)) - std::max(0, int(r.top))) *
                   (std::min(width, int(r.right)) - std::max(0, int(r.left)))) - Other(r, colour);
    }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    // Points into the memory of `bitmap` and is valid until that is deleted.
    const DWORD* pixels = nullptr;
    int width = 0, height = 0;
};

TEST_F(TreeViewTest, PaintsItsItemsTheSelectionAndItsButtons)
{
    Build();
    m_tree.Expand(m_items[1], TVE_EXPAND);
    // The selection is painted in the highlight colour while the tree has the focus, and the
    // checks below look for that colour.
    m_tree.SetFocus();
    m_tree.SelectItem(m_items[12]);
    // Nothing of the window is left unpainted.
    ShowWindow(m_parent, SW_SHOWNOACTIVATE);
    m_tree.ShowWindow(SW_SHOWNOACTIVATE);
    // Marks the pixels no painting has reached, so that after the full invalidation the count must
    // be 0.
    UserMarkUnpaintedForTesting(TRUE);
    InvalidateRect(m_tree.m_hWnd, nullptr, TRUE);
    EXPECT_EQ(UserCountUnpaintedPixelsForTesting(m_tree.m_hWnd), 0);
    UserMarkUnpaintedForTesting(FALSE);

    const COLORREF window = GetSysColor(COLOR_WINDOW), highlight = GetSysColor(COLOR_HIGHLIGHT);
    const TreePicture picture(m_tree.m_hWnd);
    // The text part alone; rowRect below takes the whole row, which is wide enough to show a
    // highlight leaking anywhere in an unselected one.
    auto textRect = [&](int data) {
        CRect r;
        EXPECT_TRUE(m_tree.GetItemRect(m_items[data], &r, TRUE));
        return RECT{r.left, r.top, r.right, r.bottom};
    };
    auto rowRect = [&](int data) {
        CRect r;
        EXPECT_TRUE(m_tree.GetItemRect(m_items[data], &r, FALSE));
        return RECT{r.left, r.top, r.right, r.bottom};
    };
    struct Row {
        const char* name;
        int data;
        bool selected;
    };
    const Row rows[] = {{"root1", 1, false}, {"a (collapsed, has a child)", 11, false}, {"b, the selection", 12, true},
                        {"root2", 2, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RECT text = textRect(row.data);
        // Glyph pixels are those that differ from the row's own background: the highlight for the
        // selected row, the window colour for the others.
        EXPECT_GT(picture.Other(text, row.selected ? highlight : window), 4) << "the text is drawn";
        if (row.selected)
            EXPECT_GT(picture.Count(text, highlight), (text.bottom - text.top) * 4) << "the selection is highlighted";
        else
            EXPECT_EQ(picture.Count(rowRect(row.data), highlight), 0);
    }
    // Below the last item the window colour only; the collapsed item's button shows a plus,
    // the expanded one's a minus.
    const RECT last = rowRect(2);
    EXPECT_EQ(picture.Other(RECT{0, last.bottom, picture.width, picture.height}, window), 0);
    // Reads a point two pixels above the button's centre, which lies half an indent left of the
    // text. The upright stroke of a plus passes through it; a minus leaves it in the window
    // colour.
    auto buttonArm = [&](int data) {
        const RECT text = textRect(data);
        const int cx = text.left - m_tree.GetIndent() / 2;
        const int middle = (text.top + text.bottom) / 2;
        return picture.At(cx, middle - 2);
    };
    EXPECT_NE(buttonArm(11), window) << "a plus";
    EXPECT_EQ(buttonArm(1), window) << "a minus";
}

} // namespace
