/*
 * Records a change of shape type as an undo operation. The recorder reads the type before and
 * after the change and gives the operation to the tape; undo writes the old type back through the
 * client, redo the new one.
 */
#include "libs/qvo/objects/ShapeTypeUndo.h"

namespace qvo {

UOP_shape_type::~UOP_shape_type() = default;

result32 UOP_shape_type::undo(ctx::c_ctx ctx)
{
    if (m_client)
        m_client->client_set_shape_type(ctx, m_old);
    return ok;
}

result32 UOP_shape_type::redo(ctx::c_ctx ctx)
{
    if (m_client)
        m_client->client_set_shape_type(ctx, m_new);
    return ok;
}

result32 UOP_shape_type::discard(ctx::c_ctx)
{
    return ok;
}

UOP_shape_type::record::record(const ctx::c_ctx& ctx) : m_tape(ctx.entity<undo::I_tape>(ctx::keys::undo_tape))
{
    if (m_tape)
        m_op = std::make_unique<UOP_shape_type>();
}

UOP_shape_type::record::~record() = default;

void UOP_shape_type::record::capture_before(const ctx::c_ctx& ctx, TPtr<I_entity> object)
{
    if (!m_op)
        return;
    TPtr<Client> client = query<Client>(object);
    if (client.get() != m_op->m_client.get())
        m_op->m_client = client;
    if (m_op->m_client) {
        m_op->m_old = m_op->m_client->client_get_shape_type(ctx);
        // Stays equal to the old type until the after-capture reads the real one.
        m_op->m_new = m_op->m_old;
    }
}

void UOP_shape_type::record::capture_after_and_hand_over(const ctx::c_ctx& ctx)
{
    if (!m_op)
        return;
    if (m_op->m_client)
        m_op->m_new = m_op->m_client->client_get_shape_type(ctx);
    // The release empties m_op, so a second hand-over returns early.
    m_tape->add(m_op.release());
}

} // namespace qvo
