// A rectangle item as a document's archive holds it (client item, exchange record, companion),
// read from outside bytes: it loads or is refused with an archive exception.
#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    static CQVDoc* doc = [] {
        auto* d = new CQVDoc;
        d->m_bAutoDelete = FALSE;
        return d;
    }();
    std::vector<BYTE> bytes(data, data + size);
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    ar.m_pDocument = doc;
    CQVOleRectItem item;
    try {
        item.Serialize(ar);
    } catch (CException* e) {
        e->Delete();
    }
    return 0;
}
