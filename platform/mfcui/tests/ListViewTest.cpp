#include "platform/gdi/Gdi.h"
#include "platform/mfcui/AfxCmn.h"
#include "platform/user/ScrollBar.h"

#include "ControlHarness.h"

#include <string>
#include <vector>

namespace {

using harness::ControlTest;
using Lines = std::vector<std::string>;

class ListViewTest : public ControlTest {
protected:
    // Items "a".."e" (or the given texts) with item data 10, 20, ...
    HWND MakeList(DWORD style, std::vector<const char16_t*> texts = {u"a", u"b", u"c", u"d", u"e"})
    {
        HWND h = Make(WC_LISTVIEWW, LVS_REPORT | style);
        for (size_t i = 0; i < texts.size(); ++i) {
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            item.iItem = int(i);
            item.pszText = const_cast<LPWSTR>(texts[i]);
            item.lParam = LPARAM(10 * (i + 1));
            SendMessageW(h, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
        Take();
        return h;
    }
    static std::u16string Text(HWND h, int i, int sub = 0)
    {
        WCHAR buf[64] = {};
        LVITEMW item{};
        item.iSubItem = sub;
        item.pszText = buf;
        item.cchTextMax = 64;
        SendMessageW(h, LVM_GETITEMTEXTW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
        return buf;
    }
    static void SetState(HWND h, int i, UINT state, UINT mask)
    {
        LVITEMW item{};
        item.state = state;
        item.stateMask = mask;
        SendMessageW(h, LVM_SETITEMSTATE, WPARAM(i), reinterpret_cast<LPARAM>(&item));
    }
};

TEST_F(ListViewTest, ItemsSubitemsAndDeletion)
{
    HWND h = MakeList(0, {u"one", u"two"});
    LVITEMW sub{};
    sub.mask = LVIF_TEXT;
    sub.iItem = 1;
    sub.iSubItem = 2;
    sub.pszText = const_cast<LPWSTR>(u"two/2");
    EXPECT_TRUE(SendMessageW(h, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&sub)));
    EXPECT_EQ(Text(h, 1, 2), u"two/2");
    EXPECT_EQ(Text(h, 1, 1), u"");
    EXPECT_EQ(Text(h, 0), u"one");

    // A subitem cannot be inserted; an index past the end appends.
    sub.iItem = 0;
    EXPECT_EQ(SendMessageW(h, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&sub)), -1);
    LVITEMW add{};
    add.mask = LVIF_TEXT;
    add.iItem = 99;
    add.pszText = const_cast<LPWSTR>(u"three");
    EXPECT_EQ(SendMessageW(h, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&add)), 2);
    EXPECT_EQ(Take(), (Lines{"LVN_INSERTITEM 2"}));

    // A small buffer truncates and terminates.
    WCHAR small[3] = {u'x', u'x', u'x'};
    LVITEMW get{};
    get.mask = LVIF_TEXT;
    get.iItem = 2;
    get.pszText = small;
    get.cchTextMax = 3;
    EXPECT_TRUE(SendMessageW(h, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get)));
    EXPECT_EQ(std::u16string(small), u"th");

    EXPECT_TRUE(SendMessageW(h, LVM_DELETEITEM, 0, 0));
    EXPECT_FALSE(SendMessageW(h, LVM_DELETEITEM, 5, 0));
    EXPECT_EQ(SendMessageW(h, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(Text(h, 0, 2), u"two/2");
    EXPECT_EQ(Take(), (Lines{"LVN_DELETEITEM 0"}));
}

TEST_F(ListViewTest, SortedStylesInsertInTextOrder)
{
    HWND up = MakeList(LVS_SORTASCENDING, {u"pear", u"Apple", u"fig"});
    HWND down = MakeList(LVS_SORTDESCENDING, {u"pear", u"Apple", u"fig"});
    EXPECT_EQ(Text(up, 0) + u"," + Text(up, 1) + u"," + Text(up, 2), u"Apple,fig,pear");
    EXPECT_EQ(Text(down, 0) + u"," + Text(down, 1) + u"," + Text(down, 2), u"pear,fig,Apple");
}

TEST_F(ListViewTest, StateChangesAreAskedThenReported)
{
    HWND h = MakeList(LVS_SINGLESEL);
    SetState(h, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(Take(), (Lines{"LVN_ITEMCHANGING 1 0->3", "LVN_ITEMCHANGED 1 0->3"}));

    // Single selection: the old item is deselected and loses the focus first.
    SetState(h, 3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(Take(), (Lines{"LVN_ITEMCHANGING 1 3->2", "LVN_ITEMCHANGED 1 3->2", "LVN_ITEMCHANGING 1 2->0",
                             "LVN_ITEMCHANGED 1 2->0", "LVN_ITEMCHANGING 3 0->3", "LVN_ITEMCHANGED 3 0->3"}));
    // No change, no notification.
    SetState(h, 3, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_TRUE(Take().empty());

    // A refusal leaves the state as it was.
    harness::g_answers[LVN_ITEMCHANGING] = TRUE;
    SetState(h, 3, 0, LVIS_SELECTED);
    EXPECT_EQ(Take(), (Lines{"LVN_ITEMCHANGING 3 3->1"}));
    EXPECT_EQ(SendMessageW(h, LVM_GETITEMSTATE, 3, LVIS_SELECTED), LVIS_SELECTED);
    harness::g_answers.clear();

    // Text changes are announced as well.
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = 0;
    item.pszText = const_cast<LPWSTR>(u"A");
    SendMessageW(h, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(Take(), (Lines{"LVN_ITEMCHANGING 0 changed=1", "LVN_ITEMCHANGED 0 changed=1"}));
}

TEST_F(ListViewTest, NextItemFollowsFlagsAndDirection)
{
    HWND h = MakeList(0);
    SetState(h, 1, LVIS_SELECTED, LVIS_SELECTED);
    SetState(h, 3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    struct Case {
        int start;
        UINT flags;
        int expected;
    };
    const Case cases[] = {
        {-1, LVNI_ALL, 0},           {0, LVNI_ALL, 1},         {4, LVNI_ALL, -1},
        {-1, LVNI_SELECTED, 1},      {1, LVNI_SELECTED, 3},    {3, LVNI_SELECTED, -1},
        {-1, LVNI_FOCUSED, 3},       {-1, LVNI_SELECTED | LVNI_FOCUSED, 3},
        {3, LVNI_ABOVE, 2},          {4, LVNI_ABOVE | LVNI_SELECTED, 3},
        {0, LVNI_BELOW, 1},          {0, LVNI_TORIGHT, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessageW(h, LVM_GETNEXTITEM, WPARAM(c.start), c.flags), c.expected)
            << c.start << " " << c.flags;
    EXPECT_EQ(SendMessageW(h, LVM_GETSELECTEDCOUNT, 0, 0), 2);
}

TEST_F(ListViewTest, FindItemByTextPrefixAndData)
{
    HWND h = MakeList(0, {u"alpha", u"beta", u"Alphabet", u"gamma"});
    struct Case {
        UINT flags;
        const char16_t* text;
        LPARAM data;
        int start;
        int expected;
    };
    const Case cases[] = {
        {LVFI_STRING, u"BETA", 0, -1, 1},
        {LVFI_STRING, u"alph", 0, -1, -1},
        {LVFI_PARTIAL | LVFI_STRING, u"alph", 0, -1, 0},
        {LVFI_PARTIAL | LVFI_STRING, u"alph", 0, 0, 2},
        {LVFI_PARTIAL | LVFI_STRING, u"alph", 0, 2, -1},
        {LVFI_PARTIAL | LVFI_STRING | LVFI_WRAP, u"alph", 0, 2, 0},
        {LVFI_PARAM, nullptr, 40, -1, 3},
        {LVFI_PARAM, nullptr, 41, -1, -1},
    };
    for (const Case& c : cases) {
        LVFINDINFOW fi{};
        fi.flags = c.flags;
        fi.psz = c.text;
        fi.lParam = c.data;
        EXPECT_EQ(SendMessageW(h, LVM_FINDITEMW, WPARAM(c.start), reinterpret_cast<LPARAM>(&fi)), c.expected)
            << c.flags << " from " << c.start;
    }
}

int CALLBACK byDataDescending(LPARAM a, LPARAM b, LPARAM sort)
{
    EXPECT_EQ(sort, 7);
    return a < b ? 1 : a > b ? -1 : 0;
}

TEST_F(ListViewTest, SortItemsCallsBackWithItemData)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(LVS_REPORT, CRect(0, 0, 100, 100), &m_parentWnd, 5));
    for (const char16_t* t : {u"b", u"c", u"a"})
        list.InsertItem(list.GetItemCount(), t);
    list.SetItemData(0, 2);
    list.SetItemData(1, 3);
    list.SetItemData(2, 1);
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_TRUE(list.SortItems(&byDataDescending, 7));
    EXPECT_EQ(std::u16string(list.GetItemText(0, 0)), u"c");
    EXPECT_EQ(std::u16string(list.GetItemText(1, 0)), u"b");
    EXPECT_EQ(std::u16string(list.GetItemText(2, 0)), u"a");
    // State travels with its item.
    POSITION pos = list.GetFirstSelectedItemPosition();
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(list.GetNextSelectedItem(pos), 2);
    EXPECT_EQ(pos, nullptr);
    EXPECT_FALSE(list.SortItems(nullptr, 0));
}

TEST_F(ListViewTest, DeleteAllAsksOnceAndPerItemUnlessDeclined)
{
    HWND h = MakeList(0, {u"x", u"y"});
    EXPECT_TRUE(SendMessageW(h, LVM_DELETEALLITEMS, 0, 0));
    EXPECT_EQ(Take(), (Lines{"LVN_DELETEALLITEMS -1", "LVN_DELETEITEM 0", "LVN_DELETEITEM 1"}));

    HWND h2 = MakeList(0, {u"x", u"y"});
    harness::g_answers[LVN_DELETEALLITEMS] = TRUE;
    SendMessageW(h2, LVM_DELETEALLITEMS, 0, 0);
    EXPECT_EQ(Take(), (Lines{"LVN_DELETEALLITEMS -1"}));
    EXPECT_EQ(SendMessageW(h2, LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(ListViewTest, ColumnsAndWidths)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(LVS_REPORT, CRect(0, 0, 300, 100), &m_parentWnd, 5));
    EXPECT_EQ(list.InsertColumn(0, u"-0-", LVCFMT_LEFT, 80), 0);
    EXPECT_EQ(list.InsertColumn(5, u"-1-"), 1);
    list.InsertItem(0, u"replace");
    list.SetItemText(0, 1, u"with this text");
    EXPECT_EQ(list.GetColumnWidth(0), 80);
    EXPECT_TRUE(list.SetColumnWidth(1, LVSCW_AUTOSIZE));
    EXPECT_EQ(list.GetColumnWidth(1), 14 * 6 + 12);
    WCHAR buf[8] = {};
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_SUBITEM;
    col.pszText = buf;
    col.cchTextMax = 8;
    EXPECT_TRUE(list.GetColumn(1, &col));
    EXPECT_EQ(std::u16string(buf), u"-1-");
    EXPECT_EQ(col.iSubItem, 1);
    EXPECT_FALSE(list.GetColumn(2, &col));
    EXPECT_EQ(std::u16string(list.GetItemText(0, 1)), u"with this text");
    EXPECT_EQ(std::u16string(list.GetItemText(3, 1)), u"");
    EXPECT_EQ(list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES), 0u);
    EXPECT_EQ(list.GetExtendedStyle(), DWORD(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES));
}

TEST_F(ListViewTest, MouseSelectsThenNotifiesClicksAndDrags)
{
    HWND h = MakeList(0);
    // Rows are 16 pixels below a 20-pixel header: row 2 spans y 52..67.
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, At(30, 55));
    SendMessageW(h, WM_LBUTTONUP, 0, At(30, 55));
    EXPECT_EQ(Take(), (Lines{"LVN_ITEMCHANGING 2 0->3", "LVN_ITEMCHANGED 2 0->3", "NM_CLICK 2"}));
    EXPECT_EQ(SendMessageW(h, LVM_GETSELECTIONMARK, 0, 0), 2);

    SendMessageW(h, WM_LBUTTONDBLCLK, MK_LBUTTON, At(30, 55));
    EXPECT_EQ(Take(), (Lines{"NM_DBLCLK 2", "LVN_ITEMACTIVATE 2"}));

    // A click below the items clears the selection.
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, At(30, 150));
    SendMessageW(h, WM_LBUTTONUP, 0, At(30, 150));
    EXPECT_EQ(Take(), (Lines{"LVN_ITEMCHANGING 2 3->1", "LVN_ITEMCHANGED 2 3->1", "NM_CLICK -1"}));

    // Pressing and moving past the drag distance starts a drag instead of a click.
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, At(30, 25));
    Take();
    SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, At(31, 26));
    EXPECT_TRUE(Take().empty());
    SendMessageW(h, WM_MOUSEMOVE, MK_LBUTTON, At(60, 40));
    SendMessageW(h, WM_LBUTTONUP, 0, At(60, 40));
    EXPECT_EQ(Take(), (Lines{"LVN_BEGINDRAG 0"}));
}

TEST_F(ListViewTest, KeysMoveTheSelection)
{
    HWND h = MakeList(0);
    SetState(h, 4, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SendMessageW(h, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(SendMessageW(h, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED), 3);
    SendMessageW(h, WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(SendMessageW(h, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 0);
    EXPECT_EQ(SendMessageW(h, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    Take();
    SendMessageW(h, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(Take(), (Lines{"NM_RETURN", "LVN_ITEMACTIVATE 0"}));
}

// Report mode: 16-pixel lines in a 160-pixel client, a header of 20: seven lines to the page.
TEST_F(ListViewTest, AListLongerThanItsWindowScrollsByTheBarTheWheelAndTheKeys)
{
    std::vector<const char16_t*> texts(30, u"line");
    HWND h = MakeList(LVS_NOSORTHEADER, texts);
    auto top = [&] { return int(SendMessageW(h, LVM_GETTOPINDEX, 0, 0)); };
    auto bar = [&] { return (GetWindowLongW(h, GWL_STYLE) & WS_VSCROLL) != 0; };
    ASSERT_TRUE(bar()) << "thirty lines do not fit: the bar shows";
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(h, SB_VERT, &si);
    EXPECT_EQ(si.nMax, 29);
    EXPECT_EQ(int(si.nPage), int(SendMessageW(h, LVM_GETCOUNTPERPAGE, 0, 0)));
    const int page = int(si.nPage);

    const struct {
        const char* what;
        UINT msg;
        WPARAM wParam;
        int top;
    } steps[] = {
        {"line down", WM_VSCROLL, SB_LINEDOWN, 1},
        {"page down", WM_VSCROLL, SB_PAGEDOWN, page},
        {"wheel toward the user, a notch", WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), page + 3},
        {"wheel away, half a notch", WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(WHEEL_DELTA / 2)), page + 3},
        {"and the other half", WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(WHEEL_DELTA / 2)), page},
        {"bottom: the last page, not past it", WM_VSCROLL, SB_BOTTOM, 30 - page},
        {"top", WM_VSCROLL, SB_TOP, 0},
    };
    for (const auto& step : steps) {
        const int before = top();
        ValidateRect(h, nullptr);
        SendMessageW(h, step.msg, step.wParam, 0);
        EXPECT_EQ(top(), step.top) << step.what;
        EXPECT_EQ(GetScrollPos(h, SB_VERT), step.top) << step.what;
        RECT dirty{};
        EXPECT_EQ(GetUpdateRect(h, &dirty, FALSE) != FALSE, step.top != before)
            << step.what << ": what it shows after a scroll is painted";
    }

    // The keys' selection is kept in view.
    SetState(h, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SendMessageW(h, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(top(), 30 - page);
    SendMessageW(h, WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(top(), 0);

    SendMessageW(h, LVM_DELETEALLITEMS, 0, 0);
    EXPECT_FALSE(bar()) << "an empty list needs no bar";
}

TEST_F(ListViewTest, PaintingAsksTheParentStageByStage)
{
    ShowWindow(m_parent, SW_SHOWNA); // only visible windows paint
    HWND h = MakeList(0, {u"one", u"two"});
    SetState(h, 1, LVIS_SELECTED, LVIS_SELECTED);
    UpdateWindow(h);
    Take();
    struct Case {
        LRESULT answer;
        Lines stages;
    };
    const Case cases[] = {
        {CDRF_DODEFAULT, {"NM_CUSTOMDRAW 1"}},
        {CDRF_SKIPDEFAULT, {"NM_CUSTOMDRAW 1"}},
        {CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT,
         {"NM_CUSTOMDRAW 1", "NM_CUSTOMDRAW 10001 0 0", "NM_CUSTOMDRAW 10002 0 0", "NM_CUSTOMDRAW 10001 1 1",
          "NM_CUSTOMDRAW 10002 1 1", "NM_CUSTOMDRAW 2"}},
        {CDRF_NOTIFYITEMDRAW | CDRF_SKIPDEFAULT, {"NM_CUSTOMDRAW 1"}},
    };
    for (const Case& c : cases) {
        harness::g_answers[NM_CUSTOMDRAW] = c.answer;
        InvalidateRect(h, nullptr, TRUE);
        UpdateWindow(h);
        EXPECT_EQ(Take(), c.stages) << c.answer;
        if (c.answer == CDRF_DODEFAULT) {
            // The default highlights the selected row (1: y 36..51 below the header).
            HDC dc = GetDC(h);
            EXPECT_EQ(GetPixel(dc, 150, 44), GetSysColor(COLOR_HIGHLIGHT));
            EXPECT_EQ(GetPixel(dc, 150, 28), GetSysColor(COLOR_WINDOW));
            ReleaseDC(h, dc);
        }
    }
}

} // namespace

TEST_F(ListViewTest, IconModeLaysItemsOutInCellsAndDrawsTheirImages)
{
    HWND h = Make(WC_LISTVIEWW, LVS_ICON, 100, RECT{0, 0, 200, 160});
    for (int i = 0; i < 5; ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = i;
        item.iImage = i == 4 ? 1 : 0;
        item.pszText = const_cast<LPWSTR>(u"x");
        SendMessageW(h, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // Without a normal image list the list keeps its rows.
    RECT r{};
    SendMessageW(h, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.top, 16);

    // Two 40 x 30 images, a red and a blue one.
    HIMAGELIST images = ImageList_Create(40, 30, ILC_COLOR32, 2, 0);
    HDC screen = GetDC(nullptr);
    for (COLORREF colour : {RGB(255, 0, 0), RGB(0, 0, 255)}) {
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 30);
        HDC dc = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        HBRUSH brush = CreateSolidBrush(colour);
        RECT all{0, 0, 40, 30};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        SelectObject(dc, old);
        DeleteDC(dc);
        EXPECT_GE(ImageList_Add(images, bitmap, nullptr), 0);
        DeleteObject(bitmap);
    }
    ReleaseDC(nullptr, screen);
    SendMessageW(h, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
    SendMessageW(h, LVM_SETICONSPACING, 0, MAKELPARAM(60, 50));

    // Three 60 x 50 cells a row in 200 pixels; the icon centred at the cell's top, the label
    // below it.
    const struct {
        int item;
        POINT position;
    } cells[] = {{0, {0, 0}}, {2, {120, 0}}, {3, {0, 50}}, {4, {60, 50}}};
    for (const auto& c : cells) {
        POINT p{};
        SendMessageW(h, LVM_GETITEMPOSITION, WPARAM(c.item), reinterpret_cast<LPARAM>(&p));
        EXPECT_EQ(p.x, c.position.x) << c.item;
        EXPECT_EQ(p.y, c.position.y) << c.item;
    }
    r.left = LVIR_ICON;
    SendMessageW(h, LVM_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.left, 70);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right, 110);
    EXPECT_EQ(r.bottom, 80);
    r.left = LVIR_LABEL;
    SendMessageW(h, LVM_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.top, 80);
    EXPECT_EQ(r.left, 60);
    EXPECT_EQ(SendMessageW(h, LVM_GETCOUNTPERPAGE, 0, 0), 9);

    LVHITTESTINFO hit{};
    hit.pt = POINT{90, 60};
    EXPECT_EQ(SendMessageW(h, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 4);
    EXPECT_EQ(hit.flags, UINT(LVHT_ONITEMICON));
    hit.pt = POINT{65, 85};
    EXPECT_EQ(SendMessageW(h, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 4);
    EXPECT_EQ(hit.flags, UINT(LVHT_ONITEMLABEL));
    hit.pt = POINT{190, 60}; // past the last item
    EXPECT_EQ(SendMessageW(h, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);

    // Each item's image is drawn at its icon rectangle.
    ShowWindow(GetParent(h), SW_SHOWNA);
    InvalidateRect(h, nullptr, TRUE);
    UpdateWindow(h);
    HDC dc = GetDC(h);
    EXPECT_EQ(GetPixel(dc, 80, 10), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 90, 60), RGB(0, 0, 255));
    EXPECT_NE(GetPixel(dc, 150, 60), RGB(255, 0, 0)); // no sixth item
    // WM_PRINTCLIENT paints the same into a given DC.
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP canvas = CreateCompatibleBitmap(dc, 200, 160);
    HGDIOBJ oldCanvas = SelectObject(mem, canvas);
    SendMessageW(h, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), 4); // the client area
    EXPECT_EQ(GetPixel(mem, 80, 10), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(mem, 90, 60), RGB(0, 0, 255));
    SelectObject(mem, oldCanvas);
    DeleteObject(canvas);
    DeleteDC(mem);
    ReleaseDC(h, dc);
    SendMessageW(h, LVM_SETIMAGELIST, LVSIL_NORMAL, 0);
    ImageList_Destroy(images);
}
