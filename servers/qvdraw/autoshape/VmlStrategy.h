// The definition-driven strategy of every shape type without a hand-coded kind: its geometry,
// handles, adjust values and sites come from a preset definition of the shape engine.
#pragma once

#include "servers/qvdraw/autoshape/Strategy.h"

namespace qvdraw {

// The preset a shape type is drawn from (connectors first, then the type maps), or null.
const char16_t* PresetOfShapeType(LONG shapeType);

// Null when the type has no preset and type 1's cannot be had either (no definitions loaded).
std::unique_ptr<CAutoShapeStrategy> CreateDefinitionStrategy(LONG shapeType);

} // namespace qvdraw
