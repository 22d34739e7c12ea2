/*
 * Forwards each call to the shared anchor, rotation and context helpers without checks of its own;
 * an anchor arrives by value and is moved on, so no reference to it is kept here.
 */
#include "libs/qvo/objects/AnchorState.h"

#include "libs/qvo/ctx/Keys.h"

namespace qvo {

AnchorState ReadAnchorState(const ctx::c_ctx& ctx, TPtr<I_anchor> anchor)
{
    return get_anchor_state(ctx, std::move(anchor));
}

void ApplyAnchorState(const ctx::c_ctx& ctx, TPtr<I_anchor> anchor, const AnchorState& state)
{
    set_anchor_state(ctx, std::move(anchor), state);
}

TPtr<undo::I_tape> GetUndoTape(const ctx::c_ctx& ctx)
{
    return ctx.entity<undo::I_tape>(ctx::keys::undo_tape);
}

DRect RotatedBounds(const DRect& rect, float angle)
{
    return rotated_bounds(rect, angle);
}

D_rotation RotationAbout(const DPoint& centre, float angle)
{
    return D_rotation::about(centre, angle);
}

} // namespace qvo
