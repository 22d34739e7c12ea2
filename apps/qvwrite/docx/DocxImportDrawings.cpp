#include "apps/qvwrite/docx/DocxImporter.h"

#include "apps/qvwrite/docx/DocxImporterInternal.h"
#include "apps/qvwrite/docx/DocxCellFields.h"
#include "apps/qvwrite/docx/DocxChart.h"
#include "apps/qvwrite/docx/DocxOle.h"
#include "apps/qvwrite/docx/DocxPackageReader.h"
#include "apps/qvwrite/docx/DocxPropReaders.h"
#include "apps/qvwrite/docx/DocxDrawings.h"
#include "apps/qvwrite/docx/DocxDrawingsInternal.h"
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

// The rich text of words with each paragraph's alignment. The text host gives a paragraph that
// names none its own default (centred), where Word and LibreOffice show a shape's paragraphs
// left unless the file says otherwise. The rich text's paragraphs end in "\par" and a line
// break; its text and faces hold no line break (theirs are written as control words).
std::string RtfWithAlignment(CTextBody& words)
{
    const int end = std::max(0, words.GetTextLength() - 3);
    std::string rtf = TextBodyToRtf(words, 0, end);
    static constexpr const char* kControl[] = {"\\ql", "\\ql", "\\qc", "\\qr", "\\qj"};
    auto control = [&](int pos) {
        const BYTE align = words.GetParaFormatAt(pos).m_nAlign;
        return std::string(kControl[align < std::size(kControl) ? align : 0]);
    };
    // The text starts after the colour table's end.
    constexpr std::string_view kPard = "}\n\\pard ", kPar = "\\par\n";
    size_t at = rtf.find(kPard);
    if (at == std::string::npos)
        return rtf;
    const std::string first = control(0);
    rtf.insert(at + kPard.size() - 1, first);
    at += kPard.size() + first.size();
    int pos = 0;
    while ((at = rtf.find(kPar, at)) != std::string::npos) {
        at += kPar.size();
        while (pos < end && words.text[pos] != 13)
            ++pos;
        if (++pos >= end)
            break;
        const std::string next = "\\pard" + control(pos) + " ";
        rtf.insert(at, next);
        at += next.size();
    }
    return rtf;
}

} // namespace

int DocxImporter::ImportDrawingCharts(A_CT_base* e, std::u16string_view)
{
    if (!e || !e->as<wml::C_CT_Drawing>() || !state.body)
        return 0;
    const std::optional<std::int64_t> key = docx::DrawingStackingKey(e);
    const std::set<qvo::I_entity*> before = DrawingObjects();
    ImportChartsOf(e);
    const int placed = PlaceDrawingElement(e);
    if (key)
        StackNewDrawings(before, *key);
    KeepPlacements(before, e);
    KeepCellParagraphTops();
    return placed;
}

int DocxImporter::ImportDrawingElement(A_CT_base* e, std::u16string_view)
{
    const std::optional<std::int64_t> key = docx::DrawingStackingKey(e);
    const bool drawing = e && e->as<wml::C_CT_Drawing>();
    const std::set<qvo::I_entity*> before = key || drawing ? DrawingObjects() : std::set<qvo::I_entity*>();
    const int placed = PlaceDrawingElement(e);
    if (key)
        StackNewDrawings(before, *key);
    if (drawing)
        KeepPlacements(before, e);
    KeepCellParagraphTops();
    return placed;
}

void DocxImporter::KeepCellParagraphTops()
{
    // A cell's paragraphs get their place on the page only when the table is laid out: until
    // then objects measured from them stand as if the cell were at the top of the page.
    CTextBody* body = state.body;
    if (!body || body->kind != CTextBody::CellBody)
        return;
    for (int i = 0; i < body->drawingAnchors.GetCount(); ++i) {
        CWPlaceHolder* holder = body->drawingAnchors[i];
        FileWrap* kept = holder ? holder->wrap.get() : nullptr;
        if (!kept || holder->mode == CWPlaceHolder::InLine || !holder->anchor)
            continue;
        // As the site placed it: from the paragraph as it stood, across from the margin.
        const int pos = holder->anchor->m_nPos;
        PageFormat& f = document->GetSection(std::max(0, document->FindSectionAt(pos))).Effective();
        const INT fromV = kept->fromV.value_or(1), fromH = kept->fromH.value_or(1);
        if (!kept->placedFromTop && (fromV == 2 || fromV == 3))
            kept->placedFromTop = wdraw::ParagraphTopOnPage(*body, pos).value_or(f.TopMargin());
        // One laid out in its cell is measured from the cell whatever its base says: from the
        // page or its margin it stood at the table's left edge, not in its cell.
        if (!kept->placedFromLeft && (fromH == 2 || fromH == 3 || (fromH == 0 && kept->layoutInCell.value_or(true))))
            kept->placedFromLeft = f.LeftMargin();
        else if (!kept->placedFromLeft && fromH == 1 && kept->layoutInCell.value_or(true))
            kept->placedFromLeft = 0;
    }
}

void DocxImporter::GroupNewDrawings(const std::set<qvo::I_entity*>& before, std::unique_ptr<FileWrap> kept, bool inLine)
{
    const qvo::ctx::c_ctx c = document->context;
    qvo::TPtr<IMP_page_group> page;
    std::vector<qvo::TPtr<qvo::I_base_object>> members;
    for (const auto& [key, group] : document->pageGroups)
        for (const auto& o : group ? group->Objects() : std::vector<IMP_page_group::ObjectPtr>()) {
            qvo::TPtr<qvo::I_entity> entity = qvo::query<qvo::I_entity>(o);
            if (!entity || before.count(entity->identity()))
                continue;
            // Members on two pages cannot make one group: they stay as they are.
            if (page && page.get() != group.get())
                return;
            page = group;
            members.push_back(o);
        }
    // One member is no group; pictures and other kinds a saved group cannot hold stay loose too.
    if (members.size() < 2)
        return;
    for (const auto& o : members) {
        qvo::TPtr<qvo::I_the_object> object = qvo::query<qvo::I_the_object>(o);
        const LONG kind = qvo::query<qvo::I_group>(o) ? 0 : object ? object->get_kind(c) : -1;
        if (kind != 0 && kind != 2 && kind != 3 && kind != 5)
            return;
    }
    CWPlaceHolder* first = CWPlaceHolder::FromEntity(qvo::query<qvo::I_entity>(members[0]));
    if (!first || !first->body || !first->anchor)
        return;
    CTextBody* body = first->body;
    // A floating group wraps as its own placement says: a VML group's members name no wrap, and
    // the text runs under a group whose wrap names none either.
    INT mode = inLine ? INT(CWPlaceHolder::InLine) : first->mode;
    if (kept && mode != CWPlaceHolder::InLine)
        mode = kept->kind >= 1 && kept->kind <= 3 ? CWPlaceHolder::FloatingWrapped
               : kept->kind == 4                  ? CWPlaceHolder::FloatingFree
                                                  : CWPlaceHolder::Floating;
    const int pos = first->anchor->GetPos();
    for (const auto& o : members)
        if (page->remove(c, o) != qvo::ok)
            return;
    qvo::TPtr<qvo::I_group> grouped = qvo::create_group_object(c, qvo::iterators::impl::make_simple<qvo::object_iterator>(members));
    qvo::TPtr<qvo::I_anchor> placed = qvo::query<qvo::I_anchor>(grouped);
    CWPlaceHolder* holder =
        placed ? CWPlaceHolder::Create(body, pos, mode, c, qvo::query<qvo::I_entity>(grouped)) : nullptr;
    if (!holder || !holder->anchor) {
        // Not made: the members go back on the page by themselves.
        for (const auto& o : members)
            page->insert(c, o, -1);
        return;
    }
    holder->anchor->impl->on_object_moved_to_group(c, placed->get_rect(c), pos, page.get(), -1);
    holder->wrap = std::move(kept);
}

void DocxImporter::KeepPlacements(const std::set<qvo::I_entity*>& before, A_CT_base* e)
{
    // The drawing's first anchor or inline speaks for the objects it made that kept nothing yet.
    auto* drawing = e->as<wml::C_CT_Drawing>();
    A_CT_base* placement = drawing && drawing->count() > 0 ? drawing->clist_at(0, 0) : nullptr;
    std::unique_ptr<FileWrap> kept = docx::KeptPlacementOf(placement, state.part);
    if (!kept)
        return;
    for (const auto& [page, group] : document->pageGroups)
        if (group)
            for (const auto& o : group->Objects()) {
                qvo::TPtr<qvo::I_entity> entity = qvo::query<qvo::I_entity>(o);
                CWPlaceHolder* holder = entity && !before.count(entity->identity()) ? CWPlaceHolder::FromEntity(entity)
                                                                                     : nullptr;
                // The anchor's record is fuller than one its shape's VML form left.
                if (holder)
                    holder->wrap = std::make_unique<FileWrap>(*kept);
            }
}

std::set<qvo::I_entity*> DocxImporter::DrawingObjects() const
{
    std::set<qvo::I_entity*> out;
    for (const auto& [page, group] : document->pageGroups)
        if (group)
            for (const auto& o : group->Objects())
                if (qvo::TPtr<qvo::I_entity> entity = qvo::query<qvo::I_entity>(o))
                    out.insert(entity->identity());
    return out;
}

void DocxImporter::StackNewDrawings(const std::set<qvo::I_entity*>& before, std::int64_t key)
{
    // The page groups order by a LONG; keys are kept in their order (relativeHeight is unsigned).
    const LONG order = LONG(std::clamp<std::int64_t>(key, INT32_MIN, INT32_MAX));
    for (const auto& [page, group] : document->pageGroups)
        if (group)
            for (const auto& o : group->Objects()) {
                qvo::TPtr<qvo::I_entity> entity = qvo::query<qvo::I_entity>(o);
                if (!entity || before.count(entity->identity()))
                    continue;
                if (qvo::TPtr<qvo::I_properties> p = qvo::query<qvo::I_properties>(o)) {
                    p->set_property(document->context, IMP_page_group::StoredOrderKey, qvo::c_variant::make<LONG>(order));
                    stackedDrawings = true;
                }
            }
}

void DocxImporter::SortStackedDrawings()
{
    if (!stackedDrawings)
        return;
    for (const auto& [page, group] : document->pageGroups)
        if (group)
            group->SortByStoredOrder(document->context);
}

void DocxImporter::ImportChartsOf(A_CT_base* e)
{
    auto* drawing = e->as<wml::C_CT_Drawing>();
    for (std::uint32_t i = 0; i < drawing->count(); ++i) {
        A_CT_base* item = drawing->clist_at(0, i);
        if (!item)
            continue;
        ooxml::DocxChartPlacement placement;
        const dml::C_CT_PositiveSize2D* extent = nullptr;
        const dml::C_CT_GraphicalObject* graphic = nullptr;
        auto* anchor = item->as<wd::C_CT_Anchor>();
        if (auto* inl = item->as<wd::C_CT_Inline>()) {
            extent = inl->get_extent();
            graphic = inl->get_graphic();
        } else if (anchor) {
            extent = anchor->get_extent();
            graphic = anchor->get_graphic();
        }
        if (extent) {
            placement.cx = extent->get_cx().has() ? std::int64_t(extent->get_cx().value) : 0;
            placement.cy = extent->get_cy().has() ? std::int64_t(extent->get_cy().value) : 0;
        }
        const dml::C_CT_GraphicalObjectData* data = graphic ? graphic->get_graphicData() : nullptr;
        // Only a chart is placed here: a picture's or shape's placement waits for its own import
        // (placing one laid the whole text out again for every floating drawing).
        bool placed = false;
        for (std::uint32_t k = 0; data && k < data->any_count(); ++k) {
            const auto* ref = data->any_at(k) ? data->any_at(k)->as<msox::ooxml::dml::_2006::ch::C_CT_RelId>() : nullptr;
            if (!ref || !ref->get_id().has())
                continue;
            if (anchor && !placed) {
                PlaceAnchoredChart(anchor, placement);
                placed = true;
            }
            if (GFieldAnchor* anchor = ooxml::ImportDocxChart(*document, *state.body, End(), *package, state.part,
                                                              ref->get_id().value, placement, themeColours,
                                                              fonts.theme.minor[0], &objectsLeftOut)) {
                chartAnchors.push_back(anchor);
                if (anchor->impl && anchor->impl->holder && !anchor->impl->holder->wrap)
                    anchor->impl->holder->wrap = docx::KeptPlacementOf(item, state.part);
            }
        }
    }
}

void DocxImporter::PlaceAnchoredChart(const A_CT_base* e, ooxml::DocxChartPlacement& placement)
{
    // The chart floats at its place on the page: horizontally from the page, its margins or the
    // column holding the anchor (characters count as the column), vertically from the page, its
    // margins or the top of the anchor's paragraph (lines count as the paragraph).
    const auto* anchor = e->as<wd::C_CT_Anchor>();
    const wd::C_CT_PosH* h = anchor ? anchor->get_positionH() : nullptr;
    const wd::C_CT_PosV* v = anchor ? anchor->get_positionV() : nullptr;
    if (!anchor)
        return;
    // The references by their literals' places: margin 1, page 2, column or paragraph 3,
    // character or line 4.
    constexpr std::uint32_t kMargin = 1, kPage = 2, kColumn = 3, kCharacter = 4;
    auto offset = [](const xmlbind::impl::A_string_element* e, std::int64_t& out) {
        if (!e || !e->has_value())
            return false;
        xmlbind::st_value value;
        e->get(value);
        out = value.n.i;
        return !value.failed;
    };
    const std::uint32_t hFrom = h && h->get_relativeFrom().has() ? h->get_relativeFrom().value : kColumn;
    const std::uint32_t vFrom = v && v->get_relativeFrom().has() ? v->get_relativeFrom().value : kColumn;
    const int end = End();
    PageFormat& f = document->GetSection(std::max(0, document->FindSectionAt(end))).Effective();
    const dml::C_CT_PositiveSize2D* extent = anchor->get_extent();
    const std::int64_t cx = extent && extent->get_cx().has() ? docx::EmuToMm10(std::int64_t(extent->get_cx().value)) : 0;
    const std::int64_t cy = extent && extent->get_cy().has() ? docx::EmuToMm10(std::int64_t(extent->get_cy().value)) : 0;

    // The column and paragraph need the text laid out up to the anchor.
    std::optional<std::pair<std::int64_t, std::int64_t>> columnBox;
    std::int64_t paragraphTop = f.TopMargin();
    CTextBody* body = state.body;
    const bool byColumn = hFrom == kColumn || hFrom == kCharacter;
    const bool byParagraph = vFrom == kColumn || vFrom == kCharacter;
    if (body && (byColumn || byParagraph)) {
        // What came before the chart's paragraph is laid out once, not again for every chart.
        if (!drawingSite) {
            drawingSite = std::make_unique<CQVWordImpExSite>();
            drawingSite->SetWDocument(document);
        }
        drawingSite->LayOutToEnd(*body);
        const int index = body->FindFrameIndexAt(end);
        const CFrame* frame = body->firstFrame;
        for (int i = 0; frame && i < index; ++i)
            frame = frame->next;
        int first = 0, last = 0;
        const bool laid = frame && frame->rect.left != CFrame::NeverLaidOut && frame->rect.right > frame->rect.left &&
                          body->GetFrameLines(index, first, last) && first >= 0 && first < body->lines.GetCount();
        // The frame's box runs across the text area (its left from the margin, its top on the
        // page); the column block splits it into columns, each from its own first line.
        const int block = laid ? body->FindColumnBlockAt(end) : -1;
        const int lineAtEnd = body->FindLineAt(end);
        const int para = body->FindParagraphAt(end);
        const int paraLine = para >= 0 && para < body->paragraphs.GetCount() ? body->paragraphs[para].firstLine : -1;
        auto topOf = [&](int line) { return std::int64_t(body->lines[line].top); };
        if (laid && block >= 0 && block < body->columnBlocks.GetCount()) {
            const ColumnBlock& columns = body->columnBlocks[block];
            const int count = std::clamp(columns.Columns(), 1, 6);
            int at = 0;
            for (int i = 1; i < count; ++i)
                if (columns.firstLine[i] >= 0 && lineAtEnd >= columns.firstLine[i])
                    at = i;
            std::int64_t left = std::int64_t(f.LeftMargin()) + frame->rect.left;
            for (int i = 0; i < at; ++i)
                left += std::int64_t(columns.columns[i][0]) + columns.columns[i][1];
            columnBox = {left, left + std::max<std::int64_t>(1, count == 1 ? frame->rect.right - frame->rect.left
                                                                                 : columns.columns[at][0])};
            const int base = at > 0 && columns.firstLine[at] >= 0 && columns.firstLine[at] < body->lines.GetCount()
                                 ? columns.firstLine[at]
                                 : first;
            const std::int64_t blockTop = columns.firstLine[0] >= 0 && columns.firstLine[0] < body->lines.GetCount()
                                              ? topOf(columns.firstLine[0]) - topOf(first)
                                              : 0;
            const std::int64_t within =
                paraLine >= base && paraLine < body->lines.GetCount() ? topOf(paraLine) - topOf(base) : 0;
            // From where the frame's lines are drawn, as pictures are.
            paragraphTop = body->GetChainFrame(index)->GetTextOrigin(-1).y +
                           std::max<std::int64_t>(0, (at > 0 ? blockTop : 0) + within);
        }
    }
    std::int64_t hStart = 0, hEnd = f.Width();
    if (hFrom == kMargin || (byColumn && !columnBox)) {
        hStart = f.LeftMargin();
        hEnd = f.RightEdge();
    } else if (byColumn) {
        hStart = columnBox->first;
        hEnd = columnBox->second;
    }
    std::int64_t vStart = f.TopMargin(), vEnd = f.BottomEdge();
    if (vFrom == kPage) {
        vStart = 0;
        vEnd = f.Height();
    } else if (byParagraph) {
        vStart = vEnd = paragraphTop;
    }
    // An alignment within the box; inside and outside have no place of their own.
    auto aligned = [](std::u16string_view a, std::int64_t start, std::int64_t stop, std::int64_t size, std::int64_t& out) {
        if (a == u"right" || a == u"bottom")
            out = stop - size;
        else if (a == u"center")
            out = (start + stop) / 2 - size / 2;
        else if (!a.empty())
            out = start;
        else
            return false;
        return true;
    };
    constexpr std::int64_t kLimit = 51206400;
    std::int64_t x = 0, y = 0;
    if (!h || !aligned(docx::AlignLiteral(h->get_align(), false), hStart, hEnd, cx, x)) {
        std::int64_t emu = 0;
        x = hStart + (h && offset(h->get_posOffset(), emu) ? docx::EmuToMm10(std::clamp<std::int64_t>(emu, -kLimit, kLimit)) : 0);
    }
    if (!v || !aligned(docx::AlignLiteral(v->get_align(), true), vStart, vEnd, cy, y)) {
        std::int64_t emu = 0;
        y = vStart + (v && offset(v->get_posOffset(), emu) ? docx::EmuToMm10(std::clamp<std::int64_t>(emu, -kLimit, kLimit)) : 0);
    }
    // Kept on the page.
    placement.inLine = false;
    placement.x = INT(std::clamp<std::int64_t>(x, 0, f.Width()));
    placement.y = INT(std::clamp<std::int64_t>(y, 0, f.Height()));
}

bool DocxImporter::ApplyFrameProps(const std::optional<DocxFrameProps>& props)
{
    if (!props) {
        FinishPendingFrame();
        return false;
    }
    CTextBody* owner = state.body;
    if (pendingFrame.body && pendingFrame.owner == owner && pendingFrame.props == *props) {
        state.body = pendingFrame.body;
        return true;
    }
    FinishPendingFrame();
    // Frames hang in bodies the document lists (main text, headers, footers, frames); in a table
    // cell the paragraph stays in the cell's text.
    if (std::find(document->bodies.begin(), document->bodies.end(), owner) == document->bodies.end())
        return false;
    CFrame* frame = CreateFrame(owner, *props);
    pendingFrame = {*props, frame->contentBody, owner};
    state.body = frame->contentBody;
    return true;
}

namespace {

// The width of body's longest line as its text stands, unbroken (fields as they show, tabs as a
// space), in layout units; 0 for a body without text.
INT NaturalTextWidth(CTextBody& body)
{
    HDC dc = CTextBody::GetMeasureDC(FALSE);
    const int end = body.GetTextLength() - 2;
    INT widest = 0, line = 0;
    for (int pos = 0; pos < end; ++pos) {
        const char16_t c = body.GetCharAt(pos);
        if (c == 13 || c == 10 || c == 12 || c == 8) {
            widest = std::max(widest, line);
            line = 0;
            continue;
        }
        std::u16string shown(1, c == 9 ? u' ' : c);
        if (c == 1) {
            GField* field = body.GetFieldAt(pos);
            const CString text = field ? field->GetString() : CString();
            shown.assign(text.GetString(), size_t(text.GetLength()));
        } else if (c < 32) {
            continue;
        }
        if (shown.empty())
            continue;
        // In tenths of the unit, as the lines measure their text.
        GFontStyle& format = const_cast<GFontStyle&>(body.GetFontStyleAt(pos));
        std::vector<INT> exact(shown.size());
        if (wlayout::FineExtents(dc, format, shown.c_str(), int(shown.size()), exact.data())) {
            line += exact.back();
        } else {
            wlayout::SelectRunFont(dc, format);
            SIZE size{};
            GetTextExtentPoint32W(dc, shown.c_str(), int(shown.size()), &size);
            line += size.cx * 10;
        }
    }
    return (std::max(widest, line) + 9) / 10;
}

} // namespace

void DocxImporter::FinishPendingFrame()
{
    if (!pendingFrame.body)
        return;
    // The frame holds its paragraphs and no empty one after them.
    pendingFrame.body->RemoveTrailingParagraphMark();
    CFrame* frame = pendingFrame.body->firstFrame;
    // A frame that gives no width is as wide as its longest line (up to the text area's width),
    // and its alignment places that width.
    if (frame && !pendingFrame.props.w) {
        const INT natural = NaturalTextWidth(*pendingFrame.body) + 2 * frame->hPadding + 1;
        if (natural > 2 * frame->hPadding + 1 && natural < frame->width) {
            DocxFrameProps fitted = pendingFrame.props;
            fitted.w = std::int32_t(std::lround(double(natural) * 1440.0 / 254.0));
            const DocxFrameGeometry g = PlaceFrame(fitted, pendingFrame.owner, pendingFrame.owner->GetTextLength() - 3);
            frame->x = g.x;
            frame->width = g.width;
            pendingFrame.body->SetColumnWidth(-1, std::max(10, g.width), 0);
        }
    }
    // The frame's lines are measured again with its paragraphs' borders as they ended: equal
    // borders of the paragraphs read after the first joined its box, and the lines laid out
    // before kept the space of the box's foot between them.
    const INT lock = document->layoutLock;
    document->layoutLock = 0;
    pendingFrame.body->MarkAllForLayout();
    pendingFrame.body->ReformatAll();
    document->layoutLock = lock;
    if (frame)
        frame->UpdateRect(TRUE);
    pendingFrame = {};
}

DocxFrameGeometry DocxImporter::PlaceFrame(const DocxFrameProps& props, CTextBody* owner, int end) const
{
    DocxFrameGeometry g;
    PageFormat page;
    if (document->GetSectionCount()) {
        const int s = std::clamp(owner->FindSectionAt(end), 0, document->GetSectionCount() - 1);
        page = document->GetSection(s).Effective();
    }
    const INT marginLeft = page.LeftMargin(), marginRight = page.RightEdge();
    const INT marginTop = page.TopMargin(), marginBottom = page.BottomEdge();
    auto twips = [](const std::optional<std::int32_t>& v) { return v ? docx::TwipsToMm10Int(*v) : 0; };
    g.width = props.w ? twips(props.w) : page.PrintableWidth();
    g.height = twips(props.h);
    g.x = twips(props.x);
    g.y = twips(props.y);
    // Horizontally: text and margin measure from the text area, page (the default) from the edge.
    INT boxWidth = page.Width();
    if (props.hAnchor && *props.hAnchor <= 1) {
        g.hReference = 0;
        boxWidth = marginRight - marginLeft;
    } else if (props.hAnchor && *props.hAnchor == 3) {
        boxWidth = marginLeft;
    } else if (props.hAnchor && *props.hAnchor == 4) {
        g.x += marginRight;
        boxWidth = page.Width() - marginRight;
    }
    if (props.xAlign) {
        if (*props.xAlign == 1)
            g.x += boxWidth / 2 - g.width / 2;
        else if (*props.xAlign == 2)
            g.x += boxWidth - g.width;
    }
    // Vertically: text is the paragraph (a box of no height), margin the text area, page the edge.
    // A frame that names no anchor stands in the margins, as Word and LibreOffice place it (a
    // bottom-aligned note otherwise sat in the page's foot, below the text and off the print).
    const std::uint32_t vAnchor = props.vAnchor.value_or(1);
    INT boxHeight = page.Height();
    if (vAnchor == 0) {
        g.vReference = 2;
        boxHeight = 0;
    } else if (vAnchor == 1) {
        g.vReference = 0;
        boxHeight = marginBottom - marginTop;
    } else if (vAnchor == 3) {
        boxHeight = marginTop;
    } else if (vAnchor == 4) {
        g.y += marginBottom;
        boxHeight = page.Height() - marginBottom;
    }
    // An alignment against the text is ignored (Word and LibreOffice place such a frame, or a
    // floating table, at its paragraph).
    if (props.yAlign && g.vReference != 2) {
        if (*props.yAlign == 2)
            g.y += boxHeight / 2 - g.height / 2;
        else if (*props.yAlign == 3)
            g.y += boxHeight - g.height;
    }
    if (props.hRule)
        g.heightRule = *props.hRule == 1 ? 2 : *props.hRule == 2 ? 1 : 0;
    if (props.hSpace)
        g.hDistance = twips(props.hSpace);
    if (props.vSpace)
        g.vDistance = twips(props.vSpace);
    // Text flows round the frame unless it keeps the text off its sides (none, notBeside) or the
    // text ignores it.
    g.wrap = !(props.wrap && (*props.wrap == 5 || *props.wrap == 1)) && !props.textIgnores;
    g.anchor = g.vReference == 2 ? owner->FindParagraphAt(end) : std::max(0, owner->FindFrameIndexAt(end));
    return g;
}

CFrame* DocxImporter::CreateFrame(CTextBody* owner, const DocxFrameProps& props)
{
    const int end = owner->GetTextLength() - 3;
    const DocxFrameGeometry g = PlaceFrame(props, owner, end);
    auto* body = new CTextBody(document, CTextBody::FrameBody);
    PageFormat page;
    if (document->GetSectionCount())
        page = document->GetSection(std::clamp(owner->FindSectionAt(end), 0, document->GetSectionCount() - 1)).Effective();
    // The frame keeps x from the text area (margin reference) or the page edge, y from its
    // page's top edge or from its paragraph.
    const INT hAnchor = g.hReference == 0 ? 0 : 1;
    const INT vAnchor = g.vReference == 2 ? 2 : 1;
    const INT heightMode = g.heightRule == 2 ? 2 : g.heightRule == 1 ? 1 : 0;
    auto* frame = new CFrame(document, owner, body, 0, 0, g.width, g.height, 0, g.anchor, hAnchor, vAnchor, heightMode,
                             1, g.hDistance, g.vDistance, g.wrap ? 1 : 0);
    frame->wrapExcluded = props.textIgnores ? 1 : 0;
    frame->wrapSide = g.wrap && props.wrapSide && *props.wrapSide <= 3 ? INT(*props.wrapSide) : 0;
    frame->x = g.x;
    frame->y = g.vReference == 0 ? g.y + page.TopMargin() : g.y;
    frame->vRef = g.anchor;
    body->firstFrame = frame;
    body->SetColumnWidth(-1, std::max(10, g.width), 0);
    owner->anchoredFrames.Append(frame);
    document->bodies.push_back(body);
    return frame;
}

int DocxImporter::PlaceDrawingElement(A_CT_base* e)
{
    if (!drawingSite) {
        drawingSite = std::make_unique<CQVWordImpExSite>();
        drawingSite->SetWDocument(document);
    }
    drawingSite->SetCurrentBody(state.body);
    // Shapes placed or sized in thousandths of the page or its margins take lengths of this
    // section's page.
    {
        PageFormat& f = document->GetSection(std::max(0, document->FindSectionAt(End()))).Effective();
        const double twips = 1440.0 / 254.0;
        docx::VmlPageBoxes boxes;
        boxes.width = f.Width() * twips;
        boxes.height = f.Height() * twips;
        boxes.left = f.LeftMargin() * twips;
        boxes.right = (f.Width() - f.RightEdge()) * twips;
        boxes.top = f.TopMargin() * twips;
        boxes.bottom = (f.Height() - f.BottomEdge()) * twips;
        docx::ResolveVmlPercents(e, boxes);
    }
    if (e->type_id() == wml::C_CT_Object::k_type_id) {
        // An object's shape types serve its own shape and the pictures after it.
        docx::ApplyVmlShapetypes(e, docx::VmlElements(e), vmlShapetypes);
        docx::OleObjectInfo info;
        if (docx::ReadOleObject(e, info))
            if (GFieldAnchor* placed = docx::ImportOleObject(*document, *state.body, End(), state.part, info)) {
                // A floating object keeps its shape's placement (bases, wrap, distances) for the save.
                CWPlaceHolder* holder = placed->impl ? placed->impl->holder : nullptr;
                if (holder && holder->mode != CWPlaceHolder::InLine && !holder->wrap)
                    holder->wrap = docx::KeptVmlPlacementOf(info.shape);
                return 1;
            }
        const int pos = End();
        const int placed = docx::ImportVmlPicture(docx::VmlElements(e), state.part, *drawingSite);
        // An embedded object that does not run here keeps its embedding beside the picture
        // that shows it, so that a save writes the object back.
        if (placed == 1 && !info.linked && !info.progId.empty()) {
            std::vector<std::uint8_t> bytes = docx::EmbeddingBytes(state.part, info.relId);
            CWPlaceHolder* holder = bytes.empty() ? nullptr : docx::HolderAt(*drawingSite, pos);
            if (holder && holder->wrap) {
                auto kept = std::make_shared<FileWrap::Embedding>();
                kept->progId = info.progId;
                kept->bytes = std::move(bytes);
                kept->icon = info.icon;
                holder->wrap->embedding = std::move(kept);
            }
        }
        return placed;
    }
    if (e->type_id() == wml::C_CT_Picture::k_type_id) {
        // A group's members are placed one by one, then gathered into one group object.
        A_CT_base* group = docx::LoneVmlGroup(e);
        std::unique_ptr<FileWrap> kept = docx::KeptVmlPlacementOf(group);
        const std::set<qvo::I_entity*> before = group ? DrawingObjects() : std::set<qvo::I_entity*>();
        std::vector<docx::VmlSpan> nested;
        const std::vector<A_CT_base*> elements = docx::VmlElements(e, &nested);
        docx::ApplyVmlShapetypes(e, elements, vmlShapetypes);
        auto importRange = [&](size_t first, size_t end) {
            const std::vector<A_CT_base*> some(elements.begin() + std::ptrdiff_t(first), elements.begin() + std::ptrdiff_t(end));
            return docx::ImportVmlPicture(some, state.part, *drawingSite) +
                   docx::ImportVmlShapes(some, state.part, *drawingSite) + ImportVmlTextBoxes(some);
        };
        int placed = 0;
        // Groups inside the group become groups of their own first, innermost first, so that
        // the group holds them as it held them in the file.
        std::function<void(size_t, size_t, int)> place = [&](size_t first, size_t end, int depth) {
            for (size_t i = first; i < end;) {
                auto inner = std::find_if(nested.begin(), nested.end(), [&](const docx::VmlSpan& s) {
                    return s.first == i && s.depth == depth + 1 && s.end > s.first && s.end <= end;
                });
                if (inner == nested.end()) {
                    size_t next = i + 1;
                    while (next < end && std::none_of(nested.begin(), nested.end(), [&](const docx::VmlSpan& s) {
                               return s.first == next && s.depth == depth + 1 && s.end > s.first;
                           }))
                        ++next;
                    placed += importRange(i, next);
                    i = next;
                    continue;
                }
                const std::set<qvo::I_entity*> beforeInner = DrawingObjects();
                place(inner->first, inner->end, depth + 1);
                GroupNewDrawings(beforeInner, nullptr);
                i = inner->end;
            }
        };
        if (group && !nested.empty())
            place(0, elements.size(), 0);
        else
            placed = importRange(0, elements.size());
        if (group && DrawingObjects() == before && docx::PlaceVmlGroupRoom(group, *drawingSite))
            return placed + 1;
        if (group)
            GroupNewDrawings(before, std::move(kept), docx::VmlGroupInLine(group));
        return placed;
    }
    // Newer shapes without a VML fallback (the reader takes the fallback where there is one).
    docx::GuidedOutlines guided;
    const bool group = docx::HoldsWpsGroup(e);
    const std::set<qvo::I_entity*> before = group ? DrawingObjects() : std::set<qvo::I_entity*>();
    const std::vector<A_CT_base*> shapes = docx::WpsShapesAsVml(e, package->Scope(), themeColours, &guided, &themeEffects);
    const int placed = docx::ImportDrawing(e, state.part, *drawingSite) +
                       docx::ImportVmlPicture(shapes, state.part, *drawingSite) +
                       docx::ImportVmlShapes(shapes, state.part, *drawingSite, &guided) + ImportVmlTextBoxes(shapes);
    // The group's placement record comes from its anchor afterwards; one in the line stays there.
    if (group) {
        auto* drawing = e->as<wml::C_CT_Drawing>();
        A_CT_base* first = drawing && drawing->count() > 0 ? drawing->clist_at(0, 0) : nullptr;
        auto* in = first ? first->as<wd::C_CT_Inline>() : nullptr;
        // A header's members are on no page yet: they stay apart, placed from the group's
        // character, and the group's room in the line is kept by a clear box (as for VML).
        if (in && placed > 0 && DrawingObjects() == before) {
            const dml::C_CT_PositiveSize2D* extent = in->get_extent();
            if (extent && extent->get_cx().has() && extent->get_cy().has() &&
                docx::PlaceInLineRoom(double(extent->get_cx().value) / 635.0, double(extent->get_cy().value) / 635.0,
                                      *drawingSite))
                return placed + 1;
        }
        GroupNewDrawings(before, nullptr, in != nullptr);
    }
    return placed;
}

bool DocxImporter::NoteBoxPicture(A_CT_base* e)
{
    const std::optional<docx::PictureExtent> extent = docx::PictureExtentOf(e);
    if (!extent || !boxPictures || !state.body || boxPictures->size() >= 1000)
        return false;
    // The words' lines are not laid out: each paragraph before takes as many lines as its words
    // fill across the area, each as high as its words measure.
    CTextBody& words = *state.body;
    constexpr double kTwips = 1440.0 / 254.0;
    const double across = std::max(boxTextWidth, 1.0);
    const int end = End();
    auto measure = [&](int from, int to) {
        const SIZE s = words.MeasureSpan(from, std::max(to, from + 1), FALSE, nullptr, nullptr, -1);
        return std::pair<double, double>(double(std::max<LONG>(s.cx, 0)) * kTwips, double(std::max<LONG>(s.cy, 0)) * kTwips);
    };
    const int para = words.FindParagraphAt(end);
    double top = 0;
    for (int p = 0; p < para; ++p) {
        const int from = words.ParagraphStart(p);
        const auto [width, height] = measure(from, words.ParagraphStart(p + 1) - 1);
        top += std::max(1.0, std::ceil(width / across)) * height;
    }
    const int from = words.ParagraphStart(para);
    const auto [before, line] = measure(from, end);
    const double before0 = end > from ? before : 0;
    BoxPicture picture{e, 0, top};
    if (!extent->inLine) {
        picture.left = extent->left.value_or(0);
        picture.top = top + extent->top.value_or(0);
        boxPictures->push_back(picture);
        return true;
    }
    // In the line after the words before it, on the next line where it does not fit beside them.
    const double full = std::floor(before0 / across);
    double rest = before0 - full * across;
    picture.top = top + full * line;
    if (rest > 0 && rest + extent->width > across) {
        picture.top += line;
        rest = 0;
    }
    picture.left = rest;
    boxPictures->push_back(picture);
    // The words after it stand below it.
    const int breaks = line > 0 ? int(std::min(200.0, std::ceil(extent->height / line))) : 0;
    for (int i = 0; i < breaks; ++i)
        InsertRunSpecial(10);
    return true;
}

bool DocxImporter::IsPlainTextContent(A_CT_base* content, int level)
{
    if (!content || level > 32)
        return false;
    bool plain = true;
    ForEachChild(content, [&](A_CT_base* child, std::u16string_view local) {
        static constexpr std::u16string_view kNotText[] = {u"tbl", u"drawing", u"pict", u"object",
                                                           u"footnoteReference", u"endnoteReference",
                                                           u"fldChar", u"fldSimple", u"hyperlink", u"sdt"};
        if (!plain)
            return;
        if (std::find(std::begin(kNotText), std::end(kNotText), local) != std::end(kNotText))
            plain = false;
        else if (local == u"p" || local == u"r" || local == u"ins" || local == u"smartTag")
            plain = IsPlainTextContent(child, level + 1);
    });
    return plain;
}

int DocxImporter::ImportVmlTextBoxes(const std::vector<A_CT_base*>& elements)
{
    CTextBody* owner = state.body;
    // A cell anchors no frames: its boxes become drawing objects holding their words.
    const bool inCell = owner && owner->kind == CTextBody::CellBody;
    if (!inCell && std::find(document->bodies.begin(), document->bodies.end(), owner) == document->bodies.end())
        return 0;
    int made = 0;
    // A box's text starts from the document's default formats, not from those of the run or
    // paragraph the box is anchored in (nor of a table around it), as a header's does.
    const ImportState outerState = state;
    struct Restore {
        ImportState& state;
        const ImportState& saved;
        ~Restore() { state = saved; }
    } restore{state, outerState};
    SeedDefaultFormats();
    state.numRef.reset();
    state.table = nullptr;
    const ImportState boxState = state;
    for (A_CT_base* element : elements) {
        state = boxState;
        if (inCell) {
            A_CT_base* text = docx::VmlTextContent(element);
            if (!text)
                continue;
            // The box's words alone: what a drawing object's text cannot hold (pictures, notes,
            // tables, fields' objects) gives its words or nothing.
            CTextBody words(document, CTextBody::FrameBody);
            const std::optional<docx::VmlTextArea> area = docx::VmlTextAreaOf(element);
            std::vector<BoxPicture> pictures;
            const PendingFrame outer = std::exchange(pendingFrame, PendingFrame{});
            const bool wasWordsOnly = std::exchange(wordsOnly, true);
            auto* const outerPictures = std::exchange(boxPictures, area ? &pictures : nullptr);
            const double outerWidth = std::exchange(boxTextWidth, area ? area->width : 0.0);
            state.body = &words;
            ImportChildren(text);
            DropPendingLinkIn(&words);
            wordsOnly = wasWordsOnly;
            boxPictures = outerPictures;
            boxTextWidth = outerWidth;
            state.body = owner;
            pendingFrame = outer;
            words.RemoveTrailingParagraphMark();
            drawingSite->SetCurrentBody(owner);
            if (!docx::ImportVmlTextBoxObject(element, RtfWithAlignment(words), state.part, *drawingSite))
                continue;
            ++made;
            // The box's pictures over it, where its lines put them (drawn after it, so above it).
            for (const BoxPicture& picture : pictures) {
                docx::PictureSpot spot = area->corner;
                spot.left += picture.left;
                spot.top += picture.top;
                drawingSite->SetCurrentBody(owner);
                if (picture.element->as<wml::C_CT_Drawing>())
                    made += docx::ImportDrawing(picture.element, state.part, *drawingSite, &spot);
                else
                    made += docx::ImportVmlPicture(docx::VmlElements(picture.element), state.part, *drawingSite, &spot);
            }
            continue;
        }
        // A drawn shape (an oval, a coloured rectangle ...) keeps its text as its own rich text
        // when the text is only paragraphs; anything more goes into a frame as a text box does.
        if (A_CT_base* text = docx::DrawnShapeText(element); text && IsPlainTextContent(text)) {
            CTextBody words(document, CTextBody::FrameBody);
            const PendingFrame outer = std::exchange(pendingFrame, PendingFrame{});
            state.body = &words;
            ImportChildren(text);
            DropPendingLinkIn(&words);
            state.body = owner;
            pendingFrame = outer;
            words.RemoveTrailingParagraphMark();
            const std::string rtf = RtfWithAlignment(words);
            drawingSite->SetCurrentBody(owner);
            if (docx::ImportVmlTextShape(element, rtf, state.part, *drawingSite)) {
                ++made;
                continue;
            }
        }
        DocxFrameProps props;
        A_CT_base* content = docx::VmlTextBox(element, props);
        if (!content)
            continue;
        // A drawn shape whose text holds more than paragraphs (a page number in an oval) is drawn
        // as a shape in its group's order, its text in a clear frame over it: the frame's box,
        // filled as a rectangle under the group's drawings, hid the shape and the text.
        drawingSite->SetCurrentBody(owner);
        const bool drawn = docx::DrawnShapeText(element) &&
                           docx::ImportVmlTextShape(element, std::string(), state.part, *drawingSite);
        if (drawn)
            ++made;
        // The box's paragraphs go into a frame of their own; framed paragraphs around it wait.
        const PendingFrame outer = std::exchange(pendingFrame, PendingFrame{});
        CFrame* frame = CreateFrame(owner, props);
        const docx::VmlBoxLook look = drawn ? docx::VmlBoxLook{} : docx::VmlTextBoxLook(element);
        if (look.line) {
            frame->boxLine = *look.line;
            frame->boxLineWidth = INT(std::lround(look.linePoints * 254 / 72));
        }
        if (look.fill)
            frame->boxFill = *look.fill;
        frame->textAnchor = INT(props.textAnchor.value_or(0));
        state.body = frame->contentBody;
        ImportChildren(content);
        FinishPendingFrame();
        frame->contentBody->RemoveTrailingParagraphMark();
        frame->UpdateRect(TRUE);
        pendingFrame = outer;
        state.body = owner;
        ++made;
    }
    return made;
}

// ---- headers and footers ----
