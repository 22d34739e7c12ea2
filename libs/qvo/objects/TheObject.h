// The drawing-object shell: one class for every ordinary drawing object, routing the
// drawing-object interfaces to its shape and its decorators.
#pragma once

#include "libs/qvo/objects/ObjectInterfaces.h"

namespace qvo {

// An empty shell (no shape, no decorators, no parent, kind override -1).
TPtr<I_the_object> create_the_object(ctx::c_ctx ctx);

} // namespace qvo
