/*
 * Gives drawing and theme parts a scope of their own, cloned from the scope they are created in,
 * and creates their contents in that new scope. A part made without a creator gets neither scope
 * nor contents, so both stay null and callers must allow for it. The VML readers turn one element
 * into a new shape or group under a parent, or a shapetype element into its number, fill and
 * outline.
 */
#include "shared/dgxio/geometry/Parts.h"

#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/items/Items.h"
#include "shared/dgxio/props/Fills.h"
#include "shared/dgxio/props/Outline.h"
#include "shared/dgxio/tables/Tables.h"
#include "shared/dgxio/theme/Theme.h"
#include "shared/dgxio/vml/Colors.h"

#include "support/xmlbind/DataObject.h"

namespace dgxio {

APart::APart(AScope* creator, pkgzip::Part* part)
{
    if (!creator)
        return;
    scope_ = clone_scope(*creator, part, nullptr);
    if (ACollector* c = creator->collector())
        c->collect(this);
}

APart::~APart() = default;

Drawings::Drawings(AScope* scope) : AItem(scope)
{
    if (scope)
        top = scope->factory()->create_top_group(scope);
}

DrawingPart::DrawingPart(AScope* creator, pkgzip::Part* part) : APart(creator, part)
{
    if (part_scope())
        drawings = new Drawings(part_scope());
}

DrawingPart::DrawingPart(AScope* creator, std::int32_t n) : APart(creator, nullptr), number(n)
{
    if (part_scope())
        drawings = new Drawings(part_scope());
}

ThemePart::ThemePart(AScope* creator, pkgzip::Part* part) : APart(creator, part)
{
    if (part_scope())
        theme = new Theme(part_scope());
}

void VmlItemReader::read(xmlbind::impl::A_CT_base* element)
{
    if (!element || !parent)
        return;
    // Attributes in document order: the first spid or id with a value names the element.
    id.clear();
    // Names are compared by their local part and the first match with a value wins, so an id "a"
    // standing before a spid "b" gives "a". Without a node there is no order to follow, and the
    // branch below tries spid before id.
    if (xmlbind::impl::A_node* node = element->info().element) {
        const xmlbind::impl::A_attributes& attrs = node->attributes();
        for (std::uint32_t i = 0; i < attrs.count() && id.empty(); ++i)
            if (const xmlbind::impl::A_attribute* a = attrs.item(i))
                if ((a->name().local == u"spid" || a->name().local == u"id") && !a->value().empty())
                    id = std::u16string(a->value());
    } else {
        for (const char16_t* name : {u"spid", u"id"})
            if (auto v = attribute_text(element, name); v && !v->empty() && id.empty())
                id = *v;
    }
    if (id.empty())
        return;
    std::u16string_view kind = element->info().local_name();
    if (kind == u"shape" || kind == u"arc" || kind == u"curve" || kind == u"image" || kind == u"line" ||
        kind == u"oval" || kind == u"polyline" || kind == u"rect" || kind == u"roundrect") {
        shape = parent->add_shape();
        item = shape;
    } else if (kind == u"group") {
        group = parent->add_group();
        item = group;
    } else {
        // An element of another kind adds nothing to the parent, although id already holds its
        // name; item, shape and group keep what they had.
        return;
    }
    item->read_vml(element);
}

void VmlShapetype::read(const xmlbind::impl::A_CT_base* element)
{
    if (!element)
        return;
    if (auto text = attribute_text(element, u"id")) {
        std::u16string ref = *text;
        // The lookup takes the reference form, so a bare id gets its mark first: "_x0000_t75"
        // becomes "#_x0000_t75".
        if (!ref.empty() && ref[0] != u'#')
            ref.insert(ref.begin(), u'#');
        spt = shapetype_from_ref(ref);
    }
    // Fill and outline are made anew on each call, whether or not the element states any, and each
    // takes the element's attributes before its children.
    fill = scope()->factory()->create_shape_fill(scope());
    fill->read_vml_attributes(element);
    fill->read_vml_children(element);
    outline = scope()->factory()->create_shape_outline(scope());
    outline->read_vml_attributes(element);
    outline->read_vml_children(element);
}

} // namespace dgxio
