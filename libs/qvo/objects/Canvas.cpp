/*
 * Implements a drawing object that keeps an ordered list of children and paints them over a body
 * object. Children are placed in coordinates that start at the canvas's top-left corner, so moving
 * the canvas carries them along, and painting opens a frame that maps this space onto m_rect. The
 * group methods change membership and poses; they set the parent link, record the change for undo
 * and mark the cached child bounds stale. For a bulk deletion the canvas is its own memento, with
 * STATE holding the earlier list.
 */
#include "libs/qvo/objects/Canvas.h"

#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/layout/ObjectCollection.h"
#include "libs/qvo/objects/OrderedMap.h"
#include "libs/qvo/objects/UndoOps.h"

#include <cmath>
#include <typeinfo>

namespace qvo {

namespace {

using child_map = T_ordered_map<TPtr<I_base_object>>;

class OBJECT_canvas : public O_entity_root,
                      public T_iterable_class_base<child_map>,
                      public I_canvas_object,
                      public I_node,
                      public I_memento,
                      public I_base_object,
                      public I_trackable,
                      public I_hit_test,
                      public I_actions,
                      public I_render,
                      public I_draw,
                      public I_wraith,
                      public IMP_anchor,
                      public IMP_props,
                      public I_clone {
public:
    // Snapshot of the membership: its own references to the children.
    class STATE final : public I_state {
    public:
        STATE(OBJECT_canvas* owner, const child_map& children) : m_owner(owner) { m_children.assign(children); }
        LONG add_ref() override { return ++m_refs; }
        LONG release() override
        {
            const LONG n = --m_refs;
            if (n == 0)
                delete this;
            return n;
        }
        TPtr<I_entity> owner() override { return TPtr<I_entity>(static_cast<I_entity*>(m_owner)); }
        const char* type_name() override { return typeid(*this).name(); }
        void* data() override { return this; }
        LONG query_extension() override { return 0; }
        const child_map& children() const { return m_children; }

    private:
        OBJECT_canvas* m_owner;
        child_map m_children;
        INT32 m_refs = 0;
    };

    ~OBJECT_canvas() override
    {
        m_object.reset();
        m_parent.reset();
    }

    result32 final_construct(const ctx::c_ctx&, const DRect& rect, const TPtr<I_the_object>& object)
    {
        m_rect = rect;
        m_child_bounds = {};
        if (object.get() != m_object.get())
            m_object = object;
        return ok;
    }

    // ---- holder ----
    object_iterator* iterate() override { return m_children.iterate(); }
    LONG count() override { return m_children.count(); }

    // ---- root group ----
    result32 apply_pose(ctx::c_ctx ctx, TPtr<I_base_object> obj, const D_pose* pose) override
    {
        // Takes direct children alone. The pose goes through the child's own anchor, so a child
        // that is itself a canvas may end up larger than asked, because its set_rect keeps its
        // children inside.
        if (!obj || !pose || !m_children.contains(obj))
            return failed;
        record_anchor scope(ctx);
        scope.capture(ctx, query<I_node>(obj));
        set_anchor_state(ctx, query<I_anchor>(obj), *pose);
        scope.commit(ctx);
        m_bounds_valid = false;
        return ok;
    }
    result32 move_in(ctx::c_ctx ctx, TPtr<I_base_object> obj, const DRect& rect) override
    {
        if (!obj)
            return failed;
        // A newcomer leaves its former group first: remove clears the parent link that insertion
        // then sets, so the other order would leave the object without a parent. obj is a
        // reference of its own and keeps the object alive between the two lists.
        if (!m_children.contains(obj)) {
            TPtr<I_node> node = query<I_node>(obj);
            if (TPtr<I_root_group> old = node ? query<I_root_group>(node->get_parent()) : TPtr<I_root_group>())
                old->remove(ctx, obj);
            insertion(ctx, obj, -1);
        }
        // For a newcomer this record follows the one made by insertion. The undo tape plays newest
        // first, so the placement is taken back before the object is.
        record_anchor scope(ctx);
        scope.capture(ctx, query<I_node>(obj));
        if (TPtr<I_anchor> a = query<I_anchor>(obj))
            a->set_rect(ctx, rect.x0, rect.y0, rect.x1, rect.y1);
        scope.commit(ctx);
        m_bounds_valid = false;
        return ok;
    }
    result32 insert(ctx::c_ctx ctx, TPtr<I_base_object> obj, LONG index) override
    {
        // A child already in the list is refused, not moved to the new index. The former group is
        // not told, so use move_in, or remove the object there first, to carry it between groups.
        if (!obj || m_children.contains(obj))
            return failed;
        return insertion(ctx, obj, index);
    }
    result32 remove(ctx::c_ctx ctx, TPtr<I_base_object> obj) override
    {
        if (!obj || !m_children.contains(obj))
            return failed;
        // Captured while obj is still listed and linked, because its place and parent are lost in
        // the lines that follow.
        record_del scope(ctx);
        scope.capture(ctx, query<I_node>(obj));
        m_children.erase(obj);
        obj->set_parent(TPtr<I_node>());
        scope.commit();
        m_bounds_valid = false;
        return ok;
    }
    LONG index_of(ctx::c_ctx, TPtr<I_base_object> obj) override
    {
        return obj && m_children.contains(obj) ? m_children.index_of(obj) : -1;
    }
    TPtr<I_group> group_objects(ctx::c_ctx, TPtr<I_objects>) override { return {}; }
    result32 reserved_op_1(ctx::c_ctx, TPtr<I_objects>) override { return not_implemented; }
    result32 reserved_op_2(ctx::c_ctx, TPtr<I_objects>) override { return not_implemented; }
    result32 reserved_op_3(ctx::c_ctx, TPtr<I_objects>) override { return not_implemented; }
    result32 reserved_op_4(ctx::c_ctx, TPtr<I_objects>) override { return not_implemented; }
    result32 delete_objects(ctx::c_ctx ctx, TPtr<I_objects> objects) override
    {
        // One snapshot of the list covers the whole deletion; its references keep the deleted
        // children available to undo, so it must come before the loop. Objects that are not
        // children are skipped, and so is the second mention of one, as it has already been
        // erased. With no objects the answer is still ok.
        record_by_state scope(ctx);
        scope.capture(ctx, TPtr<I_memento>(this));
        for (LONG i = 0; objects && i < objects->count(); ++i) {
            TPtr<I_base_object> obj = objects->at(ctx, static_cast<UINT32>(i));
            if (obj && m_children.contains(obj)) {
                m_children.erase(obj);
                obj->set_parent(TPtr<I_node>());
            }
        }
        scope.commit(ctx);
        m_bounds_valid = false;
        return ok;
    }
    result32 stack_op_1(ctx::c_ctx, TPtr<I_objects>) override { return not_implemented; }
    result32 stack_op_2(ctx::c_ctx, TPtr<I_objects>) override { return not_implemented; }
    result32 stack_op_3(ctx::c_ctx, TPtr<I_objects>) override { return not_implemented; }
    result32 stack_op_4(ctx::c_ctx, TPtr<I_objects>) override { return not_implemented; }
    result32 place_in(ctx::c_ctx ctx, TPtr<I_base_object> obj, const DRect& rect) override
    {
        return move_in(ctx, obj, rect);
    }
    DRect placement_rect(ctx::c_ctx ctx, TPtr<I_base_object> obj, const DRect* rect) override
    {
        if (rect)
            return *rect;
        TPtr<I_anchor> a = query<I_anchor>(obj);
        return a ? a->get_rect(ctx) : DRect{};
    }
    TPtr<I_base_object> get_object(ctx::c_ctx) override { return query<I_base_object>(m_object); }
    virtual c_variant reserved_value() { return c_variant(); }

    // ---- node and memento ----
    TPtr<I_node> get_parent() override { return TPtr<I_node>(m_parent.get()); }
    smart_pointer<I_state> save_state(ctx::c_ctx) override
    {
        return smart_pointer<I_state>(new STATE(this, m_children));
    }
    result32 restore_state(ctx::c_ctx, smart_pointer<I_state> state) override
    {
        if (!state)
            return failed;
        // The cast below starts from an untyped pointer and rests on this check: a state owned by
        // this canvas is a STATE made in save_state.
        TPtr<I_entity> owner = state->owner();
        if (!owner || owner->identity() != identity())
            return failed;
        auto* s = static_cast<STATE*>(state->data());
        m_children.assign(s->children());
        // delete_objects clears the parent of what it removes, so restoring the list is not
        // enough; returning children need their link again.
        TPtr<I_node> self(static_cast<I_node*>(this));
        for (const TPtr<I_base_object>& c : m_children.items())
            c->set_parent(self);
        m_bounds_valid = false;
        return ok;
    }

    // ---- base object ----
    D_rotation get_transform() override
    {
        // Turns about the centre of m_rect, for example (200, 150) for {100, 100, 300, 200}. The
        // parent's transform is composed in afterwards, which recurses through nested canvases
        // until a parent is missing or no base object.
        const D_rotation own =
            D_rotation::about({(m_rect.x0 + m_rect.x1) / 2, (m_rect.y0 + m_rect.y1) / 2}, m_angle);
        TPtr<I_base_object> parent = query<I_base_object>(get_parent());
        return parent ? D_rotation::compose(parent->get_transform(), own) : own;
    }
    result32 set_parent(TPtr<I_node> parent) override
    {
        m_parent.reset();
        if (parent)
            parent->cast(m_parent);
        return ok;
    }
    LONG get_z_order(ctx::c_ctx ctx) override
    {
        TPtr<I_root_group> rg = query<I_root_group>(get_parent());
        return rg ? rg->index_of(ctx, TPtr<I_base_object>(static_cast<I_base_object*>(this))) : 0;
    }
    smart_pointer<I_attributes_wrapper> get_attributes() override { return {}; }
    void set_attributes(smart_pointer<I_attributes_wrapper>) override {}
    smart_pointer<I_attributes_wrapper> get_extra_attributes() override { return {}; }
    void set_extra_attributes(smart_pointer<I_attributes_wrapper>) override {}
    TPtr<I_shape> get_shape(ctx::c_ctx ctx) override { return m_object ? m_object->get_shape(ctx) : TPtr<I_shape>(); }
    LONG query_extension(ctx::c_ctx ctx) override { return m_object ? m_object->query_extension(ctx) : 0; }
    result32 run_extension(ctx::c_ctx ctx, LONG id) override
    {
        return m_object ? m_object->run_extension(ctx, id) : not_implemented;
    }
    bool contains_auto_shape(ctx::c_ctx) override { return false; }
    void set_shape_type(ctx::c_ctx, LONG) override {}
    LONG get_shape_type(ctx::c_ctx) override { return shape_type_none; }
    bool is_auto_shape(ctx::c_ctx) override { return false; }
    result32 get_shape_status(ctx::c_ctx) override { return nothing_done; }
    bool get_flag(ctx::c_ctx, LONG, bool fallback) override { return fallback; }
    LONG get_kind(ctx::c_ctx) override { return kind_canvas; }

    // FIXME: build the tracker with the layout layer's tracker factory and the canvas
    // content handle once they exist; until then the canvas offers no tracker.
    TPtr<I_tracker> create_tracker(ctx::c_ctx, TPtr<I_layout_area>) override { return {}; }

    // ---- hit test and actions ----
    bool is_hit(ctx::c_ctx, const DPoint& p) override { return point_in_rect(m_rect, p); }
    c_variant hit_object(ctx::c_ctx ctx, const DPoint& p) override
    {
        return is_hit(ctx, p) ? c_variant::of_entity(outer_entity()) : c_variant();
    }
    DRect get_aabounds(ctx::c_ctx ctx) override { return get_bounds(ctx); }
    result32 do_action(ctx::c_ctx, LONG) override { return action_unrecognised; }

    // ---- painting ----
    result32 render(ctx::c_ctx ctx) override
    {
        // The value under signal_arg decides whether anything is painted: when it is empty or
        // failed, body and children are both left out and the answer is still ok.
        c_variant marker = ctx.get_raw(ctx::keys::signal_arg);
        if (marker.is_empty() || marker.status().is_failure())
            return ok;
        D_draw_frame frame;
        open_frame(frame, ctx, m_rect, m_angle);
        if (TPtr<I_render> r = query<I_render>(m_object))
            r->render(ctx);
        // Children follow the body in list order, so a later child covers an earlier one. This is
        // why the list index can serve as z-order.
        for (const TPtr<I_base_object>& c : children())
            if (TPtr<I_render> r = query<I_render>(c))
                r->render(ctx);
        return ok;
    }
    result32 draw(ctx::c_ctx ctx) override
    {
        D_draw_frame frame;
        open_frame(frame, ctx, m_rect, m_angle);
        if (TPtr<I_draw> d = query<I_draw>(m_object))
            d->draw(ctx);
        return ok;
    }
    void draw_wraith(ctx::c_ctx ctx) override
    {
        D_draw_frame frame;
        open_frame(frame, ctx, m_rect, m_angle);
        for (const TPtr<I_base_object>& c : children())
            if (TPtr<I_wraith> w = query<I_wraith>(c))
                w->draw_wraith(ctx);
    }
    void draw_wraith_at(ctx::c_ctx ctx, const DRect& rect, float angle) override
    {
        D_draw_frame frame;
        // rect gives just the position, and the size stays the canvas's own: for a canvas of 200
        // by 100, {50, 60, 500, 500} becomes {50, 60, 250, 160}.
        const DRect at{rect.x0, rect.y0, rect.x0 + (m_rect.x1 - m_rect.x0), rect.y0 + (m_rect.y1 - m_rect.y0)};
        open_frame(frame, ctx, at, angle);
        if (TPtr<I_draw> d = query<I_draw>(m_object))
            d->draw(ctx);
    }
    void draw_wraith_like(ctx::c_ctx ctx, TPtr<I_anchor> like) override
    {
        if (like)
            draw_wraith_at(ctx, like->get_rect(ctx), like->get_angle(ctx));
    }
    void draw_hint(ctx::c_ctx ctx) override
    {
        D_draw_frame frame;
        open_frame(frame, ctx, m_rect, m_angle);
        if (TPtr<I_wraith> w = query<I_wraith>(m_object))
            w->draw_hint(ctx);
        for (const TPtr<I_base_object>& c : children())
            if (TPtr<I_wraith> w = query<I_wraith>(c))
                w->draw_hint(ctx);
    }

    // ---- anchor: a canvas is resized around its children and never turned ----
    void set_rect(ctx::c_ctx ctx, double x0, double y0, double x1, double y1) override
    {
        // The old rectangle is kept because child coordinates are relative to its corner. Take o =
        // {100, 100, 300, 200}, a child at {20, 10, 60, 40} and a request for {150, 100, 300,
        // 200}. The child covers {120, 110, 160, 140} outside, so n.x0 goes back to 120. dx is
        // then -20 and the child moves to {0, 10, 40, 40}, which still begins at 120 outside. The
        // result can be larger than the request, so read the rectangle back if it matters.
        const DRect o = m_rect;
        DRect n{x0, y0, x1, y1};
        const double dw = (n.x1 - n.x0) - (o.x1 - o.x0);
        const double dh = (n.y1 - n.y0) - (o.y1 - o.y0);
        // A size change of at most 1 counts as a move: width and height both off by 0.6 give about
        // 0.85. The children then keep their local coordinates and travel with the canvas.
        if (std::sqrt(dw * dw + dh * dh) > 1.0 && m_children.count() > 0) {
            DRect b = child_bounds(ctx);
            b = {b.x0 + o.x0, b.y0 + o.y0, b.x1 + o.x0, b.y1 + o.y0};
            if (b.x0 < n.x0)
                n.x0 = b.x0;
            if (b.y0 < n.y0)
                n.y0 = b.y0;
            if (b.x1 > n.x1)
                n.x1 = b.x1;
            if (b.y1 > n.y1)
                n.y1 = b.y1;
            // Makes up for the shift of the corner, so the children hold their place in the
            // surrounding drawing.
            const double dx = o.x0 - n.x0, dy = o.y0 - n.y0;
            for (const TPtr<I_base_object>& c : children())
                if (TPtr<I_anchor> a = query<I_anchor>(c)) {
                    const DPoint centre = a->get_center(ctx);
                    a->set_center(ctx, centre.x + dx, centre.y + dy);
                }
            m_bounds_valid = false;
        }
        m_rect = n;
        // The body lives in the same local space, so its rectangle begins at 0, 0 whatever the
        // position of the canvas.
        if (TPtr<I_anchor> a = query<I_anchor>(m_object))
            a->set_rect(ctx, 0, 0, n.x1 - n.x0, n.y1 - n.y0);
    }
    void set_angle(ctx::c_ctx, float) override {}

    // ---- clone ----
    TPtr<I_entity> clone_for(ctx::c_ctx, LONG) override { return {}; }
    TPtr<I_entity> clone(ctx::c_ctx) override { return {}; }

private:
    // Returns a copy with its own references, so a loop that calls into the children is not upset
    // when the list changes meanwhile.
    std::vector<TPtr<I_base_object>> children() const { return m_children.items(); }

    static void open_frame(D_draw_frame& frame, const ctx::c_ctx& ctx, const DRect& at, float angle)
    {
        const double w = at.x1 - at.x0, h = at.y1 - at.y0;
        frame.open(ctx, {at.x0, at.y0, at.x0 + w, at.y0 + h}, {0, 0, w, h}, angle);
    }

    result32 insertion(const ctx::c_ctx& ctx, const TPtr<I_base_object>& obj, LONG index)
    {
        // -1 puts the object last in the list, which means on top. Parent and place are set before
        // the capture, so the record sees the object where it was added.
        if (index == -1)
            m_children.append(obj);
        else
            m_children.insert_at(obj, index);
        obj->set_parent(TPtr<I_node>(static_cast<I_node*>(this)));
        record_add scope(ctx);
        scope.capture(ctx, query<I_node>(obj));
        scope.commit();
        m_bounds_valid = false;
        return ok;
    }

    DRect child_bounds(const ctx::c_ctx& ctx)
    {
        if (m_children.count() == 0)
            return {};
        if (m_bounds_valid)
            return m_child_bounds;
        // The first anchored child seeds the union, since starting from the zero rectangle would
        // pull it to the origin: {20, 10, 60, 40} and {50, 30, 90, 80} give {20, 10, 90, 80}, not
        // {0, 0, 90, 80}.
        bool first = true;
        DRect u{};
        for (const TPtr<I_base_object>& c : children()) {
            TPtr<I_anchor> a = query<I_anchor>(c);
            if (!a)
                continue;
            const DRect r = a->get_rect(ctx);
            if (first) {
                u = r;
                first = false;
            } else {
                u = {std::fmin(u.x0, r.x0), std::fmin(u.y0, r.y0), std::fmax(u.x1, r.x1), std::fmax(u.y1, r.y1)};
            }
        }
        m_child_bounds = u;
        m_bounds_valid = true;
        return u;
    }

    TPtr<I_node, NORC> m_parent;
    TPtr<I_the_object> m_object;
    // True at first because an empty canvas has the zero rectangle as its bounds. A new method
    // that changes the membership or moves a child must clear it, or set_rect fits the canvas
    // around outdated bounds.
    bool m_bounds_valid = true;
    DRect m_child_bounds{};
};

} // namespace

TPtr<I_root_group> create_canvas_object(ctx::c_ctx ctx, const DRect& rect, TPtr<I_the_object> object)
{
    return create_entity<I_root_group, OBJECT_canvas>(ctx, rect, object);
}

} // namespace qvo
