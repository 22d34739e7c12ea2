// A table row taller than a page is split where the page ends: the rest of its cells' text
// continues in a new row on the next page.
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/tests/LayoutTestFont.h"

#include <string>
#include <vector>

namespace {

constexpr int Room = 2000;

class TallRow : public qvwtest::LayoutTest {
protected:
    // n paragraphs "p0", "p1", ... in the test font (100 a line).
    static std::u16string Paragraphs(int n)
    {
        std::u16string s;
        for (int i = 0; i < n; ++i) {
            if (i)
                s += u'\r';
            const std::string digits = "p" + std::to_string(i);
            s += std::u16string(digits.begin(), digits.end());
        }
        return s;
    }
    static void SetCellText(CTableItemCell* cell, const std::u16string& s)
    {
        CTextBody* b = cell->GetContent()->GetBody();
        b->InsertText(0, s, nullptr, FALSE);
        const int end = b->GetTextLength() - 1;
        b->SetFontFace(0, end, qvwtest::TestFace);
        b->SetFontSize(0, end, 100);
    }
    static std::u16string TextOf(CTableItem* item)
    {
        CTextBody* b = static_cast<CTableItemCell*>(item)->GetContent()->GetBody();
        return b->GetTextRange(0, b->GetTextLength() - 3);
    }
    // One row of cells with these texts, on pages whose text area holds Room; merged: a second
    // row below into which the first cell goes on, beside a cell of its own.
    CTable* LayOut(const std::vector<std::u16string>& texts, int rule = TableRow::Auto, bool merged = false)
    {
        Put(u"before");
        table = new CTable;
        auto* row = new TableRow(table, 100);
        table->m_rows.push_back(row);
        for (const std::u16string& s : texts) {
            auto* cell = new CTableItemCell(row, 400);
            row->AddItem(cell);
            cell->SetContent(new CWTableCellContent(body, cell, 400, 100));
            SetCellText(cell, s);
        }
        if (rule != TableRow::Auto) {
            row->m_nRule = rule;
            row->m_nMinHeight = row->m_nHeight = 2500;
        }
        if (merged) {
            auto* below = new TableRow(table, 100);
            table->m_rows.push_back(below);
            below->AddItem(new CTableItemRef(below, row->m_items[0]->GetCell()));
            auto* cell = new CTableItemCell(below, 400);
            below->AddItem(cell);
            cell->SetContent(new CWTableCellContent(body, cell, 400, 100));
            SetCellText(cell, u"lower");
        }
        body->InsertText(body->GetTextLength() - 3, u"\r", nullptr, FALSE);
        GFieldTable::AppendTo(body, table);
        table->Release();
        body->InsertText(body->GetTextLength() - 3, u"\rafter", nullptr, FALSE);
        PageFormat& f = doc->GetSection(0).Effective();
        f.BottomEdge() = f.TopMargin() + Room;
        body->firstFrame->maxHeight = Room;
        body->ReformatAll();
        return table;
    }
    std::vector<GFieldTable*> Parts() const
    {
        std::vector<GFieldTable*> parts;
        for (int i = 0; i < body->fields.GetCount(); ++i)
            if (body->fields[i]->m_nKind == GField::Table)
                parts.push_back(static_cast<GFieldTable*>(body->fields[i]));
        return parts;
    }
    CTable* table = nullptr;
};

} // namespace

TEST_F(TallRow, ARowTallerThanThePageContinuesOnTheNext)
{
    const std::u16string tall = Paragraphs(30);
    LayOut({tall, u"short"});
    const std::vector<GFieldTable*> parts = Parts();
    ASSERT_EQ(parts.size(), 2u);
    ASSERT_EQ(table->GetRowCount(), 2);
    std::vector<const char*> faults;
    EXPECT_TRUE(table->CheckGrid(&faults)) << (faults.empty() ? "" : faults[0]);
    // The first part shows the kept half on the table's page, the second the rest on the next.
    EXPECT_EQ(parts[0]->m_nFirstRow, 0);
    EXPECT_EQ(parts[0]->m_nLastRow, 0);
    EXPECT_EQ(parts[1]->m_nFirstRow, 1);
    EXPECT_EQ(parts[0]->m_pNextPart, parts[1]);
    EXPECT_LE(parts[0]->GetShownHeight(), Room);
    EXPECT_LE(parts[1]->GetShownHeight(), Room);
    const int first = body->FindFrameIndexAt(parts[0]->m_nPos);
    EXPECT_EQ(body->FindFrameIndexAt(parts[1]->m_nPos), first + 1);
    EXPECT_GE(body->GetChainFrameCount(), first + 2);
    // No text is lost or doubled, and the continued cell begins with its text.
    const std::u16string upper = TextOf(table->GetRow(0)->m_items[0]);
    const std::u16string lower = TextOf(table->GetRow(1)->m_items[0]);
    EXPECT_FALSE(upper.empty());
    ASSERT_FALSE(lower.empty());
    EXPECT_NE(lower[0], u'\r');
    EXPECT_EQ(upper + u"\r" + lower, tall);
    // The short cell keeps its text above; its continuation is empty.
    EXPECT_EQ(TextOf(table->GetRow(0)->m_items[1]), u"short");
    EXPECT_EQ(TextOf(table->GetRow(1)->m_items[1]), u"");
}

TEST_F(TallRow, AVeryTallRowContinuesOverSeveralPages)
{
    const std::u16string tall = Paragraphs(70);
    LayOut({tall});
    const std::vector<GFieldTable*> parts = Parts();
    ASSERT_GE(parts.size(), 4u);
    std::u16string joined;
    for (int r = 0; r < table->GetRowCount(); ++r)
        joined += (r ? u"\r" : u"") + TextOf(table->GetRow(r)->m_items[0]);
    EXPECT_EQ(joined, tall);
    for (size_t k = 0; k < parts.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_LE(parts[k]->GetShownHeight(), Room);
        if (k) {
            EXPECT_EQ(body->FindFrameIndexAt(parts[k]->m_nPos), body->FindFrameIndexAt(parts[k - 1]->m_nPos) + 1);
        }
    }
    EXPECT_TRUE(table->CheckGrid());
}

TEST_F(TallRow, RowsThatFitOrHaveASetHeightStayWhole)
{
    struct Case {
        const char* name;
        int paragraphs;
        int rule;
    } cases[] = {
        {"fits", 10, TableRow::Auto},
        {"exact", 30, TableRow::Exact},
        {"at least", 30, TableRow::AtLeast},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        body->Reset();
        LayOut({Paragraphs(c.paragraphs)}, c.rule);
        EXPECT_EQ(table->GetRowCount(), 1);
        EXPECT_EQ(TextOf(table->GetRow(0)->m_items[0]), Paragraphs(c.paragraphs));
    }
}

// A row that cannot be cut in two rows taller than the page (its height set, or its first cell
// merged down over the row below) breaks where each page ends instead: part by part its tall
// cell shows the next stretch of its text, all of it once over the parts. Kept whole, its lines
// past the page's foot were lost.
TEST_F(TallRow, RowsThatCannotBeCutInTwoBreakWhereEachPageEnds)
{
    struct Case {
        const char* name;
        int rule;
        bool merged;
    } cases[] = {
        {"exact", TableRow::Exact, false},
        {"at least", TableRow::AtLeast, false},
        {"merged", TableRow::Auto, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        body->Reset();
        const std::u16string tall = Paragraphs(c.merged ? 50 : 30);
        LayOut({tall, u"short"}, c.rule, c.merged);
        ASSERT_TRUE(table->CheckGrid());
        const std::vector<GFieldTable*> parts = Parts();
        ASSERT_GE(parts.size(), 2u);
        CTableItemCell* cell = table->GetRow(0)->m_items[0]->GetCell();
        const CTextBody* text = cell->GetContent()->GetBody();
        const LineRecord& last = text->lines[text->lines.GetCount() - 2];
        const int end = last.top - text->lines[0].top + last.height;
        // Where each part shows the cell's text from: 0, then on down, never back.
        int from = 0;
        for (size_t k = 0; k < parts.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_LE(parts[k]->GetShownHeight(), Room);
            if (k == 0)
                continue;
            const TableRow* first = table->GetRow(parts[k]->m_nFirstRow);
            int here = -1;
            for (size_t i = 0; i < first->m_items.size() && i < parts[k]->m_firstRowFrom.size(); ++i)
                if (first->m_items[i]->GetCell() == cell)
                    here = parts[k]->m_firstRowFrom[i];
            if (here < 0)
                break; // the cell ended in the part before
            EXPECT_GT(here, from);
            from = here;
        }
        EXPECT_GT(from, 0);
        EXPECT_LT(from, end);
        EXPECT_EQ(TextOf(table->GetRow(0)->m_items[0]), tall);
    }
}
