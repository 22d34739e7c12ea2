// The command manager of a drawing view: command handlers register on it; the host fires,
// queries and tests commands by id; keys no tool consumed reach the commands.
#pragma once

#include "libs/qvo/input/Input.h"

namespace qvo::cmd {

class I_command : public virtual I_entity {
public:
    QVO_INTERFACE_ID(I_command, 0x1001c);
    virtual LONG id() = 0;
    virtual LONG reserved() = 0;
    virtual result32 execute(ctx::c_ctx ctx, void* data) = 0;
    // Available; may write a state into data (a LONG: 2 means checked).
    virtual bool query(ctx::c_ctx ctx, void* data) = 0;
    virtual bool can_execute(ctx::c_ctx ctx, void* data) = 0;
};

class I_handler : public virtual I_entity {
public:
    // Empty when the id or event is not this handler's.
    virtual TPtr<I_command> command_for_id(ctx::c_ctx ctx, const LONG& id) = 0;
    virtual TPtr<I_command> command_for_event(ctx::c_ctx ctx, const input::DEvent& ev) = 0;
};

class I_site : public virtual I_entity {
public:
    // Registering again moves the handler to the top; handlers that listen are subscribed
    // to the manager's bus. Always ok.
    virtual result32 register_handler(ctx::c_ctx ctx, TPtr<I_handler> handler) = 0;
    virtual result32 unregister_handler(ctx::c_ctx ctx, TPtr<I_handler> handler) = 0;
};

class I_entrance : public virtual I_entity {
public:
    // Each answers false when no handler knows the id or event.
    virtual bool query_event(ctx::c_ctx ctx, const input::DEvent& ev, void* data) = 0;
    virtual bool query(ctx::c_ctx ctx, const LONG& id, void* data) = 0;
    virtual bool execute_event(ctx::c_ctx ctx, const input::DEvent& ev, void* data) = 0;
    virtual bool execute(ctx::c_ctx ctx, const LONG& id, void* data) = 0;
    virtual bool can_execute_event(ctx::c_ctx ctx, const input::DEvent& ev, void* data) = 0;
    virtual bool can_execute(ctx::c_ctx ctx, const LONG& id, void* data) = 0;
    virtual TPtr<I_handler> handler_for_event(ctx::c_ctx ctx, const input::DEvent& ev) = 0;
    virtual TPtr<I_handler> handler_for_id(ctx::c_ctx ctx, const LONG& id) = 0;
    // Fires the document-change code on the manager's bus.
    virtual void broadcast_change(ctx::c_ctx ctx) = 0;
    // Always empty.
    virtual TPtr<I_handler> remove_all_handlers(ctx::c_ctx ctx) = 0;
};

inline constexpr LONG kind_execute = 0;
inline constexpr LONG kind_query = 1;
inline constexpr LONG kind_can_execute = 2;

// Stores the manager at level 6 under key 32852 and registers it with the dispatcher
// (key 81); empty when there is no dispatcher (the manager stays in the context).
TPtr<I_entrance> setup_commands_manager(ctx::c_ctx ctx);
// false without a manager or for an unknown kind.
bool fire(ctx::c_ctx ctx, LONG kind, const LONG& id, void* data);
TPtr<I_entity> get_manager(ctx::c_ctx ctx);

} // namespace qvo::cmd
