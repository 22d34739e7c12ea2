/*
 * Combines one shape, which holds type, attributes and handles, with an ordered set of decorators
 * that can take hits, actions and painting. Calls about the shape are forwarded to it; without a
 * shape the queries return fallbacks and the forwarding setters do nothing. Hits, actions and name
 * lookups go through the decorators from the front of the set and stop at the first that answers.
 * A move or turn updates the anchor base first and then passes the rectangle to the shape. The
 * object's kind isn't stored unless overridden, but worked out from the shape and decorators on
 * request.
 */
#include "libs/qvo/objects/TheObject.h"

#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/objects/OrderedMap.h"
#include "libs/qvo/objects/ShapeTypeUndo.h"

#include <vector>

namespace qvo {

namespace {

class IMP_the_object : public O_entity_root,
                       public I_node,
                       public I_trackable,
                       public I_the_object,
                       public I_hit_test,
                       public I_actions,
                       public I_render,
                       public I_draw,
                       public I_wraith,
                       public IMP_anchor,
                       public IMP_props,
                       public I_clone,
                       public UOP_shape_type::Client,
                       public T_iterable_class_base<T_ordered_map<TPtr<I_decorator>>> {
public:
    ~IMP_the_object() override = default;

    result32 final_construct(const ctx::c_ctx&) { return ok; }

    // Deep copy of source; fails when a decorator cannot be copied.
    result32 final_construct(const ctx::c_ctx& ctx, IMP_the_object* source)
    {
        m_rect = source->m_rect;
        m_angle = source->m_angle;
        m_props = source->m_props;
        if (source->m_shape)
            m_shape = source->m_shape->clone(ctx);
        // The copied decorators attach to this new object, so they don't refer back to the source
        // through this call.
        TPtr<I_the_object> self(this);
        for (const TPtr<I_decorator>& d : source->m_children.items()) {
            TPtr<I_clone> c = query<I_clone>(d);
            TPtr<I_entity> copy = c ? c->clone(ctx) : TPtr<I_entity>();
            if (!copy)
                return failed;
            TPtr<I_decorator> nd = query<I_decorator>(copy);
            if (!nd)
                return failed;
            // Appending keeps the source's order. Going through add_decorator would insert each
            // copy at the front and turn A, B, C into C, B, A. The copy is also already a member
            // when its attach runs, while add_decorator inserts only afterwards.
            m_children.append(nd);
            nd->attach(ctx, self);
        }
        return ok;
    }

    // ---- I_node ----
    TPtr<I_node> get_parent() override { return TPtr<I_node>(m_parent.get()); }

    // ---- I_trackable ----
    TPtr<I_tracker> create_tracker(ctx::c_ctx ctx, TPtr<I_layout_area> area) override;

    // ---- I_base_object ----
    D_rotation get_transform() override
    {
        // Takes the place of this object's own part: the angle is left out here and enters only in
        // get_rotation_transform.
        D_rotation id;
        TPtr<I_base_object> parent = query<I_base_object>(get_parent());
        return parent ? D_rotation::compose(parent->get_transform(), id) : id;
    }
    result32 set_parent(TPtr<I_node> parent) override
    {
        // Cleared first, so that a null parent leaves the object without one.
        m_parent.reset();
        if (parent)
            parent->cast(m_parent);
        return ok;
    }
    LONG get_z_order(ctx::c_ctx ctx) override
    {
        // The position is asked of the parent each time and not kept here, so nothing needs
        // updating when siblings move. Outside a root group the answer is 0.
        TPtr<I_root_group> rg = query<I_root_group>(get_parent());
        return rg ? rg->index_of(ctx, TPtr<I_base_object>(this)) : 0;
    }
    smart_pointer<I_attributes_wrapper> get_attributes() override
    {
        if (!m_shape)
            return {};
        smart_pointer<I_attributes_wrapper> w = m_shape->get_attributes();
        // The caller gets a copy of the wrapper; to change the shape, it passes the edited wrapper
        // to set_attributes.
        return w ? w->copy() : smart_pointer<I_attributes_wrapper>();
    }
    void set_attributes(smart_pointer<I_attributes_wrapper> a) override
    {
        if (m_shape)
            m_shape->set_attributes(a);
    }
    smart_pointer<I_attributes_wrapper> get_extra_attributes() override
    {
        if (!m_shape)
            return {};
        smart_pointer<I_attributes_wrapper> w = m_shape->get_extra_attributes();
        return w ? w->copy() : smart_pointer<I_attributes_wrapper>();
    }
    void set_extra_attributes(smart_pointer<I_attributes_wrapper> a) override
    {
        if (m_shape)
            m_shape->set_extra_attributes(a);
    }
    TPtr<I_shape> get_shape(ctx::c_ctx) override { return m_shape; }
    LONG query_extension(ctx::c_ctx) override { return 0; }
    result32 run_extension(ctx::c_ctx, LONG) override { return not_implemented; }
    bool contains_auto_shape(ctx::c_ctx ctx) override { return is_auto_shape(ctx); }
    void set_shape_type(ctx::c_ctx ctx, LONG type) override
    {
        // The old type has to be read while the shape still has it, so the capture comes before
        // the change and the hand-over after it. Undo and redo use client_set_shape_type instead
        // of this method; otherwise each replay would record another operation.
        UOP_shape_type::record rec(ctx);
        rec.capture_before(ctx, outer_entity());
        if (m_shape)
            m_shape->set_shape_type(type);
        rec.capture_after_and_hand_over(ctx);
    }
    LONG get_shape_type(ctx::c_ctx) override { return m_shape ? m_shape->get_shape_type() : shape_type_none; }
    bool is_auto_shape(ctx::c_ctx ctx) override
    {
        // The nonzero test is needed because computed_kind also gives 2 for a type 0 shape that is
        // not a curve. Type 202 fails even without decorators or a marker, since its kind is 5. A
        // kind override has no effect here.
        return m_shape && m_shape->get_shape_type() != 0 && computed_kind(ctx) == 2;
    }
    result32 get_shape_status(ctx::c_ctx ctx) override { return m_shape ? m_shape->status(ctx) : failed; }
    bool get_flag(ctx::c_ctx ctx, LONG id, bool fallback) override
    {
        return m_shape ? m_shape->bool_attribute(ctx, id, fallback) : fallback;
    }
    // Here -1 means no override; any other value, 0 included, hides the computed kind.
    LONG get_kind(ctx::c_ctx ctx) override { return m_kind_override != -1 ? m_kind_override : computed_kind(ctx); }

    // ---- I_the_object ----
    result32 add_decorator(ctx::c_ctx ctx, TPtr<I_decorator> d) override
    {
        // The duplicate test has to come before attach: insert_at ignores a member by itself, but
        // the decorator would already have been attached a second time.
        if (!d || m_children.contains(d))
            return failed;
        // A decorator joins the set only after its attach succeeded. Index 0 puts the latest one
        // in front, so it is the first to be asked for hits and actions, and also the first
        // decorator painted.
        if (d->attach(ctx, TPtr<I_the_object>(this)).succeeded())
            m_children.insert_at(d, 0);
        return ok;
    }
    result32 remove_decorator(ctx::c_ctx ctx, TPtr<I_decorator> d) override
    {
        if (m_children.count() == 0 || !d || !m_children.contains(d))
            return failed;
        // Detach runs while the decorator is still in the set.
        d->detach(ctx, TPtr<I_the_object>(this));
        m_children.erase(d);
        return ok;
    }
    TPtr<I_shape> get_shape2(ctx::c_ctx ctx) override { return get_shape(ctx); }
    result32 set_shape(ctx::c_ctx, TPtr<I_shape> shape) override
    {
        if (shape.get() != m_shape.get())
            m_shape = shape;
        return ok;
    }
    bool is_shape_hit(ctx::c_ctx ctx, const DPoint& p) override { return m_shape && m_shape->is_hit(ctx, p); }
    LONG get_handle_count(ctx::c_ctx) override { return m_shape ? m_shape->get_handle_count() : 0; }
    DPoint get_handle_position(ctx::c_ctx, LONG i) override
    {
        return m_shape ? m_shape->get_handle_position(i) : DPoint{};
    }
    void set_handle_position(ctx::c_ctx, LONG i, const DPoint& p) override
    {
        if (m_shape)
            m_shape->set_handle_position(i, p);
    }
    LONG get_marker(ctx::c_ctx) override { return m_shape ? m_shape->get_marker() : 0; }
    void set_marker(ctx::c_ctx, LONG marker) override
    {
        if (m_shape)
            m_shape->set_marker(marker);
    }
    D_rotation get_rotation_transform() override
    {
        const D_rotation local = get_local_rotation();
        TPtr<I_base_object> parent = query<I_base_object>(get_parent());
        return parent ? D_rotation::compose(parent->get_transform(), local) : local;
    }
    D_rotation get_local_rotation() override
    {
        // Turns about the centre of the rectangle: for corners (10, 20) and (30, 60) the fixed
        // point is (20, 40).
        return D_rotation::about({(m_rect.x0 + m_rect.x1) / 2, (m_rect.y0 + m_rect.y1) / 2}, m_angle);
    }
    TPtr<I_entity> find_decorator(ctx::c_ctx ctx, const WCHAR* name) override
    {
        if (!name)
            return {};
        for (const TPtr<I_decorator>& d : decorators()) {
            // What is returned is the entity the decorator gives for the name, which need not be
            // the decorator itself.
            TPtr<I_entity> e = d->query_name(ctx, name);
            if (e)
                return e;
        }
        return {};
    }
    LONG get_kind_override() override { return m_kind_override; }
    void set_kind_override(LONG kind) override { m_kind_override = kind; }

    // ---- I_hit_test ----
    bool is_hit(ctx::c_ctx ctx, const DPoint& p) override
    {
        // Only decorators are asked; the shape has its own test in is_shape_hit. An object without
        // decorators is therefore not hit here, whatever its shape covers.
        for (const TPtr<I_decorator>& d : decorators())
            if (TPtr<I_hit_test> h = query<I_hit_test>(d); h && h->is_hit(ctx, p))
                return true;
        return false;
    }
    c_variant hit_object(ctx::c_ctx ctx, const DPoint& p) override
    {
        for (const TPtr<I_decorator>& d : decorators()) {
            TPtr<I_hit_test> h = query<I_hit_test>(d);
            if (!h)
                continue;
            c_variant v = h->hit_object(ctx, p);
            // An empty or failed answer doesn't end the search; the next decorator gets its turn.
            if (!v.is_empty() && v.status().succeeded())
                return v;
        }
        return c_variant();
    }
    DRect get_aabounds(ctx::c_ctx ctx) override { return get_bounds(ctx); }

    // ---- I_actions ----
    result32 do_action(ctx::c_ctx ctx, LONG action) override
    {
        // Any result but action_done, a failure included, moves on to the next decorator. If none
        // did the action, the caller sees action_unrecognised and not the individual results.
        for (const TPtr<I_decorator>& d : decorators())
            if (TPtr<I_actions> a = query<I_actions>(d); a && a->do_action(ctx, action) == action_done)
                return action_done;
        return action_unrecognised;
    }

    // ---- painting ----
    result32 render(ctx::c_ctx ctx) override
    {
        if (has_property(ctx, prop_hidden))
            return ok;
        if (m_shape) {
            // This frame lives only inside the block, so it is gone before the decorators' frame
            // opens and the two never nest. The shape is painted first, the decorators after it.
            D_draw_frame frame;
            frame.open_applied(ctx, m_rect, m_rect, m_angle);
            m_shape->render(ctx);
        }
        D_draw_frame frame;
        frame.open_applied(ctx, m_rect, m_rect, m_angle);
        for (const TPtr<I_decorator>& d : decorators())
            if (TPtr<I_render> r = query<I_render>(d))
                r->render(ctx);
        return ok;
    }
    result32 draw(ctx::c_ctx ctx) override
    {
        if (has_property(ctx, prop_hidden))
            return ok;
        D_draw_frame frame;
        frame.open_applied(ctx, m_rect, m_rect, m_angle);
        // Unlike render, this draws the shape alone and leaves out the decorators.
        if (m_shape)
            static_cast<I_draw*>(m_shape.get())->draw(ctx);
        return ok;
    }
    void draw_wraith(ctx::c_ctx ctx) override { paint_mode(ctx, draw_mode_wraith); }
    void draw_wraith_at(ctx::c_ctx ctx, const DRect& rect, float angle) override
    {
        if (!m_shape)
            return;
        D_draw_frame frame;
        // The target rectangle goes first and the object's own second; the other paint methods
        // pass m_rect for both. The object's rectangle and angle stay as they are, so a preview
        // elsewhere needs no change to the model.
        frame.open_applied(ctx, rect, m_rect, angle);
        m_shape->draw_mode(ctx, draw_mode_wraith);
    }
    void draw_wraith_like(ctx::c_ctx ctx, TPtr<I_anchor> like) override
    {
        if (like)
            draw_wraith_at(ctx, like->get_rect(ctx), like->get_angle(ctx));
    }
    void draw_hint(ctx::c_ctx ctx) override { paint_mode(ctx, draw_mode_hint); }

    // ---- anchor: keep the shape on the rectangle ----
    void set_center(ctx::c_ctx ctx, double x, double y) override
    {
        // The base has to store the new position first, because sync_shape hands the shape
        // whatever m_rect holds.
        IMP_anchor::set_center(ctx, x, y);
        sync_shape(ctx);
    }
    void set_rect(ctx::c_ctx ctx, double x0, double y0, double x1, double y1) override
    {
        IMP_anchor::set_rect(ctx, x0, y0, x1, y1);
        sync_shape(ctx);
        for (const TPtr<I_decorator>& d : decorators()) {
            LONG flags = 0;
            // Flags and rectangle are set up anew for each decorator. If one of them moves the
            // object during its call, the next receives the rectangle as it is then; what a
            // decorator writes to the flags isn't read.
            const DRect r = m_rect;
            d->on_rect_changed(ctx, &flags, &r);
        }
    }
    void set_angle(ctx::c_ctx ctx, float angle) override
    {
        IMP_anchor::set_angle(ctx, angle);
        // The shape receives only the unturned rectangle; the angle is applied by the draw frames
        // when painting.
        sync_shape(ctx);
    }

    // ---- I_clone ----
    TPtr<I_entity> clone_for(ctx::c_ctx, LONG) override { return {}; }
    // Runs the copying final_construct with this object as source. The copy has no parent until
    // set_parent is called on it.
    TPtr<I_entity> clone(ctx::c_ctx ctx) override { return construct_entity<IMP_the_object>(ctx, this); }

    // ---- shape-type client ----
    LONG client_get_shape_type(ctx::c_ctx) override { return m_shape ? m_shape->get_shape_type() : shape_type_none; }
    void client_set_shape_type(ctx::c_ctx, LONG type) override
    {
        if (m_shape)
            m_shape->set_shape_type(type);
    }

    virtual TComPtr<IUnknown> get_com_object() { return {}; }
    virtual void set_com_object(TComPtr<IUnknown>) {}

private:
    // A copy: decorators may change the set while they are called.
    std::vector<TPtr<I_decorator>> decorators() const { return m_children.items(); }

    void sync_shape(const ctx::c_ctx& ctx)
    {
        if (m_shape)
            m_shape->set_bounds(ctx, m_rect);
    }

    void paint_mode(const ctx::c_ctx& ctx, LONG mode)
    {
        if (!m_shape)
            return;
        D_draw_frame frame;
        frame.open_applied(ctx, m_rect, m_rect, m_angle);
        m_shape->draw_mode(ctx, mode);
    }

    // The order of the tests decides the kind when several apply: a shape of type 202 with an
    // "ole" decorator is 7, with only a nonzero marker 6, and with neither 5. The "textart"
    // decorator counts only after all of these.
    LONG computed_kind(const ctx::c_ctx& ctx)
    {
        if (!m_shape)
            return 2;
        const LONG type = m_shape->get_shape_type();
        // Type 0 is settled before the other tests, so decorators and the marker don't influence
        // it.
        if (type == 0)
            return m_shape->is_curve() ? 3 : 2;
        if (find_decorator(ctx, u"ole"))
            return 7;
        if (m_shape->get_marker() != 0)
            return 6;
        if (type == 202)
            return 5;
        if (find_decorator(ctx, u"textart"))
            return 4;
        return 2;
    }

    TPtr<I_shape> m_shape;
    TPtr<I_node, NORC> m_parent;
    INT32 m_kind_override = -1;
};

// FIXME: build the tracker with the layout layer's tracker factory once it exists; until
// then the shell offers no tracker.
TPtr<I_tracker> IMP_the_object::create_tracker(ctx::c_ctx, TPtr<I_layout_area>)
{
    return {};
}

} // namespace

TPtr<I_the_object> create_the_object(ctx::c_ctx ctx)
{
    return create_entity<I_the_object, IMP_the_object>(ctx);
}

} // namespace qvo
