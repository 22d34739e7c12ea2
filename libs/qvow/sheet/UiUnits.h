// The unit the property sheet shows lengths in: its name and its factor from points.
#pragma once

#include "libs/qvo/ctx/Context.h"

namespace qvo {

inline constexpr LONG key_unit_name = 0x56;
inline constexpr LONG key_points_to_unit = 0x57;

// name: a string id carried in the pointer, used with the factor as given; null chooses by
// the user's measurement system (centimetres or inches). failed, storing nothing, without a
// resource-string manager or for an unknown string.
result32 setup_UI_units(ctx::c_ctx ctx, const WCHAR* name, double factor);

} // namespace qvo
