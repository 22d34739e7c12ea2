#include "libs/qvo/layout/Gadgets.h"

#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/layout/GadgetBase.h"
#include "libs/qvo/signals/Signals.h"

namespace qvo::gadgets {

namespace {

// The copied pose serves the anchor calls, while drawing is left to the object itself, so the two
// can differ once the object moves.
class IMP_hint : public O_entity_root, public I_draw, public IMP_anchor, public implementations::BASE_layer_item {
public:
    result32 final_construct(ctx::c_ctx c, TPtr<I_tracker> tracker)
    {
        // Without a tracker or an object the construction still succeeds: the pose keeps its
        // defaults and draw does nothing.
        TPtr<I_trackable> object = tracker ? tracker->trackable(c) : TPtr<I_trackable>();
        if (TPtr<I_anchor> a = query<I_anchor>(object)) {
            m_rect = a->get_rect(c);
            m_angle = a->get_angle(c);
        }
        m_wraith = query<I_wraith>(object);
        return ok;
    }

    // Draws the object itself, at its current pose, in the hot style.
    result32 draw(ctx::c_ctx c) override
    {
        if (m_wraith)
            m_wraith->draw_hint(c);
        return ok;
    }

private:
    TPtr<I_wraith> m_wraith;
};

// The area-mapped anchor that the mirage and the shape gadget share: the pose is kept in
// document coordinates and shown in the area's view coordinates.
class mapped_anchor : public virtual I_anchor {
public:
    // The centre is taken in document coordinates first and mapped as a single point.
    DPoint get_center(ctx::c_ctx c) override
    {
        return mapping(c).apply({(m_rect.x0 + m_rect.x1) / 2, (m_rect.y0 + m_rect.y1) / 2});
    }
    void set_center(ctx::c_ctx c, double x, double y) override
    {
        // Must come before the change, since repaint works out the area from the pose still
        // stored.
        repaint(c);
        const DPoint d = mapping(c).unapply({x, y});
        // The rectangle is shifted by the difference of the centres, which keeps its size: (0, 0,
        // 4, 2) with d at (5, 5) gives dx 3 and dy 4, so (3, 4, 7, 6).
        const double dx = d.x - (m_rect.x0 + m_rect.x1) / 2, dy = d.y - (m_rect.y0 + m_rect.y1) / 2;
        m_rect = {m_rect.x0 + dx, m_rect.y0 + dy, m_rect.x1 + dx, m_rect.y1 + dy};
    }
    DRect get_rect(ctx::c_ctx c) override { return mapping(c).apply_to_rect(m_rect); }
    void set_rect(ctx::c_ctx c, double x0, double y0, double x1, double y1) override
    {
        // As in set_center, the old place is reported before m_rect is overwritten.
        repaint(c);
        m_rect = mapping(c).unapply_to_rect({x0, y0, x1, y1});
    }
    float get_angle(ctx::c_ctx) override { return m_angle; }
    // The angle is stored and answered as given; the area's transform is not applied to it.
    void set_angle(ctx::c_ctx c, float a) override
    {
        repaint(c);
        m_angle = a;
    }
    // The turn is taken into account in document coordinates, and the resulting upright box is
    // then mapped to the view.
    DRect get_bounds(ctx::c_ctx c) override { return mapping(c).apply_to_rect(rotated_bounds(m_rect, m_angle)); }

protected:
    // Asked from the area at each use, so a changed view shows without touching the stored pose;
    // without an area a default D_rotation stands in.
    D_rotation mapping(const ctx::c_ctx& c) { return m_area ? m_area->transform(c) : D_rotation(); }
    // The old place, widened a little, is drawn again; the new place is not.
    void repaint(const ctx::c_ctx& c)
    {
        // The margin is 30 view units on each side, whatever the zoom: bounds (100, 100, 200, 150)
        // redraw (70, 70, 230, 180).
        const DRect b = get_bounds(c);
        signals::fire_view_change(c, DRect{b.x0 - 30, b.y0 - 30, b.x1 + 30, b.y1 + 30});
    }

    TPtr<I_layout_area> m_area;
    DRect m_rect{};
    float m_angle = 0;
};

// Keeps its pose in document coordinates and shows it in the area's view coordinates.
class IMP_mirage : public O_entity_root, public I_draw, public mapped_anchor, public implementations::BASE_layer_item {
public:
    // A missing tracker leaves object, wraith and area empty, and the gadget is still made; draw
    // then does nothing.
    result32 final_construct(ctx::c_ctx c, TPtr<I_tracker> tracker)
    {
        TPtr<I_trackable> object = tracker ? tracker->trackable(c) : TPtr<I_trackable>();
        m_wraith = query<I_wraith>(object);
        m_area = tracker ? tracker->layout_area(c) : TPtr<I_layout_area>();
        // The object's own pose, in document coordinates (also for an object without wraith).
        if (TPtr<I_anchor> a = query<I_anchor>(object)) {
            m_rect = a->get_rect(c);
            m_angle = a->get_angle(c);
        }
        return ok;
    }

    result32 draw(ctx::c_ctx c) override
    {
        // Comes before the wraith is drawn, because the pose handed over below is the unmapped
        // document one.
        if (m_area)
            m_area->prepare_gfx(c);
        if (m_wraith)
            m_wraith->draw_wraith_at(c, m_rect, m_angle);
        return ok;
    }

private:
    TPtr<I_wraith> m_wraith;
};

// Shows the object's shape at a pose of its own. Most I_shape calls pass on to the shape the
// object handed out, so changes to attributes, handles or the marker act on that shape and not on
// a private clone made here.
class IMP_shape : public O_entity_root, public mapped_anchor, public I_shape, public implementations::BASE_layer_item {
public:
    result32 final_construct(ctx::c_ctx c, TPtr<I_tracker> tracker)
    {
        TPtr<I_trackable> object = tracker ? tracker->trackable(c) : TPtr<I_trackable>();
        if (TPtr<I_the_object> shell = query<I_the_object>(object))
            if (TPtr<I_shape> s = shell->get_shape(c))
                m_shape = s;
        m_area = tracker ? tracker->layout_area(c) : TPtr<I_layout_area>();
        if (TPtr<I_anchor> a = query<I_anchor>(object)) {
            m_rect = a->get_rect(c);
            m_angle = a->get_angle(c);
        }
        // Waits until the pose has been read, so that the shape gets the object's rectangle and
        // not the default one.
        if (m_shape)
            m_shape->set_bounds(c, m_rect);
        return ok;
    }

    result32 draw(ctx::c_ctx c) override
    {
        if (m_area)
            m_area->prepare_gfx(c);
        if (m_shape) {
            D_draw_frame frame;
            frame.open(c, m_rect, m_rect, m_angle);
            // The same value as style_normal in FixedGadget.h. The shape's bounds were given at
            // construction; here the frame applies the stored rectangle and angle.
            m_shape->draw_mode(c, 0xB0002);
        }
        return ok;
    }
    result32 render(ctx::c_ctx) override { return ok; }
    // Never hit.
    bool is_hit(ctx::c_ctx, const DPoint&) override { return false; }
    c_variant hit_object(ctx::c_ctx, const DPoint&) override { return {}; }
    // In document coordinates, unlike get_bounds, which maps the same box to the view.
    DRect get_aabounds(ctx::c_ctx) override { return rotated_bounds(m_rect, m_angle); }
    TPtr<I_shape> clone(ctx::c_ctx) override { return {}; }
    void draw_mode(ctx::c_ctx, LONG) override {}
    // The pose changes only through the anchor.
    void set_bounds(ctx::c_ctx c, const DRect&) override { repaint(c); }
    // Without a shape this and the following getters answer a neutral value: 0, an empty pointer,
    // a zero point or false.
    LONG get_shape_type() override { return m_shape ? m_shape->get_shape_type() : 0; }
    void set_shape_type(LONG t) override
    {
        if (m_shape)
            m_shape->set_shape_type(t);
    }
    smart_pointer<I_attributes_wrapper> get_attributes() override
    {
        return m_shape ? m_shape->get_attributes() : smart_pointer<I_attributes_wrapper>();
    }
    void set_attributes(smart_pointer<I_attributes_wrapper> a) override
    {
        if (m_shape)
            m_shape->set_attributes(a);
    }
    smart_pointer<I_attributes_wrapper> get_extra_attributes() override
    {
        return m_shape ? m_shape->get_extra_attributes() : smart_pointer<I_attributes_wrapper>();
    }
    void set_extra_attributes(smart_pointer<I_attributes_wrapper> a) override
    {
        if (m_shape)
            m_shape->set_extra_attributes(a);
    }
    LONG get_handle_count() override { return m_shape ? m_shape->get_handle_count() : 0; }
    DPoint get_handle_position(LONG i) override { return m_shape ? m_shape->get_handle_position(i) : DPoint{}; }
    void set_handle_position(LONG i, const DPoint& p) override
    {
        // The call brings no context, so the local one is used; the redraw covers the gadget's
        // bounds, not just the handle.
        repaint(ctx::c_ctx::local());
        if (m_shape)
            m_shape->set_handle_position(i, p);
    }
    LONG get_marker() override { return m_shape ? m_shape->get_marker() : 0; }
    void set_marker(LONG m) override
    {
        if (m_shape)
            m_shape->set_marker(m);
    }
    bool is_curve() override { return m_shape && m_shape->is_curve(); }
    // An absent shape counts as a failure here, though draw answers ok without one.
    result32 status(ctx::c_ctx c) override { return m_shape ? m_shape->status(c) : failed; }
    bool bool_attribute(ctx::c_ctx c, LONG id, bool fallback) override
    {
        // The caller's fallback also covers the case without a shape.
        return m_shape ? m_shape->bool_attribute(c, id, fallback) : fallback;
    }

private:
    TPtr<I_shape> m_shape;
};

// Construction takes no pose; it comes through the anchor setters, which are overridden to keep
// the shape's bounds in step with m_rect.
class IMP_preview : public O_entity_root, public I_draw, public IMP_anchor, public implementations::BASE_layer_item {
public:
    result32 final_construct(ctx::c_ctx, TPtr<I_layout_area> area, TPtr<I_shape> shape)
    {
        m_area = area;
        m_shape = shape;
        return ok;
    }

    result32 draw(ctx::c_ctx c) override
    {
        if (!m_shape)
            return ok;
        // The frame is a local, so its transform stays in place until the shape's draw has
        // returned.
        D_draw_frame frame;
        frame.open(c, m_rect, m_rect, m_angle);
        return m_shape->draw(c);
    }

    void set_center(ctx::c_ctx c, double x, double y) override
    {
        // The base goes first, so that the shape gets the new rectangle. draw does not hand over
        // bounds, so without this step the shape would keep the old ones.
        IMP_anchor::set_center(c, x, y);
        if (m_shape)
            m_shape->set_bounds(c, m_rect);
    }
    void set_rect(ctx::c_ctx c, double x0, double y0, double x1, double y1) override
    {
        // Same order as in set_center: store the rectangle, then pass it on.
        IMP_anchor::set_rect(c, x0, y0, x1, y1);
        if (m_shape)
            m_shape->set_bounds(c, m_rect);
    }

private:
    TPtr<I_layout_area> m_area;
    TPtr<I_shape> m_shape;
};

} // namespace

TPtr<I_entity> shape(ctx::c_ctx c, TPtr<I_tracker> tracker)
{
    return construct_entity<IMP_shape>(c, tracker);
}

TPtr<I_entity> preview(ctx::c_ctx c, TPtr<I_layout_area> area, TPtr<I_shape, TRACKRC, I_render> shape)
{
    // The pointer is rewrapped because final_construct takes the shape with the default counting
    // policy.
    return construct_entity<IMP_preview>(c, area, TPtr<I_shape>(shape.get()));
}

TPtr<I_entity> hint(ctx::c_ctx c, TPtr<I_tracker> tracker)
{
    return construct_entity<IMP_hint>(c, tracker);
}

TPtr<I_entity> mirage(ctx::c_ctx c, TPtr<I_tracker> tracker)
{
    return construct_entity<IMP_mirage>(c, tracker);
}

} // namespace qvo::gadgets
