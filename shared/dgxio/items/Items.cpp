/*
 * Moves drawing shapes between bound DrawingML or VML elements, an item tree, and attribute sets.
 * The read methods fill a shape's property items from an element, import_attributes fills them
 * from a set, and the write methods build new elements from whatever items are present; apply puts
 * them into a set. Property items come mostly from the scope's factory and hang off the shape as
 * plain pointers, where null means that the property was not given. New elements are created in
 * the binding scope reached through the item's scope, so without one the writers return null.
 * Reading has to come before writing or applying, since both see only what the items hold at that
 * moment.
 */
#include "shared/dgxio/items/Items.h"

#include "shared/dgxio/geometry/CustomGeometry.h"

#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/props/Effects.h"
#include "shared/dgxio/props/Fills.h"
#include "shared/dgxio/props/Pictures.h"
#include "shared/dgxio/props/Outline.h"
#include "shared/dgxio/tables/PresetGeometry.h"
#include "shared/dgxio/text/Text.h"
#include "shared/dgxio/theme/Theme.h"
#include "shared/dgxio/vml/Colors.h"
#include "shared/dgxio/vml/VmlItems.h"
#include "shared/dgxio/vml/VmlStyle.h"
#include "oxcomplex/vml/CT_Textbox.h"

#include "oxcomplex/dml/CT_Connection.h"
#include "oxcomplex/dml/CT_GraphicalObject.h"
#include "oxcomplex/dml/CT_GraphicalObjectData.h"
#include "oxcomplex/dml/CT_NonVisualConnectorProperties.h"
#include "oxcomplex/dml/CT_NonVisualDrawingProps.h"
#include "oxcomplex/dml/CT_NonVisualDrawingShapeProps.h"
#include "oxcomplex/dml/CT_NonVisualPictureProperties.h"
#include "oxcomplex/dml/CT_Point2D.h"
#include "oxcomplex/dml/CT_PositiveSize2D.h"
#include "oxcomplex/dml/CT_ShapeProperties.h"
#include "oxcomplex/dml/CT_EffectContainer.h"
#include "oxcomplex/dml/CT_EffectList.h"
#include "oxcomplex/dml/CT_LineProperties.h"
#include "oxcomplex/dml/CT_CustomGeometry2D.h"
#include "oxcomplex/dml/CT_PresetGeometry2D.h"
#include "oxcomplex/dml/CT_TextBody.h"
#include "oxcomplex/dml/CT_Transform2D.h"
#include "oxcomplex/vml/CT_Arc.h"
#include "oxcomplex/vml/CT_Line.h"
#include "oxcomplex/vml/CT_Oval.h"
#include "oxcomplex/vml/CT_Rect.h"
#include "oxcomplex/vml/CT_RoundRect.h"
#include "oxcomplex/vml/CT_Shape.h"
#include "oxcomplex/vmlw/CT_Wrap.h"
#include "oxcomplex/vml/CT_Group.h"
#include "support/xmlbind/Dispatch.h"
#include "support/xmlbind/Scopes.h"

#include <cmath>
#include <limits>
#include <utility>

namespace dgxio {

namespace {

// One point is 1/72 inch and one inch is 914400 EMU, so 914400 / 72 = 12700 EMU make a point.
constexpr double k_emu_per_point = 12700.0;

// Walks from the item to the scope in which bound elements are created. A missing link on the way
// gives null instead of a crash, and the writers turn that into a null result.
xmlbind::impl::CTSCOPE* ct_scope(const AItem& item)
{
    xmlbind::impl::IOSCOPE* io = item.scope() ? item.scope()->ioscope() : nullptr;
    return io ? io->ct_scope() : nullptr;
}

// Creates a bound element of type T in the item's binding scope. The scope keeps charge of the
// element, so callers hand the pointer on and do not delete it. Null has to be expected by every
// caller.
template <class T>
T* make(const AItem& item)
{
    xmlbind::impl::CTSCOPE* s = ct_scope(item);
    return s ? T::create(s) : nullptr;
}

// Truncation toward zero into 32 bits; values beyond the range stop at its ends.
std::int32_t truncate32(double v)
{
    // NaN fails both range comparisons below and would reach the cast, where converting it to an
    // integer is undefined behaviour.
    if (std::isnan(v))
        return 0;
    // The ends are tested before the cast because converting a double outside the int32 range is
    // undefined. For example 3e9 gives 2147483647, while 10.9 gives 10 and -10.9 gives -10.
    if (v >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

} // namespace

std::u16string vml_shape_id(std::int32_t id)
{
    std::u16string digits;
    // Widened to 64 bits so that negating the smallest 32-bit value, -2147483648, does not
    // overflow.
    std::int64_t v = id;
    bool negative = v < 0;
    if (negative)
        v = -v;
    // Digits come out lowest first and are inserted at the front: 1025 yields 5, 2, 0, 1 and ends
    // as "1025". The loop runs at least once, so 0 gives "0" and not an empty string.
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + v % 10));
        v /= 10;
    } while (v);
    // The sign goes in front of the digits but behind the prefix, so -7 becomes "_x0000_s-7".
    if (negative)
        digits.insert(digits.begin(), u'-');
    return u"_x0000_s" + digits;
}

// ---- transforms ----

void Transform2D::read(const dml::C_CT_Transform2D& xfrm)
{
    auto value32 = [](const xmlbind::opt_i64& v) {
        return v.absent ? 0 : static_cast<std::int32_t>(v.value);
    };
    std::int32_t x = 0, y = 0, cx = 0, cy = 0;
    if (auto* off = xfrm.get_off()) {
        x = value32(off->get_x());
        y = value32(off->get_y());
    }
    if (auto* ext = xfrm.get_ext()) {
        cx = value32(ext->get_cx());
        cy = value32(ext->get_cy());
    }
    const double k = 1.0 / k_emu_per_point;
    // The far edges are summed as doubles, because x + cx may exceed 32 bits. With x = 127000 and
    // cx = 1270000 the left edge is 10 and the right edge 110.
    Bounds b{x * k, y * k, (static_cast<double>(x) + cx) * k, (static_cast<double>(y) + cy) * k};
    xmlbind::opt_bool flip_h = xfrm.get_flipH();
    xmlbind::opt_bool flip_v = xfrm.get_flipV();
    // An absent flag means no flip. A set one swaps the edges, so 10 and 110 become left 110 and
    // right 10, which is what write() looks for.
    if (!flip_h.absent && flip_h.value)
        std::swap(b.left, b.right);
    if (!flip_v.absent && flip_v.value)
        std::swap(b.top, b.bottom);
    bounds = b;
    xmlbind::opt_i32 rot = xfrm.get_rot();
    // The file counts in 60000ths of a degree with clockwise positive, the item in degrees with
    // counter-clockwise positive, hence the negative divisor: 5400000 becomes -90. Without the
    // attribute the rotation is left alone, so that "absent" stays distinct from 0.
    if (!rot.absent)
        rotation = static_cast<float>(rot.value / -60000.0);
}

dml::C_CT_Transform2D* Transform2D::write() const
{
    auto* xfrm = make<dml::C_CT_Transform2D>(*this);
    if (!xfrm)
        return nullptr;
    // Unset bounds are written as an offset and extent of zero; off and ext are not left out.
    Bounds b = bounds.value_or(Bounds{});
    double left = b.left * k_emu_per_point, top = b.top * k_emu_per_point;
    double right = b.right * k_emu_per_point, bottom = b.bottom * k_emu_per_point;
    // Recovers the flips from the edge order and puts the edges back in ascending order, so that
    // the extents below do not turn negative. Left 110 and right 10 give flipH, x = 127000 and cx
    // = 1270000. Equal edges count as not flipped.
    bool flip_h = left > right, flip_v = top > bottom;
    if (flip_h)
        std::swap(left, right);
    if (flip_v)
        std::swap(top, bottom);
    auto* off = xfrm->new_off();
    auto* ext = xfrm->new_ext();
    if (off) {
        off->set_x(xmlbind::opt_i64(truncate32(left)));
        off->set_y(xmlbind::opt_i64(truncate32(top)));
    }
    if (ext) {
        ext->set_cx(xmlbind::opt_i64(truncate32(right - left)));
        ext->set_cy(xmlbind::opt_i64(truncate32(bottom - top)));
    }
    // Multiplying by -60000 undoes the division in read(), so -90 is written as 5400000. An unset
    // rotation leaves the attribute out.
    if (rotation)
        xfrm->set_rot(xmlbind::opt_i32(truncate32(static_cast<double>(*rotation) * -60000.0)));
    // Both flags are written even when false, so the output carries an explicit flipH="0" instead
    // of relying on the default.
    xfrm->set_flipH(xmlbind::opt_bool(flip_h));
    xfrm->set_flipV(xmlbind::opt_bool(flip_v));
    return xfrm;
}

// ---- shapes ----

Transform2D* BShape::create_transform()
{
    transform_ = scope()->factory()->create_transform(scope());
    return transform_;
}

VmlStyle* BShape::create_vml_style()
{
    vml_style_ = scope()->factory()->create_vml_style(scope());
    return vml_style_;
}

VmlTextbox* BShape::create_vml_textbox()
{
    vml_textbox_ = scope()->factory()->create_vml_textbox(scope());
    return vml_textbox_;
}

// The new child is created with this group as its context and appended, so child(index) follows
// the order of the add calls. The same holds for add_group and add_graphic, which share the one
// list.
Shape* Group::add_shape()
{
    Shape* s = scope()->factory()->create_shape(this);
    children_.push_back(s);
    return s;
}

Group* Group::add_group()
{
    Group* g = scope()->factory()->create_child_group(this);
    children_.push_back(g);
    return g;
}

Graphic* Group::add_graphic()
{
    Graphic* g = scope()->factory()->create_graphic(this);
    children_.push_back(g);
    return g;
}

// A group takes only the style from its element. Its children are not read here; they have to be
// added through the add methods.
void Group::read_vml(xmlbind::impl::A_CT_base* element)
{
    if (element)
        create_vml_style()->read(element);
}

// Builds the group element alone, without its children. Id and style are written only when set.
msox::vml::C_CT_Group* Group::write_vml_group() const
{
    auto* g = make<msox::vml::C_CT_Group>(*this);
    if (!g)
        return nullptr;
    if (id_)
        g->set_id(xmlbind::opt_string(vml_shape_id(*id_)));
    if (vml_style_)
        g->set_style(xmlbind::opt_string(vml_style_->write()));
    g->set_element_name(k_vml_uri, u"vml", u"group");
    return g;
}

// Fills the shape from any VML shape element. Geometry depends on the element's kind and
// attributes, while style, text box, picture, fill, outline and shadow items are created on every
// call, so a non-null pointer to one of them does not prove that the element contained such a
// child.
void Shape::read_vml(xmlbind::impl::A_CT_base* element)
{
    if (!element)
        return;
    // Only a generic shape element with a path attribute has a freeform path to keep. The geometry
    // object is constructed directly with the scope, not through the factory.
    if (const auto* vml_shape = element->as<msox::vml::C_CT_Shape>(); vml_shape && !vml_shape->get_path_attr().absent) {
        vml_geometry = new VmlCustomGeometry(scope());
        vml_geometry->read(element);
    }
    // A type attribute points to a preset shape type. A preset that is already there is reused and
    // updated, not replaced. When a shape has both type and path, both items exist, and write_vml
    // then goes by the preset.
    if (element->as<msox::vml::C_CT_Shape>() && attribute_text(element, u"type")) {
        if (!preset)
            preset = scope()->factory()->create_preset_geometry(scope());
        (void)read_vml_type(*preset, element);
    }
    create_vml_style()->read(element);
    create_vml_textbox()->read(element);
    picture = scope()->factory()->create_picture_fill(scope());
    picture->read_image_data(element);
    fill = scope()->factory()->create_shape_fill(scope());
    fill->read_vml_attributes(element);
    fill->read_vml_children(element);
    outline = scope()->factory()->create_shape_outline(scope());
    outline->read_vml_attributes(element);
    outline->read_vml_children(element);
    vml_shadow = scope()->factory()->create_vml_shadow(scope());
    vml_shadow->read_vml_children(element);
}

// Leaves preset, vml_geometry and vml_shadow as they are, so values from an earlier read survive.
// The items it does read are replaced by new ones.
void Shape::read_vml_shape(const xmlbind::impl::A_CT_base* element)
{
    if (!element)
        return;
    create_vml_style()->read(element);
    create_vml_textbox()->read(element);
    picture = scope()->factory()->create_picture_fill(scope());
    picture->read_image_data(element);
    fill = scope()->factory()->create_shape_fill(scope());
    fill->read_vml_attributes(element);
    fill->read_vml_children(element);
    outline = scope()->factory()->create_shape_outline(scope());
    outline->read_vml_attributes(element);
    outline->read_vml_children(element);
}

void Shape::read_vml_style(const xmlbind::impl::A_CT_base* element)
{
    if (element)
        create_vml_style()->read(element);
}

void Shape::read_connections(const dml::C_CT_NonVisualConnectorProperties* element)
{
    if (!element)
        return;
    // A connection item is made as soon as the element exists, even if it has neither attribute.
    // Id and index are copied one by one, so that a missing one stays missing when written back.
    auto take = [this](const dml::C_CT_Connection* c) -> Connection* {
        if (!c)
            return nullptr;
        Connection* made = scope()->factory()->create_connection(scope());
        xmlbind::opt_u32 id = c->get_id(), idx = c->get_idx();
        if (!id.absent)
            made->id = static_cast<std::int32_t>(id.value);
        if (!idx.absent)
            made->idx = static_cast<std::int32_t>(idx.value);
        return made;
    };
    // An end that the element does not mention keeps the connection it had before.
    if (Connection* c = take(element->get_stCxn()))
        start_ = c;
    if (Connection* c = take(element->get_endCxn()))
        end_ = c;
}

void Shape::read_id(const dml::C_CT_NonVisualDrawingProps* element)
{
    if (!element)
        return;
    xmlbind::opt_u32 id = element->get_id();
    if (!id.absent)
        set_id(static_cast<std::int32_t>(id.value));
}

// Transform, geometry, effect and outline items are replaced only if the element has the matching
// child, so otherwise the earlier item stays. The fill is the exception: a new one is made on
// every call, and read_fill_choice then looks for the fill child.
void Shape::read_shape_properties(const dml::C_CT_ShapeProperties* element)
{
    if (!element)
        return;
    if (const auto* xfrm = element->get_xfrm())
        create_transform()->read(*xfrm);
    // Preset and custom geometry are alternatives; if a preset is found, custom geometry is not
    // looked at.
    if (const auto* prst = element->get_prstGeom()) {
        preset = scope()->factory()->create_preset_geometry(scope());
        preset->read(prst);
    } else if (const auto* cust = element->get_custGeom()) {
        custom = scope()->factory()->create_custom_geometry(scope());
        custom->read(cust);
    }
    fill = scope()->factory()->create_shape_fill(scope());
    read_fill_choice(*fill, element);
    // kind3 tells which member of the effect choice is present: 0 for the list, 1 for the graph.
    // With another value there is no effect child and no effect item is made.
    if (const xmlbind::impl::A_CT_base* effects = element->kind3() == 0 ? static_cast<xmlbind::impl::A_CT_base*>(element->get_effectLst())
                                                  : element->kind3() == 1 ? static_cast<xmlbind::impl::A_CT_base*>(element->get_effectDag())
                                                                          : nullptr) {
        effect = scope()->factory()->create_shape_effect(scope());
        read_effects(*effect, effects);
    }
    if (const auto* ln = element->get_ln()) {
        outline = scope()->factory()->create_shape_outline(scope());
        read_line(*outline, ln);
    }
}

void Shape::read_text_body(const dml::C_CT_TextBody* element)
{
    if (!element)
        return;
    text = scope()->factory()->create_text_body(scope());
    text->read(element);
}

void Shape::read_style(const dml::C_CT_ShapeStyle* element)
{
    if (!element)
        return;
    style = scope()->factory()->create_shape_style(scope());
    style->read_style(element);
}

void Shape::read_picture(const xmlbind::impl::A_CT_base* blip_fill)
{
    if (!blip_fill)
        return;
    picture = scope()->factory()->create_picture_fill(scope());
    picture->read_element(blip_fill);
}

// Zero stands both for a shape without a picture and for a picture without an image identifier.
std::uint32_t Shape::picture_id() const
{
    return picture && picture->image ? *picture->image : 0;
}

dml::C_CT_ShapeStyle* Shape::write_style() const
{
    return style ? write_default_style(*style) : nullptr;
}

// Puts the items that exist into the set; null ones are skipped. The style goes first, so the
// shape's own fill, outline and effect are applied on top of it. Custom geometry, the VML path and
// the text body take no part here.
void Shape::apply(AShapePropsContext& ctx, IAttributeSet* set)
{
    if (style)
        apply_style(*style, ctx, set);
    if (fill)
        fill->apply(ctx, set, {});
    if (outline)
        outline->apply(ctx, set, {});
    if (effect)
        effect->apply(ctx, set, {});
    if (picture)
        picture->apply(ctx, set, {});
    if (preset)
        preset->apply(ctx, set);
    if (vml_shadow)
        vml_shadow->apply(ctx, set, {});
}

// The reverse of apply. Style, fill, outline and effect items are made on every call, the style
// without reading anything into it. Picture and shadow items are made only when the set calls for
// them; otherwise the present pointers stay.
void Shape::import_attributes(AShapePropsContext& ctx, IAttributeSet* set)
{
    style = scope()->factory()->create_shape_style(scope());
    fill = scope()->factory()->create_shape_fill(scope());
    fill->read_attributes(ctx, set);
    outline = scope()->factory()->create_shape_outline(scope());
    outline->read_attributes(ctx, set);
    effect = scope()->factory()->create_shape_effect(scope());
    effect->read_attributes(ctx, set);
    if (get_attribute(set, attr::picture, true)) {
        picture = scope()->factory()->create_picture_fill(scope());
        picture->read_attributes(ctx, set);
    }
    // Only the low byte of the value decides: 0x101 counts as on, 0x100 as off. An attribute that
    // cannot be had counts as off as well.
    if (auto on = get_attribute(set, attr::shadow_on, false); on && (*on & 0xFF) != 0) {
        vml_shadow = scope()->factory()->create_vml_shadow(scope());
        vml_shadow->read_attributes(ctx, set);
    }
}

void Shape::import_style(AShapePropsContext&, IAttributeSet*)
{
    style = scope()->factory()->create_shape_style(scope());
}

// Picks the VML element from the preset's shape type, then adds attributes and children from the
// items that are set. The preset has priority; the freeform path is written when there is none.
xmlbind::impl::A_CT_base* Shape::write_vml() const
{
    // Without a preset there must be a geometry with a non-empty path. This check is also what
    // allows the switch to dereference vml_geometry when no preset exists.
    if (!preset && !(vml_geometry && !vml_geometry->path.empty()))
        return nullptr;
    xmlbind::impl::CTSCOPE* s = ct_scope(*this);
    if (!s)
        return nullptr;
    xmlbind::impl::A_CT_base* e = nullptr;
    const char16_t* local = u"shape";
    // Types 1, 2, 3, 19 and 20 have VML elements of their own, and the element name is set along
    // with the object so the two stay in step. In the other branches local keeps its initial value
    // "shape".
    switch (preset ? preset->shape_type() : -1) {
    case -1:
        if ((e = msox::vml::C_CT_Shape::create(s)))
            vml_geometry->write(e);
        break;
    case 1:
        e = msox::vml::C_CT_Rect::create(s), local = u"rect";
        break;
    case 2:
        e = msox::vml::C_CT_RoundRect::create(s), local = u"roundrect";
        break;
    case 3:
        e = msox::vml::C_CT_Oval::create(s), local = u"oval";
        break;
    case 19:
        e = msox::vml::C_CT_Arc::create(s), local = u"arc";
        break;
    case 20:
        e = msox::vml::C_CT_Line::create(s), local = u"line";
        break;
    default:
        // Other presets become a generic shape that refers to its shape type by name. Adjustments
        // are written only when there are some, so no empty adj attribute appears.
        if (auto* shape = msox::vml::C_CT_Shape::create(s)) {
            shape->set_type(xmlbind::opt_string(shape_type_reference(*preset)));
            std::u16string adj = write_adj(*preset);
            if (!adj.empty())
                shape->set_adj(xmlbind::opt_string(adj));
            e = shape;
        }
        break;
    }
    if (!e)
        return nullptr;
    // Named only now because the name depends on the branch taken. The attributes go through the
    // generic setter, since e may be one of six element classes with no common id or style setter
    // used here.
    e->set_element_name(k_vml_uri, u"vml", local);
    if (id_)
        set_attribute_text(e, u"id", vml_shape_id(*id_));
    if (vml_style_)
        set_attribute_text(e, u"style", vml_style_->write());
    if (picture)
        push_child(e, u"imagedata", picture->make_image_data());
    if (fill)
        push_child(e, u"fill", fill->make_vml_element());
    if (outline)
        push_child(e, u"stroke", outline->make_vml_element());
    // Here the stored element itself is passed on, unlike fill or stroke, whose items build a new
    // one. It is given its name first. The wrap element below is passed on in the same way.
    if (vml_textbox_ && vml_textbox_->textbox) {
        vml_textbox_->textbox->set_element_name(k_vml_uri, u"vml", u"textbox");
        push_child(e, u"textbox", vml_textbox_->textbox);
    }
    if (vml_shadow)
        push_child(e, u"shadow", vml_shadow->write_vml());
    if (vml_style_ && vml_style_->wrap)
        push_child(e, u"wrap", vml_style_->wrap);
    return e;
}

// Makes a generic shape whatever the preset: a type that write_vml would write as rect or oval is
// expressed here through the type reference. It also works without a preset, and then type and adj
// are left out.
msox::vml::C_CT_Shape* Shape::write_vml_picture() const
{
    xmlbind::impl::CTSCOPE* s = ct_scope(*this);
    auto* e = s ? msox::vml::C_CT_Shape::create(s) : nullptr;
    if (!e)
        return nullptr;
    e->set_element_name(k_vml_uri, u"vml", u"shape");
    if (id_)
        e->set_id(xmlbind::opt_string(vml_shape_id(*id_)));
    if (preset)
        e->set_type(xmlbind::opt_string(shape_type_reference(*preset)));
    if (vml_style_)
        e->set_style(xmlbind::opt_string(vml_style_->write()));
    if (preset)
        if (std::u16string adj = write_adj(*preset); !adj.empty())
            e->set_adj(xmlbind::opt_string(adj));
    if (picture)
        push_child(e, u"imagedata", picture->make_image_data());
    if (fill)
        push_child(e, u"fill", fill->make_vml_element());
    if (outline)
        push_child(e, u"stroke", outline->make_vml_element());
    return e;
}

dml::C_CT_ShapeProperties* Shape::write_shape_properties() const
{
    auto* sp = make<dml::C_CT_ShapeProperties>(*this);
    if (!sp)
        return nullptr;
    if (transform_)
        sp->put_xfrm(transform_->write());
    // At most one geometry is written, with custom geometry ahead of the preset.
    if (custom)
        sp->put_custGeom(custom->make_cust_geom());
    else if (preset)
        sp->put_prstGeom(preset->make_prst_geom());
    if (fill)
        if (xmlbind::impl::A_CT_base* f = fill->make_element())
            switch (f->type_id()) {
            case 0x5B00CE: sp->put_noFill(f); break;
            case 0x5B00CF: sp->put_solidFill(f); break;
            case 0x5B00D4: sp->put_gradFill(f); break;
            case 0x5B00D8: sp->put_blipFill(f); break;
            case 0x5B00D9: sp->put_pattFill(f); break;
            default: break;
            }
    if (outline)
        sp->put_ln(outline->make_line());
    if (effect)
        if (xmlbind::impl::A_CT_base* list = effect->make_element())
            sp->put_effectLst(list);
    return sp;
}

dml::C_CT_NonVisualDrawingProps* Shape::write_drawing_props() const
{
    auto* p = make<dml::C_CT_NonVisualDrawingProps>(*this);
    if (!p)
        return nullptr;
    if (id_)
        p->set_id(xmlbind::opt_u32(static_cast<std::uint32_t>(*id_)));
    // The schema requires a name on this element, so it is written as name="" instead of being
    // left out.
    p->set_name(xmlbind::opt_string(std::u16string()));
    return p;
}

dml::C_CT_NonVisualDrawingShapeProps* Shape::write_shape_drawing_props() const
{
    return make<dml::C_CT_NonVisualDrawingShapeProps>(*this);
}

dml::C_CT_NonVisualPictureProperties* Shape::write_picture_drawing_props() const
{
    return make<dml::C_CT_NonVisualPictureProperties>(*this);
}

dml::C_CT_NonVisualConnectorProperties* Shape::write_connector_props() const
{
    auto* p = make<dml::C_CT_NonVisualConnectorProperties>(*this);
    if (!p)
        return nullptr;
    // Copies only the values that are set, so an absent id or idx is not turned into 0.
    auto fill = [](dml::C_CT_Connection* c, const Connection& from) {
        if (!c)
            return;
        if (from.id)
            c->set_id(xmlbind::opt_u32(static_cast<std::uint32_t>(*from.id)));
        if (from.idx)
            c->set_idx(xmlbind::opt_u32(static_cast<std::uint32_t>(*from.idx)));
    };
    // The child is created only for an end that is connected; creating it regardless would put an
    // empty stCxn or endCxn into the output.
    if (start_)
        fill(p->new_stCxn(), *start_);
    if (end_)
        fill(p->new_endCxn(), *end_);
    return p;
}

// Only direct children of graphicData are taken, and the list is not cleared first, so collecting
// twice lists them twice. The frame stores plain pointers to the bound elements, which must
// therefore live as long as the list is used.
void collect_graphic_data(Graphic* frame, const dml::C_CT_GraphicalObject* graphic)
{
    const dml::C_CT_GraphicalObjectData* data = frame && graphic ? graphic->get_graphicData() : nullptr;
    if (!data)
        return;
    // Child references without a bound object are skipped, so readers of the list find no null
    // entries.
    for (const xmlbind::utils::child_ref& c : xmlbind::utils::children_of(data))
        if (c.object)
            frame->elements.push_back(c.object);
}

} // namespace dgxio
