/*
 * One table read forwards and searched backwards pairs slide types with size kinds, and one factor
 * converts lengths both ways, clamped before narrowing.
 */
#include "apps/qvshow/pptx/SlideSize.h"

#include <array>
#include <limits>

namespace msoxie {

namespace {
// Index: the type's position - 1.
constexpr std::array<int, 16> kKindOfType = {12, 11, 2, 0, 13, 7, 8, 10, 1, 3, 5, 4, 6, 9, 8, 8};
} // namespace

int SizeKindFromType(std::uint32_t type)
{
    // Zero is ruled out first, since the unsigned type - 1 would wrap.
    return type >= 1 && type <= kKindOfType.size() ? kKindOfType[type - 1] : 8;
}

// Types 15 and 16 share kind 8 with type 7, so they come back as 7.
std::optional<std::uint32_t> TypeFromSizeKind(int kind)
{
    // The first 14 types name each kind once.
    for (std::uint32_t i = 0; i < 14; ++i)
        if (kKindOfType[i] == kind)
            return i + 1;
    return std::nullopt;
}

std::int64_t PointsToEmu(double points)
{
    constexpr double kLimit = 27273042316900.0;
    const double emu = points * double(kEmuPerPoint);
    // Only NaN differs from itself; it would pass both limit comparisons below and reach the cast.
    if (!(emu == emu))
        return 0;
    return std::int64_t(emu > kLimit ? kLimit : emu < -kLimit ? -kLimit : emu);
}

int EmuToPoints(std::int64_t emu)
{
    const std::int64_t pt = emu / kEmuPerPoint;
    if (pt > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (pt < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(pt);
}

} // namespace msoxie
