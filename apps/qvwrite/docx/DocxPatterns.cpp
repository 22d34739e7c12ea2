#include "apps/qvwrite/docx/DocxPatterns.h"

#include "shared/dgxio/tables/Tables.h"

#include <iterator>
#include <utility>

namespace docx {

namespace {

// The preset names in their order (the pattern map counts them from 1).
constexpr std::u16string_view kPresets[] = {
    u"pct5",       u"pct10",      u"pct20",     u"pct25",     u"pct30",      u"pct40",      u"pct50",
    u"pct60",      u"pct70",      u"pct75",     u"pct80",     u"pct90",      u"horz",       u"vert",
    u"ltHorz",     u"ltVert",     u"dkHorz",    u"dkVert",    u"narHorz",    u"narVert",    u"dashHorz",
    u"dashVert",   u"cross",      u"dnDiag",    u"upDiag",    u"ltDnDiag",   u"ltUpDiag",   u"dkDnDiag",
    u"dkUpDiag",   u"wdDnDiag",   u"wdUpDiag",  u"dashDnDiag", u"dashUpDiag", u"diagCross", u"smCheck",
    u"lgCheck",    u"smGrid",     u"lgGrid",    u"dotGrid",   u"smConfetti", u"lgConfetti", u"horzBrick",
    u"diagBrick",  u"solidDmnd",  u"openDmnd",  u"dotDmnd",   u"plaid",      u"sphere",     u"weave",
    u"divot",      u"shingle",    u"wave",      u"trellis",   u"zigZag"};

// The six presets without an index of their own print as the pattern of the same lines: light
// horizontal and vertical lines, the large grid (one line in eight both ways), light diagonals and
// the open diamonds (diagonal lines crossing every eight pixels). The map's own answer, pattern 0
// (5 % dots), showed a cross-hatch as a near-plain fill.
constexpr std::pair<std::u16string_view, std::int32_t> kAlike[] = {
    {u"horz", 11}, {u"vert", 3}, {u"cross", 15}, {u"dnDiag", 2}, {u"upDiag", 10}, {u"diagCross", 39}};

} // namespace

std::optional<std::int32_t> PatternIndexOfPreset(std::u16string_view name)
{
    for (std::size_t i = 0; i < std::size(kPresets); ++i)
        if (kPresets[i] == name) {
            if (const std::optional<std::int32_t> index = dgxio::dml_pattern_codes.forward(std::int32_t(i + 1)))
                return index;
            for (const auto& [preset, index] : kAlike)
                if (preset == name)
                    return index;
            return std::nullopt;
        }
    return std::nullopt;
}

std::u16string_view PresetOfPatternIndex(std::int32_t index)
{
    const std::optional<std::int32_t> preset = dgxio::dml_pattern_codes.backward(index);
    return preset && *preset >= 1 && std::size_t(*preset) <= std::size(kPresets) ? kPresets[*preset - 1]
                                                                                  : std::u16string_view();
}

} // namespace docx
