#include "libs/qvow/tools/CurveTools.h"

#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/layout/LayerItem.h"
#include "libs/qvo/layout/Layout.h"
#include "libs/qvo/signals/Signals.h"
#include "libs/qvo/tools/FreeTool.h"
#include "libs/qvo/tools/ToolSupport.h"
#include "libs/qvow/tools/CurveGadget.h"

namespace qvo::tools {

const D_cdesc stock_scribble(u"qvo::tools::stock_scribble");
const D_cdesc stock_curve(u"qvo::tools::stock_curve");

namespace {

// What both tools share: site, area lookup, the gadget, the callback and the way out.
class BASE_path_tool : public O_entity_root, public I_tool {
public:
    result32 final_construct(const ctx::c_ctx& ctx, const smart_pointer<SCRIBBLE_CALLBACK>& cb)
    {
        m_site = ctx::get_tool_site(ctx);
        m_callback = cb;
        return m_site ? ok : failed;
    }

    result32 deactivate(ctx::c_ctx ctx) override
    {
        if (m_site)
            m_site->release_capture(ctx);
        ctx.remove(ctx::keys::cursor);
        if (m_record) {
            if (TPtr<I_layer_item> item = query<I_layer_item>(m_record))
                item->remove_from_layer(ctx);
            m_record.reset();
        }
        return ok;
    }

protected:
    void prepare(const ctx::c_ctx& ctx, const TPtr<I_site>& site)
    {
        apply_tool_cursor(ctx, cursor_cross);
        site->clear_bindings(ctx);
        site->capture(ctx, 7);
    }
    // The area under the press; false (nothing started) outside every area.
    bool find_area(const ctx::c_ctx& ctx)
    {
        m_start = ctx::get_point_value(ctx);
        TPtr<I_layout> layout = ctx.entity<I_layout>(ctx::keys::layout_site);
        m_area = layout ? query<I_layout_area_site>(layout->area_at(ctx, m_start)) : TPtr<I_layout_area_site>();
        return static_cast<bool>(m_area);
    }
    // The gadget on its area, shown and started at the press; false when it cannot be made.
    bool begin(const ctx::c_ctx& ctx)
    {
        TPtr<I_entity> gadget = gadgets::curve(ctx);
        TPtr<gadgets::I_gadget> g = query<gadgets::I_gadget>(gadget);
        m_record = query<gadgets::I_curve_record>(gadget);
        if (!g || !m_record)
            return false;
        g->set_area(ctx, query<I_layout_area>(m_area));
        m_record->start(m_start);
        (void)g->show(ctx);
        return true;
    }
    void finish(const ctx::c_ctx& ctx)
    {
        if (m_callback && m_record) {
            CURVE_DATA data;
            data.area = query<I_layout_area>(m_area);
            data.count = m_record->count();
            data.points = std::shared_ptr<const DPoint[]>(m_record->copy_points());
            data.kinds = std::shared_ptr<const LONG[]>(m_record->copy_kinds());
            m_callback->done(ctx, std::move(data));
        }
        switch_to_free(ctx);
    }
    result32 on_cancel(ctx::c_ctx ctx, const input::DEvent*)
    {
        if (m_callback)
            m_callback->cancelled(ctx);
        switch_to_free(ctx);
        return handled;
    }

    TPtr<I_site> m_site;
    TPtr<gadgets::I_curve_record> m_record;
    DPoint m_start{};
    TPtr<I_layout_area_site> m_area;
    smart_pointer<SCRIBBLE_CALLBACK> m_callback;
};

class TOOL_scribble : public BASE_path_tool {
public:
    result32 activate(ctx::c_ctx ctx, TPtr<I_site> site) override
    {
        prepare(ctx, site);
        site->bind(ctx, input::key_ESC, handler(ctx, &TOOL_scribble::cancel));
        site->mute(ctx, input::mouse_move);
        site->mute(ctx, input::mouse_lbup);
        site->mute(ctx, input::mouse_rbup);
        site->bind(ctx, input::mouse_lbdown, handler(ctx, &TOOL_scribble::on_press));
        site->bind(ctx, input::mouse_rbdown, handler(ctx, &TOOL_scribble::on_press));
        return ok;
    }
    D_cdesc descriptor(ctx::c_ctx) override { return stock_scribble; }

private:
    input::DEvent release_event() const { return m_button == 1 ? input::mouse_lbup : input::mouse_rbup; }

    result32 cancel(ctx::c_ctx ctx, const input::DEvent* ev) { return on_cancel(ctx, ev); }
    result32 on_press(ctx::c_ctx ctx, const input::DEvent* ev)
    {
        if (!find_area(ctx))
            return handled;
        m_button = *ev == input::mouse_rbdown ? 2 : 1;
        m_site->bind(ctx, input::mouse_move, handler(ctx, &TOOL_scribble::on_first_move));
        m_site->bind(ctx, release_event(), handler(ctx, &TOOL_scribble::on_early_release));
        m_site->mute(ctx, input::mouse_lbdown);
        m_site->mute(ctx, input::mouse_rbdown);
        return handled;
    }
    result32 on_first_move(ctx::c_ctx ctx, const input::DEvent*)
    {
        // Without a gadget the stroke waits for the next move.
        if (!begin(ctx))
            return handled;
        m_site->bind(ctx, input::mouse_move, handler(ctx, &TOOL_scribble::on_add_point));
        m_site->bind(ctx, release_event(), handler(ctx, &TOOL_scribble::on_finish));
        return handled;
    }
    result32 on_early_release(ctx::c_ctx, const input::DEvent*) { return handled; }
    result32 on_add_point(ctx::c_ctx ctx, const input::DEvent*)
    {
        m_record->add_point(ctx::get_point_value(ctx));
        signals::fire_view_change(ctx);
        return handled;
    }
    result32 on_finish(ctx::c_ctx ctx, const input::DEvent*)
    {
        m_record->add_point(ctx::get_point_value(ctx));
        finish(ctx);
        return handled;
    }

    TPtr<input::I_handler> handler(const ctx::c_ctx& ctx, result32 (TOOL_scribble::*fn)(ctx::c_ctx, const input::DEvent*))
    {
        return make_handler<TOOL_scribble>(ctx, this, fn);
    }

    LONG m_button = 0;
};

class TOOL_curve : public BASE_path_tool {
public:
    result32 activate(ctx::c_ctx ctx, TPtr<I_site> site) override
    {
        prepare(ctx, site);
        site->bind(ctx, input::key_ESC, handler(ctx, &TOOL_curve::cancel));
        site->bind(ctx, input::mouse_lbdbl, handler(ctx, &TOOL_curve::on_finish));
        for (const input::DEvent& ev : {input::mouse_move, input::mouse_lbup, input::mouse_rbup, input::mouse_rbdown,
                                        input::mouse_rbdbl})
            site->mute(ctx, ev);
        site->bind(ctx, input::mouse_lbdown, handler(ctx, &TOOL_curve::on_start));
        return ok;
    }
    D_cdesc descriptor(ctx::c_ctx) override { return stock_curve; }

private:
    result32 cancel(ctx::c_ctx ctx, const input::DEvent* ev) { return on_cancel(ctx, ev); }
    void placing(const ctx::c_ctx& ctx)
    {
        m_site->bind(ctx, input::mouse_lbdown, handler(ctx, &TOOL_curve::on_press));
        m_site->bind(ctx, input::mouse_lbup, handler(ctx, &TOOL_curve::on_commit_click));
        m_site->bind(ctx, input::mouse_move, handler(ctx, &TOOL_curve::on_track));
    }
    result32 on_start(ctx::c_ctx ctx, const input::DEvent*)
    {
        if (!find_area(ctx) || !begin(ctx))
            return handled;
        placing(ctx);
        return handled;
    }
    result32 on_track(ctx::c_ctx ctx, const input::DEvent*)
    {
        m_record->move_end(ctx::get_point_value(ctx));
        signals::fire_view_change(ctx);
        return handled;
    }
    result32 on_commit_click(ctx::c_ctx ctx, const input::DEvent*)
    {
        m_record->commit();
        m_site->bind(ctx, input::mouse_move, handler(ctx, &TOOL_curve::on_track));
        signals::fire_view_change(ctx);
        return handled;
    }
    result32 on_press(ctx::c_ctx ctx, const input::DEvent*)
    {
        m_site->bind(ctx, input::mouse_move, handler(ctx, &TOOL_curve::on_drag_start));
        return handled;
    }
    result32 on_drag_start(ctx::c_ctx ctx, const input::DEvent*)
    {
        m_site->bind(ctx, input::mouse_lbup, handler(ctx, &TOOL_curve::on_commit_drag));
        m_site->bind(ctx, input::mouse_move, handler(ctx, &TOOL_curve::on_drag));
        return handled;
    }
    result32 on_drag(ctx::c_ctx ctx, const input::DEvent*)
    {
        m_record->set_handle(ctx::get_point_value(ctx));
        signals::fire_view_change(ctx);
        return handled;
    }
    result32 on_commit_drag(ctx::c_ctx ctx, const input::DEvent*)
    {
        m_record->commit();
        placing(ctx);
        signals::fire_view_change(ctx);
        return handled;
    }
    result32 on_finish(ctx::c_ctx ctx, const input::DEvent*)
    {
        finish(ctx);
        return handled;
    }

    TPtr<input::I_handler> handler(const ctx::c_ctx& ctx, result32 (TOOL_curve::*fn)(ctx::c_ctx, const input::DEvent*))
    {
        return make_handler<TOOL_curve>(ctx, this, fn);
    }
};

template <class Tool>
result32 switch_to(const ctx::c_ctx& ctx, const smart_pointer<SCRIBBLE_CALLBACK>& callback)
{
    TPtr<I_site> site = site_of(ctx);
    if (!site)
        return failed;
    TPtr<I_tool> tool = create_entity<I_tool, Tool>(ctx, callback);
    return tool ? site->set_tool(ctx, tool) : failed;
}

} // namespace

result32 switch_to_scribble(ctx::c_ctx ctx, smart_pointer<SCRIBBLE_CALLBACK> callback)
{
    return switch_to<TOOL_scribble>(ctx, callback);
}

result32 switch_to_curve(ctx::c_ctx ctx, smart_pointer<SCRIBBLE_CALLBACK> callback)
{
    return switch_to<TOOL_curve>(ctx, callback);
}

} // namespace qvo::tools
