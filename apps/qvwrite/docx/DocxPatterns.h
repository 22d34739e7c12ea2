// Two-colour pattern fills of shapes: the newer markup's preset names and the drawing layer's
// pattern indexes (0 to 47, which also number the pool's pattern pictures).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace docx {

// The pattern index a preset name prints as: the index the preset maps to, or for the six presets
// that map to none (horz, vert, cross, dnDiag, upDiag, diagCross) the index of the pattern drawn
// alike. None for a name that is no preset.
std::optional<std::int32_t> PatternIndexOfPreset(std::u16string_view name);

// The preset name of a pattern index; empty outside 0 to 47.
std::u16string_view PresetOfPatternIndex(std::int32_t index);

} // namespace docx
