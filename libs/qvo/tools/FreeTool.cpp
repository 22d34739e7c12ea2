/*
 * Provides the resting tool that the other tools switch back to, with the ordinary mouse handling
 * and an escape key that clears the selection. One instance is shared by all calls and has no
 * fields, so the hovered entity and the selection are read from the context instead.
 */
#include "libs/qvo/tools/FreeTool.h"

#include "libs/qvo/layout/Selection.h"
#include "libs/qvo/objects/ObjectInterfaces.h"
#include "libs/qvo/tools/MouseHandlers.h"

namespace qvo::tools {

namespace {

class TOOL_free : public O_entity_root, public I_tool {
public:
    result32 final_construct() { return ok; }

    result32 activate(ctx::c_ctx ctx, TPtr<I_site> site) override
    {
        // Emptied so that deactivate can't send the leave action to an entity left over from an
        // earlier activation.
        ctx.put_entity_at(ctx::level_view, ctx::keys::hovered, TPtr<I_entity>());
        site->clear_bindings(ctx);
        site->bind(ctx, input::key_ESC, make_event_handler<TOOL_free>(this, &TOOL_free::on_escape));
        site->bind(ctx, input::mouse_move, make_on_mouse_move(ctx));
        site->bind(ctx, input::mouse_lbdown, make_on_mouse_down(ctx));
        site->bind(ctx, input::mouse_rbdown, make_on_mouse_down(ctx));
        site->bind(ctx, input::mouse_lbdbl, make_on_mouse_dbl(ctx));
        TPtr<input::I_handler> pass = make_pass_event(ctx);
        site->bind(ctx, input::mouse_lbup, pass);
        site->bind(ctx, input::mouse_rbup, pass);
        return ok;
    }

    result32 deactivate(ctx::c_ctx ctx) override
    {
        if (TPtr<I_actions> a = ctx.entity<I_actions>(ctx::keys::hovered))
            a->do_action(ctx, action_leave);
        return ok;
    }

    D_cdesc descriptor(ctx::c_ctx) override { return stock_free; }

    result32 on_escape(ctx::c_ctx ctx, const input::DEvent&)
    {
        TPtr<I_selection> sel = ctx.entity<I_selection>(ctx::keys::selection);
        if (sel && !sel->is_empty(ctx)) {
            sel->clear(ctx);
            return handled;
        }
        // Left unhandled with nothing selected, so that escape can serve others.
        return not_handled;
    }
};

// Created on first use; released when the library unloads.
TPtr<I_tool>& free_tool()
{
    static TPtr<I_tool> tool;
    return tool;
}

} // namespace

result32 switch_to_free(ctx::c_ctx ctx)
{
    // A reference, so that the assignment below fills the shared slot and later calls reuse the
    // tool.
    TPtr<I_tool>& tool = free_tool();
    if (!tool)
        tool = create_entity<I_tool, TOOL_free>();
    return switch_to(ctx, tool);
}

} // namespace qvo::tools
