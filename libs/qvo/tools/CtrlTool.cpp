/*
 * Drags one handle on a gadget shape and writes the result to the real object only when the button
 * is released. Activation waits with the button held: a move beyond the threshold puts the gadget
 * on the back layer and rebinds move and release, while an earlier release just ends the tool.
 * Pointer positions pass through the area mapping and the object's rotation before they reach the
 * gadget or the object. Deactivation takes the gadget off its layer and releases the capture.
 */
#include "libs/qvo/tools/CtrlTool.h"

#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/layout/Gadgets.h"
#include "libs/qvo/signals/Signals.h"
#include "libs/qvo/tools/FreeTool.h"
#include "libs/qvo/tools/ToolSupport.h"

#include <cmath>

namespace qvo::tools {

namespace {

class TOOL_ctrl : public O_entity_root, public I_tool {
public:
    result32 final_construct(const ctx::c_ctx& ctx, const TPtr<I_entity>& tracker, UINT32 index)
    {
        m_tracker = query<I_tracker>(tracker);
        m_gadget = query<I_shape>(gadgets::shape(ctx, m_tracker));
        m_index = index;
        return ok;
    }

    result32 activate(ctx::c_ctx ctx, TPtr<I_site> site) override
    {
        // Must come first: pointer() reads the input through m_site and returns a zero point
        // without it.
        m_site = site;
        m_point = pointer();
        apply_tool_cursor(ctx, cursor_cross);
        site->clear_bindings(ctx);
        site->capture(ctx, 7);
        site->bind(ctx, input::mouse_move, handler(&TOOL_ctrl::on_wait_move));
        site->bind(ctx, input::key_ESC, handler(&TOOL_ctrl::on_escape));
        // The tool starts with a button already down, so it waits for that button's release. Until
        // the drag starts the release goes to on_escape, and a plain click changes nothing.
        m_release = pressed_button_up_event(ctx);
        site->bind(ctx, m_release, handler(&TOOL_ctrl::on_escape));
        signals::fire_view(ctx, signals::code_tracking_started);
        return ok;
    }

    result32 deactivate(ctx::c_ctx ctx) override
    {
        signals::fire_view(ctx, signals::code_tracking_ended);
        // The gadget leaves its layer before the view change is signalled below, so listeners no
        // longer find it there.
        if (TPtr<I_layer_item> item = query<I_layer_item>(m_gadget))
            item->remove_from_layer(ctx);
        m_gadget.reset();
        if (m_site)
            m_site->release_capture(ctx);
        ctx.remove(ctx::keys::cursor);
        signals::fire_view_change(ctx);
        m_site.reset();
        return ok;
    }

    D_cdesc descriptor(ctx::c_ctx) override { return stock_ctrl; }

    result32 on_wait_move(ctx::c_ctx ctx, const input::DEvent&)
    {
        const DPoint c = pointer();
        // From (10, 10) a move to (11, 11) is about 1.41 units and is ignored; one to (12, 11) is
        // about 2.24 and starts the drag.
        if (std::sqrt((c.x - m_point.x) * (c.x - m_point.x) + (c.y - m_point.y) * (c.y - m_point.y)) <= 2.0)
            return handled;
        if (!usable(ctx)) {
            // Nothing to adjust: end without changing anything.
            switch_to_free(ctx);
            return handled;
        }
        if (TPtr<I_layers_manager> m = ctx::get_layers_manager(ctx))
            if (TPtr<I_layer> back = m->get_back_layer(ctx))
                back->add_item(ctx, query<I_layer_item>(m_gadget));
        // usable has passed here, which to_local needs: it uses the tracker and the anchor without
        // a check.
        m_gadget->set_handle_position(static_cast<LONG>(m_index), to_local(ctx, c));
        m_site->bind(ctx, input::mouse_move, handler(&TOOL_ctrl::on_drag_move));
        m_site->bind(ctx, m_release, handler(&TOOL_ctrl::on_drop));
        return handled;
    }

    result32 on_drag_move(ctx::c_ctx ctx, const input::DEvent&)
    {
        if (m_gadget)
            m_gadget->set_handle_position(static_cast<LONG>(m_index), to_local(ctx, pointer()));
        return handled;
    }

    result32 on_drop(ctx::c_ctx ctx, const input::DEvent&)
    {
        const DPoint c = pointer();
        if (m_gadget)
            m_gadget->set_handle_position(static_cast<LONG>(m_index), to_local(ctx, c));
        TPtr<I_the_object> object = query<I_the_object>(m_tracker->trackable(ctx));
        if (object) {
            TPtr<I_anchor> anchor = query<I_anchor>(object);
            const DRect r = anchor ? anchor->get_rect(ctx) : DRect{};
            const D_rotation turn = D_rotation::about({(r.x0 + r.x1) * 0.5, (r.y0 + r.y1) * 0.5},
                                                      anchor ? anchor->get_angle(ctx) : 0.0f);
            // Undoes the area's mapping first and the object's turn second, the order to_local
            // uses, so the object gets the handle where the gadget showed it.
            object->set_handle_position(ctx, static_cast<LONG>(m_index), turn.unapply(area_mapping(ctx).unapply(c)));
            // Comes after the new position is set, so that the tracker's handles follow the
            // changed object.
            m_tracker->update_handles(ctx);
        }
        switch_to_free(ctx);
        return handled;
    }

    result32 on_escape(ctx::c_ctx ctx, const input::DEvent&)
    {
        switch_to_free(ctx);
        return handled;
    }

private:
    TPtr<input::I_handler> handler(result32 (TOOL_ctrl::*fn)(ctx::c_ctx, const input::DEvent&))
    {
        return make_event_handler<TOOL_ctrl>(this, fn);
    }
    DPoint pointer() const
    {
        TPtr<input::I_input> in = m_site ? m_site->input() : TPtr<input::I_input>();
        return in ? in->pointer_position() : DPoint{};
    }
    bool usable(const ctx::c_ctx& ctx) const
    {
        // The anchor supplies the rectangle and angle for to_local, and the object takes the final
        // position in on_drop.
        return m_gadget && m_tracker && query<I_anchor>(m_tracker->trackable(ctx)) &&
               query<I_the_object>(m_tracker->trackable(ctx));
    }
    D_rotation area_mapping(const ctx::c_ctx& ctx) const
    {
        TPtr<I_layout_area> area = m_tracker ? m_tracker->layout_area(ctx) : TPtr<I_layout_area>();
        return area ? area->transform(ctx) : D_rotation{};
    }
    // The pointer in the object's unrotated frame.
    DPoint to_local(const ctx::c_ctx& ctx, const DPoint& c) const
    {
        TPtr<I_anchor> anchor = query<I_anchor>(m_tracker->trackable(ctx));
        const DRect r = anchor->get_rect(ctx);
        // The turn is about the rectangle's centre: (10, 20, 110, 60) gives (60, 40).
        const D_rotation turn = D_rotation::about({(r.x0 + r.x1) * 0.5, (r.y0 + r.y1) * 0.5}, anchor->get_angle(ctx));
        return turn.unapply(area_mapping(ctx).unapply(c));
    }

    TPtr<I_tracker> m_tracker;
    TPtr<I_shape> m_gadget;
    UINT32 m_index = 0;
    TPtr<I_site> m_site;
    DPoint m_point{};
    input::DEvent m_release = input::event_none;
};

} // namespace

result32 switch_to_ctrl(ctx::c_ctx ctx, TPtr<I_entity> tracker, UINT32 index)
{
    TPtr<I_site> site = site_of(ctx);
    if (!site)
        return failed;
    return site->set_tool(ctx, create_entity<I_tool, TOOL_ctrl>(ctx, tracker, index));
}

} // namespace qvo::tools
