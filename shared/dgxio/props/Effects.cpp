/*
 * Carries an outer shadow between DrawingML elements and the numbered attributes of a shape, with
 * optional fields as the form between. Either side can fill the fields, as can a set of style
 * defaults, and either side can be written from them; the present flag must be set first, or
 * nothing is written. ShapeEffect holds the list of effects, passes each call on to them and wraps
 * their elements in an effect list. The fields keep DrawingML units, 12700 to a point and 60000 to
 * a degree, while the attributes hold single precision values as bit patterns.
 */
#include "shared/dgxio/props/Effects.h"

#include "shared/dgxio/color/XmlColor.h"

#include "oxcomplex/dml/CT_EffectList.h"
#include "oxcomplex/dml/CT_EffectStyleItem.h"
#include "oxcomplex/dml/CT_OuterShadowEffect.h"
#include "support/xmlbind/Scopes.h"

#include <bit>
#include <cmath>

namespace dgxio {

namespace dml = msox::ooxml::dml::_2006::main;

namespace {
constexpr double k_radians_per_degree = 0.017453292519943278;
constexpr double k_degrees_per_radian = 57.29577951308238;

// Attributes are 32-bit integers, so a fraction travels as the bits of a float: 1.0 becomes
// 1065353216. bits_float is the inverse, and both sides must use the pair.
std::int32_t float_bits(double v)
{
    return std::bit_cast<std::int32_t>(static_cast<float>(v));
}

double bits_float(std::int32_t v)
{
    return std::bit_cast<float>(v);
}

// Keeps absent apart from zero, so that make_element writes an explicit 0 and leaves a missing
// value out.
template <class T>
std::optional<T> value_of(const xmlbind::optional_value<T>& v)
{
    return v.absent ? std::nullopt : std::optional<T>(v.value);
}

// Converting NaN or an out-of-range double to an integer is undefined in C++, so the first gives 0
// and the second is clamped. The limit lies below 2 to the power 53, where doubles still hold
// every integer exactly.
std::int64_t truncate64(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<std::int64_t>(std::clamp(v, -9.0e15, 9.0e15));
}

std::int32_t truncate32(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}
} // namespace

// ---- the outer shadow ----

void OuterShadow::read_effect(const xmlbind::impl::A_CT_base* element)
{
    auto* e = element ? const_cast<xmlbind::impl::A_CT_base*>(element)->as<dml::C_CT_OuterShadowEffect>() : nullptr;
    // An element of another class leaves the shadow as it was, with present not set here.
    if (!e)
        return;
    present = true;
    blur = value_of(e->get_blurRad());
    dist = value_of(e->get_dist());
    dir = value_of(e->get_dir());
    kx = value_of(e->get_kx());
    ky = value_of(e->get_ky());
    if (xmlbind::opt_percent v = e->get_sx(); !v.absent)
        sx = v.value.fraction;
    if (xmlbind::opt_percent v = e->get_sy(); !v.absent)
        sy = v.value.fraction;
    align = value_of(e->get_algn());
    if (xmlbind::opt_bool r = e->get_rotWithShape(); !r.absent)
        rotate_with_shape = r.value != 0;
    if (auto* c = colour_choice(e))
        colour = XML_color(manager()).load(c);
}

void OuterShadow::apply(AShapePropsContext& ctx, IAttributeSet* set, color::ValueRef placeholder)
{
    if (!present)
        return;
    apply_colour(colour, ctx, set, placeholder, attr::shadow_color, attr::shadow_opacity);
    // Without a direction and distance the offset is 10 to the right and 0 down. With dir 5400000
    // and dist 20000 the angle is 90 degrees and the distance about 1.575, so x is practically 0
    // and y about 1.575.
    double angle = 0, distance = 10;
    if (dir)
        angle = *dir / 60000.0 * k_radians_per_degree;
    if (dist)
        distance = static_cast<double>(*dist) * (1.0 / 12700.0);
    set_attribute(set, attr::shadow_offset_x, float_bits(distance * std::cos(angle)));
    set_attribute(set, attr::shadow_offset_y, float_bits(distance * std::sin(angle)));
    set_attribute(set, attr::shadow_on, 1);
    // A skew is stored as the cosine of its angle: 3600000 is 60 degrees and gives 0.5. kx goes to
    // 523 and ky to 522, sx to 521 and sy to 524; read_attributes depends on the same pairing.
    if (kx)
        set_attribute(set, 523, float_bits(std::cos(*kx / 60000.0 * k_radians_per_degree)));
    if (ky)
        set_attribute(set, 522, float_bits(std::cos(*ky / 60000.0 * k_radians_per_degree)));
    if (sx)
        set_attribute(set, 521, float_bits(*sx));
    if (sy)
        set_attribute(set, 524, float_bits(*sy));
}

void OuterShadow::read_attributes(AShapePropsContext& ctx, IAttributeSet* set)
{
    auto on = get_attribute(set, attr::shadow_on, false);
    // Only the value 1 counts as on. Otherwise present is not set here, and a new shadow then
    // gives no element.
    if (!on || *on != 1)
        return;
    present = true;
    double x = bits_float(get_attribute(set, attr::shadow_offset_x, false).value_or(0));
    double y = bits_float(get_attribute(set, attr::shadow_offset_y, false).value_or(0));
    // Single precision, as the attributes hold: a shadow straight up is 270 degrees exactly.
    float distance = static_cast<float>(std::sqrt(x * x + y * y));
    float direction = static_cast<float>(std::atan2(y, x) * k_degrees_per_radian);
    // atan2 answers between -180 and 180, while dir is to be non-negative. A shadow straight up, x
    // 0 and y -10, gives -90, then 270, and is stored as 16200000; its distance is stored as
    // 127000.
    while (direction < 0)
        direction += 360;
    // Blur and rotation are fixed here and not taken from the attributes.
    blur = 0;
    rotate_with_shape = false;
    dist = truncate64(static_cast<double>(distance) * 12700);
    dir = truncate32(static_cast<double>(direction) * 60000);
    // The colour is translated only when the set itself has one; otherwise the field is left
    // alone.
    if (get_attribute(set, attr::shadow_color, false))
        if (TranslatorRef t = ctx.translator())
            colour = t->Translate(attr::shadow_color, attr::shadow_opacity, set);
    if (auto v = get_attribute(set, 521, false))
        sx = bits_float(*v);
    if (auto v = get_attribute(set, 524, false))
        sy = bits_float(*v);
    // The skews come back as the angles whose cosines the attributes hold.
    if (auto v = get_attribute(set, 523, false))
        kx = truncate32(std::acos(std::clamp(bits_float(*v), -1.0, 1.0)) * k_degrees_per_radian * 60000);
    // The clamp keeps a cosine that rounding pushed past 1 inside the domain of acos, which would
    // otherwise return NaN.
    if (auto v = get_attribute(set, 522, false))
        ky = truncate32(std::acos(std::clamp(bits_float(*v), -1.0, 1.0)) * k_degrees_per_radian * 60000);
}

void OuterShadow::make_style_default(std::int32_t style, AShapePropsContext&, IAttributeSet*)
{
    present = true;
    blur = 40000;
    // Style 0x302 gets a longer distance and a lower alpha, 23000 and 0.35, against 20000 and 0.38
    // for the others. The direction of 5400000 above is 90 degrees, straight down.
    dist = style == 0x302 ? 23000 : 20000;
    dir = 5400000;
    rotate_with_shape = false;
    // The default colour is black with an alpha modifier; without a manager the colour stays as it
    // was.
    if (color::ManagerRef m = manager()) {
        color::C_mod_list alpha;
        alpha.append(m->CreateMod("alpha", style == 0x302 ? 0.35f : 0.38f));
        colour = m->CreateRGB({0, 0, 0, 1}, alpha);
    }
}

xmlbind::impl::A_CT_base* OuterShadow::make_element()
{
    xmlbind::impl::IOSCOPE* s = io();
    if (!present || !s || !s->ct_scope())
        return nullptr;
    auto* e = dml::C_CT_OuterShadowEffect::create(s->ct_scope());
    if (!e)
        return nullptr;
    // Only fields with a value become XML attributes, so a shadow that was read comes out with the
    // same ones.
    if (blur)
        e->set_blurRad(xmlbind::opt_i64(*blur));
    if (dist)
        e->set_dist(xmlbind::opt_i64(*dist));
    if (dir)
        e->set_dir(xmlbind::opt_i32(*dir));
    if (sx)
        e->set_sx(xmlbind::opt_percent(xmlbind::percent_value{*sx, false}));
    if (sy)
        e->set_sy(xmlbind::opt_percent(xmlbind::percent_value{*sy, false}));
    if (kx)
        e->set_kx(xmlbind::opt_i32(*kx));
    if (ky)
        e->set_ky(xmlbind::opt_i32(*ky));
    if (align)
        e->set_algn(xmlbind::opt_u32(*align));
    if (rotate_with_shape)
        e->set_rotWithShape(xmlbind::opt_bool(*rotate_with_shape));
    if (colour)
        put_colour_choice(e, XML_color(manager()).save(s, colour));
    e->set_element_name(k_dml_uri, u"dml", u"outerShdw");
    return e;
}

bool OuterShadow::attach_to_list(dml::C_CT_EffectList* list)
{
    if (!list)
        return false;
    xmlbind::impl::A_CT_base* e = make_element();
    list->put_outerShdw(e);
    // True only when a shadow was made; one that is not present yields null.
    return e != nullptr;
}

// ---- the effect item ----

void ShapeEffect::apply(AShapePropsContext& ctx, IAttributeSet* set, color::ValueRef placeholder)
{
    for (ConcreteEffect* e : effects)
        e->apply(ctx, set, placeholder);
}

void ShapeEffect::read_attributes(AShapePropsContext& ctx, IAttributeSet* set)
{
    // The new shadow must be in the list before the loop, which then fills it along with any
    // effects already held. If the set has its shadow off, the new item stays but writes no
    // element.
    effects.push_back(new OuterShadow(scope()));
    for (ConcreteEffect* e : effects)
        e->read_attributes(ctx, set);
}

void ShapeEffect::read_attributes_as_style(std::int32_t style, AShapePropsContext& ctx, IAttributeSet* set)
{
    // Works as read_attributes does, except that the values come from the style number and not
    // from the set.
    effects.push_back(new OuterShadow(scope()));
    for (ConcreteEffect* e : effects)
        e->make_style_default(style, ctx, set);
}

xmlbind::impl::A_CT_base* ShapeEffect::make_element()
{
    xmlbind::impl::IOSCOPE* s = io();
    // No effects at all gives null, whereas effects that write nothing still give an empty
    // effectLst.
    if (effects.empty() || !s || !s->ct_scope())
        return nullptr;
    auto* list = dml::C_CT_EffectList::create(s->ct_scope());
    if (!list)
        return nullptr;
    for (ConcreteEffect* e : effects)
        e->attach_to_list(list);
    list->set_element_name(k_dml_uri, u"dml", u"effectLst");
    return list;
}

xmlbind::impl::A_CT_base* ShapeEffect::make_effect_style()
{
    xmlbind::impl::IOSCOPE* s = io();
    auto* item = s && s->ct_scope() ? dml::C_CT_EffectStyleItem::create(s->ct_scope()) : nullptr;
    // The style item is made even when there is no effect list to put into it.
    if (item)
        item->put_effectLst(make_element());
    return item;
}

void read_effects(ShapeEffect& item, const xmlbind::impl::A_CT_base* element)
{
    // The class test is what makes the static_cast below valid. Of the list's effects, only the
    // outer shadow becomes an item.
    if (!element || element->type_id() != dml::C_CT_EffectList::k_type_id)
        return;
    const auto* list = static_cast<const dml::C_CT_EffectList*>(element);
    if (const auto* shadow = list->get_outerShdw()) {
        auto* made = new OuterShadow(item.scope());
        made->read_effect(shadow);
        item.effects.push_back(made);
    }
}

} // namespace dgxio
