// Another program's RTF offered to a paste, from arbitrary bytes: runs or a clean refusal.
#include "apps/qvwrite/view/TextRtf.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<RtfRun> runs;
    RtfToRuns(std::string_view(reinterpret_cast<const char*>(data), size), runs);
    return 0;
}
