/*
 * Turns fills into drawing-object attributes and back, and reads and writes them as DrawingML and
 * VML elements. The holder chooses a concrete kind from the element type, the VML type or the fill
 * type attribute, lets it read its own values, and later asks it to write them. A holder can carry
 * a shape-level fill, a VML fill and a primary fill at once; they are applied in that order, so
 * the primary one wins. Elements are created in the io scope, and without that scope the makers
 * give null. The gradient kinds chosen here are implemented in Gradients.cpp.
 */
#include "shared/dgxio/props/Fills.h"

#include "shared/dgxio/color/XmlColor.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/props/Pictures.h"
#include "shared/dgxio/tables/Tables.h"
#include "shared/dgxio/vml/Colors.h"

#include "oxcomplex/dml/CT_Blip.h"
#include "oxcomplex/dml/CT_BlipFillProperties.h"
#include "oxcomplex/dml/CT_Color.h"
#include "oxcomplex/dml/CT_GradientFillProperties.h"
#include "oxcomplex/dml/CT_NoFillProperties.h"
#include "oxcomplex/dml/CT_PatternFillProperties.h"
#include "oxcomplex/dml/CT_SolidColorFillProperties.h"
#include "oxcomplex/dml/CT_TileInfoProperties.h"
#include "oxcomplex/vml/CT_Fill.h"
#include "support/pkgzip/Package.h"
#include "support/xmlbind/Dispatch.h"
#include "support/xmlbind/Scopes.h"

namespace dgxio {

namespace dml = msox::ooxml::dml::_2006::main;
using msox::vml::C_CT_Fill;

namespace {

// Members of the VML fill type.
enum VmlFillType : std::uint32_t { solid = 1, gradient, gradient_radial, tile, pattern, frame };

// Null when there is no io or it has no element scope, so the result has to be tested before use.
template <class T>
T* create(xmlbind::impl::IOSCOPE* io)
{
    return io && io->ct_scope() ? T::create(io->ct_scope()) : nullptr;
}

template <class T>
T* named_dml(xmlbind::impl::IOSCOPE* io, const char16_t* local)
{
    T* e = create<T>(io);
    if (e)
        e->set_element_name(k_dml_uri, u"dml", local);
    return e;
}

// Looks in the set itself, without its parents. Presence is what counts: a stored 0 is a hit too.
bool local_any(IAttributeSet* set, std::initializer_list<std::int32_t> ids)
{
    for (std::int32_t id : ids)
        if (get_attribute(set, id, false))
            return true;
    return false;
}

// Absent and empty text both leave the opacity unset, so apply does not write a separate opacity
// over the one that came with the colour.
std::optional<double> vml_fraction(const xmlbind::opt_string& text)
{
    if (text.absent || text.value.empty())
        return std::nullopt;
    return read_vml_fraction(text.value);
}

// The view points into the string it is given, so it must not be kept longer than that string; the
// callers here use it within one expression.
std::u16string_view text_of(const xmlbind::opt_string& s)
{
    return s.absent ? std::u16string_view() : std::u16string_view(s.value);
}

} // namespace

// ---- the shared parts ----

void ConcreteFill::apply_filled(AShapePropsContext& ctx, IAttributeSet* set) const
{
    // When only given values are written, an unset switch leaves the attribute alone. Otherwise an
    // unset switch counts as filled and 1 is written.
    if (ctx.writes_given_only()) {
        if (on)
            set_attribute(set, attr::filled, *on ? 1 : 0);
    } else {
        set_attribute(set, attr::filled, on.value_or(true) ? 1 : 0);
    }
}

// The base that the kinds extend: the type is left to the caller, and the opacity comes from the
// colour's own record, so without a colour neither is written.
C_CT_Fill* ConcreteFill::vml_fill_common()
{
    C_CT_Fill* e = create<C_CT_Fill>(io());
    if (!e)
        return nullptr;
    if (colour) {
        VmlColourRecord r = write_vml_colour(colour);
        if (r.colour)
            e->set_color(xmlbind::opt_string(*r.colour));
        if (r.opacity)
            e->set_opacity(xmlbind::opt_string(*r.opacity));
    }
    if (on)
        e->set_on(xmlbind::opt_bool(*on));
    return e;
}

// The kind builds the element and this step names it, which lets each build_vml_fill return an
// unnamed one.
xmlbind::impl::A_CT_base* ConcreteFill::make_vml_element()
{
    C_CT_Fill* e = build_vml_fill();
    if (e)
        e->set_element_name(k_vml_uri, u"vml", u"fill");
    return e;
}

// ---- no fill ----

void NoFill::apply(AShapePropsContext&, IAttributeSet* set, color::ValueRef)
{
    // Written whatever the context's rule is, because being unfilled is the whole content of this
    // kind. The other fill attributes stay as they are.
    set_attribute(set, attr::filled, 0);
}

void NoFill::read_attributes(AShapePropsContext&, IAttributeSet*)
{
    // With this set, vml_fill_common writes a fill that is switched off.
    on = false;
}

xmlbind::impl::A_CT_base* NoFill::make_element()
{
    return named_dml<dml::C_CT_NoFillProperties>(io(), u"noFill");
}

C_CT_Fill* NoFill::build_vml_fill()
{
    return vml_fill_common();
}

// ---- solid fill ----

void SolidFill::apply(AShapePropsContext& ctx, IAttributeSet* set, color::ValueRef placeholder)
{
    apply_colour(colour, ctx, set, placeholder, attr::fill_color, attr::fill_opacity);
    // A separately read opacity goes to the same attribute that apply_colour was handed, so it has
    // to be written afterwards to win.
    if (opacity)
        set_attribute(set, attr::fill_opacity, float_to_fixed(static_cast<float>(*opacity)));
    apply_filled(ctx, set);
    // 0 is the type that ShapeFill::read_attributes turns back into a solid fill.
    set_attribute(set, attr::fill_type, 0);
}

void SolidFill::read_attributes(AShapePropsContext& ctx, IAttributeSet* set)
{
    on = true;
    // Without a translator the colour stays null although the fill is on.
    if (TranslatorRef t = ctx.translator())
        colour = t->Translate(attr::fill_color, attr::fill_opacity, set);
}

bool SolidFill::has_local_attributes(IAttributeSet* set)
{
    // A background colour or opacity alone is enough. If none of the four is held,
    // ShapeFill::read_attributes drops the solid fill again.
    return local_any(set, {attr::fill_color, attr::fill_back_color, attr::fill_opacity, attr::fill_back_opacity});
}

void SolidFill::read_element(const xmlbind::impl::A_CT_base* element)
{
    auto* e = element ? const_cast<xmlbind::impl::A_CT_base*>(element)->as<dml::C_CT_SolidColorFillProperties>() : nullptr;
    // An element of another type leaves the fill unchanged.
    if (!e)
        return;
    colour = XML_color(manager()).load(colour_choice(e));
}

xmlbind::impl::A_CT_base* SolidFill::make_element()
{
    auto* e = named_dml<dml::C_CT_SolidColorFillProperties>(io(), u"solidFill");
    // Without a colour the solidFill element is still returned, just with no colour child.
    if (e && colour)
        put_colour_choice(e, XML_color(manager()).save(io(), colour));
    return e;
}

void SolidFill::read_vml_fill(const C_CT_Fill* fill)
{
    if (!fill)
        return;
    xmlbind::opt_bool o = fill->get_on();
    if (!o.absent)
        on = o.value != 0;
    xmlbind::opt_string c = fill->get_color();
    // The opacity text is used twice: here as part of the colour, and below as a separate number
    // that apply writes last. The separate number is taken even when no colour is given.
    if (!c.absent)
        if (color::ManagerRef m = manager())
            colour = read_vml_colour(*m, text_of(fill->get_opacity()), c.value);
    opacity = vml_fraction(fill->get_opacity());
}

void SolidFill::read_vml_attributes(const xmlbind::impl::A_CT_base* element)
{
    // Reads the attributes of the shape element itself. Only the colour and the switch are taken,
    // so the opacity text passed on is empty.
    if (auto text = attribute_text(element, u"fillcolor"))
        if (color::ManagerRef m = manager())
            colour = read_vml_colour(*m, u"", *text);
    if (auto filled = attribute_bool(element, u"filled"))
        on = *filled;
}

C_CT_Fill* SolidFill::build_vml_fill()
{
    C_CT_Fill* e = vml_fill_common();
    if (e)
        e->set_type(xmlbind::opt_u32(solid));
    return e;
}

// ---- pattern fill ----

void PatternFill::apply(AShapePropsContext& ctx, IAttributeSet* set, color::ValueRef placeholder)
{
    apply_colour(colour, ctx, set, placeholder, attr::fill_color, attr::fill_opacity);
    if (opacity)
        set_attribute(set, attr::fill_opacity, float_to_fixed(static_cast<float>(*opacity)));
    apply_colour(background, ctx, set, placeholder, attr::fill_back_color, attr::fill_back_opacity);
    if (background_opacity)
        set_attribute(set, attr::fill_back_opacity, float_to_fixed(static_cast<float>(*background_opacity)));
    apply_filled(ctx, set);
    // A picture takes precedence over a preset. The attribute holds either the picture's id or the
    // code of a preset; a preset without a code, or no preset, is stored as 0.
    if (picture_id)
        set_attribute(set, attr::fill_blip, static_cast<std::int32_t>(*picture_id));
    else
        set_attribute(set, attr::fill_blip, preset ? dml_pattern_codes.forward(*preset).value_or(0) : 0);
    set_attribute(set, attr::fill_type, 1);
}

void PatternFill::read_attributes(AShapePropsContext& ctx, IAttributeSet* set)
{
    on = true;
    if (TranslatorRef t = ctx.translator()) {
        colour = t->Translate(attr::fill_color, attr::fill_opacity, set);
        background = t->Translate(attr::fill_back_color, attr::fill_back_opacity, set);
    }
    // The resolved colours are kept as plain values because make_element has no context to resolve
    // them with when it exports a picture pattern. A missing colour leaves its value at 0.
    color::SchemeRef scheme = ctx.scheme();
    if (colour)
        foreground_value = colour_value(colour->Resolve(scheme));
    if (background)
        background_value = colour_value(background->Resolve(scheme));
    // The fallback, pct5, stays in place when no pattern is found or when the value turns out to
    // be a picture.
    preset = 1;
    // Parents are searched here, so an inherited preset code is taken over. A value that is no
    // known code is treated as a picture only if the set holds it itself; an inherited picture
    // therefore ends as the fallback preset.
    std::optional<std::int32_t> blip = get_attribute(set, attr::fill_blip, true);
    if (!blip)
        return;
    if (auto p = dml_pattern_codes.backward(*blip)) {
        preset = *p;
        return;
    }
    if (auto own = get_attribute(set, attr::fill_blip, false))
        picture_id = static_cast<std::uint32_t>(*own);
}

bool PatternFill::has_local_attributes(IAttributeSet* set)
{
    return local_any(set, {attr::fill_color, attr::fill_back_color, attr::fill_opacity, attr::fill_back_opacity,
                           attr::fill_blip});
}

void PatternFill::read_element(const xmlbind::impl::A_CT_base* element)
{
    auto* e = element ? const_cast<xmlbind::impl::A_CT_base*>(element)->as<dml::C_CT_PatternFillProperties>() : nullptr;
    if (!e)
        return;
    XML_color xc(manager());
    colour = xc.load(colour_choice(e->get_fgClr()));
    background = xc.load(colour_choice(e->get_bgClr()));
    xmlbind::opt_u32 prst = e->get_prst();
    // The member number is kept unchanged, and make_element writes the same number back.
    if (!prst.absent)
        preset = static_cast<std::int32_t>(prst.value);
}

xmlbind::impl::A_CT_base* PatternFill::make_element()
{
    // Presets become pattFill; a picture drawn as a pattern has no preset name and is written as
    // blipFill below.
    if (!picture_id) {
        auto* e = named_dml<dml::C_CT_PatternFillProperties>(io(), u"pattFill");
        if (!e)
            return nullptr;
        if (preset)
            e->set_prst(xmlbind::opt_u32(static_cast<std::uint32_t>(*preset)));
        XML_color xc(manager());
        if (auto* fg = e->new_fgClr())
            put_colour_choice(fg, xc.save(io(), colour));
        if (auto* bg = e->new_bgClr())
            put_colour_choice(bg, xc.save(io(), background));
        return e;
    }
    // A picture pattern: the pattern drawn in its two colours becomes a tiled picture.
    auto* e = named_dml<dml::C_CT_BlipFillProperties>(io(), u"blipFill");
    if (!e)
        return nullptr;
    // Stays null when there is no scope or no image store. The two colour values handed over are
    // those resolved in read_attributes, and 0 if that did not run.
    pkgzip::Relationship* rel = nullptr;
    if (scope() && scope()->images())
        rel = scope()->images()->export_pattern(*picture_id, foreground_value, background_value, scope()->part());
    if (auto* blip = e->new_blip()) {
        blip->set_embed(xmlbind::opt_string(rel ? rel->id() : std::u16string()));
        blip->set_cstate(xmlbind::opt_u32(3)); // print
    }
    // No offset and a scale of 1.0, which is 100%, repeat the picture at its own size.
    if (auto* tile = e->new_tile()) {
        tile->set_tx(xmlbind::opt_i64(0));
        tile->set_ty(xmlbind::opt_i64(0));
        tile->set_sx(xmlbind::opt_percent(xmlbind::percent_value{1.0, false}));
        tile->set_sy(xmlbind::opt_percent(xmlbind::percent_value{1.0, false}));
        tile->set_flip(xmlbind::opt_u32(1)); // none
        tile->set_algn(xmlbind::opt_u32(1)); // tl
    }
    return e;
}

void PatternFill::read_vml_fill(const C_CT_Fill* fill)
{
    if (!fill)
        return;
    xmlbind::opt_bool o = fill->get_on();
    if (!o.absent)
        on = o.value != 0;
    if (color::ManagerRef m = manager()) {
        colour = read_vml_colour(*m, text_of(fill->get_opacity()), text_of(fill->get_color()));
        background = read_vml_colour(*m, text_of(fill->get_opacity2()), text_of(fill->get_color2()));
    }
    // The second relationship attribute is only a fallback for when the first is absent. The id is
    // kept for writing VML again; apply does not use it.
    xmlbind::opt_string rel = fill->get_relid();
    if (rel.absent)
        rel = fill->get_rel_id();
    if (!rel.absent)
        picture_relationship = rel.value;
    opacity = vml_fraction(fill->get_opacity());
    background_opacity = vml_fraction(fill->get_opacity2());
}

C_CT_Fill* PatternFill::build_vml_fill()
{
    C_CT_Fill* e = vml_fill_common();
    if (!e)
        return nullptr;
    e->set_type(xmlbind::opt_u32(pattern));
    if (picture_relationship)
        e->set_relid(xmlbind::opt_string(*picture_relationship));
    // Must follow vml_fill_common, which may have written false: a pattern's VML fill is switched
    // on whatever the field holds.
    e->set_on(xmlbind::opt_bool(true));
    if (background) {
        VmlColourRecord r = write_vml_colour(background);
        if (r.colour)
            e->set_color2(xmlbind::opt_string(*r.colour));
        if (r.opacity)
            e->set_opacity2(xmlbind::opt_string(*r.opacity));
    }
    return e;
}

// ---- the holder ----

void ShapeFill::apply(AShapePropsContext& ctx, IAttributeSet* set, color::ValueRef placeholder)
{
    // The order sets the precedence, since a later fill writes over the same attributes: the shape
    // element's own fill first, then the VML fill child, then the primary fill.
    if (shape_attributes)
        shape_attributes->apply(ctx, set, placeholder);
    if (vml)
        vml->apply(ctx, set, placeholder);
    if (primary)
        primary->apply(ctx, set, placeholder);
}

void ShapeFill::read_attributes(AShapePropsContext& ctx, IAttributeSet* set)
{
    // Only the low byte tells whether the shape is filled, so 0x100 counts as unfilled. If the
    // shape is unfilled merely by inheritance, no fill is made here; a NoFill needs the set's own
    // value.
    auto filled = get_attribute(set, attr::filled, true);
    if (filled && (*filled & 0xFF) == 0) {
        auto own = get_attribute(set, attr::filled, false);
        if (own && (*own & 0xFF) == 0)
            primary = new NoFill(scope());
    } else {
        // The type normally comes from the set alone. If it has none but holds a colour or opacity
        // of its own, the parents' type applies: an own colour under a parent of type 7 gives a
        // gradient. With neither, type 0 is assumed and the solid fill is dropped by the check
        // below.
        auto type = get_attribute(set, attr::fill_type, false);
        if (!type) {
            type = 0;
            if (local_any(set, {attr::fill_color, attr::fill_opacity, attr::fill_back_color, attr::fill_back_opacity}))
                type = get_attribute(set, attr::fill_type, true).value_or(0);
        }
        switch (*type) {
        case 0:
            primary = new SolidFill(scope());
            break;
        case 1:
            primary = new PatternFill(scope());
            break;
        case 2:
        case 3:
            primary = new BlipFill(scope());
            break;
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
            // Shades need two objects: the primary one writes gradFill, while the second holds the
            // VML form, which make_vml_element prefers.
            primary = new GradientFill(scope());
            vml = new VmlGradientFill(scope());
            break;
        default:
            break;
        }
    }
    // A fill without the local attributes it needs is removed from the holder, so that nothing is
    // written for it. This also tests a fill that was in the holder before the call.
    for (ConcreteFill** f : {&primary, &vml}) {
        if (!*f)
            continue;
        if ((*f)->has_local_attributes(set))
            (*f)->read_attributes(ctx, set);
        else
            *f = nullptr;
    }
}

xmlbind::impl::A_CT_base* ShapeFill::make_element()
{
    return primary ? primary->make_element() : nullptr;
}

void ShapeFill::read_vml_attributes(const xmlbind::impl::A_CT_base* element)
{
    if (!element)
        return;
    // Made even when the element carries neither attribute; its apply then still writes type 0,
    // which the later fills can replace.
    shape_attributes = new SolidFill(scope());
    shape_attributes->read_vml_attributes(element);
}

xmlbind::impl::A_CT_base* ShapeFill::make_vml_element()
{
    if (vml)
        return vml->make_vml_element();
    return primary ? primary->make_vml_element() : nullptr;
}

void ShapeFill::make_style_fill(std::int32_t style, AShapePropsContext& ctx, IAttributeSet* set)
{
    // These four styles are the ones GradientFill tells apart in read_attributes_as_style. There
    // is no check for local attributes here, so a primary fill results in every case.
    if (style == 2 || style == 3 || style == 514 || style == 515)
        primary = new GradientFill(scope());
    else
        primary = new SolidFill(scope());
    primary->read_attributes_as_style(style, ctx, set);
}

void ShapeFill::read_vml_fill(const C_CT_Fill* fill)
{
    if (!fill)
        return;
    xmlbind::opt_u32 type = fill->get_type();
    ConcreteFill* made = nullptr;
    // A missing type means solid. Both gradient types share one class, which reads from the
    // element whether it is radial. With an unknown type the holder keeps the VML fill it had.
    if (type.absent || type.value == solid)
        made = new SolidFill(scope());
    else if (type.value == pattern)
        made = new PatternFill(scope());
    else if (type.value == tile || type.value == frame)
        made = new BlipFill(scope());
    else if (type.value == gradient || type.value == gradient_radial)
        made = new VmlGradientFill(scope());
    if (!made)
        return;
    vml = made;
    vml->read_vml_fill(fill);
}

void ShapeFill::read_vml_children(const xmlbind::impl::A_CT_base* element)
{
    // With several fill children the last one of a known type wins, because each replaces the
    // holder's VML fill.
    for (const xmlbind::utils::child_ref& c : xmlbind::utils::children_of(element))
        if (c.local == u"fill")
            read_vml_fill(c.object ? c.object->as<C_CT_Fill>() : nullptr);
}

bool read_fill_element(ShapeFill& holder, const xmlbind::impl::A_CT_base* element)
{
    if (!element)
        return false;
    ConcreteFill* made = nullptr;
    switch (element->type_id()) {
    case dml::C_CT_NoFillProperties::k_type_id:
        made = new NoFill(holder.scope());
        break;
    case dml::C_CT_SolidColorFillProperties::k_type_id:
        made = new SolidFill(holder.scope());
        break;
    case dml::C_CT_PatternFillProperties::k_type_id:
        made = new PatternFill(holder.scope());
        break;
    case dml::C_CT_GradientFillProperties::k_type_id:
        made = new GradientFill(holder.scope());
        break;
    case dml::C_CT_BlipFillProperties::k_type_id:
        made = new BlipFill(holder.scope());
        break;
    default:
        return false;
    }
    // Reached only for a known kind; an unknown element returns false earlier and leaves the
    // previous primary fill in place.
    holder.primary = made;
    made->read_element(element);
    return true;
}

void read_fill_choice(ShapeFill& holder, const xmlbind::impl::A_CT_base* element)
{
    for (const xmlbind::utils::child_ref& c : xmlbind::utils::children_of(element)) {
        if (!c.object)
            continue;
        // Returning on the first success keeps a later fill child from replacing the primary fill.
        if (read_fill_element(holder, c.object))
            return;
    }
}

} // namespace dgxio
