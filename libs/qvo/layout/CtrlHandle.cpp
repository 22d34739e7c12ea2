/*
 * Provides the handle for one adjustment value of an object: a small gadget that sits on the
 * control point and starts the control tool when pressed. Construction finds the site and object
 * behind the tracker, sizes the gadget and places it; update repeats the placement. The position
 * found there is stored and also serves the hit test and the bounds, so these follow the last
 * placement, not the object directly. Drawing and layer queries are answered by the gadget.
 */
#include "libs/qvo/layout/CtrlHandle.h"

#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/ctx/Context.h"
#include "libs/qvo/layout/FixedGadget.h"
#include "libs/qvo/tools/CtrlTool.h"
#include "libs/qvo/tools/ToolSupport.h"

#include <cmath>

namespace qvo {

namespace {

// This id and the next are the ones cast_impl hands over to the gadget.
constexpr LONG iid_draw = 0x1000d;
constexpr LONG iid_layer_item = 0x1001a;
constexpr LONG gadget_kind_ctrl = 4;

class HANDLE_ctrl : public O_entity_root, public I_track_handle, public I_actions, public I_hit_test {
public:
    result32 final_construct(ctx::c_ctx c, TPtr<I_tracker> tracker, UINT32 index)
    {
        // A tracker that is not also a site gives null here. The handle is still created, but it
        // has no object and is never placed.
        m_site = TPtr<I_track_handle_site, NORC>(dynamic_cast<I_track_handle_site*>(tracker.get()));
        m_gadget = gadgets::fixed_no_load(c, gadget_kind_ctrl, gadgets::style_control, outer_entity());
        if (m_site)
            if (TPtr<I_the_object> object = query<I_the_object>(m_site->trackable(c)))
                m_object = TPtr<I_the_object, NORC>(object.get());
        // Must be set before place runs, which uses it to ask the object for the right control
        // point.
        m_index = index;
        // A square of 10 pixels whatever the zoom; no scale gives no size.
        const double s = c.get<double>(ctx::keys::view_scale, 0.0);
        // The square is laid around the origin and moved by place afterwards. With a view scale of
        // 2 it runs from -10 to 10, which is 20 drawing units.
        if (TPtr<I_anchor> a = gadget_anchor())
            a->set_rect(c, -5 * s, -5 * s, 5 * s, 5 * s);
        place(c);
        return ok;
    }

    ~HANDLE_ctrl() override
    {
        m_gadget.reset();
        m_object.reset();
        m_site.reset();
    }

    // The handle is drawn and kept in a layer through its gadget.
    result32 cast_impl(ISmartPtr& q) override
    {
        const LONG id = q.interface_id();
        // Without a gadget these two ids take the ordinary route as well.
        if ((id == iid_draw || id == iid_layer_item) && m_gadget)
            return m_gadget->cast(q);
        return O_entity_root::cast_impl(q);
    }

    // I_track_handle
    TPtr<I_tracker> tracker(ctx::c_ctx) override { return TPtr<I_tracker>(m_site.get()); }
    result32 update(ctx::c_ctx c) override
    {
        place(c);
        return ok;
    }
    result32 release_handle(ctx::c_ctx) override { return ok; }

    // I_actions
    result32 do_action(ctx::c_ctx c, LONG action) override
    {
        switch (action) {
        case action_enter:
            tools::apply_tool_cursor(c, tools::cursor_cross);
            if (m_site)
                m_site->show_hint(c);
            // The cursor and hint are already changed, yet the action is reported as unrecognised;
            // the press is the one action this handle reports as done.
            return action_unrecognised;
        case action_leave:
            if (m_site)
                m_site->hide_hint(c);
            return action_unrecognised;
        case action_lbdown:
            // The tool gets the site as its entity and the index, which together identify the
            // adjustment value to change.
            tools::switch_to_ctrl(c, TPtr<I_entity>(m_site.get()), m_index);
            return action_done;
        default: return action_unrecognised;
        }
    }

    // I_hit_test: the point arrives in drawing coordinates.
    bool is_hit(ctx::c_ctx, const DPoint& p) override
    {
        // The radius is in drawing units and the limit itself is outside: an offset of (6, 6),
        // about 8.5 away, hits, while (7, 6), about 9.2 away, misses.
        return std::hypot(p.x - m_position.x, p.y - m_position.y) < 9;
    }
    c_variant hit_object(ctx::c_ctx c, const DPoint& p) override
    {
        return is_hit(c, p) ? c_variant::of_entity(outer_entity()) : c_variant();
    }
    DRect get_aabounds(ctx::c_ctx) override
    {
        return {m_position.x - 3, m_position.y - 3, m_position.x + 3, m_position.y + 3};
    }

private:
    TPtr<I_anchor> gadget_anchor() const
    {
        // The gadget's anchor is reached through its own part, not through this handle.
        return TPtr<I_anchor>(dynamic_cast<I_anchor*>(query<I_draw>(m_gadget).get()));
    }

    // The control point, given in the object's unturned frame, turned with the object.
    void place(const ctx::c_ctx& c)
    {
        TPtr<I_anchor> anchor = m_site ? query<I_anchor>(m_site->trackable(c)) : TPtr<I_anchor>();
        // With no anchor or object the last position stays, which is the origin if no placement
        // has succeeded yet.
        if (!anchor || !m_object)
            return;
        const DRect r = anchor->get_rect(c);
        // The turn is about the centre of the rectangle. For a rectangle from (0, 0) to (100, 40)
        // turned by half a turn, a control point at (10, 20) lands at (90, 20).
        const D_rotation turn = D_rotation::about({(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}, anchor->get_angle(c));
        m_position = turn.apply(m_object->get_handle_position(c, static_cast<LONG>(m_index)));
        // The stored position is already updated at this point, so hit tests work even when the
        // gadget has no anchor to move.
        if (TPtr<I_anchor> a = gadget_anchor())
            a->set_center(c, m_position.x, m_position.y);
    }

    TPtr<I_track_handle_site, NORC> m_site;
    // Looked up once during construction, whereas the anchor is asked of the site at each
    // placement.
    TPtr<I_the_object, NORC> m_object;
    UINT32 m_index = 0;
    TPtr<I_entity> m_gadget;
    DPoint m_position{};
};

} // namespace

TPtr<I_track_handle> create_ctrl_handle(ctx::c_ctx c, TPtr<I_tracker> tracker, UINT32 index)
{
    return create_entity<I_track_handle, HANDLE_ctrl>(c, tracker, index);
}

} // namespace qvo
