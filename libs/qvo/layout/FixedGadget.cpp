/*
 * Builds small gadgets that draw one late-bound shape in a turned rectangle and light up while the
 * pointer is over them. Creation goes from the shape creator to final_construct, which refuses an
 * empty shape, and fixed then adds the result to a layer. Enter and leave actions change the hot
 * flag, which the next draw reads.
 */
#include "libs/qvo/layout/FixedGadget.h"

#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/ctx/Context.h"
#include "libs/qvo/ctx/LateBinding.h"
#include "libs/qvo/layout/GadgetBase.h"
#include "libs/qvo/layout/LayoutInterfaces.h"
#include "libs/qvo/signals/Signals.h"

namespace qvo::gadgets {

namespace {

class IMP_fixed : public O_entity_root,
                  public I_draw,
                  public I_actions,
                  public IMP_props,
                  public implementations::BASE_anchor_and_hit,
                  public implementations::BASE_layer_item {
public:
    result32 final_construct(ctx::c_ctx, const DRect& rect, TPtr<I_shape> shape, LONG style)
    {
        // Refused before any member is set, so an aggregated gadget left without a shape keeps its
        // default style 0 and is not hot.
        if (!shape)
            return failed;
        m_rect = rect;
        m_shape = shape;
        m_style = style;
        return ok;
    }

    result32 draw(ctx::c_ctx c) override
    {
        // Reached for an aggregated gadget whose initialisation failed: it draws nothing and still
        // answers ok.
        if (!m_shape)
            return ok;
        D_draw_frame frame;
        frame.open(c, m_rect, m_rect, m_angle);
        m_shape->set_bounds(c, m_rect);
        m_shape->draw_mode(c, m_style);
        // The hot style goes on top of the normal drawing and does not replace it.
        if (m_hot)
            m_shape->draw_mode(c, style_hot);
        return ok;
    }

    // The owner does the real work: every action passes on as not handled.
    result32 do_action(ctx::c_ctx c, LONG action) override
    {
        if (action == action_enter || action == action_leave) {
            m_hot = action == action_enter;
            signals::fire_view_change(c);
        }
        return action_unrecognised;
    }

    c_variant hit_object(ctx::c_ctx c, const DPoint& p) override
    {
        return is_hit(c, p) ? c_variant::of_entity(outer_entity()) : c_variant();
    }

    bool hot() const { return m_hot; }

private:
    TPtr<I_shape> m_shape;
    LONG m_style = 0;
    bool m_hot = false;
};

TPtr<I_shape> make_shape(const ctx::c_ctx& c, LONG kind)
{
    // The creator's temporary result lives until the end of this statement, so the new TPtr is
    // built from it while the shape is still held.
    if (auto* create = late_bind_as<create_shape_fn>(c, names::shared_create_shape))
        return TPtr<I_shape>(create(c, kind).get());
    return {};
}

} // namespace

TPtr<I_entity> fixed_no_load(ctx::c_ctx c, const TDRect<double>& rect, LONG kind, LONG style, TPtr<I_entity> outer)
{
    TPtr<I_shape> shape = make_shape(c, kind);
    if (!outer)
        return construct_entity<IMP_fixed>(c, rect, shape, style);
    // Aggregated: the outer keeps the inner entity whatever the initialisation answers.
    auto* obj = new FINAL_entity_agg<IMP_fixed>(outer.get());
    // Held before final_construct runs, so that references taken and dropped in there cannot end
    // the object's life.
    TPtr<I_entity> inner(obj->inner());
    obj->final_construct(c, rect, shape, style);
    return inner;
}

TPtr<I_entity> fixed_no_load(ctx::c_ctx c, LONG kind, LONG style, TPtr<I_entity> outer)
{
    return fixed_no_load(c, DRect{0, 0, 1, 1}, kind, style, outer);
}

TPtr<I_entity> fixed(ctx::c_ctx c, LONG, TPtr<I_layer> layer)
{
    // The layer is settled first, so no gadget is built when there is nowhere to put it.
    if (!layer) {
        TPtr<I_layers_manager> mgr = c.entity<I_layers_manager>(ctx::keys::layers_manager);
        layer = mgr ? mgr->get_back_layer(c) : TPtr<I_layer>();
        if (!layer)
            return {};
    }
    TPtr<I_entity> gadget = fixed_no_load(c, DRect{0, 0, 1, 1}, 1, style_normal, TPtr<I_entity>());
    if (gadget)
        layer->add_item(c, query<I_layer_item>(gadget));
    return gadget;
}

} // namespace qvo::gadgets
