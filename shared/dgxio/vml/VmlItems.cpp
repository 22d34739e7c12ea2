/*
 * Carries a shape's text box and shadow between VML elements, the item fields and the drawing
 * attribute set. A shadow arrives either from a shadow child or from the attributes; both ways set
 * present last, and write_vml and apply do nothing until then. The text box side only reads: it
 * parses the style text and keeps a pointer to the child element.
 */
#include "shared/dgxio/vml/VmlItems.h"

#include "shared/dgxio/vml/Colors.h"

#include "oxcomplex/vml/CT_Shadow.h"
#include "oxcomplex/vml/CT_Textbox.h"
#include "support/xmlbind/Dispatch.h"
#include "support/xmlbind/Scopes.h"

#include <bit>

namespace dgxio {

// ---- text boxes ----

void VmlTextbox::read(const xmlbind::impl::A_CT_base* shape)
{
    if (!shape)
        return;
    parse_style(attribute_text(shape, u"style"));
    // The pointer refers into the element tree, and with several textbox children the last one
    // wins.
    for (const xmlbind::utils::child_ref& c : xmlbind::utils::children_of(shape))
        if (c.object)
            if (auto* t = c.object->as<msox::vml::C_CT_Textbox>())
                textbox = t;
}

void VmlTextbox::parse_style(const std::optional<std::u16string>& style)
{
    if (!style)
        return;
    // A style that is present but empty still gives a props object; an absent one leaves props as
    // it was.
    props = new VmlTextboxProps(scope());
    parse_textbox_props(*style, props->props);
}

// ---- shadows ----

void VmlShadow::read_vml_children(const xmlbind::impl::A_CT_base* shape)
{
    color::ManagerRef m = manager();
    for (const xmlbind::utils::child_ref& c : xmlbind::utils::children_of(shape)) {
        auto* s = c.object && c.local == u"shadow" ? c.object->as<msox::vml::C_CT_Shadow>() : nullptr;
        if (!s || !m)
            continue;
        auto text = [](const xmlbind::opt_string& v) { return v.absent ? std::u16string() : v.value; };
        std::u16string opacity = text(s->get_opacity());
        // A missing colour becomes a grey, 128/255 (about 0.50) for the first and 203/255 (about
        // 0.80) for the second; the opacity text is passed along in both cases.
        auto colour_or = [&](const xmlbind::opt_string& v, float grey, const std::u16string& op) {
            if (!v.absent)
                return read_vml_colour(*m, op, v.value);
            return m->CreateRGB({grey, grey, grey, 1}, make_vml_colour(*m, op));
        };
        colour = colour_or(s->get_color(), static_cast<float>(128 / 255.0), opacity);
        second_colour = colour_or(s->get_color2(), static_cast<float>(203 / 255.0), opacity);
        // An absent offset means 2pt,2pt, while one such as "2pt$" leaves the list empty, so it is
        // not written out again.
        auto offsets = [](const xmlbind::opt_string& v, std::vector<Measure>& into) {
            into.clear();
            if (!v.absent)
                parse_measures(v.value, into);
            else
                into = {Measure::of(2, Measure::pt), Measure::of(2, Measure::pt)};
        };
        offsets(s->get_offset(), offset);
        offsets(s->get_offset2(), second_offset);
        // The flag starts true, so only an explicit false switches the shadow off.
        if (xmlbind::opt_bool o = s->get_on(); !o.absent && !o.value)
            on = false;
        present = true;
    }
}

xmlbind::impl::A_CT_base* VmlShadow::write_vml() const
{
    xmlbind::impl::IOSCOPE* s = io();
    if (!present || !s || !s->ct_scope())
        return nullptr;
    auto* e = msox::vml::C_CT_Shadow::create(s->ct_scope());
    if (!e)
        return nullptr;
    if (colour) {
        VmlColourRecord r = write_vml_colour(colour);
        if (r.colour)
            e->set_color(xmlbind::opt_string(*r.colour));
        if (r.opacity)
            e->set_opacity(xmlbind::opt_string(*r.opacity));
    }
    if (offset.size() > 1)
        e->set_offset(xmlbind::opt_string(print_measures(offset)));
    if (second_offset.size() > 1)
        e->set_offset2(xmlbind::opt_string(print_measures(second_offset)));
    e->set_on(xmlbind::opt_bool(on));
    e->set_element_name(k_vml_uri, u"vml", u"shadow");
    return e;
}

void VmlShadow::read_attributes(AShapePropsContext& ctx, IAttributeSet* set)
{
    auto shadow_on = get_attribute(set, attr::shadow_on, false);
    if (!shadow_on || *shadow_on != 1)
        return;
    // The set keeps floats as the bits of a 32-bit integer; a missing offset counts as 0, whose
    // bits are 0.0 points.
    float x = std::bit_cast<float>(get_attribute(set, attr::shadow_offset_x, false).value_or(0));
    float y = std::bit_cast<float>(get_attribute(set, attr::shadow_offset_y, false).value_or(0));
    // These append, so the list has to be empty beforehand for apply to find exactly two entries.
    offset.push_back(Measure::of(x, Measure::pt));
    offset.push_back(Measure::of(y, Measure::pt));
    if (get_attribute(set, attr::shadow_color, true))
        if (TranslatorRef t = ctx.translator())
            colour = t->Translate(attr::shadow_color, attr::shadow_opacity, set);
    present = true;
}

void VmlShadow::apply(AShapePropsContext& ctx, IAttributeSet* set, color::ValueRef placeholder)
{
    if (!present)
        return;
    apply_colour(colour, ctx, set, placeholder, attr::shadow_color, attr::shadow_opacity);
    if (offset.size() == 2) {
        // Each axis is checked alone and nothing is converted: "1in,2pt" sets y to 2 and leaves
        // the x attribute untouched.
        if (offset[0].unit == Measure::pt && !offset[0].unset)
            set_attribute(set, attr::shadow_offset_x, std::bit_cast<std::int32_t>(static_cast<float>(offset[0].value)));
        if (offset[1].unit == Measure::pt && !offset[1].unset)
            set_attribute(set, attr::shadow_offset_y, std::bit_cast<std::int32_t>(static_cast<float>(offset[1].value)));
    }
    set_attribute(set, attr::shadow_on, on ? 1 : 0);
}

} // namespace dgxio
