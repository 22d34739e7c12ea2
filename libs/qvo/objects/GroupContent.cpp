#include "libs/qvo/objects/GroupContent.h"

#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/layout/ContentBase.h"
#include "libs/qvo/tools/DragTool.h"

namespace qvo {

namespace {

class IMP_group_content : public O_entity_root, public IMP_content_base, public I_content_handle, public I_actions {
public:
    result32 final_construct(const ctx::c_ctx& ctx, const TPtr<I_track_handle_site>& site, const TPtr<I_entity>& master)
    {
        return imp_final_construct(ctx, site, master);
    }

    TPtr<I_tracker> tracker(ctx::c_ctx) override { return query<I_tracker>(imp_tracker()); }
    result32 update(ctx::c_ctx) override { return ok; }
    result32 release_handle(ctx::c_ctx) override { return ok; }
    TPtr<I_entity> master(ctx::c_ctx) override { return imp_master(); }
    bool is_hit(ctx::c_ctx ctx, const DPoint& p) override { return imp_is_hit(ctx, p); }
    c_variant hit(ctx::c_ctx ctx, const DPoint& p) override
    {
        return imp_is_hit(ctx, p) ? c_variant::of_entity(outer_entity()) : c_variant();
    }

    result32 do_action(ctx::c_ctx ctx, LONG action) override
    {
        switch (action) {
        case action_enter:
            imp_create_hint(ctx);
            imp_fire_view_change(ctx);
            return action_done;
        case action_leave:
            imp_destroy_hint(ctx);
            imp_fire_view_change(ctx);
            return action_done;
        case action_lbdown:
            imp_update_selection_on_click(ctx);
            ctx.put_entity_at(ctx::level_view, ctx::keys::pressed, imp_tracker());
            tools::switch_to_drag(ctx, smart_pointer<tools::DRAG_CALLBACK>());
            return action_done;
        case action_dblclk: {
            const LONG id = imp_cmd_activate();
            cmd::fire(ctx, cmd::kind_execute, id, nullptr);
            return action_done;
        }
        default:
            if (TPtr<I_actions> a = query<I_actions>(imp_master()))
                return a->do_action(ctx, action);
            return action_unrecognised;
        }
    }
};

} // namespace

TPtr<I_content_handle> create_group_content(ctx::c_ctx ctx, TPtr<I_track_handle_site> site, TPtr<I_entity> master)
{
    return create_entity<I_content_handle, IMP_group_content>(ctx, site, master);
}

} // namespace qvo
