// The states the frame's bars and menus get for the sheet window's commands: asked through the
// frame's route as a menu asks them (disabled where nothing answers), every command the sheet
// handles follows its group's rule, check marks and texts included.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/views/FillCommands.h"
#include "apps/qvcalc/views/FormatCommands.h"
#include "apps/qvcalc/views/FormatDialogCommands.h"
#include "apps/qvcalc/views/GridCommands.h"
#include "apps/qvcalc/views/GridDataCommands.h"
#include "apps/qvcalc/views/InsertDeleteCommands.h"
#include "apps/qvcalc/views/NumberFormatCommands.h"
#include "apps/qvcalc/views/SortCommands.h"
#include "apps/qvcalc/views/ViewCommands.h"
#include "apps/qvcalc/views/ZoomCommands.h"

#include <string>

namespace {

using viewtest::ViewTest;

struct State {
    int enabled = -1;
    int check = -1;
    std::u16string text;
};

struct StateUI : CCmdUI {
    State state;
    void Enable(BOOL on) override
    {
        CCmdUI::Enable(on);
        state.enabled = on ? 1 : 0;
    }
    void SetCheck(int check) override { state.check = check; }
    void SetText(LPCTSTR text) override { state.text = text ? text : u""; }
};

class CommandState : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
    }
    // As a menu shown through the frame asks: a command nobody answers is disabled.
    State Ask(UINT id)
    {
        StateUI ui;
        ui.m_nID = id;
        ui.DoUpdate(&frame, TRUE);
        return ui.state;
    }
    void Select(RECT r) { grid().SelectRangeWithActive(r, POINT{r.left, r.top}); }
};

// One row per rule: the state with a single cell selected, not editing; and while a cell is
// edited.
TEST_F(CommandState, EveryGroupAnswersFromItsRule)
{
    struct Case {
        UINT id;
        int enabled, check, editingEnabled;
    };
    const Case cases[] = {
        {ID_S_FONT_BOLD, 1, 0, 1},            // the editor takes the font
        {ID_S_HALIGN_LEFT, 1, 0, 0},          // alignment: not while editing
        {ID_S_WRAP, 1, 0, 0},
        {ID_S_LOCK, 1, 0, 0},
        {ID_S_FORMAT_BORDER_BOTTOM, 1, 0, 1},
        {ID_S_EDIT_INSERT_ROWS, 1, 0, 0},
        {ID_S_NF_DECR_PRECISION, 0, -1, 0},   // precision 0 cannot go lower
        {ID_S_NF_CURRENCY, 1, -1, 0},
        {ID_NUMBER_FORMAT_COMBO, 1, -1, 1},   // the number formats box drops at any time
        {ID_S_TOOLS_SORT_ROWS_ASCENDING, 0, -1, 0}, // one cell: nothing to sort
        {ID_S_EDIT_FILL_DOWN, 0, -1, 0},
        {ID_S_FORMAT_PAINTER, 1, 0, 0},
        {ID_S_VIEW_GRIDLINES, 1, 1, 0},
        {ID_S_COLUMN_WIDTH_DLG, 1, -1, 0},
        {ID_S_VIEW_FORMULAS, 1, 0, 0},
        {ID_S_VIEW_PAGEBREAKS, 1, 1, 1},      // shown by default; no rule against editing
        {ID_S_VIEW_ZOOM_INCREASE, 1, 0, 0},
        {ID_S_CASE_SENTENCE, 1, -1, 0},
        {ID_S_FORMAT_CELLS, 1, -1, 0},
        {ID_S_FORMAT_CELLS_MENU, 1, -1, 1},
    };
    Select(RECT{1, 1, 1, 1});
    for (const Case& c : cases) {
        const State s = Ask(c.id);
        EXPECT_EQ(s.enabled, c.enabled) << c.id;
        EXPECT_EQ(s.check, c.check) << c.id;
    }
    frame.BeginEdit(u"x", CSEDIT_ENTER);
    for (const Case& c : cases)
        EXPECT_EQ(Ask(c.id).enabled, c.editingEnabled) << c.id << " while editing";
    frame.CancelEdit();
    // A command the sheet does not handle is still nobody's.
    EXPECT_EQ(Ask(39999).enabled, 0);
}

TEST_F(CommandState, StatesFollowTheSheetAndTheSelection)
{
    sheet().SetCellText(0, 0, u"1");
    Select(RECT{0, 0, 0, 0});
    ::SendMessageW(hwnd(), WM_COMMAND, ID_S_FONT_BOLD, 0);
    EXPECT_EQ(Ask(ID_S_FONT_BOLD).check, 1);
    ::SendMessageW(hwnd(), WM_COMMAND, ID_S_VIEW_FORMULAS, 0);
    EXPECT_EQ(Ask(ID_S_VIEW_FORMULAS).check, 1);
    ::SendMessageW(hwnd(), WM_COMMAND, ID_S_FORMAT_PAINTER, 0);
    EXPECT_EQ(Ask(ID_S_FORMAT_PAINTER).check, 1);
    ::SendMessageW(hwnd(), WM_COMMAND, ID_S_FORMAT_PAINTER, 0);
    EXPECT_EQ(Ask(ID_S_NF_DECR_PRECISION).enabled, 0);
    ::SendMessageW(hwnd(), WM_COMMAND, ID_S_NF_INCR_PRECISION, 0);
    EXPECT_EQ(Ask(ID_S_NF_DECR_PRECISION).enabled, 1);

    Select(RECT{0, 0, 0, 2});
    EXPECT_EQ(Ask(ID_S_TOOLS_SORT_ROWS_ASCENDING).enabled, 1);
    EXPECT_EQ(Ask(ID_S_EDIT_FILL_DOWN).enabled, 1);
    EXPECT_EQ(Ask(ID_S_EDIT_FILL_RIGHT).enabled, 0);

    EXPECT_EQ(Ask(ID_S_WINDOW_FREEZE).text, u"#10138");
    sheet().SetFrozenPanes(1, 1);
    EXPECT_EQ(Ask(ID_S_WINDOW_FREEZE).text, u"#10139");

    ASSERT_TRUE(sheet().Protect(u""));
    EXPECT_EQ(Ask(ID_S_COLUMN_WIDTH_DLG).enabled, 0);
    EXPECT_EQ(Ask(ID_S_LOCK).enabled, 0);
    sheet().UnProtect(u"");
    EXPECT_EQ(Ask(ID_S_COLUMN_WIDTH_DLG).enabled, 1);
}

} // namespace

namespace {

// The window's own commands reach it through the frame's route too, and answer their states.
TEST_F(CommandState, TheWindowsOwnCommandsGoThroughTheFrame)
{
    EXPECT_EQ(Ask(37162).enabled, 1);
    EXPECT_EQ(Ask(37169).enabled, 1);
    EXPECT_EQ(Ask(57607).enabled, 1);
    EXPECT_EQ(Ask(45080).enabled, 1);
    EXPECT_EQ(Ask(37602 + 9).enabled, 1);
    EXPECT_EQ(Ask(37432).enabled, 1);
    EXPECT_EQ(Ask(37433).enabled, 0) << "not a drop-down of the window's";
    EXPECT_EQ(Ask(57856).enabled, 1) << "Insert Object, the menu's";
    EXPECT_EQ(Ask(42043).enabled, 1) << "Insert Object, the ribbon's";
    for (UINT id : {42118u, 42047u, 37183u, 42020u, 45164u, 37199u, 37198u})
        EXPECT_EQ(Ask(id).enabled, 1) << id << ": an insert command of the sheet";
    frame.BeginEdit(u"x", CSEDIT_ENTER);
    EXPECT_EQ(Ask(37169).enabled, 0);
    EXPECT_EQ(Ask(37171).enabled, 0);
    EXPECT_EQ(Ask(37162).enabled, 1) << "no rule against editing";
    EXPECT_EQ(Ask(37432).enabled, 1) << "the borders' drop-down";
    frame.CancelEdit();

    const int sheets = book->GetSheetCount();
    EXPECT_TRUE(frame.OnCmdMsg(37162, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(book->GetSheetCount(), sheets + 1);
    EXPECT_TRUE(frame.OnCmdMsg(37602 + 9, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(sheet().GetPaperSize(), 9);
}

} // namespace
