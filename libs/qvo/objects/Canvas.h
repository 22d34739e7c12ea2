// The canvas: a drawing object that holds child objects in a frame of its own, with a
// contained object drawn as its body.
#pragma once

#include "libs/qvo/objects/ObjectInterfaces.h"

namespace qvo {

// The canvas takes rect as its anchor rectangle and object as its body.
TPtr<I_root_group> create_canvas_object(ctx::c_ctx ctx, const DRect& rect, TPtr<I_the_object> object);

} // namespace qvo
