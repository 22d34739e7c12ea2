/*
 * Makes a change to an attribute set undoable by keeping clones of the set from before and after
 * it. The caller begins, changes the set, then ends; the operation reaches the tape only in that
 * last step. Undo and redo write the matching clone back into the same set, so other holders of
 * the set see the restored values.
 */
#include "libs/qvow/sty/DefaultUndo.h"

#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/ctx/Context.h"
#include "libs/qvo/ctx/Keys.h"
#include "libs/qvo/layout/UndoTape.h"
#include "servers/qvdraw/public/Drawings.h"

namespace qvo {

namespace {

T_com_ptr_0<IAttributeSet> clone_of(IAttributeSet* set)
{
    T_com_ptr_0<IAttributeSet> copy;
    if (set)
        (void)set->Clone(copy.put());
    return copy;
}

class UOP_default final : public undo::I_op {
public:
    // Clones through m_target because the parameter has already been moved from; this needs
    // m_target declared before m_before.
    explicit UOP_default(T_com_ptr_0<IAttributeSet> target)
        : m_target(std::move(target)), m_before(clone_of(m_target.get()))
    {
    }
    void take_after() { m_after = clone_of(m_target.get()); }

    result32 undo(ctx::c_ctx) override { return restore(m_before); }
    result32 redo(ctx::c_ctx) override { return restore(m_after); }
    result32 discard(ctx::c_ctx) override { return ok; }

private:
    result32 restore(const T_com_ptr_0<IAttributeSet>& state)
    {
        // Clears first because combining with operation 0 keeps attributes the saved state lacks:
        // one added by the change would survive the undo.
        if (!m_target)
            return ok;
        (void)m_target->Clear();
        if (state)
            (void)m_target->Combine(state.get(), 0);
        return ok;
    }

    T_com_ptr_0<IAttributeSet> m_target;
    T_com_ptr_0<IAttributeSet> m_before;
    T_com_ptr_0<IAttributeSet> m_after;
};

} // namespace

namespace sty {

std::unique_ptr<undo::I_op> begin_default_change(ctx::c_ctx ctx, IUnknown* style_set)
{
    if (!ctx.entity<undo::I_tape>(ctx::keys::undo_tape))
        return {};
    T_com_ptr_0<IAttributeSet> target;
    if (FAILED(target.query_from(style_set)) || !target)
        return {};
    return std::make_unique<UOP_default>(std::move(target));
}

void end_default_change(ctx::c_ctx ctx, std::unique_ptr<undo::I_op> op)
{
    auto* recorded = dynamic_cast<UOP_default*>(op.get());
    if (!recorded)
        return;
    TPtr<undo::I_tape> tape = ctx.entity<undo::I_tape>(ctx::keys::undo_tape);
    if (!tape)
        return;
    // The after state must be taken before release() gives the operation up to the tape.
    recorded->take_after();
    (void)tape->add(op.release());
}

} // namespace sty

} // namespace qvo
