// The object view's reading of dropped and pasted object data over any bytes: it never reads
// outside them.
#include "apps/qvcalc/views/ObjectData.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the size given, so that a read past it is caught.
    const std::vector<BYTE> bytes(data, data + size);
    calcviews::ObjectDescriptorInfo info;
    (void)calcviews::ReadObjectDescriptor(bytes, info);
    return 0;
}
