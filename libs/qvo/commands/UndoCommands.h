// The library's own undo history: the add-undo command keeps the stacks and is the undo
// host; undo and redo play the newest entry of one stack and move it to the other.
#pragma once

#include "libs/qvo/core/TPtr.h"

namespace qvo::ctx {
class c_ctx;
}

namespace qvo {

// Stores the add-undo command as the undo host (key 0x700, level 6) and registers it; -1
// without a command manager.
result32 setup_cmd_add_undo(ctx::c_ctx c);
// Each binds to the newest add-undo command of the manager; -1 without one.
result32 setup_cmd_undo(ctx::c_ctx c);
result32 setup_cmd_redo(ctx::c_ctx c);

} // namespace qvo
