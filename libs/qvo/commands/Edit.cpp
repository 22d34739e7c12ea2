#include "libs/qvo/commands/Edit.h"

#include "libs/qvo/commands/CommandSupport.h"
#include "libs/qvo/ctx/Context.h"
#include "libs/qvo/input/Event.h"
#include "libs/qvo/layout/Layout.h"
#include "libs/qvo/layout/ObjectCollection.h"
#include "libs/qvo/signals/Signals.h"

namespace qvo {

namespace {

using namespace commands;

// A command that is its own handler.
class SingleCommand : public CommandBase, public cmd::I_handler {
public:
    result32 final_construct(ctx::c_ctx, TPtr<rsrc::I_str> name)
    {
        m_name = name;
        return ok;
    }
    TPtr<cmd::I_command> command_for_id(ctx::c_ctx, const LONG& id) override
    {
        return id == m_id ? TPtr<cmd::I_command>(static_cast<cmd::I_command*>(this)) : TPtr<cmd::I_command>();
    }
    TPtr<cmd::I_command> command_for_event(ctx::c_ctx, const input::DEvent&) override { return {}; }
};

class CMD_change_shape : public SingleCommand {
public:
    CMD_change_shape() { m_id = cmd_change_shape; }
    bool query(ctx::c_ctx c, void*) override { return check(c); }
    bool can_execute(ctx::c_ctx c, void*) override { return check(c); }

    // data: the shape kind, a LONG; required.
    result32 execute(ctx::c_ctx c, void* data) override
    {
        if (!data || !check(c))
            return failed;
        TPtr<I_objects> objects = selected_objects(c);
        undo::help::record_on(c);
        objects->change_shape(c, *static_cast<const LONG*>(data));
        pack(c, undo::help::record_off(c), false);
        signals::fire_view_change(c);
        return ok;
    }

private:
    bool check(const ctx::c_ctx& c)
    {
        TPtr<I_objects> objects = selected_objects(c);
        return objects && objects->can_change_shape(c);
    }
};

class CMD_delete : public SingleCommand {
public:
    CMD_delete() { m_id = cmd_delete; }
    TPtr<cmd::I_command> command_for_event(ctx::c_ctx, const input::DEvent& ev) override
    {
        return ev.same_as(input::key_DEL) ? TPtr<cmd::I_command>(static_cast<cmd::I_command*>(this))
                                          : TPtr<cmd::I_command>();
    }
    bool query(ctx::c_ctx c, void*) override { return check(c); }
    bool can_execute(ctx::c_ctx c, void*) override { return check(c); }

    result32 execute(ctx::c_ctx c, void*) override
    {
        if (!check(c))
            return failed;
        TPtr<I_layout_site> site = c.entity<I_layout_site>(ctx::keys::layout_site);
        if (!site)
            return failed;
        TPtr<I_selection> sel = c.entity<I_selection>(ctx::keys::selection);
        TPtr<I_objects> objects = sel->objects(c);
        smart_pointer<arg::T_I_array<TPtr<I_objects>, arg_by_val>> parts(objects->split_by_parent(c));
        undo::help::record_on(c);
        for (UINT32 i = 0; parts && i < parts->count(); ++i) {
            TPtr<I_objects> part = parts->at(i);
            // Objects inside a group are left alone: only root groups delete members.
            if (TPtr<I_root_group> root = qvo::query<I_root_group>(part->common_parent(c)))
                root->delete_objects(c, part);
        }
        pack(c, undo::help::record_off(c), false);
        sel->clear(c);
        c.put_entity_at(ctx::level_view, ctx::keys::pressed, TPtr<I_entity>());
        site->install(c);
        return ok;
    }

private:
    bool check(const ctx::c_ctx& c)
    {
        TPtr<I_selection> sel = c.entity<I_selection>(ctx::keys::selection);
        return sel && !sel->is_empty(c);
    }
};

} // namespace

result32 setup_cmd_change_shape(ctx::c_ctx c, rsrc::I_str* name)
{
    return setup_family<CMD_change_shape>(c, TPtr<rsrc::I_str>(name));
}

result32 setup_cmd_delete(ctx::c_ctx c, rsrc::I_str* name)
{
    return setup_family<CMD_delete>(c, TPtr<rsrc::I_str>(name));
}

} // namespace qvo
