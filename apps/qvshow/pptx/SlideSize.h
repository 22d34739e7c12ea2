// The slide size between the package (EMU and ST_SlideSizeType positions) and the page setup
// (points and size kinds).
#pragma once

#include <cstdint>
#include <optional>

namespace msoxie {

inline constexpr std::int64_t kEmuPerPoint = 12700;

// The size kind of a 1-based ST_SlideSizeType position; 8 (custom) for unknown positions.
int SizeKindFromType(std::uint32_t type);
// The type written for a size kind; none outside kinds 0 to 13.
std::optional<std::uint32_t> TypeFromSizeKind(int kind);
// EMU to whole points, truncated toward zero; clamped into 32 bits.
int EmuToPoints(std::int64_t emu);
// Points to EMU, truncated; out-of-range and undefined values are held inside DrawingML's
// coordinate range (27273042316900 EMU).
std::int64_t PointsToEmu(double points);

} // namespace msoxie
