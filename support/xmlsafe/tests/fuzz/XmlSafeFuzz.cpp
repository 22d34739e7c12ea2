// Arbitrary bytes through the guarded reader: any input gives a tree or a clean error.
#include "support/xmlsafe/XmlSafe.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto parsed = qv::xmlsafe::ReadDocument({data, size}, "fuzz");
    if (parsed.result.ok != (parsed.doc != nullptr))
        std::abort();
    return 0;
}
