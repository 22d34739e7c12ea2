/*
 * Stays current while an entity is edited, sending it the begin action on activation and the end
 * action when the edit is over. A press of either button or the escape key ends the edit, and a
 * switch to another tool does so through deactivation; m_editing tells the two ways apart.
 */
#include "libs/qvo/tools/EditTool.h"

#include "libs/qvo/objects/ObjectInterfaces.h"
#include "libs/qvo/tools/FreeTool.h"
#include "libs/qvo/tools/ToolSupport.h"

namespace qvo::tools {

namespace {

class TOOL_edit : public O_entity_root, public I_tool {
public:
    result32 final_construct(const ctx::c_ctx& ctx, const TPtr<I_entity>& entity)
    {
        m_site = ctx::get_tool_site(ctx);
        m_entity = entity;
        // An entity without I_actions is accepted; the tool then runs but sends no action.
        m_actions = query<I_actions>(entity);
        return ok;
    }

    result32 activate(ctx::c_ctx ctx, TPtr<I_site> site) override
    {
        apply_tool_cursor(ctx, cursor_not_allowed);
        site->clear_bindings(ctx);
        site->capture(ctx, 4);
        for (const input::DEvent& ev : {input::mouse_lbdown, input::mouse_rbdown, input::key_ESC})
            site->bind(ctx, ev, make_handler<TOOL_edit>(ctx, this, &TOOL_edit::on_end));
        // Muted events leave the edit running; only a press or escape is bound to end it.
        for (const input::DEvent& ev : {input::mouse_move, input::mouse_lbup, input::mouse_rbup})
            site->mute(ctx, ev);
        if (m_actions)
            m_actions->do_action(ctx, action_edit_begin);
        return ok;
    }

    result32 deactivate(ctx::c_ctx ctx) override
    {
        if (m_site)
            m_site->release_capture(ctx);
        if (m_editing && m_actions)
            m_actions->do_action(ctx, action_edit_end);
        m_editing = false;
        ctx.remove(ctx::keys::cursor);
        return ok;
    }

    D_cdesc descriptor(ctx::c_ctx) override { return stock_edit; }

    result32 on_end(ctx::c_ctx ctx, const input::DEvent*)
    {
        // Cleared before the end action, so that deactivate, run by the switch below, doesn't send
        // it a second time.
        m_editing = false;
        if (m_actions)
            m_actions->do_action(ctx, action_edit_end);
        switch_to_free(ctx);
        return handled;
    }

private:
    TPtr<I_site> m_site;
    TPtr<I_entity> m_entity;
    TPtr<I_actions> m_actions;
    bool m_editing = true;
};

} // namespace

result32 switch_to_edit(ctx::c_ctx ctx, TPtr<I_entity> entity)
{
    TPtr<I_site> site = site_of(ctx);
    if (!site || !entity)
        return failed;
    return site->set_tool(ctx, create_entity<I_tool, TOOL_edit>(ctx, entity));
}

} // namespace qvo::tools
