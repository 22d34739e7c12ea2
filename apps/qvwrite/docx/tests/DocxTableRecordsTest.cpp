/*
 * Checks that the readers for table, grid, row, cell and style markup turn WordprocessingML into
 * plain record structs, and that the merge functions layer such records correctly. Reading tests
 * parse a literal fragment into an object tree, look up a node by type id, pass it to a docx::Read
 * function and compare the record with fixed numbers. The merge tests build or reuse records and
 * overlay one on another. An object tree belongs to the scope that created it, so node pointers
 * are used only while that scope exists, whereas the records are also used after it is destroyed.
 */
#include "apps/qvwrite/docx/DocxTableRecords.h"

#include "ooxml/oxscopes/Scopes.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include "oxcomplex/wml_ct.h"

#include "ooxml_type_ids.h"

#include <gtest/gtest.h>

namespace {

// A table element read from its XML text in a scope of its own.
class TableXml {
public:
    // Wraps the fragment in a w:tbl element that binds the w prefix, so tests can write inner
    // markup without declaring the namespace. The root object is created first and the parser
    // fills it in. The outcome is kept in loaded because a gtest ASSERT cannot be used in a
    // constructor; each parsing test that relies on it can assert it afterwards.
    explicit TableXml(const std::string& inner)
    {
        const std::string xml = "<w:tbl xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" + inner +
                                "</w:tbl>";
        xmlbind::Stream in(std::vector<std::uint8_t>(xml.begin(), xml.end()));
        xmlbind::impl::IOCONTEXT ctx;
        root = io->ct_scope()->create_object(msox::ids::wml::CT_Tbl);
        loaded = xmlbind::sax::load_element_here(io, &ctx, in, root);
    }
    // Destroys the scope that created root. Nodes obtained from Find come from that scope and
    // should not be used after this object goes away.
    ~TableXml() { io->destroy(); }
    // The first child object of the given type id, searched through single children and lists.
    xmlbind::impl::A_CT_base* Find(std::uint32_t type) const { return Find(root, type); }

    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    xmlbind::impl::A_CT_base* root = nullptr;
    bool loaded = false;

private:
    // Depth-first search that tests the node itself before its children, so an outer element is
    // found before a nested one of the same type. Only the first match comes back; later siblings
    // of that type have to be reached another way. Null is accepted and gives null, which lets
    // absent single children be passed in unchecked.
    static xmlbind::impl::A_CT_base* Find(xmlbind::impl::A_CT_base* e, std::uint32_t type)
    {
        using namespace xmlbind::impl;
        if (!e)
            return nullptr;
        if (e->type_id() == type)
            return e;
        // A descriptor lists only its own particles, so the walk follows the base chain to reach
        // inherited children as well. Particles of a kind other than the three handled below are
        // passed over.
        for (const ct_desc* d = e->descriptor(); d; d = d->base)
            for (std::uint16_t i = 0; i < d->particle_count; ++i) {
                const particle_desc& p = d->particles[i];
                A_CT_base* found = nullptr;
                if (p.kind == particle_kind::single)
                    found = Find(e->child(p.offset), type);
                else if (p.kind == particle_kind::choice_list)
                    for (std::uint32_t k = 0; k < e->clist_count(p.offset) && !found; ++k)
                        found = Find(e->clist_at(p.offset, k), type);
                else if (p.kind == particle_kind::list)
                    for (std::uint32_t k = 0; k < e->list_count(p.offset) && !found; ++k)
                        found = Find(e->list_at(p.offset, k), type);
                if (found)
                    return found;
            }
        return nullptr;
    }
};

} // namespace

TEST(DocxTableRecords, TableProperties)
{
    // The fragment mixes valid values, an unknown jc value, a negative offset, a grid column
    // without a width and three rows, so one parse covers both normal and edge input.
    TableXml t("<w:tblPr><w:tblStyle w:val=\"Grid\"/><w:tblpPr w:leftFromText=\"180\" w:vertAnchor=\"page\" "
               "w:horzAnchor=\"margin\" w:tblpXSpec=\"center\" w:tblpY=\"-20\"/><w:tblOverlap w:val=\"never\"/>"
               "<w:tblW w:w=\"5000\" w:type=\"pct\"/><w:jc w:val=\"bogus\"/><w:tblInd w:w=\"30000\" w:type=\"dxa\"/>"
               "<w:tblBorders><w:insideH w:val=\"single\" w:sz=\"4\"/></w:tblBorders><w:tblLayout w:type=\"fixed\"/>"
               "<w:tblCellMar><w:left w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar>"
               "<w:tblLook w:val=\"04A0\" w:firstRow=\"1\" w:noVBand=\"1\"/></w:tblPr>"
               "<w:tblGrid><w:gridCol w:w=\"1500\"/><w:gridCol/></w:tblGrid>"
               "<w:tr><w:tc><w:p/></w:tc></w:tr><w:tr><w:tc><w:p/></w:tc></w:tr><w:tr><w:tc><w:p/></w:tc></w:tr>");
    ASSERT_TRUE(t.loaded);
    DocxTableProps p;
    docx::ReadTableProps(t.Find(msox::ids::wml::CT_TblPr), p);
    EXPECT_EQ(p.tblStyle, u"Grid");
    ASSERT_TRUE(p.tblpPr);
    EXPECT_EQ(p.tblpPr->leftFromText, 180);
    EXPECT_EQ(p.tblpPr->vertAnchor, 2);
    EXPECT_EQ(p.tblpPr->horzAnchor, 1);
    EXPECT_EQ(p.tblpPr->tblpXSpec, 1);
    EXPECT_EQ(p.tblpPr->tblpY, -20);
    EXPECT_EQ(p.tblOverlap, 0);
    ASSERT_TRUE(p.tblW);
    EXPECT_EQ(p.tblW->type, 1);
    // Widths are stored multiplied by 100000 whatever their type: 5000 gives 500000000 here, and
    // the 108 of the left cell margin gives 10800000 below.
    EXPECT_EQ(p.tblW->w, 500000000);
    // 30000 twips scaled does not fit 32 bits; the record keeps it whole.
    EXPECT_EQ(p.tblInd->w, 3000000000LL);
    EXPECT_EQ(p.tblInd->type, 2);
    EXPECT_EQ(p.jc, 2); // an unknown value
    EXPECT_EQ(p.tblLayout, 0);
    ASSERT_TRUE(p.tblBorders && p.tblBorders->insideH);
    // Only insideH was written, so the sides that were not given stay unset instead of getting a
    // default line.
    EXPECT_FALSE(p.tblBorders->top);
    EXPECT_EQ(p.tblBorders->insideH->style, 1);
    EXPECT_EQ(p.tblCellMar->left->w, 10800000);
    EXPECT_EQ(p.tblLook->firstRow, 1);
    EXPECT_EQ(p.tblLook->noVBand, 1);
    // The val attribute is parsed as hexadecimal, while firstRow and noVBand come from their own
    // attributes.
    EXPECT_EQ(p.tblLook->val, 0x04A0u);
    DocxTableGrid grid;
    docx::ReadTableGrid(t.Find(msox::ids::wml::CT_TblGrid), grid);
    // The size is asserted because the next lines index into the vector. A gridCol without w still
    // takes a slot, so later columns keep their index. Grid widths are stored as written, 1500 and
    // not 150000000.
    ASSERT_EQ(grid.columns.size(), 2u);
    EXPECT_EQ(grid.columns[0], 1500);
    EXPECT_FALSE(grid.columns[1]);
    // The index is zero-based: three rows give 2, and a table with no rows gives -1.
    EXPECT_EQ(docx::LastRowIndex(t.root), 2);
    TableXml empty("<w:tblPr/>");
    EXPECT_EQ(docx::LastRowIndex(empty.root), -1);
}

TEST(DocxTableRecords, RowAndCellProperties)
{
    TableXml t("<w:tr><w:tblPrEx><w:jc w:val=\"right\"/><w:tblLayout w:type=\"autofit\"/></w:tblPrEx>"
               "<w:trPr><w:gridBefore w:val=\"1\"/><w:gridAfter w:val=\"2\"/><w:trHeight w:val=\"400\" w:hRule=\"exact\"/>"
               "<w:tblHeader/><w:jc w:val=\"center\"/><w:ins w:id=\"4\" w:author=\"A\" w:date=\"\"/>"
               "<w:trPrChange w:id=\"5\" w:author=\"B\"><w:trPr><w:cantSplit/></w:trPr></w:trPrChange></w:trPr>"
               "<w:tc><w:tcPr><w:tcW w:w=\"1500\" w:type=\"dxa\"/><w:gridSpan w:val=\"2\"/><w:vMerge w:val=\"restart\"/>"
               "<w:tcBorders><w:tl2br w:val=\"dotted\"/></w:tcBorders><w:shd w:val=\"pct25\" w:color=\"auto\" w:fill=\"FF0000\"/>"
               "<w:textDirection w:val=\"btLr\"/><w:vAlign w:val=\"bottom\"/><w:headers><w:header w:val=\"h1\"/><w:header w:val=\"h2\"/></w:headers></w:tcPr><w:p/></w:tc>"
               "<w:tc><w:tcPr><w:vMerge/><w:hMerge w:val=\"continue\"/></w:tcPr><w:p/></w:tc></w:tr>");
    ASSERT_TRUE(t.loaded);
    DocxTableExceptions ex;
    docx::ReadTableExceptions(t.Find(msox::ids::wml::CT_TblPrEx), ex);
    // Table and row justification share one numbering in these records: right is 3 here, center is
    // 0 for the row below, and the unknown value in the previous test became 2.
    EXPECT_EQ(ex.jc, 3);
    EXPECT_EQ(ex.tblLayout, 1);
    DocxRowProps row;
    docx::ReadRowProps(t.Find(msox::ids::wml::CT_TrPr), row);
    EXPECT_EQ(row.gridBefore, 1);
    EXPECT_EQ(row.gridAfter, 2);
    ASSERT_TRUE(row.trHeight);
    EXPECT_EQ(row.trHeight->val, 400);
    EXPECT_EQ(row.trHeight->hRule, 1);
    EXPECT_EQ(row.tblHeader, true);
    EXPECT_EQ(row.jc, 0);
    ASSERT_TRUE(row.ins);
    EXPECT_EQ(row.ins->author, u"A");
    // An empty date attribute counts as no date, although the attribute is present.
    EXPECT_FALSE(row.ins->date);
    EXPECT_EQ(row.ins->id, 4);
    // The tracked change carries the earlier row properties in a record of their own. cantSplit
    // appears only inside trPrChange, so it must show up in former and must not leak into the
    // current row.
    ASSERT_TRUE(row.change && row.change->former);
    EXPECT_EQ(row.change->author, u"B");
    EXPECT_EQ(row.change->former->cantSplit, true);
    EXPECT_FALSE(row.cantSplit);

    // The first cell's properties, then the second's.
    std::vector<xmlbind::impl::A_CT_base*> cells;
    // Find would return the first cell's properties every time, so the second cell is reached by
    // going through the row's entries. Entries for which tc_at gives null are skipped.
    auto* tr = t.Find(msox::ids::wml::CT_Row);
    ASSERT_TRUE(tr);
    auto* r = tr->as<msox::ooxml::wml::_2006::main::C_CT_Row>();
    for (std::uint32_t i = 0; i < r->count(); ++i)
        if (auto* tc = r->tc_at(i))
            cells.push_back(tc->get_tcPr());
    ASSERT_EQ(cells.size(), 2u);
    DocxCellProps a, b;
    docx::ReadCellProps(cells[0], a);
    docx::ReadCellProps(cells[1], b);
    EXPECT_EQ(a.tcW->w, 150000000);
    EXPECT_EQ(a.gridSpan, 2);
    // restart reads as 1. In the second cell a vMerge without a value reads as 0, the same number
    // that an explicit continue gives for hMerge.
    EXPECT_EQ(a.vMerge, 1);
    EXPECT_EQ(a.tcBorders->tl2br->style, 4);
    EXPECT_EQ(a.shd->pattern, 20u);
    EXPECT_EQ(a.vAlign, 3);
    EXPECT_EQ(a.textDirection, 6);
    EXPECT_FALSE(b.textDirection);
    EXPECT_EQ(a.headers, (std::vector<std::u16string>{u"h1", u"h2"}));
    EXPECT_EQ(b.vMerge, 0);
    EXPECT_EQ(b.hMerge, 0);
}

TEST(DocxTableRecords, StyleOverrides)
{
    const std::string xml =
        "<w:style xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" w:type=\"table\" w:styleId=\"T\">"
        "<w:tblStylePr w:type=\"firstRow\"><w:rPr><w:b/></w:rPr><w:tcPr><w:shd w:val=\"clear\" w:fill=\"00FF00\"/></w:tcPr></w:tblStylePr>"
        "<w:tblStylePr><w:rPr><w:i/></w:rPr></w:tblStylePr>"
        "<w:tblStylePr w:type=\"band1Horz\"><w:pPr><w:jc w:val=\"center\"/></w:pPr></w:tblStylePr></w:style>";
    // The root here is a style and not a table, so the scope, stream and parse are set up by hand
    // instead of through TableXml.
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    xmlbind::Stream in(std::vector<std::uint8_t>(xml.begin(), xml.end()));
    xmlbind::impl::IOCONTEXT ctx;
    auto* style = io->ct_scope()->create_object(msox::ids::wml::CT_Style);
    ASSERT_TRUE(xmlbind::sax::load_element_here(io, &ctx, in, style));
    const std::vector<DocxTableStyleOverride> o = docx::ReadTableStyleOverrides(style);
    ASSERT_EQ(o.size(), 3u);
    EXPECT_EQ(o[0].type, 2);
    EXPECT_TRUE(o[0].rPr && o[0].rPr->b);
    EXPECT_EQ(o[0].tcPr->shd->pattern, 1u);
    // An override without a type keeps its place in the list as type 0, but its run properties are
    // not taken over, even though the markup has w:i.
    EXPECT_EQ(o[1].type, 0);
    EXPECT_FALSE(o[1].rPr);
    EXPECT_EQ(o[2].type, 8);
    // Paragraph justification has a numbering separate from the table one: center is 3 here but 0
    // in a row's jc.
    EXPECT_EQ(o[2].pPr->jc, 3u);
    io->destroy();
}

TEST(DocxTableRecords, ConditionalFormatsInTheirOrder)
{
    // band1Horz is written before firstRow on purpose. Applying the overrides in list order would
    // leave firstRow on top with FF0000 and 000000, so the colours checked below show that the
    // order comes from the function and not from the style.
    const std::string xml =
        "<w:style xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" w:type=\"table\" w:styleId=\"T\">"
        "<w:tblStylePr w:type=\"band1Horz\"><w:rPr><w:i/><w:color w:val=\"00FF00\"/></w:rPr>"
        "<w:tcPr><w:shd w:val=\"clear\" w:fill=\"DDDDDD\"/></w:tcPr></w:tblStylePr>"
        "<w:tblStylePr w:type=\"firstRow\"><w:rPr><w:b/><w:color w:val=\"FF0000\"/></w:rPr>"
        "<w:tcPr><w:shd w:val=\"clear\" w:fill=\"000000\"/><w:vAlign w:val=\"center\"/></w:tcPr></w:tblStylePr>"
        "<w:tblStylePr w:type=\"firstRow\"><w:rPr><w:strike/></w:rPr></w:tblStylePr></w:style>";
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    xmlbind::Stream in(std::vector<std::uint8_t>(xml.begin(), xml.end()));
    xmlbind::impl::IOCONTEXT ctx;
    auto* style = io->ct_scope()->create_object(msox::ids::wml::CT_Style);
    ASSERT_TRUE(xmlbind::sax::load_element_here(io, &ctx, in, style));
    const std::vector<DocxTableStyleOverride> o = docx::ReadTableStyleOverrides(style);
    // The overrides are used after this point, so they must own their data and hold no pointers
    // into the scope.
    io->destroy();

    // A cell of the first row and the first horizontal band: firstRow first, band1Horz over it.
    TableXml cnf("<w:tr><w:tc><w:tcPr><w:cnfStyle w:val=\"101000000101\"/></w:tcPr><w:p/></w:tc>"
                 "<w:tc><w:tcPr><w:cnfStyle w:firstRow=\"1\" w:oddHBand=\"1\"/></w:tcPr><w:p/></w:tc></w:tr>");
    DocxCellProps cell;
    docx::ReadCellProps(cnf.Find(msox::ids::wml::CT_TcPr), cell);
    ASSERT_TRUE(cell.cnfStyle);
    // Counting from 0 at the left, "101000000101" has ones at positions 0, 2, 9 and 11: first row,
    // first column, and the NW and SW corners. Positions 8 and 10 are zero, so both last-column
    // corners are off.
    EXPECT_TRUE(cell.cnfStyle->Is(DocxCnfStyle::FirstRow));
    EXPECT_TRUE(cell.cnfStyle->Is(DocxCnfStyle::FirstColumn));
    // The corners stand in the order NE, NW, SE, SW.
    EXPECT_TRUE(cell.cnfStyle->Is(DocxCnfStyle::FirstRowFirstColumn));
    EXPECT_FALSE(cell.cnfStyle->Is(DocxCnfStyle::FirstRowLastColumn));
    EXPECT_TRUE(cell.cnfStyle->Is(DocxCnfStyle::LastRowFirstColumn));
    EXPECT_FALSE(cell.cnfStyle->Is(DocxCnfStyle::LastRowLastColumn));
    auto* row = cnf.Find(msox::ids::wml::CT_Row)->as<msox::ooxml::wml::_2006::main::C_CT_Row>();
    DocxCellProps second;
    // The second cell gives its flags as separate attributes instead of a digit string. Its
    // oddHBand flag is what selects the band1Horz override.
    docx::ReadCellProps(row->tc_at(1)->get_tcPr(), second);
    ASSERT_TRUE(second.cnfStyle);
    const DocxCnfStyle flags = *second.cnfStyle;
    DocxTableFormatSet set;
    ApplyConditionalFormats(o, flags, set);
    // Bold and vAlign come from firstRow and survive because the band does not set them; italic,
    // text colour and fill come from the band, which wins where both have a value.
    EXPECT_TRUE(set.rPr.b);
    EXPECT_TRUE(set.rPr.i);
    EXPECT_FALSE(set.rPr.strike); // only the first entry of a type
    EXPECT_EQ(set.rPr.color->rgb, 0x00FF00u);
    EXPECT_EQ(set.tcPr.shd->fill->rgb, 0xDDDDDDu);
    EXPECT_EQ(set.tcPr.vAlign, 1);

    // Merging lists: firstRow merges, lastRow is appended.
    std::vector<DocxTableStyleOverride> target(1);
    target[0].type = 2;
    target[0].rPr.emplace().i = DocxOnOff{};
    std::vector<DocxTableStyleOverride> source(2);
    source[0].type = 2;
    source[0].rPr.emplace().b = DocxOnOff{};
    source[1].type = 3;
    // Entries are matched by type. Type 2 exists on both sides, so its italic and bold are
    // combined in one entry; type 3 has no partner and is added, giving two entries and not three.
    MergeStyleOverrides(target, source);
    ASSERT_EQ(target.size(), 2u);
    EXPECT_TRUE(target[0].rPr->b && target[0].rPr->i);
    EXPECT_EQ(target[1].type, 3);
}

TEST(DocxTableRecords, MergesOverlayOnlyWhatIsGiven)
{
    DocxCellProps full;
    full.vAlign = 3;
    full.gridSpan = 2;
    full.tcBorders.emplace().top = DocxBorderLine{1, 4, 0, std::nullopt};
    full.tcBorders->tl2br = DocxBorderLine{4, 4, 0, std::nullopt};
    full.textDirection = 6;
    DocxCellProps only;
    only.vAlign = 1;
    // The second argument is laid over the first: vAlign goes from 3 to 1, while gridSpan and
    // textDirection, unset in the overlay, keep their values.
    MergeCellProps(full, only);
    EXPECT_EQ(full.vAlign, 1);
    EXPECT_EQ(full.gridSpan, 2);
    EXPECT_EQ(full.textDirection, 6);
    DocxCellProps turned;
    turned.textDirection = 4;
    MergeCellProps(full, turned);
    EXPECT_EQ(full.textDirection, 4);
    DocxCellProps diagonal;
    diagonal.tcBorders.emplace().tl2br = DocxBorderLine{5, 8, 0, std::nullopt};
    // Borders merge side by side. The overlay has only tl2br, so that line changes from style 4 to
    // 5 and top keeps style 1; replacing the whole border record would lose top.
    MergeCellProps(full, diagonal);
    EXPECT_EQ(full.tcBorders->top->style, 1);
    EXPECT_EQ(full.tcBorders->tl2br->style, 5);

    DocxTableProps table;
    table.jc = 3;
    table.tblW = DocxTableWidth{500000000, 1};
    DocxTableProps look;
    look.tblLook.emplace().firstRow = 1;
    MergeTableProps(table, look);
    EXPECT_EQ(table.jc, 3);
    EXPECT_EQ(table.tblLook->firstRow, 1);

    DocxTableBorders outer;
    outer.top = DocxBorderLine{1, 4, 0, std::nullopt};
    outer.bottom = DocxBorderLine{2, 8, 0, std::nullopt};
    DocxCellProps edge;
    edge.tcBorders.emplace().top = DocxBorderLine{5, 4, 0, std::nullopt};
    // Element 0 stands for the top side. With it true, the cell's own top line of style 5 stays
    // instead of the outer style 1, while the bottom, which the cell lacks, takes style 2 from the
    // outer borders.
    const bool keepTop[4] = {true, false, false, false};
    CopyOuterBorderSides(outer, edge, keepTop, false);
    EXPECT_EQ(edge.tcBorders->top->style, 5);
    EXPECT_EQ(edge.tcBorders->bottom->style, 2);
}
