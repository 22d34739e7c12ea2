// Shape paths and their drawing commands: move, line, elliptical arc, cubic and quadratic
// Bezier, close.
#pragma once

#include "servers/qvdraw/shape-model/PointRect.h"

#include <vector>

namespace qvo::shapes {

// Fill mode codes of a path, passed to the tape unchanged.
enum fill_mode : INT32 { fill_none = 1, fill_darken, fill_darken_less, fill_norm, fill_lighten_less, fill_lighten };

TPtr<I_draw_command> create_close();
TPtr<I_draw_command> create_moveto(TPtr<C_point> point);
TPtr<I_draw_command> create_lineto(TPtr<C_point> point);
// Angles in 60000ths of a degree.
TPtr<I_draw_command> create_arcto(TPtr<I_value> width_radius, TPtr<I_value> height_radius, TPtr<I_value> start,
                                  TPtr<I_value> swing);
TPtr<I_draw_command> create_bezierto(TPtr<C_point> end, TPtr<C_point> control1, TPtr<C_point> control2);
TPtr<I_draw_command> create_quadbezto(TPtr<C_point> end, TPtr<C_point> control);
TPtr<I_path> create_path(INT32 fill, bool extrusion_ok, bool stroke, double width, double height);
TPtr<I_path_list> create_path_list();

// The cubic pieces of an elliptical arc of the rectangle's ellipse from a0 to a1 degrees: the
// start point, then control 1, control 2 and end of each piece.
std::vector<TDPoint<double>> arc_to_beziers(const TDRect<double>& rect, double a0, double a1);

} // namespace qvo::shapes
