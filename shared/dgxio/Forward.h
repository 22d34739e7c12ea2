// Forward declarations of the reader-writer's types.
#pragma once

namespace pkgzip {
// These names suffice for pointers, references and function declarations; deriving from a type,
// deleting an object or calling its members needs the full definition.
class Part;
class Relationship;
}
namespace xmlbind::impl {
class IOSCOPE;
class A_CT_base;
}

namespace dgxio {
class AAuto;
class AItem;
class ACollector;
class AScope;
class BScope;
class AImages;
class AFactory;
class AShape;
class Group;
class Shape;
class Graphic;
class Transform2D;
class Connection;
class ShapeFill;
class PictureFill;
class ShapeStyle;
class Theme;
class ShapeOutline;
class ThemeableOutline;
class ShapeEffect;
class PresetGeometry;
class CustomGeometry;
class VmlCustomGeometry;
class VmlStyle;
class VmlTextbox;
class VmlTextboxProps;
class VmlShadow;
class VmlShapetype;
class ThemePart;
class DrawingPart;
class AShapePropsContext;
class DG_color_translator;
namespace tx {
class Body;
}
namespace color {
class AValue;
class AMod;
class AScheme;
class Manager;
// Code that creates a value, as color::RGBA{} does, or reads its channels must include the
// definition.
struct RGBA;
} // namespace color
} // namespace dgxio
