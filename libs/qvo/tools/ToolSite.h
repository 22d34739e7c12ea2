// The tool site of a view: it holds the current interaction tool and routes input events
// to the handlers the tool bound; switches asked for inside a handler take effect when the
// handler returns.
#pragma once

#include "libs/qvo/core/ClassDesc.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/input/Input.h"

namespace qvo::tools {

class I_tool;

class I_site : public virtual I_entity {
public:
    // failed when the switch is deferred (inside a dispatch) or the tool is empty.
    virtual result32 set_tool(ctx::c_ctx ctx, TPtr<I_tool> tool) = 0;
    virtual result32 clear_bindings(ctx::c_ctx ctx) = 0;
    // Replaces an earlier binding of the same event (code and qualifier).
    virtual result32 bind(ctx::c_ctx ctx, const input::DEvent& ev, TPtr<input::I_handler> handler) = 0;
    // The event is then consumed and nothing happens.
    virtual result32 mute(ctx::c_ctx ctx, const input::DEvent& ev) = 0;
    // ok and nothing when already captured.
    virtual result32 capture(ctx::c_ctx ctx, LONG mode) = 0;
    virtual result32 release_capture(ctx::c_ctx ctx) = 0;
    virtual TPtr<input::I_input> input() = 0;
};

class I_tool : public virtual I_entity {
public:
    QVO_INTERFACE_ID(I_tool, 0x10014);
    virtual result32 activate(ctx::c_ctx ctx, TPtr<I_site> site) = 0;
    virtual result32 deactivate(ctx::c_ctx ctx) = 0;
    virtual D_cdesc descriptor(ctx::c_ctx ctx) = 0;
};

// A site over the dispatcher (also for an empty one, which then gets no events and is not
// stored in the context).
TPtr<I_site> create_site(ctx::c_ctx ctx, TPtr<input::I_input> input);

// The site under key 112, empty without one.
TPtr<I_site> site_of(const ctx::c_ctx& ctx);
// failed without a site; else the site's set_tool.
result32 switch_to(const ctx::c_ctx& ctx, TPtr<I_tool> tool);

extern const D_cdesc stock_create;
extern const D_cdesc stock_ctrl;
extern const D_cdesc stock_drag;
extern const D_cdesc stock_edit;
extern const D_cdesc stock_free;
extern const D_cdesc stock_rect_sel;

} // namespace qvo::tools

extern const qvo::D_cdesc stock_hold;

namespace qvo {

// Binds one member function of a tool as an input handler; the tool is not counted (the
// site keeps the tool alive while the binding exists).
template <class T>
class T_call_event_handler : public O_entity_root, public input::I_handler {
public:
    using member = result32 (T::*)(ctx::c_ctx, const input::DEvent&);
    result32 final_construct(T* tool, member fn)
    {
        m_tool = tool;
        m_fn = fn;
        return ok;
    }
    result32 handle(ctx::c_ctx ctx, const input::DEvent& ev) override { return (m_tool->*m_fn)(ctx, ev); }

private:
    T* m_tool = nullptr;
    member m_fn = nullptr;
};

template <class T>
TPtr<input::I_handler> make_event_handler(T* tool, typename T_call_event_handler<T>::member fn)
{
    return create_entity<input::I_handler, T_call_event_handler<T>>(tool, fn);
}

} // namespace qvo
