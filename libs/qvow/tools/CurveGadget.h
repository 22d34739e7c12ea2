// The curve gadget: the path a scribble or curve tool is drawing, recorded as points with
// kinds, shown through curve drawings of the drawing server with the pending segment and
// a guide line for the handle being dragged.
#pragma once

#include "libs/qvo/layout/LayoutInterfaces.h"

#include <memory>

namespace qvo::gadgets {

// Kinds of recorded points.
inline constexpr LONG point_start = 0;
inline constexpr LONG point_line = 1;
inline constexpr LONG point_bezier = 2;

// Positions given here are window positions; the record keeps layout-area coordinates.
class I_curve_record : public virtual I_entity {
public:
    virtual LONG count() = 0;
    virtual std::unique_ptr<DPoint[]> copy_points() = 0;
    virtual std::unique_ptr<LONG[]> copy_kinds() = 0;
    virtual void start(const DPoint& p) = 0;
    // A straight segment to p.
    virtual void add_point(const DPoint& p) = 0;
    // Appends the pending Bezier segment; the next one leaves it smoothly.
    virtual void commit() = 0;
    // The pending segment's second control point.
    virtual void set_handle(const DPoint& p) = 0;
    // The pending segment's end point (its second control point follows).
    virtual void move_end(const DPoint& p) = 0;
};

class I_gadget : public virtual I_entity {
public:
    virtual void set_area(ctx::c_ctx ctx, TPtr<I_layout_area> area) = 0;
    virtual TPtr<I_layout_area> area(ctx::c_ctx ctx) = 0;
    // Puts the gadget on the view's gadget layer; failed without a layers manager.
    virtual result32 show(ctx::c_ctx ctx) = 0;
};

// Empty when the drawing server cannot make the curves.
TPtr<I_entity> curve(ctx::c_ctx ctx);

} // namespace qvo::gadgets
