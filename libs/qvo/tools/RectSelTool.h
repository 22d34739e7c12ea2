// The rectangle-selection tool: a rubber band dragged with the left button selects the
// objects inside it.
#pragma once

#include "libs/qvo/tools/ToolSite.h"

namespace qvo::tools {

// failed without a site.
result32 switch_to_rect_sel(ctx::c_ctx ctx);

} // namespace qvo::tools
