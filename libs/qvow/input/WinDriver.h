// The input driver of a canvas window: window messages become the core's input events, with
// the pointer position and the event published in the context, the tools' cursor, and mouse
// capture for the dispatcher.
#pragma once

#include "libs/qvo/input/Event.h"
#include "libs/qvo/input/Input.h"
#include "platform/win/WinDef.h"

namespace qvo::input {

// Answers of the window side.
inline constexpr LONG message_consumed = 0x10001;
inline constexpr LONG message_not_consumed = 0x10002;

class I_win_driver : public virtual I_entity {
public:
    // consumed, not consumed, or the input handler's negative failure.
    virtual result32 on_message(ctx::c_ctx ctx, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // Always not consumed.
    virtual result32 on_pair(INT32 a, INT32 b) = 0;
    // The message's event (also published in the context); event_none when it maps to none.
    virtual DEvent translate(ctx::c_ctx ctx, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// The window handle is kept and not checked.
TPtr<I_win_driver> create_win_driver(ctx::c_ctx ctx, HWND window);

} // namespace qvo::input
