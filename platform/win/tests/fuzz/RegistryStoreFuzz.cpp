// Parses arbitrary bytes as a registry store file; whatever parses must write back the same.
#include "platform/win/RegistryStore.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvreg::RegTree tree;
    auto parsed = qvreg::ParseRegistryStore(std::span<const BYTE>(data, size), tree);
    if (!parsed.ok)
        return 0;
    std::string text = qvreg::SerializeRegistryStore(tree);
    qvreg::RegTree again;
    auto reparsed = qvreg::ParseRegistryStore(
        std::span<const BYTE>(reinterpret_cast<const BYTE*>(text.data()), text.size()), again);
    if (!reparsed.ok || qvreg::SerializeRegistryStore(again) != text)
        std::abort();
    return 0;
}
