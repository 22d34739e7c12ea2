// The undo operation of a change of an object's preset-shape type.
#pragma once

#include "libs/qvo/layout/UndoOp.h"
#include "libs/qvo/layout/UndoTape.h"
#include "libs/qvo/objects/ObjectInterfaces.h"

#include <memory>

namespace qvo {

class UOP_shape_type final : public undo::I_op {
public:
    // What an object offers so that the operation can read and set its type.
    class Client : public virtual I_entity {
    public:
        // Named apart from the base object's operations, which record undo.
        virtual LONG client_get_shape_type(ctx::c_ctx ctx) = 0;
        virtual void client_set_shape_type(ctx::c_ctx ctx, LONG type) = 0;
    };

    ~UOP_shape_type() override;
    result32 undo(ctx::c_ctx ctx) override;
    result32 redo(ctx::c_ctx ctx) override;
    result32 discard(ctx::c_ctx ctx) override;

    // Recording around a change: an operation only while the context holds a tape.
    class record {
    public:
        explicit record(const ctx::c_ctx& ctx);
        ~record();
        void capture_before(const ctx::c_ctx& ctx, TPtr<I_entity> object);
        void capture_after_and_hand_over(const ctx::c_ctx& ctx);

    private:
        TPtr<undo::I_tape> m_tape;
        std::unique_ptr<UOP_shape_type> m_op;
    };

private:
    TPtr<Client> m_client;
    INT32 m_new = 0;
    INT32 m_old = 0;
};

} // namespace qvo
