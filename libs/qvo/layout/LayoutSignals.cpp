#include "libs/qvo/layout/LayoutSignals.h"

#include "libs/qvo/ctx/Context.h"
#include "libs/qvo/layout/SignalBus.h"

namespace qvo::layout_signals {

namespace {

result32 fire_view(const ctx::c_ctx& c, LONG code, LONG_PTR parameter)
{
    TPtr<signals::I_bus> bus = c.entity<signals::I_bus>(ctx::keys::view_bus);
    if (!bus)
        return failed;
    return bus->fire(c, code, parameter);
}

} // namespace

result32 view_changed(const ctx::c_ctx& c)
{
    return fire_view(c, code_view_change, 0);
}

result32 view_changed(const ctx::c_ctx& c, const TDRect<double>& r)
{
    return fire_view(c, code_view_change, reinterpret_cast<LONG_PTR>(&r));
}

result32 sel_root_changed(const ctx::c_ctx& c, TPtr<I_entity> root)
{
    TPtr<signals::I_bus> bus = c.entity<signals::I_bus>(ctx::keys::view_bus);
    if (!bus)
        return failed;
    ctx::c_ctx call = ctx::c_ctx::method(c);
    call.put_entity(ctx::keys::signal_arg, root);
    return bus->fire(call, code_sel_root, 0);
}

} // namespace qvo::layout_signals
