#include "apps/qvcalc/xlsx/OOXMLShape.h"

#include "apps/qvcalc/drawing/Comments.h"
#include "apps/qvcalc/drawing/SheetGeometry.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/xlsx/OOXMLDrawingContext.h"
#include "apps/qvcalc/xlsx/OOXMLShapeContext.h"
#include "apps/qvcalc/xlsx/SheetDrawings.h"
#include "apps/qvcalc/xlsx/TextAccumulator.h"
#include "apps/qvcalc/xlsx/XlsxRun.h"

#include "libs/qvo/layout/Iterators.h"
#include "libs/qvo/objects/Group.h"
#include "libs/qvow/zoo/Creators.h"
#include "libs/qvow/zoo/PictureImport.h"
#include "libs/qvow/zoo/TextItem.h"
#include "platform/com/ObjBase.h"
#include "platform/win/File.h"
#include "platform/win/Handle.h"
#include "platform/win/Utf.h"
#include "servers/qvdraw/public/Drawings.h"
#include "shared/dgxio/chart/ChartData.h"
#include "shared/dgxio/geometry/CustomGeometry.h"
#include "shared/dgxio/items/Items.h"
#include "shared/dgxio/tables/PresetGeometry.h"
#include "shared/dgxio/theme/Theme.h"
#include "support/graphics/public/GraphicsInterfaces.h"
#include "support/pkgzip/Package.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Value.h"

#include "oxcomplex/dml_ct.h"
#include "oxcomplex/sd_ct.h"

#include <algorithm>
#include <cmath>

namespace sd = msox::ooxml::dml::_2006::spreadsheetDrawing;
namespace dml = msox::ooxml::dml::_2006::main;

using qvo::query;
using qvo::TPtr;

namespace {

constexpr double kEmuPerUnit = 9525.0;
constexpr double kRadiansPerDegree = 0.017453292519943278;
// About 56 inches: no offset or size of a package goes further.
constexpr std::int64_t kMaxEmu = std::int64_t(1) << 40;

template <class Xfrm>
bool Extent(const Xfrm* xfrm, std::int64_t& x, std::int64_t& y, std::int64_t& cx, std::int64_t& cy)
{
    if (!xfrm || !xfrm->get_off() || !xfrm->get_ext())
        return false;
    x = std::clamp<std::int64_t>(xfrm->get_off()->get_x().value, -kMaxEmu, kMaxEmu);
    y = std::clamp<std::int64_t>(xfrm->get_off()->get_y().value, -kMaxEmu, kMaxEmu);
    cx = std::clamp<std::int64_t>(xfrm->get_ext()->get_cx().value, 0, kMaxEmu);
    cy = std::clamp<std::int64_t>(xfrm->get_ext()->get_cy().value, 0, kMaxEmu);
    return true;
}

// Turns counter-clockwise in radians, as the sheet keeps them; DrawingML turns the other way.
template <class Xfrm>
void Turn(const Xfrm* xfrm, const TPtr<qvo::I_base_object>& object, const qvo::ctx::c_ctx& c)
{
    if (!object || !xfrm || !xfrm->get_rot().has() || xfrm->get_rot().value % 21600000 == 0)
        return;
    const double degrees = -double(xfrm->get_rot().value % 21600000) / 60000.0;
    if (TPtr<qvo::I_anchor> a = query<qvo::I_anchor>(object))
        a->set_angle(c, float(degrees * kRadiansPerDegree));
}

} // namespace

// ---- the base ----

COOXMLBaseShape::COOXMLBaseShape(const AnchorPoint* from, const AnchorPoint* to)
{
    if (from)
        m_from = *from;
    if (to)
        m_to = *to;
}

COOXMLBaseShape::~COOXMLBaseShape() = default;

qvo::DRect COOXMLBaseShape::Rectangle(const CSDoc& sheet, std::int64_t x, std::int64_t y, std::int64_t cx,
                                      std::int64_t cy, bool sized, bool flipH, bool flipV) const
{
    qvo::DRect rect{};
    if (m_from && m_to)
        rect = {AnchorX(sheet, *m_from), AnchorY(sheet, *m_from), AnchorX(sheet, *m_to), AnchorY(sheet, *m_to)};
    else if (sized && m_parent)
        rect = m_parent->MapChild(x, y, cx, cy);
    else if (sized)
        rect = {double(x) / kEmuPerUnit, double(y) / kEmuPerUnit, double(x + cx) / kEmuPerUnit, double(y + cy) / kEmuPerUnit};
    if (sized && flipH)
        std::swap(rect.x0, rect.x1);
    if (sized && flipV)
        std::swap(rect.y0, rect.y1);
    return rect;
}

void COOXMLBaseShape::ApplyHidden(const TPtr<qvo::I_base_object>& object, const qvo::ctx::c_ctx& c) const
{
    if ((!m_hidden && !m_link) || !object)
        return;
    TPtr<qvo::I_properties> p = query<qvo::I_properties>(object);
    if (p && m_hidden)
        p->set_property(c, qvo::prop_hidden, qvo::c_variant::make<LONG>(1));
    if (p && m_link)
        p->set_property(c, calcdraw::prop_file_link, qvo::c_variant::make<LONG>(m_link));
}

void COOXMLBaseShape::Deliver(const TPtr<qvo::I_base_object>& object, COOXMLDrawingContext& drawing,
                              OOXMLObjects* collector, long slot)
{
    if (!object)
        return;
    if (collector) {
        collector->push_back(object);
        return;
    }
    const qvo::ctx::c_ctx& c = drawing.Context();
    TPtr<qvo::I_anchor> a = query<qvo::I_anchor>(object);
    const qvo::DRect rect = a ? a->get_rect(c) : qvo::DRect{};
    if (slot >= 0)
        drawing.Stub().insert(c, object, LONG(slot));
    drawing.Stub().move_in(c, object, rect);
}

// ---- shapes and pictures ----

COOXMLShape::COOXMLShape(const AnchorPoint* from, const AnchorPoint* to, dgxio::Shape* shape,
                         const dml::C_CT_Transform2D* xfrm)
    : COOXMLBaseShape(from, to), m_shape(shape), m_xfrm(xfrm)
{
}

COOXMLShape::~COOXMLShape() = default;

namespace {

// The media bytes go through a temporary file into the image pool. why, when given, says why a
// picture could not be made of them.
TPtr<qvo::I_base_object> MakePictureOfStream(const qvo::ctx::c_ctx& c, const xmlbind::stream_ptr& stream,
                                             const qvo::DRect& rect, std::string* why)
{
    auto fail = [&](const char* reason) {
        if (why)
            *why = reason;
        return TPtr<qvo::I_base_object>();
    };
    if (!stream)
        return {};
    if (stream->size() == 0 || stream->size() > (256u << 20))
        return fail(stream->size() ? "it is larger than 256 MiB" : "it is empty");
    WCHAR folder[MAX_PATH] = {}, file[MAX_PATH] = {};
    if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, u"qvx", 0, file))
        return {};
    bool written = false;
    HANDLE h = CreateFileW(file, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        DWORD done = 0;
        const auto bytes = stream->content();
        written = WriteFile(h, bytes.data(), DWORD(bytes.size()), &done, nullptr) && done == bytes.size();
        CloseHandle(h);
    }
    LONG image = 0;
    qvo::TDPoint<double> size{0, 0};
    if (written)
        (void)qvo::load_image(file, 0, image, size);
    DeleteFileW(file);
    if (image <= 0)
        return written ? fail("its bytes do not decode as a picture") : TPtr<qvo::I_base_object>();
    return query<qvo::I_base_object>(qvo::zoo::create_image(c, rect, ULONG(image)));
}

} // namespace

TPtr<qvo::I_base_object> MakePictureOfPart(const qvo::ctx::c_ctx& c, pkgzip::Part* media, const qvo::DRect& rect)
{
    return media ? MakePictureOfStream(c, media->stream(), rect, nullptr) : TPtr<qvo::I_base_object>();
}

TPtr<qvo::I_base_object> COOXMLShape::MakePicture(const qvo::DRect& rect, COOXMLDrawingContext& drawing) const
{
    const dml::C_CT_BlipFillProperties* fill = m_picture->get_blipFill();
    const dml::C_CT_Blip* blip = fill ? fill->get_blip() : nullptr;
    if (!blip || !blip->get_embed().has() || !drawing.DrawingPart())
        return {};
    const std::string id = qvwin::ToUtf8(blip->get_embed().value);
    pkgzip::Relationship* rel = drawing.DrawingPart()->relationships().by_id(blip->get_embed().value);
    // A picture that cannot be had is named, not dropped in silence.
    auto leftOut = [&](const pkgzip::Part* part, const std::string& why) {
        NoteObjectLeftOut(drawing.Run(), "A picture", drawing.Sheet(), part, why);
        return TPtr<qvo::I_base_object>();
    };
    if (!rel)
        return leftOut(drawing.DrawingPart(), "its relationship " + id + " is missing");
    if (rel->mode() != pkgzip::target_mode::internal)
        return {}; // a linked picture stays outside the package
    if (!rel->target_part())
        return leftOut(drawing.DrawingPart(), "its part " + qvwin::ToUtf8(rel->target_uri().str()) +
                                                  " is missing from the package");
    xmlbind::stream_ptr stream = rel->target_part()->stream();
    if (!stream)
        return leftOut(rel->target_part(), UnreadBytesReason(drawing.Run()));
    std::string why;
    TPtr<qvo::I_base_object> picture = MakePictureOfStream(drawing.Context(), stream, rect, &why);
    if (!picture && !why.empty())
        return leftOut(rel->target_part(), why);
    return picture;
}

void COOXMLShape::Create(CSDoc& sheet, COOXMLDrawingContext& drawing, OOXMLObjects* collector)
{
    const qvo::ctx::c_ctx& c = drawing.Context();
    std::int64_t x = 0, y = 0, cx = 0, cy = 0;
    const bool sized = Extent(m_xfrm, x, y, cx, cy);
    const bool flipH = sized && m_xfrm->get_flipH().has() && m_xfrm->get_flipH().value;
    const bool flipV = sized && m_xfrm->get_flipV().has() && m_xfrm->get_flipV().value;
    const qvo::DRect rect = Rectangle(sheet, x, y, cx, cy, sized, flipH, flipV);
    TPtr<qvo::I_base_object> made;
    if (m_picture) {
        made = MakePicture(rect, drawing);
    } else if (m_shape) {
        dgxio::AShapePropsContext* props = drawing.ThemeContext();
        if (!props)
            props = &drawing.ReaderWriter();
        IAttributeSet* set = nullptr;
        CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, IID_IAttributeSet, reinterpret_cast<void**>(&set));
        if (set) {
            dgxio::set_attribute(set, dgxio::attr::filled, 0);
            dgxio::set_attribute(set, dgxio::attr::line_on, 0);
            m_shape->apply(*props, set);
        }
        // A custom outline becomes a curve drawn through it; a preset the drawing server has no
        // shape type for comes in as a rectangle.
        const LONG type = m_shape->preset && m_shape->preset->has_shape_type() ? m_shape->preset->shape_type() : 1;
        TPtr<qvo::I_the_object> object;
        if (m_shape->custom && !m_textBox) {
            const qvo::TDPoint<double> corners[2] = {{rect.x0, rect.y0}, {rect.x1, rect.y1}};
            const LONG kinds[2] = {0, 1};
            object = qvo::zoo::create_curve(c, 2, corners, kinds, qvo::TComPtr<IUnknown>(static_cast<IUnknown*>(set)));
            IDrawing* curve = object ? calcdraw::GetShapeDrawing(query<qvo::I_base_object>(object), c) : nullptr;
            const bool drawn = curve && m_shape->custom->build_curve(curve, {rect.x0, rect.y0, rect.x1, rect.y1});
            if (curve)
                curve->Release();
            if (drawn) {
                if (TPtr<qvo::I_anchor> a = query<qvo::I_anchor>(object))
                    a->set_rect(c, rect.x0, rect.y0, rect.x1, rect.y1);
            } else {
                object = {};
            }
        }
        if (!object) {
            object = m_textBox ? qvo::zoo::create_text_box(c, rect, u"")
                               : qvo::zoo::create_autoshape(c, rect, type,
                                                            qvo::TComPtr<IUnknown>(static_cast<IUnknown*>(set)));
            // A text box takes the fill and line its shape properties give (a box of its own
            // kind starts white with a black frame).
            if (m_textBox && set && object)
                if (IDrawing* box = calcdraw::GetShapeDrawing(query<qvo::I_base_object>(object), c)) {
                    IAttributeSet* own = nullptr;
                    if (SUCCEEDED(box->GetAttributes(&own)) && own) {
                        own->Combine(set, 0);
                        box->DoAttributeSet(1, nullptr);
                        own->Release();
                    }
                    box->Release();
                }
        }
        if (set)
            set->Release();
        made = query<qvo::I_base_object>(object);
        if (made && m_shape->text) {
            CTextAccumulator text;
            // The shape style's font reference gives runs without a face of their own the
            // theme's font (a text box's body font, not the drawing layer's default).
            m_shape->text->put(props, m_shape->style ? &m_shape->style->font : nullptr, text);
            ApplyTextToObject(text, made, c);
            if (m_textAnchor >= 0)
                if (TPtr<qvo::I_the_object> shell = query<qvo::I_the_object>(made))
                    if (TPtr<qvo::zoo::text::I_text_item> item =
                            query<qvo::zoo::text::I_text_item>(shell->find_decorator(c, u"text")))
                        item->set_valign(c, m_textAnchor);
        }
    }
    Turn(m_xfrm, made, c);
    ApplyHidden(made, c);
    Deliver(made, drawing, collector, SheetSlot());
}

// ---- groups ----

COOXMLShapeGroup::COOXMLShapeGroup(const AnchorPoint* from, const AnchorPoint* to, dgxio::Group* group,
                                   const sd::C_CT_GroupShape* element)
    : COOXMLBaseShape(from, to), m_group(group), m_element(element)
{
}

COOXMLShapeGroup::~COOXMLShapeGroup() = default;

COOXMLBaseShape& COOXMLShapeGroup::Append(std::unique_ptr<COOXMLBaseShape> member, long slot)
{
    member->m_parent = m_element ? this : nullptr;
    member->m_slot = slot;
    m_members.push_back(std::move(member));
    return *m_members.back();
}

qvo::DRect COOXMLShapeGroup::MapChild(std::int64_t x, std::int64_t y, std::int64_t cx, std::int64_t cy) const
{
    const double x0 = m_x + (double(x) - m_ox) * m_sx, y0 = m_y + (double(y) - m_oy) * m_sy;
    return {x0, y0, x0 + double(cx) * m_sx, y0 + double(cy) * m_sy};
}

void COOXMLShapeGroup::Create(CSDoc& sheet, COOXMLDrawingContext& drawing, OOXMLObjects* collector)
{
    const qvo::ctx::c_ctx& c = drawing.Context();
    OOXMLObjects made;
    if (!m_element) {
        // The root: each member at the place the part gave it; a member that makes nothing
        // leaves no gap.
        long missing = 0;
        for (const auto& member : m_members) {
            made.clear();
            member->Create(sheet, drawing, &made);
            if (made.empty()) {
                ++missing;
                continue;
            }
            const long slot = member->SheetSlot() >= 0 ? member->SheetSlot() - missing : -1;
            Deliver(made.front(), drawing, nullptr, slot);
        }
        return;
    }
    const dml::C_CT_GroupTransform2D* xfrm = m_element->get_grpSpPr() ? m_element->get_grpSpPr()->get_xfrm() : nullptr;
    std::int64_t x = 0, y = 0, cx = 0, cy = 0;
    const bool sized = Extent(xfrm, x, y, cx, cy);
    const qvo::DRect rect = Rectangle(sheet, x, y, cx, cy, sized, false, false);
    // Members are placed through the child space onto the group's rectangle.
    m_x = rect.x0;
    m_y = rect.y0;
    m_ox = m_oy = 0;
    m_sx = m_sy = 1.0 / kEmuPerUnit;
    if (xfrm && xfrm->get_chOff() && xfrm->get_chExt() && xfrm->get_chExt()->get_cx().value > 0 &&
        xfrm->get_chExt()->get_cy().value > 0) {
        m_ox = double(std::clamp<std::int64_t>(xfrm->get_chOff()->get_x().value, -kMaxEmu, kMaxEmu));
        m_oy = double(std::clamp<std::int64_t>(xfrm->get_chOff()->get_y().value, -kMaxEmu, kMaxEmu));
        m_sx = (rect.x1 - rect.x0) / double(xfrm->get_chExt()->get_cx().value);
        m_sy = (rect.y1 - rect.y0) / double(xfrm->get_chExt()->get_cy().value);
    } else if (sized) {
        m_ox = double(x);
        m_oy = double(y);
    }
    for (const auto& member : m_members)
        member->Create(sheet, drawing, &made);
    if (made.empty())
        return;
    TPtr<qvo::I_group> group = qvo::create_group_object(c, qvo::iterators::impl::make_simple<qvo::object_iterator>(made));
    TPtr<qvo::I_base_object> object = query<qvo::I_base_object>(group);
    if (TPtr<qvo::I_anchor> a = object ? query<qvo::I_anchor>(object) : TPtr<qvo::I_anchor>()) {
        if (From() && To())
            a->set_rect(c, rect.x0, rect.y0, rect.x1, rect.y1);
        else if (sized)
            a->set_rect(c, rect.x0, rect.y0, rect.x1, rect.y1);
    }
    Turn(xfrm, object, c);
    ApplyHidden(object, c);
    Deliver(object, drawing, collector, SheetSlot());
}
