// The saved bar state's archive form from arbitrary bytes: refused whole or taken, and what was
// taken writes out and reads back to as many records.
#include "apps/qvwrite/frames/XCDockState.h"
#include "apps/qvwrite/frames/XCMDIFrameWnd.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/MemFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CXCToolBarManager factory; // makes the toolbars' button records
    CXCDockState state(&factory);
    if (!state.ReadBytes(std::span<const BYTE>(data, size))) {
        if (state.m_arrBarInfo.GetSize() != 0)
            std::abort();
        return 0;
    }
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        state.Serialize(ar);
    }
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    CXCDockState back(&factory);
    if (!back.ReadBytes(bytes) || back.m_arrBarInfo.GetSize() != state.m_arrBarInfo.GetSize())
        std::abort();
    return 0;
}
