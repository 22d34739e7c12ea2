// Undo operations of drawing objects and the record scopes that put them on the tape.
#pragma once

#include "libs/qvo/layout/UndoOp.h"
#include "libs/qvo/layout/UndoTape.h"
#include "libs/qvo/objects/ObjectInterfaces.h"

#include <memory>

namespace qvo {

// A change of an object's rectangle or angle.
class UOP_anchor final : public undo::I_op {
public:
    ~UOP_anchor() override;
    // Captures only an object that has an anchor and sits in a root group.
    void capture_before(const ctx::c_ctx& ctx, TPtr<I_node> node);
    void capture_after(const ctx::c_ctx& ctx);
    result32 undo(ctx::c_ctx ctx) override;
    result32 redo(ctx::c_ctx ctx) override;
    result32 discard(ctx::c_ctx ctx) override;

private:
    TPtr<I_root_group> m_group;
    TPtr<I_node> m_node;
    anchor_state m_before;
    anchor_state m_after;
};

// An object added to a root group.
class UOP_add final : public undo::I_op {
public:
    ~UOP_add() override;
    void capture(const ctx::c_ctx& ctx, TPtr<I_node> node);
    result32 undo(ctx::c_ctx ctx) override;
    result32 redo(ctx::c_ctx ctx) override;
    result32 discard(ctx::c_ctx ctx) override;

private:
    TPtr<I_node> m_node;
    TPtr<I_root_group> m_group;
    LONG m_index = 0;
};

// An object removed from a root group.
class UOP_del final : public undo::I_op {
public:
    ~UOP_del() override;
    void capture(const ctx::c_ctx& ctx, TPtr<I_node> node);
    result32 undo(ctx::c_ctx ctx) override;
    result32 redo(ctx::c_ctx ctx) override;
    result32 discard(ctx::c_ctx ctx) override;

private:
    TPtr<I_node> m_node;
    LONG m_index = 0;
    TPtr<I_root_group> m_group;
};

// A membership change recorded as two snapshots of the container.
class UOP_by_state final : public undo::I_op {
public:
    ~UOP_by_state() override;
    void set_before(const ctx::c_ctx& ctx, smart_pointer<I_state> s);
    void set_after(const ctx::c_ctx& ctx, smart_pointer<I_state> s);
    // failed when the snapshot is missing or its owner has no memento.
    result32 undo(ctx::c_ctx ctx) override;
    result32 redo(ctx::c_ctx ctx) override;
    result32 discard(ctx::c_ctx ctx) override;

private:
    smart_pointer<I_state> m_before;
    smart_pointer<I_state> m_after;
};

// Record scopes: open (an operation only while the context records), capture, change the
// model, commit. An operation never committed is destroyed with the scope.
class record_scope_base {
protected:
    explicit record_scope_base(const ctx::c_ctx& ctx);
    ~record_scope_base();
    void hand_over(undo::I_op* op);
    TPtr<undo::I_tape> m_tape;
};

class record_add : record_scope_base {
public:
    explicit record_add(const ctx::c_ctx& ctx);
    void capture(const ctx::c_ctx& ctx, TPtr<I_node> node);
    void commit();

private:
    std::unique_ptr<UOP_add> m_op;
};

class record_del : record_scope_base {
public:
    explicit record_del(const ctx::c_ctx& ctx);
    void capture(const ctx::c_ctx& ctx, TPtr<I_node> node);
    void commit();

private:
    std::unique_ptr<UOP_del> m_op;
};

class record_anchor : record_scope_base {
public:
    explicit record_anchor(const ctx::c_ctx& ctx);
    void capture(const ctx::c_ctx& ctx, TPtr<I_node> node);
    void commit(const ctx::c_ctx& ctx);

private:
    std::unique_ptr<UOP_anchor> m_op;
};

class record_by_state : record_scope_base {
public:
    explicit record_by_state(const ctx::c_ctx& ctx);
    void capture(const ctx::c_ctx& ctx, TPtr<I_memento> holder);
    void commit(const ctx::c_ctx& ctx);

private:
    std::unique_ptr<UOP_by_state> m_op;
    TPtr<I_memento> m_holder;
};

} // namespace qvo
