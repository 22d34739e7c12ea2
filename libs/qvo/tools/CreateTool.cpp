/*
 * Lets the user drag out the rectangle of a new object and reports it. The tool's state lives in
 * the site's bindings: it hovers, is armed by a press, sizes from the first move and finishes on
 * release, and the handlers move on by rebinding events. They share the press point, the area
 * under it and the preview as fields, so the later ones rely on the earlier ones having run.
 * Finishing and cancelling switch to the free tool, and deactivation cleans up the preview,
 * capture and cursor.
 */
#include "libs/qvo/tools/CreateTool.h"

#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/layout/Gadgets.h"
#include "libs/qvo/layout/Layout.h"
#include "libs/qvo/signals/Signals.h"
#include "libs/qvo/tools/FreeTool.h"
#include "libs/qvo/tools/ToolSupport.h"

namespace qvo::tools {

namespace {

class TOOL_create : public O_entity_root, public I_tool {
public:
    result32 final_construct(const ctx::c_ctx& ctx, const shape_ptr& shape, const smart_pointer<CREATE_CALLBACK>& cb)
    {
        m_shape = shape;
        m_site = ctx::get_tool_site(ctx);
        m_callback = cb;
        // Construction fails without a site because the handlers use m_site without checking it.
        return m_site ? ok : failed;
    }

    result32 activate(ctx::c_ctx ctx, TPtr<I_site> site) override
    {
        apply_tool_cursor(ctx, cursor_cross);
        // Old bindings go first, since clearing after the binds below would wipe them. Releases
        // stay muted until a press picks the button that counts.
        site->clear_bindings(ctx);
        site->capture(ctx, 7);
        site->bind(ctx, input::key_ESC, handler(ctx, &TOOL_create::on_cancel));
        site->bind(ctx, input::mouse_move, handler(ctx, &TOOL_create::on_hover));
        site->mute(ctx, input::mouse_lbup);
        site->mute(ctx, input::mouse_rbup);
        site->bind(ctx, input::mouse_lbdown, handler(ctx, &TOOL_create::on_press));
        site->bind(ctx, input::mouse_rbdown, handler(ctx, &TOOL_create::on_press));
        return ok;
    }

    result32 deactivate(ctx::c_ctx ctx) override
    {
        if (m_site)
            m_site->release_capture(ctx);
        if (m_preview) {
            if (TPtr<I_layer> back = back_layer(ctx))
                back->remove_item(ctx, query<I_layer_item>(m_preview));
            // The pointer is dropped even when there is no back layer to take the preview from.
            m_preview.reset();
        }
        ctx.remove(ctx::keys::cursor);
        return ok;
    }

    D_cdesc descriptor(ctx::c_ctx) override { return stock_create; }

    result32 on_hover(ctx::c_ctx ctx, const input::DEvent*)
    {
        // Each hover overwrites m_point; the press handler sets it a last time, and it then stays
        // fixed as the starting corner.
        m_point = ctx::get_point_value(ctx);
        find_area(ctx);
        if (!m_area_site)
            return handled;
        TPtr<I_track_handle> handle = to_track_handle(m_area_site->user_value());
        if (!handle) {
            if (m_hovered)
                hide(ctx, m_hovered);
            m_hovered.reset();
            return handled;
        }
        // Handles are compared by identity, so moving within one object leaves its handles shown,
        // while moving to another hides the old ones first.
        if (m_hovered && m_hovered->identity() != handle->identity())
            hide(ctx, m_hovered);
        if (TPtr<I_tracker> t = handle->tracker(ctx))
            t->show_handles(ctx);
        m_hovered = handle;
        return handled;
    }

    result32 on_press(ctx::c_ctx ctx, const input::DEvent* ev)
    {
        m_point = ctx::get_point_value(ctx);
        find_area(ctx);
        // A press outside an area changes no binding, so the user can press again elsewhere.
        if (!m_area_site)
            return handled;
        input::DEvent release = input::event_none;
        if (*ev == input::mouse_lbdown) {
            m_button = 1;
            release = input::mouse_lbup;
        } else if (*ev == input::mouse_rbdown) {
            m_button = 2;
            release = input::mouse_rbup;
        } else {
            return handled;
        }
        m_site->bind(ctx, input::mouse_move, handler(ctx, &TOOL_create::on_armed_move));
        m_site->bind(ctx, release, handler(ctx, &TOOL_create::on_armed_release));
        // Muting both presses keeps the other button from restarting the drag with a new corner
        // while this one is in progress.
        m_site->mute(ctx, input::mouse_lbdown);
        m_site->mute(ctx, input::mouse_rbdown);
        return handled;
    }

    result32 on_armed_move(ctx::c_ctx ctx, const input::DEvent* ev)
    {
        if (m_button != 1 && m_button != 2)
            return handled;
        const input::DEvent finish = m_button == 1 ? input::mouse_lbup : input::mouse_rbup;
        // From here moves go straight to on_size, so the preview is created and added to the layer
        // only once.
        m_site->bind(ctx, input::mouse_move, handler(ctx, &TOOL_create::on_size));
        m_site->bind(ctx, finish, handler(ctx, &TOOL_create::on_finish));
        m_preview = query<I_anchor>(gadgets::preview(ctx, query<I_layout_area>(m_area_site), m_shape));
        if (m_preview) {
            // The preview starts empty at the press point because size_to keeps the corner it
            // finds and moves only the opposite one.
            m_preview->set_rect(ctx, m_point.x, m_point.y, m_point.x, m_point.y);
            if (TPtr<I_layer> back = back_layer(ctx))
                back->add_item(ctx, query<I_layer_item>(m_preview));
        }
        return on_size(ctx, ev);
    }

    // A click without a move is swallowed and the tool stays armed: the next move starts sizing,
    // and a later release of the same button finishes it.
    result32 on_armed_release(ctx::c_ctx, const input::DEvent*) { return handled; }

    result32 on_size(ctx::c_ctx ctx, const input::DEvent*)
    {
        size_to(ctx, ctx::get_point_value(ctx));
        signals::fire_view_change(ctx);
        return handled;
    }

    result32 on_finish(ctx::c_ctx ctx, const input::DEvent*)
    {
        size_to(ctx, ctx::get_point_value(ctx));
        // Without a preview the result is an empty rectangle at the press point. A press at (10,
        // 20) released at (4, 50) asks the preview for (10, 20, 4, 50), so x1 may be below x0.
        const DRect r = m_preview ? m_preview->get_rect(ctx) : DRect{m_point.x, m_point.y, m_point.x, m_point.y};
        if (!m_callback)
            signals::fire_insert_object(ctx, r, query<I_entity>(m_area_site));
        else
            m_callback->on_create(ctx, CREATE_RESULT{query<I_layout_area>(m_area_site), r});
        switch_to_free(ctx);
        return handled;
    }

    result32 on_cancel(ctx::c_ctx ctx, const input::DEvent*)
    {
        if (m_callback)
            m_callback->on_cancel(ctx);
        switch_to_free(ctx);
        return handled;
    }

private:
    TPtr<input::I_handler> handler(const ctx::c_ctx& ctx, result32 (TOOL_create::*fn)(ctx::c_ctx, const input::DEvent*))
    {
        return make_handler<TOOL_create>(ctx, this, fn);
    }
    void find_area(const ctx::c_ctx& ctx)
    {
        TPtr<I_layout> layout = ctx.entity<I_layout>(ctx::keys::layout_site);
        m_area_site = layout ? query<I_layout_area_site>(layout->area_at(ctx, m_point)) : TPtr<I_layout_area_site>();
    }
    static void hide(const ctx::c_ctx& ctx, const TPtr<I_track_handle>& h)
    {
        if (TPtr<I_tracker> t = h->tracker(ctx))
            t->hide_handles(ctx);
    }
    static TPtr<I_layer> back_layer(const ctx::c_ctx& ctx)
    {
        TPtr<I_layers_manager> m = ctx::get_layers_manager(ctx);
        return m ? m->get_back_layer(ctx) : TPtr<I_layer>();
    }
    void size_to(const ctx::c_ctx& ctx, const DPoint& p)
    {
        if (!m_preview)
            return;
        const DRect r = m_preview->get_rect(ctx);
        m_preview->set_rect(ctx, r.x0, r.y0, p.x, p.y);
    }

    TPtr<I_site> m_site;
    TPtr<I_anchor> m_preview;
    DPoint m_point{};
    TPtr<I_layout_area_site> m_area_site;
    LONG m_button = 0;
    shape_ptr m_shape;
    smart_pointer<CREATE_CALLBACK> m_callback;
    TPtr<I_track_handle> m_hovered;
};

} // namespace

result32 switch_to_create(ctx::c_ctx ctx, shape_ptr shape, smart_pointer<CREATE_CALLBACK> callback)
{
    TPtr<I_tool> tool = create_entity<I_tool, TOOL_create>(ctx, shape, callback);
    TPtr<I_site> site = site_of(ctx);
    return site ? site->set_tool(ctx, tool) : failed;
}

} // namespace qvo::tools
