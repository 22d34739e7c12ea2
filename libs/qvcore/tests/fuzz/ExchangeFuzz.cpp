// The framework's records of a native stream from outside: the first byte picks the current or
// the older form; the rest is read into a form-field cell and a rectangle item, block by block,
// until the data ends or is found damaged.
#include "libs/qvcore/doc/QVRWExchange.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    const int version = data[0] & 1;
    std::vector<BYTE> bytes(data + 1, data + size);
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    CQVRWExchange rw(version);
    rw.Begin(ar);
    CQVCell cell;
    CQVOleRectItem rect;
    try {
        for (int block = 0; block < 64; ++block) {
            rw.SetCurQVCell(&cell);
            rw.SetCurOleRectItem(&rect);
            rw.Read();
        }
    } catch (CException* e) {
        e->Delete();
    }
    rw.SetCurQVCell(nullptr);
    rw.End();
    return 0;
}
