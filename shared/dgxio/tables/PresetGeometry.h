// The two forms of a preset shape's adjust values that the converters translate: the drawing
// side's adjust list and DrawingML's named guides. The reader-writer's preset-geometry object
// holds these fields beside its others.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dgxio {

struct AdjustValue {
    std::int32_t index = -1;
    std::int32_t value = 0;
    bool operator==(const AdjustValue&) const = default;
};

struct Guide {
    std::u16string name;
    std::u16string formula; // empty: written as "val " and the value
    std::int32_t value = 0;
    bool operator==(const Guide&) const = default;
};

struct PresetGeometry {
    std::vector<AdjustValue> adjust;
    std::vector<Guide> guides;
};

} // namespace dgxio
