// A workbook window's stored layout over any bytes: a damaged record is refused (or ends the
// archive) and leaves the layout as it was; what reads writes a record that reads the same.
#include "apps/qvcalc/frame/WindowLayout.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

bool ReadLayout(std::vector<BYTE>& bytes, bool withPlacement, CSWindowLayout& out)
{
    out.hasPlacement = withPlacement;
    CMemFile file(bytes.data(), UINT(bytes.size()));
    try {
        CArchive ar(&file, CArchive::load);
        return out.Read(ar);
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte says whether the record starts with a placement.
    const bool withPlacement = data[0] & 1;
    std::vector<BYTE> bytes(data + 1, data + size);
    CSWindowLayout layout;
    const size_t before = layout.paneKinds.size();
    if (!ReadLayout(bytes, withPlacement, layout)) {
        if (layout.paneKinds.size() != before)
            std::abort();
        return 0;
    }
    if (layout.columns.empty() || layout.columns.size() > 2 || layout.rows.empty() || layout.rows.size() > 2)
        std::abort();
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        layout.Write(ar);
    }
    std::vector<BYTE> written(size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(written.data(), UINT(written.size()));
    CSWindowLayout again;
    if (!ReadLayout(written, withPlacement, again) || again.paneKinds != layout.paneKinds ||
        again.columns != layout.columns || again.rows != layout.rows)
        std::abort();
    return 0;
}
