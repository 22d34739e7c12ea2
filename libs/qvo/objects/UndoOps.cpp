/*
 * Implements the undo operations for pose changes, additions, removals and container snapshots,
 * and the scopes that record them. A scope creates its operation only when the context has a tape;
 * without one, its capture and commit do nothing. Commit gives the operation to the tape. Undo and
 * redo then work through the root group found at capture or, for snapshots, through the snapshot's
 * owner.
 */
#include "libs/qvo/objects/UndoOps.h"

namespace qvo {

namespace {
TPtr<I_root_group> root_group_of(const TPtr<I_node>& node)
{
    return node ? query<I_root_group>(node->get_parent()) : TPtr<I_root_group>();
}
} // namespace

UOP_anchor::~UOP_anchor() = default;

void UOP_anchor::capture_before(const ctx::c_ctx& ctx, TPtr<I_node> node)
{
    TPtr<I_anchor> anchor = query<I_anchor>(node);
    TPtr<I_root_group> group = root_group_of(node);
    if (!anchor || !group)
        return;
    // Set only after both checks, so an empty m_group means nothing was captured, and undo and
    // redo leave the model alone.
    m_group = group;
    m_node = node;
    m_before = get_anchor_state(ctx, anchor);
}

void UOP_anchor::capture_after(const ctx::c_ctx& ctx)
{
    if (m_node)
        m_after = get_anchor_state(ctx, query<I_anchor>(m_node));
}

result32 UOP_anchor::undo(ctx::c_ctx ctx)
{
    if (m_group)
        m_group->apply_pose(ctx, query<I_base_object>(m_node), &m_before);
    return ok;
}

result32 UOP_anchor::redo(ctx::c_ctx ctx)
{
    if (m_group)
        m_group->apply_pose(ctx, query<I_base_object>(m_node), &m_after);
    return ok;
}

result32 UOP_anchor::discard(ctx::c_ctx)
{
    return ok;
}

UOP_add::~UOP_add() = default;

void UOP_add::capture(const ctx::c_ctx& ctx, TPtr<I_node> node)
{
    m_node = node;
    // Group and index are read from the node's current place, so this must run after the object
    // was inserted.
    m_group = root_group_of(node);
    m_index = m_group ? m_group->index_of(ctx, query<I_base_object>(node)) : 0;
}

result32 UOP_add::undo(ctx::c_ctx ctx)
{
    if (m_group)
        m_group->remove(ctx, query<I_base_object>(m_node));
    return ok;
}

result32 UOP_add::redo(ctx::c_ctx ctx)
{
    if (m_group)
        m_group->insert(ctx, query<I_base_object>(m_node), m_index);
    return ok;
}

result32 UOP_add::discard(ctx::c_ctx)
{
    return ok;
}

UOP_del::~UOP_del() = default;

void UOP_del::capture(const ctx::c_ctx& ctx, TPtr<I_node> node)
{
    m_node = node;
    // Must run before the removal, while the node still has its parent and index. Removing B from
    // A, B, C stores 1, the index undo passes to insert.
    m_group = root_group_of(node);
    m_index = m_group ? m_group->index_of(ctx, query<I_base_object>(node)) : 0;
}

result32 UOP_del::undo(ctx::c_ctx ctx)
{
    if (m_group)
        m_group->insert(ctx, query<I_base_object>(m_node), m_index);
    return ok;
}

result32 UOP_del::redo(ctx::c_ctx ctx)
{
    if (m_group)
        m_group->remove(ctx, query<I_base_object>(m_node));
    return ok;
}

result32 UOP_del::discard(ctx::c_ctx)
{
    return ok;
}

UOP_by_state::~UOP_by_state() = default;

void UOP_by_state::set_before(const ctx::c_ctx&, smart_pointer<I_state> s)
{
    m_before = s;
}

void UOP_by_state::set_after(const ctx::c_ctx&, smart_pointer<I_state> s)
{
    m_after = s;
}

namespace {
result32 restore(const ctx::c_ctx& ctx, const smart_pointer<I_state>& s)
{
    if (!s)
        return failed;
    // The holder is found through the snapshot itself, so the operation needs no pointer to it.
    TPtr<I_memento> memento = query<I_memento>(s->owner());
    return memento ? memento->restore_state(ctx, s) : failed;
}
} // namespace

result32 UOP_by_state::undo(ctx::c_ctx ctx)
{
    return restore(ctx, m_before);
}

result32 UOP_by_state::redo(ctx::c_ctx ctx)
{
    return restore(ctx, m_after);
}

result32 UOP_by_state::discard(ctx::c_ctx)
{
    return ok;
}

record_scope_base::record_scope_base(const ctx::c_ctx& ctx)
    : m_tape(ctx.entity<undo::I_tape>(ctx::keys::undo_tape))
{
}

record_scope_base::~record_scope_base() = default;

void record_scope_base::hand_over(undo::I_op* op)
{
    // The tape isn't tested here: the commits call this only with an operation, and one exists
    // only if there was a tape.
    m_tape->add(op);
}

record_add::record_add(const ctx::c_ctx& ctx) : record_scope_base(ctx)
{
    if (m_tape)
        m_op = std::make_unique<UOP_add>();
}

void record_add::capture(const ctx::c_ctx& ctx, TPtr<I_node> node)
{
    if (m_op)
        m_op->capture(ctx, node);
}

void record_add::commit()
{
    // After the release m_op is empty, so a second commit adds nothing.
    if (m_op)
        hand_over(m_op.release());
}

record_del::record_del(const ctx::c_ctx& ctx) : record_scope_base(ctx)
{
    if (m_tape)
        m_op = std::make_unique<UOP_del>();
}

void record_del::capture(const ctx::c_ctx& ctx, TPtr<I_node> node)
{
    if (m_op)
        m_op->capture(ctx, node);
}

void record_del::commit()
{
    if (m_op)
        hand_over(m_op.release());
}

record_anchor::record_anchor(const ctx::c_ctx& ctx) : record_scope_base(ctx)
{
    if (m_tape)
        m_op = std::make_unique<UOP_anchor>();
}

void record_anchor::capture(const ctx::c_ctx& ctx, TPtr<I_node> node)
{
    if (m_op)
        m_op->capture_before(ctx, node);
}

void record_anchor::commit(const ctx::c_ctx& ctx)
{
    if (!m_op)
        return;
    // The new pose is read at commit, so the change must be finished by then.
    m_op->capture_after(ctx);
    hand_over(m_op.release());
}

record_by_state::record_by_state(const ctx::c_ctx& ctx) : record_scope_base(ctx)
{
    if (m_tape)
        m_op = std::make_unique<UOP_by_state>();
}

void record_by_state::capture(const ctx::c_ctx& ctx, TPtr<I_memento> holder)
{
    // With a null holder m_holder stays empty; commit then adds nothing and the operation ends
    // with the scope.
    if (!m_op || !holder)
        return;
    m_holder = holder;
    m_op->set_before(ctx, holder->save_state(ctx));
}

void record_by_state::commit(const ctx::c_ctx& ctx)
{
    if (!m_op || !m_holder)
        return;
    // Saved from the same holder as the first snapshot, so both describe one container.
    m_op->set_after(ctx, m_holder->save_state(ctx));
    hand_over(m_op.release());
}

} // namespace qvo
