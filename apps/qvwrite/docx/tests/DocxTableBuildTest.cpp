#include "apps/qvwrite/docx/tests/DocxFixture.h"

#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/CellBackground.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/Frame.h"

#include <array>

using namespace docxtest;

namespace {

std::string Cell(const std::string& text, const std::string& tcPr = "")
{
    return "<w:tc>" + (tcPr.empty() ? "" : "<w:tcPr>" + tcPr + "</w:tcPr>") + "<w:p><w:r><w:t>" + text +
           "</w:t></w:r></w:p></w:tc>";
}

std::string Grid(std::initializer_list<int> widths)
{
    std::string g = "<w:tblGrid>";
    for (int w : widths)
        g += "<w:gridCol w:w=\"" + std::to_string(w) + "\"/>";
    return g + "</w:tblGrid>";
}

class TableBuild : public Import {
protected:
    // Imports a body and keeps the last table built (with a reference of its own).
    CTable* Build(const std::string& body)
    {
        doc.reset(new CWDocument);
        DocxImporter importer(doc.get(), WritePackage(dir / "t.docx", PackageParts{body, {}, {}}).u16string());
        EXPECT_EQ(importer.Import(), DocxImporter::Imported);
        CTable* t = importer.LastBuiltTableForTesting();
        if (t)
            t->AddRef();
        table = t;
        return t;
    }
    void TearDown() override
    {
        if (table)
            table->Release();
        doc.reset();
        Import::TearDown();
    }
    static CTableItemCell* CellAt(CTable* t, int row, int item) { return t->GetRow(row)->m_items[size_t(item)]->GetCell(); }
    static std::u16string CellText(CTableItemCell* c) { return c->GetContent()->GetBody()->GetText(); }

    Doc doc;
    CTable* table = nullptr;
};

} // namespace

TEST_F(TableBuild, RowsCellsMergesAndText)
{
    CTable* t = Build("<w:tbl>" + Grid({1500, 1500}) + "<w:tr>" + Cell("a", "<w:vMerge w:val=\"restart\"/>") +
                      Cell("b") + "</w:tr><w:tr>" + Cell("", "<w:vMerge/>") + Cell("d") + "</w:tr>" +
                      "<w:tr><w:trPr><w:trHeight w:val=\"567\" w:hRule=\"exact\"/></w:trPr></w:tr></w:tbl>" +
                      "<w:p><w:r><w:t>after</w:t></w:r></w:p>");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->GetRowCount(), 3);
    std::vector<const char*> faults;
    EXPECT_TRUE(t->CheckGrid(&faults)) << (faults.empty() ? "" : faults[0]);
    // The continuing cell is a reference to the one that began the merge.
    TableRow* second = t->GetRow(1);
    ASSERT_EQ(second->m_items.size(), 2u);
    EXPECT_EQ(second->m_items[0]->m_nKind, CTableItem::Reference);
    EXPECT_EQ(second->m_items[0]->GetCell(), CellAt(t, 0, 0));
    EXPECT_EQ(CellAt(t, 0, 0)->GetRowSpan(), 2);
    // Each cell's content is its own body; the last paragraph mark merged away.
    EXPECT_EQ(CellText(CellAt(t, 0, 0)), u"a\r\f");
    EXPECT_EQ(CellText(CellAt(t, 1, 1)), u"d\r\f");
    // A row without cells still gets one; an exact 567-twip row is 100 high and stays so.
    TableRow* third = t->GetRow(2);
    ASSERT_EQ(third->m_items.size(), 1u);
    EXPECT_EQ(third->m_nRule, TableRow::Exact);
    EXPECT_EQ(third->m_nHeight, 100);
    EXPECT_EQ(third->m_nMinHeight, 100);
    EXPECT_EQ(t->GetRow(0)->m_nRule, TableRow::Auto);
    // The table is one object in a paragraph of its own; the cells keep their text.
    EXPECT_EQ(MainText(doc.get()), u"\x01\rafter\r\f");
    CTextBody* main = doc->GetMainBody();
    ASSERT_EQ(main->fields.GetCount(), 1);
    ASSERT_EQ(main->fields[0]->m_nKind, GField::Table);
    EXPECT_EQ(static_cast<GFieldTable*>(main->fields[0])->m_pTable, t);
    EXPECT_EQ(std::u16string(main->fields[0]->GetText(0)), u"a\tb\rd\r");
}

// A row height keeps its rule; one without a rule is a least height, as Word and LibreOffice lay
// it out: such rows (1340 twips is 236) were as high as their text alone.
TEST_F(TableBuild, RowHeightsWithoutARuleAreLeastHeights)
{
    struct Case {
        const char* trHeight;
        TableRow::Rule rule;
        INT least;
    } cases[] = {
        {"<w:trHeight w:val=\"1340\"/>", TableRow::AtLeast, 236},
        {"<w:trHeight w:val=\"1340\" w:hRule=\"atLeast\"/>", TableRow::AtLeast, 236},
        {"<w:trHeight w:val=\"567\" w:hRule=\"exact\"/>", TableRow::Exact, 100},
        {"<w:trHeight w:val=\"1340\" w:hRule=\"auto\"/>", TableRow::Auto, 236},
    };
    for (const Case& c : cases) {
        CTable* t = Build("<w:tbl>" + Grid({1500}) + "<w:tr><w:trPr>" + c.trHeight + "</w:trPr>" + Cell("a") +
                          "</w:tr></w:tbl><w:p/>");
        ASSERT_NE(t, nullptr) << c.trHeight;
        const TableRow* row = t->GetRow(0);
        EXPECT_EQ(row->m_nRule, c.rule) << c.trHeight;
        EXPECT_EQ(row->m_nMinHeight, c.least) << c.trHeight;
        if (c.rule != TableRow::Auto) {
            EXPECT_GE(row->m_nHeight, c.least) << c.trHeight;
        }
        t->Release();
        table = nullptr;
    }
}

TEST_F(TableBuild, Widths)
{
    struct Case {
        const char* name;
        std::string grid;
        std::string cells;
        std::vector<int> widths; // 0.1 mm
    };
    const Case cases[] = {
        // 1500 twips each: the running sums are rounded (265, 529), not each width.
        {"two auto cells share what is left", Grid({1500, 1500}),
         Cell("x", "<w:tcW w:w=\"0\" w:type=\"auto\"/>") + Cell("y", "<w:tcW w:w=\"0\" w:type=\"auto\"/>"), {265, 264}},
        {"dxa and pct against the grid; auto takes the rest", Grid({2000, 2000, 2000}),
         Cell("x", "<w:tcW w:w=\"1000\" w:type=\"dxa\"/>") + Cell("y", "<w:tcW w:w=\"2500\" w:type=\"pct\"/>") +
             Cell("z", "<w:tcW w:w=\"0\" w:type=\"auto\"/>"),
         {176, 530, 352}},
        // Without tcW a cell takes its grid columns (a span takes both); an auto cell then shares
        // what they leave.
        {"cells without tcW take their grid columns", Grid({1000, 2000, 3000}),
         Cell("x", "") + Cell("y", "<w:gridSpan w:val=\"2\"/>"), {176, 882}},
        {"an auto cell after one without tcW", Grid({1000, 2000}),
         Cell("x", "") + Cell("y", "<w:tcW w:w=\"0\" w:type=\"auto\"/>"), {176, 353}},
        // A table of fixed layout is as wide as its grid, whatever widths its cells ask.
        {"fixed layout keeps the grid's widths", "<w:tblPr><w:tblLayout w:type=\"fixed\"/></w:tblPr>" + Grid({1500, 3000}),
         Cell("x", "<w:tcW w:w=\"2000\" w:type=\"dxa\"/>") + Cell("y", "<w:tcW w:w=\"4000\" w:type=\"dxa\"/>"),
         {265, 529}},
        {"autofit layout takes the cells' widths", "<w:tblPr><w:tblLayout w:type=\"autofit\"/></w:tblPr>" + Grid({1500, 3000}),
         Cell("x", "<w:tcW w:w=\"2000\" w:type=\"dxa\"/>") + Cell("y", "<w:tcW w:w=\"4000\" w:type=\"dxa\"/>"),
         {353, 705}},
        // Cells that together pass the text area's right edge beside the table's indent (2000
        // twips on a text width of 9026), where the grid fits, take the grid: Word laid them out
        // so and saved that as the grid.
        {"autofit cells wider than the room take a narrower grid",
         "<w:tblPr><w:tblInd w:w=\"2000\" w:type=\"dxa\"/></w:tblPr>" + Grid({3000, 3000}),
         Cell("x", "<w:tcW w:w=\"4000\" w:type=\"dxa\"/>") + Cell("y", "<w:tcW w:w=\"4000\" w:type=\"dxa\"/>"),
         {529, 529}},
        // Shares of the table adding up to more than the whole, past the room, take the grid;
        // shares within the room stand.
        {"shares of the table past the room take the grid", Grid({3000, 5000}),
         Cell("x", "<w:tcW w:w=\"2500\" w:type=\"pct\"/>") + Cell("y", "<w:tcW w:w=\"3500\" w:type=\"pct\"/>"),
         {529, 882}},
        {"shares of the table within the room stand", Grid({2000, 4000}),
         Cell("x", "<w:tcW w:w=\"1250\" w:type=\"pct\"/>") + Cell("y", "<w:tcW w:w=\"3750\" w:type=\"pct\"/>"),
         {265, 793}},
        // Cells preferring equal widths in a grid of the same total that widened one column
        // (for a word that cannot break) take the grid; with one cell of no width of its own
        // the preferences stand.
        {"autofit cells sharing the grid's total otherwise take the grid", Grid({1641, 3008, 1642}),
         Cell("x", "<w:tcW w:w=\"2097\" w:type=\"dxa\"/>") + Cell("y", "<w:tcW w:w=\"2097\" w:type=\"dxa\"/>") +
             Cell("z", "<w:tcW w:w=\"2097\" w:type=\"dxa\"/>"),
         {289, 531, 290}},
        {"a cell without a width keeps the others' preferences", Grid({1641, 3008, 1642}),
         Cell("x", "<w:tcW w:w=\"2000\" w:type=\"dxa\"/>") + Cell("y", "") +
             Cell("z", "<w:tcW w:w=\"1283\" w:type=\"dxa\"/>"),
         {353, 530, 227}},
        // A table as wide as a share of the text width (9026 twips) whose grid is narrower lays
        // out at its share, its columns scaled, the cells' own lengths with them; a share
        // narrower than the grid keeps the grid.
        {"the whole text width scales a narrower grid", "<w:tblPr><w:tblW w:w=\"5000\" w:type=\"pct\"/></w:tblPr>" +
             Grid({1000, 3000}),
         Cell("x", "<w:tcW w:w=\"1000\" w:type=\"dxa\"/>") + Cell("y", "<w:tcW w:w=\"3000\" w:type=\"dxa\"/>"),
         {398, 1194}},
        {"half the text width scales a narrower grid", "<w:tblPr><w:tblW w:w=\"2500\" w:type=\"pct\"/></w:tblPr>" +
             Grid({1000, 1000}),
         Cell("x", "") + Cell("y", "<w:tcW w:w=\"2500\" w:type=\"pct\"/>"), {398, 398}},
        // A share written with a percent sign is that percentage.
        {"a share in percent scales a narrower grid", "<w:tblPr><w:tblW w:w=\"50%\" w:type=\"pct\"/></w:tblPr>" +
             Grid({1000, 1000}),
         Cell("x", "<w:tcW w:w=\"50%\" w:type=\"pct\"/>") + Cell("y", ""), {398, 398}},
        {"a share narrower than the grid keeps the grid", "<w:tblPr><w:tblW w:w=\"1000\" w:type=\"pct\"/></w:tblPr>" +
             Grid({3000, 3000}),
         Cell("x", "") + Cell("y", ""), {529, 529}},
        {"wide tables do not wrap", Grid({30000, 30000}),
         Cell("x", "<w:tcW w:w=\"30000\" w:type=\"dxa\"/>") + Cell("y", "<w:tcW w:w=\"30000\" w:type=\"dxa\"/>"),
         {5292, 5291}},
    };
    for (const Case& c : cases) {
        CTable* t = Build("<w:tbl>" + c.grid + "<w:tr>" + c.cells + "</w:tr></w:tbl>");
        ASSERT_NE(t, nullptr) << c.name;
        std::vector<int> widths;
        for (CTableItem* item : t->GetRow(0)->m_items)
            widths.push_back(item->GetWidth());
        EXPECT_EQ(widths, c.widths) << c.name;
        if (table)
            table->Release();
        table = nullptr;
    }
    // Without a grid the page's text width stands in: a 50 % cell is half of it.
    CTable* t = Build("<w:tbl><w:tr>" + Cell("x", "<w:tcW w:w=\"2500\" w:type=\"pct\"/>") + "</w:tr></w:tbl>");
    ASSERT_NE(t, nullptr);
    const int page = doc->GetSection(0).Effective().PrintableWidth();
    EXPECT_NEAR(CellAt(t, 0, 0)->GetWidth(), page / 2, 1);
}

TEST_F(TableBuild, BordersMarginsAndShading)
{
    // insideH only, over three rows: between the rows, never outside; the other sides cleared.
    const std::string insideH =
        "<w:tblPr><w:tblBorders><w:insideH w:val=\"single\" w:sz=\"12\" w:color=\"FF0000\"/></w:tblBorders></w:tblPr>";
    CTable* t = Build("<w:tbl>" + insideH + Grid({2000}) + "<w:tr>" + Cell("1") + "</w:tr><w:tr>" + Cell("2") +
                      "</w:tr><w:tr>" + Cell("3") + "</w:tr></w:tbl>");
    ASSERT_NE(t, nullptr);
    auto width = [&](int row, int slot) { return CellAt(t, row, 0)->GetBorderLinePtr(slot)->width; };
    // Slots: 0 left, 1 right, 2 top, 3 bottom; 12 eighths of a point give 5.
    const int expected[3][4] = {{0, 0, 0, 5}, {0, 0, 5, 5}, {0, 0, 5, 0}};
    for (int r = 0; r < 3; ++r)
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(width(r, s), expected[r][s]) << "row " << r << " slot " << s;
    EXPECT_EQ(CellAt(t, 1, 0)->GetBorderLinePtr(2)->colour, RGB(255, 0, 0));
    EXPECT_EQ(CellAt(t, 1, 0)->GetBorderLinePtr(2)->side, 1);
    // A side nothing gives is hidden (a visible line of width 0 draws as a hairline); a thin
    // single line stays visible.
    for (int r = 0; r < 3; ++r)
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(CellAt(t, r, 0)->GetBorderLinePtr(s)->visible, expected[r][s] != 0 ? 1 : 0)
                << "row " << r << " slot " << s;
    table->Release();
    table = nullptr;
    t = Build("<w:tbl><w:tblPr><w:tblBorders><w:top w:val=\"single\" w:sz=\"4\"/></w:tblBorders></w:tblPr>" +
              Grid({2000}) + "<w:tr>" + Cell("1") + "</w:tr></w:tbl>");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(CellAt(t, 0, 0)->GetBorderLinePtr(2)->visible, 1);
    EXPECT_EQ(CellAt(t, 0, 0)->GetBorderLinePtr(2)->width, 0);
    EXPECT_EQ(CellAt(t, 0, 0)->GetBorderLinePtr(3)->visible, 0);
    table->Release();
    table = nullptr;

    // The cell's own sides win; margins in twips; a clear shading is the fill.
    t = Build("<w:tbl>" + insideH + Grid({2000}) + "<w:tr>" +
              Cell("x", "<w:tcBorders><w:left w:val=\"double\" w:sz=\"4\" w:color=\"0000FF\"/><w:top w:val=\"dotted\" "
                        "w:sz=\"8\"/></w:tcBorders><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"00FF00\"/>"
                        "<w:tcMar><w:top w:w=\"567\" w:type=\"dxa\"/><w:left w:w=\"10\" w:type=\"pct\"/></w:tcMar>") +
              "</w:tr></w:tbl>");
    ASSERT_NE(t, nullptr);
    CTableItemCell* c = CellAt(t, 0, 0);
    EXPECT_EQ(c->GetBorderLinePtr(0)->type, 5);
    EXPECT_EQ(c->GetBorderLinePtr(0)->colour, RGB(0, 0, 255));
    EXPECT_GT(c->GetBorderLinePtr(0)->width, 0);
    EXPECT_EQ(c->GetBorderLinePtr(2)->type, 1);
    EXPECT_EQ(c->GetContentOption().top, 100 - DocxTableBuilder::OwnVerticalSpace);
    EXPECT_EQ(c->GetContentOption().left, 0 - DocxTableBuilder::OwnLeftSpace);
    CWTableCellBackground* back = *c->GetBackgroundPtr();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetForeColor(), RGB(0, 255, 0));
}

// A cell keeps each side's line as the file gives it, also beside a double one: the first cell of
// a table framed in double lines kept its single inner line and no bottom line (the sides were
// made to agree: a double line on the right, a hidden double one below).
TEST_F(TableBuild, EachSideKeepsItsOwnLineBesideADoubleOne)
{
    const std::string borders = "<w:tblPr><w:tblBorders><w:top w:val=\"double\" w:sz=\"6\"/>"
                                "<w:left w:val=\"double\" w:sz=\"6\"/><w:right w:val=\"double\" w:sz=\"6\"/>"
                                "<w:insideV w:val=\"single\" w:sz=\"12\" w:color=\"FF0000\"/></w:tblBorders></w:tblPr>";
    CTable* t = Build("<w:tbl>" + borders + Grid({2000, 2000}) + "<w:tr>" + Cell("a") + Cell("b") + "</w:tr></w:tbl>");
    ASSERT_NE(t, nullptr);
    // Per item, slots left, right, top, bottom: line type, visible, width (0.1 mm) and colour.
    struct Side {
        int type, visible, width;
        COLORREF colour;
    };
    const TableBorderLine* doubleLine = CellAt(t, 0, 0)->GetBorderLinePtr(0);
    ASSERT_EQ(doubleLine->type, 5);
    const Side dbl{5, 1, doubleLine->width, 0}, single{0, 1, 5, RGB(255, 0, 0)};
    const Side expected[2][4] = {{dbl, single, dbl, {0, 0, 0, 0}}, {single, dbl, dbl, {0, 0, 0, 0}}};
    for (int i = 0; i < 2; ++i)
        for (int s = 0; s < 4; ++s) {
            const TableBorderLine* line = CellAt(t, 0, i)->GetBorderLinePtr(s);
            const Side& want = expected[i][s];
            EXPECT_EQ(line->type, want.type) << "item " << i << " slot " << s;
            EXPECT_EQ(line->visible, want.visible) << "item " << i << " slot " << s;
            if (want.visible) {
                EXPECT_EQ(line->width, want.width) << "item " << i << " slot " << s;
                EXPECT_EQ(line->colour, want.colour) << "item " << i << " slot " << s;
            }
        }
}

// The grid columns a row leaves out before its first cell (gridBefore) stand empty: a cell
// without text or lines of their width holds the place, and the row's cells stand in their own
// columns (they stood from the table's left edge). Without a grid there, wBefore gives the width.
TEST_F(TableBuild, ColumnsLeftOutBeforeARowStandEmpty)
{
    struct Case {
        const char* name;
        std::string trPr;
        std::vector<int> widths; // 0.1 mm, the items of the second row
    } cases[] = {
        {"none", "", {353}},
        {"one column", "<w:gridBefore w:val=\"1\"/>", {176, 353}},
        {"two columns", "<w:gridBefore w:val=\"2\"/>", {529, 353}},
        {"without a grid, by wBefore", "<w:gridBefore w:val=\"1\"/><w:wBefore w:w=\"567\" w:type=\"dxa\"/>", {100, 353}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool noGrid = std::string(c.name).find("without a grid") != std::string::npos;
        const std::string borders = "<w:tblPr><w:tblBorders><w:insideV w:val=\"single\" w:sz=\"12\"/>"
                                    "<w:left w:val=\"single\" w:sz=\"12\"/></w:tblBorders></w:tblPr>";
        CTable* t = Build("<w:tbl>" + borders + (noGrid ? std::string() : Grid({1000, 2000, 2000})) + "<w:tr>" +
                          Cell("a") + Cell("b") + Cell("c") + "</w:tr><w:tr>" +
                          (c.trPr.empty() ? "" : "<w:trPr>" + c.trPr + "</w:trPr>") +
                          Cell("d", "<w:tcW w:w=\"2000\" w:type=\"dxa\"/>") + "</w:tr></w:tbl>");
        ASSERT_NE(t, nullptr);
        const auto& items = t->GetRow(1)->m_items;
        ASSERT_EQ(items.size(), c.widths.size());
        std::vector<int> widths;
        for (CTableItem* item : items)
            widths.push_back(item->GetCell()->GetWidth());
        EXPECT_EQ(widths, c.widths);
        CTableItemCell* last = items.back()->GetCell();
        EXPECT_EQ(CellText(last), u"d\r\f");
        if (items.size() > 1) {
            CTableItemCell* gap = items.front()->GetCell();
            EXPECT_EQ(gap->GetContent(), nullptr);
            for (int slot = 0; slot < 4; ++slot)
                EXPECT_EQ(gap->GetBorderLinePtr(slot)->visible, 0) << "slot " << slot;
            // The cell after it draws its own left line.
            EXPECT_EQ(last->GetBorderLinePtr(0)->visible, 1);
        }
        t->Release();
        table = nullptr;
    }
}

// A row's table-property exceptions (tblPrEx) give its cells the table borders they name, side
// by side over the table's; the rows around keep the table's. They were read and then ignored:
// a form's rows without inner lines printed every line of the table.
TEST_F(TableBuild, RowExceptionsReplaceTheTablesBordersOfTheirRow)
{
    const std::string borders = "<w:tblPr><w:tblBorders><w:top w:val=\"single\" w:sz=\"12\"/>"
                                "<w:left w:val=\"single\" w:sz=\"12\"/><w:right w:val=\"single\" w:sz=\"12\"/>"
                                "<w:insideH w:val=\"single\" w:sz=\"12\"/><w:insideV w:val=\"single\" w:sz=\"12\"/>"
                                "</w:tblBorders></w:tblPr>";
    const std::string except = "<w:tblPrEx><w:tblBorders><w:bottom w:val=\"double\" w:sz=\"6\"/>"
                               "<w:insideH w:val=\"none\" w:sz=\"0\"/><w:insideV w:val=\"none\" w:sz=\"0\"/>"
                               "</w:tblBorders></w:tblPrEx>";
    const std::string row = Cell("a") + Cell("b") + "</w:tr>";
    CTable* t = Build("<w:tbl>" + borders + Grid({2000, 2000}) + "<w:tr>" + row + "<w:tr>" + except + row + "<w:tr>" +
                      row + "</w:tbl>");
    ASSERT_NE(t, nullptr);
    // Per row and item, slots left, right, top, bottom: 1 a visible line, 0 none.
    const int expected[3][2][4] = {{{1, 1, 1, 1}, {1, 1, 1, 1}},
                                   {{1, 0, 0, 0}, {0, 1, 0, 0}},
                                   {{1, 1, 1, 0}, {1, 1, 1, 0}}};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 2; ++i)
            for (int s = 0; s < 4; ++s)
                EXPECT_EQ(CellAt(t, r, i)->GetBorderLinePtr(s)->visible, expected[r][i][s])
                    << "row " << r << " item " << i << " slot " << s;
}

TEST(DocxTableBorder, LineTypesAndWidths)
{
    const docx::ThemeColorMap theme{};
    struct Case {
        std::int32_t style;
        std::uint64_t sz;
        int type;
        int width;
    };
    const Case cases[] = {
        {1, 4, 0, 0},   // half a point: 14 / 8 = 1, which thin types drop to 0
        {1, 24, 0, 10}, // three points
        {4, 8, 1, 3},   // dotted
        {5, 8, 2, 3},   // dashed
        {22, 8, 13, 0}, // threeDEmboss
        {23, 8, 12, 0}, // threeDEngrave
        {18, 8, 0, 3},  // wave draws plain
        {0, 8, 0, 0},   // none
        {-1, 8, 0, 0},  // nil
    };
    for (const Case& c : cases) {
        DocxBorderLine line{c.style, c.sz, 0, std::nullopt};
        TableBorderLine out = DocxTableBuilder::ConvertBorder(&line, 3, theme);
        EXPECT_EQ(out.type, c.type) << c.style;
        if (c.type < 5) {
            EXPECT_EQ(out.width, c.width) << c.style;
        }
        EXPECT_EQ(out.side, 3);
    }
    EXPECT_EQ(DocxTableBuilder::LineTypeOf(3), 5);
    EXPECT_EQ(DocxTableBuilder::LineTypeOf(8), 16);
    EXPECT_EQ(DocxTableBuilder::LineTypeOf(17), 18);
}

TEST_F(TableBuild, NestedTablesStandInTheirCellsAndFloatingOnesInFrames)
{
    const std::string inner = "<w:tbl>" + Grid({1000}) + "<w:tr>" + Cell("in1") + "</w:tr><w:tr>" + Cell("in2") +
                              "</w:tr></w:tbl>";
    CTable* t = Build("<w:tbl>" + Grid({3000}) + "<w:tr><w:tc><w:p><w:r><w:t>outer</w:t></w:r></w:p>" + inner +
                      "<w:p/></w:tc></w:tr></w:tbl>" +
                      "<w:tbl><w:tblPr><w:tblpPr w:leftFromText=\"180\" w:topFromText=\"0\" w:vertAnchor=\"page\" "
                      "w:horzAnchor=\"page\" w:tblpXSpec=\"right\" w:tblpY=\"2880\"/></w:tblPr>" +
                      Grid({1440, 1440}) + "<w:tr>" + Cell("fl1") + Cell("fl2") + "</w:tr></w:tbl>" +
                      "<w:p><w:r><w:t>after</w:t></w:r></w:p>");
    ASSERT_NE(t, nullptr);
    // The outer table is an object of the text; the nested table is an object of its cell's
    // text, in a paragraph of its own between the cell's paragraphs.
    EXPECT_EQ(MainText(doc.get()), u"\x01\rafter\r\f");
    CTextBody* main = doc->GetMainBody();
    ASSERT_NE(main->GetTableFieldAt(0), nullptr);
    CTable* outer = static_cast<GFieldTable*>(main->GetTableFieldAt(0))->m_pTable;
    CTextBody* cell = CellAt(outer, 0, 0)->GetContent()->GetBody();
    EXPECT_EQ(cell->GetText(), u"outer\r\x01\r\r\f");
    ASSERT_NE(cell->GetTableFieldAt(6), nullptr);
    CTable* nested = static_cast<GFieldTable*>(cell->GetTableFieldAt(6))->m_pTable;
    EXPECT_EQ(nested->GetRowCount(), 2);
    EXPECT_EQ(CellText(CellAt(nested, 1, 0)), u"in2\r\f");
    EXPECT_EQ(CellAt(nested, 0, 0)->GetWidth(), 176);
    // Only the floating table stands in a frame.
    ASSERT_EQ(main->anchoredFrames.GetCount(), 1);
    auto frameTable = [](CFrame* frame) -> CTable* {
        GField* f = frame->contentBody->GetTableFieldAt(0);
        return f ? static_cast<GFieldTable*>(f)->m_pTable : nullptr;
    };
    // The floating table: right-aligned on the page, two inches down, its height following its
    // content. Its distances from the text (180 twips across, none but the frame's least 0.4 mm
    // down) stand outside it: the frame is as much wider, its edge that much above the table's
    // top.
    CFrame* floating = main->anchoredFrames[0];
    EXPECT_EQ(floating->contentBody->GetText(), u"\x01\r\r\f");
    EXPECT_EQ(frameTable(floating), t);
    const PageFormat& page = doc->GetSection(0).Effective();
    EXPECT_EQ(floating->hAnchor, 1);
    EXPECT_EQ(floating->hPadding, 32);
    EXPECT_EQ(floating->width, 508 + 2 * 32);
    EXPECT_EQ(floating->x, page.w[2] - 508 - 2 * 32);
    EXPECT_EQ(floating->y, 508 - 4);
    EXPECT_EQ(floating->heightMode, 0);
    // The last table read is the floating one, built from its own cells.
    EXPECT_EQ(CellText(CellAt(t, 0, 1)), u"fl2\r\f");
}

// A plain table stands so that its first cell's text lines up with tblInd (the margin when none
// is given), as Word and LibreOffice place it: its paragraph's indent is tblInd less the cell's
// left inset (its margin, 1 mm, its left line), in the older compatibility modes python-docx and
// LibreOffice write. A centred table keeps its paragraph's place.
// Cell margins: the table's (its own tblCellMar or its style's) for every cell, each side the
// cell's tcMar gives replacing the table's; start and end stand for left and right.
TEST_F(TableBuild, TableAndCellMarginsReachEveryCell)
{
    const std::string tableMargins = "<w:tblCellMar><w:top w:w=\"57\" w:type=\"dxa\"/><w:left w:w=\"108\" "
                                     "w:type=\"dxa\"/><w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"216\" "
                                     "w:type=\"dxa\"/></w:tblCellMar>";
    const std::string style =
        Wrap("styles", "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:name w:val=\"Grid\"/><w:tblPr>" +
                           tableMargins + "</w:tblPr></w:style>");
    const std::string defaultStyle =
        Wrap("styles", "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"><w:name "
                       "w:val=\"Normal Table\"/><w:tblPr>" + tableMargins + "</w:tblPr></w:style>");
    struct Case {
        const char* name;
        std::string tblPr, tcPr;
        std::map<std::string, std::string> related;
        std::array<INT, 4> first, second; // top, left, right, bottom (0.1 mm) of the two cells
    };
    const Case cases[] = {
        {"none", "", "", {}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"the table's", tableMargins, "", {}, {10, 19, 38, 0}, {10, 19, 38, 0}},
        {"the cell's over the table's", tableMargins,
         "<w:tcMar><w:left w:w=\"0\" w:type=\"dxa\"/><w:bottom w:w=\"567\" w:type=\"dxa\"/></w:tcMar>",
         {}, {10, 0, 38, 100}, {10, 19, 38, 0}},
        {"start and end", "<w:tblCellMar><w:start w:w=\"567\" w:type=\"dxa\"/><w:end w:w=\"284\" "
                          "w:type=\"dxa\"/></w:tblCellMar>",
         "<w:tcMar><w:left w:w=\"108\" w:type=\"dxa\"/></w:tcMar>", {}, {0, 19, 50, 0}, {0, 100, 50, 0}},
        {"the table style's", "<w:tblStyle w:val=\"Grid\"/>", "", {{"styles", style}}, {10, 19, 38, 0},
         {10, 19, 38, 0}},
        {"the table style's, named in other letter case", "<w:tblStyle w:val=\"grid\"/>", "", {{"styles", style}},
         {10, 19, 38, 0}, {10, 19, 38, 0}},
        {"the default table style's", "", "", {{"styles", defaultStyle}}, {10, 19, 38, 0}, {10, 19, 38, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = "<w:tbl><w:tblPr>" + c.tblPr + "</w:tblPr>" + Grid({2000, 2000}) + "<w:tr>" +
                                 Cell("a", c.tcPr) + Cell("b") + "</w:tr></w:tbl>";
        doc.reset(new CWDocument);
        DocxImporter importer(doc.get(), WritePackage(dir / "m.docx", PackageParts{body, c.related, {}}).u16string());
        ASSERT_EQ(importer.Import(), DocxImporter::Imported);
        CTable* t = importer.LastBuiltTableForTesting();
        ASSERT_NE(t, nullptr);
        for (int i = 0; i < 2; ++i) {
            const CWTableCellContentOption m = CellAt(t, 0, i)->GetContentOption();
            const std::array<INT, 4>& want = i == 0 ? c.first : c.second;
            // The cell's own space around its text comes off its margins.
            const INT own = DocxTableBuilder::OwnVerticalSpace;
            EXPECT_EQ((std::array<INT, 4>{m.top + own, m.left + DocxTableBuilder::OwnLeftSpace,
                                          m.right + DocxTableBuilder::OwnRightSpace, m.bottom + own}),
                      want)
                << "cell " << i;
        }
    }
}

TEST_F(TableBuild, TablesLineTheirCellTextUpWithTheirIndent)
{
    const std::string lines = "<w:tblBorders><w:left w:val=\"single\" w:sz=\"8\"/><w:top w:val=\"single\" "
                              "w:sz=\"8\"/></w:tblBorders>";
    struct Case {
        const char* name;
        std::string tblPr;
        std::string tcPr;
        int indent; // 0.1 mm
    };
    const Case cases[] = {
        {"plain", "", "", 0},
        {"1 pt line", lines, "", -3},
        {"tblInd 720", "<w:tblInd w:w=\"720\" w:type=\"dxa\"/>" + lines, "", 127 - 3},
        {"negative tblInd", "<w:tblInd w:w=\"-288\" w:type=\"dxa\"/>", "", -50},
        {"tblInd in percent", "<w:tblInd w:w=\"720\" w:type=\"pct\"/>", "", 0},
        {"cell margin", "", "<w:tcMar><w:left w:w=\"216\" w:type=\"dxa\"/></w:tcMar>", -38},
        {"table margin", "<w:tblCellMar><w:left w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar>", "", -19},
        // The edge stands off by the table's margin; the first cell's own keeps to its cell.
        {"cell margin over the table's", "<w:tblCellMar><w:left w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar>",
         "<w:tcMar><w:left w:w=\"1440\" w:type=\"dxa\"/></w:tcMar>", -19},
        {"start over the table's", "<w:tblCellMar><w:start w:w=\"0\" w:type=\"dxa\"/></w:tblCellMar>",
         "<w:tcMar><w:start w:w=\"216\" w:type=\"dxa\"/></w:tcMar>", 0},
        {"left aligned", "<w:jc w:val=\"left\"/>", "", 0},
        {"centred", "<w:jc w:val=\"center\"/>", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = "<w:p><w:pPr><w:ind w:left=\"720\"/></w:pPr><w:r><w:t>Before</w:t></w:r></w:p>";
        ASSERT_NE(Build(before + "<w:tbl><w:tblPr>" + c.tblPr + "</w:tblPr>" + Grid({2000, 2000}) + "<w:tr>" +
                        Cell("a", c.tcPr) + Cell("b") + "</w:tr></w:tbl><w:p><w:r><w:t>After</w:t></w:r></w:p>"),
                  nullptr);
        CTextBody* main = doc->GetMainBody();
        GField* placed = main->GetTableFieldAt(7);
        ASSERT_NE(placed, nullptr);
        const GParaStyle& f = main->GetParaFormatAt(placed->GetPos());
        EXPECT_EQ(f.m_nLeftIndent.value, c.indent);
        EXPECT_EQ(f.m_nFirstIndent.value, c.indent);
        EXPECT_EQ(main->GetParaFormatAt(placed->GetPos() + 2).m_nLeftIndent.value, 0);
        table->Release();
        table = nullptr;
    }
    // From Word 2013's compatibility mode on, the table's edge stands at tblInd.
    const std::string settings =
        Wrap("settings", "<w:compat><w:compatSetting w:name=\"compatibilityMode\" "
                         "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat>");
    Doc newer = OpenParts({"<w:tbl><w:tblPr><w:tblInd w:w=\"720\" w:type=\"dxa\"/>" + lines + "</w:tblPr>" +
                               Grid({2000}) + "<w:tr>" + Cell("a") + "</w:tr></w:tbl>",
                           {{"settings", settings}},
                           {}});
    ASSERT_TRUE(newer);
    EXPECT_EQ(newer->GetMainBody()->GetParaFormatAt(0).m_nLeftIndent.value, 127);
    // A table in a cell stands at its indent whatever the mode, its left line inside the cell
    // (Word and LibreOffice); the outer table still lines its text up with its indent, which
    // the inner table does not take.
    const std::string margins = "<w:tblCellMar><w:left w:w=\"360\" w:type=\"dxa\"/></w:tblCellMar>";
    CTable* outer = Build("<w:tbl><w:tblPr><w:tblInd w:w=\"720\" w:type=\"dxa\"/>" + margins + "</w:tblPr>" +
                          Grid({4000}) + "<w:tr><w:tc><w:p><w:r><w:t>outer</w:t></w:r></w:p><w:tbl><w:tblPr>" + margins +
                          lines + "</w:tblPr>" + Grid({2000}) + "<w:tr>" + Cell("in") +
                          "</w:tr></w:tbl><w:p/></w:tc></w:tr></w:tbl>");
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(doc->GetMainBody()->GetParaFormatAt(0).m_nLeftIndent.value, 127 - 64);
    CTextBody* cell = CellAt(outer, 0, 0)->GetContent()->GetBody();
    ASSERT_NE(cell->GetTableFieldAt(6), nullptr);
    EXPECT_EQ(cell->GetParaFormatAt(6).m_nLeftIndent.value, 0);
    EXPECT_EQ(cell->GetParaFormatAt(6).m_nFirstIndent.value, 0);
}
