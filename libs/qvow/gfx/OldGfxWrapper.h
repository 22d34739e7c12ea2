// The old-graphics wrapper of a view: drawing through the graphics component onto a device
// context.
#pragma once

#include "libs/qvo/gfx/OldGfx.h"

namespace qvo::gfx {

// Empty when the graphics object cannot be made.
TPtr<I_old_gfx> shared_create_old(ctx::c_ctx ctx);

} // namespace qvo::gfx
