// The hold-track tool: one object follows the pointer while the button that started the
// gesture is held.
#pragma once

#include "libs/qvo/tools/ToolSite.h"

namespace qvo::tools {

// failed without a site; an object without actions leaves the site without a tool.
result32 switch_to_hold_track(ctx::c_ctx ctx, TPtr<I_entity> object);

} // namespace qvo::tools
