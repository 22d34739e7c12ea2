// The document stream of a native file read from arbitrary bytes: a clean error or a document.
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
int Decline(LPCWSTR, UINT, UINT) { return IDNO; }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvmfc::SetMessageBoxHook(Decline);
    std::vector<BYTE> bytes(data, data + size);
    auto* doc = new CWDocument;
    {
        CMemFile file(bytes.data(), UINT(bytes.size()));
        CArchive ar(&file, CArchive::load);
        try {
            doc->Serialize(ar);
            doc->LayoutAllBodies();
        } catch (CException* e) {
            e->Delete();
        }
    }
    doc->OnCloseDocument();
    return 0;
}
