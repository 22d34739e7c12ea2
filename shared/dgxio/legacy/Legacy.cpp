/*
 * Turns VML drawing markup into shape items and back. Reading parses the part's stream into a node
 * tree, makes an element of each shape node and gives every shape with a usable key a buddy, whose
 * shape item then reads the element. Writing builds a new model from the buddies, with its layout
 * and shape types generated afresh, and serialises that. Both ways meet in Drawings, where the
 * buddies vector keeps the order and buddy_keys finds a buddy by its shape key; add_buddy fills
 * both together.
 */
#include "shared/dgxio/legacy/Legacy.h"

#include "shared/dgxio/geometry/Parts.h"
#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/items/Items.h"
#include "shared/dgxio/props/PropsBase.h"
#include "shared/dgxio/shapetypes/Shapetypes.h"
#include "shared/dgxio/tables/PresetGeometry.h"
#include "shared/dgxio/vml/Colors.h"
#include "shared/dgxio/vml/VmlStyle.h"

#include "oxcomplex/vml/CT_Shape.h"
#include "oxcomplex/vml/CT_Shapetype.h"
#include "oxcomplex/vmlo/CT_IdMap.h"
#include "oxcomplex/vmlo/CT_ShapeLayout.h"
#include "oxcomplex/vmlx/CT_ClientData.h"
#include "support/pkgzip/Package.h"
#include "support/xmlbind/Dispatch.h"
#include "support/xmlbind/Handler.h"
#include "support/xmlbind/Node.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Scopes.h"
#include "support/xmlbind/Stream.h"

#include <cmath>
#include <map>
#include <numbers>

namespace dgxio {

namespace {

constexpr std::uint32_t k_ext_edit = 2;        // ST_Ext "edit"
constexpr std::int32_t k_position_absolute = 1; // the VML style's position "absolute"
constexpr std::u16string_view k_office_ns = u"urn:schemas-microsoft-com:office:office";

xmlbind::impl::IOSCOPE* io_of(const AItem& item)
{
    return item.scope() ? item.scope()->ioscope() : nullptr;
}

// The element read from the node by its class; false when the class refuses it.
bool read_node(xmlbind::impl::IOSCOPE* io, xmlbind::impl::IOCONTEXT& ctx, xmlbind::impl::A_node* node,
               xmlbind::impl::A_CT_base* object)
{
    // The object's own class id picks the handler, so the caller decides the type by what it
    // creates. A read result of 0 means success, and the handler is released on either outcome.
    xmlbind::impl::A_IO_handler* h = io->create_handler(object->type_id(), nullptr);
    if (!h)
        return false;
    const bool ok = h->read(&ctx, node, object) == 0;
    h->release();
    return ok;
}

// A null object adds nothing. Elements come out under the root in the order of the calls, which is
// what save relies on for its sequence.
void write_node(xmlbind::impl::IOSCOPE* io, xmlbind::impl::IOCONTEXT& ctx, xmlbind::impl::A_node* root,
                std::u16string_view uri, std::u16string_view prefix, std::u16string_view local,
                xmlbind::impl::A_CT_base* object)
{
    if (!object)
        return;
    xmlbind::impl::A_node* node = xmlbind::impl::create_node(io, root, uri, prefix, local);
    if (!node)
        return;
    if (xmlbind::impl::A_IO_handler* h = io->create_handler(object->type_id(), nullptr)) {
        h->write(&ctx, object, node);
        h->release();
    }
}

// A spid that is present wins even when it is empty: o:spid="" beside id="_x0000_s1030" gives an
// empty key, and the id is not consulted.
std::u16string shape_key(const msox::vml::C_CT_Shape& shape)
{
    if (auto spid = shape.get_spid(); !spid.absent)
        return std::u16string(spid.value);
    if (auto id = shape.get_id(); !id.absent)
        return std::u16string(id.value);
    return {};
}

// Null when there is no top item or it makes no shape. A key used twice leaves both buddies in the
// vector, while the map points to the later one.
DrawingBuddy* add_buddy(Drawings& drawings, const std::u16string& key)
{
    Shape* shape = drawings.top ? drawings.top->add_shape() : nullptr;
    if (!shape)
        return nullptr;
    auto* buddy = new DrawingBuddy(shape->scope(), shape);
    drawings.buddy_keys[key] = buddy;
    drawings.buddies.push_back(buddy);
    return buddy;
}

} // namespace

// ---- the part's model ----

bool VML::load(xmlbind::Stream& stream)
{
    xmlbind::impl::IOSCOPE* io = io_of(*this);
    if (!io || !io->ct_scope())
        return false;
    xmlbind::impl::IOCONTEXT ctx;
    xmlbind::impl::A_node* root = xmlbind::sax::vml_load_node_tree(io, &ctx, stream);
    // The shape created here is discarded; it only proves that the scope can make one, and the
    // loop below uses its own shapes without a check.
    if (!root || !msox::vml::C_CT_Shape::create(io->ct_scope()))
        return false;
    for (std::uint32_t i = 0; i < root->child_count(); ++i) {
        xmlbind::impl::A_node* node = root->child(i);
        // Only direct children of the root count. Shape type and layout elements are passed over,
        // because build_vml generates them when writing.
        if (!node || !node->is_named(k_vml_uri, u"shape"))
            continue;
        auto* shape = msox::vml::C_CT_Shape::create(io->ct_scope());
        shape->set_element_name(k_vml_uri, u"vml", u"shape");
        // A shape that its handler refuses is dropped, and the rest of the part still loads.
        if (read_node(io, ctx, node, shape))
            shapes.push_back(shape);
    }
    return true;
}

bool VML::save(xmlbind::Stream& stream)
{
    xmlbind::impl::IOSCOPE* io = io_of(*this);
    if (!io)
        return false;
    xmlbind::impl::IOCONTEXT ctx;
    xmlbind::impl::A_node* root = xmlbind::impl::create_node(io, nullptr, u"", u"", u"xml");
    if (!root)
        return false;
    // Layouts come first, then shape types, then shapes, so a type stands before the shapes that
    // refer to it by "#" and its id.
    for (auto* l : layouts)
        write_node(io, ctx, root, k_office_ns, u"vmlo", u"shapelayout", l);
    for (auto* t : shapetypes)
        write_node(io, ctx, root, k_vml_uri, u"vml", u"shapetype", t);
    for (auto* s : shapes)
        write_node(io, ctx, root, k_vml_uri, u"vml", u"shape", s);
    return xmlbind::sax::vml_save_node_tree(io, &ctx, root, stream);
}

void VML::add_default_layout()
{
    xmlbind::impl::IOSCOPE* io = io_of(*this);
    auto* layout = io && io->ct_scope() ? msox::office::office::C_CT_ShapeLayout::create(io->ct_scope()) : nullptr;
    if (!layout)
        return;
    layout->set_ext(xmlbind::opt_u32(k_ext_edit));
    if (auto* map = layout->new_idmap()) {
        map->set_ext(xmlbind::opt_u32(k_ext_edit));
        map->set_data(xmlbind::opt_string(u"1"));
    }
    layouts.push_back(layout);
}

// ---- buddies ----

void DrawingBuddy::bind(xmlbind::impl::A_CT_base* element)
{
    if (!element || !shape)
        return;
    // The shape takes what it understands of the element. ClientData is kept beside it as the
    // element itself, so that build_vml can hang it back into the written shape.
    shape->read_vml(element);
    for (const xmlbind::utils::child_ref& c : xmlbind::utils::children_of(element))
        if (c.object && c.object->type_id() == msox::office::excel::C_CT_ClientData::k_type_id)
            client_data = c.object;
}

// Fills two descriptions of one placement. The style gets the smaller corner and a positive size:
// 10, 20, 110, 70 becomes margins of 10pt and 20pt, width 100pt and height 50pt, also when left
// and right are swapped. The transform keeps the four values as they were passed.
void DrawingBuddy::set_bounds(double left, double top, double right, double bottom, float rotation)
{
    if (!shape)
        return;
    VmlStyle* style = shape->create_vml_style();
    VmlStyleRecord& r = style->style;
    r.position = k_position_absolute;
    r.margin_left = Measure::of(std::min(left, right), Measure::pt);
    r.margin_top = Measure::of(std::min(top, bottom), Measure::pt);
    r.width = Measure::of(std::fabs(right - left), Measure::pt);
    r.height = Measure::of(std::fabs(bottom - top), Measure::pt);
    // The style holds radians, so 90 degrees is stored as about 1.571; the transform below keeps
    // degrees.
    if (rotation != 0)
        r.rotation = rotation * std::numbers::pi / 180;
    Transform2D* t = shape->create_transform();
    t->bounds = Transform2D::Bounds{left, top, right, bottom};
    t->rotation = rotation;
}

void collect_buddies(Drawings& drawings, const VML& model)
{
    for (msox::vml::C_CT_Shape* shape : model.shapes) {
        if (!shape)
            continue;
        std::u16string key = shape_key(*shape);
        // Without a key nothing could look the buddy up, so such a shape gets none.
        if (key.empty())
            continue;
        if (DrawingBuddy* buddy = add_buddy(drawings, key))
            buddy->bind(shape);
    }
}

DrawingBuddy* buddy_for(Drawings& drawings, std::int32_t number)
{
    // The number 1025 gives the key "_x0000_s1025", the same form that collect_buddies takes from
    // the markup, so buddies that were read are found here too.
    std::u16string key = vml_shape_id(number);
    if (auto it = drawings.buddy_keys.find(key); it != drawings.buddy_keys.end())
        return it->second;
    DrawingBuddy* buddy = add_buddy(drawings, key);
    // The new shape carries the number as its identifier, which makes its written id agree with
    // the key.
    if (buddy)
        buddy->shape->set_id(number);
    return buddy;
}

msox::vml::C_CT_Shapetype* picture_frame_shapetype(const PresetGeometry& geometry)
{
    msox::vml::C_CT_Shapetype* out = nullptr;
    xmlbind::impl::IOSCOPE* io = io_of(geometry);
    // The body is that of type 75; only the id and the number are replaced. A geometry with number
    // 1 therefore gives "_x0000_t1" and o:spt="1" with the picture frame's path. Without a number,
    // spt is left absent.
    if (!io || !make_shapetype(75, io, out))
        return nullptr;
    out->set_id(xmlbind::opt_string(shape_type_id(geometry)));
    out->set_spt(geometry.spt ? xmlbind::opt_double(static_cast<double>(*geometry.spt)) : xmlbind::opt_double());
    return out;
}

VML* build_vml(Drawings& drawings)
{
    auto* model = new VML(drawings.scope());
    model->add_default_layout();
    // The map removes duplicates and sorts by number: two shapes of type 202 share one entry. The
    // last geometry with a number is the one kept, and it matters only for the fallback below.
    std::map<std::int32_t, const PresetGeometry*> types;
    for (DrawingBuddy* b : drawings.buddies)
        if (b && b->shape && b->shape->preset)
            types[b->shape->preset->shape_type()] = b->shape->preset;
    xmlbind::impl::IOSCOPE* io = io_of(drawings);
    for (auto [number, geometry] : types) {
        msox::vml::C_CT_Shapetype* t = nullptr;
        if (io)
            make_shapetype(number, io, t);
        // A number for which make_shapetype yields nothing still needs a definition for its shapes
        // to refer to, so the picture frame stands in.
        if (!t)
            t = picture_frame_shapetype(*geometry);
        if (t)
            model->shapetypes.push_back(t);
    }
    for (DrawingBuddy* b : drawings.buddies) {
        msox::vml::C_CT_Shape* e = b && b->shape ? b->shape->write_vml_picture() : nullptr;
        // A shape that writes no element is left out together with its client data.
        if (!e)
            continue;
        if (b->client_data)
            push_child(e, u"ClientData", b->client_data);
        model->shapes.push_back(e);
    }
    return model;
}

void read_vml_part(DrawingPart& part)
{
    BScope* scope = part.part_scope();
    pkgzip::Part* package_part = scope ? scope->part() : nullptr;
    if (!package_part || !part.drawings)
        return;
    auto* model = new VML(scope);
    xmlbind::stream_ptr stream = package_part->stream();
    if (stream) {
        // The stream may stand anywhere after earlier use. If the load fails, the model has no
        // shapes and no buddies are made.
        stream->seek(0);
        model->load(*stream);
    }
    collect_buddies(*part.drawings, *model);
}

bool write_vml_part(DrawingPart& part)
{
    BScope* scope = part.part_scope();
    pkgzip::Part* package_part = scope ? scope->part() : nullptr;
    if (!package_part || !part.drawings)
        return false;
    // The model is built from the buddies alone; what the part held before does not enter into it.
    VML* model = build_vml(*part.drawings);
    xmlbind::stream_ptr stream = package_part->stream();
    if (!stream)
        return false;
    // Written aside first, so that a failed save leaves the part's content as it was.
    xmlbind::Stream out;
    if (!model->save(out))
        return false;
    *stream = xmlbind::Stream(out.take());
    return true;
}

} // namespace dgxio
