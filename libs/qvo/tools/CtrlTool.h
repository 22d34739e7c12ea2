// The adjustment-handle tool: drags one adjustment handle of an auto shape.
#pragma once

#include "libs/qvo/tools/ToolSite.h"

namespace qvo::tools {

// failed without a site (deferred while the site dispatches).
result32 switch_to_ctrl(ctx::c_ctx ctx, TPtr<I_entity> tracker, UINT32 index);

} // namespace qvo::tools
