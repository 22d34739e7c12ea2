// Shape stubs over the drawings of the drawing-shapes server.
#pragma once

#include "libs/qvo/objects/ObjectInterfaces.h"

namespace qvo {

// A new stub of the given kind; empty when the drawing cannot be made.
TPtr<I_shape, TRACKRC, I_render> shared_create_shape(ctx::c_ctx ctx, LONG kind);

} // namespace qvo
