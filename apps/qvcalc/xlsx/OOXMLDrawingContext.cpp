/*
 * Turns the objects of one sheet into the drawing part of an xlsx package. SaveSheetDrawing makes
 * the part and its context, then WriteObjects walks the sheet's objects in order and hands each to
 * WriteObject, which picks a writer by kind. A writer first builds a free element in the run's
 * scope and then hangs it on a new absolute anchor; groups call the same writers for their
 * members. All the writers draw ids from one counter, and a part that cannot be made sets both the
 * run's error and a failure flag that stops the walk. Positions leave here as EMU, angles as
 * 60000ths of a degree.
 */
#include "apps/qvcalc/xlsx/OOXMLDrawingContext.h"

#include "apps/qvcalc/drawing/Comments.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/xlsx/OOXMLContext.h"
#include "apps/qvcalc/xlsx/OOXMLShapeContext.h"
#include "apps/qvcalc/xlsx/TextBrutalXporter.h"
#include "apps/qvcalc/xlsx/XlsxLinksExport.h"
#include "apps/qvcalc/xlsx/XlsxRun.h"

#include "libs/qvo/layout/Iterators.h"
#include "libs/qvo/objects/Group.h"
#include "platform/com/ObjBase.h"
#include "servers/qvdraw/public/Drawings.h"
#include "shared/dgxio/chart/ChartData.h"
#include "shared/dgxio/geometry/CustomGeometry.h"
#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/items/Items.h"
#include "shared/dgxio/tables/PresetGeometry.h"
#include "support/graphics/public/GraphicsInterfaces.h"
#include "support/pkgzip/Package.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Value.h"

#include "oxcomplex/dml_ct.h"
#include "oxcomplex/sd_ct.h"
#include "oxcomplex/sml_ct.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sd = msox::ooxml::dml::_2006::spreadsheetDrawing;
namespace dml = msox::ooxml::dml::_2006::main;
namespace sml = msox::ooxml::sml::_2006::main;

using qvo::query;
using qvo::TPtr;

namespace {

// Common prefix of the relationship types used here; "theme", "image" or "drawing" is appended to
// it.
const std::u16string kRel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// An inch is 914400 EMU, so 9525 per unit means sheet units of 96 to the inch.
constexpr double kEmuPerUnit = 9525.0;
constexpr double kDegreesPerRadian = 57.29577951308238;
// Must agree with the numbers GetObjectKind returns: kinds 2 to 5 are written as shapes, this one
// as a picture.
constexpr int kKindPicture = 6;
constexpr std::uint32_t kPresetRect = 5; // "rect" in the schema's order of shape types

// A hidden object stays hidden in the part.
void WriteHidden(dml::C_CT_NonVisualDrawingProps* cNvPr, const TPtr<qvo::I_base_object>& object, const qvo::ctx::c_ctx& c)
{
    // The presence of the property is what hides the object; its value is not looked at.
    if (TPtr<qvo::I_properties> p = query<qvo::I_properties>(object); cNvPr && p && p->has_property(c, qvo::prop_hidden))
        cNvPr->set_hidden(xmlbind::opt_bool(true));
}

// The hyperlink the file gave the object goes back with it.
void WriteLink(dml::C_CT_NonVisualDrawingProps* cNvPr, const TPtr<qvo::I_base_object>& object, const qvo::ctx::c_ctx& c,
               CSWorkbook* workbook, pkgzip::Part* drawingPart)
{
    TPtr<qvo::I_properties> p = query<qvo::I_properties>(object);
    // The property holds a number, not an address; WriteShapeLink is given that number together
    // with the workbook and the drawing part.
    if (p && p->has_property(c, calcdraw::prop_file_link))
        WriteShapeLink(cNvPr, p->get_property(c, calcdraw::prop_file_link).get<LONG>(0), workbook, drawingPart);
}

// Digits and the minus sign are ASCII, so widening the string char by char gives correct UTF-16.
std::u16string Decimal(std::int64_t n)
{
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

// The fraction is cut off toward zero, not rounded. For whole units, as Bounds delivers them, the
// product is exact: 10 units give 95250.
std::int64_t Emu(double units)
{
    return std::int64_t(units * kEmuPerUnit);
}

// Null when there is no workbook part, no theme relationship, or the relationship points outside
// the package; the shape context is then built without a theme part.
pkgzip::Part* ThemePartOf(pkgzip::Part* workbookPart)
{
    pkgzip::Relationship* rel =
        workbookPart ? workbookPart->relationships().first_of_type(kRel + u"theme") : nullptr;
    return rel && rel->mode() == pkgzip::target_mode::internal ? rel->target_part() : nullptr;
}

// Comment notes go to the legacy drawing with their comments. A note is known by its key: the
// mark that hides a note is also the one of any hidden shape, which the drawing keeps.
bool IsCommentNote(const TPtr<qvo::I_base_object>& object, const qvo::ctx::c_ctx& c)
{
    // Either property marks a note. HasDrawingObjects and WriteObjects both ask here, so a sheet
    // that has only notes gets no drawing part.
    TPtr<qvo::I_properties> p = query<qvo::I_properties>(object);
    return p && (p->has_property(c, calcdraw::prop_comment_key) || p->has_property(c, calcdraw::prop_cell_comment));
}

// Decides whether a drawing part is made at all, so the kinds accepted here must stay in step with
// those WriteObject handles. If a kind is added only there, a sheet holding nothing else would
// lose its objects. The test looks at kinds and not at content: a picture that later gives no
// bytes still counts.
bool HasDrawingObjects(STUB_sheet& stub)
{
    const qvo::ctx::c_ctx& c = stub.Context();
    for (const TPtr<qvo::I_base_object>& object : stub.Objects().items()) {
        if (IsCommentNote(object, c))
            continue;
        // The group test comes before the kind test, as it does in WriteObject and WriteGroup. A
        // group counts whatever its members are.
        if (query<qvo::I_base_object_holder>(object) && object->get_kind(c) == qvo::kind_group)
            return true;
        const int kind = calcdraw::GetObjectKind(object, c);
        if ((kind >= 2 && kind <= 6) || kind == calcdraw::kind_chart)
            return true;
    }
    return false;
}

// The object's rectangle in whole units, left above right and top above bottom.
qvo::DRect Bounds(const TPtr<qvo::I_base_object>& object, const qvo::ctx::c_ctx& ctx)
{
    TPtr<qvo::I_anchor> a = query<qvo::I_anchor>(object);
    qvo::DRect rect = a ? a->get_rect(ctx) : qvo::DRect{};
    // Truncating before the corners are ordered keeps every later width and height whole and not
    // negative. Corners (10.9, 5) and (4.2, 8) become left 4, top 5, right 10, bottom 8. An object
    // without an anchor gives an empty rectangle at the origin.
    rect = {std::trunc(rect.x0), std::trunc(rect.y0), std::trunc(rect.x1), std::trunc(rect.y1)};
    if (rect.x0 > rect.x1)
        std::swap(rect.x0, rect.x1);
    if (rect.y0 > rect.y1)
        std::swap(rect.y0, rect.y1);
    return rect;
}

// Degrees counter-clockwise as the sheet turns objects; DrawingML turns the other way.
std::int32_t Rotation(const TPtr<qvo::I_base_object>& object, const qvo::ctx::c_ctx& ctx)
{
    TPtr<qvo::I_anchor> a = query<qvo::I_anchor>(object);
    // The angle comes in radians; the minus sign reverses the direction of turning. A quarter turn
    // counter-clockwise becomes -90 degrees and is returned as -5400000.
    const double degrees = a ? -(double(a->get_angle(ctx)) * kDegreesPerRadian) : 0.0;
    // Taking the remainder first keeps the result within 360 * 60000 = 21600000 either way, which
    // fits 32 bits however often the object was turned. The remainder keeps its sign, so negative
    // angles are written as negative values.
    return std::int32_t(std::llround(std::fmod(degrees, 360.0) * 60000.0));
}

// A template because shapes and groups have different transform types with the same offset and
// extent members. The rectangle must already have its corners ordered, as Bounds does, or the
// extents would come out negative. The code counts on new_off and new_ext giving back the same
// element on the second call.
template <class Xfrm>
void Place(Xfrm* xfrm, const qvo::DRect& rect)
{
    xfrm->new_off()->set_x(xmlbind::opt_i64(Emu(rect.x0)));
    xfrm->new_off()->set_y(xmlbind::opt_i64(Emu(rect.y0)));
    xfrm->new_ext()->set_cx(xmlbind::opt_i64(Emu(rect.x1 - rect.x0)));
    xfrm->new_ext()->set_cy(xmlbind::opt_i64(Emu(rect.y1 - rect.y0)));
}

// The plain fill and line of the attributes, in 8-bit channels (peers refuse scRGB's
// percentages); a colour the set names by reference is left to the reader's default.
void WriteFillAndLine(dml::C_CT_ShapeProperties& spPr, IAttributeSet* set)
{
    // A COLORREF has red in its lowest byte, while srgbClr wants red in the highest of three, so
    // the outer bytes change places: 0x00336699 becomes 0x996633.
    auto rgb = [](std::int32_t colorref) {
        const std::uint32_t v = std::uint32_t(colorref);
        return (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
    };
    const auto filled = dgxio::get_attribute(set, dgxio::attr::filled, true);
    const auto fill = dgxio::get_attribute(set, dgxio::attr::fill_color, true);
    const auto type = dgxio::get_attribute(set, dgxio::attr::fill_type, true);
    // Three outcomes: an explicit "not filled" writes noFill; a direct colour (top byte zero) with
    // fill type 0 or no type writes a solid fill; anything else writes no fill element. A missing
    // "filled" attribute does not count as unfilled.
    if (filled && *filled == 0)
        spPr.new_noFill();
    else if (fill && (std::uint32_t(*fill) >> 24) == 0 && type.value_or(0) == 0)
        spPr.new_solidFill()->new_srgbClr()->set_val(xmlbind::opt_u32(rgb(*fill)));
    auto* ln = spPr.new_ln();
    const auto on = dgxio::get_attribute(set, dgxio::attr::line_on, true);
    // A line that is switched off needs an explicit noFill, since leaving the element empty would
    // hand the choice to the reader. Width and colour are then skipped.
    if (on && *on == 0) {
        ln->new_noFill();
        return;
    }
    if (const auto width = dgxio::get_attribute(set, dgxio::attr::line_width, true)) {
        float points = 0;
        const std::uint32_t bits = std::uint32_t(*width);
        // The attribute carries the bits of a float in an integer, so they are copied over and not
        // converted as a number.
        std::memcpy(&points, &bits, sizeof points);
        // Rejects NaN, infinities, negative widths and anything from 1584 points up, which also
        // keeps the product inside 32 bits. With 12700 EMU to the point, a width of 0.75 becomes
        // 9525.
        if (std::isfinite(points) && points >= 0 && points < 1584)
            ln->set_w(xmlbind::opt_i32(std::int32_t(points * 12700)));
    }
    if (const auto line = dgxio::get_attribute(set, dgxio::attr::line_color, true); line && (std::uint32_t(*line) >> 24) == 0)
        ln->new_solidFill()->new_srgbClr()->set_val(xmlbind::opt_u32(rgb(*line)));
}

} // namespace

// The members are initialised in the order the header declares them, and m_group needs m_rw->top,
// so m_rw must stay declared before m_group.
COOXMLDrawingContext::COOXMLDrawingContext(CSOOXMLRun& run, pkgzip::Part* drawingPart, pkgzip::Part* worksheetPart,
                                           msox::ooxml::dml::_2006::spreadsheetDrawing::C_CT_Drawing* drawing,
                                           CSDoc& sheet, STUB_sheet& stub)
    : m_run(run), m_drawingPart(drawingPart), m_worksheetPart(worksheetPart), m_drawing(drawing), m_sheet(sheet),
      m_stub(stub), m_ctx(stub.Context()), m_rw(std::make_unique<dgxio::ChartPartFormatting>(run.io, drawingPart)),
      m_theme(std::make_unique<COOXMLShapeContext>(run.io, ThemePartOf(run.workbookPart))),
      m_group(nullptr, nullptr, m_rw->top, nullptr)
{
}

// Defined here because the header only forward-declares the types held by the unique_ptr members,
// and destroying them needs the complete types.
COOXMLDrawingContext::~COOXMLDrawingContext() = default;

dgxio::AFactory* COOXMLDrawingContext::Factory() const
{
    return m_rw->scope ? m_rw->scope->factory() : nullptr;
}

// The result is true whatever the group's Create did, so it says nothing about how many objects
// were made.
bool COOXMLDrawingContext::CreateImportedObjects()
{
    m_group.Create(m_sheet, *this, nullptr);
    return true;
}

// Each call appends, so the anchors stand in the order of the sheet's objects. Callers make the
// element first and ask for an anchor only once they have it; otherwise a failed element would
// leave an anchor with nothing in it.
sd::C_CT_AbsoluteAnchor* COOXMLDrawingContext::MakeAbsoluteAnchor(const qvo::DRect& rect)
{
    auto* anchor = m_drawing->append_absoluteAnchor();
    anchor->new_pos()->set_x(xmlbind::opt_i64(Emu(rect.x0)));
    anchor->new_pos()->set_y(xmlbind::opt_i64(Emu(rect.y0)));
    anchor->new_ext()->set_cx(xmlbind::opt_i64(Emu(rect.x1 - rect.x0)));
    anchor->new_ext()->set_cy(xmlbind::opt_i64(Emu(rect.y1 - rect.y0)));
    anchor->new_clientData();
    return anchor;
}

sd::C_CT_Shape* COOXMLDrawingContext::WriteShape(const TPtr<qvo::I_base_object>& object, const qvo::DRect& rect)
{
    auto* sp = sd::C_CT_Shape::create(m_run.io->ct_scope());
    if (!sp)
        return nullptr;
    const int kind = calcdraw::GetObjectKind(object, m_ctx);
    // The counter is shared by shapes, pictures, groups and NextShapeId, and starts at 1, so ids
    // do not repeat within the drawing. The number in the name is the same id, as in "TextBox 3".
    const std::uint32_t id = m_shapeCounter++;
    auto* nv = sp->new_nvSpPr();
    nv->new_cNvPr()->set_id(xmlbind::opt_u32(id));
    nv->new_cNvPr()->set_name(xmlbind::opt_string((kind == 5 ? u"TextBox " : u"Shape ") + Decimal(id)));
    WriteHidden(nv->new_cNvPr(), object, m_ctx);
    WriteLink(nv->new_cNvPr(), object, m_ctx, m_run.workbook, m_drawingPart);
    auto* cnv = nv->new_cNvSpPr();
    if (kind == 5)
        cnv->set_txBox(xmlbind::opt_bool(true));
    dml::C_CT_ShapeProperties* spPr = nullptr;
    // The drawing and the attribute set fetched below are both released by hand further down, so
    // an early return added between would leak them.
    IDrawing* drawing = calcdraw::GetShapeDrawing(object, m_ctx);
    // When the reader-writer has no scope, spPr stays null and the shape is written as a plain
    // rectangle that keeps its place, rotation and text.
    if (m_rw->Ready()) {
        dgxio::Shape* shape = m_rw->top->add_shape();
        IAttributeSet* set = nullptr;
        if (drawing)
            drawing->DoAttributeSet(2, &set);
        // Curves and text art keep their outline; every other kind its preset.
        if (drawing && (kind == 3 || kind == 4)) {
            auto* custom = m_rw->scope->factory()->create_custom_geometry(m_rw->scope.get());
            if (custom->import_drawing(drawing))
                shape->custom = custom;
        }
        // This also catches a curve or text art whose outline could not be imported, because
        // custom was then left unset. When the import of the preset answers 2, it is repeated with
        // shape type 1.
        if (!shape->custom) {
            shape->preset = m_rw->scope->factory()->create_preset_geometry(m_rw->scope.get());
            if (shape->preset->import_attributes(object->get_shape_type(m_ctx), set) == 2)
                shape->preset->import_attributes(1, set);
        }
        spPr = shape->write_shape_properties();
        if (spPr && set)
            WriteFillAndLine(*spPr, set);
        // The outline's points are EMU of the drawing's own box: each path says how big that
        // box is, so readers scale it onto the shape.
        _tagAARect_i box{};
        // A custom geometry, its drawing and a readable box are all needed here; if one is
        // missing, the paths stay as they were written.
        if (spPr && shape->custom && drawing && SUCCEEDED(drawing->GetBox(&box)))
            if (auto* paths = spPr->get_custGeom() ? spPr->get_custGeom()->get_pathLst() : nullptr)
                for (std::uint32_t i = 0; i < paths->path_count(); ++i) {
                    dml::C_CT_Path2D* path = paths->path_at(i);
                    // Only a missing size is filled in, so one already on the path is kept. A box
                    // running from 0 to 72 gives 72 * 12700 = 914400.
                    if (!path->get_w().has())
                        path->set_w(xmlbind::opt_i64(std::int64_t(double(box.Xmax - box.Xmin) * 12700)));
                    if (!path->get_h().has())
                        path->set_h(xmlbind::opt_i64(std::int64_t(double(box.Ymax - box.Ymin) * 12700)));
                }
        if (set)
            set->Release();
    }
    if (drawing)
        drawing->Release();
    if (spPr)
        sp->put_spPr(spPr);
    else
        sp->new_spPr()->new_prstGeom()->set_prst(xmlbind::opt_u32(kPresetRect));
    // The transform goes into the properties just attached, whichever branch supplied them, so
    // new_spPr has to hand back that element and not a fresh one. A rotation of zero writes no
    // attribute.
    auto* xfrm = sp->new_spPr()->new_xfrm();
    if (const std::int32_t rot = Rotation(object, m_ctx))
        xfrm->set_rot(xmlbind::opt_i32(rot));
    Place(xfrm, rect);
    // The object's rich text as the shape's text body.
    CTextBrutalXporter exporter;
    // An object for which the exporter returns no body gets no text element at all.
    if (dml::C_CT_TextBody* body = ExportObjectText(exporter, object, m_ctx, m_run.io))
        sp->put_txBody(body);
    return sp;
}


// A picture of the image pool as a media part of its own kind where the format has one (PNG,
// JPEG, and the metafiles EMF and WMF), else as a PNG; null when the pool gives no bytes.
sd::C_CT_Picture* COOXMLDrawingContext::WritePicture(const TPtr<qvo::I_base_object>& object, const qvo::DRect& rect)
{
    TPtr<qvo::I_the_object> shell = query<qvo::I_the_object>(object);
    // The object's marker is its image number in the pool; zero or less means there is no picture
    // to write. CoCreateInstance needs COM to be initialised on the calling thread.
    const LONG image = shell ? shell->get_marker(m_ctx) : 0;
    IImageSource* pool = nullptr;
    if (image <= 0 || FAILED(CoCreateInstance(CLSID_QVImageSource, nullptr, CLSCTX_ALL, IID_IImageSource,
                                              reinterpret_cast<void**>(&pool))) ||
        !pool)
        return nullptr;
    // The picture as the pool holds it when the format has a kind for it, else as a PNG: a
    // JPEG asked for as a PNG came back as the JPEG it is, and an enhanced metafile that does
    // not turn into pixels was dropped from the save.
    struct Kind {
        LONG type;
        const char16_t* extension;
        const char16_t* contentType;
    };
    static constexpr Kind kKinds[] = {{QVIMAGE_PNG, u"png", u"image/png"},
                                      {QVIMAGE_JPEG, u"jpeg", u"image/jpeg"},
                                      {QVIMAGE_EMF, u"emf", u"image/x-emf"},
                                      {QVIMAGE_WMF, u"wmf", u"image/x-wmf"}};
    auto kindOf = [](LONG type) -> const Kind* {
        for (const Kind& k : kKinds)
            if (k.type == type)
                return &k;
        return nullptr;
    };
    LONG type = 0, size = 0;
    BYTE* bits = nullptr;
    HRESULT hr = pool->SaveImageBits(image, QVIMAGE_ASSTORED, &type, &size, &bits);
    // The stored form is given up when the call fails, gives no bytes or names a type missing from
    // the table. The first buffer must be freed before the second call overwrites the pointer;
    // CoTaskMemFree accepts null.
    if (FAILED(hr) || !bits || size <= 0 || !kindOf(type)) {
        CoTaskMemFree(bits);
        bits = nullptr;
        hr = pool->SaveImageBits(image, QVIMAGE_PNG, &type, &size, &bits);
    }
    pool->Release();
    std::vector<std::uint8_t> bytes;
    // The bytes are copied so that the pool's buffer can be freed at once, leaving the later
    // returns with nothing to release.
    if (SUCCEEDED(hr) && bits && size > 0)
        bytes.assign(bits, bits + size);
    CoTaskMemFree(bits);
    // The kind comes from the type the pool reported and not from the one requested, so the
    // extension and content type match the bytes even when a request for PNG returns a JPEG.
    const Kind* kind = kindOf(type);
    if (bytes.empty() || !kind)
        return nullptr;
    if (kind->type != QVIMAGE_PNG)
        m_run.package->content_types().add_default(kind->extension, kind->contentType);
    // The number is counted on the run and not on this context, so pictures of different sheets
    // get different part names.
    pkgzip::Part* media = m_run.package->create_part(u"/xl/media/image" + Decimal(++m_run.media) + u"." + kind->extension,
                                                     kind->contentType);
    // The relationship starts at the drawing part, because the embed id written below is looked up
    // among that part's own relationships.
    pkgzip::Relationship* rel = media ? m_drawingPart->relationships().add(media, kRel + u"image") : nullptr;
    xmlbind::stream_ptr stream = media ? media->stream() : nullptr;
    // Unlike a picture without bytes, which is passed over quietly, this marks the run and the
    // context as failed. The id is taken only after this point, so a picture that is left out uses
    // none up.
    if (!rel || !stream) {
        m_run.error = "cannot create a part";
        m_failed = true;
        return nullptr;
    }
    stream->write(bytes.data(), bytes.size());
    auto* pic = sd::C_CT_Picture::create(m_run.io->ct_scope());
    const std::uint32_t id = m_shapeCounter++;
    auto* nv = pic->new_nvPicPr();
    nv->new_cNvPr()->set_id(xmlbind::opt_u32(id));
    nv->new_cNvPr()->set_name(xmlbind::opt_string(u"Picture " + Decimal(id)));
    WriteHidden(nv->new_cNvPr(), object, m_ctx);
    WriteLink(nv->new_cNvPr(), object, m_ctx, m_run.workbook, m_drawingPart);
    nv->new_cNvPicPr();
    auto* fill = pic->new_blipFill();
    fill->new_blip()->set_embed(xmlbind::opt_string(rel->id()));
    fill->new_stretch()->new_fillRect();
    auto* spPr = pic->new_spPr();
    auto* xfrm = spPr->new_xfrm();
    if (const std::int32_t rot = Rotation(object, m_ctx))
        xfrm->set_rot(xmlbind::opt_i32(rot));
    Place(xfrm, rect);
    spPr->new_prstGeom()->set_prst(xmlbind::opt_u32(kPresetRect));
    return pic;
}


// Recursive: a member that is itself a group comes back here with its own rectangle. A group
// without a holder, or whose members were all passed over, is still returned, just empty.
sd::C_CT_GroupShape* COOXMLDrawingContext::WriteGroup(const TPtr<qvo::I_base_object>& object, const qvo::DRect& rect)
{
    auto* group = sd::C_CT_GroupShape::create(m_run.io->ct_scope());
    if (!group)
        return nullptr;
    auto* nv = group->new_nvGrpSpPr();
    const std::uint32_t id = m_shapeCounter++;
    nv->new_cNvPr()->set_id(xmlbind::opt_u32(id));
    nv->new_cNvPr()->set_name(xmlbind::opt_string(u"Group " + Decimal(id)));
    WriteHidden(nv->new_cNvPr(), object, m_ctx);
    WriteLink(nv->new_cNvPr(), object, m_ctx, m_run.workbook, m_drawingPart);
    nv->new_cNvGrpSpPr();
    auto* xfrm = group->new_grpSpPr()->new_xfrm();
    if (const std::int32_t rot = Rotation(object, m_ctx))
        xfrm->set_rot(xmlbind::opt_i32(rot));
    // The members keep sheet coordinates: the child space is the group's own rectangle.
    Place(xfrm, rect);
    // With the child space equal to the outer rectangle, readers neither move nor scale the
    // members. A group from (100, 50) to (300, 150) has both offsets at 952500, 476250 and both
    // extents at 1905000, 952500, so a member at x = 120 is written as 1143000, just as it would
    // be outside the group.
    xfrm->new_chOff()->set_x(xmlbind::opt_i64(Emu(rect.x0)));
    xfrm->new_chOff()->set_y(xmlbind::opt_i64(Emu(rect.y0)));
    xfrm->new_chExt()->set_cx(xmlbind::opt_i64(Emu(rect.x1 - rect.x0)));
    xfrm->new_chExt()->set_cy(xmlbind::opt_i64(Emu(rect.y1 - rect.y0)));
    TPtr<qvo::I_base_object_holder> holder = query<qvo::I_base_object_holder>(object);
    // The iterator belongs to this function and is deleted with the unique_ptr.
    std::unique_ptr<qvo::object_iterator> it(holder ? holder->iterate() : nullptr);
    for (; it && !it->is_done(); it->next()) {
        TPtr<qvo::I_base_object> member;
        it->current(member);
        if (!member)
            continue;
        const qvo::DRect box = Bounds(member, m_ctx);
        if (query<qvo::I_base_object_holder>(member) && member->get_kind(m_ctx) == qvo::kind_group) {
            if (sd::C_CT_GroupShape* inner = WriteGroup(member, box))
                group->push_grpSp(inner);
            continue;
        }
        const int kind = calcdraw::GetObjectKind(member, m_ctx);
        if (kind >= 2 && kind <= 5) {
            if (sd::C_CT_Shape* sp = WriteShape(member, box))
                group->push_sp(sp);
        } else if (kind == kKindPicture) {
            if (sd::C_CT_Picture* pic = WritePicture(member, box))
                group->push_pic(pic);
        } else if (kind == calcdraw::kind_chart) {
            // The last argument of WriteSheetChart is true for a chart inside a group and false
            // for one with its own anchor. The frame is attached only when the chart was written.
            auto* frame = sd::C_CT_GraphicalObjectFrame::create(m_run.io->ct_scope());
            if (frame && WriteSheetChart(*this, frame, member, box, true))
                group->push_graphicFrame(frame);
        }
        // Embedded objects and notes inside a group have no place in the drawing part.
    }
    return group;
}

void COOXMLDrawingContext::WriteShapeAnchor(const qvo::DRect& rect, const TPtr<qvo::I_base_object>& object)
{
    if (sd::C_CT_Shape* sp = WriteShape(object, rect))
        MakeAbsoluteAnchor(rect)->put_sp(sp);
}

void COOXMLDrawingContext::WritePictureAnchor(const qvo::DRect& rect, const TPtr<qvo::I_base_object>& object)
{
    if (sd::C_CT_Picture* pic = WritePicture(object, rect))
        MakeAbsoluteAnchor(rect)->put_pic(pic);
}

void COOXMLDrawingContext::WriteGroupAnchor(const qvo::DRect& rect, const TPtr<qvo::I_base_object>& group)
{
    if (sd::C_CT_GroupShape* grpSp = WriteGroup(group, rect))
        MakeAbsoluteAnchor(rect)->put_grpSp(grpSp);
}

// Kinds not named here are passed over without an error. Charts build their frame here because
// they have no anchor method of their own.
void COOXMLDrawingContext::WriteObject(const qvo::DRect& rect, const TPtr<qvo::I_base_object>& object)
{
    if (query<qvo::I_base_object_holder>(object) && object->get_kind(m_ctx) == qvo::kind_group) {
        WriteGroupAnchor(rect, object);
        return;
    }
    const int kind = calcdraw::GetObjectKind(object, m_ctx);
    if (kind >= 2 && kind <= 5) {
        WriteShapeAnchor(rect, object);
    } else if (kind == kKindPicture) {
        WritePictureAnchor(rect, object);
    } else if (kind == calcdraw::kind_chart) {
        auto* frame = sd::C_CT_GraphicalObjectFrame::create(m_run.io->ct_scope());
        if (frame && WriteSheetChart(*this, frame, object, rect, false))
            MakeAbsoluteAnchor(rect)->put_graphicFrame(frame);
    }
}

bool COOXMLDrawingContext::WriteObjects()
{
    for (const TPtr<qvo::I_base_object>& object : m_stub.Objects().items()) {
        // The flag is checked between sheet objects only: a group in which a picture's part failed
        // still finishes its other members before the walk stops.
        if (m_failed)
            break;
        if (!IsCommentNote(object, m_ctx))
            WriteObject(Bounds(object, m_ctx), object);
    }
    // This tells about the root group of imported shapes and not whether anything was written;
    // failures are reported by Failed().
    return m_group.Count() > 0;
}

std::unique_ptr<COOXMLDrawingContext> CSOOXMLContext::SaveSheetDrawing(sml::C_CT_Worksheet& ws, pkgzip::Part& worksheetPart,
                                                                       CSOOXMLRun& run, CSDoc& sheet, int index)
{
    STUB_sheet* stub = calcdraw::FindSheetStub(sheet);
    // Null here means there is nothing to write and leaves run.error untouched, which is how the
    // caller tells it from the failure below.
    if (!stub || !HasDrawingObjects(*stub))
        return nullptr;
    // The index counts from zero and the part names from one, so sheet 0 gets drawing1.xml.
    pkgzip::Part* part = run.package->create_part(u"/xl/drawings/drawing" + Decimal(index + 1) + u".xml",
                                                  u"application/vnd.openxmlformats-officedocument.drawing+xml");
    pkgzip::Relationship* rel = part ? worksheetPart.relationships().add(part, kRel + u"drawing") : nullptr;
    auto* root = sd::C_CT_Drawing::create(run.io->ct_scope());
    if (!rel || !root) {
        run.error = "cannot create a part";
        return nullptr;
    }
    // The worksheet names the drawing only once the part, its relationship and the root element
    // all exist, so a failure above leaves no dangling reference in the sheet.
    ws.new_drawing()->set_id(xmlbind::opt_string(rel->id()));
    // The context is returned even when an object failed, and its root element still has to be
    // saved by the caller; run.error shows whether a media part could not be made.
    auto drawing = std::make_unique<COOXMLDrawingContext>(run, part, &worksheetPart, root, sheet, *stub);
    (void)drawing->WriteObjects();
    return drawing;
}
