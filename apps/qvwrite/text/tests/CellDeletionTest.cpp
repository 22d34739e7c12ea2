// Text deleted from a table cell: the cell's row fits what the text still needs, by its rule.
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/tests/LayoutTestFont.h"

#include <string>

namespace {

// A one-cell table in the main text, its cell holding three lines of the test font.
class CellDeletion : public qvwtest::LayoutTest {
protected:
    // Builds the table from the outside in: table, row, cell, content, then the field that puts it
    // into the main text. The cell's text gets a fixed face and size and is laid out before its
    // height is measured, so threeLines is a real layout height.
    void SetUp() override
    {
        LayoutTest::SetUp();
        // A skip in the base class ends just the base's SetUp, so this one has to stop too; table
        // then stays null, which TearDown checks for.
        if (IsSkipped())
            return;
        table = new CTable;
        row = new TableRow(table, 100);
        table->m_rows.push_back(row);
        cell = new CTableItemCell(row, 1000);
        row->AddItem(cell);
        content = new CWTableCellContent(body, cell, 1000, 100);
        cell->SetContent(content);
        body->InsertField(new GFieldTable(body, 0, table, 0), FALSE);
        text = content->GetBody();
        text->InsertText(0, u"one\rtwo\rthree", nullptr, FALSE);
        const int end = text->GetTextLength() - 1;
        text->SetFontFace(0, end, qvwtest::TestFace);
        text->SetFontSize(0, end, 100);
        text->ReformatAll();
        threeLines = content->GetNeededHeight();
    }
    void TearDown() override
    {
        if (table)
            table->Release();
        LayoutTest::TearDown();
    }

    CTable* table = nullptr;
    TableRow* row = nullptr;
    CTableItemCell* cell = nullptr;
    CWTableCellContent* content = nullptr;
    CTextBody* text = nullptr;
    int threeLines = 0;
};

} // namespace

TEST_F(CellDeletion, TheRowFitsTheTextLeftByItsRule)
{
    struct Case {
        const char* what;
        INT rule;
        int minimum;
        bool shrinks;
    };
    const Case cases[] = {
        {"automatic height shrinks to the text", TableRow::Auto, 0, true},
        {"at least keeps its minimum", TableRow::AtLeast, 0, true},
        {"at least never goes below the minimum", TableRow::AtLeast, -1, false},
        {"exact stays", TableRow::Exact, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already set up once and will tear down once more at the end. Tearing
        // down before setting up keeps the calls paired and gives each case a fresh table.
        TearDown();
        SetUp();
        ASSERT_GT(threeLines, 0);
        row->m_nHeight = threeLines;
        row->m_nRule = c.rule;
        // A minimum of -1 stands for the three-line height, which isn't known until the layout has
        // run.
        row->m_nMinHeight = c.minimum < 0 ? threeLines : c.minimum;
        // Deletes from the first paragraph's mark to the end of the text, leaving "one".
        text->DeleteRange(3, text->GetTextLength() - 3, TRUE);
        ASSERT_EQ(text->GetTextRange(0, 3), std::u16string(u"one"));
        const int oneLine = content->GetNeededHeight();
        ASSERT_LT(oneLine, threeLines);
        EXPECT_EQ(row->m_nHeight, c.shrinks ? oneLine : threeLines);
    }
}
