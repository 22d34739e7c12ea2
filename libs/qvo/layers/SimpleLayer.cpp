/*
 * Holds items that are drawn straight on the view and finds the one under a point. The items sit
 * in a set, so each is held once and no stacking order is kept. Before drawing, the layer gives
 * its scale and rectangle to the graphics wrapper found in the context, so those must be set
 * before the draw they are meant for.
 */
#include "libs/qvo/gfx/OldGfx.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/objects/OrderedMap.h"

#include <set>

namespace qvo {

namespace {

class IMP_layer_simple : public O_entity_root, public I_layer, public I_draw, public I_hit_test, public I_simple_layer_rect {
public:
    result32 final_construct(const ctx::c_ctx&) { return ok; }

    bool has_item(ctx::c_ctx, TPtr<I_layer_item> item) override { return item && m_items.count(item) != 0; }
    result32 add_item(ctx::c_ctx ctx, TPtr<I_layer_item> item) override
    {
        if (!item)
            return failed;
        // The insert both tests and adds: when the item is already present, second is false and
        // set_layer is not called again.
        if (!m_items.insert(item).second)
            return ok;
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

    // The device state is saved and restored around the items by the old-graphics wrapper's
    // frame, since the core does not call GDI itself.
    result32 draw(ctx::c_ctx ctx) override
    {
        // The wrapper comes from the pass context that the layers manager builds. Without one the
        // items are still drawn, but no scale or mapping is set for them.
        TPtr<gfx::I_old_gfx> g = ctx.entity<gfx::I_old_gfx>(ctx::keys::old_gfx);
        if (g) {
            g->set_scale(ctx.get<double>(ctx::keys::view_scale, 1.0));
            g->set_mapping(m_rect, m_origin);
        }
        // The order is that of the set's comparison, not of adding, so code must not count on a
        // later item covering an earlier one.
        const std::vector<TPtr<I_layer_item>> items(m_items.begin(), m_items.end());
        for (const TPtr<I_layer_item>& i : items)
            if (TPtr<I_draw> d = query<I_draw>(i))
                d->draw(ctx);
        return ok;
    }

    bool is_hit(ctx::c_ctx ctx, const DPoint& p) override { return counts_as_hit(hit_object(ctx, p)); }
    c_variant hit_object(ctx::c_ctx ctx, const DPoint& p) override
    {
        const std::vector<TPtr<I_layer_item>> items(m_items.begin(), m_items.end());
        for (const TPtr<I_layer_item>& i : items)
            if (TPtr<I_hit_test> h = query<I_hit_test>(i); h && h->is_hit(ctx, p))
                return c_variant::of_entity(i);
        return c_variant();
    }
    DRect get_aabounds(ctx::c_ctx) override { return {}; }

    void set_layer_rect(const DRect& r) override
    {
        m_rect = r;
        // The origin rectangle has the size of the layer rectangle moved to zero: 10, 20, 110, 70
        // gives 0, 0, 100, 50. The two must change together, since set_mapping takes them as a
        // pair.
        m_origin = {0, 0, r.x1 - r.x0, r.y1 - r.y0};
    }
    DRect layer_rect() override { return m_rect; }

private:
    std::set<TPtr<I_layer_item>, tptr_identity_less> m_items;
    // Until set_layer_rect is called both rectangles are equal, so the mapping pairs a rectangle
    // with itself.
    DRect m_rect{0, 0, 1000, 1000};
    DRect m_origin{0, 0, 1000, 1000};
};

} // namespace

TPtr<I_layer> create_Layer(ctx::c_ctx ctx)
{
    return create_entity<I_layer, IMP_layer_simple>(ctx);
}

} // namespace qvo
