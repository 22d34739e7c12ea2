/*
 * Fills a style item from a VML element and copies one item into another. Parsed values are plain
 * data, but the wrap is a pointer: read points it at the element's own child, while assignment
 * builds a new element.
 */
#include "shared/dgxio/vml/VmlStyle.h"

#include "shared/dgxio/vml/Colors.h"

#include "oxcomplex/vmlw/CT_Wrap.h"
#include "support/xmlbind/Dispatch.h"
#include "support/xmlbind/Scopes.h"

namespace dgxio {

VmlStyle& VmlStyle::operator=(const VmlStyle& other)
{
    if (this == &other)
        return *this;
    style = other.style;
    from = other.from;
    to = other.to;
    // Cleared first, so that without an element scope the copy ends with no wrap instead of
    // keeping its old one.
    wrap = nullptr;
    xmlbind::impl::IOSCOPE* io = scope() ? scope()->ioscope() : nullptr;
    if (other.wrap && io && io->ct_scope()) {
        wrap = msox::office::word::C_CT_Wrap::create(io->ct_scope());
        if (wrap) {
            wrap->set_type(other.wrap->get_type());
            wrap->set_side(other.wrap->get_side());
            wrap->set_anchorx(other.wrap->get_anchorx());
            wrap->set_anchory(other.wrap->get_anchory());
            wrap->set_element_name(u"urn:schemas-microsoft-com:office:word", u"w10", u"wrap");
        }
    }
    return *this;
}

void VmlStyle::read(const xmlbind::impl::A_CT_base* element)
{
    if (!element)
        return;
    if (auto text = attribute_text(element, u"style"))
        parse_vml_style(*text, style);
    std::vector<Measure> a, b;
    if (auto text = attribute_text(element, u"from"))
        parse_measures(*text, a);
    if (auto text = attribute_text(element, u"to"))
        parse_measures(*text, b);
    // End points are taken only as a complete pair: "0,0" in from with no to leaves both members
    // unchanged.
    if (a.size() == 2 && b.size() == 2) {
        from = std::pair(a[0], a[1]);
        to = std::pair(b[0], b[1]);
    }
    for (const xmlbind::utils::child_ref& c : xmlbind::utils::children_of(element))
        if (c.local == u"wrap" && c.object)
            if (auto* w = c.object->as<msox::office::word::C_CT_Wrap>())
                wrap = w;
}

} // namespace dgxio
