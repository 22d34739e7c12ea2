// Creators of ready-to-insert drawing objects: a shell with its shape stub, its decorators
// and its anchor. The caller inserts the object where it belongs.
#pragma once

#include "libs/qvo/objects/ObjectInterfaces.h"

namespace qvo::zoo {

// A picture of the image pool (kept by the stub as its picture id) in the picture style.
// Empty when the stub or a decorator cannot be made.
TPtr<I_the_object> create_image(ctx::c_ctx ctx, const TDRect<double>& rect, ULONG image);
// A picture frame in the given style (0: the shape style). Empty on failure.
TPtr<I_the_object> create_pic_frame(ctx::c_ctx ctx, const TDRect<double>& rect, LONG style);

} // namespace qvo::zoo
