// A shape's preset geometry in both vocabularies at once: the DrawingML preset with its adjust
// guides and the VML / drawing shape type with its adjust values. The converters translate
// between the two lists; the item reads and writes both forms.
#pragma once

#include "shared/dgxio/core/Scope.h"
#include "shared/dgxio/geometry/CustomGeometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct IAttributeSet;
namespace msox::ooxml::dml::_2006::main {
class C_CT_PresetGeometry2D;
}

namespace dgxio {

class AShapePropsContext;

struct AdjustValue {
    std::int32_t index = -1;
    std::int32_t value = 0;
    bool operator==(const AdjustValue&) const = default;
};

struct Guide {
    std::u16string name;
    std::u16string formula; // empty: written as "val " and the value
    std::int32_t value = 0;
    bool operator==(const Guide&) const = default;
};

class PresetGeometry : public AItem {
public:
    // Without a scope the geometry is a plain value (nothing collects it).
    explicit PresetGeometry(AScope* scope = nullptr) : AItem(scope) {}

    std::vector<AdjustValue> adjust;
    std::vector<Guide> guides;
    std::optional<std::int32_t> spt;    // shape type number
    std::optional<std::int32_t> preset; // ST_ShapeType member; nullopt while unknown
    CustomGeometry* definition = nullptr;

    // prst, guides and the adjust values they convert to (always ten entries afterwards); a
    // preset with neither converter nor shape type takes its definition as custom geometry.
    void read(const msox::ooxml::dml::_2006::main::C_CT_PresetGeometry2D* element);
    bool has_shape_type() const { return spt.has_value(); }
    std::int32_t shape_type() const { return spt.value_or(1); }
    bool has_definition() const { return definition != nullptr; }
    // The adjust values with an index into attributes 327 and up.
    void apply(AShapePropsContext& ctx, IAttributeSet* set) const;
    // From a drawing object's shape type and adjust attributes; 2 when no preset was found.
    std::int32_t import_attributes(std::int32_t spt, IAttributeSet* set);
    // A new prstGeom ("rect" while the preset is unknown) with its guides.
    msox::ooxml::dml::_2006::main::C_CT_PresetGeometry2D* make_prst_geom() const;
    xmlbind::impl::A_CT_base* make_fallback_geometry() const;
    // The definition's outline, or the frame's rectangle without one.
    bool build_curve(IDrawing* drawing, const GeometryFrame& frame);
    xmlbind::impl::A_CT_base* write() const;
};

// The shape type of a VML shape's `type` and its `adj`. A bad `adj` keeps what was read before
// it (the type included) and reports false.
bool read_vml_type(PresetGeometry& geometry, const xmlbind::impl::A_CT_base* shape);
// Appends the integers of an `adj` text; throws qvo::parse::parse_exception on other text.
void parse_adj(std::u16string_view text, PresetGeometry& geometry);
// The adjust values as "a,b,c" (0 where no entry has the position); empty without entries.
std::u16string write_adj(const PresetGeometry& geometry);

std::u16string shape_type_id(const PresetGeometry& geometry);        // "_x0000_t" + number
std::u16string shape_type_reference(const PresetGeometry& geometry); // "#_x0000_t" + number
// The VML shapetype declaring the geometry's type; null for 1, 2, 3, 19, 20 and types without
// a writer.
xmlbind::impl::A_CT_base* write_shapetype(const PresetGeometry& geometry);

} // namespace dgxio
