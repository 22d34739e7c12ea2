#include "libs/qvo/core/Anchor.h"

#include "libs/qvo/gfx/OldGfx.h"

namespace qvo {

DPoint IMP_anchor::get_center(ctx::c_ctx)
{
    return {m_rect.x0 * 0.5 + m_rect.x1 * 0.5, m_rect.y0 * 0.5 + m_rect.y1 * 0.5};
}

void IMP_anchor::set_center(ctx::c_ctx, double x, double y)
{
    const double dx = x - (m_rect.x0 + m_rect.x1) / 2;
    const double dy = y - (m_rect.y0 + m_rect.y1) / 2;
    m_rect.x0 += dx;
    m_rect.x1 += dx;
    m_rect.y0 += dy;
    m_rect.y1 += dy;
}

DRect IMP_anchor::get_rect(ctx::c_ctx)
{
    return m_rect;
}

void IMP_anchor::set_rect(ctx::c_ctx, double x0, double y0, double x1, double y1)
{
    m_rect = {x0, y0, x1, y1};
}

float IMP_anchor::get_angle(ctx::c_ctx)
{
    return m_angle;
}

void IMP_anchor::set_angle(ctx::c_ctx, float angle)
{
    m_angle = angle;
}

DRect IMP_anchor::get_bounds(ctx::c_ctx)
{
    return rotated_bounds(m_rect, m_angle);
}

anchor_state get_anchor_state(ctx::c_ctx ctx, TPtr<I_anchor> anchor)
{
    anchor_state s;
    if (anchor) {
        s.rect = anchor->get_rect(ctx);
        s.angle = anchor->get_angle(ctx);
    }
    return s;
}

void set_anchor_state(ctx::c_ctx ctx, TPtr<I_anchor> anchor, const anchor_state& state)
{
    if (!anchor)
        return;
    if (!(state.flags & 1))
        anchor->set_rect(ctx, state.rect.x0, state.rect.y0, state.rect.x1, state.rect.y1);
    if (!(state.flags & 2))
        anchor->set_angle(ctx, state.angle);
}

bool anchor_center_less(TPtr<I_entity> a, TPtr<I_entity> b, bool horizontal, ctx::c_ctx ctx)
{
    TPtr<I_anchor> aa = query<I_anchor>(a), ab = query<I_anchor>(b);
    if (!aa || !ab)
        return false;
    const DRect ra = aa->get_rect(ctx), rb = ab->get_rect(ctx);
    const double ca = horizontal ? (ra.x0 + ra.x1) / 2 : (ra.y0 + ra.y1) / 2;
    const double cb = horizontal ? (rb.x0 + rb.x1) / 2 : (rb.y0 + rb.y1) / 2;
    return ca < cb;
}

c_variant IMP_props::set_property(ctx::c_ctx, LONG key, c_variant value)
{
    return m_props.insert_or_assign(key, value).first->second;
}

c_variant IMP_props::get_property(ctx::c_ctx, LONG key)
{
    auto it = m_props.find(key);
    return it == m_props.end() ? c_variant() : it->second;
}

bool IMP_props::has_property(ctx::c_ctx, LONG key)
{
    return m_props.count(key) != 0;
}

c_variant IMP_props::set_property2(ctx::c_ctx ctx, LONG key, c_variant value)
{
    return set_property(ctx, key, value);
}

c_variant IMP_props::take_property(ctx::c_ctx, LONG key)
{
    auto it = m_props.find(key);
    if (it == m_props.end())
        return c_variant();
    c_variant v = it->second;
    m_props.erase(it);
    return v;
}

c_variant IMP_props::take_property2(ctx::c_ctx ctx, LONG key)
{
    return take_property(ctx, key);
}

D_draw_frame::D_draw_frame() = default;

D_draw_frame::~D_draw_frame()
{
    if (m_gfx)
        m_gfx->pop_transform();
}

bool D_draw_frame::is_open() const
{
    return static_cast<bool>(m_gfx);
}

bool D_draw_frame::open(const ctx::c_ctx& ctx, const DRect& target, const DRect& source, float angle)
{
    if (m_gfx)
        return false;
    m_gfx = ctx.entity<gfx::I_old_gfx>(ctx::keys::old_gfx);
    if (!m_gfx)
        return false;
    m_gfx->push_transform(target, source, angle);
    return true;
}

bool D_draw_frame::open_applied(const ctx::c_ctx& ctx, const DRect& target, const DRect& source, float angle)
{
    if (m_gfx)
        return false;
    m_gfx = ctx.entity<gfx::I_old_gfx>(ctx::keys::old_gfx);
    if (!m_gfx)
        return false;
    m_gfx->push_and_load_transform(target, source, angle);
    return true;
}

} // namespace qvo
