// The group: drawing objects that move, resize, rotate, paint and hit-test as one.
#pragma once

#include "libs/qvo/objects/ObjectInterfaces.h"

namespace qvo {

// Takes over the sequence (deleted here; it must not be null). Duplicates are added once.
TPtr<I_group> create_group_object(ctx::c_ctx ctx, object_iterator* objects);

} // namespace qvo
