// Legacy drawing anchor texts: eight numbers or a refusal, never a crash.
#include "apps/qvcalc/xlsx/XlsxRun.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int anchor[8];
    (void)ParseLegacyAnchor(std::string_view(reinterpret_cast<const char*>(data), size), anchor);
    return 0;
}
