// The grid's context menu in the running program: a right press on the selection shows the main
// frame's popup with the mini bar, whose items take their states from the clicked view and whose
// choice runs there, in whichever pane was clicked.
#include "apps/qvcalc/frame/tests/app/ProgramTesting.h"

#include "apps/qvcalc/frame/SChildFrame.h"
#include "apps/qvcalc/frame/SSplitterWnd.h"
#include "apps/qvcalc/views/FormatCommands.h"
#include "platform/user/Menu.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/PopupBar.h"

#include <vector>

namespace {

using frametest::ProgramTest;

class GridContextMenu : public ProgramTest {
protected:
    static POINT CellCenter(CSSpreadView& grid, int col, int row)
    {
        const RECT r = grid.RangeToClientRect(RECT{col, row, col, row}, 0);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    static void RightClick(CSView* on, int col, int row)
    {
        const POINT p = CellCenter(*on->GetSpreadView(), col, row);
        TestInputMouseAt(on->m_hWnd, WM_RBUTTONDOWN, p.x, p.y);
        TestInputMouseAt(on->m_hWnd, WM_RBUTTONUP, p.x, p.y);
        TestPumpMessages();
    }
};

TEST_F(GridContextMenu, TheFramesPopupOffersTheCellCommandsOfAnOrdinarySelection)
{
    CXTPCommandBarsContextMenus* menus = frame->GetCommandBars()->GetContextMenus();
    ASSERT_NE(menus->FindCommandBar(CSMainFrame::MiniBarId), nullptr);
    // The cells' menu as a registered context bar, so its items' states outlive the showing.
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(11455));
    CMenu items;
    items.Attach(menu.GetSubMenuHandle(0));
    CXTPPopupBar* cells = menus->Add(11455, u"Cells", &items);
    items.Detach();
    menu.DestroyMenu();
    ASSERT_NE(cells, nullptr);

    sheet->SetCellText(0, 0, u"a");
    sheet->SetCellText(1, 1, u"b");
    grid().SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    Command(57634); // copied cells let every paste in
    grid().SelectRangeWithActive(RECT{1, 1, 2, 2}, POINT{1, 1});
    // Only the showing's update can enable them again.
    for (int i = 0; i < cells->GetControls()->GetCount(); ++i)
        cells->GetControls()->GetAt(i)->SetEnabled(FALSE);
    TestPopupMenuChoose(0);
    RightClick(view, 1, 1);
    std::vector<UINT> offered;
    CXTPControls* controls = cells->GetControls();
    for (int i = 0; i < controls->GetCount(); ++i) {
        CXTPControl* c = controls->GetAt(i);
        offered.push_back(UINT(c->GetID()));
        EXPECT_TRUE(c->GetEnabled()) << c->GetID();
    }
    EXPECT_EQ(offered, (std::vector<UINT>{57635, 57634, 57637, 37113, 37114, 37017, 37005, 37111, 37207}));
    // The press inside the selection kept it; the menu took no capture along.
    const RECT sel = grid().GetSelectionRange();
    EXPECT_EQ(sel.left, 1);
    EXPECT_EQ(sel.bottom, 2);
    EXPECT_EQ(grid().GetCapturingTool(), nullptr);

    // The mini bar comes with the menu: its Bold reaches the clicked cells.
    TestPopupMenuChoose(ID_FONT_BOLD);
    RightClick(view, 2, 2);
    EXPECT_EQ(CSFormatCommands::CheckState(grid(), ID_FONT_BOLD), 1);
}

TEST_F(GridContextMenu, TheChosenCommandRunsInTheClickedPane)
{
    auto* child = dynamic_cast<CSChildFrame*>(view->GetParentFrame());
    ASSERT_NE(child, nullptr);
    CSSplitterWnd& splitter = child->GetSplitter();
    child->MoveWindow(0, 0, 900, 700);
    ASSERT_TRUE(splitter.SplitColumn(300));
    splitter.RecalcLayout();
    auto* left = dynamic_cast<CSView*>(splitter.GetPane(0, 0));
    auto* right = dynamic_cast<CSView*>(splitter.GetPane(0, 1));
    ASSERT_TRUE(left && right);
    splitter.SetActivePane(0, 0);
    for (int c = 0; c < 40; ++c)
        for (int r = 0; r < 40; ++r)
            sheet->SetCellText(c, r, u"v");
    left->GetSpreadView()->SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    const POINT clicked{1, 3};
    right->GetSpreadView()->SelectRangeWithActive(RECT{1, 3, 1, 3}, clicked);
    ASSERT_NE(child->GetActiveView(), static_cast<CView*>(right));
    TestPopupMenuChoose(ID_S_EDIT_CLEAR_CONTENTS);
    RightClick(right, clicked.x, clicked.y);
    int kind = 0;
    EXPECT_EQ(sheet->GetCellEditText(clicked.x, clicked.y, kind), u"");
    EXPECT_EQ(sheet->GetCellEditText(0, 0, kind), u"v") << "the other pane's selection";
    EXPECT_EQ(child->GetActiveView(), static_cast<CView*>(right));
}

// The mini bar's Borders is one row of the cell menu, the eleventh, opening the border presets:
// walked with the keys as on the display, its first preset draws a line under the cell (a dead
// Borders command stood in that row, its presets in the next).
TEST_F(GridContextMenu, BordersIsOneRowOpeningThePresets)
{
    sheet->SetCellText(1, 1, u"b");
    grid().SelectRangeWithActive(RECT{1, 1, 1, 1}, POINT{1, 1});
    ::SetFocus(view->m_hWnd);
    TestPopupMenuTrackForTesting(TRUE);
    // The keys come after the click, for the menu it opens.
    const POINT p = CellCenter(*view->GetSpreadView(), 1, 1);
    TestInputMouseAt(view->m_hWnd, WM_RBUTTONDOWN, p.x, p.y);
    TestInputMouseAt(view->m_hWnd, WM_RBUTTONUP, p.x, p.y);
    for (int i = 0; i < 11; ++i)
        TestInputKeyPress(VK_DOWN);
    TestInputKeyPress(VK_RIGHT);
    TestInputKeyPress(VK_RETURN);
    TestPumpMessages();
    TestPopupMenuTrackForTesting(FALSE);
    CSFormat f;
    grid().GetDisplayFormat(1, 1, f);
    EXPECT_NE(f.Record().GetBorderStyle(3), 0) << "no line under the cell";
    EXPECT_EQ(f.Record().GetBorderStyle(0), 0);
}

// The borders button's own part (its click on the bars) draws the preset it pictures.
TEST_F(GridContextMenu, TheBordersButtonDrawsTheRememberedPreset)
{
    sheet->SetCellText(2, 2, u"c");
    grid().SelectRangeWithActive(RECT{2, 2, 2, 2}, POINT{2, 2});
    frame->m_borderPreset = 9; // a box around the selection
    Command(40160);
    CSFormat f;
    grid().GetDisplayFormat(2, 2, f);
    for (int side = 0; side < 4; ++side)
        EXPECT_NE(f.Record().GetBorderStyle(side), 0) << side;
}

// A right press on another cell while one is edited keeps the edited cell active: the entry goes
// into its own cell (it went into the clicked one, over what that held).
TEST_F(GridContextMenu, ARightPressWhileEditingKeepsTheEditedCell)
{
    sheet->SetCellText(1, 1, u"old");
    grid().SelectRangeWithActive(RECT{1, 5, 1, 5}, POINT{1, 5});
    frame->BeginEdit(u"abc", CSEDIT_ENTER);
    ASSERT_NE(frame->GetEditMode(), 0);
    TestPopupMenuChoose(0);
    RightClick(view, 1, 1);
    EXPECT_EQ(grid().GetActiveCell().y, 5);
    ASSERT_TRUE(frame->EndEdit());
    int kind = 0;
    EXPECT_EQ(sheet->GetCellEditText(1, 1, kind), u"old");
    EXPECT_EQ(sheet->GetCellEditText(1, 5, kind), u"abc");
}

// A double click whose first click was on a cell the selection has left since (Enter moved
// it) presses that cell: it becomes the active one and nothing is edited (the editor opened on
// the active cell, and its entry went there).
TEST_F(GridContextMenu, ADoubleClickOnACellNoLongerSelectedSelectsIt)
{
    sheet->SetCellText(1, 1, u"b");
    grid().SelectRangeWithActive(RECT{1, 2, 1, 2}, POINT{1, 2});
    const POINT p = CellCenter(grid(), 1, 1);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONDBLCLK, p.x, p.y);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, p.x, p.y);
    TestPumpMessages();
    EXPECT_EQ(frame->GetEditMode(), 0);
    EXPECT_EQ(grid().GetActiveCell().y, 1);
    // On the selected cell it still edits.
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONDBLCLK, p.x, p.y);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, p.x, p.y);
    TestPumpMessages();
    EXPECT_NE(frame->GetEditMode(), 0);
    frame->CancelEdit();
}

} // namespace
