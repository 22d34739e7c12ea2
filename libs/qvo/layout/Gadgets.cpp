#include "libs/qvo/layout/Gadgets.h"

#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/layout/GadgetBase.h"
#include "libs/qvo/signals/Signals.h"

namespace qvo::gadgets {

namespace {

class IMP_hint : public O_entity_root, public I_draw, public IMP_anchor, public implementations::BASE_layer_item {
public:
    result32 final_construct(ctx::c_ctx c, TPtr<I_tracker> tracker)
    {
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

// Keeps its pose in document coordinates and shows it in the area's view coordinates.
class IMP_mirage : public O_entity_root, public I_draw, public virtual I_anchor, public implementations::BASE_layer_item {
public:
    result32 final_construct(ctx::c_ctx c, TPtr<I_tracker> tracker)
    {
        TPtr<I_trackable> object = tracker ? tracker->trackable(c) : TPtr<I_trackable>();
        m_wraith = query<I_wraith>(object);
        m_area = tracker ? tracker->layout_area(c) : TPtr<I_layout_area>();
        if (TPtr<I_anchor> a = query<I_anchor>(m_wraith)) {
            m_rect = a->get_rect(c);
            m_angle = a->get_angle(c);
        }
        return ok;
    }

    result32 draw(ctx::c_ctx c) override
    {
        if (m_area)
            m_area->prepare_gfx(c);
        if (m_wraith)
            m_wraith->draw_wraith_at(c, m_rect, m_angle);
        return ok;
    }

    DPoint get_center(ctx::c_ctx c) override
    {
        return mapping(c).apply({(m_rect.x0 + m_rect.x1) / 2, (m_rect.y0 + m_rect.y1) / 2});
    }
    void set_center(ctx::c_ctx c, double x, double y) override
    {
        repaint(c);
        const DPoint d = mapping(c).unapply({x, y});
        const double dx = d.x - (m_rect.x0 + m_rect.x1) / 2, dy = d.y - (m_rect.y0 + m_rect.y1) / 2;
        m_rect = {m_rect.x0 + dx, m_rect.y0 + dy, m_rect.x1 + dx, m_rect.y1 + dy};
    }
    DRect get_rect(ctx::c_ctx c) override { return mapping(c).apply_to_rect(m_rect); }
    void set_rect(ctx::c_ctx c, double x0, double y0, double x1, double y1) override
    {
        repaint(c);
        m_rect = mapping(c).unapply_to_rect({x0, y0, x1, y1});
    }
    float get_angle(ctx::c_ctx) override { return m_angle; }
    void set_angle(ctx::c_ctx c, float a) override
    {
        repaint(c);
        m_angle = a;
    }
    DRect get_bounds(ctx::c_ctx c) override { return mapping(c).apply_to_rect(rotated_bounds(m_rect, m_angle)); }

private:
    D_rotation mapping(const ctx::c_ctx& c) { return m_area ? m_area->transform(c) : D_rotation(); }

    // The old place, widened a little, is drawn again; the new place is not.
    void repaint(const ctx::c_ctx& c)
    {
        const DRect b = get_bounds(c);
        signals::fire_view_change(c, DRect{b.x0 - 30, b.y0 - 30, b.x1 + 30, b.y1 + 30});
    }

    TPtr<I_wraith> m_wraith;
    TPtr<I_layout_area> m_area;
    DRect m_rect{};
    float m_angle = 0;
};

} // namespace

TPtr<I_entity> hint(ctx::c_ctx c, TPtr<I_tracker> tracker)
{
    return construct_entity<IMP_hint>(c, tracker);
}

TPtr<I_entity> mirage(ctx::c_ctx c, TPtr<I_tracker> tracker)
{
    return construct_entity<IMP_mirage>(c, tracker);
}

} // namespace qvo::gadgets
