// The table properties sheet's settings applied to the caret's table: the ticked sides, the
// cell margins and background, the selected cells or the whole table.
#include "apps/qvwrite/dialogs/tests/DialogTestEnv.h"

#include "apps/qvwrite/dialogs/TablePropSheet.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/CellBackground.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/CellContentOption.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableBorderSettings.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/MemFile.h"

#include <cstring>

#include <string>

using namespace wpdtest;

namespace {

class TableSettings : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (language == nullptr)
            GTEST_SKIP() << "QVEnu.dll is not built";
        doc = new CWDocument;
        doc->recordUndo = 0;
        body = doc->GetMainBody();
        body->InsertText(0, u"before ", nullptr, FALSE);
        table = CWView::CreateTableAtPosition(*body, 3, 3, body->GetTextLength() - 3);
        ASSERT_NE(table, nullptr);
        ASSERT_NE(GFieldTable::AppendTo(body, table), nullptr);
        input.colour = RGB(200, 0, 0);
        input.type = 0;
        input.width = 6;
    }
    void TearDown() override
    {
        if (table)
            table->Release();
        if (doc)
            doc->OnCloseDocument();
        DialogTest::TearDown();
    }
    CTableItemCell* Cell(int row, int column) const { return table->GetRow(row)->m_items[size_t(column)]->GetCell(); }
    CTextBody* BodyOf(int row, int column) const { return Cell(row, column)->GetContent()->GetBody(); }
    // Line i (0 left, 1 right, 2 top, 3 bottom) of a cell.
    TableBorderLine Line(int row, int column, int i) const
    {
        TableBorderLine out;
        Cell(row, column)->GetBorderLine(out, i);
        return out;
    }

    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
    CTable* table = nullptr;
    TableBorderInput input;
};

} // namespace

TEST_F(TableSettings, OnlyTheTickedSidesOfTheCaretsCellChange)
{
    CWTablePropertiesSheet sheet(input);
    CWTableBorderOption& page = *sheet.m_border;
    page.PressButton(4); // all off
    page.PressButton(6); // top
    page.PressButton(7); // bottom
    page.m_colour = RGB(200, 0, 0);
    CWTableBorderNormalSettings settings(page, BodyOf(1, 1));
    EXPECT_EQ(settings.top, 1);
    EXPECT_EQ(settings.bottom, 1);
    EXPECT_EQ(settings.left, 0);
    EXPECT_EQ(settings.right, 0);
    settings.Apply(page);
    EXPECT_EQ(Line(1, 1, 2).colour, RGB(200, 0, 0));
    EXPECT_EQ(Line(1, 1, 2).side, 1);
    EXPECT_EQ(Line(1, 1, 3).colour, RGB(200, 0, 0));
    EXPECT_EQ(Line(1, 1, 3).side, 3);
    EXPECT_EQ(Line(1, 1, 0).colour, 0u);
    EXPECT_EQ(Line(1, 1, 1).colour, 0u);
    // Only the caret's cell: the selection was empty and stays so.
    EXPECT_EQ(Line(0, 1, 2).colour, 0u);
    EXPECT_EQ(Line(1, 0, 2).colour, 0u);
    EXPECT_TRUE(table->m_selection.empty());
}

TEST_F(TableSettings, TheWholeTableChoiceReachesEveryCell)
{
    CWTablePropertiesSheet sheet(input);
    CWTableBorderOption& page = *sheet.m_border;
    page.m_colour = RGB(0, 0, 200);
    page.m_wholeTable = 1;
    CWTableBorderNormalSettings settings(page, BodyOf(0, 0));
    settings.Apply(page);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(Line(r, c, i).colour, RGB(0, 0, 200)) << r << c << i;
}

TEST_F(TableSettings, ABodyThatIsNoCellChangesNothing)
{
    CWTablePropertiesSheet sheet(input);
    CWTableBorderOption& page = *sheet.m_border;
    page.m_colour = RGB(0, 0, 200);
    page.m_wholeTable = 1;
    CWTableBorderNormalSettings(page, body).Apply(page);
    CWTableBorderNormalSettings(page, nullptr).Apply(page);
    EXPECT_EQ(Line(0, 0, 0).colour, 0u);
    EXPECT_EQ(ApplyCellPage(*sheet.m_cells, body), 0);
    EXPECT_EQ(Cell(0, 0)->GetContentOption(), CWTableCellContentOption(0, 20, 20, 0));
}

TEST_F(TableSettings, AnOutOfRangeLineIsAPlainOne)
{
    CWTablePropertiesSheet sheet(input);
    CWTableBorderOption& page = *sheet.m_border;
    page.m_colour = RGB(0, 0, 200);
    page.m_nType = 40;
    TableBorderLine line(0, 0);
    line.side = 2;
    line.SetFromBorderPage(page);
    EXPECT_EQ(line.type, 0);
    EXPECT_EQ(line.width, 0);
    EXPECT_EQ(line.colour, 0u);
    EXPECT_EQ(line.side, 2);
    page.m_nType = 5;
    line.SetFromBorderPage(page);
    EXPECT_EQ(line.type, 5);
    EXPECT_EQ(line.colour, RGB(0, 0, 200));
    EXPECT_EQ(line.side, 2);
}

TEST_F(TableSettings, TheCellPageSetsMarginsAndBackground)
{
    CWTablePropertiesSheet sheet(input);
    CWTableCellsOption& cells = *sheet.m_cells;
    cells.m_margins[0] = 30; // left
    cells.m_margins[1] = 5;  // top
    cells.m_margins[2] = 40; // right
    cells.m_margins[3] = 7;  // bottom
    cells.m_nKind = 12;
    const CWTableCellContentOption option = CWTableCellContentOption::FromCellPage(cells);
    EXPECT_EQ(option, CWTableCellContentOption(5, 30, 40, 7));
    ApplyCellPage(cells, BodyOf(2, 1));
    EXPECT_EQ(Cell(2, 1)->GetContentOption(), option);
    ASSERT_NE(*Cell(2, 1)->GetBackgroundPtr(), nullptr);
    EXPECT_EQ((*Cell(2, 1)->GetBackgroundPtr())->kind, 12);
    EXPECT_EQ(*Cell(2, 0)->GetBackgroundPtr(), nullptr);
    EXPECT_EQ(Cell(2, 0)->GetContentOption(), CWTableCellContentOption(0, 20, 20, 0));

    // The whole table, and no background chosen: the backgrounds stay.
    cells.m_wholeTable = 1;
    cells.m_nKind = -1;
    ApplyCellPage(cells, BodyOf(2, 1));
    EXPECT_EQ(Cell(0, 0)->GetContentOption(), option);
    EXPECT_EQ(*Cell(0, 0)->GetBackgroundPtr(), nullptr);
    EXPECT_EQ((*Cell(2, 1)->GetBackgroundPtr())->kind, 12);
}

TEST_F(TableSettings, ACellOfManyLinesIsLaidOutAgain)
{
    CWTablePropertiesSheet sheet(input);
    CWTableCellsOption& cells = *sheet.m_cells;
    CTextBody* text = BodyOf(0, 0);
    EXPECT_EQ(ApplyCellPage(cells, text), 0); // a single line
    text->InsertText(0, u"one\rtwo\rthree", nullptr, FALSE);
    doc->LayoutAllBodies();
    ASSERT_GE(text->lines.GetCount() - 1, 3);
    cells.m_margins[0] = 50;
    EXPECT_EQ(ApplyCellPage(cells, text), 1);
}

TEST(CellMargins, DefaultMarginsAreStoredLeftTopRightBottom)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CWTableCellContentOption(0, 20, 20, 0).Save(ar);
    }
    file.SeekToBegin();
    BYTE bytes[16] = {};
    ASSERT_EQ(file.Read(bytes, 16), 16u);
    const BYTE expected[16] = {20, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, expected, 16), 0);
}
