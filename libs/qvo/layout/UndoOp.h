// One recorded change of the drawing, played by an undo tape.
#pragma once

#include "libs/qvo/core/Result.h"

namespace qvo::ctx {
class c_ctx;
}

namespace qvo::undo {

// Not counted: the tape that receives an operation owns it and deletes it.
class I_op {
public:
    virtual ~I_op() = default;
    virtual result32 undo(ctx::c_ctx c) = 0;
    virtual result32 redo(ctx::c_ctx c) = 0;
    // Drops what the operation holds for undo and redo.
    virtual result32 discard(ctx::c_ctx c) = 0;
};

} // namespace qvo::undo
