// Feeds arbitrary bytes to the page-background record reader, in both record forms.
#include "libs/pagefx/background/PageBackground.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (int legacy = 0; legacy < 2; ++legacy) {
        std::vector<BYTE> bytes(data, data + size);
        CMemFile file(bytes.data(), UINT(bytes.size()));
        CPageBackground bg;
        bg.m_nLegacy = legacy;
        try {
            CArchive ar(&file, CArchive::load);
            bg.Serialize(ar);
        } catch (CException* e) {
            e->Delete();
        }
    }
    return 0;
}
