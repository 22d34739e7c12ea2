// The DrawingML guide-formula language read into the 2007 formula dialect.
#pragma once

#include "servers/qvdraw/preset-engine/Geometry.h"

#include <string_view>

namespace qvo::shp::imp::v12::N_fmla {

// The item id of the formula, or -1 for a text without words. Throws parse_exception.
INT32 parse_formula(C_geometry& geometry, std::string_view text);

} // namespace qvo::shp::imp::v12::N_fmla
