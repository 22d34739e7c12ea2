// The edit tool: current while one object is edited in place.
#pragma once

#include "libs/qvo/tools/ToolSite.h"

namespace qvo::tools {

inline constexpr LONG action_edit_begin = 0x70102;
inline constexpr LONG action_edit_end = 0x70103;

// failed without a site or for an empty entity (the current tool then stays).
result32 switch_to_edit(ctx::c_ctx ctx, TPtr<I_entity> entity);

} // namespace qvo::tools
