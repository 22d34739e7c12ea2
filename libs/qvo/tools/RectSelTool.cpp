#include "libs/qvo/tools/RectSelTool.h"

#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/layout/FixedGadget.h"
#include "libs/qvo/layout/Selection.h"
#include "libs/qvo/objects/OrderedMap.h"
#include "libs/qvo/signals/Signals.h"
#include "libs/qvo/tools/FreeTool.h"
#include "libs/qvo/tools/ToolSupport.h"

#include <deque>
#include <set>

namespace qvo::tools {

namespace {

using marked_set = std::set<TPtr<I_track_handle_site>, tptr_identity_less>;

class TOOL_rect_sel : public O_entity_root, public I_tool {
public:
    result32 final_construct(const ctx::c_ctx&) { return ok; }

    result32 activate(ctx::c_ctx ctx, TPtr<I_site> site) override
    {
        m_site = site;
        if (!m_site)
            return failed;
        m_site->capture(ctx, 7);
        m_site->bind(ctx, input::key_ESC, handler(&TOOL_rect_sel::on_escape));
        m_site->bind(ctx, input::mouse_lbdown, handler(&TOOL_rect_sel::on_press));
        signals::fire_view(ctx, signals::code_tracking_started);
        return ok;
    }

    result32 deactivate(ctx::c_ctx ctx) override
    {
        signals::fire_view(ctx, signals::code_tracking_ended);
        if (m_site)
            m_site->release_capture(ctx);
        if (TPtr<I_layer_item> item = query<I_layer_item>(m_band))
            item->remove_from_layer(ctx);
        for (const TPtr<I_track_handle_site>& s : m_marked)
            s->hide_handles(ctx);
        m_marked.clear();
        if (m_band) {
            signals::fire_view_change(ctx, m_band->get_rect(ctx));
            m_band.reset();
        }
        return ok;
    }

    D_cdesc descriptor(ctx::c_ctx) override { return stock_rect_sel; }

    result32 on_escape(ctx::c_ctx ctx, const input::DEvent&)
    {
        switch_to_free(ctx);
        return handled;
    }

    result32 on_press(ctx::c_ctx ctx, const input::DEvent&)
    {
        TPtr<input::I_input> in = m_site->input();
        m_start = in ? in->pointer_position() : DPoint{};
        m_band = query<I_anchor>(gadgets::fixed(ctx, 1, TPtr<I_layer>()));
        if (m_band)
            m_band->set_rect(ctx, m_start.x, m_start.y, m_start.x, m_start.y);
        m_site->bind(ctx, input::mouse_lbup, handler(&TOOL_rect_sel::on_escape));
        m_site->bind(ctx, input::mouse_move, handler(&TOOL_rect_sel::on_first_move));
        return handled;
    }

    result32 on_first_move(ctx::c_ctx ctx, const input::DEvent&)
    {
        m_site->bind(ctx, input::mouse_lbup, handler(&TOOL_rect_sel::on_finish));
        m_site->bind(ctx, input::mouse_move, handler(&TOOL_rect_sel::on_drag));
        return handled;
    }

    result32 on_drag(ctx::c_ctx ctx, const input::DEvent&)
    {
        if (!m_band)
            return handled;
        const DRect r = m_band->get_rect(ctx);
        TPtr<input::I_input> in = m_site->input();
        const DPoint p = in ? in->pointer_position() : DPoint{};
        m_band->set_rect(ctx, r.x0, r.y0, p.x, p.y);
        update_preview(ctx, m_band->get_rect(ctx));
        signals::fire_view_change(ctx, m_band->get_rect(ctx));
        return handled;
    }

    result32 on_finish(ctx::c_ctx ctx, const input::DEvent&)
    {
        const DRect r = m_band ? m_band->get_rect(ctx) : DRect{};
        if (TPtr<I_selection> sel = ctx::get_selection(ctx)) {
            std::deque<TPtr<I_entity>> inside;
            if (collect(ctx, r, inside).succeeded())
                for (const TPtr<I_entity>& e : inside)
                    if (!sel->contains(ctx, e))
                        sel->add(ctx, e);
        }
        switch_to_free(ctx);
        return handled;
    }

private:
    TPtr<input::I_handler> handler(result32 (TOOL_rect_sel::*fn)(ctx::c_ctx, const input::DEvent&))
    {
        return make_event_handler<TOOL_rect_sel>(this, fn);
    }

    static result32 collect(const ctx::c_ctx& ctx, const DRect& r, std::deque<TPtr<I_entity>>& out)
    {
        TPtr<I_hit_test_container> c = query<I_hit_test_container>(ctx::get_layers_manager(ctx));
        return c ? c->collect_in_rect(ctx, r, out) : failed;
    }

    void update_preview(const ctx::c_ctx& ctx, const DRect& r)
    {
        std::deque<TPtr<I_entity>> inside;
        if (collect(ctx, r, inside).is_failure())
            return;
        marked_set old;
        old.swap(m_marked);
        std::vector<TPtr<I_track_handle_site>> newcomers;
        for (const TPtr<I_entity>& e : inside) {
            TPtr<I_track_handle_site> s = query<I_track_handle_site>(e);
            if (!s)
                continue;
            if (old.erase(s))
                m_marked.insert(s);
            else if (m_marked.insert(s).second)
                newcomers.push_back(s);
        }
        for (const TPtr<I_track_handle_site>& s : old)
            s->hide_handles(ctx);
        for (const TPtr<I_track_handle_site>& s : newcomers)
            s->show_handles(ctx);
    }

    TPtr<I_site> m_site;
    TPtr<I_anchor> m_band;
    DPoint m_start{};
    marked_set m_marked;
};

} // namespace

result32 switch_to_rect_sel(ctx::c_ctx ctx)
{
    TPtr<I_site> site = site_of(ctx);
    if (!site)
        return failed;
    return site->set_tool(ctx, create_entity<I_tool, TOOL_rect_sel>(ctx));
}

} // namespace qvo::tools
