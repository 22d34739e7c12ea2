// The "Buttons" registry value from arbitrary bytes: every record read is kept, and a value
// taken whole writes back byte for byte.
#include "apps/qvwrite/frames/XCCustomToolBar.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<XCBtnInfo> buttons;
    const BOOL ok = ParseButtonsValue(std::span<const BYTE>(data, size), buttons);
    if (buttons.size() > size / 4 + 1)
        std::abort();
    if (!ok)
        return 0;
    const std::vector<BYTE> back = BuildButtonsValue(buttons);
    if (back.size() != size || !std::equal(back.begin(), back.end(), data))
        std::abort();
    return 0;
}
