#include "libs/image/DibMemory.h"

#include "platform/win/GlobalMemory.h"

namespace image_detail {

void* DibAlloc(uint64_t bytes)
{
    if (bytes == 0 || bytes > kMaxDibBytes)
        return nullptr;
    HGLOBAL h = GlobalAlloc(GHND, static_cast<SIZE_T>(bytes));
    if (!h)
        return nullptr;
    void* p = GlobalLock(h);
    if (!p)
        GlobalFree(h);
    return p;
}

void DibFree(void* dib)
{
    if (!dib)
        return;
    HGLOBAL h = GlobalHandle(dib);
    if (!h)
        return;
    GlobalUnlock(h);
    GlobalFree(h);
}

} // namespace image_detail
