// Paste Special through the sheet window: copied cells go through the paste-special dialog's
// parts, option and operations, other data through the OLE dialog's text forms; 10068 for two
// ranges; and when the paste commands are offered.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/datadlg/PasteSpecialDialog.h"
#include "apps/qvcalc/views/FormatCommands.h"
#include "platform/user/Clipboard.h"
#include "platform/user/TestInput.h"
#include "platform/win/GlobalMemory.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using viewtest::ViewTest;

constexpr UINT kPasteSpecial = 57639;

std::vector<std::u16string> g_messages;
int Record(LPCWSTR text, UINT, UINT)
{
    g_messages.emplace_back(text ? text : u"");
    return IDOK;
}

class PasteSpecialCommand : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
        g_messages.clear();
        qvmfc::SetMessageBoxHook(Record);
        HeadlessScriptSetForTesting({});
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        qvmfc::SetMessageBoxHook(nullptr);
        if (::OpenClipboard(hwnd())) {
            ::EmptyClipboard();
            ::CloseClipboard();
        }
        ViewTest::TearDown();
    }
    void Command(UINT id) { ::SendMessageW(hwnd(), WM_COMMAND, id, 0); }
    void Select(int col, int row) { grid().SelectRangeWithActive(RECT{col, row, col, row}, POINT{col, row}); }
    std::u16string Cell(int col, int row)
    {
        int kind = 0;
        return sheet().GetCellEditText(col, row, kind);
    }
    // A1 2, B1 =A1*2, copied.
    void CopyTwoCells()
    {
        sheet().SetCellText(0, 0, u"2");
        sheet().SetCellText(1, 0, u"=A1*2");
        grid().SelectRangeWithActive(RECT{0, 0, 1, 0}, POINT{0, 0});
        Command(ID_EDIT_COPY);
    }
    void PutText(const std::u16string& text)
    {
        ASSERT_TRUE(::OpenClipboard(hwnd()));
        ::EmptyClipboard();
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
        auto* p = static_cast<char16_t*>(GlobalLock(h));
        std::copy(text.begin(), text.end(), p);
        p[text.size()] = 0;
        GlobalUnlock(h);
        ::SetClipboardData(CF_UNICODETEXT, h);
        ::CloseClipboard();
    }
};

} // namespace

TEST_F(PasteSpecialCommand, CopiedCellsPasteTheDialogsChoice)
{
    CopyTwoCells();
    struct Case {
        const char* what;
        std::vector<HeadlessAnswer> answers;
        int col, row;
        std::u16string first, second; // the target's first cell and the one the second source reached
        int secondCol, secondRow;
        int emptyCol, emptyRow; // where the second source would have gone untransposed
    } cases[] = {
        // Formulas unticked (a click on the box, then OK): the formula's value comes.
        {"values", {{u"#11308", CSIDC_PASTE_BIT2, {{CSIDC_PASTE_BIT2, u"0"}}}, {u"#11308", IDOK, {}}}, 0, 2, u"2", u"4", 1, 2, 2, 2},
        // Transposed: the row becomes a column.
        {"transposed", {{u"#11308", CSIDC_PASTE_OPTION, {{CSIDC_PASTE_OPTION, u"1"}}}, {u"#11308", IDOK, {}}}, 3, 0, u"2",
         u"", 3, 1, 4, 0},
        // Paste link closes like OK: the target refers to the source.
        {"link", {{u"#11308", CSIDC_PASTE_EXTRA1, {}}}, 0, 4, u"=A1", u"=B1", 1, 4, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(c.col, c.row);
        HeadlessScriptSetForTesting(c.answers);
        Command(kPasteSpecial);
        EXPECT_EQ(Cell(c.col, c.row), c.first);
        if (c.second.empty()) {
            EXPECT_NE(Cell(c.secondCol, c.secondRow), u"");
        } else {
            EXPECT_EQ(Cell(c.secondCol, c.secondRow), c.second);
            EXPECT_EQ(sheet().GetCellValueText(c.secondCol, c.secondRow), u"4");
        }
        EXPECT_EQ(Cell(c.emptyCol, c.emptyRow), u"");
    }
    // Cancel pastes nothing.
    Select(0, 7);
    HeadlessScriptSetForTesting({{u"#11308", IDCANCEL, {}}});
    Command(kPasteSpecial);
    EXPECT_EQ(Cell(0, 7), u"");
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(PasteSpecialCommand, OtherDataGoesThroughTheOleDialogsTextForms)
{
    PutText(u"x\ty");
    Select(1, 1);
    HeadlessScriptSetForTesting({{u"Paste Special", IDCANCEL, {}}});
    Command(kPasteSpecial);
    EXPECT_EQ(Cell(1, 1), u"");
    // Entry 0 is Unicode text: tab-separated into two cells.
    HeadlessScriptSetForTesting({{u"Paste Special", IDOK, {{1, u"0"}}}});
    Command(kPasteSpecial);
    EXPECT_EQ(Cell(1, 1), u"x");
    EXPECT_EQ(Cell(2, 1), u"y");
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(PasteSpecialCommand, TwoRangesRefuseWith10068BeforeAnyDialog)
{
    CopyTwoCells();
    grid().SelectRangeWithActive(RECT{0, 3, 0, 3}, POINT{0, 3});
    grid().AddRange(RECT{2, 3, 2, 3}, POINT{2, 3});
    HeadlessScriptSetForTesting({{u"#11308", IDOK, {}}});
    Command(kPasteSpecial);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], u"#10068");
    EXPECT_EQ(Cell(0, 3), u"");
    EXPECT_EQ(Cell(2, 3), u"");
}

TEST_F(PasteSpecialCommand, ThePasteCommandsFollowTheClipboard)
{
    if (::OpenClipboard(hwnd())) {
        ::EmptyClipboard();
        ::CloseClipboard();
    }
    EXPECT_FALSE(grid().IsCommandEnabled(ID_EDIT_PASTE));
    EXPECT_FALSE(grid().IsCommandEnabled(kPasteSpecial));
    // Text: the pastes, not the fixed variants, which take copied cells only.
    PutText(u"t");
    EXPECT_TRUE(grid().IsCommandEnabled(ID_EDIT_PASTE));
    EXPECT_TRUE(grid().IsCommandEnabled(kPasteSpecial));
    EXPECT_FALSE(grid().IsCommandEnabled(ID_S_PASTE_VALUES));
    CopyTwoCells();
    for (UINT id : {ID_S_PASTE_FORMULAS, ID_S_PASTE_VALUES, ID_S_PASTE_TRANSPOSED, ID_S_PASTE_LINKS, ID_S_PASTE_SOURCES,
                    ID_S_EDIT_PASTE_CONTENTS, ID_S_EDIT_PASTE_FORMAT})
        EXPECT_TRUE(grid().IsCommandEnabled(id)) << id;
    // While a cell is edited: Paste with text for the editor; the cell pastes are off.
    PutText(u"t");
    Select(5, 5);
    ::SetFocus(hwnd());
    TestInputText(u"a");
    TestPumpMessages();
    ASSERT_NE(grid().GetFrameEditMode(), 0);
    EXPECT_TRUE(grid().IsCommandEnabled(ID_EDIT_PASTE));
    EXPECT_FALSE(grid().IsCommandEnabled(kPasteSpecial));
    EXPECT_FALSE(grid().IsCommandEnabled(ID_S_PASTE_VALUES));
}

// The frame's bars and menus ask the sheet window for these states: through the frame's route
// they follow the same rules; a command the view does not handle is left to others.
TEST_F(PasteSpecialCommand, TheFramesUpdatesFollowTheSheetsRules)
{
    struct StateUI : CCmdUI {
        int enabled = -1;
        void Enable(BOOL on) override { enabled = on ? 1 : 0; }
    };
    auto state = [&](UINT id) {
        StateUI ui;
        ui.m_nID = id;
        return frame.OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr) ? ui.enabled : -2;
    };
    if (::OpenClipboard(hwnd())) {
        ::EmptyClipboard();
        ::CloseClipboard();
    }
    EXPECT_EQ(state(ID_EDIT_PASTE), 0);
    EXPECT_EQ(state(ID_EDIT_UNDO), 0);
    EXPECT_EQ(state(ID_EDIT_COPY), 1);
    CopyTwoCells();
    EXPECT_EQ(state(ID_EDIT_PASTE), 1);
    EXPECT_EQ(state(ID_S_PASTE_VALUES), 1);
    sheet().SetCellText(0, 0, u"x");
    Select(0, 0);
    Command(ID_S_EDIT_CLEAR_CONTENTS);
    EXPECT_EQ(state(ID_EDIT_UNDO), 1);
    EXPECT_EQ(state(ID_S_FONT_BOLD), 1) << "the format group's rule answers too";
    EXPECT_EQ(state(39999), -2) << "not the view's command";
}

TEST_F(PasteSpecialCommand, AnotherProgramsTextPastesAndMarksTheBookAndItsExtent)
{
    PutText(u"p\tq\r\n1\t2\r\n");
    book->SetModifiedFlag(FALSE);
    Select(3, 6);
    Command(ID_EDIT_PASTE);
    EXPECT_EQ(Cell(3, 6), u"p");
    EXPECT_EQ(Cell(4, 7), u"2");
    EXPECT_TRUE(book->IsModified());
    int col = 0, row = 0;
    sheet().GetUsedExtent(col, row);
    EXPECT_EQ(col, 4);
    EXPECT_EQ(row, 7);
    EXPECT_TRUE(g_messages.empty());
}
