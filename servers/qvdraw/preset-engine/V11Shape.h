// The version-11 definition language: the block grammar and its inner grammars for formulas,
// paths, points and handle settings. Every error throws parse_exception.
#pragma once

#include "servers/qvdraw/preset-engine/ShpIdeal.h"

#include <string_view>

namespace qvo::shp::imp::v11 {

// A whole definition ("shape name { ... }") into a shape definition of the 2003 dialect.
TPtr<I_ideal> parse_shape(std::string_view text);

namespace N_fmla {
void parse_formulas(C_geometry& g, std::string_view text);
}
namespace N_path {
void parse_path(C_geometry& g, std::string_view text);
}
namespace N_cite {
void parse_points(C_geometry& g, std::string_view text);
}

} // namespace qvo::shp::imp::v11
