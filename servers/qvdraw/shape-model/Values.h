// The values set of one shape definition and its names registry.
#pragma once

#include "servers/qvdraw/shape-model/ShapeInterfaces.h"

namespace qvo::shapes {

// A new, empty values set.
TPtr<I_values> create_values();
// A new, empty names registry (the first name gets id 2).
TPtr<I_names> create_names();

} // namespace qvo::shapes
