// The content area layer and the handles area layer of a layout area.
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/objects/OrderedMap.h"

namespace qvo {

namespace {

using item_list = T_ordered_map<TPtr<I_layer_item>>;

// The item operations shared by the layers that keep their items in insertion order.
class T_item_layer : public O_entity_root, public virtual I_layer {
public:
    // The empty test comes first, so an empty pointer is answered false without a search of the
    // list.
    bool has_item(ctx::c_ctx, TPtr<I_layer_item> item) override { return item && m_items.contains(item); }
    result32 add_item(ctx::c_ctx ctx, TPtr<I_layer_item> item) override
    {
        if (!item)
            return failed;
        if (m_items.contains(item))
            return ok;
        // The item is in the list before it hears of its layer, so a call back into has_item or
        // add_item from set_layer finds it present and does not append it twice.
        m_items.append(item);
        item->set_layer(ctx, query<I_layer>(outer_entity()));
        return ok;
    }
    result32 remove_item(ctx::c_ctx, TPtr<I_layer_item> item) override
    {
        if (!item)
            return failed;
        // Erasing touches this list alone: the item keeps whatever layer it was last told, and an
        // item that was not in the list still gives ok.
        m_items.erase(item);
        return ok;
    }

protected:
    // A copy, top first.
    std::vector<TPtr<I_layer_item>> top_first() const
    {
        // Items added as A, B, C come back as C, B, A, so a hit test meets the last drawn item
        // first. Being a copy, it stays valid when an item changes the list while it is being
        // called.
        return {m_items.items().rbegin(), m_items.items().rend()};
    }
    item_list m_items;
};

// The items here serve hit tests and rectangle selection; the picture itself comes from the area's
// root group. sort_items therefore has to run after the group's order changes, or the item on top
// for a click differs from the one on top on screen.
class IMP_content_area_layer : public T_item_layer,
                               public I_content_area_layer,
                               public I_render,
                               public I_hit_test_container {
public:
    ~IMP_content_area_layer() override = default;

    result32 final_construct(const ctx::c_ctx&, const TPtr<I_layout_area>& area)
    {
        if (!area)
            return failed;
        // The NORC pointer does not keep the area alive, so the area must outlive this layer's use
        // of it.
        m_area = TPtr<I_layout_area, NORC>(area.get());
        return ok;
    }

    result32 sort_items(ctx::c_ctx ctx) override
    {
        // The group is fetched once, before the sort, so all keys are taken from the same group.
        TPtr<I_root_group> group = m_area ? m_area->root_group() : TPtr<I_root_group>();
        m_items.sort_by([&](const TPtr<I_layer_item>& item) -> LONG {
            TPtr<I_tracker> tracker = query<I_tracker>(item);
            // An item that is no tracker gets the key -1, and so does every item when there is no
            // root group; none is dropped from the list.
            if (!tracker || !group)
                return -1;
            return group->index_of(ctx, query<I_base_object>(tracker->trackable(ctx)));
        });
        return ok;
    }

    result32 render(ctx::c_ctx ctx) override
    {
        if (!m_area)
            return ok;
        // The area sets up the graphics state first, because the root group renders into whatever
        // state it finds.
        m_area->prepare_gfx(ctx);
        if (TPtr<I_render> r = query<I_render>(m_area->root_group()))
            r->render(ctx);
        return ok;
    }

    bool is_hit(ctx::c_ctx ctx, const DPoint& p) override { return counts_as_hit(hit_object(ctx, p)); }
    c_variant hit_object(ctx::c_ctx ctx, const DPoint& p) override
    {
        if (!m_area)
            return c_variant();
        // The point arrives in view coordinates and the items test in the area's own, so the
        // area's transform is undone once here for all of them.
        const DPoint mapped = m_area->transform(ctx).unapply(p);
        for (const TPtr<I_layer_item>& item : top_first()) {
            TPtr<I_hit_test> h = query<I_hit_test>(item);
            if (!h)
                continue;
            // The item's own answer is passed up, which may name something inside the item. An
            // empty or failed answer does not end the search; the next item below is asked.
            c_variant v = h->hit_object(ctx, mapped);
            if (counts_as_hit(v))
                return v;
        }
        return c_variant();
    }
    DRect get_aabounds(ctx::c_ctx) override { return m_area ? m_area->view_rect() : DRect{}; }

    result32 collect_in_rect(ctx::c_ctx ctx, const DRect& rect, std::deque<TPtr<I_entity>>& out) override
    {
        if (!m_area)
            return ok;
        // Here the mapping runs forward, from item bounds to view coordinates, since rect is given
        // in the view.
        const D_rotation mapping = m_area->transform(ctx);
        for (const TPtr<I_layer_item>& item : top_first()) {
            TPtr<I_hit_test> h = query<I_hit_test>(item);
            if (!h)
                continue;
            const DRect b = h->get_aabounds(ctx);
            // Both opposite corners must land in rect, so an item that merely overlaps it is left
            // out. With a transform that shifts by 5, bounds 10 to 20 become 15 to 25: inside a
            // rect from 0 to 30, but not inside one from 0 to 20.
            if (point_in_rect(rect, mapping.apply({b.x0, b.y0})) && point_in_rect(rect, mapping.apply({b.x1, b.y1})))
                out.push_back(query<I_entity>(item));
        }
        return ok;
    }

private:
    TPtr<I_layout_area, NORC> m_area;
};

// Unlike the content layer, this one draws its items itself, and a hit names the item instead of
// passing on the item's own answer.
class IMP_handles_area_layer : public T_item_layer, public I_draw, public I_hit_test {
public:
    ~IMP_handles_area_layer() override = default;

    result32 final_construct(const ctx::c_ctx&, const TPtr<I_layout_area>& area)
    {
        if (!area)
            return failed;
        m_area = TPtr<I_layout_area, NORC>(area.get());
        return ok;
    }

    result32 draw(ctx::c_ctx ctx) override
    {
        if (m_area)
            m_area->prepare_gfx(ctx);
        // Drawing runs over a copy in insertion order, so later items cover earlier ones;
        // hit_object walks the other way to match.
        const std::vector<TPtr<I_layer_item>> items = m_items.items();
        for (const TPtr<I_layer_item>& item : items)
            if (TPtr<I_draw> d = query<I_draw>(item))
                d->draw(ctx);
        return ok;
    }

    bool is_hit(ctx::c_ctx ctx, const DPoint& p) override { return counts_as_hit(hit_object(ctx, p)); }
    c_variant hit_object(ctx::c_ctx ctx, const DPoint& p) override
    {
        if (!m_area)
            return c_variant();
        const DPoint mapped = m_area->transform(ctx).unapply(p);
        // Items that offer no hit test are passed over, and the first one hit in top-first order
        // wins.
        for (const TPtr<I_layer_item>& item : top_first())
            if (TPtr<I_hit_test> h = query<I_hit_test>(item); h && h->is_hit(ctx, mapped))
                return c_variant::of_entity(item);
        return c_variant();
    }
    DRect get_aabounds(ctx::c_ctx) override { return m_area ? m_area->view_rect() : DRect{}; }

private:
    TPtr<I_layout_area, NORC> m_area;
};

} // namespace

TPtr<I_layer> create_content_area_layer(ctx::c_ctx ctx, TPtr<I_layout_area> area)
{
    // An empty area makes final_construct fail, and the caller then gets an empty layer.
    return create_entity<I_layer, IMP_content_area_layer>(ctx, area);
}

TPtr<I_layer> create_handles_area_layer(ctx::c_ctx ctx, TPtr<I_layout_area> area)
{
    return create_entity<I_layer, IMP_handles_area_layer>(ctx, area);
}

} // namespace qvo
