// The grid control: its cells and rows, selection, geometry, and the notifications around
// every cell that typing, pasting and Delete change.
#include "support/gridctrl/GridCtrl.h"

#include "platform/user/Clipboard.h"
#include "platform/user/TestInput.h"
#include "platform/win/GlobalMemory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One line for each notification, key press or scroll the parent window receives, in order of
// arrival. It is a global because a plain window procedure has no way to reach the fixture.
std::vector<std::string> g_log;
// The parent's answer to a begin notification: nonzero refuses the edit.
LRESULT g_refuse = 0;

LRESULT CALLBACK GridParent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NOTIFY) {
        const auto* info = reinterpret_cast<const GV_DISPINFO*>(lParam);
        // An unexpected code is logged as "other" rather than dropped, so it breaks the exact
        // comparisons in the tests.
        const char* what = info->hdr.code == LVN_BEGINLABELEDITW ? "begin" : info->hdr.code == LVN_ENDLABELEDITW ? "end" : "other";
        g_log.push_back(std::string(what) + " " + std::to_string(info->item.row) + "," + std::to_string(info->item.col));
        return info->hdr.code == LVN_BEGINLABELEDITW ? g_refuse : 0;
    }
    if (msg == WM_KEYDOWN)
        g_log.push_back("key " + std::to_string(wParam));
    if (msg == WM_VSCROLL || msg == WM_HSCROLL)
        g_log.push_back(std::string(msg == WM_VSCROLL ? "vscroll " : "hscroll ") + std::to_string(LOWORD(wParam)) +
                        " " + std::to_string(lParam));
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class GridCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AfxRegisterControlClasses());
        // A window class name can be registered only once per process, so the static runs this for
        // the first test and later tests reuse the result.
        static bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &GridParent;
            wc.lpszClassName = u"GridTestParent";
            return RegisterClassW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        m_parent = CreateWindowExW(0, u"GridTestParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                   nullptr, nullptr);
        CWnd parent;
        parent.Attach(m_parent);
        ASSERT_TRUE(m_grid.Create(CRect(0, 0, 300, 200), &parent, 77));
        // The wrapper must let go of the window here, as the CWnd destructor would otherwise
        // destroy it.
        parent.Detach();
        // The tests count on this shape: rows 0 to 3 and columns 0 to 2, with row 0 and column 0
        // fixed, so (1,1) is the first cell that can be edited.
        m_grid.SetRowCount(4);
        m_grid.SetColumnCount(3);
        m_grid.SetFixedRowCount(1);
        m_grid.SetFixedColumnCount(1);
        // Cleared last, so that messages sent while the grid is being built do not show up in a
        // test's log.
        g_log.clear();
        g_refuse = 0;
    }
    void TearDown() override
    {
        m_grid.DestroyWindow();
        DestroyWindow(m_parent);
        TestPumpMessages();
        g_log.clear();
    }
    static void PutClipboard(const std::u16string& text)
    {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        // Clipboard memory has to be movable. The size is in bytes, two per character, with one
        // character more for the terminating null.
        HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * 2);
        auto* p = static_cast<char16_t*>(GlobalLock(mem));
        std::char_traits<char16_t>::copy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(mem);
        // Once this succeeds the system owns the memory, so it is not freed here.
        SetClipboardData(CF_UNICODETEXT, mem);
        CloseClipboard();
    }
    // Gives an empty string when the clipboard cannot be opened or holds no Unicode text. The
    // handle stays the clipboard's, so the text is copied out and the memory only unlocked.
    static std::u16string GetClipboard()
    {
        std::u16string out;
        if (!OpenClipboard(nullptr))
            return out;
        if (HANDLE mem = GetClipboardData(CF_UNICODETEXT)) {
            out = static_cast<const char16_t*>(GlobalLock(mem));
            GlobalUnlock(mem);
        }
        CloseClipboard();
        return out;
    }
    HWND m_parent = nullptr;
    CGridCtrl m_grid;
};

TEST_F(GridCtrlTest, CellsOutsideTheGridAreRefused)
{
    GV_ITEM item;
    item.mask = GVIF_TEXT | GVIF_BKCLR | GVIF_FGCLR;
    item.row = 2;
    item.col = 1;
    item.strText = u"12";
    item.crBkClr = RGB(1, 2, 3);
    item.crFgClr = RGB(4, 5, 6);
    EXPECT_TRUE(m_grid.SetItem(&item));
    EXPECT_EQ(m_grid.GetItemText(2, 1), CString(u"12"));
    EXPECT_EQ(m_grid.GetCell(2, 1)->GetBackClr(), RGB(1, 2, 3));
    EXPECT_EQ(m_grid.GetItemFgColour(2, 1), RGB(4, 5, 6));
    // Each pair lies one step outside the 4 by 3 grid: past the last row, past the last column,
    // and before the first of each.
    for (auto [r, c] : {std::pair{4, 0}, {0, 3}, {-1, 0}, {0, -1}}) {
        item.row = r;
        item.col = c;
        EXPECT_FALSE(m_grid.SetItem(&item)) << r << "," << c;
    }
    EXPECT_EQ(m_grid.GetCell(4, 0), nullptr);
    // Text set through SetItem does not count as a modification; typing and pasting do, as the
    // later tests show.
    EXPECT_FALSE(m_grid.GetModified());
}

TEST_F(GridCtrlTest, InsertAndDeleteRowsAndColumnsBeforeAnIndex)
{
    m_grid.SetItemText(1, 1, u"a");
    // The row's text lands in column 0, and the old row 1 moves down, taking "a" from (1,1) to
    // (2,1).
    EXPECT_EQ(m_grid.InsertRow(u"new", 1), 1);
    EXPECT_EQ(m_grid.GetRowCount(), 5);
    EXPECT_EQ(m_grid.GetItemText(1, 0), CString(u"new"));
    EXPECT_EQ(m_grid.GetItemText(2, 1), CString(u"a"));
    // Here too everything from the index on shifts, so "a" moves on from (2,1) to (2,2).
    EXPECT_EQ(m_grid.InsertColumn(u"head", DT_LEFT, 0), 0);
    EXPECT_EQ(m_grid.GetItemText(0, 0), CString(u"head"));
    EXPECT_EQ(m_grid.GetItemText(2, 2), CString(u"a"));
    EXPECT_EQ(m_grid.InsertRow(u"x", 9), -1);
    // Removing the two insertions brings "a" back to (1,1) and leaves four rows, so row 4 is past
    // the end.
    EXPECT_TRUE(m_grid.DeleteColumn(0));
    EXPECT_TRUE(m_grid.DeleteRow(1));
    EXPECT_EQ(m_grid.GetItemText(1, 1), CString(u"a"));
    EXPECT_FALSE(m_grid.DeleteRow(4));
    // Without an index the row is appended, and the result is its index.
    EXPECT_EQ(m_grid.InsertRow(u"end"), 4);
}

TEST_F(GridCtrlTest, SelectionFocusAndGeometry)
{
    m_grid.SetSelectedRange(1, 1, 2, 2);
    EXPECT_EQ(m_grid.GetSelectedCount(), 4);
    EXPECT_TRUE(m_grid.IsCellSelected(2, 2));
    EXPECT_FALSE(m_grid.IsCellSelected(3, 2));
    // The range is not cut down to the grid, and the four cells selected before are dropped as
    // well.
    m_grid.SetSelectedRange(1, 1, 9, 9);
    EXPECT_EQ(m_grid.GetSelectedCount(), 0) << "a range past the grid selects nothing";
    m_grid.SetFocusCell(2, 1);
    EXPECT_EQ(m_grid.GetFocusCell(), CCellID(2, 1));
    m_grid.SetColumnWidth(0, 30);
    m_grid.SetRowHeight(0, 25);
    CPoint origin;
    ASSERT_TRUE(m_grid.GetCellOrigin(2, 1, &origin));
    // x is the width of column 0; y is the 25 of row 0 plus the 20 that row 1 has without being
    // set.
    EXPECT_EQ(origin, CPoint(30, 25 + 20));
    EXPECT_FALSE(m_grid.GetCellOrigin(7, 1, &origin));
    m_grid.SetItemText(0, 1, u"A much longer heading than the column");
    m_grid.AutoSizeColumn(1);
    EXPECT_GT(m_grid.GetColumnWidth(1), 60);
}

TEST_F(GridCtrlTest, TypingEditsTheFocusCellBetweenTheNotifications)
{
    m_grid.SetFocusCell(1, 1);
    m_grid.SetFocus();
    TestInputText(u"42");
    TestPumpMessages();
    ASSERT_NE(m_grid.GetInPlaceEdit(), nullptr);
    // The first character opens the editor and sends "begin"; "end" follows only when Return
    // closes it.
    EXPECT_EQ(g_log, std::vector<std::string>{"begin 1,1"});
    TestInputKeyPress(VK_RETURN);
    TestPumpMessages();
    EXPECT_EQ(m_grid.GetInPlaceEdit(), nullptr);
    EXPECT_EQ(m_grid.GetItemText(1, 1), CString(u"42"));
    EXPECT_TRUE(m_grid.GetModified(1, 1));
    EXPECT_FALSE(m_grid.GetModified(1, 2));
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin 1,1", "end 1,1"}));

    g_log.clear();
    g_refuse = 1;
    m_grid.SetFocusCell(2, 2);
    // Sent straight to the grid, so the refusal is tested without the input queue.
    m_grid.SendMessage(WM_CHAR, u'7', 1);
    EXPECT_EQ(m_grid.GetInPlaceEdit(), nullptr) << "the parent refused the edit";
    EXPECT_TRUE(m_grid.GetItemText(2, 2).IsEmpty());
    EXPECT_FALSE(m_grid.EditCell(0, 1)) << "a fixed cell is not edited";
}

TEST_F(GridCtrlTest, PasteAndDeleteNotifyAroundEachChangedCell)
{
    m_grid.SetItemText(1, 2, u"same");
    m_grid.SetFocusCell(1, 1);
    // The block starts at the focus cell (1,1). "same" meets an equal text in (1,2), so that cell
    // sends nothing, and "d" would fall in column 3, which does not exist, so it is dropped.
    PutClipboard(u"a\tsame\r\nb\tc\td\r\n");
    m_grid.OnEditPaste();
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin 1,1", "end 1,1", "begin 2,1", "end 2,1", "begin 2,2", "end 2,2"}));
    EXPECT_EQ(m_grid.GetItemText(2, 2), CString(u"c"));
    EXPECT_TRUE(m_grid.GetModified(2, 2));
    EXPECT_FALSE(m_grid.GetModified(1, 2)) << "an unchanged cell is left alone";

    g_log.clear();
    m_grid.SetFocusCell(2, 1);
    m_grid.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    // The cell is cleared between its two notifications first; then the key itself reaches the
    // parent, 46 being VK_DELETE.
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin 2,1", "end 2,1", "key 46"}));
    EXPECT_TRUE(m_grid.GetItemText(2, 1).IsEmpty());

    m_grid.SetSelectedRange(1, 1, 2, 2);
    m_grid.OnEditCopy();
    // Cells are parted by tabs and each row ends in CR LF, the last one too. The cell just cleared
    // gives the empty field before the second tab.
    EXPECT_EQ(GetClipboard(), u"a\tsame\r\n\tc\r\n");
    g_log.clear();
    m_grid.SetEditable(FALSE);
    m_grid.OnEditPaste();
    EXPECT_TRUE(g_log.empty());
}

TEST_F(GridCtrlTest, ScrollsArePassedToTheParent)
{
    // Forty rows are taller than the 200 pixel window, which leaves the vertical bar room to move.
    m_grid.SetRowCount(40);
    m_grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    m_grid.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_PAGERIGHT, 0), 0);
    // The numbers are the scroll code, SB_LINEDOWN as 1 and SB_PAGERIGHT as 3, then lParam.
    EXPECT_EQ(g_log, (std::vector<std::string>{"vscroll 1 0", "hscroll 3 0"}));
    EXPECT_EQ(m_grid.GetScrollPos(SB_VERT), 10);
}

} // namespace
