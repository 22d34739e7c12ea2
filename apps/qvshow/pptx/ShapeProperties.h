// Fill and outline of a shape between DrawingML shape properties (solid colours, none, line
// width) and the drawing's attributes (fill colour, filled, line colour, line on, line width).
#pragma once

class CPSlideObject;
namespace msox::ooxml::dml::_2006::main {
class C_CT_ShapeProperties;
}

namespace msoxie {

// Sets what the properties give; other fills (gradients, pictures, patterns) leave the drawing's.
void ReadShapeProperties(const msox::ooxml::dml::_2006::main::C_CT_ShapeProperties* spPr, CPSlideObject& object);
// Writes the fill and outline as RGB or scheme colours; a drawing that is not filled writes
// noFill, one without a line an ln with noFill.
void WriteShapeProperties(const CPSlideObject& object, msox::ooxml::dml::_2006::main::C_CT_ShapeProperties* spPr);

} // namespace msoxie
