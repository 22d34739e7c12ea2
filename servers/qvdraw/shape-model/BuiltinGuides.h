// The built-in guide names of the DrawingML formula language, with their ids and definitions.
#pragma once

#include "platform/win/WinDef.h"

#include <string_view>

namespace qvo::shapes {

enum class builtin_kind { constant, variable, formula };

struct builtin_guide {
    const char16_t* name;
    INT32 id;
    builtin_kind kind;
    double constant;   // the constant's value
    INT32 op;          // formula: operator code
    INT32 argument;    // formula: id of the built-in first argument
    INT32 second;      // formula: id of a built-in second argument, or 0 for the number y
    double y;          // formula: numeric arguments (the divisor pair of "*/")
    double z;
};

constexpr INT32 builtin_id(UINT32 bits)
{
    return static_cast<INT32>(bits);
}

inline constexpr INT32 guide_b = builtin_id(0x80000005);
inline constexpr INT32 guide_h = builtin_id(0x80000009);
inline constexpr INT32 guide_l = builtin_id(0x80000010);
inline constexpr INT32 guide_r = builtin_id(0x80000012);
inline constexpr INT32 guide_ss = builtin_id(0x80000013);
inline constexpr INT32 guide_t = builtin_id(0x80000018);
inline constexpr INT32 guide_w = builtin_id(0x8000001A);
inline constexpr INT32 first_builtin = builtin_id(0x80000001);
// The standard's names hd3, wd3, ssd16 and ssd32 follow the 33 original ids.
inline constexpr INT32 last_builtin = builtin_id(0x80000025);

// The definition of a built-in id; null outside the table.
const builtin_guide* builtin_by_id(INT32 id);
// The id of a built-in name (exact, case-sensitive), or -1.
INT32 builtin_guide_id(std::u16string_view token);

} // namespace qvo::shapes
