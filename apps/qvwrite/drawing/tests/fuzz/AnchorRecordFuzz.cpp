// Anchor records of a native document from arbitrary bytes: the record reader and an anchor
// field read through an archive either take them or refuse them cleanly.
#include "apps/qvwrite/drawing/AnchorRecord.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    wdraw::AnchorRecord record;
    (void)wdraw::ReadAnchorRecord(std::span<const BYTE>(data, size), record);
    std::vector<BYTE> bytes(data, data + size);
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    GFieldAnchor field(0, GFieldAnchor::Pending, nullptr, nullptr);
    try {
        field.Load(ar);
    } catch (CException* e) {
        e->Delete();
    }
    return 0;
}
