// A cell's text: where its caret stands, and its text split at a height into another cell.
#include "apps/qvwrite/tables/CellContent.h"

#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/tests/LayoutTestFont.h"

#include <string>

namespace {

// Two cells of one row in the main body's document, their texts in the test font at size 100
// (Latin 50 wide).
class CellContent : public qvwtest::LayoutTest {
protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        if (IsSkipped())
            return;
        table = new CTable;
        row = new TableRow(table, 100);
        table->m_rows.push_back(row);
        for (auto*& content : contents) {
            auto* cell = new CTableItemCell(row, 1000);
            row->AddItem(cell);
            content = new CWTableCellContent(body, cell, 1000, 100);
            cell->SetContent(content);
        }
    }
    void TearDown() override
    {
        if (table)
            table->Release();
        LayoutTest::TearDown();
    }
    static void Fill(CWTableCellContent* content, std::u16string_view text)
    {
        CTextBody* cell = content->GetBody();
        cell->InsertText(0, text, nullptr, FALSE);
        const int end = cell->GetTextLength() - 1;
        cell->SetFontFace(0, end, qvwtest::TestFace);
        cell->SetFontSize(0, end, 100);
        cell->SetParaFirstLineIndent(0, end, 0);
        cell->ReformatAll();
    }
    static std::u16string Text(CWTableCellContent* content)
    {
        CTextBody* cell = content->GetBody();
        return cell->GetTextRange(0, cell->GetTextLength() - 3);
    }
    static int Top(CWTableCellContent* content, int para)
    {
        CTextBody* cell = content->GetBody();
        return cell->lines[cell->paragraphs[para].firstLine].top;
    }

    CTable* table = nullptr;
    TableRow* row = nullptr;
    CWTableCellContent* contents[2] = {};
};

} // namespace

TEST_F(CellContent, CaretPointIsHalfwayIntoTheCharacterAtTheCaret)
{
    Fill(contents[0], u"abc\rdefg");
    const int second = Top(contents[0], 1) - Top(contents[0], 0);
    ASSERT_GT(second, 0);
    struct Case {
        int caret;
        POINT expected;
    };
    const Case cases[] = {
        {0, {25 + 10, 5}},
        {2, {100 + 25 + 10, 5}},
        {6, {100 + 25 + 10, second + 5}}, // in the second paragraph
        {8, {200 + 10, second + 5}},      // at the text's end: no character
    };
    for (const Case& c : cases) {
        contents[0]->GetBody()->SetCaret(c.caret);
        const POINT p = contents[0]->GetCaretPoint();
        EXPECT_EQ(p.x, c.expected.x) << c.caret;
        EXPECT_EQ(p.y, c.expected.y) << c.caret;
    }
}

TEST_F(CellContent, SplittingAtAHeightMovesTheCrossingParagraphOn)
{
    Fill(contents[0], u"one\rtwo\rthree");
    const int line = Top(contents[0], 1) - Top(contents[0], 0);
    ASSERT_GT(line, 20);
    // Everything starts above the limit: nothing moves.
    contents[0]->SplitAtHeight(2 * line + 11, contents[1]);
    EXPECT_EQ(Text(contents[0]), u"one\rtwo\rthree");
    EXPECT_EQ(Text(contents[1]), u"");
    // The third paragraph starts at the limit less 10: the second, which crosses it, moves on
    // with the mark before it.
    contents[0]->SplitAtHeight(2 * line + 10, contents[1]);
    EXPECT_EQ(Text(contents[0]), u"one");
    EXPECT_EQ(Text(contents[1]), u"\rtwo\rthree");
    // The row follows what the shorter text needs (the cell's height is free).
    EXPECT_EQ(row->m_nHeight, contents[0]->GetNeededHeight());
    EXPECT_LE(contents[0]->GetBody()->caretPos, 3);
}

// The least width is measured on the default printer (600 dpi here), not on the display (96 dpi):
// margins in 0.1 mm, plus the side lines only where they are drawn, plus 40.
TEST_F(CellContent, TheLeastWidthIsMeasuredOnTheDefaultPrinter)
{
    if (IsSkipped())
        return;
    CTableItemCell* cell = contents[0]->GetCell();
    cell->m_option.left = 253;  // 254 in all: 600 device units
    cell->m_option.right = 126; // 127 in all: 300
    cell->m_lines[0].width = 254;
    cell->m_lines[1].width = 127;
    struct Case {
        BYTE left, right;
        int expected;
    };
    for (const Case c : {Case{0, 0, 940}, Case{1, 0, 1540}, Case{0, 1, 1240}, Case{1, 1, 1840}}) {
        cell->m_drawSide = {c.left, 1, c.right, 1};
        EXPECT_NEAR(contents[0]->GetMinWidth(), c.expected, 2) << int(c.left) << int(c.right);
    }
    // Drawn top and bottom lines do not count.
    cell->m_drawSide = {0, 1, 0, 1};
    cell->m_lines[2].width = cell->m_lines[3].width = 500;
    EXPECT_NEAR(contents[0]->GetMinWidth(), 940, 2);
}
