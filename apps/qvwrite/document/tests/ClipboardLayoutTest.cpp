// The clipboard document lays its text out without fitting tables to its pages: a copied table
// stays whole until it is pasted where it is shown.
#include "apps/qvwrite/document/ClipboardDocument.h"
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/tests/LayoutTestFont.h"

#include <vector>

namespace {

class ClipboardLayout : public qvwtest::LayoutTest {
protected:
    void TearDown() override
    {
        // Goes before the base teardown: the second layout registers doc itself as the clipboard
        // document, and a registration left in place would carry over into the next test.
        SetClipboardDocumentForTesting(nullptr);
        LayoutTest::TearDown();
    }
    // A table of 30 rows of 10 mm on pages whose text area holds 200 mm: the parts it gets.
    std::vector<GFieldTable*> LayOutTallTable()
    {
        auto* table = new CTable;
        for (int r = 0; r < 30; ++r) {
            auto* row = new TableRow(table, 100);
            // An exact height keeps the sum independent of the font: 30 rows of 100 units make
            // 3000, against 2000 on a page.
            row->m_nRule = TableRow::Exact;
            row->m_nMinHeight = 100;
            table->m_rows.push_back(row);
            auto* cell = new CTableItemCell(row, 400);
            row->AddItem(cell);
            auto* content = new CWTableCellContent(body, cell, 400, 100);
            content->GetBody()->InsertText(0, u"cell", nullptr, FALSE);
            cell->SetContent(content);
        }
        GFieldTable::AppendTo(body, table);
        // The field made by AppendTo keeps the table from here on; this drops the reference the
        // table was created with.
        table->Release();
        body->InsertText(body->GetTextLength() - 3, u"\rafter", nullptr, FALSE);
        PageFormat& f = doc->GetSection(0).Effective();
        f.BottomEdge() = f.TopMargin() + 2000;
        // Frames that exist already carry a height limit of their own, so the new limit goes to
        // them as well as to the page format, before the reformat.
        for (CFrame* frame = body->firstFrame; frame; frame = frame->next)
            frame->maxHeight = 2000;
        body->ReformatAll();
        std::vector<GFieldTable*> parts;
        for (int i = 0; i < body->fields.GetCount(); ++i)
            if (body->fields[i]->m_nKind == GField::Table)
                parts.push_back(static_cast<GFieldTable*>(body->fields[i]));
        return parts;
    }
};

} // namespace

TEST_F(ClipboardLayout, TablesAreFittedToPagesOnlyOutsideTheClipboardDocument)
{
    EXPECT_EQ(LayOutTallTable().size(), 2u);
    doc->OnCloseDocument();
    doc = new CWDocument;
    doc->recordUndo = 0;
    body = doc->GetMainBody();
    // Has to come before the layout, which is where a table is split or left whole. The 3000 units
    // then stay in one part that starts at row 0 and has no next part.
    SetClipboardDocumentForTesting(doc);
    const std::vector<GFieldTable*> parts = LayOutTallTable();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0]->m_nFirstRow, 0);
    EXPECT_EQ(parts[0]->m_pNextPart, nullptr);
}
