#include "libs/qvo/signals/Signals.h"

#include "libs/qvo/layout/SignalBus.h"

namespace qvo::signals {

namespace {

result32 send(const ctx::c_ctx& ctx, LONG busKey, const ctx::c_ctx& to, LONG code, LONG_PTR parameter)
{
    TPtr<I_bus> bus = ctx.entity<I_bus>(busKey);
    if (!bus)
        return failed;
    return bus->fire(to, code, parameter);
}

bool has_bus(const ctx::c_ctx& ctx, LONG busKey)
{
    return static_cast<bool>(ctx.entity<I_bus>(busKey));
}

} // namespace

result32 fire_view(ctx::c_ctx ctx, LONG code)
{
    return send(ctx, ctx::keys::view_bus, ctx, code, 0);
}

result32 fire_view_change(ctx::c_ctx ctx)
{
    return send(ctx, ctx::keys::view_bus, ctx, code_view_change, 0);
}

result32 fire_view_change(ctx::c_ctx ctx, const DRect& rect)
{
    return send(ctx, ctx::keys::view_bus, ctx, code_view_change, reinterpret_cast<LONG_PTR>(&rect));
}

result32 fire_cursor_change(ctx::c_ctx ctx)
{
    return send(ctx, ctx::keys::view_bus, ctx, code_cursor_change, 0);
}

result32 fire_doc_change(ctx::c_ctx ctx)
{
    return send(ctx, ctx::keys::document_bus, ctx, code_doc_change, 0);
}

result32 fire_doc_change_objects_pose(ctx::c_ctx ctx, TPtr<I_entity> object)
{
    if (!has_bus(ctx, ctx::keys::view_bus))
        return failed;
    ctx::c_ctx call = ctx::c_ctx::method(ctx);
    call.put_entity(ctx::keys::signal_arg, object);
    return send(ctx, ctx::keys::view_bus, call, code_doc_change_objects_pose, 0);
}

result32 fire_show_context_menu(ctx::c_ctx ctx)
{
    if (!has_bus(ctx, ctx::keys::view_bus))
        return failed;
    return send(ctx, ctx::keys::view_bus, ctx::c_ctx::method(ctx), code_show_context_menu, 0);
}

result32 fire_insert_object(ctx::c_ctx ctx, const DRect& rect, TPtr<I_entity> object)
{
    if (!has_bus(ctx, ctx::keys::view_bus))
        return failed;
    ctx::c_ctx call = ctx::c_ctx::method(ctx);
    call.put_value(ctx::keys::signal_arg, rect);
    call.put_entity(ctx::keys::signal_object, object);
    return send(ctx, ctx::keys::view_bus, call, code_insert_object, 0);
}

result32 fire_signal_change_sel_root(ctx::c_ctx ctx, TPtr<I_entity> root)
{
    if (!has_bus(ctx, ctx::keys::view_bus))
        return failed;
    ctx::c_ctx call = ctx::c_ctx::method(ctx);
    call.put_entity(ctx::keys::signal_arg, root);
    return send(ctx, ctx::keys::view_bus, call, code_change_sel_root, 0);
}

} // namespace qvo::signals
