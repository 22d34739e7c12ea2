// The creation tool: a new object's rectangle is dragged out in a layout area with a
// preview, then handed to the host's callback or announced by the insert-object signal.
#pragma once

#include "libs/qvo/tools/ToolSite.h"

namespace qvo {
class I_layout_area;
class I_shape;
class I_render;
} // namespace qvo

namespace qvo::tools {

struct CREATE_RESULT {
    TPtr<I_layout_area> area;
    // (x0, y0) the press, (x1, y1) the release; not normalised.
    DRect rect{};
};

class CREATE_CALLBACK : public I_ref_count {
public:
    virtual void on_create(ctx::c_ctx ctx, const CREATE_RESULT& result) = 0;
    virtual void on_cancel(ctx::c_ctx ctx) = 0;
};

using shape_ptr = TPtr<I_shape, TRACKRC, I_render>;

// failed without a site (deferred while the site dispatches).
result32 switch_to_create(ctx::c_ctx ctx, shape_ptr shape, smart_pointer<CREATE_CALLBACK> callback);

} // namespace qvo::tools
