/*
 * Moves the current tracker's object by dragging a mirage of it, leaving the object itself in
 * place until the drop. The tool begins with the button held and waits: a release within the
 * threshold counts as a click, while a longer move creates the mirage and rebinds move and
 * release. On the drop either the area's root group moves the object or the callback receives the
 * result, inside one undo recording. Click, drop and escape all ask for the free tool, and
 * deactivation removes the mirage.
 */
#include "libs/qvo/tools/DragTool.h"

#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/layout/Layout.h"
#include "libs/qvo/layout/Selection.h"
#include "libs/qvo/layout/UndoHelp.h"
#include "libs/qvo/signals/Signals.h"
#include "libs/qvo/tools/FreeTool.h"
#include "libs/qvo/tools/ToolSupport.h"

#include <cmath>

namespace qvo::tools {

namespace {

class TOOL_drag : public O_entity_root, public I_tool {
public:
    result32 final_construct(const ctx::c_ctx&, const smart_pointer<DRAG_CALLBACK>& callback)
    {
        m_callback = callback;
        return ok;
    }

    result32 activate(ctx::c_ctx ctx, TPtr<I_site> site) override
    {
        // Set before pointer() is called, which reads the input through it.
        m_site = site;
        m_point = pointer();
        apply_tool_cursor(ctx, cursor_move);
        site->clear_bindings(ctx);
        site->capture(ctx, 7);
        site->bind(ctx, input::mouse_move, make_event_handler<TOOL_drag>(this, &TOOL_drag::on_wait_move));
        site->bind(ctx, input::key_ESC, make_event_handler<TOOL_drag>(this, &TOOL_drag::on_escape));
        m_release = pressed_button_up_event(ctx);
        site->bind(ctx, m_release, make_event_handler<TOOL_drag>(this, &TOOL_drag::on_click));
        signals::fire_view(ctx, signals::code_tracking_started);
        return ok;
    }

    result32 deactivate(ctx::c_ctx ctx) override
    {
        signals::fire_view(ctx, signals::code_tracking_ended);
        if (m_mirage) {
            if (TPtr<I_layer_item> item = query<I_layer_item>(m_mirage))
                item->remove_from_layer(ctx);
            m_mirage.reset();
        }
        // on_click may have given the capture back already, and it must not be released twice.
        if (!m_capture_released && m_site)
            m_site->release_capture(ctx);
        ctx.remove(ctx::keys::cursor);
        m_site.reset();
        return ok;
    }

    D_cdesc descriptor(ctx::c_ctx) override { return stock_drag; }

    result32 on_wait_move(ctx::c_ctx ctx, const input::DEvent&)
    {
        const DPoint c = pointer();
        // Exactly 2.0 units still counts as a click: from (100, 100) a move to (102, 100) does
        // nothing.
        if (std::sqrt((c.x - m_point.x) * (c.x - m_point.x) + (c.y - m_point.y) * (c.y - m_point.y)) <= 2.0)
            return handled;
        TPtr<I_tracker> tracker = ctx::get_current_tracker(ctx);
        m_mirage = tracker ? query<I_anchor>(tracker->create_mirage(ctx)) : TPtr<I_anchor>();
        if (!m_mirage) {
            // Nothing to drag: end without moving anything.
            switch_to_free(ctx);
            return handled;
        }
        const DPoint centre = m_mirage->get_center(ctx);
        // m_point changes meaning here, from the press point to the offset between pointer and
        // mirage centre, so the mirage keeps its place under the pointer. A press at (100, 100) on
        // a centre of (130, 90) gives (30, -10); with the pointer at (150, 120) the centre goes to
        // (180, 110).
        m_point = {centre.x - m_point.x, centre.y - m_point.y};
        if (TPtr<I_layers_manager> layers = ctx::get_layers_manager(ctx))
            if (TPtr<I_layer> back = layers->get_back_layer(ctx))
                back->add_item(ctx, query<I_layer_item>(m_mirage));
        follow(ctx);
        m_site->bind(ctx, input::mouse_move, make_event_handler<TOOL_drag>(this, &TOOL_drag::on_drag_move));
        m_site->bind(ctx, m_release, make_event_handler<TOOL_drag>(this, &TOOL_drag::on_drop));
        signals::fire_view_change(ctx);
        return handled;
    }

    result32 on_drag_move(ctx::c_ctx ctx, const input::DEvent&)
    {
        follow(ctx);
        return handled;
    }

    result32 on_click(ctx::c_ctx ctx, const input::DEvent& ev)
    {
        // This handler is replaced once a drag starts, so the deferred removal from the selection
        // happens on a plain click only. The entity is then cleared so that it isn't used again.
        TPtr<I_entity> deferred = ctx::get_deferred_click(ctx);
        TPtr<I_selection> sel = ctx::get_selection(ctx);
        if (deferred && sel) {
            sel->remove(ctx, deferred);
            ctx::set_deferred_click(ctx, TPtr<I_entity>());
        }
        switch_to_free(ctx);
        if (ev == input::mouse_rbup) {
            // The capture is given up before the context menu is requested. m_site is tested
            // because deactivation empties it, should the switch above have run already.
            if (m_site)
                m_site->release_capture(ctx);
            m_capture_released = true;
            signals::fire_view(ctx, signals::code_tracking_ended);
            signals::fire_show_context_menu(ctx);
        }
        return handled;
    }

    result32 on_drop(ctx::c_ctx ctx, const input::DEvent&)
    {
        follow(ctx);
        const DPoint c = pointer();
        TPtr<I_tracker> tracker = ctx::get_current_tracker(ctx);
        TPtr<I_layout_site> layout = ctx.entity<I_layout_site>(ctx::keys::layout_site);
        TPtr<I_layout_area> area = layout ? layout->area_at(ctx, c) : TPtr<I_layout_area>();
        // A release outside an area moves nothing and records no undo step.
        if (area && tracker) {
            TPtr<I_base_object> object = query<I_base_object>(tracker->trackable(ctx));
            // Recording spans both the tool's own move and the callback's, so either way the drop
            // goes into one tape.
            undo::help::record_on(ctx);
            // The mirage is placed in view coordinates; undoing the area's transform brings its
            // rectangle into the area's own.
            const DRect r = area->transform(ctx).unapply_to_rect(m_mirage->get_rect(ctx));
            const bool moveItself = !m_callback || m_callback->default_drop();
            // On the default path the callback is told before the object moves, and gets no
            // results.
            if (m_callback && moveItself)
                m_callback->on_drop(ctx, nullptr);
            if (moveItself) {
                if (TPtr<I_root_group> group = area->root_group())
                    group->move_in(ctx, object, r);
                layout->install(ctx);
            } else {
                smart_pointer<drag_results> results(new arg::imp_arr::IMP_simple<drag_results>());
                results->push_back(DRAG_RESULT{area, object, r});
                m_callback->on_drop(ctx, results.get());
            }
            signals::fire_view_change(ctx);
            TPtr<undo::I_tape> tape = undo::help::record_off(ctx);
            // The name is a resource number carried in a pointer, so it must not be read as text.
            undo::help::pack_and_pass_rsrc(ctx, reinterpret_cast<const WCHAR*>(undo_name_move), TPtr<cmd::I_command>(),
                                           tape);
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
    DPoint pointer() const
    {
        TPtr<input::I_input> in = m_site ? m_site->input() : TPtr<input::I_input>();
        return in ? in->pointer_position() : DPoint{};
    }
    void follow(const ctx::c_ctx& ctx)
    {
        if (!m_mirage)
            return;
        const DPoint c = pointer();
        m_mirage->set_center(ctx, c.x + m_point.x, c.y + m_point.y);
    }

    smart_pointer<DRAG_CALLBACK> m_callback;
    TPtr<I_anchor> m_mirage;
    TPtr<I_site> m_site;
    DPoint m_point{};
    input::DEvent m_release = input::event_none;
    bool m_capture_released = false;
};

} // namespace

result32 switch_to_drag(ctx::c_ctx ctx, smart_pointer<DRAG_CALLBACK> callback)
{
    TPtr<I_site> site = site_of(ctx);
    if (!site)
        return failed;
    return site->set_tool(ctx, create_entity<I_tool, TOOL_drag>(ctx, callback));
}

} // namespace qvo::tools
