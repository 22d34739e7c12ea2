// Change shape and delete: single-object command families.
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
result32 setup_cmd_change_shape(ctx::c_ctx c, rsrc::I_str* name);
// Also answers the Delete key.
result32 setup_cmd_delete(ctx::c_ctx c, rsrc::I_str* name);

} // namespace qvo
