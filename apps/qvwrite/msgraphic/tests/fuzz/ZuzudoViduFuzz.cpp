// ZuzudoVidu graphic data read from arbitrary bytes, copied and drawn into a small bitmap: a
// valid or invalid graphic, never a crash or a read outside the data.
#include "apps/qvwrite/msgraphic/ZuzudoViduGraphic.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/MemFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Every input draws through fresh fonts, brushes and bitmaps: with the sanitizer's default
// quarantine the freed memory alone reaches the run's memory limit in well under a minute, so the
// quarantine is kept small.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=32";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    CZuzudoViduGraphic graphic;
    {
        CMemFile file(bytes.data(), UINT(bytes.size()));
        CArchive ar(&file, CArchive::load);
        graphic.Serialize(ar);
    }
    CZuzudoViduGraphic copy(graphic);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(32, 32, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    copy.Draw(dc, 0, 0, 32, 32);
    graphic.Draw(dc, 4, 30, 28, 2);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return 0;
}
