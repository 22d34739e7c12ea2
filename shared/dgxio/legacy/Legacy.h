// Legacy VML drawing parts of the spreadsheet and presentation programs: the part's model (shape
// layouts, shape types, shapes), the buddies that link its shapes to shape items, and reading
// and writing a drawing part's VML through them. Not part of the word processor's build.
#pragma once

#include "shared/dgxio/core/Scope.h"

#include <cstdint>
#include <string>
#include <vector>

namespace xmlbind {
class Stream;
}
namespace msox::vml {
class C_CT_Shape;
class C_CT_Shapetype;
} // namespace msox::vml
namespace msox::office::office {
class C_CT_ShapeLayout;
}

namespace dgxio {

class Drawings;
class DrawingPart;

class VML : public AItem {
public:
    using AItem::AItem;
    // The part's VML shapes; false when it does not parse (nothing is kept then).
    bool load(xmlbind::Stream& stream);
    // Shape layouts, shape types and shapes under an "xml" root.
    bool save(xmlbind::Stream& stream);
    // A shape layout whose idmap holds "1".
    void add_default_layout();

    std::vector<msox::office::office::C_CT_ShapeLayout*> layouts;
    std::vector<msox::vml::C_CT_Shapetype*> shapetypes;
    std::vector<msox::vml::C_CT_Shape*> shapes;
};

// One VML shape of a legacy part and the shape item standing for it.
class DrawingBuddy : public AItem {
public:
    DrawingBuddy(AScope* scope, Shape* s) : AItem(scope), shape(s) {}
    // The shape reads the element; its last ClientData child is kept.
    void bind(xmlbind::impl::A_CT_base* element);
    // Style and transform from the bounds (points) and the rotation (degrees).
    void set_bounds(double left, double top, double right, double bottom, float rotation);

    Shape* shape;
    xmlbind::impl::A_CT_base* client_data = nullptr;
};

// A buddy for each shape of the model with a spid or id, under that key.
void collect_buddies(Drawings& drawings, const VML& model);
// The buddy of "_x0000_s" and the number; made (with the shape's identifier) when missing.
DrawingBuddy* buddy_for(Drawings& drawings, std::int32_t number);
// The default layout, one shape type per shape type number in ascending order, then the
// buddies' shapes with their client data.
VML* build_vml(Drawings& drawings);
// Through the part's package part; nothing without one.
void read_vml_part(DrawingPart& part);
bool write_vml_part(DrawingPart& part);
// The picture frame's shapetype under the geometry's own id and number.
msox::vml::C_CT_Shapetype* picture_frame_shapetype(const PresetGeometry& geometry);

} // namespace dgxio
