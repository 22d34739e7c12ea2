/*
 * Moves picture fills and pictures between DrawingML blipFill, VML fill and imagedata elements,
 * and drawing attributes. On import the readers store just a relationship id, which resolve later
 * follows through the current part to an image id that apply can write. On export read_attributes
 * stores the image id, and the builders ask the image store for a relationship to it from the
 * current part. Both directions therefore need a scope with a part and an image store before a
 * picture can get through. PictureFill shares the lookup of BlipFill but writes its own picture
 * and crop attributes.
 */
#include "shared/dgxio/props/Pictures.h"

#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/vml/Colors.h"

#include "oxcomplex/dml/CT_Blip.h"
#include "oxcomplex/dml/CT_BlipFillProperties.h"
#include "oxcomplex/dml/CT_RelativeRect.h"
#include "oxcomplex/dml/CT_StretchInfoProperties.h"
#include "oxcomplex/dml/CT_TileInfoProperties.h"
#include "oxcomplex/vml/CT_Fill.h"
#include "oxcomplex/vml/CT_ImageData.h"
#include "support/pkgzip/Package.h"
#include "support/xmlbind/Dispatch.h"
#include "support/xmlbind/Scopes.h"

namespace dgxio {

namespace dml = msox::ooxml::dml::_2006::main;

// Exports the image for the current part and returns the id of the relationship to it. The result
// is empty without an image, a scope or an image store, or when the export gives no relationship.
std::u16string image_relationship_id(BlipFill& fill)
{
    AScope* s = fill.scope();
    if (!fill.image || !s || !s->images())
        return {};
    pkgzip::Relationship* r = s->images()->export_image(*fill.image, s->part());
    return r ? r->id() : std::u16string();
}

// Returns whether the relationship leads to a part, not whether the image was imported. With a
// true result id can still be empty, so callers have to handle that case separately.
bool BlipFill::resolve(std::optional<std::uint32_t>& id)
{
    if (relationship.empty() || !scope() || !scope()->part())
        return false;
    pkgzip::Relationship* r = scope()->part()->relationships().by_id(relationship);
    pkgzip::Part* target = r ? r->target_part() : nullptr;
    if (!target)
        return false;
    id = scope()->images() ? scope()->images()->import_image(target->name().str(), target) : std::nullopt;
    return true;
}

void BlipFill::apply(AShapePropsContext& ctx, IAttributeSet* set, color::ValueRef)
{
    std::optional<std::uint32_t> id;
    if (!resolve(id))
        return;
    apply_filled(ctx, set);
    // A target that could not be imported still marks the shape as filled by a picture, with 0 in
    // place of the image id.
    set_attribute(set, attr::fill_blip, static_cast<std::int32_t>(id.value_or(0)));
    set_attribute(set, attr::fill_type, tiled ? 2 : 3);
}

void PictureFill::apply(AShapePropsContext&, IAttributeSet* set, color::ValueRef)
{
    std::optional<std::uint32_t> id;
    if (!resolve(id))
        return;
    // Unlike the blip fill, a failed import writes no picture attribute here, though the crops
    // below are still applied.
    if (id)
        set_attribute(set, attr::picture, static_cast<std::int32_t>(*id));
    auto crop = [&](std::int32_t attribute, const std::optional<double>& v) {
        if (v)
            set_attribute(set, attribute, float_to_fixed(static_cast<float>(*v)));
    };
    crop(attr::crop_top, crop_top);
    crop(attr::crop_bottom, crop_bottom);
    crop(attr::crop_left, crop_left);
    crop(attr::crop_right, crop_right);
}

void BlipFill::read_attributes(AShapePropsContext&, IAttributeSet* set)
{
    // The fill counts as on even if the set holds no picture of its own and the rest is skipped.
    on = true;
    auto blip = get_attribute(set, attr::fill_blip, false);
    if (!blip)
        return;
    image = static_cast<std::uint32_t>(*blip);
    // The type may be inherited, while the picture has to be the set's own. Type 3 is the
    // stretched form that apply writes, and other types leave tiled unchanged.
    if (auto type = get_attribute(set, attr::fill_type, true); type && *type == 3)
        tiled = false;
}

void PictureFill::read_attributes(AShapePropsContext&, IAttributeSet* set)
{
    auto pib = get_attribute(set, attr::picture, false);
    if (!pib)
        return;
    image = static_cast<std::uint32_t>(*pib);
    // A picture is not repeated, so build_blip_fill will write a stretch for it.
    tiled = false;
    auto crop = [&](std::int32_t attribute, std::optional<double>& into) {
        if (auto v = get_attribute(set, attribute, false))
            into = fixed_to_float(*v);
    };
    crop(attr::crop_top, crop_top);
    crop(attr::crop_bottom, crop_bottom);
    crop(attr::crop_left, crop_left);
    crop(attr::crop_right, crop_right);
}

// Tests the same attribute, also without inheritance, that read_attributes needs, so true means it
// will find an image.
bool BlipFill::has_local_attributes(IAttributeSet* set)
{
    return get_attribute(set, attr::fill_blip, false).has_value();
}

// Reads a blipFill with an embedded picture. Another element type, a missing blip or a blip
// without embed leaves the fill as it was, crops and tiling included.
void BlipFill::read_element(const xmlbind::impl::A_CT_base* element)
{
    auto* e = element ? const_cast<xmlbind::impl::A_CT_base*>(element)->as<dml::C_CT_BlipFillProperties>() : nullptr;
    const auto* blip = e ? e->get_blip() : nullptr;
    if (!blip)
        return;
    xmlbind::opt_string embed = blip->get_embed();
    if (embed.absent)
        return;
    relationship = embed.value;
    if (e->get_stretch())
        tiled = false;
    if (const auto* src = e->get_srcRect()) {
        auto take = [](const xmlbind::opt_percent& v, std::optional<double>& into) {
            // Once a srcRect is present, a side it omits clears the earlier crop. Values are
            // fractions, so 25% is stored as 0.25.
            into = v.absent ? std::nullopt : std::optional<double>(v.value.fraction);
        };
        take(src->get_t(), crop_top);
        take(src->get_b(), crop_bottom);
        take(src->get_l(), crop_left);
        take(src->get_r(), crop_right);
    }
}

// Creates the unnamed blipFill, or null without a scope. Tiled and stretched are exclusive, and
// tiled alone decides which child is added.
xmlbind::impl::A_CT_base* BlipFill::build_blip_fill()
{
    xmlbind::impl::IOSCOPE* s = io();
    auto* e = s && s->ct_scope() ? dml::C_CT_BlipFillProperties::create(s->ct_scope()) : nullptr;
    if (!e)
        return nullptr;
    std::u16string r = image_relationship_id(*this);
    if (auto* blip = e->new_blip()) {
        blip->set_embed(xmlbind::opt_string(r));
        blip->set_cstate(xmlbind::opt_u32(3)); // print
    }
    if (tiled) {
        if (auto* tile = e->new_tile()) {
            // No offset and a scale of 1.0 on both axes, so the tile keeps the picture's own size
            // and starting point.
            tile->set_tx(xmlbind::opt_i64(0));
            tile->set_ty(xmlbind::opt_i64(0));
            tile->set_sx(xmlbind::opt_percent(xmlbind::percent_value{1.0, false}));
            tile->set_sy(xmlbind::opt_percent(xmlbind::percent_value{1.0, false}));
            tile->set_flip(xmlbind::opt_u32(1));
            tile->set_algn(xmlbind::opt_u32(1));
        }
    } else if (auto* stretch = e->new_stretch()) {
        stretch->new_fillRect();
    }
    // One cropped side is enough to write srcRect, and the sides without a value are passed as
    // absent.
    if (crop_top || crop_bottom || crop_left || crop_right) {
        if (auto* src = e->new_srcRect()) {
            auto put = [](const std::optional<double>& v) {
                return v ? xmlbind::opt_percent(xmlbind::percent_value{*v, false}) : xmlbind::opt_percent();
            };
            src->set_l(put(crop_left));
            src->set_r(put(crop_right));
            src->set_t(put(crop_top));
            src->set_b(put(crop_bottom));
        }
    }
    return e;
}

xmlbind::impl::A_CT_base* BlipFill::make_element()
{
    xmlbind::impl::A_CT_base* e = build_blip_fill();
    if (e)
        e->set_element_name(k_dml_uri, u"dml", u"blipFill");
    return e;
}

void BlipFill::read_vml_fill(const msox::vml::C_CT_Fill* fill)
{
    if (!fill)
        return;
    if (xmlbind::opt_bool o = fill->get_on(); !o.absent)
        on = o.value != 0;
    // The id can stand in either of two attributes. relid is preferred, rel_id is the fallback,
    // and with neither the present relationship is kept.
    xmlbind::opt_string rel = fill->get_relid();
    if (rel.absent)
        rel = fill->get_rel_id();
    if (!rel.absent)
        relationship = rel.value;
}

msox::vml::C_CT_Fill* BlipFill::build_vml_fill()
{
    msox::vml::C_CT_Fill* e = vml_fill_common();
    if (e)
        e->set_type(xmlbind::opt_u32(1)); // solid
    return e;
}

// Returns null when there is no relationship to refer to, so no imagedata is written without a
// picture.
msox::vml::C_CT_ImageData* PictureFill::build_image_data()
{
    std::u16string r = image_relationship_id(*this);
    xmlbind::impl::IOSCOPE* s = io();
    if (r.empty() || !s || !s->ct_scope())
        return nullptr;
    auto* e = msox::vml::C_CT_ImageData::create(s->ct_scope());
    if (!e)
        return nullptr;
    // The id goes out under both names, matching the two that read_image_data_element accepts.
    e->set_relid(xmlbind::opt_string(r));
    e->set_rel_id(xmlbind::opt_string(r));
    e->set_title(xmlbind::opt_string(std::u16string()));
    return e;
}

xmlbind::impl::A_CT_base* PictureFill::make_image_data()
{
    auto* e = build_image_data();
    if (e)
        e->set_element_name(k_vml_uri, u"vml", u"imagedata");
    return e;
}

// Takes the first imagedata child of the shape and ignores later ones. Without one, the
// relationship stays as it was.
void PictureFill::read_image_data(const xmlbind::impl::A_CT_base* shape)
{
    for (const xmlbind::utils::child_ref& c : xmlbind::utils::children_of(shape))
        if (c.object)
            if (auto* d = c.object->as<msox::vml::C_CT_ImageData>()) {
                read_image_data_element(d);
                return;
            }
}

void PictureFill::read_image_data_element(const msox::vml::C_CT_ImageData* element)
{
    if (!element)
        return;
    // The same preference as in read_vml_fill: relid first, then rel_id, else no change.
    xmlbind::opt_string rel = element->get_relid();
    if (rel.absent)
        rel = element->get_rel_id();
    if (!rel.absent)
        relationship = rel.value;
}

} // namespace dgxio
