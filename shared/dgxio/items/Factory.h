// The shape factory: every item of the reader-writer is made here, in a scope, and registered
// with the scope's collector.
#pragma once

#include "shared/dgxio/Forward.h"

#include <cstdint>

namespace dgxio {

// The interface through which items are made, so code that holds an AFactory need not know the
// concrete item constructors. Methods taking a parent place the new item under it and in its
// scope; methods taking a scope make an item without a parent.
class AFactory {
public:
    virtual Group* create_top_group(AScope* scope) = 0;
    virtual Group* create_child_group(AItem* parent) = 0;
    virtual Shape* create_shape(AItem* parent) = 0;
    virtual Graphic* create_graphic(AItem* parent) = 0;
    virtual Transform2D* create_transform(AScope* scope) = 0;
    virtual ShapeStyle* create_shape_style(AScope* scope) = 0;
    virtual ShapeFill* create_shape_fill(AScope* scope) = 0;
    virtual ShapeOutline* create_shape_outline(AScope* scope) = 0;
    virtual ShapeEffect* create_shape_effect(AScope* scope) = 0;
    virtual PresetGeometry* create_preset_geometry(AScope* scope) = 0;
    virtual CustomGeometry* create_custom_geometry(AScope* scope) = 0;
    virtual tx::Body* create_text_body(AScope* scope) = 0;
    virtual PictureFill* create_picture_fill(AScope* scope) = 0;
    virtual ThemeableOutline* create_themeable_outline(AScope* scope) = 0;
    // The part is passed to the new item together with the scope; the factory itself does not read
    // it.
    virtual ThemePart* create_theme_part(AScope* scope, pkgzip::Part* part) = 0;
    virtual Connection* create_connection(AScope* scope) = 0;
    // The two ways to a drawing part have separate names, so a literal 0 cannot be taken for a
    // null part pointer.
    virtual DrawingPart* create_numbered_drawing_part(AScope* scope, std::int32_t number) = 0;
    virtual DrawingPart* create_drawing_part(AScope* scope, pkgzip::Part* part) = 0;
    virtual VmlStyle* create_vml_style(AScope* scope) = 0;
    virtual VmlTextbox* create_vml_textbox(AScope* scope) = 0;
    virtual VmlTextboxProps* create_vml_textbox_props(AScope* scope) = 0;
    virtual VmlShadow* create_vml_shadow(AScope* scope) = 0;
    virtual VmlShapetype* create_vml_shapetype(AScope* scope) = 0;
    // A second entry for the same job: CFactory forwards it to create_top_group, and each call
    // makes a new group rather than returning an earlier one.
    virtual Group* create_top_group_again(AScope* scope) = 0;

protected:
    // Protected and not virtual: a factory cannot be deleted through this interface, so whoever
    // holds an AFactory pointer does not own the object.
    ~AFactory() = default;
};

// Final, so the destructor needs no virtual call: no class can derive from it and be destroyed
// through a CFactory pointer. It adds no state to the interface.
class CFactory final : public AFactory {
public:
    Group* create_top_group(AScope* scope) override;
    Group* create_child_group(AItem* parent) override;
    Shape* create_shape(AItem* parent) override;
    Graphic* create_graphic(AItem* parent) override;
    Transform2D* create_transform(AScope* scope) override;
    ShapeStyle* create_shape_style(AScope* scope) override;
    ShapeFill* create_shape_fill(AScope* scope) override;
    ShapeOutline* create_shape_outline(AScope* scope) override;
    ShapeEffect* create_shape_effect(AScope* scope) override;
    PresetGeometry* create_preset_geometry(AScope* scope) override;
    CustomGeometry* create_custom_geometry(AScope* scope) override;
    tx::Body* create_text_body(AScope* scope) override;
    PictureFill* create_picture_fill(AScope* scope) override;
    ThemeableOutline* create_themeable_outline(AScope* scope) override;
    ThemePart* create_theme_part(AScope* scope, pkgzip::Part* part) override;
    Connection* create_connection(AScope* scope) override;
    DrawingPart* create_numbered_drawing_part(AScope* scope, std::int32_t number) override;
    DrawingPart* create_drawing_part(AScope* scope, pkgzip::Part* part) override;
    VmlStyle* create_vml_style(AScope* scope) override;
    VmlTextbox* create_vml_textbox(AScope* scope) override;
    VmlTextboxProps* create_vml_textbox_props(AScope* scope) override;
    VmlShadow* create_vml_shadow(AScope* scope) override;
    VmlShapetype* create_vml_shapetype(AScope* scope) override;
    Group* create_top_group_again(AScope* scope) override { return create_top_group(scope); }
};

// The one factory of the program, made on first use.
CFactory& program_factory();

} // namespace dgxio
