// Group and ungroup: commands that make and undo groups with undo entries of their own.
#pragma once

#include "libs/qvo/core/TPtr.h"

namespace qvo::ctx {
class c_ctx;
}
namespace qvo::rsrc {
class I_str;
}

namespace qvo {

// Each registers its command on the context's command manager; -1 without one.
result32 setup_cmd_group(ctx::c_ctx c, rsrc::I_str* name);
result32 setup_cmd_ungroup(ctx::c_ctx c, rsrc::I_str* name);

} // namespace qvo
