// The signed 32-bit result that nearly every drawing-object operation returns.
#pragma once

#include "platform/win/WinDef.h"

namespace qvo {

// Success is any value >= 0; callers test succeeded(), never equality with one value.
class result32 {
public:
    constexpr result32() = default;
    constexpr result32(INT32 value) : m_value(value) {}
    constexpr INT32 value() const { return m_value; }
    constexpr bool succeeded() const { return m_value >= 0; }
    constexpr bool is_failure() const { return m_value < 0; }
    constexpr operator INT32() const { return m_value; }

private:
    INT32 m_value = 0;
};

inline constexpr result32 ok{0};
inline constexpr result32 done{1};
inline constexpr result32 nothing_done{2};
inline constexpr result32 failed{-1};
inline constexpr result32 not_implemented{-2};
inline constexpr result32 not_found{-3};
inline constexpr result32 handled{0x10001};
inline constexpr result32 not_handled{0x10002};
inline constexpr result32 action_done{0x20001};
inline constexpr result32 action_unrecognised{0x20002};

} // namespace qvo
