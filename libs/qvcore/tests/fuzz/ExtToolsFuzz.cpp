// The external-tools file text from outside: any bytes parse into at most ten tools.
#include "libs/qvcore/frame/QVMDIFrame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    const auto tools = qvcore::ParseExternalTools(text);
    if (tools.size() > qvcore::kMaxExternalTools)
        std::abort();
    for (const auto& tool : tools)
        if (tool.kind != 1 && tool.kind != 2)
            std::abort();
    return 0;
}
