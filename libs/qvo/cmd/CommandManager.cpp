/*
 * Keeps a stack of command handlers and routes command ids and input events to the newest handler
 * that answers with a command. Hosts come in through fire() or I_entrance, while the input
 * dispatcher comes in through handle(); both paths meet in find(). Handlers that also listen to
 * signals are tied to a bus owned by the manager, which broadcast_change() fires.
 * setup_commands_manager() has to run before fire() can reach anything, since the manager is
 * looked up in the context.
 */
#include "libs/qvo/cmd/CommandManager.h"

#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/layout/SignalBus.h"

#include <map>
#include <vector>

namespace qvo::cmd {

namespace {

// The handlers' order lives in m_handlers and their positions in m_index; the two must change
// together.
class IMP_cmd_mgr : public O_entity_root, public I_site, public I_entrance, public input::I_handler {
public:
    ~IMP_cmd_mgr() override
    {
        m_index.clear();
        m_handlers.clear();
        m_bus.reset();
    }

    result32 final_construct(const ctx::c_ctx& ctx)
    {
        m_bus = signals::create_bus(ctx);
        return ok;
    }

    result32 register_handler(ctx::c_ctx ctx, TPtr<cmd::I_handler> h) override
    {
        if (!h)
            return ok;
        // Dropping an earlier entry first keeps a handler from appearing twice and gives it the
        // newest position.
        erase(h);
        // The size before push_back is the index the handler is about to get.
        m_index.emplace(h->identity(), static_cast<LONG>(m_handlers.size()));
        m_handlers.push_back(h);
        if (TPtr<signals::I_listener> l = qvo::query<signals::I_listener>(h); l && m_bus)
            m_bus->subscribe(ctx, l);
        return ok;
    }

    result32 unregister_handler(ctx::c_ctx ctx, TPtr<cmd::I_handler> h) override
    {
        // A handler that was not registered is no error and is not unsubscribed either.
        if (!h || !erase(h))
            return ok;
        if (TPtr<signals::I_listener> l = qvo::query<signals::I_listener>(h); l && m_bus)
            m_bus->unsubscribe(ctx, l);
        return ok;
    }

    // False covers both a missing command and one that reports itself unavailable.
    bool query_event(ctx::c_ctx ctx, const input::DEvent& ev, void* data) override
    {
        TPtr<I_command> c = find(ctx, ev).first;
        return c && c->query(ctx, data);
    }
    bool query(ctx::c_ctx ctx, const LONG& id, void* data) override
    {
        TPtr<I_command> c = find(ctx, id).first;
        return c && c->query(ctx, data);
    }
    bool execute_event(ctx::c_ctx ctx, const input::DEvent& ev, void* data) override
    {
        return run(ctx, find(ctx, ev).first, data);
    }
    bool execute(ctx::c_ctx ctx, const LONG& id, void* data) override { return run(ctx, find(ctx, id).first, data); }
    bool can_execute_event(ctx::c_ctx ctx, const input::DEvent& ev, void* data) override
    {
        TPtr<I_command> c = find(ctx, ev).first;
        return c && c->can_execute(ctx, data);
    }
    bool can_execute(ctx::c_ctx ctx, const LONG& id, void* data) override
    {
        TPtr<I_command> c = find(ctx, id).first;
        return c && c->can_execute(ctx, data);
    }
    TPtr<cmd::I_handler> handler_for_event(ctx::c_ctx ctx, const input::DEvent& ev) override
    {
        return find(ctx, ev).second;
    }
    TPtr<cmd::I_handler> handler_for_id(ctx::c_ctx ctx, const LONG& id) override { return find(ctx, id).second; }

    void broadcast_change(ctx::c_ctx ctx) override
    {
        if (m_bus)
            m_bus->fire(ctx, 0x80300, 0);
    }

    TPtr<cmd::I_handler> remove_all_handlers(ctx::c_ctx ctx) override
    {
        // Listeners leave the bus while the list still holds them; clearing first would leave no
        // record of whom to unsubscribe.
        for (const TPtr<cmd::I_handler>& h : m_handlers)
            if (TPtr<signals::I_listener> l = qvo::query<signals::I_listener>(h); l && m_bus)
                m_bus->unsubscribe(ctx, l);
        m_handlers.clear();
        m_index.clear();
        return {};
    }

    result32 handle(ctx::c_ctx ctx, const input::DEvent& ev) override
    {
        TPtr<I_command> c = find(ctx, ev).first;
        // The event counts as handled once the command was allowed to run, whatever execute
        // returns; run() below reports that result instead.
        if (c && c->can_execute(ctx, nullptr)) {
            c->execute(ctx, nullptr);
            return handled;
        }
        return not_handled;
    }

private:
    using found = std::pair<TPtr<I_command>, TPtr<cmd::I_handler>>;

    // Newest handler first; a copy, since commands may register or unregister handlers.
    template <class Key>
    found find(const ctx::c_ctx& ctx, const Key& key)
    {
        const std::vector<TPtr<cmd::I_handler>> handlers = m_handlers;
        // The first command found ends the search without asking whether it can run, so a newer
        // handler's disabled command hides an older handler's enabled one.
        for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
            TPtr<I_command> c;
            // The key's type picks the lookup at compile time, so ids and events share one search
            // order.
            if constexpr (std::is_same_v<Key, input::DEvent>)
                c = (*it)->command_for_event(ctx, key);
            else
                c = (*it)->command_for_id(ctx, key);
            if (c)
                return {c, *it};
        }
        return {};
    }

    static bool run(const ctx::c_ctx& ctx, const TPtr<I_command>& c, void* data)
    {
        // Availability is tested again at each run, so callers need not call can_execute first.
        if (!c || !c->can_execute(ctx, data))
            return false;
        return c->execute(ctx, data).succeeded();
    }

    bool erase(const TPtr<cmd::I_handler>& h)
    {
        auto it = m_index.find(h->identity());
        if (it == m_index.end())
            return false;
        // The position is read from the index entry, so the entry must be erased after this line.
        m_handlers.erase(m_handlers.begin() + it->second);
        m_index.erase(it);
        // Later handlers have moved down by one: with A, B, C at 0, 1, 2, erasing A puts B at 0
        // and C at 1. Stale numbers would make a later erase remove the wrong handler.
        for (size_t i = 0; i < m_handlers.size(); ++i)
            m_index[m_handlers[i]->identity()] = static_cast<LONG>(i);
        return true;
    }

    TPtr<signals::I_bus> m_bus;
    std::vector<TPtr<cmd::I_handler>> m_handlers;
    // Keys are raw identity pointers, so an entry must not outlive its handler's place in
    // m_handlers.
    std::map<I_entity*, LONG> m_index;
};

} // namespace

TPtr<I_entrance> setup_commands_manager(ctx::c_ctx ctx)
{
    TPtr<I_entity> mgr = construct_entity<IMP_cmd_mgr>(ctx);
    if (!mgr)
        return {};
    // Stored before the dispatcher is looked up, so get_manager() finds the manager even when this
    // function returns empty.
    ctx.put_entity_at(ctx::level_view, ctx::keys::command_manager, mgr);
    TPtr<input::I_input> in = ctx.entity<input::I_input>(ctx::keys::input);
    if (!in)
        return {};
    in->add_handler(ctx, query<input::I_handler>(mgr));
    return qvo::query<I_entrance>(mgr);
}

TPtr<I_entity> get_manager(ctx::c_ctx ctx)
{
    return ctx.entity<I_entity>(ctx::keys::command_manager);
}

bool fire(ctx::c_ctx ctx, LONG kind, const LONG& id, void* data)
{
    TPtr<I_entrance> e = query<I_entrance>(get_manager(ctx));
    if (!e)
        return false;
    // data is passed through untouched; its meaning is a matter between the caller and the
    // command.
    switch (kind) {
    case kind_execute:
        return e->execute(ctx, id, data);
    case kind_query:
        return e->query(ctx, id, data);
    case kind_can_execute:
        return e->can_execute(ctx, id, data);
    default:
        return false;
    }
}

} // namespace qvo::cmd
