#include "apps/qvwrite/docx/DocxImporter.h"

#include "apps/qvwrite/docx/DocxImporterInternal.h"
#include "apps/qvwrite/docx/DocxCellFields.h"
#include "apps/qvwrite/docx/DocxChart.h"
#include "apps/qvwrite/docx/DocxOle.h"
#include "apps/qvwrite/docx/DocxPackageReader.h"
#include "apps/qvwrite/docx/DocxPropReaders.h"
#include "apps/qvwrite/docx/DocxDrawings.h"
#include "apps/qvwrite/docx/DocxWps.h"
#include "apps/qvwrite/drawing/DocumentDrawings.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/ImpExSite.h"
#include "apps/qvwrite/drawing/PageGroup.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Caption.h"
#include "apps/qvwrite/fields/DateTime.h"
#include "apps/qvwrite/fields/DocTitle.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/fields/HyperlinkCell.h"
#include "apps/qvwrite/fields/FootNote.h"
#include "apps/qvwrite/fields/PageNum.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/fields/Toc.h"
#include "apps/qvwrite/frames/CustomFrameData.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/ColumnBlockFlags.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/LayoutState.h"
#include "apps/qvwrite/text/TextBody.h"
#include "libs/pagefx/background/PageBackground.h"
#include "apps/qvwrite/view/TextRtf.h"
#include "apps/qvwrite/view/WView.h"

#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvo/layout/Iterators.h"
#include "libs/qvo/objects/Group.h"
#include "libs/qvo/core/Anchor.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/Locale.h"
#include "platform/win/Utf.h"
#include "platform/win/WString.h"
#include "shared/dgxio/props/PropsBase.h"
#include "support/xmlbind/DataObject.h"

#include "oxcomplex/ch_ct.h"
#include "oxcomplex/dml_ct.h"
#include "oxcomplex/math_ct.h"
#include "oxcomplex/wd_ct.h"
#include "oxcomplex/wml_ct.h"
#include "ooxml_type_ids.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace wml = msox::ooxml::wml::_2006::main;
namespace dml = msox::ooxml::dml::_2006::main;
namespace wd = msox::ooxml::dml::_2006::wdraw;
namespace omath = msox::ooxml::odoc::_2006::math;
namespace ids = msox::ids::wml;
using xmlbind::impl::A_CT_base;
using docx::importer::ForEachChild;

namespace {

// Whether a footnote reference stands anywhere in an element's text (a text box's own text
// left aside: its references are not imported).
bool RefersToFootnote(A_CT_base* e, int level = 0)
{
    if (level > 64)
        return false;
    bool found = false;
    ForEachChild(e, [&](A_CT_base* child, std::u16string_view local) {
        if (!found && local != u"txbxContent")
            found = local == u"footnoteReference" || RefersToFootnote(child, level + 1);
    });
    return found;
}

} // namespace

int DocxImporter::ImportTable(A_CT_base* e, std::u16string_view)
{
    auto* tbl = e->as<wml::C_CT_Tbl>();
    if (!tbl)
        return -1;
    joinsNext = false; // no paragraph joins across a table
    // A table of the main text that comes before any paragraph opens the first section, as a
    // paragraph would: a section opened after it would break the page below it.
    if (!state.table && state.body == document->GetMainBody())
        if (A_CT_base* sectPr = NextSection())
            ImportSectionHeaders(sectPr);
    // A table in a cell has properties of its own: it takes none of its cell's table, row or
    // cell properties (the outer table's indent moved it, the outer cell's margins and shading
    // reached its cells), only the defaults as a table of the text would.
    if (state.table) {
        const DocxFormatSet& defaults = styles->Defaults();
        state.formats.tblPr = defaults.tblPr;
        state.formats.trPr = defaults.trPr;
        state.formats.tcPr = defaults.tcPr;
        state.formats.overrides = defaults.overrides;
        if (const DocxFormatSet* tables = styles->DefaultStyle(2))
            MergeTableProps(state.formats.tblPr, tables->tblPr);
    }
    auto* tblPr = tbl->get_tblPr();
    if (tblPr)
        if (auto* s = tblPr->get_tblStyle(); s && s->get_val().has() && !s->get_val().value.empty()) {
            ApplyTableStyle(*styles, s->get_val().value, state.formats);
            // A table style's paragraph and run parts lie over the defaults and under the
            // paragraph's own style.
            if (const DocxFormatSet* style = styles->Resolve(s->get_val().value);
                style && styles->TypeOf(s->get_val().value) == 2) {
                auto under = std::make_shared<DocxFormatSet>();
                under->para = styles->Defaults().para;
                under->run = styles->Defaults().run;
                MergeParaProps(under->para, style->para);
                MergeRunProps(under->run, style->run, false);
                state.underParagraphStyles = std::move(under);
            }
        }
    docx::ReadTableProps(tblPr, state.formats.tblPr);
    auto record = std::make_unique<DocxTableImport>();
    docx::ReadTableGrid(tbl->get_tblGrid(), record->grid);
    record->props = state.formats.tblPr;
    ForEachChild(tbl, [&](A_CT_base*, std::u16string_view local) {
        if (local == u"tr")
            ++record->rowCount;
    });
    const bool nested = state.table != nullptr;
    state.table = record.get();
    CTextBody* body = state.body;
    // A nested table stands in its cell's text as a table of that text, so that the cell grows
    // by its rows and the cell's later paragraphs follow below it; a floating one stands in a
    // frame of its own; where no frame can be made the table is placed like a plain one. So is
    // a floating one whose cells refer to footnotes: the pages lay out the notes of the text's
    // references, and those of a frame's text were lost with their note text.
    CFrame* frame = nullptr;
    if (!nested && record->props.tblpPr && !RefersToFootnote(tbl))
        frame = FrameForTable(body, TableWidthTwips(*record, AvailableWidth(body)), &*record->props.tblpPr);
    if (frame)
        body = state.body = frame->contentBody;
    struct RestoreCells {
        bool& slot;
        bool value;
        ~RestoreCells() { slot = value; }
    } restoreCells{cellsInMainText, cellsInMainText};
    cellsInMainText = !frame && body == document->GetMainBody();
    ImportChildren(tbl);
    CTable* table = new CTable;
    DocxTableBuilder(table, *record, themeColours).BuildTable(AvailableWidth(body), !nested && !frame);
    table->m_bRightToLeft = record->props.bidiVisual.value_or(false);
    // A nested or floating table stands in its frame as a table (it goes out again as a floating
    // table), a table among a text box's paragraphs among them (the box goes out as a text box).
    const int at = body->GetTextLength() - 3;
    PlaceTable(body, table);
    lastParagraph = {};
    if (frame) {
        frame->UpdateRect(TRUE);
    } else {
        IndentTable(body, at, *record, table, nested);
        // A centred or right-aligned table (by the table, else by its first row) stands so in
        // its line.
        std::optional<std::int32_t> jc = record->props.jc;
        if (!jc && !record->rows.empty())
            jc = record->rows.front().props.jc;
        if (jc && (*jc == 0 || *jc == 1 || *jc == 3) && at >= 0 && at < body->GetTextLength() - 2) {
            GParaStyle format = body->GetParaFormatAt(at);
            format.m_nAlign = *jc == 0 ? 2 : 3;
            body->SetParaFormat(at, at, format);
        }
    }
    if (table->m_bRightToLeft && !frame && at >= 0 && at < body->GetTextLength()) {
        // A right-to-left table stands from the right edge, as its paragraph does.
        GParaStyle direction(1);
        direction.m_nDirection = 2;
        body->SetParaFormat(at, at, direction);
    }
    if (lastBuiltTable)
        lastBuiltTable->Release();
    lastBuiltTable = table;
    lastTable = std::move(record);
    return 0;
}

std::int64_t DocxImporter::TableWidthTwips(const DocxTableImport& record, int available)
{
    std::int64_t grid = 0;
    for (const auto& column : record.grid.columns)
        if (column)
            grid += std::clamp<std::int64_t>(*column, 0, 31680);
    if (grid > 0)
        return grid;
    if (const auto& w = record.props.tblW; w && w->type == 2)
        return std::clamp<std::int64_t>(w->w / 100000, 0, 31680 * 20);
    return std::int64_t(double(available) * 1440.0 / 254.0 + 0.5);
}

CFrame* DocxImporter::FrameForTable(CTextBody* owner, std::int64_t widthTwips, const DocxFloatingTable* floating)
{
    if (!owner || std::find(document->bodies.begin(), document->bodies.end(), owner) == document->bodies.end())
        return nullptr;
    DocxFrameProps props;
    props.w = std::int32_t(std::clamp<std::int64_t>(widthTwips, 0, 31680 * 20));
    props.h = 2000;
    if (floating) {
        props.x = floating->tblpX;
        props.y = floating->tblpY;
        if (floating->tblpXSpec)
            props.xAlign = std::uint32_t(*floating->tblpXSpec);
        if (floating->tblpYSpec)
            props.yAlign = std::uint32_t(*floating->tblpYSpec);
        props.hSpace = floating->leftFromText;
        props.vSpace = floating->topFromText;
        props.hAnchor = std::uint32_t(std::clamp(floating->horzAnchor, 0, 2));
        props.vAnchor = std::uint32_t(std::clamp(floating->vertAnchor, 0, 2));
        // The distances from the text stand outside the table: the frame, whose text stands its
        // distances (at least 0.4 mm) inside its edges, is as much larger on each side, and a
        // position given as a length is the table's, so the frame's edge stands the distance
        // before it (tables stood in by their distances, past their right margin when aligned
        // right). An aligned frame keeps its edge at the box's, the distance inside it.
        const std::int32_t across = FrameInsetTwips(floating->leftFromText);
        const std::int32_t down = FrameInsetTwips(floating->topFromText);
        props.w = std::int32_t(std::clamp<std::int64_t>(std::int64_t(*props.w) + 2 * std::int64_t(across), 0, 31680 * 20));
        if (!floating->tblpXSpec)
            props.x = std::int32_t(std::clamp<std::int64_t>(std::int64_t(floating->tblpX) - across, -31680 * 20, 31680 * 20));
        if (!floating->tblpYSpec || *floating->tblpYSpec == 0)
            props.y = std::int32_t(std::clamp<std::int64_t>(std::int64_t(floating->tblpY) - down, -31680 * 20, 31680 * 20));
    }
    return CreateFrame(owner, props);
}

std::int32_t DocxImporter::FrameInsetTwips(std::int32_t distance)
{
    // A frame's text stands its padding from its edges, never less than 0.4 mm.
    const INT mm10 = std::max<INT>(docx::TwipsToMm10Int(std::clamp(distance, 0, 31680)), 4);
    return std::int32_t(std::trunc(double(mm10) * 1440.0 / 254.0 + 0.5));
}

int DocxImporter::AvailableWidth(CTextBody* body) const
{
    if (body->firstFrame && body->firstFrame->width > 0)
        return body->firstFrame->width;
    const int section = document->GetSectionCount() ? std::max(0, body->FindSectionAt(End())) : -1;
    return section >= 0 ? document->GetSection(section).Effective().PrintableWidth() : 0;
}

void DocxImporter::PlaceTable(CTextBody* body, CTable* table)
{
    // The table stands in the text as its own object, in a paragraph of its own; the cells'
    // texts stay in the cells' bodies.
    const int at = body->GetTextLength() - 3;
    if (GFieldTable::AppendTo(body, table))
        body->InsertChar(at + 1, 13, FALSE);
}

void DocxImporter::IndentTable(CTextBody* body, int at, const DocxTableImport& record, CTable* table, bool nested)
{
    const DocxTableProps& props = record.props;
    // Word and LibreOffice line a table's cell text up with the text beside it: the table's edge
    // stands left of its indent (tblInd, else the margin) by its first cell's left inset; from
    // Word 2013's mode on, and always for a table in a cell, the edge stands at the indent (a
    // nested table's left line stood out of its cell, cut off there). A centred or
    // right-aligned table keeps the paragraph's place.
    if (props.jc && *props.jc != 2 && *props.jc != 4)
        return;
    int inset = DocxTableBuilder::FirstTextInset(table);
    if (inset < 0 || at < 0 || at >= body->GetTextLength() || body->GetCharAt(at) == 13)
        return;
    // The table's edge stands off by the table's left margin (tblCellMar), not by the first
    // cell's own (tcMar): a first cell with a wider margin of its own keeps it inside the cell,
    // as Word and LibreOffice show it.
    auto leftOf = [](const std::optional<DocxCellMargins>& m) -> const DocxTableWidth* {
        if (!m)
            return nullptr;
        const std::optional<DocxTableWidth>& v = m->left ? m->left : m->start;
        return v && v->type == 2 ? &*v : nullptr;
    };
    if (!record.rows.empty() && !record.rows.front().cells.empty()) {
        const DocxTableWidth* own = leftOf(record.rows.front().cells.front().props.tcMar);
        const DocxTableWidth* shared = leftOf(props.tblCellMar);
        if (own && shared) {
            auto mm10 = [](const DocxTableWidth& w) {
                return docx::TwipsToMm10(std::int32_t(std::clamp<std::int64_t>(w.w / 100000, 0, 31680)));
            };
            inset = std::max(inset - mm10(*own) + mm10(*shared), 0);
        }
    }
    INT indent = 0;
    if (props.tblInd && props.tblInd->type == 2)
        indent = docx::TwipsToMm10(std::int32_t(std::clamp<std::int64_t>(props.tblInd->w / 100000, -31680, 31680)));
    if (compatibilityMode < 15 && !nested)
        indent -= inset;
    GParaStyle format(0);
    format.m_nLeftIndent = {SHORT(std::clamp<INT>(indent, -5588, 5588)), 1};
    format.m_nFirstIndent = format.m_nLeftIndent;
    body->SetParaFormat(at, at, format);
}

void DocxImporter::ApplyConditional(const std::optional<DocxCnfStyle>& flags)
{
    if (!flags || state.formats.overrides.empty())
        return;
    DocxTableFormatSet set{state.formats.para, state.formats.run, state.formats.tblPr, state.formats.trPr,
                           state.formats.tcPr};
    ApplyConditionalFormats(state.formats.overrides, *flags, set);
    state.formats.para = std::move(set.pPr);
    state.formats.run = std::move(set.rPr);
    state.formats.tblPr = std::move(set.tblPr);
    state.formats.trPr = std::move(set.trPr);
    state.formats.tcPr = std::move(set.tcPr);
    // The conditional parts are the table style's too: a paragraph style lies over them.
    if (state.underParagraphStyles) {
        DocxTableFormatSet under{state.underParagraphStyles->para, state.underParagraphStyles->run, {}, {}, {}};
        ApplyConditionalFormats(state.formats.overrides, *flags, under);
        auto layer = std::make_shared<DocxFormatSet>();
        layer->para = std::move(under.pPr);
        layer->run = std::move(under.rPr);
        state.underParagraphStyles = std::move(layer);
    }
}

void DocxImporter::ApplyLookFlags(const DocxCnfStyle& flags)
{
    static constexpr DocxCnfStyle::Flag kRank[] = {
        DocxCnfStyle::OddVBand,           DocxCnfStyle::EvenVBand,          DocxCnfStyle::OddHBand,
        DocxCnfStyle::EvenHBand,          DocxCnfStyle::FirstColumn,        DocxCnfStyle::LastColumn,
        DocxCnfStyle::FirstRow,           DocxCnfStyle::LastRow,            DocxCnfStyle::FirstRowFirstColumn,
        DocxCnfStyle::FirstRowLastColumn, DocxCnfStyle::LastRowFirstColumn, DocxCnfStyle::LastRowLastColumn};
    for (DocxCnfStyle::Flag flag : kRank)
        if (flags.Is(flag)) {
            DocxCnfStyle one;
            one.flags[size_t(flag)] = true;
            ApplyConditional(one);
        }
}

int DocxImporter::ImportTableRow(A_CT_base* e, std::u16string_view)
{
    auto* tr = e->as<wml::C_CT_Row>();
    if (!tr || !state.table)
        return -1;
    DocxRowProps own;
    docx::ReadRowProps(tr->get_trPr(), own);
    // Most files leave the conditional parts of the table's style to its look: a row or cell
    // that names none takes what the look gives its place (the header row's lines and the bands
    // were missing).
    DocxTableImport* table = state.table;
    table->lookRow.reset();
    table->rowCells = 0;
    ForEachChild(tr, [&](A_CT_base*, std::u16string_view local) {
        if (local == u"tc")
            ++table->rowCells;
    });
    if (own.cnfStyle) {
        ApplyConditional(own.cnfStyle);
    } else if (const auto& look = table->props.tblLook) {
        table->lookRow = LookRowFlags(*look, table->rows.size(), table->rowCount);
        ApplyLookFlags(*table->lookRow);
    }
    MergeRowProps(state.formats.trPr, own);
    DocxTableImport::Row row;
    docx::ReadTableExceptions(tr->get_tblPrEx(), row.exceptions);
    row.props = state.formats.trPr;
    state.table->rows.push_back(std::move(row));
    ImportChildren(tr);
    return 0;
}

int DocxImporter::ImportTableCell(A_CT_base* e, std::u16string_view)
{
    auto* tc = e->as<wml::C_CT_Tc>();
    if (!tc || !state.table)
        return -1;
    DocxCellProps own;
    docx::ReadCellProps(tc->get_tcPr(), own);
    if (own.cnfStyle) {
        ApplyConditional(own.cnfStyle);
    } else if (const auto& look = state.table->props.tblLook; look && !state.table->rows.empty()) {
        // The row's parts again after the columns', which rank below them.
        const DocxCnfStyle row = state.table->lookRow.value_or(DocxCnfStyle{});
        ApplyLookFlags(LookCellFlags(*look, row, state.table->rows.back().cells.size(), state.table->rowCells));
    }
    MergeCellProps(state.formats.tcPr, own);
    DocxTableImport::Cell cell;
    cell.id = tc->get_id().has() ? tc->get_id().value : std::u16string();
    cell.props = state.formats.tcPr;
    DocxTableImport* table = state.table;
    // The cell's content goes into a body of its own, which the table's cell takes over.
    cell.content = std::make_unique<CWTableCellContent>(state.body, nullptr, 100, 100);
    state.body = cell.content->GetBody();
    ImportChildren(tc);
    state.body->RemoveTrailingParagraphMark();
    // The cell's last paragraph keeps no automatic spacing after it.
    if (autoSpacedLast.first == state.body &&
        state.body->FindParagraphAt(autoSpacedLast.second) == state.body->FindParagraphAt(state.body->GetTextLength() - 3)) {
        GParaStyle last = state.body->GetParaFormatAt(autoSpacedLast.second);
        last.m_nSpaceAfter = {0, 1};
        state.body->SetParaFormat(autoSpacedLast.second, autoSpacedLast.second, last);
    }
    autoSpacedLast = {};
    if (!table->rows.empty())
        table->rows.back().cells.push_back(std::move(cell));
    return 0;
}
