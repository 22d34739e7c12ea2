// Autocorrect files from arbitrary bytes: a read keeps the entries before a fault and ends with
// the archive's exception, never reads out of bounds; what was read writes and reads back equal.
#include "libs/qvcore/autocorrect/AutoCorrect.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    CQVAutoCorrArr list;
    try {
        CMemFile file(bytes.data(), UINT(bytes.size()));
        CArchive ar(&file, CArchive::load);
        list.Serialize(ar);
    } catch (CException* e) {
        e->Delete();
    }
    CMemFile out;
    {
        CArchive ar(&out, CArchive::store);
        list.Serialize(ar);
        ar.Close();
    }
    const UINT length = UINT(out.GetLength());
    BYTE* written = out.Detach();
    CQVAutoCorrArr again;
    {
        CMemFile in(written, length);
        CArchive ar(&in, CArchive::load);
        again.Serialize(ar);
    }
    free(written);
    if (again != list)
        std::abort();
    return 0;
}
