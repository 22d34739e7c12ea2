// Form designs from arbitrary bytes: a design either is refused or reads whole, stays within
// its limits, and writes back to text that reads as the same design.
#include "support/qvviewforms/FormDesign.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto design = qvforms::ParseDesign(data, size);
    if (!design)
        return 0;
    if (design->controls.size() > qvforms::kMaxControls || design->width < 1 || design->width > qvforms::kMaxExtent)
        std::abort();
    const std::string text = qvforms::WriteDesign(*design);
    auto again = qvforms::ParseDesign(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (!again || again->controls.size() != design->controls.size() || again->title != design->title ||
        again->script != design->script)
        std::abort();
    return 0;
}
