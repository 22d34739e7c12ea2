// Align, distribute, flip, rotate, nudge, resize and z-order: the families that change the
// placement or the stacking of the selected objects.
#pragma once

#include "libs/qvo/core/TPtr.h"

namespace qvo::ctx {
class c_ctx;
}
namespace qvo::rsrc {
class I_str;
}

namespace qvo {

// Each registers its family's handler on the context's command manager; -1 without one.
// The name object names the undo entries; null gives empty names.
result32 setup_cmd_align(ctx::c_ctx c, rsrc::I_str* name);
result32 setup_cmd_distribute(ctx::c_ctx c, rsrc::I_str* name);
result32 setup_cmd_flip(ctx::c_ctx c, rsrc::I_str* name);
result32 setup_cmd_rotate(ctx::c_ctx c, rsrc::I_str* name);
result32 setup_cmd_nudge(ctx::c_ctx c, rsrc::I_str* name);
result32 setup_cmd_rb_resize(ctx::c_ctx c, rsrc::I_str* name);
result32 setup_cmd_z_order(ctx::c_ctx c, rsrc::I_str* name);

} // namespace qvo
