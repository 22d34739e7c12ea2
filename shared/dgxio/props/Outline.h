// The line of a shape between DrawingML `ln`, VML (stroke child, shape attributes, Word borders)
// and drawing-object attributes.
#pragma once

#include "shared/dgxio/props/PropsBase.h"

namespace msox::vml {
class C_CT_Stroke;
}
namespace msox::office::word {
class C_CT_Border;
}
namespace msox::ooxml::dml::_2006::main {
class C_CT_LineProperties;
class C_CT_NoFillProperties;
class C_CT_SolidColorFillProperties;
class C_CT_PatternFillProperties;
class C_CT_GradientFillProperties;
} // namespace msox::ooxml::dml::_2006::main

namespace dgxio {

class ShapeOutline : public ShapePropsBase {
public:
    using ShapePropsBase::ShapePropsBase;
    void apply(AShapePropsContext& ctx, IAttributeSet* set, color::ValueRef placeholder) override;
    // Export: kind -1 when the set itself holds no line attribute; width in EMU afterwards.
    void read_attributes(AShapePropsContext& ctx, IAttributeSet* set) override;
    xmlbind::impl::A_CT_base* make_element() override { return nullptr; }
    void read_vml_attributes(const xmlbind::impl::A_CT_base* element) override;
    xmlbind::impl::A_CT_base* make_vml_element() override;

    // A new unnamed ln; null for kind -1.
    msox::ooxml::dml::_2006::main::C_CT_LineProperties* make_line() const;
    void read_attributes_as_style(std::int32_t style, AShapePropsContext& ctx, IAttributeSet* set);
    void read_vml_children(const xmlbind::impl::A_CT_base* element);
    void read_border(const msox::office::word::C_CT_Border* border);
    void read_stroke(const msox::vml::C_CT_Stroke* stroke);
    msox::vml::C_CT_Stroke* build_stroke() const;

    // The fill handlers of ln (their results are not used).
    int on_no_fill(msox::ooxml::dml::_2006::main::C_CT_NoFillProperties*);
    int on_solid_fill(msox::ooxml::dml::_2006::main::C_CT_SolidColorFillProperties* fill);
    int on_pattern_fill(msox::ooxml::dml::_2006::main::C_CT_PatternFillProperties* fill);
    int on_gradient_fill(msox::ooxml::dml::_2006::main::C_CT_GradientFillProperties*);

    std::optional<std::int32_t> kind; // -1 not given, 0 none, 1 solid, 2 pattern or gradient
    color::ValueRef colour, second_colour;
    std::optional<double> opacity, width, miter;
    std::optional<std::int32_t> cap, join, compound, dash;
    std::optional<std::int32_t> start_length, start_style, start_width;
    std::optional<std::int32_t> end_length, end_style, end_width;
};

// A line given either directly or as an index into the theme's line styles, drawn in the
// themeable outline's own placeholder colour. Its users fill it.
class ThemeableOutline : public AItem {
public:
    using AItem::AItem;
    // The direct outline when there is one, else the theme's line style at the index (clamped
    // by the theme), else nothing.
    void apply(AShapePropsContext& ctx, IAttributeSet* set, const color::ValueRef& placeholder);

    ShapeOutline* direct = nullptr; // of the same scope, not owned
    std::optional<std::uint32_t> index;
    color::ValueRef placeholder_colour;
};

// Reads a DrawingML ln; another element type is ignored.
void read_line(ShapeOutline& outline, const xmlbind::impl::A_CT_base* element);

} // namespace dgxio
