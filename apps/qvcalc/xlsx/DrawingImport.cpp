/*
 * Reads the drawing part of a worksheet and puts its shapes, pictures, groups and charts on the
 * sheet. ImportDrawing finds and parses the part, ImportAnchors walks its anchors, and each anchor
 * kind is reduced to a near and a far corner before ImportContent picks the reader for what it
 * holds. Shapes, pictures and groups are first gathered as members under the context's root group,
 * and CreateImportedObjects is called once the walk is over; charts and placeholders are handled
 * during the walk. The COOXMLDrawingContext carries the state that the steps share.
 */
#include "apps/qvcalc/xlsx/DrawingImport.h"

#include "apps/qvcalc/drawing/Comments.h"
#include "apps/qvcalc/drawing/SheetGeometry.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/xlsx/OOXMLContext.h"
#include "apps/qvcalc/xlsx/OOXMLDrawingContext.h"
#include "apps/qvcalc/xlsx/OOXMLShape.h"
#include "apps/qvcalc/xlsx/OOXMLShapeContext.h"
#include "apps/qvcalc/xlsx/XlsxRun.h"

#include "shared/dgxio/chart/ChartData.h"
#include "shared/dgxio/items/Items.h"
#include "platform/win/Utf.h"
#include "support/pkgzip/Package.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Value.h"

#include "oxcomplex/ch_ct.h"
#include "oxcomplex/dml_ct.h"
#include "oxcomplex/sd_ct.h"
#include "oxcomplex/sml_ct.h"

#include <algorithm>

namespace dml = msox::ooxml::dml::_2006::main;
namespace ch = msox::ooxml::dml::_2006::ch;
namespace sml = msox::ooxml::sml::_2006::main;

namespace {

// About 56 inches: no offset or size of a package goes further.
constexpr std::int64_t kMaxEmu = std::int64_t(1) << 40;

// A number element's value (an integer of either width); 0 when absent or not a number.
std::int64_t IntegerOf(const xmlbind::impl::A_string_element* e)
{
    if (!e)
        return 0;
    // The typed value is tried first; other forms fall through to their text, which is read by
    // hand.
    xmlbind::st_value v;
    e->get(v);
    if (!v.failed && (v.form == xmlbind::value_form::i32 || v.form == xmlbind::value_form::i64))
        return v.n.i;
    const xmlbind::opt_string text = e->get_value();
    if (!text.has())
        return 0;
    std::int64_t n = 0;
    bool negative = false;
    // Takes a leading minus and then digits up to the first other character: "-12x" gives -12 and
    // "x" gives 0. No digit is taken once n has reached kMaxEmu, so n stays below about ten times
    // that and cannot overflow 64 bits.
    for (size_t i = 0; i < text.value.size(); ++i) {
        const char16_t c = text.value[i];
        if (i == 0 && c == u'-')
            negative = true;
        else if (c >= u'0' && c <= u'9' && n < kMaxEmu)
            n = n * 10 + (c - u'0');
        else
            break;
    }
    return negative ? -n : n;
}

std::int32_t Clamp32(std::int64_t v)
{
    return std::int32_t(std::clamp<std::int64_t>(v, -kMaxEmu / 64, kMaxEmu / 64));
}

bool IsHidden(const dml::C_CT_NonVisualDrawingProps* cNvPr)
{
    // Absent properties or an absent hidden attribute mean visible.
    return cNvPr && cNvPr->get_hidden().has() && cNvPr->get_hidden().value;
}

// A shape's hyperlink to an outside target (its relationship in the drawing part), kept for a
// save: its place among the workbook's kept shape links plus 1; 0 for none.
LONG KeepLink(COOXMLDrawingContext& drawing, const dml::C_CT_NonVisualDrawingProps* cNvPr)
{
    // The relationship id has meaning only within the drawing part, so without that part, or
    // without a workbook to keep the link in, there is nothing to look up or store.
    const dml::C_CT_Hyperlink* link = cNvPr ? cNvPr->get_hlinkClick() : nullptr;
    if (!link || !link->get_id().has() || !drawing.DrawingPart() || !drawing.Run().workbook)
        return 0;
    const pkgzip::Relationship* rel = drawing.DrawingPart()->relationships().by_id(link->get_id().value);
    // Links whose target lies inside the package are not kept here.
    if (!rel || rel->mode() != pkgzip::target_mode::external)
        return 0;
    auto& links = drawing.Run().workbook->FileLinks().shapeLinks;
    links.push_back({rel->target_uri().str(), link->get_tooltip().has() ? link->get_tooltip().value : std::u16string()});
    // The size after the push is the new entry's index plus 1, so the first link gives 1 and 0
    // stays free to mean none.
    return LONG(links.size());
}

// The far corner: the near one moved by the extent (absent: none).
AnchorPoint Extend(const AnchorPoint& from, const dml::C_CT_PositiveSize2D* ext)
{
    // Column and row stay those of the near corner; only the offsets grow. A negative extent
    // counts as 0, so the far corner does not fall before the near one.
    AnchorPoint to = from;
    if (ext) {
        to.colOff = Clamp32(std::int64_t(from.colOff) + std::clamp<std::int64_t>(ext->get_cx().value, 0, kMaxEmu));
        to.rowOff = Clamp32(std::int64_t(from.rowOff) + std::clamp<std::int64_t>(ext->get_cy().value, 0, kMaxEmu));
    }
    return to;
}

// The place a new top-level object takes among the sheet's objects: after what is on the sheet
// and what the root group already holds, so the sheet keeps the part's order.
long NextSlot(COOXMLDrawingContext& drawing, const COOXMLShapeGroup& parent)
{
    // With 3 objects on the sheet and 2 members waiting in the root group, the next slot is 5.
    // Members of a nested group get -1, as they have no place of their own on the sheet. It must
    // be asked before the Append, which changes the count.
    return &parent == &drawing.ShapeGroup() ? long(drawing.Stub().count()) + long(parent.Count()) : -1;
}

// A parent without a reader-writer group of its own falls back to the drawing's top group, so the
// new shape or group always hangs under some group.
dgxio::Group* ReaderWriterParent(COOXMLDrawingContext& drawing, const COOXMLShapeGroup& parent)
{
    return parent.ReaderWriterGroup() ? parent.ReaderWriterGroup() : drawing.ReaderWriter().top;
}

// A template because the three anchor types are unrelated classes with the same content accessors.
// The kind is the place of the content in the schema's choice; an anchor with none of the known
// kinds gives false.
template <class Anchor>
bool ImportContent(COOXMLDrawingContext& drawing, const Anchor* anchor, const AnchorPoint& from, const AnchorPoint& to)
{
    COOXMLShapeGroup& root = drawing.ShapeGroup();
    // Frames get their corners by reference, since they are placed only from an anchor. The other
    // readers take pointers, which are null for members of a group.
    switch (anchor->kind()) {
    case 0: return ReadShapeElement(drawing, anchor->get_sp(), &from, &to, root);
    case 1: return ReadGroupElement(drawing, anchor->get_grpSp(), &from, &to, root);
    case 2: return ReadGraphicFrameElement(drawing, anchor->get_graphicFrame(), from, to);
    case 3: // a connector or content part keeps its place as a plain rectangle
    case 5: return AddAnchorPlaceholder(drawing, from, to);
    case 4: return ReadPictureElement(drawing, anchor->get_pic(), &from, &to, root);
    default: return false;
    }
}

} // namespace

void ReadAnchorMarker(const xdr::C_CT_Marker* marker, AnchorPoint& p)
{
    // Reset first, so a missing marker leaves a default point and not what the caller's variable
    // held before.
    p = AnchorPoint();
    if (!marker)
        return;
    p.col = Clamp32(IntegerOf(marker->get_col()));
    p.row = Clamp32(IntegerOf(marker->get_row()));
    p.colOff = Clamp32(IntegerOf(marker->get_colOff()));
    p.rowOff = Clamp32(IntegerOf(marker->get_rowOff()));
}

// Both corners come from cell markers, so the object's extent follows from the cells it spans.
bool ImportTwoCellAnchor(COOXMLDrawingContext& drawing, const xdr::C_CT_TwoCellAnchor* anchor)
{
    if (!anchor)
        return false;
    AnchorPoint from, to;
    ReadAnchorMarker(anchor->get_from(), from);
    ReadAnchorMarker(anchor->get_to(), to);
    return ImportContent(drawing, anchor, from, to);
}

// Only the near corner is tied to a cell; the far one is that corner moved by the extent.
bool ImportOneCellAnchor(COOXMLDrawingContext& drawing, const xdr::C_CT_OneCellAnchor* anchor)
{
    if (!anchor)
        return false;
    AnchorPoint from;
    ReadAnchorMarker(anchor->get_from(), from);
    return ImportContent(drawing, anchor, from, Extend(from, anchor->get_ext()));
}

// No cell is named, so column and row keep their defaults and the position goes wholly into the
// offsets. Without a pos the point is left at its defaults.
bool ImportAbsoluteAnchor(COOXMLDrawingContext& drawing, const xdr::C_CT_AbsoluteAnchor* anchor)
{
    if (!anchor)
        return false;
    AnchorPoint from;
    if (const auto* pos = anchor->get_pos()) {
        from.colOff = Clamp32(pos->get_x().value);
        from.rowOff = Clamp32(pos->get_y().value);
    }
    return ImportContent(drawing, anchor, from, Extend(from, anchor->get_ext()));
}

// Visits each anchor even after one has failed; the result tells whether every one was read.
bool ImportAnchors(COOXMLDrawingContext& drawing)
{
    bool all = true;
    const xdr::C_CT_Drawing* wsDr = drawing.Drawing();
    for (std::uint32_t i = 0; wsDr && i < wsDr->count(); ++i) {
        switch (wsDr->kind(i)) {
        // The import stands to the left of the &&, so it runs even when all is already false. The
        // other way round, one failure would skip the anchors after it.
        case 0: all = ImportTwoCellAnchor(drawing, wsDr->twoCellAnchor_at(i)) && all; break;
        case 1: all = ImportOneCellAnchor(drawing, wsDr->oneCellAnchor_at(i)) && all; break;
        case 2: all = ImportAbsoluteAnchor(drawing, wsDr->absoluteAnchor_at(i)) && all; break;
        default: all = false; break;
        }
    }
    // Called once, after the walk, when the root group holds its members in the part's order, and
    // also when some anchors failed.
    drawing.CreateImportedObjects();
    return all;
}

bool ReadShapeElement(COOXMLDrawingContext& drawing, const xdr::C_CT_Shape* element, const AnchorPoint* from,
                      const AnchorPoint* to, COOXMLShapeGroup& parent)
{
    // A missing element or a reader-writer that is not ready counts as nothing to read, not as a
    // failure.
    if (!element || !drawing.ReaderWriter().Ready())
        return true;
    // Two objects stand for one shape: the reader-writer's shape takes the formatting and text,
    // and the COOXMLShape member holds the anchors, flags and link. from and to are null inside a
    // group, where the shape's own transform is passed along for its place.
    dgxio::Shape* shape = ReaderWriterParent(drawing, parent)->add_shape();
    const dml::C_CT_ShapeProperties* spPr = element->get_spPr();
    auto member = std::make_unique<COOXMLShape>(from, to, shape, spPr ? spPr->get_xfrm() : nullptr);
    if (const auto* nv = element->get_nvSpPr()) {
        shape->read_id(nv->get_cNvPr());
        member->SetHidden(IsHidden(nv->get_cNvPr()));
        member->SetLink(KeepLink(drawing, nv->get_cNvPr()));
        member->SetTextBox(nv->get_cNvSpPr() && nv->get_cNvSpPr()->get_txBox().value);
    }
    shape->read_shape_properties(spPr);
    shape->read_style(element->get_style());
    shape->read_text_body(element->get_txBody());
    // The text's anchor (ST_TextAnchoringType t 1, ctr 2, b 3; just and dist stand at the top),
    // the top where the body properties give none.
    if (const auto* body = element->get_txBody()) {
        const auto* bodyPr = body->get_bodyPr();
        const std::uint32_t a = bodyPr && bodyPr->get_anchor().has() ? bodyPr->get_anchor().value : 1;
        // Maps the schema's 1, 2, 3 to 0, 1, 2: ctr (2) gives 1 and b (3) gives 2, while anything
        // else gives 0.
        member->SetTextAnchor(a == 2 ? 1 : a == 3 ? 2 : 0);
    }
    const long slot = NextSlot(drawing, parent);
    // The move hands the member to the parent, so everything set through it must be set before
    // this line.
    parent.Append(std::move(member), slot);
    return true;
}

// Follows the steps of ReadShapeElement, but reads no text body and hands the picture element to
// the member.
bool ReadPictureElement(COOXMLDrawingContext& drawing, const xdr::C_CT_Picture* element, const AnchorPoint* from,
                        const AnchorPoint* to, COOXMLShapeGroup& parent)
{
    if (!element || !drawing.ReaderWriter().Ready())
        return true;
    dgxio::Shape* shape = ReaderWriterParent(drawing, parent)->add_shape();
    const dml::C_CT_ShapeProperties* spPr = element->get_spPr();
    auto member = std::make_unique<COOXMLShape>(from, to, shape, spPr ? spPr->get_xfrm() : nullptr);
    if (const auto* nv = element->get_nvPicPr()) {
        shape->read_id(nv->get_cNvPr());
        member->SetHidden(IsHidden(nv->get_cNvPr()));
        member->SetLink(KeepLink(drawing, nv->get_cNvPr()));
    }
    shape->read_shape_properties(spPr);
    shape->read_style(element->get_style());
    // The picture's bytes come from its media part when the shape is created.
    member->SetPicture(element);
    const long slot = NextSlot(drawing, parent);
    parent.Append(std::move(member), slot);
    return true;
}

// Appends the group first and then reads its children into it, calling itself for groups within
// groups. What the readers of the children return is not looked at.
bool ReadGroupElement(COOXMLDrawingContext& drawing, const xdr::C_CT_GroupShape* element, const AnchorPoint* from,
                      const AnchorPoint* to, COOXMLShapeGroup& parent)
{
    if (!element || !drawing.ReaderWriter().Ready())
        return true;
    dgxio::Group* rw = ReaderWriterParent(drawing, parent)->add_group();
    if (const auto* nv = element->get_nvGrpSpPr())
        if (const auto* cNvPr = nv->get_cNvPr(); cNvPr && cNvPr->get_id().has())
            rw->set_id(std::int32_t(cNvPr->get_id().value));
    // Taken before the Append, while the count does not yet include this group.
    const long slot = NextSlot(drawing, parent);
    // The member has been moved into the parent, so the reference that Append returns is used from
    // here on. The downcast holds because the object was made as a COOXMLShapeGroup in the same
    // statement.
    auto& group = static_cast<COOXMLShapeGroup&>(
        parent.Append(std::make_unique<COOXMLShapeGroup>(from, to, rw, element), slot));
    if (const auto* nv = element->get_nvGrpSpPr()) {
        group.SetHidden(IsHidden(nv->get_cNvPr()));
        group.SetLink(KeepLink(drawing, nv->get_cNvPr()));
    }
    for (std::uint32_t i = 0; i < element->count(); ++i) {
        switch (element->kind(i)) {
        // Null corners mark a member of a group: it has no anchor of its own.
        case 0: ReadShapeElement(drawing, element->sp_at(i), nullptr, nullptr, group); break;
        case 1: ReadGroupElement(drawing, element->grpSp_at(i), nullptr, nullptr, group); break;
        case 4: ReadPictureElement(drawing, element->pic_at(i), nullptr, nullptr, group); break;
        default: break; // frames, connectors and content parts inside groups are not read
        }
    }
    return true;
}

bool ReadGraphicFrameElement(COOXMLDrawingContext& drawing, const xdr::C_CT_GraphicalObjectFrame* frame,
                             const AnchorPoint& from, const AnchorPoint& to)
{
    const dml::C_CT_GraphicalObject* graphic = frame ? frame->get_graphic() : nullptr;
    const dml::C_CT_GraphicalObjectData* data = graphic ? graphic->get_graphicData() : nullptr;
    // A frame without graphic data has nothing to read and counts as read.
    if (!data)
        return true;
    bool ok = true;
    for (std::uint32_t i = 0; i < data->any_count(); ++i) {
        xmlbind::impl::A_CT_base* any = data->any_at(i);
        // Only a chart reference is understood; any other content makes the result false, yet the
        // loop goes on to the remaining children. The type id check is what makes the downcast
        // valid.
        if (any && any->type_id() == ch::C_CT_RelId::k_type_id)
            (void)ImportChartFrame(drawing, static_cast<const ch::C_CT_RelId*>(any), from, to);
        else
            ok = false;
    }
    return ok;
}

bool ImportChartFrame(COOXMLDrawingContext& drawing, const ch::C_CT_RelId* chart, const AnchorPoint& from,
                      const AnchorPoint& to)
{
    if (!chart || !drawing.DrawingPart())
        return false;
    const CSDoc& sheet = drawing.Sheet();
    // The corners, held as cells plus offsets, are turned into positions on the sheet, so they
    // depend on the column widths and row heights at this moment.
    const qvo::DRect rect{AnchorX(sheet, from), AnchorY(sheet, from), AnchorX(sheet, to), AnchorY(sheet, to)};
    return ImportSheetChart(drawing.Run(), *drawing.DrawingPart(), drawing.Sheet(), chart, rect, &drawing.ReaderWriter(),
                            drawing.ThemeContext());
}

// Keeps the spot of content that is not read, using the same rectangle a chart would get, and
// reports success.
bool AddAnchorPlaceholder(COOXMLDrawingContext& drawing, const AnchorPoint& from, const AnchorPoint& to)
{
    const CSDoc& sheet = drawing.Sheet();
    const qvo::DRect rect{AnchorX(sheet, from), AnchorY(sheet, from), AnchorX(sheet, to), AnchorY(sheet, to)};
    (void)calcdraw::CreateImportedAutoShape(drawing.Stub(), rect);
    return true;
}

// Goes from the worksheet's drawing id through its relationship to the part, its stream and the
// parsed tree. A worksheet without a drawing, a target outside the package and a sheet without a
// stub end it quietly; a broken relationship, part or stream is noted on the run.
void CSOOXMLContext::ImportDrawing(const sml::C_CT_Worksheet& ws, pkgzip::Part& worksheetPart, CSOOXMLRun& run,
                                   CSDoc& sheet)
{
    const auto* element = ws.get_drawing();
    if (!element || !element->get_id().has())
        return;
    pkgzip::Relationship* rel = worksheetPart.relationships().by_id(element->get_id().value);
    // A drawing that cannot be found takes its pictures and shapes with it: the open says so.
    if (!rel) {
        NoteObjectLeftOut(run, "The drawing", sheet, &worksheetPart,
                          "its relationship " + qvwin::ToUtf8(element->get_id().value) + " is missing");
        return;
    }
    if (rel->mode() != pkgzip::target_mode::internal)
        return;
    // An internal relationship can still name a part that the package does not hold, so this is
    // tested separately from the missing relationship above.
    if (!rel->target_part()) {
        NoteObjectLeftOut(run, "The drawing", sheet, nullptr,
                          "its part " + qvwin::ToUtf8(rel->target_uri().str()) + " is missing from the package");
        return;
    }
    pkgzip::Part* part = rel->target_part();
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet);
    if (!stub)
        return;
    xmlbind::stream_ptr stream = part->stream();
    if (!stream) {
        NoteObjectLeftOut(run, "The drawing", sheet, part, UnreadBytesReason(run));
        return;
    }
    // Rewinds, so that parsing starts at the first byte wherever the stream stood.
    stream->seek(0);
    // The tree is made in the run's scope, and the parser then fills this same object. That is why
    // the anchors read before an error can still be imported below.
    auto* wsDr = xdr::C_CT_Drawing::create(run.io->ct_scope());
    if (!wsDr)
        return;
    // A part that does not parse keeps what was read of it; the objects from the damage on are
    // left out, and the open says so.
    xmlbind::impl::IOCONTEXT ctx;
    if (!xmlbind::sax::load_element_here(run.io, &ctx, *stream, wsDr))
        NoteObjectLeftOut(run, "The drawing", sheet, part, xmlbind::sax::last_error(), true);
    // Built only after the load, so the walk meets the tree as far as it was filled.
    COOXMLDrawingContext drawing(run, part, &worksheetPart, wsDr, sheet, *stub);
    (void)ImportAnchors(drawing);
}
