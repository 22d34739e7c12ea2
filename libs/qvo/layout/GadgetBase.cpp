/*
 * Keeps a gadget's link to its layer and answers hit tests for a turned rectangle. The virtual
 * layer calls pass on to attach and detach, which share one pointer that says whether the item is
 * on a layer.
 */
#include "libs/qvo/layout/GadgetBase.h"

#include "libs/qvo/ctx/Context.h"
#include "libs/qvo/layers/LayerInterfaces.h"

#include <algorithm>

namespace qvo::implementations {

result32 Q_layer_item::attach(TPtr<I_layer> layer)
{
    if (m_layer)
        return failed;
    if (!layer)
        return failed;
    m_layer = TPtr<I_layer, NORC>(layer.get());
    return ok;
}

result32 Q_layer_item::detach(const ctx::c_ctx& c, I_layer_item* self)
{
    if (!m_layer)
        return ok;
    if (!self)
        return failed;
    TPtr<I_layer> layer(m_layer.get()); // alive while it lets the item go
    // Cleared before the layer is called, so a remove_from_layer coming back from it finds no link
    // and ends at once.
    m_layer.reset();
    const result32 r = layer->remove_item(c, TPtr<I_layer_item>(self));
    TPtr<I_entity> hovered = c.entity<I_entity>(ctx::keys::hovered);
    if (hovered && same_entity(hovered.get(), self))
        c.put_entity_at(ctx::level_view, ctx::keys::hovered, TPtr<I_entity>());
    return r;
}

TPtr<I_layer> BASE_layer_item::get_layer(ctx::c_ctx)
{
    return layer();
}

result32 BASE_layer_item::set_layer(ctx::c_ctx, TPtr<I_layer> layer)
{
    return attach(layer);
}

result32 BASE_layer_item::remove_from_layer(ctx::c_ctx c)
{
    return detach(c, this);
}

bool BASE_anchor_and_hit::is_hit(ctx::c_ctx, const DPoint& p)
{
    // The point is turned back, not the rectangle: for (0, 0, 4, 2) after a quarter turn, (2, 2.5)
    // comes back to y = 1 and is a hit.
    const D_rotation turn = D_rotation::about({(m_rect.x0 + m_rect.x1) / 2, (m_rect.y0 + m_rect.y1) / 2}, m_angle);
    const DPoint q = turn.unapply(p);
    return point_in_rect(m_rect, q);
}

DRect BASE_anchor_and_hit::get_aabounds(ctx::c_ctx)
{
    return rotated_bounds(m_rect, m_angle);
}

} // namespace qvo::implementations
