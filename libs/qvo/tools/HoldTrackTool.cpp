#include "libs/qvo/tools/HoldTrackTool.h"

#include "libs/qvo/objects/ObjectInterfaces.h"
#include "libs/qvo/tools/FreeTool.h"
#include "libs/qvo/tools/MouseHandlers.h"

namespace qvo::tools {

namespace {

class TOOL_hold_track : public O_entity_root, public I_tool {
public:
    result32 final_construct(const ctx::c_ctx&, const TPtr<I_entity>& object)
    {
        m_target = query<I_actions>(object);
        return m_target ? ok : failed;
    }

    result32 activate(ctx::c_ctx ctx, TPtr<I_site> site) override
    {
        c_variant at = ctx.get_raw(ctx::keys::pointer_position);
        if (at.has<DPoint>())
            ctx.put_at(ctx::level_view, ctx::keys::hold_start, at);
        apply_tool_cursor(ctx, cursor_wait);
        site->clear_bindings(ctx);
        site->bind(ctx, input::mouse_move, make_event_handler<TOOL_hold_track>(this, &TOOL_hold_track::on_step));
        TPtr<input::I_handler> end = make_event_handler<TOOL_hold_track>(this, &TOOL_hold_track::on_end);
        switch (get_pressed_button(ctx)) {
        case 1:
            site->bind(ctx, input::mouse_lbup, end);
            site->mute(ctx, input::mouse_lbdown);
            site->mute(ctx, input::mouse_rbdown);
            site->mute(ctx, input::mouse_rbup);
            return ok;
        case 2:
            site->bind(ctx, input::mouse_rbup, end);
            site->mute(ctx, input::mouse_lbdown);
            site->mute(ctx, input::mouse_rbdown);
            site->mute(ctx, input::mouse_lbup);
            return ok;
        default:
            return failed;
        }
    }
    result32 deactivate(ctx::c_ctx) override { return ok; }
    D_cdesc descriptor(ctx::c_ctx) override { return stock_hold; }

    result32 on_step(ctx::c_ctx ctx, const input::DEvent&)
    {
        const result32 r = m_target ? m_target->do_action(ctx, action_begin_track) : failed;
        if (r != action_done)
            switch_to_free(ctx);
        return handled;
    }
    result32 on_end(ctx::c_ctx ctx, const input::DEvent&)
    {
        switch_to_free(ctx);
        return handled;
    }

private:
    TPtr<I_actions> m_target;
};

} // namespace

result32 switch_to_hold_track(ctx::c_ctx ctx, TPtr<I_entity> object)
{
    if (!site_of(ctx))
        return failed;
    return switch_to(ctx, create_entity<I_tool, TOOL_hold_track>(ctx, object));
}

} // namespace qvo::tools
