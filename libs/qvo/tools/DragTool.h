// The drag tool: moves a pressed object with a ghost beyond a 2.0-unit threshold and drops
// it into the layout area under the pointer as one undo step.
#pragma once

#include "libs/qvo/layout/ArgArray.h"
#include "libs/qvo/tools/ToolSite.h"

namespace qvo {
class I_layout_area;
class I_base_object;
} // namespace qvo

namespace qvo::tools {

struct DRAG_RESULT {
    TPtr<I_layout_area> area;
    TPtr<I_base_object> object;
    DRect rect{};
};

using drag_results = arg::T_I_array<DRAG_RESULT, arg_by_ref>;

class DRAG_CALLBACK : public I_ref_count {
public:
    // True when the tool moves the object itself on drop.
    virtual bool default_drop() = 0;
    // results is null after a default drop; it lives for the call only.
    virtual void on_drop(ctx::c_ctx ctx, drag_results* results) = 0;
    virtual void on_drag_end(ctx::c_ctx ctx) = 0;
};

inline constexpr UINT_PTR undo_name_move = 19110;

// failed without a site (deferred while the site dispatches).
result32 switch_to_drag(ctx::c_ctx ctx, smart_pointer<DRAG_CALLBACK> callback);

} // namespace qvo::tools
