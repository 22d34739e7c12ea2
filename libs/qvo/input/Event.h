// Input events: pointer and key events as the drivers hand them to a view's dispatcher.
#pragma once

#include "libs/qvo/core/Variant.h"

namespace qvo::input {

// Two events are the same when code and qualifier are equal; flags are not compared.
struct DEvent {
    INT32 code = -1;
    INT32 qualifier = 0;
    INT32 flags = 0;

    bool same_as(const DEvent& o) const { return code == o.code && qualifier == o.qualifier; }
    friend bool operator==(const DEvent& a, const DEvent& b) { return a.same_as(b); }
};

inline constexpr INT32 qualifier_input = 1024;
inline constexpr INT32 modifier_control = 3;
inline constexpr INT32 modifier_shift = 12;

inline constexpr DEvent mouse_lbdown{0x101, 1024, 0};
inline constexpr DEvent mouse_lbup{0x201, 1024, 0};
inline constexpr DEvent mouse_lbdbl{0x301, 1024, 0};
inline constexpr DEvent mouse_rbdown{0x103, 1024, 0};
inline constexpr DEvent mouse_rbup{0x203, 1024, 0};
inline constexpr DEvent mouse_rbdbl{0x303, 1024, 0};
inline constexpr DEvent mouse_move{0x400, 1024, 0};
inline constexpr DEvent mouse_wheel{4, 1024, 0};
inline constexpr DEvent key_ESC{27, 1024, 0};
inline constexpr DEvent key_DEL{46, 1024, 0};
inline constexpr DEvent key_UP{38, 1024, 0};
inline constexpr DEvent key_DOWN{40, 1024, 0};
inline constexpr DEvent key_LEFT{37, 1024, 0};
inline constexpr DEvent key_RIGHT{39, 1024, 0};
inline constexpr DEvent event_none{-1, 0, 0};

} // namespace qvo::input

namespace qvo::variant_impl {
template <>
struct store_tag<input::DEvent> : std::integral_constant<LONG, 10> {};
} // namespace qvo::variant_impl
