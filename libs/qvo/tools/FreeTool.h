// The free tool: the default tool of every drawing view.
#pragma once

#include "libs/qvo/tools/ToolSite.h"

namespace qvo::tools {

// Makes the process-wide free tool current on the context's site; failed without a site
// (and, deferred, while the site dispatches).
result32 switch_to_free(ctx::c_ctx ctx);

} // namespace qvo::tools
