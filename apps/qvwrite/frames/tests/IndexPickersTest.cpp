// The border-style and shade pickers of the in-place border toolbar: popup sizes, the hot cell
// and the margin, cancelling, the messages of a choice and the names as tooltips.
#include "apps/qvwrite/frames/IPBorderPickers.h"
#include "support/qvshare/ui/IPColorPopup.h"
#include "apps/qvwrite/frames/PickerTarget.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/user/TestInput.h"
#include "platform/user/UserResource.h"
#include "platform/win/Module.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One message as the parent received it. The defaulted comparison lets a whole vector be matched
// at once, so the tests check order and number as well as content.
struct Note {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Note&) const = default;
};
// Shared by the parent's window procedure, which appends, and the tests, which clear it just
// before the step they look at.
std::vector<Note> g_notes;

// A real parent window for the pickers. It records their messages and still passes them on to the
// base class.
class IndexParent : public CWnd {
public:
    BOOL Make() { return CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr); }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // Relies on the picker messages being numbered without a break from PN_SELCHANGE to
        // PN_SELENDCANCEL, with drop-down, close-up and the OK message in between.
        if (msg >= PN_SELCHANGE && msg <= PN_SELENDCANCEL)
            g_notes.push_back({msg, wParam, lParam});
        return CWnd::WindowProc(msg, wParam, lParam);
    }
};

// Collects the id of each picker that reports an applied choice; a vector and not a flag, so that
// a second report would show.
class IndexTarget : public CWPickerTarget {
public:
    void OnPickerApplied(UINT nID) override { applied.push_back(nID); }
    std::vector<UINT> applied;
};

// Gives each test a fresh parent, an empty message list and, where the language library can be
// loaded, its resources. Without the library the tests still run and leave out the checks on
// names.
class IndexPickers : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_language = ::LoadLibraryW(u"QVEnu.dll");
        // Saved before the switch, so TearDown can put it back whether or not the library was
        // loaded.
        m_old = AfxGetResourceHandle();
        if (m_language)
            AfxSetResourceHandle(m_language);
        ASSERT_TRUE(m_parent.Make());
        g_notes.clear();
    }
    void TearDown() override
    {
        // The window goes first and its remaining messages are pumped while the resources are
        // still there; only then is the handle put back and the library freed.
        m_parent.DestroyWindow();
        TestPumpMessages();
        AfxSetResourceHandle(m_old);
        if (m_language)
            ::FreeLibrary(m_language);
        g_notes.clear();
    }
    // Creates the picker under the parent. Icons are added only to a border-style picker; for a
    // shade picker the count has no effect.
    void Make(CWIPIndexPicker& picker, UINT id, int icons = 0)
    {
        ASSERT_TRUE(picker.Create(u"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 60, 32), &m_parent, id));
        if (auto* style = dynamic_cast<CWIPBorderStylePicker*>(&picker))
            for (int i = 0; i < icons; ++i)
                style->AddIcon(::LoadIconW(nullptr, IDI_APPLICATION));
        // Drops whatever creation sent, so a test sees only the messages of its own actions.
        g_notes.clear();
    }
    // Opens the popup with a click 2 pixels beyond the arrow's boundary. The open popup holds the
    // mouse capture, which is how it is found; the result is null when the capture is elsewhere.
    static CWIPBorderPopup* Open(CWIPIndexPicker& picker)
    {
        const int x = picker.GetArrowBoundary() + 2;
        TestInputMouseAt(picker.GetSafeHwnd(), WM_LBUTTONDOWN, x, 5);
        TestInputMouseAt(picker.GetSafeHwnd(), WM_LBUTTONUP, x, 5);
        TestPumpMessages();
        return dynamic_cast<CWIPBorderPopup*>(CWnd::GetCapture());
    }
    static void MoveTo(CWIPBorderPopup* popup, CPoint p)
    {
        // The point is in the popup's own coordinates, the same ones GetCellRect uses.
        TestInputMouseAt(popup->GetSafeHwnd(), WM_MOUSEMOVE, p.x, p.y);
        TestPumpMessages();
    }

    HMODULE m_language = nullptr;
    HINSTANCE m_old = nullptr;
    IndexParent m_parent;
};

} // namespace

TEST_F(IndexPickers, PopupSizesFollowColumnsAndEntries)
{
    struct Case {
        int columns, icons, cells, rows;
    };
    // The second case shows the limit: of 12 icons only 9 become cells, which fill 3 rows of 3. In
    // one column the same 9 cells give 9 rows.
    const Case cases[] = {{3, 6, 6, 2}, {3, 12, 9, 3}, {1, 9, 9, 9}};
    for (const Case& c : cases) {
        CWIPBorderStylePicker picker(nullptr, c.columns);
        Make(picker, 38629, c.icons);
        CWIPBorderPopup* popup = Open(picker);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->GetEntryCount(), c.cells);
        EXPECT_EQ(popup->GetRows(), c.rows);
        CRect w;
        popup->GetWindowRect(&w);
        const int m = popup->GetMargin(), cell = popup->GetCellSize();
        // The window is exactly its cells and a margin on each side, with nothing added for a
        // frame.
        EXPECT_EQ(w.Size(), CSize(2 * m + cell * c.columns, 2 * m + cell * c.rows)) << c.columns << " columns";
        // The index equal to the column count is the first cell of the second row: with 3 columns,
        // cell 3 stands at the left margin, one cell down.
        EXPECT_EQ(popup->GetCellRect(c.columns), c.rows > 1 ? CRect(m, m + cell, m + cell, m + 2 * cell) : CRect());
        // Closed before the loop destroys the picker it belongs to.
        popup->SendMessage(WM_KEYDOWN, VK_ESCAPE);
        TestPumpMessages();
    }
    CWIPBorderShadePicker shades(nullptr);
    Make(shades, 38636);
    CWIPBorderPopup* popup = Open(shades);
    ASSERT_NE(popup, nullptr);
    // The shade picker brings its own entries. 19 entries in 5 rows mean 4 columns, with 3 cells
    // in the last row.
    EXPECT_EQ(popup->GetEntryCount(), 19);
    EXPECT_EQ(popup->GetRows(), 5);
    popup->SendMessage(WM_KEYDOWN, VK_ESCAPE);
    TestPumpMessages();
}

TEST_F(IndexPickers, HoverMarginCancelAndChoice)
{
    // Declared before the picker that points to it, so it is destroyed after it.
    IndexTarget target;
    CWIPBorderStylePicker picker(&target, 3);
    Make(picker, 38629, 6);
    picker.SetTrackSelection(TRUE);
    // The index that each cancelled movement below has to come back to.
    picker.SetCurSel(2);
    if (m_language) {
        ASSERT_TRUE(picker.LoadToolTipNames(CWIPBorderStylePicker::IdKindNames));
    }
    CWIPBorderPopup* popup = Open(picker);
    ASSERT_NE(popup, nullptr);
    // A message carries the current index in wParam and the picker's id in lParam.
    EXPECT_EQ(g_notes, (std::vector<Note>{{PN_DROPDOWN, 2, 38629}}));
    if (m_language) {
        EXPECT_EQ(popup->GetToolTip().GetToolCount(), 6);
    }
    g_notes.clear();
    MoveTo(popup, popup->GetCellRect(4).CenterPoint());
    EXPECT_EQ(picker.GetCurSel(), 4) << "track selection follows the hot cell";
    // From a cell into the right-hand margin: no cell, the index from before opening.
    const CRect last = popup->GetCellRect(5);
    MoveTo(popup, CPoint(last.right + 1, last.top + 3));
    EXPECT_EQ(popup->GetHotIndex(), -1);
    EXPECT_EQ(g_notes, (std::vector<Note>{{PN_SELCHANGE, 4, 38629}, {PN_SELCHANGE, 2, 38629}}));
    // A release outside the popup cancels.
    g_notes.clear();
    CRect w;
    popup->GetWindowRect(&w);
    // The popup holds the capture, so it receives a release beyond its own size as well.
    TestInputMouseAt(popup->GetSafeHwnd(), WM_LBUTTONUP, w.Width() + 40, w.Height() + 40);
    TestPumpMessages();
    EXPECT_EQ(picker.GetCurSel(), 2);
    // No change message here: the move into the margin had already brought the index back to 2.
    EXPECT_EQ(g_notes, (std::vector<Note>{{PN_CLOSEUP, 2, 38629}, {PN_SELENDCANCEL, 2, 38629}}));
    EXPECT_TRUE(target.applied.empty());

    popup = Open(picker);
    ASSERT_NE(popup, nullptr);
    MoveTo(popup, popup->GetCellRect(1).CenterPoint());
    // Cleared after the move, whose own change message is not part of the choice.
    g_notes.clear();
    const CPoint c = popup->GetCellRect(1).CenterPoint();
    TestInputMouseAt(popup->GetSafeHwnd(), WM_LBUTTONUP, c.x, c.y);
    TestPumpMessages();
    EXPECT_EQ(picker.GetCurSel(), 1);
    // The change is reported once more at the end, although the hover had already set index 1. The
    // target hears of it once.
    EXPECT_EQ(g_notes, (std::vector<Note>{{PN_CLOSEUP, 1, 38629}, {PN_SELENDOK, 1, 38629}, {PN_SELCHANGE, 1, 38629}}));
    EXPECT_EQ(target.applied, std::vector<UINT>{38629});
    EXPECT_FALSE(picker.IsPopupOpen());

    // Released over the margin: the index from before opening, never -1.
    popup = Open(picker);
    ASSERT_NE(popup, nullptr);
    MoveTo(popup, CPoint(last.right + 1, last.top + 3));
    g_notes.clear();
    // Return ends the popup here while no cell is hot. The index from before this opening is 1,
    // the choice just made, and no longer 2.
    popup->SendMessage(WM_KEYDOWN, VK_RETURN);
    TestPumpMessages();
    EXPECT_EQ(picker.GetCurSel(), 1);
    EXPECT_EQ(g_notes[1], (Note{PN_SELENDOK, 1, 38629}));
}
