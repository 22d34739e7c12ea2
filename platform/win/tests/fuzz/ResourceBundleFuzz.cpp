// Reads arbitrary bytes as a resource bundle and as an ELF file carrying one, then looks up and
// reads every resource found.
#include "platform/win/Resource.h"
#include "platform/win/internal/Bundle.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Touch(const qvwin::detail::ResourceSet& set)
{
    unsigned sum = 0;
    for (const qvwin::detail::ResourceEntry& e : set.Entries()) {
        for (DWORD i = 0; i < e.size + 2; ++i) // the two zero bytes after the data belong too
            sum += e.data[i];
        bool typeSeen = false;
        LPCWSTR type = e.typeName ? e.typeName : MAKEINTRESOURCEW(e.typeId);
        LPCWSTR name = e.name ? e.name : MAKEINTRESOURCEW(e.nameId);
        if (!set.Find(type, name, typeSeen) || !typeSeen)
            std::abort();
    }
    (void)sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const BYTE> bytes(data, size);
    qvwin::detail::ResourceSet set;
    if (set.Read(bytes))
        Touch(set);
    std::span<const BYTE> section;
    qvwin::detail::ResourceSet inElf;
    if (qvwin::detail::FindElfSection(bytes, qvwin::detail::kBundleSection, section) && inElf.Read(section))
        Touch(inElf);
    return 0;
}
