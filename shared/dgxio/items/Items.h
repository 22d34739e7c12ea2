// The drawing tree of one package part: groups, shapes and graphic frames with their transform,
// identifier and property items. Every item belongs to its scope's collector.
#pragma once

#include "shared/dgxio/core/Scope.h"

struct IAttributeSet;

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace msox::ooxml::dml::_2006::main {
class C_CT_Transform2D;
class C_CT_ShapeProperties;
class C_CT_NonVisualDrawingProps;
class C_CT_NonVisualDrawingShapeProps;
class C_CT_NonVisualPictureProperties;
class C_CT_NonVisualConnectorProperties;
class C_CT_ShapeStyle;
class C_CT_TextBody;
class C_CT_GraphicalObject;
} // namespace msox::ooxml::dml::_2006::main
namespace msox::vml {
class C_CT_Group;
class C_CT_Shape;
} // namespace msox::vml

namespace dgxio {

namespace dml = msox::ooxml::dml::_2006::main;

class ShapeVisitor {
public:
    virtual void visit_group(Group& group) = 0;
    virtual void visit_shape(Shape& shape) = 0;
    virtual void visit_graphic(Graphic& graphic) = 0;

protected:
    ~ShapeVisitor() = default;
};

// A rotation in degrees (counter-clockwise positive) and bounds in points that carry the flips:
// left > right for a horizontal flip, top > bottom for a vertical one.
class Transform2D : public AItem {
public:
    using AItem::AItem;
    struct Bounds {
        double left = 0, top = 0, right = 0, bottom = 0;
        bool operator==(const Bounds&) const = default;
    };
    std::optional<float> rotation;
    std::optional<Bounds> bounds;

    void read(const dml::C_CT_Transform2D& xfrm);
    // A new xfrm; null when the scope makes none.
    dml::C_CT_Transform2D* write() const;
};

class Connection : public AItem {
public:
    using AItem::AItem;
    std::optional<std::int32_t> id;
    std::optional<std::int32_t> idx;
};

class AShape {
public:
    virtual void accept(ShapeVisitor& visitor) = 0;
    virtual AItem* item() = 0;
    virtual AItem* parent() const = 0;
    virtual Transform2D* transform() const = 0;
    virtual Transform2D* create_transform() = 0;
    virtual std::optional<std::int32_t> id() const = 0;
    virtual void set_id(std::int32_t id) = 0;
    virtual VmlStyle* vml_style() const = 0;
    virtual VmlStyle* create_vml_style() = 0;
    virtual VmlTextbox* vml_textbox() const = 0;
    virtual VmlTextbox* create_vml_textbox() = 0;
    // Reads a VML shape element; a graphic ignores it.
    virtual void read_vml(xmlbind::impl::A_CT_base* element) = 0;

protected:
    ~AShape() = default;
};

class BShape : public AItem, public AShape {
public:
    BShape(AScope* scope, AItem* parent) : AItem(scope), parent_(parent) {}
    AItem* item() override { return this; }
    AItem* parent() const override { return parent_; }
    Transform2D* transform() const override { return transform_; }
    Transform2D* create_transform() override;
    std::optional<std::int32_t> id() const override { return id_; }
    void set_id(std::int32_t id) override { id_ = id; }
    VmlStyle* vml_style() const override { return vml_style_; }
    VmlStyle* create_vml_style() override;
    VmlTextbox* vml_textbox() const override { return vml_textbox_; }
    VmlTextbox* create_vml_textbox() override;

protected:
    AItem* parent_;
    std::optional<std::int32_t> id_;
    Transform2D* transform_ = nullptr;
    VmlStyle* vml_style_ = nullptr;
    VmlTextbox* vml_textbox_ = nullptr;
};

class Group : public BShape {
public:
    using BShape::BShape;
    void accept(ShapeVisitor& visitor) override { visitor.visit_group(*this); }
    void read_vml(xmlbind::impl::A_CT_base* element) override;

    Shape* add_shape();
    Group* add_group();
    Graphic* add_graphic();
    std::size_t count() const { return children_.size(); }
    // No range check: callers stay below count().
    AShape* child(std::size_t index) const { return children_[index]; }

    // A new VML group with id and style.
    msox::vml::C_CT_Group* write_vml_group() const;

private:
    std::vector<AShape*> children_;
};

class Shape : public BShape {
public:
    using BShape::BShape;
    void accept(ShapeVisitor& visitor) override { visitor.visit_shape(*this); }
    void read_vml(xmlbind::impl::A_CT_base* element) override;

    // A VML shape's style, text box, image data, fill and stroke (no geometry, no shadow); null
    // does nothing.
    void read_vml_shape(const xmlbind::impl::A_CT_base* element);
    // A new VML style from the element's style; null does nothing.
    void read_vml_style(const xmlbind::impl::A_CT_base* element);
    // Null arguments do nothing.
    void read_connections(const dml::C_CT_NonVisualConnectorProperties* element);
    void read_id(const dml::C_CT_NonVisualDrawingProps* element);
    void read_shape_properties(const dml::C_CT_ShapeProperties* element);
    void read_style(const dml::C_CT_ShapeStyle* element);
    // A txBody into a new text body; null does nothing.
    void read_text_body(const dml::C_CT_TextBody* element);
    // A picture shape's blipFill; null does nothing.
    void read_picture(const xmlbind::impl::A_CT_base* blip_fill);
    // The image identifier of the picture, 0 without one.
    std::uint32_t picture_id() const;
    // The fixed default style element; null without a style.
    dml::C_CT_ShapeStyle* write_style() const;

    dml::C_CT_ShapeProperties* write_shape_properties() const;
    // With id when set and an empty name.
    dml::C_CT_NonVisualDrawingProps* write_drawing_props() const;
    dml::C_CT_NonVisualDrawingShapeProps* write_shape_drawing_props() const;
    dml::C_CT_NonVisualPictureProperties* write_picture_drawing_props() const;
    dml::C_CT_NonVisualConnectorProperties* write_connector_props() const;

    // Style, fill, outline, effect, picture, preset geometry and VML shadow into the set.
    void apply(AShapePropsContext& ctx, IAttributeSet* set);
    // The property items of a drawing object's attributes.
    void import_attributes(AShapePropsContext& ctx, IAttributeSet* set);
    // An empty shape style: the object's style is not taken over.
    void import_style(AShapePropsContext& ctx, IAttributeSet* set);
    // A new VML element of the preset's kind (rect, roundrect, oval, arc, line or shape), a shape
    // with the path of the VML custom geometry without a preset, or null without either.
    xmlbind::impl::A_CT_base* write_vml() const;
    // A VML shape with id, type, style, adj, imagedata, fill and stroke only.
    msox::vml::C_CT_Shape* write_vml_picture() const;

    Connection* start_connection() const { return start_; }
    Connection* end_connection() const { return end_; }

    ShapeStyle* style = nullptr;
    ShapeFill* fill = nullptr;
    ShapeOutline* outline = nullptr;
    ShapeEffect* effect = nullptr;
    PresetGeometry* preset = nullptr;
    CustomGeometry* custom = nullptr;
    VmlCustomGeometry* vml_geometry = nullptr; // a freeform VML shape's path
    tx::Body* text = nullptr;
    VmlShadow* vml_shadow = nullptr;
    PictureFill* picture = nullptr;

private:
    Connection* start_ = nullptr;
    Connection* end_ = nullptr;
};

// A graphic frame: the elements found in its graphicData, in document order.
class Graphic : public BShape {
public:
    using BShape::BShape;
    void accept(ShapeVisitor& visitor) override { visitor.visit_graphic(*this); }
    void read_vml(xmlbind::impl::A_CT_base*) override {}
    // A graphic frame takes no style over.
    void import_style(AShapePropsContext&, IAttributeSet*) {}
    std::vector<xmlbind::impl::A_CT_base*> elements;
};

// Appends every element of the graphic's graphicData to the frame's list, in document order;
// the caller handles each by its kind (chart, picture). Null arguments do nothing.
void collect_graphic_data(Graphic* frame, const dml::C_CT_GraphicalObject* graphic);

// The VML identifier of a shape or group: "_x0000_s" and the identifier.
std::u16string vml_shape_id(std::int32_t id);

} // namespace dgxio
