/*
 * Shows a canvas's children within the surrounding layout through a layout area of its own.
 * Construction builds the area with the canvas as its root group, and update lays it over the
 * canvas's present rectangle and rebuilds it. Hits are tried on the area's content layer first and
 * then on the canvas. A press takes the area out of the layout and starts the drag tool with this
 * object as callback; the drop or the end of the drag gives the area back.
 */
#include "libs/qvo/objects/CanvasContent.h"

#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/layout/ContentBase.h"
#include "libs/qvo/layout/Layout.h"
#include "libs/qvo/layout/LayoutArea.h"
#include "libs/qvo/tools/DragTool.h"

namespace qvo {

namespace {

inline constexpr LONG command_canvas_activate = 0xa0006;

class IMP_canvas_content : public O_entity_root,
                           public IMP_content_base,
                           public I_content_handle,
                           public I_actions,
                           public tools::DRAG_CALLBACK {
public:
    result32 final_construct(const ctx::c_ctx& ctx, const TPtr<I_track_handle_site>& site, const TPtr<I_entity>& master)
    {
        // The base comes first because it receives the site and the master that update reads back
        // through imp_tracker and imp_master.
        const result32 r = imp_final_construct(ctx, site, master);
        if (r.is_failure())
            return r;
        TPtr<I_layout_site> layout = ctx.entity<I_layout_site>(ctx::keys::layout_site);
        if (!layout)
            return failed;
        m_area = create_layout_area(ctx, layout, true);
        if (!m_area)
            return failed;
        TPtr<I_layout_area> area = query<I_layout_area>(m_area);
        m_area->set_layers(ctx, create_content_area_layer(ctx, area), create_handles_area_layer(ctx, area));
        m_area->set_root_group(ctx, query<I_root_group>(master));
        m_area->install(ctx);
        // Set after the last failing return, so a construction that fails does not leave the area
        // holding this object.
        m_area->set_user_value(ctx, c_variant::of_entity(outer_entity()));
        update(ctx);
        return ok;
    }

    TPtr<I_tracker> tracker(ctx::c_ctx) override { return query<I_tracker>(imp_tracker()); }
    // Places the area over the canvas.
    result32 update(ctx::c_ctx ctx) override
    {
        TPtr<I_track_handle_site> site = imp_tracker();
        TPtr<I_layout_area> siteArea = site ? site->layout_area(ctx) : TPtr<I_layout_area>();
        const D_rotation view = siteArea ? siteArea->transform(ctx) : D_rotation{};
        TPtr<I_anchor> anchor = query<I_anchor>(imp_master());
        const DRect r = anchor ? anchor->get_rect(ctx) : DRect{};
        // Take a view that doubles lengths about the origin: {10, 20, 110, 70} is placed at {20,
        // 40, 220, 140}, while extent stays {0, 0, 100, 50}. The children keep canvas units, and
        // the ratio of the two rectangles carries the scale.
        const DRect placed = view.apply_to_rect(r);
        const DRect extent{0, 0, r.x1 - r.x0, r.y1 - r.y0};
        m_area->set_rects(ctx, placed, extent);
        if (TPtr<I_layout_site> layout = ctx.entity<I_layout_site>(ctx::keys::layout_site))
            layout->add_area(ctx, m_area);
        m_area->rebuild(ctx);
        return ok;
    }
    // Takes the area's layers out of the view and forgets its contents; the area also lets
    // go of this content, which it holds as its owner, so that the two do not keep each
    // other alive.
    result32 release_handle(ctx::c_ctx ctx) override
    {
        m_area->uninstall(ctx);
        m_area->clear_trackers(ctx);
        // The area may hold the last reference to this object, so letting go comes last and no
        // member is touched after it.
        m_area->set_user_value(ctx, c_variant());
        return ok;
    }
    TPtr<I_entity> master(ctx::c_ctx) override { return imp_master(); }
    bool is_hit(ctx::c_ctx ctx, const DPoint& p) override
    {
        if (TPtr<I_hit_test> layer = query<I_hit_test>(m_area->content_layer()); layer && layer->is_hit(ctx, p))
            return true;
        TPtr<I_hit_test> m = query<I_hit_test>(imp_master());
        return m && m->is_hit(ctx, p);
    }
    c_variant hit(ctx::c_ctx ctx, const DPoint& p) override
    {
        c_variant answer;
        if (TPtr<I_hit_test> layer = query<I_hit_test>(m_area->content_layer())) {
            TPtr<I_track_handle_site> site = imp_tracker();
            TPtr<I_layout_area> siteArea = site ? site->layout_area(ctx) : TPtr<I_layout_area>();
            const DPoint mapped = siteArea ? siteArea->transform(ctx).apply(p) : p;
            answer = layer->hit_object(ctx, mapped);
        }
        // An object found in the content layer wins; otherwise a hit on the canvas answers with
        // this content, not with the canvas entity. An empty answer means that neither was hit.
        if (answer.is_empty())
            if (TPtr<I_hit_test> m = query<I_hit_test>(imp_master()); m && m->is_hit(ctx, p))
                answer = c_variant::of_entity(outer_entity());
        return answer;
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
            // The area leaves the layout before the drag tool takes over. on_drop and on_drag_end
            // both give it back, and a new way out of the drag must do the same, or the canvas's
            // area stays out of the layout.
            if (TPtr<I_layout_site> layout = ctx.entity<I_layout_site>(ctx::keys::layout_site))
                layout->remove_area(ctx, m_area);
            tools::switch_to_drag(ctx, smart_pointer<tools::DRAG_CALLBACK>(this));
            return action_done;
        case action_dblclk: {
            const LONG id = command_canvas_activate;
            cmd::fire(ctx, cmd::kind_execute, id, nullptr);
            return action_done;
        }
        default:
            // Other actions are the canvas's to answer; action_unrecognised is returned here when
            // the master offers no I_actions.
            if (TPtr<I_actions> a = query<I_actions>(imp_master()))
                return a->do_action(ctx, action);
            return action_unrecognised;
        }
    }

    // The drag tool moves the canvas itself; the area goes back to the layout afterwards.
    bool default_drop() override { return true; }
    void on_drop(ctx::c_ctx ctx, tools::drag_results*) override { give_area_back(ctx); }
    void on_drag_end(ctx::c_ctx ctx) override { give_area_back(ctx); }

private:
    void give_area_back(const ctx::c_ctx& ctx)
    {
        if (TPtr<I_layout_site> layout = ctx.entity<I_layout_site>(ctx::keys::layout_site))
            layout->add_area(ctx, m_area);
    }

    TPtr<I_layout_area_site> m_area;
};

} // namespace

TPtr<I_content_handle> create_canvas_content(ctx::c_ctx ctx, TPtr<I_track_handle_site> site, TPtr<I_entity> master)
{
    return create_entity<I_content_handle, IMP_canvas_content>(ctx, site, master);
}

} // namespace qvo
