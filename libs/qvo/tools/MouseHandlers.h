// Reusable input handlers that turn pointer events into hover feedback, press and double-
// click actions on the object under the pointer, context menus and selection clearing.
#pragma once

#include "libs/qvo/tools/ToolSite.h"

namespace qvo::tools {

inline constexpr LONG cursor_wait = 32514;
inline constexpr LONG cursor_cross = 32515;
inline constexpr LONG cursor_move = 32646;
inline constexpr LONG cursor_not_allowed = 32648;
inline constexpr LONG cursor_hand = 32649;

class implMouseEventBase : public O_entity_root, public input::I_handler {
public:
    ~implMouseEventBase() override;
    // Keeps the handler alive for the call, then on_event.
    result32 handle(ctx::c_ctx ctx, const input::DEvent& ev) override;
    virtual result32 on_event(ctx::c_ctx ctx, const input::DEvent& ev) = 0;
};

class base_on_hit_or_not : public implMouseEventBase {
public:
    // Hit test through the layers manager (key 256) at the pointer position (key 35).
    result32 on_event(ctx::c_ctx ctx, const input::DEvent& ev) override;
    virtual result32 on_hit(ctx::c_ctx ctx, const input::DEvent& ev, TPtr<I_entity> hit);
    virtual result32 on_miss(ctx::c_ctx ctx, const input::DEvent& ev);
};

TPtr<input::I_handler> make_on_mouse_move(ctx::c_ctx ctx);
TPtr<input::I_handler> make_on_mouse_down(ctx::c_ctx ctx);
TPtr<input::I_handler> make_on_mouse_dbl(ctx::c_ctx ctx);
TPtr<input::I_handler> make_on_mouse_context(ctx::c_ctx ctx);
TPtr<input::I_handler> make_pass_event(ctx::c_ctx ctx);
TPtr<input::I_handler> make_mute_event(ctx::c_ctx ctx);

// Stores the cursor id under key 114 at level 6, then fires the cursor change (whose
// result is answered: failed without a view bus).
result32 apply_tool_cursor(ctx::c_ctx ctx, LONG cursor);
// Stores 0 under key 114 at level 6, without a signal.
result32 reset_tool_cursor(ctx::c_ctx ctx);
// 1 for a left press, 2 for a right press, else 0, under key 116 at level 6.
result32 record_pressed_button(ctx::c_ctx ctx, const input::DEvent& ev);
LONG get_pressed_button(ctx::c_ctx ctx);
// The release of the recorded button, or event_none.
input::DEvent pressed_button_up_event(ctx::c_ctx ctx);

} // namespace qvo::tools
