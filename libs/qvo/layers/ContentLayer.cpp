/*
 * Draws a view's layout and finds which of its own items lies under a point. The layout is not
 * stored: draw and hit_object each look it up in the context they are given, so a replaced layout
 * is picked up on the next call. The item list plays no part in drawing and serves hit tests
 * alone, which go through it from the last added to the first.
 */
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/layout/Layout.h"
#include "libs/qvo/objects/OrderedMap.h"

namespace qvo {

namespace {

// Stands for the view's layout as a whole (key 257): draws it, and hit-tests its items
// only where the point falls on a layout area.
class IMP_content_layer : public O_entity_root, public I_layer, public I_draw, public I_hit_test {
public:
    result32 final_construct(const ctx::c_ctx&) { return ok; }

    bool has_item(ctx::c_ctx, TPtr<I_layer_item> item) override { return item && m_items.contains(item); }
    result32 add_item(ctx::c_ctx ctx, TPtr<I_layer_item> item) override
    {
        if (!item)
            return failed;
        if (m_items.contains(item))
            return ok;
        // Appending before set_layer means the item already counts as present if it calls back
        // into this layer.
        m_items.append(item);
        item->set_layer(ctx, query<I_layer>(outer_entity()));
        return ok;
    }
    result32 remove_item(ctx::c_ctx, TPtr<I_layer_item> item) override
    {
        if (!item)
            return failed;
        m_items.erase(item);
        return ok;
    }

    // failed when the context has no layout that renders.
    result32 draw(ctx::c_ctx ctx) override
    {
        TPtr<I_render> layout = ctx.entity<I_render>(ctx::keys::layout_site);
        return layout ? layout->render(ctx) : failed;
    }

    bool is_hit(ctx::c_ctx ctx, const DPoint& p) override { return counts_as_hit(hit_object(ctx, p)); }
    c_variant hit_object(ctx::c_ctx ctx, const DPoint& p) override
    {
        TPtr<I_layout> layout = ctx.entity<I_layout>(ctx::keys::layout_site);
        // The layout must have an area at p, and that area must offer a hit test, before an item
        // is asked. Without a layout the area stays empty and the answer is no hit.
        TPtr<I_hit_test> area = layout ? query<I_hit_test>(layout->area_at(ctx, p)) : TPtr<I_hit_test>();
        if (!area)
            return c_variant();
        const std::vector<TPtr<I_layer_item>> items = m_items.items();
        // The items receive p as it came, with no mapping into an area's coordinates. The walk
        // uses the copy above, so an item may leave the layer during its test.
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            if (TPtr<I_hit_test> h = query<I_hit_test>(*it); h && h->is_hit(ctx, p))
                return c_variant::of_entity(*it);
        return c_variant();
    }
    // The empty rectangle is no measure of the layout's size; callers cannot use it to rule out a
    // hit.
    DRect get_aabounds(ctx::c_ctx) override { return {}; }

private:
    T_ordered_map<TPtr<I_layer_item>> m_items;
};

} // namespace

TPtr<I_layer> create_ContentLayer(ctx::c_ctx ctx)
{
    return create_entity<I_layer, IMP_content_layer>(ctx);
}

} // namespace qvo
