/*
 * Makes the items of the reader-writer, each method calling one constructor with new and handing
 * back the plain pointer. The factory has no fields and keeps no pointer to what it made, so one
 * object can serve every scope. Items that sit in a tree are made from their parent and take its
 * scope; the others get their scope from the caller.
 */
#include "shared/dgxio/items/Factory.h"

#include "shared/dgxio/geometry/CustomGeometry.h"
#include "shared/dgxio/geometry/Parts.h"
#include "shared/dgxio/items/Items.h"
#include "shared/dgxio/props/Effects.h"
#include "shared/dgxio/props/Fills.h"
#include "shared/dgxio/props/Pictures.h"
#include "shared/dgxio/props/Outline.h"
#include "shared/dgxio/tables/PresetGeometry.h"
#include "shared/dgxio/text/Text.h"
#include "shared/dgxio/theme/Theme.h"
#include "shared/dgxio/vml/VmlItems.h"
#include "shared/dgxio/vml/VmlStyle.h"

namespace dgxio {

// A local static is built on the first call, and the language makes that safe when several threads
// arrive together.
CFactory& program_factory()
{
    static CFactory factory;
    return factory;
}

Group* CFactory::create_top_group(AScope* scope)
{
    // The null parent is what makes this group the top of its tree.
    return new Group(scope, nullptr);
}

// The scope is read from the parent, so a child cannot end up in another scope than its parent's.
// The parent must not be null, here and for shapes and graphics.
Group* CFactory::create_child_group(AItem* parent)
{
    return new Group(parent->scope(), parent);
}

Shape* CFactory::create_shape(AItem* parent)
{
    return new Shape(parent->scope(), parent);
}

Graphic* CFactory::create_graphic(AItem* parent)
{
    return new Graphic(parent->scope(), parent);
}

Transform2D* CFactory::create_transform(AScope* scope)
{
    return new Transform2D(scope);
}

PictureFill* CFactory::create_picture_fill(AScope* scope)
{
    return new PictureFill(scope);
}

ThemeableOutline* CFactory::create_themeable_outline(AScope* scope)
{
    return new ThemeableOutline(scope);
}

ShapeStyle* CFactory::create_shape_style(AScope* scope)
{
    return new ShapeStyle(scope);
}

ShapeFill* CFactory::create_shape_fill(AScope* scope)
{
    return new ShapeFill(scope);
}

ShapeOutline* CFactory::create_shape_outline(AScope* scope)
{
    return new ShapeOutline(scope);
}

ShapeEffect* CFactory::create_shape_effect(AScope* scope)
{
    return new ShapeEffect(scope);
}

PresetGeometry* CFactory::create_preset_geometry(AScope* scope)
{
    return new PresetGeometry(scope);
}

CustomGeometry* CFactory::create_custom_geometry(AScope* scope)
{
    return new CustomGeometry(scope);
}

tx::Body* CFactory::create_text_body(AScope* scope)
{
    return new tx::Body(scope);
}

VmlStyle* CFactory::create_vml_style(AScope* scope)
{
    return new VmlStyle(scope);
}

VmlTextbox* CFactory::create_vml_textbox(AScope* scope)
{
    return new VmlTextbox(scope);
}

VmlTextboxProps* CFactory::create_vml_textbox_props(AScope* scope)
{
    return new VmlTextboxProps(scope);
}

VmlShadow* CFactory::create_vml_shadow(AScope* scope)
{
    return new VmlShadow(scope);
}

ThemePart* CFactory::create_theme_part(AScope* scope, pkgzip::Part* part)
{
    return new ThemePart(scope, part);
}

// Differs from the next method only in the constructor it picks: this one starts from a number,
// the other from a package part.
DrawingPart* CFactory::create_numbered_drawing_part(AScope* scope, std::int32_t number)
{
    return new DrawingPart(scope, number);
}

DrawingPart* CFactory::create_drawing_part(AScope* scope, pkgzip::Part* part)
{
    return new DrawingPart(scope, part);
}

VmlShapetype* CFactory::create_vml_shapetype(AScope* scope)
{
    return new VmlShapetype(scope);
}

Connection* CFactory::create_connection(AScope* scope)
{
    return new Connection(scope);
}

} // namespace dgxio
