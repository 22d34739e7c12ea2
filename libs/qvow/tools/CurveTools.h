// The scribble and curve tools: a free-hand polyline while a button is held, or a path of
// Bezier segments click by click with handles dragged out; the finished path goes to the
// program's callback.
#pragma once

#include "libs/qvo/core/ClassDesc.h"
#include "libs/qvo/layout/LayoutInterfaces.h"

#include <memory>

namespace qvo::tools {

extern const D_cdesc stock_scribble;
extern const D_cdesc stock_curve;

// The finished path, in the layout area's coordinates; kinds as the curve creator takes them.
struct CURVE_DATA {
    TPtr<I_layout_area> area;
    LONG count = 0;
    std::shared_ptr<const DPoint[]> points;
    std::shared_ptr<const LONG[]> kinds;
};

class SCRIBBLE_CALLBACK : public I_ref_count {
public:
    virtual void done(ctx::c_ctx ctx, CURVE_DATA data) = 0;
    virtual void cancelled(ctx::c_ctx ctx) = 0;
};

// failed without a tool site (the current tool stays).
result32 switch_to_scribble(ctx::c_ctx ctx, smart_pointer<SCRIBBLE_CALLBACK> callback);
result32 switch_to_curve(ctx::c_ctx ctx, smart_pointer<SCRIBBLE_CALLBACK> callback);

} // namespace qvo::tools
