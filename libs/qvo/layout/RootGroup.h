// Creators of the root groups of drawing layers.
#pragma once

#include "libs/qvo/objects/ObjectInterfaces.h"

namespace qvo {

// Bound: membership changes re-parent the objects and are recorded for undo.
TPtr<I_root_group> create_root_group(ctx::c_ctx c);
// Unbound: a plain ordered list that neither re-parents nor records membership.
TPtr<I_root_group> create_dummy_root_group(ctx::c_ctx c);

} // namespace qvo
