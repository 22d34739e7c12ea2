// Freeform outlines of .docx drawings: a VML path drawn into a drawing object as its curve, and
// a curve's outline written back as a VML path; and the face of text art, which its drawing keeps.
#pragma once

#include "libs/qvo/objects/ObjectInterfaces.h"

#include <string>

namespace msox::vml {
class C_CT_Shape;
}
namespace dgxio {
class CustomGeometry;
}

namespace docx {

// Turns the placed object into a curve along the shape's path, in the shape's coordinate space
// (coordorigin, coordsize) stretched over the object's rectangle, keeping its fill, line, text
// and place. False (the object stays as it was) when the path draws nothing.
bool MakeVmlCurve(const qvo::ctx::c_ctx& c, qvo::TPtr<qvo::I_the_object> object, msox::vml::C_CT_Shape* shape);
// The same for a VML path over the coordinate space (0, 0) to (width, height).
bool MakeVmlCurve(const qvo::ctx::c_ctx& c, qvo::TPtr<qvo::I_the_object> object, const std::u16string& path,
                  double width, double height);

// The same for a custom geometry of the newer markup over the frame (0, 0) to (width, height),
// its guides evaluated by the drawing server's geometry builder; a geometry the builder refuses
// draws the frame's rectangle.
bool MakeCustomCurve(const qvo::ctx::c_ctx& c, qvo::TPtr<qvo::I_the_object> object, dgxio::CustomGeometry& geometry,
                     double width, double height);

// The VML path of a curve object's outline with its coordinate space: the path in whole units
// of the curve's own box, from its top-left corner; empty when the object holds no curve.
struct CurvePath {
    std::u16string path;
    double width = 0, height = 0;
};
CurvePath VmlPathOfCurve(const qvo::ctx::c_ctx& c, qvo::TPtr<qvo::I_the_object> object);

// The newer markup's custGeom of a curve object's outline (literal points, in EMU of the curve's
// own box, each path sized to that box); empty when the object holds no curve.
std::string CustomGeometryXmlOfCurve(const qvo::ctx::c_ctx& c, qvo::TPtr<qvo::I_the_object> object);

// The face text art draws its words in: the drawing's own attribute, read when the words are
// next given. Nothing for an object that is no drawing-server shape.
void SetTextArtFace(const qvo::ctx::c_ctx& c, qvo::TPtr<qvo::I_the_object> object, const std::u16string& face);
// The face of the text art's drawing; empty when it gives none.
std::u16string TextArtFace(const qvo::ctx::c_ctx& c, qvo::TPtr<qvo::I_the_object> object);

} // namespace docx
