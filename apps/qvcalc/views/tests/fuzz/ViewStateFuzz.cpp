// The grid's view-state record over any bytes: a damaged record is refused and leaves the view
// as it was; what loads saves to a record that loads again.
#include "apps/qvcalc/views/GridView.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CSGridView view;
    const std::vector<BYTE> before = view.SaveViewState();
    const std::span<const BYTE> bytes(data, size);
    if (!view.LoadViewState(bytes)) {
        if (view.SaveViewState() != before)
            std::abort();
        return 0;
    }
    CSGridView again;
    if (!again.LoadViewState(view.SaveViewState()))
        std::abort();
    return 0;
}
