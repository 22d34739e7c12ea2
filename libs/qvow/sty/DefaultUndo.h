// Undo of a change to a style set (an object's attributes made its style's defaults).
#pragma once

#include "libs/qvo/layout/UndoOp.h"

#include <memory>

struct IUnknown;

namespace qvo::sty {

// Takes the set's state before the change; null when the context records nothing (no tape)
// or the set is not an attribute set.
std::unique_ptr<undo::I_op> begin_default_change(ctx::c_ctx ctx, IUnknown* style_set);
// Takes the state after the change and hands the operation to the context's tape.
void end_default_change(ctx::c_ctx ctx, std::unique_ptr<undo::I_op> op);

} // namespace qvo::sty
