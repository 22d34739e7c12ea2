// The fills of a shape between DrawingML, VML and drawing-object attributes: no fill, solid and
// pattern fills, and the holder that picks the kind.
#pragma once

#include "shared/dgxio/props/PropsBase.h"

#include <vector>

namespace msox::vml {
class C_CT_Fill;
}

namespace dgxio {

class ConcreteFill : public ShapePropsBase {
public:
    using ShapePropsBase::ShapePropsBase;
    void read_vml_attributes(const xmlbind::impl::A_CT_base*) override {}
    xmlbind::impl::A_CT_base* make_vml_element() override;

    // Reads its own kind of fill element; another kind gives nothing.
    virtual void read_element(const xmlbind::impl::A_CT_base*) {}
    // Whether the set itself (no parents) holds what this kind needs.
    virtual bool has_local_attributes(IAttributeSet* set) = 0;
    virtual void read_attributes_as_style(std::int32_t, AShapePropsContext&, IAttributeSet*) {}
    virtual void read_vml_fill(const msox::vml::C_CT_Fill*) {}
    // A new unnamed VML fill, or null.
    virtual msox::vml::C_CT_Fill* build_vml_fill() = 0;

    color::ValueRef colour;
    std::optional<bool> on;
    std::optional<double> opacity;

protected:
    // The colour, opacity and on of every VML fill.
    msox::vml::C_CT_Fill* vml_fill_common();
    // 443 by the context's rule.
    void apply_filled(AShapePropsContext& ctx, IAttributeSet* set) const;
};

class NoFill : public ConcreteFill {
public:
    using ConcreteFill::ConcreteFill;
    void apply(AShapePropsContext& ctx, IAttributeSet* set, color::ValueRef placeholder) override;
    void read_attributes(AShapePropsContext& ctx, IAttributeSet* set) override;
    xmlbind::impl::A_CT_base* make_element() override;
    bool has_local_attributes(IAttributeSet*) override { return true; }
    msox::vml::C_CT_Fill* build_vml_fill() override;
};

class SolidFill : public ConcreteFill {
public:
    using ConcreteFill::ConcreteFill;
    void apply(AShapePropsContext& ctx, IAttributeSet* set, color::ValueRef placeholder) override;
    void read_attributes(AShapePropsContext& ctx, IAttributeSet* set) override;
    void read_attributes_as_style(std::int32_t, AShapePropsContext& ctx, IAttributeSet* set) override
    {
        read_attributes(ctx, set);
    }
    xmlbind::impl::A_CT_base* make_element() override;
    void read_vml_attributes(const xmlbind::impl::A_CT_base* element) override;
    void read_element(const xmlbind::impl::A_CT_base* element) override;
    bool has_local_attributes(IAttributeSet* set) override;
    void read_vml_fill(const msox::vml::C_CT_Fill* fill) override;
    msox::vml::C_CT_Fill* build_vml_fill() override;
};

class PatternFill : public ConcreteFill {
public:
    using ConcreteFill::ConcreteFill;
    void apply(AShapePropsContext& ctx, IAttributeSet* set, color::ValueRef placeholder) override;
    void read_attributes(AShapePropsContext& ctx, IAttributeSet* set) override;
    xmlbind::impl::A_CT_base* make_element() override;
    void read_element(const xmlbind::impl::A_CT_base* element) override;
    bool has_local_attributes(IAttributeSet* set) override;
    void read_vml_fill(const msox::vml::C_CT_Fill* fill) override;
    msox::vml::C_CT_Fill* build_vml_fill() override;

    color::ValueRef background;
    std::optional<double> background_opacity;
    std::optional<std::int32_t> preset; // ST_PresetPatternVal member, pct5 = 1
    std::uint32_t foreground_value = 0;
    std::uint32_t background_value = 0;
    std::optional<std::uint32_t> picture_id; // a picture drawn as the pattern
    std::optional<std::u16string> picture_relationship; // read from VML
};

struct GradientStop {
    color::ValueRef colour; // may be null
    double position = 0;    // 0..1 of the gradient
};

// Degrees into [0, 360) and [-180, 180).
double normalize_360(double a);
double normalize_180(double a);

// gradFill: linear or path shades with their stops.
class GradientFill : public ConcreteFill {
public:
    using ConcreteFill::ConcreteFill;
    void apply(AShapePropsContext& ctx, IAttributeSet* set, color::ValueRef placeholder) override;
    void read_attributes(AShapePropsContext& ctx, IAttributeSet* set) override;
    void read_attributes_as_style(std::int32_t style, AShapePropsContext& ctx, IAttributeSet* set) override;
    xmlbind::impl::A_CT_base* make_element() override;
    void read_element(const xmlbind::impl::A_CT_base* element) override;
    bool has_local_attributes(IAttributeSet* set) override;
    msox::vml::C_CT_Fill* build_vml_fill() override;

    std::vector<GradientStop> stops;
    std::vector<GradientStop> write_stops; // empty, or the three-stop form of a focus
    std::optional<double> angle;           // 60000ths of a degree, clockwise from the x axis
    std::optional<bool> rotate_with_shape;
    bool scaled = true;
    bool path = false;
    std::optional<double> focus; // whole percent
    std::optional<double> left, top, right, bottom;
};

// A VML fill of type gradient or gradientRadial.
class VmlGradientFill : public ConcreteFill {
public:
    using ConcreteFill::ConcreteFill;
    void apply(AShapePropsContext& ctx, IAttributeSet* set, color::ValueRef placeholder) override;
    void read_attributes(AShapePropsContext& ctx, IAttributeSet* set) override;
    xmlbind::impl::A_CT_base* make_element() override { return nullptr; }
    bool has_local_attributes(IAttributeSet* set) override;
    void read_vml_fill(const msox::vml::C_CT_Fill* fill) override;
    msox::vml::C_CT_Fill* build_vml_fill() override;

    std::optional<double> second_opacity;
    std::vector<GradientStop> stops;
    std::optional<double> angle; // degrees
    std::optional<bool> rotate;
    bool scaled = true;
    bool radial = false;
    std::optional<double> focus; // whole percent
    std::optional<double> focus_x, focus_y;
};

// The fill of one shape: the DrawingML or attribute fill, the VML fill child and the fill the
// VML shape element itself carries.
class ShapeFill : public ShapePropsBase {
public:
    using ShapePropsBase::ShapePropsBase;
    void apply(AShapePropsContext& ctx, IAttributeSet* set, color::ValueRef placeholder) override;
    void read_attributes(AShapePropsContext& ctx, IAttributeSet* set) override;
    xmlbind::impl::A_CT_base* make_element() override;
    void read_vml_attributes(const xmlbind::impl::A_CT_base* element) override;
    xmlbind::impl::A_CT_base* make_vml_element() override;
    void make_style_fill(std::int32_t style, AShapePropsContext& ctx, IAttributeSet* set);
    void read_vml_fill(const msox::vml::C_CT_Fill* fill);
    void read_vml_children(const xmlbind::impl::A_CT_base* element);

    ConcreteFill* primary = nullptr;
    ConcreteFill* vml = nullptr;
    SolidFill* shape_attributes = nullptr;
};

// The first fill child (noFill, solidFill, gradFill, blipFill, pattFill) of the element becomes
// the holder's primary fill; other children are passed over.
void read_fill_choice(ShapeFill& holder, const xmlbind::impl::A_CT_base* element);
// The same for one fill element; false when it is not a fill of a kind built here.
bool read_fill_element(ShapeFill& holder, const xmlbind::impl::A_CT_base* element);

} // namespace dgxio
