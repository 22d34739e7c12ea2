/*
 * Turns window messages into input events and keeps count of pointer captures. on_message filters
 * by message range, translate maps the message and publishes the event in the context, and the
 * handler set by set_input then receives it; publishing comes first so that the handler can read
 * the values there. A cursor request yields no event and is answered from the cursor stored in the
 * context. The capture state feeds back into on_message, where it decides the final answer.
 */
#include "libs/qvow/input/WinDriver.h"

#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/ctx/Keys.h"
#include "platform/user/WinUser.h"

namespace qvo::input {

namespace {

constexpr LONG key_lbdown_point = 0x24;
constexpr LONG key_lbup_point = 0x25;
constexpr LONG key_rbdown_point = 0x26;
constexpr LONG key_rbup_point = 0x27;

constexpr UINT first_mouse = 0x200;
constexpr UINT last_mouse = 0x20D;
constexpr UINT first_key = 0x100;
constexpr UINT last_key = 0x109;

struct MouseRow {
    DEvent event;
    LONG point_key; // 0: none
};

// Indexed by message - 0x200; the middle button, the wheel and the rest give no event.
constexpr MouseRow mouse_table[] = {
    {mouse_move, 0},          {mouse_lbdown, key_lbdown_point}, {mouse_lbup, key_lbup_point},
    {mouse_lbdbl, 0},         {mouse_rbdown, key_rbdown_point}, {mouse_rbup, key_rbup_point},
    {mouse_rbdbl, 0},         {event_none, 0},                  {event_none, 0},
    {event_none, 0},          {event_none, 0},                  {event_none, 0},
    {event_none, 0},          {event_none, 0},
};
// Ties the table to the range check: translate indexes it with message - first_mouse, so a wider
// range without more rows would read past its end.
static_assert(std::size(mouse_table) == last_mouse - first_mouse + 1);

INT32 modifiers_of(BYTE bits)
{
    return ((bits & MK_SHIFT) ? modifier_shift : 0) | ((bits & MK_CONTROL) ? modifier_control : 0);
}

// VK_LEFT to VK_DOWN are four consecutive codes (left, up, right, down), so one range test covers
// the arrows.
bool is_key_event(WPARAM vk)
{
    return vk == VK_ESCAPE || (vk >= VK_LEFT && vk <= VK_DOWN) || vk == VK_DELETE;
}

class IMP_win_driver : public O_entity_root, public I_win_driver, public I_driver {
public:
    result32 final_construct(ctx::c_ctx, HWND window)
    {
        m_window = window;
        return ok;
    }

    // ---- window side ----
    result32 on_message(ctx::c_ctx ctx, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        const bool mouse = message >= first_mouse && message <= last_mouse;
        const bool key = message >= first_key && message <= last_key;
        if (message != WM_SETCURSOR && !mouse && !key)
            return message_not_consumed;
        const DEvent ev = translate(ctx, message, wParam, lParam);
        result32 answer = message_not_consumed;
        if (ev.code != event_none.code && m_handler)
            answer = m_handler->handle(ctx, ev);
        // A handler's success other than consumed is reduced to not consumed; a negative failure
        // skips this block and keeps its value.
        if (answer.value() >= 0 && answer.value() != message_consumed) {
            answer = message_not_consumed;
            if (message == WM_SETCURSOR) {
                c_variant cursor = ctx.get_raw(ctx::keys::cursor);
                if (cursor.has<void*>()) {
                    // With a null module LoadCursorW looks among the system's predefined cursors,
                    // so the context value is a cursor resource identifier, not a cursor handle.
                    SetCursor(LoadCursorW(nullptr, static_cast<LPCWSTR>(cursor.get<void*>())));
                    answer = message_consumed;
                }
            }
        }
        // Held capture overrides the answer, even a handler's failure.
        if (m_flags & 1)
            answer = message_consumed;
        return answer;
    }
    result32 on_pair(INT32, INT32) override { return message_not_consumed; }

    DEvent translate(ctx::c_ctx ctx, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= first_mouse && message <= last_mouse) {
            // The SHORT casts keep the sign: with the mouse captured the pointer can be left of or
            // above the client area, and 0xFFFF must become -1, not 65535. The point is stored
            // before the table lookup, so it is updated even when the message gives no event.
            m_point = {static_cast<double>(static_cast<SHORT>(lParam & 0xFFFF)),
                       static_cast<double>(static_cast<SHORT>((lParam >> 16) & 0xFFFF))};
            const MouseRow& row = mouse_table[message - first_mouse];
            if (row.event.code == event_none.code)
                return event_none;
            DEvent ev = row.event;
            ev.flags = modifiers_of(static_cast<BYTE>(wParam & 0xFF));
            ctx.put_value_at(ctx::level_view, ctx::keys::pointer_position, m_point);
            ctx.put_value_at(ctx::level_view, ctx::keys::key_event, ev);
            // Only presses and releases of the left and right buttons have a key, so moves leave
            // the last press and release points readable. Message 0x201, for example, takes row 1
            // and stores its point under 0x24.
            if (row.point_key)
                ctx.put_value_at(ctx::level_view, row.point_key, m_point);
            return ev;
        }
        // Only a key going down is an event, so that one press acts once; the modifiers are
        // the keyboard's state at that moment.
        if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && is_key_event(wParam)) {
            // GetKeyState returns a negative value while the key is down. Key messages carry no
            // modifier bits in wParam, unlike mouse messages, so they are asked for here.
            const INT32 mods = (GetKeyState(VK_SHIFT) < 0 ? modifier_shift : 0) |
                               (GetKeyState(VK_CONTROL) < 0 ? modifier_control : 0);
            const DEvent ev{static_cast<INT32>(wParam), qualifier_input | mods, 0};
            ctx.put_value_at(ctx::level_view, ctx::keys::key_event, ev);
            return ev;
        }
        return event_none;
    }

    // ---- driver side ----
    result32 capture_pointer(ctx::c_ctx, INT32 bits) override
    {
        // Nested captures are counted and only the first one calls SetCapture.
        if (bits & 1) {
            if (m_captures == 0)
                SetCapture(m_window);
            ++m_captures;
        }
        m_flags |= bits;
        if (bits & 2)
            ++m_second;
        if (bits & 4)
            ++m_third;
        return ok;
    }
    result32 release_pointer(ctx::c_ctx, INT32 bits) override
    {
        // An unbalanced release leaves the counts at zero.
        if ((bits & 1) && m_captures > 0 && --m_captures == 0) {
            // Reached when the last nested capture ends: after two captures, the first release
            // only lowers the count from 2 to 1 and the mouse stays captured.
            ReleaseCapture();
            m_flags &= ~1;
        }
        if ((bits & 2) && m_second > 0) {
            m_flags &= ~2;
            --m_second;
        }
        if ((bits & 4) && m_third > 0) {
            m_flags &= ~4;
            --m_third;
        }
        return ok;
    }
    // Returns the bits gathered by capture_pointer, not the state of Shift and Control.
    INT32 modifier_flags() override { return m_flags; }
    result32 set_input(ctx::c_ctx, TPtr<I_input> input) override
    {
        // A null input clears the handler; events are then still translated and published, but
        // delivered to nobody.
        m_handler = input ? TPtr<I_handler, NORC>(query<I_handler>(input).get()) : TPtr<I_handler, NORC>();
        return ok;
    }
    DPoint pointer_position() override { return m_point; }

private:
    INT32 m_captures = 0;
    INT32 m_second = 0;
    INT32 m_third = 0;
    INT32 m_flags = 0;
    // Not counted: the dispatcher owns the driver.
    TPtr<I_handler, NORC> m_handler;
    HWND m_window = nullptr;
    DPoint m_point{0, 0};
};

} // namespace

TPtr<I_win_driver> create_win_driver(ctx::c_ctx ctx, HWND window)
{
    return create_entity<I_win_driver, IMP_win_driver>(ctx, window);
}

} // namespace qvo::input
