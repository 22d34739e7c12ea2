// Shape geometry between DrawingML and the drawing server: presets with their adjust values as
// the server's shape types, custom outlines (and presets the server has no type for) as curves,
// and back.
#pragma once

#include "support/xmlbind/Forward.h"

#include <memory>

class CPSlide;
class CPSlideObject;
struct CPRectF;
namespace msox::ooxml::dml::_2006::main {
class C_CT_ShapeProperties;
}

namespace msoxie {

class ShapeGeometry {
public:
    // io: where written geometry elements are made. Null makes every shape a rectangle.
    explicit ShapeGeometry(xmlbind::impl::IOSCOPE* io);
    ~ShapeGeometry();
    ShapeGeometry(const ShapeGeometry&) = delete;
    ShapeGeometry& operator=(const ShapeGeometry&) = delete;

    // A new object on top of the slide in the box for the geometry of spPr: a preset's shape type
    // with its adjust values, a curve of the outline for a custom geometry or a preset of no
    // type; a rectangle without geometry or when the outline cannot be built. Null when the
    // slide makes no object.
    CPSlideObject* MakeObject(CPSlide* slide, const msox::ooxml::dml::_2006::main::C_CT_ShapeProperties* spPr,
                              const CPRectF& box);
    // Writes the object's geometry into spPr: a preset for a shape type with one, the outline of
    // a curve as a custom geometry, otherwise a rectangle.
    void Write(CPSlideObject& object, msox::ooxml::dml::_2006::main::C_CT_ShapeProperties* spPr);

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

} // namespace msoxie
