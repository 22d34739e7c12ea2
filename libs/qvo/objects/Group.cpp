#include "libs/qvo/objects/Group.h"

#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/layout/AnchorHandle.h"
#include "libs/qvo/layout/Tracker.h"
#include "libs/qvo/objects/GroupContent.h"
#include "libs/qvo/objects/AttributesWrapper.h"
#include "libs/qvo/objects/DeepIteration.h"
#include "libs/qvo/objects/OrderedMap.h"

#include <cmath>
#include <memory>

namespace qvo {

namespace {

class OBJECT_group : public O_entity_root,
                     public I_group,
                     public I_node,
                     public I_base_object,
                     public I_trackable,
                     public I_hit_test,
                     public I_actions,
                     public I_render,
                     public I_draw,
                     public I_wraith,
                     public IMP_anchor,
                     public IMP_props,
                     public I_clone,
                     public T_iterable_class_base<T_ordered_map<TPtr<I_base_object>>> {
public:
    ~OBJECT_group() override
    {
        m_attributes = smart_pointer<I_attributes_wrapper>();
        m_parent.reset();
    }

    result32 final_construct(const ctx::c_ctx& ctx, object_iterator* objects)
    {
        std::unique_ptr<object_iterator> seq(objects);
        m_rect = m_reference = {0, 0, 1, 1};
        TPtr<I_node> self(static_cast<I_node*>(this));
        for (seq->reset(); !seq->is_done(); seq->next()) {
            TPtr<I_base_object> o = seq->current();
            m_children.append(o);
            if (o)
                o->set_parent(self);
        }
        bool first = true;
        DRect b{};
        for (const TPtr<I_base_object>& c : m_children.items()) {
            TPtr<I_anchor> a = query<I_anchor>(c);
            if (!a)
                continue;
            const DRect r = a->get_rect(ctx);
            if (first) {
                b = normalized(r);
                first = false;
            } else {
                b = {std::fmin(b.x0, std::fmin(r.x0, r.x1)), std::fmin(b.y0, std::fmin(r.y0, r.y1)),
                     std::fmax(b.x1, std::fmax(r.x0, r.x1)), std::fmax(b.y1, std::fmax(r.y0, r.y1))};
            }
        }
        m_rect = m_reference = D_rotation::from_rects(m_reference, m_rect, 0).apply_to_rect(b);
        m_attributes = create_attributes_wrapper(ctx);
        return ok;
    }
    // Copies are refused: groups are not cloned.
    result32 final_construct(const ctx::c_ctx&, OBJECT_group*) { return not_implemented; }

    // ---- holder and group ----
    object_iterator* iterate() override { return m_children.iterate(); }
    LONG count() override { return m_children.count(); }
    result32 apply_transform(ctx::c_ctx ctx) override
    {
        for (const TPtr<I_base_object>& c : children()) {
            TPtr<I_anchor> a = query<I_anchor>(c);
            if (!a)
                continue;
            const DRect r = mapping().apply_to_rect(a->get_rect(ctx));
            a->set_rect(ctx, r.x0, r.y0, r.x1, r.y1);
            a->set_angle(ctx, a->get_angle(ctx) + m_angle);
        }
        return ok;
    }
    DRect get_reference_rect() override { return m_reference; }
    void rescale_children(ctx::c_ctx ctx, const DRect& rect) override
    {
        const D_rotation scaling = D_rotation::from_rects(rect, m_reference, 0);
        for (const TPtr<I_base_object>& c : children())
            if (TPtr<I_anchor> a = query<I_anchor>(c)) {
                const DRect r = scaling.apply_to_rect(a->get_rect(ctx));
                a->set_rect(ctx, r.x0, r.y0, r.x1, r.y1);
            }
        m_reference = rect;
    }

    // ---- node and base object ----
    TPtr<I_node> get_parent() override { return TPtr<I_node>(m_parent.get()); }
    D_rotation get_transform() override
    {
        TPtr<I_base_object> parent = query<I_base_object>(get_parent());
        return parent ? D_rotation::compose(parent->get_transform(), mapping()) : mapping();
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
    smart_pointer<I_attributes_wrapper> get_attributes() override
    {
        return m_attributes ? m_attributes->copy() : smart_pointer<I_attributes_wrapper>();
    }
    void set_attributes(smart_pointer<I_attributes_wrapper> a) override
    {
        if (m_attributes)
            m_attributes->assign(a);
    }
    smart_pointer<I_attributes_wrapper> get_extra_attributes() override { return get_attributes(); }
    void set_extra_attributes(smart_pointer<I_attributes_wrapper> a) override { set_attributes(a); }
    TPtr<I_shape> get_shape(ctx::c_ctx) override { return {}; }
    LONG query_extension(ctx::c_ctx) override { return 0; }
    result32 run_extension(ctx::c_ctx, LONG) override { return not_implemented; }
    bool contains_auto_shape(ctx::c_ctx ctx) override
    {
        std::unique_ptr<object_iterator> walk(leaves());
        for (; walk && !walk->is_done(); walk->next())
            if (TPtr<I_base_object> o = walk->current(); o && o->contains_auto_shape(ctx))
                return true;
        return false;
    }
    void set_shape_type(ctx::c_ctx ctx, LONG type) override
    {
        std::unique_ptr<object_iterator> walk(leaves());
        for (; walk && !walk->is_done(); walk->next())
            if (TPtr<I_base_object> o = walk->current())
                o->set_shape_type(ctx, type);
    }
    LONG get_shape_type(ctx::c_ctx) override { return shape_type_group; }
    bool is_auto_shape(ctx::c_ctx) override { return false; }
    result32 get_shape_status(ctx::c_ctx) override { return nothing_done; }
    bool get_flag(ctx::c_ctx, LONG, bool fallback) override { return fallback; }
    LONG get_kind(ctx::c_ctx) override { return kind_group; }

    TPtr<I_tracker> create_tracker(ctx::c_ctx ctx, TPtr<I_layout_area> area) override
    {
        TPtr<I_tracker> tracker = qvo::create_tracker(ctx, TPtr<I_trackable>(static_cast<I_trackable*>(this)), area);
        TPtr<I_track_handle_site> site = query<I_track_handle_site>(tracker);
        if (!site)
            return {};
        site->add_content_handle(ctx, create_group_content(ctx, site, outer_entity()));
        create_anchor_track_8_handle_set_and_rotation(ctx, 0, site, TPtr<I_actions>());
        return query<I_tracker>(site);
    }

    // ---- hit test and actions ----
    bool is_hit(ctx::c_ctx ctx, const DPoint& p) override { return static_cast<bool>(hit_child(ctx, p)); }
    c_variant hit_object(ctx::c_ctx ctx, const DPoint& p) override
    {
        TPtr<I_base_object> c = hit_child(ctx, p);
        return c ? c_variant::of_entity(c) : c_variant();
    }
    DRect get_aabounds(ctx::c_ctx ctx) override { return get_bounds(ctx); }
    result32 do_action(ctx::c_ctx, LONG) override { return action_unrecognised; }

    // ---- painting under the group mapping ----
    result32 render(ctx::c_ctx ctx) override
    {
        D_draw_frame frame;
        frame.open(ctx, m_rect, m_reference, m_angle);
        for (const TPtr<I_base_object>& c : children())
            if (TPtr<I_render> r = query<I_render>(c))
                r->render(ctx);
        return ok;
    }
    result32 draw(ctx::c_ctx ctx) override
    {
        D_draw_frame frame;
        frame.open(ctx, m_rect, m_reference, m_angle);
        for (const TPtr<I_base_object>& c : children())
            if (TPtr<I_draw> d = query<I_draw>(c))
                d->draw(ctx);
        return ok;
    }
    void draw_wraith(ctx::c_ctx ctx) override { draw_wraith_at(ctx, m_rect, m_angle); }
    void draw_wraith_at(ctx::c_ctx ctx, const DRect& rect, float angle) override
    {
        D_draw_frame frame;
        frame.open(ctx, rect, m_reference, angle);
        for (const TPtr<I_base_object>& c : children())
            if (TPtr<I_wraith> w = query<I_wraith>(c))
                w->draw_wraith(ctx);
    }
    void draw_wraith_like(ctx::c_ctx ctx, TPtr<I_anchor> like) override
    {
        if (like)
            draw_wraith_at(ctx, like->get_rect(ctx), like->get_angle(ctx));
    }
    void draw_hint(ctx::c_ctx ctx) override
    {
        D_draw_frame frame;
        frame.open(ctx, m_rect, m_reference, m_angle);
        for (const TPtr<I_base_object>& c : children())
            if (TPtr<I_wraith> w = query<I_wraith>(c))
                w->draw_hint(ctx);
    }

    // ---- clone ----
    TPtr<I_entity> clone_for(ctx::c_ctx, LONG) override { return {}; }
    TPtr<I_entity> clone(ctx::c_ctx ctx) override { return construct_entity<OBJECT_group>(ctx, this); }

    virtual c_variant reserved_value() { return c_variant(); }

private:
    std::vector<TPtr<I_base_object>> children() const { return m_children.items(); }
    // Reference rectangle onto the current rectangle, turned by the group angle.
    D_rotation mapping() const { return D_rotation::from_rects(m_rect, m_reference, m_angle); }
    object_iterator* leaves() { return iterate_deep(TPtr<I_base_object_holder>(static_cast<I_group*>(this)), true); }
    TPtr<I_base_object> hit_child(const ctx::c_ctx& ctx, const DPoint& p)
    {
        for (const TPtr<I_base_object>& c : children())
            if (TPtr<I_hit_test> h = query<I_hit_test>(c); h && h->is_hit(ctx, p))
                return c;
        return {};
    }

    DRect m_reference{};
    TPtr<I_node, NORC> m_parent;
    smart_pointer<I_attributes_wrapper> m_attributes;
};

} // namespace

TPtr<I_group> create_group_object(ctx::c_ctx ctx, object_iterator* objects)
{
    if (!objects)
        return {};
    return create_entity<I_group, OBJECT_group>(ctx, objects);
}

} // namespace qvo
