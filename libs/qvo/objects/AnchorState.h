// The anchor state both programs' drawing layers save for undo, and the helpers that read,
// apply and bound it. The undo operations that hold it are in UndoOps.h.
#pragma once

#include "libs/qvo/core/Anchor.h"
#include "libs/qvo/layout/UndoTape.h"

#include <cstddef>

namespace qvo {

// flags (u32), left, top, right, bottom (doubles), angle (float): 44 bytes of meaning.
using AnchorState = anchor_state;
inline constexpr std::size_t kAnchorStateBytes = 44;
static_assert(offsetof(AnchorState, rect) == 8);
static_assert(offsetof(AnchorState, angle) + sizeof(float) == kAnchorStateBytes);

// The anchor's rectangle and angle with flags 0; all zero for an empty anchor.
AnchorState ReadAnchorState(const ctx::c_ctx& ctx, TPtr<I_anchor> anchor);
// Flag bit 0 keeps the rectangle, bit 1 the angle; nothing for an empty anchor. The reference
// passed in is released on return.
void ApplyAnchorState(const ctx::c_ctx& ctx, TPtr<I_anchor> anchor, const AnchorState& state);
// The tape the context records into; empty when the context does not record.
TPtr<undo::I_tape> GetUndoTape(const ctx::c_ctx& ctx);
// The axis-aligned box of rect turned by angle about its centre.
DRect RotatedBounds(const DRect& rect, float angle);
// A turn by angle about centre, unit scales.
D_rotation RotationAbout(const DPoint& centre, float angle);

} // namespace qvo
