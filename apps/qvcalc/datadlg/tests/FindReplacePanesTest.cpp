// The find and replace panes over a sheet window: the end messages, order and scope changes,
// selection-only bounds, the histories, replace on a match, Enter, replace all and the frame's
// registration of both panes.
#include "apps/qvcalc/datadlg/FindReplacePanes.h"

#include "apps/qvcalc/frame/SessionState.h"
#include "apps/qvcalc/views/tests/ViewTesting.h"
#include "libs/qvcore/panes/PanesManager.h"
#include "platform/mfc/Exceptions.h"
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/FrameWnd.h"
#include "support/qvcells/FindData.h"

#include <algorithm>
#include <utility>
#include <string>
#include <vector>

namespace {

using viewtest::ViewTest;

class FindPanes : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
        ClearHistoriesForTesting();
        CSFindReplaceBasePane::ResetForTesting();
        HeadlessScriptSetForTesting({});
        Shown().clear();
        qvmfc::SetMessageBoxHook(Record);
        grid().SelectRangeWithActive(RECT{3, 7, 3, 7}, POINT{3, 7});
    }
    void TearDown() override
    {
        qvmfc::SetMessageBoxHook(nullptr);
        HeadlessScriptSetForTesting({});
        ClearHistoriesForTesting();
        CSFindReplaceBasePane::ResetForTesting();
        ViewTest::TearDown();
    }
    // A pane over the frame, activated as the panes manager does.
    template <class Pane>
    void Open(Pane& pane)
    {
        ASSERT_TRUE(pane.Create(&frame, 126));
        pane.onActivate();
    }
    std::u16string Cell(int col, int row)
    {
        int kind = 0;
        return sheet().GetCellEditText(col, row, kind);
    }
    POINT Active() { return grid().GetActiveCell(); }
    // The message texts ("#id") shown since the last call, without the "#".
    std::vector<std::string> Messages()
    {
        std::vector<std::string> ids;
        for (const std::u16string& text : std::exchange(Shown(), {}))
            ids.emplace_back(text.begin() + (text.empty() ? 0 : 1), text.end());
        return ids;
    }
    static std::vector<std::u16string>& Shown()
    {
        static std::vector<std::u16string> shown;
        return shown;
    }
    // Answers as the user's default would, and keeps the text.
    static int Record(LPCWSTR text, UINT type, UINT)
    {
        Shown().emplace_back(text ? text : u"");
        return qvmfc::DefaultMessageBoxAnswer(type);
    }
    static std::vector<std::u16string> Entries(CComboBox& combo)
    {
        std::vector<std::u16string> out;
        for (int i = 0; i < combo.GetCount(); ++i) {
            CString s;
            combo.GetLBText(i, s);
            out.emplace_back(s.GetString(), size_t(s.GetLength()));
        }
        return out;
    }
    static void Check(CSFindReplaceBasePane& pane, UINT id, UINT firstOfGroup, UINT lastOfGroup)
    {
        for (CSPaneButton& b : pane.m_buttons) {
            const UINT bid = UINT(b.GetDlgCtrlID());
            if (bid >= firstOfGroup && bid <= lastOfGroup)
                b.SetCheck(bid == id ? BST_CHECKED : BST_UNCHECKED);
        }
    }
};

bool At(POINT p, int col, int row) { return p.x == col && p.y == row; }

TEST_F(FindPanes, EndMessagesDependOnEarlierMatches)
{
    CSFindPane pane;
    Open(pane);
    EXPECT_EQ(grid().GetFindMode(), 1);
    pane.m_findCombo.SetWindowText(u"apple");
    EXPECT_EQ(pane.FindNext(), CSFindReplaceBasePane::NotFound);
    EXPECT_EQ(Messages(), std::vector<std::string>{"10048"});

    sheet().SetCellText(0, 0, u"apple");
    EXPECT_EQ(pane.FindNext(), CSFindReplaceBasePane::Found);
    EXPECT_TRUE(At(Active(), 0, 0));
    EXPECT_EQ(grid().GetSelectionRange().right, 0); // the cell alone, not the searched area
    EXPECT_EQ(pane.FindNext(), CSFindReplaceBasePane::NotFound);
    EXPECT_EQ(Messages(), std::vector<std::string>{"10045"});
    // The message restarted the search: the same cell again.
    EXPECT_EQ(pane.FindNext(), CSFindReplaceBasePane::Found);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(FindPanes, AnOrderChangeRestartsFromTheCurrentCell)
{
    sheet().SetCellText(0, 0, u"apple");
    sheet().SetCellText(1, 2, u"pineapple");
    sheet().SetCellText(2, 4, u"apple pie");
    CSFindPane pane;
    Open(pane);
    pane.m_findCombo.SetWindowText(u"apple");
    ASSERT_EQ(pane.FindNext(), CSFindReplaceBasePane::Found);
    EXPECT_TRUE(At(Active(), 0, 0));
    ASSERT_EQ(pane.FindNext(), CSFindReplaceBasePane::Found);
    EXPECT_TRUE(At(Active(), 1, 2));

    // Backward from here: a new search from the current cell, which matches itself first.
    Check(pane, CSFindReplaceBasePane::IdOrderBackward, 210, 212);
    ASSERT_EQ(pane.FindNext(), CSFindReplaceBasePane::Found);
    EXPECT_TRUE(At(Active(), 1, 2));
    const CCFindData& f = grid().GetFindData();
    EXPECT_EQ(f.m_startCol, 1);
    EXPECT_EQ(f.m_startRow, 2);
    EXPECT_TRUE(f.Backward());
    ASSERT_EQ(pane.FindNext(), CSFindReplaceBasePane::Found);
    EXPECT_TRUE(At(Active(), 0, 0));
    // Past the top the user is asked (yes by default) and the search goes on from the end.
    ASSERT_EQ(pane.FindNext(), CSFindReplaceBasePane::Found);
    EXPECT_TRUE(At(Active(), 2, 4));
    EXPECT_EQ(Messages(), std::vector<std::string>{"10046"});
}

TEST_F(FindPanes, SelectionOnlySearchesTheSelectionsBounds)
{
    sheet().SetCellText(0, 0, u"x");
    sheet().SetCellText(2, 2, u"x");
    sheet().SetCellText(4, 4, u"x");
    grid().SelectRangeWithActive(RECT{1, 1, 1, 1}, POINT{1, 1});
    grid().AddRange(RECT{3, 3, 3, 5}, POINT{3, 3});
    ASSERT_EQ(grid().CountRanges(), 2);
    CSFindPane pane;
    Open(pane);
    pane.m_findCombo.SetWindowText(u"x");
    Check(pane, CSFindReplaceBasePane::IdSelectionOnly, 217, 218);
    ASSERT_EQ(pane.FindNext(), CSFindReplaceBasePane::Found);
    EXPECT_TRUE(At(Active(), 2, 2));
    const CCFindData& f = grid().GetFindData();
    EXPECT_EQ(f.m_left, 1);
    EXPECT_EQ(f.m_top, 1);
    EXPECT_EQ(f.m_right, 3);
    EXPECT_EQ(f.m_bottom, 5);
    // The searched area stays selected around the found cell.
    const RECT r = grid().GetSelectionRange();
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.bottom, 5);
    EXPECT_EQ(pane.FindNext(), CSFindReplaceBasePane::NotFound);
    EXPECT_EQ(Messages(), std::vector<std::string>{"10045"});
}

TEST_F(FindPanes, HistoriesKeepOneEntryEach)
{
    sheet().SetCellText(0, 0, u"pear");
    sheet().SetCellText(0, 1, u"plum");
    AddFindText(u"pear");
    AddFindText(u"apple");
    CSFindPane first;
    Open(first);
    EXPECT_EQ(Entries(first.m_findCombo), (std::vector<std::u16string>{u"apple", u"pear"}));
    for (const char16_t* text : {u"pear", u"pear", u"PEAR"}) {
        first.m_findCombo.SetWindowText(text);
        first.FindNext();
    }
    // The open pane's list keeps the entry at its place (case ignored); the process list has
    // each spelling once, the latest first.
    EXPECT_EQ(Entries(first.m_findCombo), (std::vector<std::u16string>{u"apple", u"pear"}));
    EXPECT_EQ(GetFindHistory(), (std::vector<std::u16string>{u"PEAR", u"pear", u"apple"}));
    // A new text goes first in the open list.
    first.m_findCombo.SetWindowText(u"plum");
    first.FindNext();
    EXPECT_EQ(Entries(first.m_findCombo).front(), u"plum");
    Messages();

    // The last text of a deactivated pane comes into the next activated one.
    first.m_findCombo.SetWindowText(u"pear");
    first.onDeactivate();
    EXPECT_EQ(CSFindReplaceBasePane::GetLastFindText(), u"pear");
    CSReplacePane later;
    Open(later);
    EXPECT_EQ(Entries(later.m_findCombo).front(), u"plum");
    EXPECT_EQ(Entries(later.m_findCombo)[1], u"PEAR");
    CString shown;
    later.m_findCombo.GetWindowText(shown);
    EXPECT_EQ(std::u16string(shown.GetString()), u"pear");
    EXPECT_EQ(grid().GetFindMode(), 2);
    EXPECT_EQ(grid().GetFindData().m_hits, 0);
}

TEST_F(FindPanes, ReplaceOnAMatchReplacesAtOnceAndMovesOn)
{
    sheet().SetCellText(0, 0, u"apple");
    sheet().SetCellText(1, 2, u"pineapple");
    CSReplacePane pane;
    Open(pane);
    pane.m_findCombo.SetWindowText(u"apple");
    pane.m_replaceCombo.SetWindowText(u"plum");
    EXPECT_TRUE(pane.Replace());
    EXPECT_EQ(Cell(0, 0), u"plum");
    EXPECT_EQ(Cell(1, 2), u"pineapple");
    EXPECT_TRUE(At(Active(), 1, 2));
    EXPECT_EQ(GetFindHistory().front(), u"apple");
    EXPECT_EQ(GetReplaceHistory().front(), u"plum");
    EXPECT_EQ(Entries(pane.m_replaceCombo), std::vector<std::u16string>{u"plum"});
    EXPECT_TRUE(pane.Replace());
    EXPECT_EQ(Cell(1, 2), u"pineplum");
    EXPECT_EQ(Messages(), std::vector<std::string>{"10045"});
    EXPECT_EQ(grid().GetFindData().m_hits, 0);
    // Nothing left: no replacement, the message for a search without matches.
    EXPECT_FALSE(pane.Replace());
    EXPECT_EQ(Messages(), std::vector<std::string>{"10048"});
    // The replacements undo as one step.
    sheet().Undo();
    EXPECT_EQ(Cell(0, 0), u"apple");
    EXPECT_EQ(Cell(1, 2), u"pineapple");
}

TEST_F(FindPanes, EnterInEitherBoxFindsNext)
{
    sheet().SetCellText(2, 1, u"apple");
    CSReplacePane pane;
    Open(pane);
    pane.m_findCombo.SetWindowText(u"apple");
    pane.m_replaceCombo.SetWindowText(u"plum");
    pane.m_replaceCombo.SendMessage(WM_CHAR, VK_RETURN, 0);
    EXPECT_TRUE(At(Active(), 2, 1));
    EXPECT_EQ(Cell(2, 1), u"apple");
    pane.m_findCombo.SendMessage(WM_CHAR, VK_RETURN, 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"10045"});
    // The panel's links arrive as its click notification.
    CXTPTaskPanelGroup* group = pane.GetPanel().FindGroup(4);
    ASSERT_NE(group, nullptr);
    pane.SendMessage(XTPWM_TASKPANEL_NOTIFY, XTP_TPN_CLICK, reinterpret_cast<LPARAM>(group->FindItem(214)));
    EXPECT_EQ(Cell(2, 1), u"plum");
}

TEST_F(FindPanes, ReplaceAllReportsWhetherItReplaced)
{
    sheet().SetCellText(0, 0, u"apple");
    sheet().SetCellText(3, 5, u"Apple tart");
    CSReplacePane pane;
    Open(pane);
    pane.m_findCombo.SetWindowText(u"kiwi");
    pane.m_replaceCombo.SetWindowText(u"plum");
    EXPECT_FALSE(pane.ReplaceAll());
    EXPECT_EQ(Messages(), std::vector<std::string>{"10048"});
    EXPECT_TRUE(GetReplaceHistory().empty());

    pane.m_findCombo.SetWindowText(u"apple");
    EXPECT_TRUE(pane.ReplaceAll());
    EXPECT_EQ(Cell(0, 0), u"plum");
    EXPECT_EQ(Cell(3, 5), u"plum tart");
    EXPECT_EQ(GetReplaceHistory().front(), u"plum");
    EXPECT_EQ(grid().GetFindData().m_hits, 0);

    // Match case leaves the capitalised cell.
    sheet().SetCellText(0, 0, u"apple");
    sheet().SetCellText(3, 5, u"Apple tart");
    Check(pane, CSFindReplaceBasePane::IdOptionB, 208, 208);
    EXPECT_TRUE(pane.ReplaceAll());
    EXPECT_EQ(Cell(0, 0), u"plum");
    EXPECT_EQ(Cell(3, 5), u"Apple tart");
}

TEST_F(FindPanes, TheFrameRegistersBothPanesByName)
{
    auto panes = std::make_unique<COrvantaPanesManager>();
    CreateFindReplacePanes(nullptr, *panes);
    EXPECT_TRUE(panes->GetPanes().empty()); // no frame, no windows
    CXTPMDIFrameWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, u"Main", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr));
    CreateFindReplacePanes(&main, *panes);
    ASSERT_EQ(panes->GetPanes().size(), 2u);
    EXPECT_NE(dynamic_cast<CSFindPane*>(panes->GetPanes()[0]), nullptr);    // "#10640"
    EXPECT_NE(dynamic_cast<CSReplacePane*>(panes->GetPanes()[1]), nullptr); // "#10682"
    CString title;
    panes->GetPanes()[0]->GetWindowText(title);
    EXPECT_EQ(std::u16string(title.GetString()), u"#10638");
    // A second call finds the names taken and keeps the first panes.
    CreateFindReplacePanes(&main, *panes);
    EXPECT_EQ(panes->GetPanes().size(), 2u);
    panes.reset();
    main.DestroyWindow();
}

} // namespace
