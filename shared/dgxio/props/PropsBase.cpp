/*
 * Converts between floating values and the integer forms that drawing attributes store, and reads
 * and writes those attributes. apply_colour ties the pieces together: it resolves a colour against
 * the context's scheme, packs the channels into one attribute and puts alpha as fixed point into
 * another. The rest gives property items access to their scope's services and finds the colour
 * child of an XML element through its type descriptors.
 */
#include "shared/dgxio/props/PropsBase.h"

#include "support/graphics/public/DrawingTypes.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Scopes.h"

#include <cmath>

namespace dgxio {

float fixed_to_float(std::int32_t v)
{
    // The factor is 1/65536, so 0x8000 gives 0.5.
    return static_cast<float>(v * 1.52587890625e-05);
}

std::int32_t float_to_fixed(float v)
{
    double x = static_cast<double>(v) * 65536.0;
    // NaN and out-of-range values are handled before the cast, which is undefined for them; the
    // cast then truncates toward zero.
    if (std::isnan(x))
        return 0;
    if (x >= 2147483647.0)
        return INT32_MAX;
    if (x <= -2147483648.0)
        return INT32_MIN;
    return static_cast<std::int32_t>(x);
}

std::uint8_t channel_byte(float c)
{
    float v = static_cast<float>(c * 255.0);
    // The negated test also catches NaN, which becomes 255; 0.5 reaches the cast as 127.5 and
    // becomes 127.
    if (!(v < 255.0f))
        return 255;
    if (!(v > 0.0f))
        return 0;
    return static_cast<std::uint8_t>(v);
}

std::uint32_t colour_value(const color::RGBA& c)
{
    // Alpha is dropped: the top byte is always 0, and apply_colour stores opacity separately.
    return channel_byte(c.r) | static_cast<std::uint32_t>(channel_byte(c.g)) << 8 |
           static_cast<std::uint32_t>(channel_byte(c.b)) << 16 | static_cast<std::uint32_t>(channel_byte(0.0f)) << 24;
}

void set_colour_attribute(const color::RGBA& c, IAttributeSet* set, std::int32_t id)
{
    set_attribute(set, id, static_cast<std::int32_t>(colour_value(c)));
}

std::optional<std::int32_t> get_attribute(IAttributeSet* set, std::int32_t id, bool parents)
{
    LONG_PTR v = 0;
    // Only S_OK counts as found, so S_FALSE for a missing value gives nullopt.
    if (set && set->GetAttribute(id, parents ? 1 : 0, &v) == S_OK)
        return static_cast<std::int32_t>(v);
    return std::nullopt;
}

void set_attribute(IAttributeSet* set, std::int32_t id, std::int32_t value)
{
    if (set)
        set->SetAttribute(id, value);
}

void apply_colour(const color::ValueRef& colour, AShapePropsContext& ctx, IAttributeSet* set,
                  const color::ValueRef& placeholder, std::int32_t colour_id, std::int32_t opacity_id)
{
    if (!colour)
        return;
    color::SchemeRef scheme = ctx.scheme();
    set_colour_attribute(colour->Resolve(scheme, placeholder), set, colour_id);
    set_attribute(set, opacity_id, float_to_fixed(colour->Resolve(scheme, placeholder).a));
}

xmlbind::impl::IOSCOPE* ShapePropsBase::io() const
{
    return scope() ? scope()->ioscope() : nullptr;
}

color::ManagerRef ShapePropsBase::manager() const
{
    color::ManagerRef m;
    if (scope())
        scope()->color_manager(m);
    return m;
}

namespace {

// The offset of the colour choice (the choice whose first alternative is scrgbClr).
std::optional<std::uint16_t> colour_choice_offset(const xmlbind::impl::A_CT_base* parent)
{
    // The choice may be declared on a base type, so the search climbs the base descriptors.
    for (const xmlbind::impl::ct_desc* d = parent->descriptor(); d; d = d->base)
        for (std::uint16_t p = 0; p < d->particle_count; ++p) {
            const xmlbind::impl::particle_desc& part = d->particles[p];
            if (part.kind == xmlbind::impl::particle_kind::choice && part.alt_count == 6 &&
                d->alts[part.first_alt].local == u"scrgbClr")
                return part.offset;
        }
    return std::nullopt;
}

} // namespace

xmlbind::impl::A_CT_base* colour_choice(const xmlbind::impl::A_CT_base* parent)
{
    if (!parent)
        return nullptr;
    auto offset = colour_choice_offset(parent);
    if (!offset)
        return nullptr;
    std::uint32_t kind = parent->choice_kind(*offset);
    return kind == xmlbind::impl::no_kind ? nullptr : parent->choice_get(*offset, kind);
}

void put_colour_choice(xmlbind::impl::A_CT_base* parent, xmlbind::impl::A_CT_base* colour)
{
    if (!parent || !colour)
        return;
    std::uint32_t id = colour->type_id();
    auto offset = colour_choice_offset(parent);
    // The six colour type ids must run in the order of the choice's alternatives, since the
    // distance from 0x5B007C is the index: 0x5B007E goes in as 2. Other ids are ignored.
    if (!offset || id < 0x5B007C || id > 0x5B0081)
        return;
    parent->choice_put(*offset, id - 0x5B007C, colour);
}

} // namespace dgxio
