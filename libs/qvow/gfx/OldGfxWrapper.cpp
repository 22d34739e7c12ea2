#include "libs/qvow/gfx/OldGfxWrapper.h"

namespace qvo::gfx {

// The wrapper is not built yet: callers go on without old graphics.
TPtr<I_old_gfx> shared_create_old(ctx::c_ctx)
{
    return {};
}

} // namespace qvo::gfx
