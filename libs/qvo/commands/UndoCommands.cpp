#include "libs/qvo/commands/UndoCommands.h"

#include "libs/qvo/commands/CommandSupport.h"
#include "libs/qvo/ctx/Context.h"
#include "libs/qvo/signals/Signals.h"

#include <deque>

namespace qvo {

using namespace commands;

class CMD_add_undo : public CommandBase, public cmd::I_handler, public undo::I_host {
public:
    result32 final_construct(ctx::c_ctx)
    {
        m_id = cmd_add_undo;
        return ok;
    }

    ~CMD_add_undo() override
    {
        clear(m_undo);
        clear(m_redo);
    }

    // I_handler
    TPtr<cmd::I_command> command_for_id(ctx::c_ctx, const LONG& id) override
    {
        return id == m_id ? TPtr<cmd::I_command>(static_cast<cmd::I_command*>(this)) : TPtr<cmd::I_command>();
    }
    TPtr<cmd::I_command> command_for_event(ctx::c_ctx, const input::DEvent&) override { return {}; }

    // I_command: data addresses a pointer to the entry (an entry's smart pointer will do).
    result32 execute(ctx::c_ctx, void* data) override
    {
        if (!data)
            return failed;
        return push(*static_cast<undo::I_cmd* const*>(data));
    }
    bool query(ctx::c_ctx, void*) override { return true; }
    bool can_execute(ctx::c_ctx, void*) override { return true; }

    // I_host
    bool accepts_undo(ctx::c_ctx) override { return true; }
    result32 add_undo(ctx::c_ctx, smart_pointer<undo::I_cmd> entry) override { return push(entry.get()); }

    bool can_undo() const { return !m_undo.empty(); }
    bool can_redo() const { return !m_redo.empty(); }

    // The entry moves to the other stack before it is played, whatever it answers.
    result32 step(const ctx::c_ctx& c, bool undoing)
    {
        std::deque<undo::I_cmd*>& from = undoing ? m_undo : m_redo;
        std::deque<undo::I_cmd*>& to = undoing ? m_redo : m_undo;
        if (from.empty())
            return failed;
        smart_pointer<undo::I_cmd> entry(from.back());
        from.back()->release();
        from.pop_back();
        to.push_back(entry.get());
        entry->add_ref();
        return undoing ? entry->undo(c) : entry->redo(c);
    }

private:
    result32 push(undo::I_cmd* entry)
    {
        if (!entry)
            return failed;
        entry->add_ref();
        clear(m_redo);
        m_undo.push_back(entry);
        return ok;
    }

    static void clear(std::deque<undo::I_cmd*>& stack)
    {
        while (!stack.empty()) {
            undo::I_cmd* top = stack.back();
            stack.pop_back();
            top->release();
        }
    }

    std::deque<undo::I_cmd*> m_redo; // back is the top
    std::deque<undo::I_cmd*> m_undo;
};

namespace {

class CMD_undo_redo : public CommandBase, public cmd::I_handler {
public:
    result32 final_construct(ctx::c_ctx c, LONG id)
    {
        m_id = id;
        TPtr<cmd::I_entrance> entrance = qvo::query<cmd::I_entrance>(cmd::get_manager(c));
        TPtr<cmd::I_handler> handler = entrance ? entrance->handler_for_id(c, cmd_add_undo) : TPtr<cmd::I_handler>();
        m_stacks = TPtr<CMD_add_undo, NORC>(dynamic_cast<CMD_add_undo*>(handler.get()));
        return m_stacks ? ok : failed;
    }

    TPtr<cmd::I_command> command_for_id(ctx::c_ctx, const LONG& id) override
    {
        return id == m_id ? TPtr<cmd::I_command>(static_cast<cmd::I_command*>(this)) : TPtr<cmd::I_command>();
    }
    TPtr<cmd::I_command> command_for_event(ctx::c_ctx, const input::DEvent&) override { return {}; }

    result32 execute(ctx::c_ctx c, void*) override
    {
        if (!enabled())
            return failed;
        const result32 r = m_stacks->step(c, undoing());
        signals::fire_view_change(c);
        return r;
    }
    bool query(ctx::c_ctx, void*) override { return enabled(); }
    bool can_execute(ctx::c_ctx, void*) override { return enabled(); }

private:
    bool undoing() const { return m_id == cmd_undo; }
    bool enabled() const { return undoing() ? m_stacks->can_undo() : m_stacks->can_redo(); }

    // The add-undo command lives as long as the manager keeps all three registered.
    TPtr<CMD_add_undo, NORC> m_stacks;
};

} // namespace

result32 setup_cmd_add_undo(ctx::c_ctx c)
{
    TPtr<cmd::I_site> site = qvo::query<cmd::I_site>(cmd::get_manager(c));
    if (!site)
        return failed;
    TPtr<I_entity> object = construct_entity<CMD_add_undo>(c);
    TPtr<cmd::I_handler> handler = qvo::query<cmd::I_handler>(object);
    if (!handler)
        return failed;
    c.put_entity_at(ctx::level_view, ctx::keys::undo_host, object);
    return site->register_handler(c, handler);
}

result32 setup_cmd_undo(ctx::c_ctx c)
{
    if (!qvo::query<cmd::I_site>(cmd::get_manager(c)))
        return failed;
    return register_handler(c, construct_entity<CMD_undo_redo>(c, cmd_undo));
}

result32 setup_cmd_redo(ctx::c_ctx c)
{
    if (!qvo::query<cmd::I_site>(cmd::get_manager(c)))
        return failed;
    return register_handler(c, construct_entity<CMD_undo_redo>(c, cmd_redo));
}

} // namespace qvo
