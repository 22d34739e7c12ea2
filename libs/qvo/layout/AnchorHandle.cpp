#include "libs/qvo/layout/AnchorHandle.h"

#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/core/ClassDesc.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/ctx/Context.h"
#include "libs/qvo/layout/FixedGadget.h"
#include "libs/qvo/signals/Signals.h"
#include "libs/qvo/tools/FreeTool.h"
#include "libs/qvo/tools/HoldTrackTool.h"
#include "libs/qvo/tools/ToolSupport.h"

#include <cmath>

namespace qvo {

namespace {

// These two ids pick the casts that cast_impl hands to the visual.
constexpr LONG iid_draw = 0x1000d;
constexpr LONG iid_layer_item = 0x1001a;
constexpr LONG cmd_straighten = 0xA0016;

// The handle scale: the double under key 85, 0 when absent.
double handle_scale(const ctx::c_ctx& c)
{
    return c.get<double>(ctx::keys::view_scale, 0.0);
}

// Handles refer back to their tracker without owning it, and a drag's state lives here from
// activate to deactivate.
class impl_Anchor_Tracking : public O_entity_root,
                             public I_track_handle,
                             public I_actions,
                             public I_hit_test,
                             public tools::I_tool {
public:
    result32 final_construct(ctx::c_ctx c, LONG kind, TPtr<I_tracker> tracker, LONG flags, TPtr<I_actions> actions)
    {
        if (!tracker || kind < handle_top_left || kind > handle_rotation)
            return failed;
        m_kind = kind;
        // The cast gives null when the tracker is no handle site. The handle is still created
        // then, so each use of m_site has to test it.
        m_site = TPtr<I_track_handle_site, NORC>(dynamic_cast<I_track_handle_site*>(tracker.get()));
        m_owner_actions = actions;
        // Bit 0 of flags locks the handle: 1 and 3 lock it, 2 does not.
        m_locked = (flags & 1) != 0;
        // Edge handles get one shape and corners and rotation another, the same grouping that
        // handle_half_size uses for the size.
        const LONG shape = kind >= handle_top && kind <= handle_right ? 1 : 3;
        m_visual = gadgets::fixed_no_load(c, shape, gadgets::style_handle, outer_entity());
        if (TPtr<I_actions> va = query<I_actions>(m_visual))
            m_visual_actions = TPtr<I_actions, NORC>(va.get());
        return ok;
    }

    ~impl_Anchor_Tracking() override
    {
        m_visual_actions.reset();
        m_visual.reset();
        m_site.reset();
        m_owner_actions.reset();
        m_figure.reset();
    }

    // The handle is drawn and kept in a layer through its visual.
    result32 cast_impl(ISmartPtr& q) override
    {
        const LONG id = q.interface_id();
        // Whoever asks this handle for drawing or for a layer item gets the visual's interface, so
        // set_layer and draw reach the visual and not this object. Without a visual the normal
        // cast decides.
        if ((id == iid_draw || id == iid_layer_item) && m_visual)
            return m_visual->cast(q);
        return O_entity_root::cast_impl(q);
    }

    // I_track_handle
    TPtr<I_tracker> tracker(ctx::c_ctx) override { return TPtr<I_tracker>(m_site.get()); }
    result32 update(ctx::c_ctx c) override
    {
        do_action(c, action_update_position);
        return ok;
    }
    result32 release_handle(ctx::c_ctx) override { return ok; }

    // I_actions
    result32 do_action(ctx::c_ctx c, LONG action) override
    {
        // Enter, leave and position updates do their work but still answer action_unrecognised;
        // only the press and begin-track cases set action_done.
        result32 r = action_unrecognised;
        switch (action) {
        case action_enter:
            tools::apply_tool_cursor(c, tools::cursor_cross);
            if (m_site)
                m_site->show_hint(c);
            break;
        case action_leave:
            if (m_site)
                m_site->hide_hint(c);
            break;
        case action_lbdown:
            // A press on a locked handle starts no drag yet is still answered as done.
            if (!m_locked)
                tools::switch_to_hold_track(c, outer_entity());
            r = action_done;
            break;
        case action_begin_track:
            // The handle installs itself as the tool, which leads to activate. Without a tool site
            // nothing starts, though the answer is the same.
            if (TPtr<tools::I_site> site = ctx::get_tool_site(c))
                site->set_tool(c, TPtr<tools::I_tool>(static_cast<tools::I_tool*>(this)));
            r = action_done;
            break;
        case action_update_position:
            place(c);
            break;
        default: break;
        }
        // No case above deals with a double click, so it arrives here unrecognised. The rotation
        // handle fires the straighten command; the others pass the action to the owner's actions,
        // if there are any.
        if (action == action_dblclk && r != action_done) {
            if (m_kind == handle_rotation) {
                cmd::fire(c, cmd::kind_execute, cmd_straighten, nullptr);
                return action_done;
            }
            if (m_owner_actions)
                return m_owner_actions->do_action(c, action_dblclk);
        }
        return r;
    }

    // I_hit_test: the point arrives in the object's document coordinates.
    bool is_hit(ctx::c_ctx, const DPoint& p) override
    {
        // The radius does not follow the handle scale. An offset of 5, 7 is about 8.6 away and
        // hits, one of 6, 7 is about 9.2 and misses; exactly 9 misses too.
        return std::hypot(p.x - m_centre.x, p.y - m_centre.y) < 9;
    }
    c_variant hit_object(ctx::c_ctx c, const DPoint& p) override
    {
        return is_hit(c, p) ? c_variant::of_entity(outer_entity()) : c_variant();
    }
    // This box is smaller than the circle is_hit accepts, so it must not be used to rule out a
    // hit.
    DRect get_aabounds(ctx::c_ctx) override { return {m_centre.x - 3, m_centre.y - 3, m_centre.x + 3, m_centre.y + 3}; }

    // I_tool: the drag.
    result32 activate(ctx::c_ctx c, TPtr<tools::I_site> site) override
    {
        result32 r = ok;
        tools::apply_tool_cursor(c, tools::cursor_move);
        if (site) {
            // Old bindings go first, so events bound by the previous tool do not reach it during
            // the drag.
            site->clear_bindings(c);
            site->capture(c, 7);
            site->bind(c, input::mouse_move, tools::make_handler(c, this, &impl_Anchor_Tracking::on_move));
            site->bind(c, input::key_ESC, tools::make_handler(c, this, &impl_Anchor_Tracking::on_esc));
            // The button that began the drag decides which release ends it; the other button
            // events are muted so that they cannot disturb it.
            const LONG button = c.get<LONG>(ctx::keys::pressed_button, 0);
            if (button == 1) {
                site->bind(c, input::mouse_lbup, tools::make_handler(c, this, &impl_Anchor_Tracking::on_release));
                site->mute(c, input::mouse_lbdown);
                site->mute(c, input::mouse_rbdown);
                site->mute(c, input::mouse_rbup);
            } else if (button == 2) {
                site->mute(c, input::mouse_lbup);
                site->mute(c, input::mouse_lbdown);
                site->mute(c, input::mouse_rbdown);
                site->bind(c, input::mouse_rbup, tools::make_handler(c, this, &impl_Anchor_Tracking::on_release));
            } else {
                r = failed; // only Esc ends this drag
            }
        }
        // The drag works on this figure and leaves the object alone, which is why Esc needs no
        // undo.
        m_figure = m_site ? query<I_anchor>(m_site->create_mirage(c)) : TPtr<I_anchor>();
        signals::fire_view(c, signals::code_tracking_started);
        // The back layer shows the figure during the drag. An empty figure is turned down by
        // add_item, and the drag goes on without one.
        if (TPtr<I_layers_manager> mgr = ctx::get_layers_manager(c))
            if (TPtr<I_layer> layer = mgr->get_back_layer(c))
                layer->add_item(c, query<I_layer_item>(m_figure));
        if (m_figure) {
            // Every move is computed from this starting pose, not from the last one, so it has to
            // be read before the first move changes the figure.
            m_start = m_figure->get_rect(c);
            m_start_angle = m_figure->get_angle(c);
        }
        return r;
    }

    result32 deactivate(ctx::c_ctx c) override
    {
        signals::fire_view(c, signals::code_tracking_ended);
        // The figure must leave its layer before the pointer is dropped, or the layer would hold
        // on to it and go on drawing it.
        if (TPtr<I_layer_item> item = query<I_layer_item>(m_figure))
            item->remove_from_layer(c);
        m_figure.reset();
        if (TPtr<tools::I_site> site = ctx::get_tool_site(c))
            site->release_capture(c);
        // Removes the drag's cursor from the context, so that it does not outlast the drag.
        c.remove(ctx::keys::cursor);
        return ok;
    }

    D_cdesc descriptor(ctx::c_ctx) override { return D_cdesc(u"qvo::tools::track_anchor_handle"); }

private:
    // Follows the object: the handle point turned with it; the visual is centred there.
    void place(const ctx::c_ctx& c)
    {
        TPtr<I_anchor> anchor = m_site ? query<I_anchor>(m_site->trackable(c)) : TPtr<I_anchor>();
        // Without an object or a layout area the handle keeps its last centre, and so its last hit
        // position.
        if (!anchor || !m_site->layout_area(c))
            return;
        // With no scale in the context s is 0: the rotation handle then falls on the top edge,
        // edge visuals have no size and corner visuals are 2 units wide.
        const double s = handle_scale(c);
        // is_hit measures from this centre, so the visual and the hit circle move together.
        m_centre = handle_centre(m_kind, anchor->get_rect(c), anchor->get_angle(c), s);
        if (TPtr<I_anchor> v = query<I_anchor>(m_visual)) {
            const double e = handle_half_size(m_kind, s);
            // Only the centre follows the object's turn; the visual's own rectangle is set without
            // an angle.
            v->set_rect(c, m_centre.x - e, m_centre.y - e, m_centre.x + e, m_centre.y + e);
        }
    }

    // Gives the figure the pose for the pointer at key 35.
    void follow(const ctx::c_ctx& c, const input::DEvent* ev)
    {
        // Reached with an empty figure when the site made none or was missing; the moves are then
        // consumed with no effect.
        if (!m_figure)
            return;
        const DPoint p = ctx::get_point_value(c);
        if (m_kind == handle_rotation) {
            // The press point comes from the context under hold_start and falls back to 0, 0 when
            // it is absent.
            m_figure->set_angle(c, drag_rotate(m_start, m_start_angle, c.get<DPoint>(ctx::keys::hold_start, DPoint{}), p));
            return;
        }
        TPtr<I_base_object> object = m_site ? query<I_base_object>(m_site->trackable(c)) : TPtr<I_base_object>();
        // Flag 120 of the object keeps the proportions on corner drags just as Shift does.
        const bool keep = object && object->get_flag(c, 120, false);
        DRect r{};
        // Without an event no modifiers count. When drag_resize refuses, the figure keeps the last
        // pose that worked, so a drag through zero width does not collapse it.
        if (drag_resize(m_kind, m_start, m_start_angle, p, ev ? static_cast<DWORD>(ev->flags) : 0, keep, r))
            m_figure->set_rect(c, r.x0, r.y0, r.x1, r.y1);
    }

    result32 on_move(ctx::c_ctx c, const input::DEvent* ev)
    {
        follow(c, ev);
        return handled;
    }

    result32 on_release(ctx::c_ctx c, const input::DEvent* ev)
    {
        // The pose is taken once more at the release point, since the pointer may have moved after
        // the last move event.
        follow(c, ev);
        TPtr<I_track_handle_site> site(m_site.get()); // alive while the drag ends
        if (site && m_figure) {
            // The pose is committed before the change is signalled, so listeners read the object's
            // new state.
            site->commit_pose(c, query<I_entity>(m_figure));
            signals::fire_doc_change_objects_pose(c, query<I_entity>(site->trackable(c)));
        }
        // This comes after the commit because leaving the tool runs deactivate, which drops the
        // figure.
        tools::switch_to_free(c);
        signals::fire_view_change(c);
        return handled;
    }

    result32 on_esc(ctx::c_ctx c, const input::DEvent*)
    {
        signals::fire_view_change(c);
        // Nothing is committed on this path, so the object stays in the pose it had before the
        // press.
        tools::switch_to_free(c);
        return handled;
    }

    LONG m_kind = 0;
    // Set by place and read by the hit test; it stays at 0, 0 until the first update.
    DPoint m_centre{};
    DRect m_start{};
    float m_start_angle = 0;
    // Empty except during a drag.
    TPtr<I_anchor> m_figure;
    TPtr<I_actions> m_owner_actions;
    // Not counted, because the site is given the handles; a counted pointer back could keep both
    // alive for good.
    TPtr<I_track_handle_site, NORC> m_site;
    TPtr<I_entity> m_visual;
    TPtr<I_actions, NORC> m_visual_actions;
    bool m_locked = false;
};

result32 make_set(const ctx::c_ctx& c, LONG flags, const TPtr<I_track_handle_site>& site, const TPtr<I_actions>& actions,
                  std::initializer_list<LONG> kinds)
{
    // An empty site gives an empty tracker, and the loop then adds nothing.
    TPtr<I_tracker> tracker(static_cast<I_tracker*>(site.get()));
    for (LONG kind : kinds)
        if (site)
            site->add_track_handle(c, create_Anchor_Track_Handle(c, kind, flags, tracker, actions));
    // The answer is ok even for an empty site or when a handle could not be created or added, so
    // callers cannot learn from it whether handles exist.
    return ok;
}

} // namespace

TPtr<I_track_handle> create_Anchor_Track_Handle(ctx::c_ctx c, LONG kind, LONG flags, TPtr<I_tracker> tracker,
                                                TPtr<I_actions> actions)
{
    // The tracker goes before the flags here, in the order final_construct takes them, not in that
    // of this function's own parameters.
    return create_entity<I_track_handle, impl_Anchor_Tracking>(c, kind, tracker, flags, actions);
}

result32 create_anchor_track_8_handle_set(ctx::c_ctx c, LONG flags, TPtr<I_track_handle_site> site,
                                          TPtr<I_actions> actions)
{
    // Handles are added in the order of this list: the four corners, then the four edges.
    return make_set(c, flags, site, actions, {0, 1, 2, 3, 4, 5, 6, 7});
}

result32 create_anchor_track_8_handle_set_and_rotation(ctx::c_ctx c, LONG flags, TPtr<I_track_handle_site> site,
                                                       TPtr<I_actions> actions)
{
    return make_set(c, flags, site, actions, {0, 1, 2, 3, 4, 5, 6, 7, 8});
}

result32 create_anchor_track_4_handle_set(ctx::c_ctx c, LONG flags, TPtr<I_track_handle_site> site,
                                          TPtr<I_actions> actions)
{
    return make_set(c, flags, site, actions, {0, 1, 2, 3});
}

result32 create_anchor_track_4_handle_set_and_rotation(ctx::c_ctx c, LONG flags, TPtr<I_track_handle_site> site,
                                                       TPtr<I_actions> actions)
{
    // Corners and rotation without edges, so a drag with this set cannot resize one side alone.
    return make_set(c, flags, site, actions, {0, 1, 2, 3, 8});
}

} // namespace qvo
