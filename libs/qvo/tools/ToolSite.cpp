#include "libs/qvo/tools/ToolSite.h"

#include <map>

const qvo::D_cdesc stock_hold(u"qvo::tools::stock_hold");

namespace qvo::tools {

const D_cdesc stock_create(u"qvo::tools::stock_create");
const D_cdesc stock_ctrl(u"qvo::tools::stock_ctrl");
const D_cdesc stock_drag(u"qvo::tools::stock_drag");
const D_cdesc stock_edit(u"qvo::tools::stock_edit");
const D_cdesc stock_free(u"qvo::tools::stock_free");
const D_cdesc stock_rect_sel(u"qvo::tools::stock_rect_sel");

namespace {

class IMP_mute : public O_entity_root, public input::I_handler {
public:
    result32 final_construct() { return ok; }
    result32 handle(ctx::c_ctx, const input::DEvent&) override { return handled; }
};

// Events are looked up by code, then qualifier, both unsigned; flags take no part.
struct event_less {
    bool operator()(const input::DEvent& a, const input::DEvent& b) const
    {
        if (a.code != b.code)
            return static_cast<UINT32>(a.code) < static_cast<UINT32>(b.code);
        return static_cast<UINT32>(a.qualifier) < static_cast<UINT32>(b.qualifier);
    }
};

class TOOL_site : public O_entity_root, public I_site, public input::I_handler {
public:
    ~TOOL_site() override
    {
        m_mute.reset();
        m_input.reset();
        m_pending.reset();
        m_current.reset();
        m_bindings.clear();
    }

    result32 final_construct(const ctx::c_ctx& ctx, const TPtr<input::I_input>& in)
    {
        m_input = TPtr<input::I_input, NORC>(in.get());
        if (!m_input)
            return ok;
        if (m_input->add_handler(ctx, TPtr<input::I_handler>(this)).is_failure())
            return ok;
        m_mute = create_entity<input::I_handler, IMP_mute>();
        ctx.put_entity_at(ctx::level_view, ctx::keys::tool_site, TPtr<I_entity>(static_cast<I_site*>(this)));
        return ok;
    }

    result32 handle(ctx::c_ctx ctx, const input::DEvent& ev) override
    {
        result32 result = m_captured ? handled : not_handled;
        auto it = m_bindings.find(ev);
        if (it == m_bindings.end())
            return result;
        m_dispatching = true;
        TPtr<input::I_handler> h = it->second;
        result = h->handle(ctx, ev);
        m_dispatching = false;
        if (m_switch_pending) {
            if (m_current)
                m_current->deactivate(ctx);
            // The waiting tool is handed over, not kept: a tool holds its site.
            m_current = std::move(m_pending);
            m_pending.reset();
            if (m_current)
                m_current->activate(ctx, TPtr<I_site>(this));
            m_switch_pending = false;
        }
        return result;
    }

    result32 set_tool(ctx::c_ctx ctx, TPtr<I_tool> tool) override
    {
        if (m_dispatching) {
            m_pending = tool;
            if (m_pending)
                m_switch_pending = true;
            return failed;
        }
        if (m_current)
            m_current->deactivate(ctx);
        m_current = tool;
        if (m_current)
            return m_current->activate(ctx, TPtr<I_site>(this));
        return failed;
    }

    result32 clear_bindings(ctx::c_ctx) override
    {
        m_bindings.clear();
        return ok;
    }

    result32 bind(ctx::c_ctx, const input::DEvent& ev, TPtr<input::I_handler> handler) override
    {
        m_bindings.insert_or_assign(ev, handler);
        return ok;
    }

    result32 mute(ctx::c_ctx ctx, const input::DEvent& ev) override { return bind(ctx, ev, m_mute); }

    result32 capture(ctx::c_ctx ctx, LONG mode) override
    {
        if (m_captured)
            return ok;
        m_captured = true;
        m_mode = mode;
        return m_input ? m_input->set_capture(ctx, TPtr<I_entity>(static_cast<I_site*>(this)), mode) : failed;
    }

    result32 release_capture(ctx::c_ctx ctx) override
    {
        if (!m_captured)
            return ok;
        m_captured = false;
        return m_input ? m_input->release_capture(ctx, TPtr<I_entity>(static_cast<I_site*>(this)), m_mode) : failed;
    }

    TPtr<input::I_input> input() override { return TPtr<input::I_input>(m_input.get()); }

private:
    std::map<input::DEvent, TPtr<input::I_handler>, event_less> m_bindings;
    bool m_captured = false;
    LONG m_mode = 0;
    TPtr<I_tool> m_current;
    TPtr<I_tool> m_pending;
    bool m_switch_pending = false;
    bool m_dispatching = false;
    TPtr<input::I_input, NORC> m_input;
    TPtr<input::I_handler> m_mute;
};

} // namespace

TPtr<I_site> create_site(ctx::c_ctx ctx, TPtr<input::I_input> input)
{
    return create_entity<I_site, TOOL_site>(ctx, input);
}

TPtr<I_site> site_of(const ctx::c_ctx& ctx)
{
    return ctx.entity<I_site>(ctx::keys::tool_site);
}

result32 switch_to(const ctx::c_ctx& ctx, TPtr<I_tool> tool)
{
    TPtr<I_site> site = site_of(ctx);
    return site ? site->set_tool(ctx, tool) : failed;
}

} // namespace qvo::tools
