// The layout data of outside pages ("mcx_data") and its page dimension.
#include "libs/inmsg/html/McxData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    std::map<std::u16string, std::u16string> values;
    ParseMcxData(text, values);
    int width = 0, height = 0;
    for (const auto& [name, value] : values)
        ReadPageDimension(value, width, height);
    return 0;
}
