#include "servers/qvdraw/shape-model/BuiltinGuides.h"

#include "servers/qvdraw/shape-model/Operators.h"

namespace qvo::shapes {

namespace {

constexpr builtin_guide constant(const char16_t* name, UINT32 id, double value)
{
    return {name, builtin_id(id), builtin_kind::constant, value, 0, 0, 0, 0, 0};
}
constexpr builtin_guide variable(const char16_t* name, UINT32 id)
{
    return {name, builtin_id(id), builtin_kind::variable, 0, 0, 0, 0, 0, 0};
}
// "*/ arg 1 divisor"
constexpr builtin_guide part(const char16_t* name, UINT32 id, INT32 arg, double divisor)
{
    return {name, builtin_id(id), builtin_kind::formula, 0, op_mul_div, arg, 0, 1, divisor};
}
constexpr builtin_guide pair(const char16_t* name, UINT32 id, INT32 op, INT32 x, INT32 y)
{
    return {name, builtin_id(id), builtin_kind::formula, 0, op, x, y, 0, 0};
}

// In lookup order; ids as the formula language numbers them.
constexpr builtin_guide kGuides[] = {
    constant(u"3cd4", 0x80000001, 16200000),
    constant(u"3cd8", 0x80000002, 8100000),
    constant(u"5cd8", 0x80000003, 13500000),
    constant(u"7cd8", 0x80000004, 18900000),
    variable(u"b", 0x80000005),
    constant(u"cd2", 0x80000006, 10800000),
    constant(u"cd4", 0x80000007, 5400000),
    constant(u"cd8", 0x80000008, 2700000),
    variable(u"h", 0x80000009),
    part(u"hc", 0x8000000A, guide_w, 2),
    part(u"hd2", 0x8000000B, guide_h, 2),
    part(u"hd4", 0x8000000C, guide_h, 4),
    part(u"hd5", 0x8000000D, guide_h, 5),
    part(u"hd6", 0x8000000E, guide_h, 6),
    part(u"hd8", 0x8000000F, guide_h, 8),
    variable(u"l", 0x80000010),
    pair(u"ls", 0x80000011, op_max, guide_w, guide_h),
    variable(u"r", 0x80000012),
    pair(u"ss", 0x80000013, op_min, guide_w, guide_h),
    part(u"ssd2", 0x80000014, guide_ss, 2),
    part(u"ssd4", 0x80000015, guide_ss, 4),
    part(u"ssd6", 0x80000016, guide_ss, 6),
    part(u"ssd8", 0x80000017, guide_ss, 8),
    variable(u"t", 0x80000018),
    part(u"vc", 0x80000019, guide_h, 2),
    variable(u"w", 0x8000001A),
    part(u"wd2", 0x8000001B, guide_w, 2),
    part(u"wd4", 0x8000001C, guide_w, 4),
    part(u"wd5", 0x8000001E, guide_w, 5),
    part(u"wd6", 0x8000001D, guide_w, 6),
    part(u"wd8", 0x8000001F, guide_w, 8),
    part(u"wd10", 0x80000020, guide_w, 10),
    part(u"wd32", 0x80000021, guide_w, 32),
    part(u"hd3", 0x80000022, guide_h, 3),
    part(u"wd3", 0x80000023, guide_w, 3),
    part(u"ssd16", 0x80000024, guide_ss, 16),
    part(u"ssd32", 0x80000025, guide_ss, 32),
};

} // namespace

const builtin_guide* builtin_by_id(INT32 id)
{
    for (const builtin_guide& g : kGuides)
        if (g.id == id)
            return &g;
    return nullptr;
}

INT32 builtin_guide_id(std::u16string_view token)
{
    for (const builtin_guide& g : kGuides)
        if (token == g.name)
            return g.id;
    return -1;
}

} // namespace qvo::shapes
