// Custom geometry: the model of a DrawingML custGeom (guides, paths of drawing commands,
// connection sites) built into a drawing server curve through its geometry builder and taken back
// from a curve's path data; the VML path text of a freeform shape the same way; and the preset
// shape definitions of the drawing server's module, which turn a preset without a shape type into
// a custom geometry.
#pragma once

#include "shared/dgxio/core/Scope.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct IDrawing;
namespace msox::ooxml::dml::_2006::main {
class C_CT_CustomGeometry2D;
class C_CT_Path2D;
} // namespace msox::ooxml::dml::_2006::main

namespace dgxio {

struct GeometryFrame {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const GeometryFrame&) const = default;
};

// A guide of the model; index is what the builder gave it while building.
struct CGGuide {
    std::u16string name;
    std::u16string formula;
    std::optional<std::int32_t> index;
};

struct CGConnSite {
    std::u16string angle, x, y;
};

enum class DrawKind : std::int32_t { arcTo = 0, close = 1, cubicBezTo = 2, lnTo = 3, moveTo = 4, quadBezTo = 5 };

// One path command with its values as DrawingML writes them (numbers or guide names). A command
// without kind stands for an element of no known kind and builds as nothing.
struct DrawCommand {
    std::optional<DrawKind> kind;
    std::vector<std::u16string> values;
};

struct CGPath {
    std::optional<double> width, height;
    std::optional<std::uint32_t> fill; // ST_PathFillMode member
    std::optional<bool> stroke, extrusion_ok;
    std::vector<DrawCommand> commands;
};

class PresetGeometry;

class CustomGeometry : public AItem {
public:
    using AItem::AItem;

    std::vector<CGPath> paths;
    std::vector<CGConnSite> sites;
    std::vector<CGGuide> guides;
    std::vector<CGGuide> adjust_guides;
    std::size_t adjust_handles = 0; // counted, not carried
    std::optional<GeometryFrame> frame;

    // The adjust guides take the names and values of the preset geometry's guides of their name.
    void take_guides(const PresetGeometry& preset);
    // Appends what the element holds; null does nothing.
    void read(const msox::ooxml::dml::_2006::main::C_CT_CustomGeometry2D* element);
    // Builds the outline into the drawing object through the drawing server's builder; the frame's
    // rectangle when the builder is missing or refuses the geometry (false only when the object is
    // no curve then).
    bool build_curve(IDrawing* drawing, const GeometryFrame& frame);
    // Literal paths and sites from the outline of a drawing object; false when it has no path data.
    bool import_drawing(IDrawing* drawing);
    // A new custGeom: avLst, cxnLst and pathLst always, rect l t r b; guides are not written.
    msox::ooxml::dml::_2006::main::C_CT_CustomGeometry2D* make_cust_geom() const;
    xmlbind::impl::A_CT_base* write() const;
};

// The rectangle of the frame drawn into a curve; false when the object is no curve.
bool draw_frame_rectangle(IDrawing* drawing, const GeometryFrame& frame);

// The path of a freeform VML shape with its connection sites.
class VmlCustomGeometry : public AItem {
public:
    using AItem::AItem;
    struct Value {
        std::u16string name;
        std::u16string text;
        std::optional<double> number;
        std::optional<std::int32_t> integer;
    };
    std::vector<Value> items;
    std::u16string path;
    std::u16string connect_locs;
    std::u16string connect_angles;

    // The element's `path` attribute; null or no attribute does nothing.
    void read(const xmlbind::impl::A_CT_base* shape);
    // Through the drawing server's VML builder; false without builder or when it fails.
    bool build_curve(IDrawing* drawing, const GeometryFrame& frame);
    // Path text ("m…l…c…x e m…") and sites from a curve's path data.
    bool import_drawing(IDrawing* drawing);
    // The `path` attribute and a path child with the connection sites; nothing without a path.
    void write(xmlbind::impl::A_CT_base* shape) const;
};

// A new custom geometry of the scope built from the preset's definition in the drawing server's
// module; null when the preset has none (or the module is missing).
CustomGeometry* preset_geometry(AScope* scope, std::int32_t preset);

} // namespace dgxio
