#include "libs/qvo/tools/MouseHandlers.h"

#include "libs/qvo/layout/Selection.h"
#include "libs/qvo/objects/ObjectInterfaces.h"
#include "libs/qvo/signals/Signals.h"

namespace qvo::tools {

namespace {

void send_action(const ctx::c_ctx& ctx, const TPtr<I_entity>& target, LONG action)
{
    if (TPtr<I_actions> a = query<I_actions>(target))
        a->do_action(ctx, action);
}

void store_entity_at_view(const ctx::c_ctx& ctx, LONG key, const TPtr<I_entity>& e)
{
    ctx.put_entity_at(ctx::level_view, key, e);
}

// A call context holding the event under key 592.
ctx::c_ctx call_with_event(const ctx::c_ctx& ctx, const input::DEvent& ev)
{
    ctx::c_ctx call = ctx::c_ctx::method(ctx);
    call.put_value(ctx::keys::signal_arg, ev);
    return call;
}

result32 clear_selection_on_miss(const ctx::c_ctx& ctx)
{
    TPtr<I_selection> sel = ctx.entity<I_selection>(ctx::keys::selection);
    if (!sel)
        return failed;
    sel->clear(ctx);
    store_entity_at_view(ctx, ctx::keys::pressed, TPtr<I_entity>());
    return not_handled;
}

class on_mouse_move : public base_on_hit_or_not {
public:
    result32 final_construct(const ctx::c_ctx&) { return ok; }
    result32 on_hit(ctx::c_ctx ctx, const input::DEvent&, TPtr<I_entity> hit) override
    {
        TPtr<I_entity> hovered = ctx.entity<I_entity>(ctx::keys::hovered);
        if (hovered && hit && hovered->identity() == hit->identity()) {
            send_action(ctx, hit, action_move);
            return handled;
        }
        if (hovered) {
            send_action(ctx, hovered, action_leave);
            reset_tool_cursor(ctx);
            store_entity_at_view(ctx, ctx::keys::hovered, TPtr<I_entity>());
        }
        apply_tool_cursor(ctx, cursor_hand);
        send_action(ctx, hit, action_enter);
        store_entity_at_view(ctx, ctx::keys::hovered, hit);
        return handled;
    }
    result32 on_miss(ctx::c_ctx ctx, const input::DEvent&) override
    {
        if (TPtr<I_entity> hovered = ctx.entity<I_entity>(ctx::keys::hovered)) {
            send_action(ctx, hovered, action_leave);
            reset_tool_cursor(ctx);
            store_entity_at_view(ctx, ctx::keys::hovered, TPtr<I_entity>());
            ctx.remove(ctx::keys::cursor);
        }
        return not_handled;
    }
};

class on_mouse_context : public base_on_hit_or_not {
public:
    result32 final_construct(const ctx::c_ctx&) { return ok; }
    result32 on_hit(ctx::c_ctx ctx, const input::DEvent& ev, TPtr<I_entity> hit) override
    {
        store_entity_at_view(ctx, ctx::keys::pressed, hit);
        signals::fire_show_context_menu(call_with_event(ctx, ev));
        return handled;
    }
    result32 on_miss(ctx::c_ctx ctx, const input::DEvent&) override { return clear_selection_on_miss(ctx); }
};

class on_mouse_down : public base_on_hit_or_not {
public:
    result32 final_construct(const ctx::c_ctx&) { return ok; }
    result32 on_event(ctx::c_ctx ctx, const input::DEvent& ev) override
    {
        record_pressed_button(ctx, ev);
        if (ev == input::mouse_rbdown)
            if (TPtr<I_site> site = site_of(ctx))
                site->bind(ctx, input::mouse_rbup, make_on_mouse_context(ctx));
        return base_on_hit_or_not::on_event(ctx, ev);
    }
    result32 on_hit(ctx::c_ctx ctx, const input::DEvent& ev, TPtr<I_entity> hit) override
    {
        store_entity_at_view(ctx, ctx::keys::pressed, hit);
        send_action(call_with_event(ctx, ev), hit, action_lbdown);
        return handled;
    }
    result32 on_miss(ctx::c_ctx ctx, const input::DEvent&) override { return clear_selection_on_miss(ctx); }
};

class on_mouse_dbl : public base_on_hit_or_not {
public:
    result32 final_construct(const ctx::c_ctx&) { return ok; }
    result32 on_event(ctx::c_ctx ctx, const input::DEvent& ev) override
    {
        record_pressed_button(ctx, ev);
        return base_on_hit_or_not::on_event(ctx, ev);
    }
    result32 on_hit(ctx::c_ctx ctx, const input::DEvent& ev, TPtr<I_entity> hit) override
    {
        store_entity_at_view(ctx, ctx::keys::pressed, hit);
        send_action(call_with_event(ctx, ev), hit, action_dblclk);
        return handled;
    }
};

class pass_event : public implMouseEventBase {
public:
    result32 final_construct(const ctx::c_ctx&) { return ok; }
    result32 on_event(ctx::c_ctx, const input::DEvent&) override { return not_handled; }
};

class mute_event : public implMouseEventBase {
public:
    result32 final_construct(const ctx::c_ctx&) { return ok; }
    result32 on_event(ctx::c_ctx, const input::DEvent&) override { return handled; }
};

} // namespace

implMouseEventBase::~implMouseEventBase() = default;

result32 implMouseEventBase::handle(ctx::c_ctx ctx, const input::DEvent& ev)
{
    TPtr<I_entity> keep = outer_entity();
    return on_event(ctx, ev);
}

result32 base_on_hit_or_not::on_event(ctx::c_ctx ctx, const input::DEvent& ev)
{
    TPtr<I_hit_test> layers = ctx.entity<I_hit_test>(ctx::keys::layers_manager);
    const DPoint at = ctx.get<DPoint>(ctx::keys::pointer_position);
    if (!layers || !layers->is_hit(ctx, at))
        return on_miss(ctx, ev);
    c_variant v = layers->hit_object(ctx, at);
    if (v.status().is_failure())
        return v.status();
    return on_hit(ctx, ev, v.entity<I_entity>());
}

result32 base_on_hit_or_not::on_hit(ctx::c_ctx, const input::DEvent&, TPtr<I_entity>)
{
    return not_handled;
}

result32 base_on_hit_or_not::on_miss(ctx::c_ctx, const input::DEvent&)
{
    return not_handled;
}

TPtr<input::I_handler> make_on_mouse_move(ctx::c_ctx ctx)
{
    return create_entity<input::I_handler, on_mouse_move>(ctx);
}
TPtr<input::I_handler> make_on_mouse_down(ctx::c_ctx ctx)
{
    return create_entity<input::I_handler, on_mouse_down>(ctx);
}
TPtr<input::I_handler> make_on_mouse_dbl(ctx::c_ctx ctx)
{
    return create_entity<input::I_handler, on_mouse_dbl>(ctx);
}
TPtr<input::I_handler> make_on_mouse_context(ctx::c_ctx ctx)
{
    return create_entity<input::I_handler, on_mouse_context>(ctx);
}
TPtr<input::I_handler> make_pass_event(ctx::c_ctx ctx)
{
    return create_entity<input::I_handler, pass_event>(ctx);
}
TPtr<input::I_handler> make_mute_event(ctx::c_ctx ctx)
{
    return create_entity<input::I_handler, mute_event>(ctx);
}

result32 apply_tool_cursor(ctx::c_ctx ctx, LONG cursor)
{
    // The cursor id travels as a pointer-sized value.
    ctx.put_value_at<void*>(ctx::level_view, ctx::keys::cursor, reinterpret_cast<void*>(static_cast<INT_PTR>(cursor)));
    return signals::fire_cursor_change(ctx);
}

result32 reset_tool_cursor(ctx::c_ctx ctx)
{
    ctx.put_value_at<void*>(ctx::level_view, ctx::keys::cursor, nullptr);
    return ok;
}

result32 record_pressed_button(ctx::c_ctx ctx, const input::DEvent& ev)
{
    LONG button = 0;
    if (ev == input::mouse_lbdown)
        button = 1;
    else if (ev == input::mouse_rbdown)
        button = 2;
    ctx.put_value_at<LONG>(ctx::level_view, ctx::keys::pressed_button, button);
    return ok;
}

LONG get_pressed_button(ctx::c_ctx ctx)
{
    return ctx.get<LONG>(ctx::keys::pressed_button);
}

input::DEvent pressed_button_up_event(ctx::c_ctx ctx)
{
    switch (get_pressed_button(ctx)) {
    case 1:
        return input::mouse_lbup;
    case 2:
        return input::mouse_rbup;
    default:
        return input::event_none;
    }
}

} // namespace qvo::tools
