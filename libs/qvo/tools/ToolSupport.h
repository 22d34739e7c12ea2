// What the interaction tools share: the handler adapter for their member functions and the
// readers and writers of the context values they use.
#pragma once

#include "libs/qvo/tools/MouseHandlers.h"

namespace qvo {
class I_layers_manager;
class I_selection;
class I_tracker;
class I_track_handle;
} // namespace qvo

namespace qvo::tools {

// Binds a member function of a tool; the tool is not counted (the site keeps it alive while
// the binding exists, and the next tool clears the bindings).
template <class T>
class T_event_handler_adapter : public implMouseEventBase {
public:
    using member = result32 (T::*)(ctx::c_ctx, const input::DEvent*);
    result32 final_construct(T* tool, member fn)
    {
        m_fn = fn;
        m_tool = tool;
        return ok;
    }
    result32 on_event(ctx::c_ctx ctx, const input::DEvent& ev) override { return (m_tool->*m_fn)(ctx, &ev); }

private:
    member m_fn = nullptr;
    T* m_tool = nullptr;
};

template <class T>
TPtr<input::I_handler> make_handler(const ctx::c_ctx&, T* tool, typename T_event_handler_adapter<T>::member fn)
{
    return create_entity<input::I_handler, T_event_handler_adapter<T>>(tool, fn);
}

} // namespace qvo::tools

namespace qvo::ctx {

TPtr<tools::I_site> get_tool_site(c_ctx ctx);
TPtr<I_layers_manager> get_layers_manager(c_ctx ctx);
// A zero point when absent.
DPoint get_point_value(c_ctx ctx);
TPtr<I_entity> get_hovered(c_ctx ctx);
TPtr<I_tracker> get_current_tracker(c_ctx ctx);
// Empty when nothing was deferred.
TPtr<I_entity> get_deferred_click(c_ctx ctx);
TPtr<I_selection> get_selection(c_ctx ctx);
// Stores at level 6 under key 118 (an empty entity too); nothing without a level-6 container.
void set_deferred_click(c_ctx ctx, TPtr<I_entity> entity);

} // namespace qvo::ctx

namespace qvo {

// The track handle an entity variant holds; empty for any other variant.
TPtr<I_track_handle> to_track_handle(const c_variant& v);

} // namespace qvo
