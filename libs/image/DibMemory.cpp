#include "libs/image/DibMemory.h"

#if __has_include("platform/win/GlobalMemory.h")
#include "platform/win/GlobalMemory.h"
#define QV_IMAGE_HAS_GLOBAL_MEMORY 1
#else
#include <cstdlib>
#include <mutex>
#include <unordered_set>
#endif

namespace image_detail {

#if QV_IMAGE_HAS_GLOBAL_MEMORY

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

#else

// Until the platform's global memory is available: the blocks this library made, so that an
// address from elsewhere is never freed.
namespace {
std::mutex g_lock;
std::unordered_set<void*>& Blocks()
{
    static std::unordered_set<void*> blocks;
    return blocks;
}
} // namespace

void* DibAlloc(uint64_t bytes)
{
    if (bytes == 0 || bytes > kMaxDibBytes)
        return nullptr;
    void* p = std::calloc(1, static_cast<size_t>(bytes));
    if (p) {
        std::lock_guard<std::mutex> guard(g_lock);
        Blocks().insert(p);
    }
    return p;
}

void DibFree(void* dib)
{
    if (!dib)
        return;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (Blocks().erase(dib) == 0)
            return;
    }
    std::free(dib);
}

#endif

} // namespace image_detail
