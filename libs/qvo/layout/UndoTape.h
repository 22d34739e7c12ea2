// The undo tape: the operations recorded while one editing step runs.
#pragma once

#include "libs/qvo/core/Deleter.h"
#include "libs/qvo/core/TPtr.h"
#include "libs/qvo/layout/UndoOp.h"

namespace qvo::undo {

class I_tape : public virtual I_entity {
public:
    // Takes the operation over (a null one is ignored); 0.
    virtual result32 add(I_op* op) = 0;
    // Takes the recorded changes back, newest first; 0 whatever the operations answer.
    virtual result32 undo(ctx::c_ctx c) = 0;
    // Makes the recorded changes again, oldest first; 0.
    virtual result32 redo(ctx::c_ctx c) = 0;
    // Tells every operation to drop what it holds and empties the sequence; 0.
    virtual result32 discard(ctx::c_ctx c) = 0;
};

// A new empty tape; nothing is kept of the context.
TPtr<I_tape> create_tape(ctx::c_ctx c);

} // namespace qvo::undo
