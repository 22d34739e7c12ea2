// Feeds arbitrary bytes to the effect record reader (current and older form): it must load or
// throw an archive exception, never crash or read past the data.
#include "libs/pagefx/effect/FX.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CFX fx;
    try {
        CArchive ar(&file, CArchive::load);
        fx.Serialize(ar);
    } catch (CException* e) {
        e->Delete();
    }
    return 0;
}
