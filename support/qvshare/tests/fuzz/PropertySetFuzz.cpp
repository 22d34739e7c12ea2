// Reads arbitrary bytes as a property-set stream, then as both summary streams. Readers refuse
// or accept; none may crash, hang or read outside the input. What is accepted writes back and
// reads again.
#include "support/qvshare/summary/PropertySet.h"
#include "support/qvshare/summary/SummInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto result = qvshare::ReadPropertySetStream(std::span<const BYTE>(data, size));
    if (result.error.empty()) {
        std::vector<BYTE> again = qvshare::WritePropertySetStream(result.sections);
        if (!qvshare::ReadPropertySetStream(again).error.empty())
            abort(); // what we write must read back
    }
    CXSummInfo info;
    if (info.LoadSummaryStream(data, size))
        info.SummaryStreamBytes();
    if (info.LoadDocSummaryStream(data, size))
        info.DocSummaryStreamBytes();
    return 0;
}
