// The table's keys: Tab and Shift+Tab between cells, and the arrows that leave a cell only at
// its edges.
#include "apps/qvwrite/tables/Table.h"

#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/tests/LayoutTestFont.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"

#include <string>

namespace {

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

// Two rows of two cells, each holding a word in the test font.
class TableKeys : public qvwtest::LayoutTest {
protected:
    void SetUp() override
    {
        // GTEST_SKIP in the base only returns from the base's own SetUp, so the skip has to be
        // tested here before anything is built.
        LayoutTest::SetUp();
        if (IsSkipped())
            return;
        table = new CTable;
        for (int r = 0; r < 2; ++r) {
            auto* row = new TableRow(table, 100);
            table->m_rows.push_back(row);
            for (int c = 0; c < 2; ++c) {
                auto* cell = new CTableItemCell(row, 1000);
                row->AddItem(cell);
                auto* content = new CWTableCellContent(body, cell, 1000, 100);
                cell->SetContent(content);
                CTextBody* text = content->GetBody();
                text->InsertText(0, u"word", nullptr, FALSE);
                const int end = text->GetTextLength() - 1;
                text->SetFontFace(0, end, qvwtest::TestFace);
                text->SetFontSize(0, end, 100);
                // Up and Down depend on laid-out lines, so the layout comes after the face and
                // size are set.
                text->ReformatAll();
            }
        }
        tracker.m_pCurTable = table;
    }
    void TearDown() override
    {
        // Runs even when a test stops at an ASSERT, so simulated input does not carry over to the
        // next test.
        TestInputResetForTesting();
        // Still null when SetUp returned early on a skip.
        if (table)
            table->Release();
        LayoutTest::TearDown();
    }
    CTableItemCell* Cell(int r, int c) const { return table->GetRow(r)->m_items[size_t(c)]->GetCell(); }
    // The caret cell as "rc", "-" without one.
    std::string Caret() const
    {
        // The last entry of the selection is the caret cell. FindItem gives the row in y and the
        // column in x, so the second row's first cell reads "10".
        if (table->m_selection.empty())
            return "-";
        const POINT at = table->FindItem(table->m_selection.back()->GetCell());
        return std::to_string(at.y) + std::to_string(at.x);
    }
    void Put(int r, int c, int caret)
    {
        // Emptied first so that exactly one cell is selected, whatever the previous key left
        // behind.
        table->m_selection.clear();
        table->SelectCell(Cell(r, c), FALSE);
        Cell(r, c)->GetContent()->GetBody()->SetCaret(caret);
    }

    CTable* table = nullptr;
    TableTracker tracker;
};

TEST_F(TableKeys, KeysMoveTheCaretCellOnlyFromItsEdges)
{
    if (IsSkipped())
        GTEST_SKIP();
    // FALSE has two outcomes: the caret cell stays, as for Right at offset 2 of "word", or the
    // selection is emptied because the key leaves the table, as for Left at offset 0 of the first
    // cell. Right at offset 4, the word's end, moves on to "01".
    struct Case {
        int row, column, caret;
        UINT key;
        BOOL handled;
        const char* after;
    } cases[] = {
        {0, 0, 2, VK_TAB, TRUE, "01"},    {0, 1, 0, VK_TAB, TRUE, "10"},   {0, 0, 4, VK_RIGHT, TRUE, "01"},
        {0, 0, 2, VK_RIGHT, FALSE, "00"}, {0, 1, 0, VK_LEFT, TRUE, "00"},  {0, 1, 1, VK_LEFT, FALSE, "01"},
        {0, 0, 0, VK_LEFT, FALSE, "-"},   {0, 1, 2, VK_DOWN, TRUE, "11"},  {1, 0, 2, VK_UP, TRUE, "00"},
        {0, 0, 2, VK_UP, FALSE, "-"},     {1, 1, 4, VK_RIGHT, FALSE, "-"}, {0, 0, 2, VK_HOME, FALSE, "00"},
    };
    // All cases share one table, so none presses Tab in the last cell: that would add a row and
    // change the grid for the cases after it.
    for (const Case& c : cases) {
        Put(c.row, c.column, c.caret);
        EXPECT_EQ(tracker.OnKeyDown(c.key), c.handled) << c.row << c.column << " key " << c.key;
        EXPECT_EQ(Caret(), c.after) << c.row << c.column << " key " << c.key;
    }
}

TEST_F(TableKeys, TabInTheLastCellAddsARowAndShiftTabInTheFirstLeavesTheTable)
{
    if (IsSkipped())
        GTEST_SKIP();
    Put(1, 1, 0);
    tracker.OnKeyDown(VK_TAB);
    EXPECT_EQ(table->GetRowCount(), 3);
    // The new row has index 2 and the caret goes to its first cell.
    EXPECT_EQ(Caret(), "20");

    // The key state follows the messages a window takes.
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = u"QvTableKeysTest";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, u"QvTableKeysTest", u"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    SetFocus(window);
    Put(0, 0, 0);
    TestInputKey(VK_SHIFT, TRUE);
    // The key state changes only once the message is taken, so the queue is pumped before
    // OnKeyDown looks at Shift.
    TestPumpMessages();
    EXPECT_FALSE(tracker.OnKeyDown(VK_TAB));
    TestInputKey(VK_SHIFT, FALSE);
    // The release is pumped while the window still exists to receive it.
    TestPumpMessages();
    DestroyWindow(window);
    EXPECT_EQ(Caret(), "-");
    EXPECT_EQ(table->GetRowCount(), 3);
}

TEST_F(TableKeys, NothingWithoutACaretCellWithText)
{
    if (IsSkipped())
        GTEST_SKIP();
    // The tracker has its table here, but no Put has selected a cell.
    EXPECT_FALSE(tracker.OnKeyDown(VK_TAB)) << "no selection";
    EXPECT_EQ(Caret(), "-");
    TableTracker none;
    EXPECT_FALSE(none.OnKeyDown(VK_TAB));
    EXPECT_EQ(none.GetCurrentContent(), nullptr);
}

} // namespace
