/*
 * Implements handle-based memory on top of malloc, with a header in front of the bytes handed out.
 * One mutex-guarded table maps each live handle to its data address, and a handle is looked up
 * there before its header is touched, so one that is not in the table gives an error instead of a
 * stray read. A reallocation has to keep the header, the table entry and, for a moveable block,
 * the Handle record in step. The local memory calls use the same table.
 */
#include "platform/win/GlobalMemory.h"

#include "platform/win/LastError.h"
#include "platform/win/WinError.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

namespace {

// Every block is [Header][data]. A fixed block's handle is its data address; a moveable
// block's handle is a separate Handle record pointing at the current data, so the data can
// move on reallocation while the handle stays.
struct Header {
    HGLOBAL handle;
    SIZE_T size;
    UINT flags;
    LONG locks;
    // The alignment puts the data on a multiple of 16 from the start of the allocation. With
    // 8-byte handles and sizes and 4-byte flags and locks, the fields before it end at 24, so
    // kDataOffset is 32.
    alignas(16) unsigned char pad[1];
};
constexpr size_t kDataOffset = offsetof(Header, pad);
constexpr DWORD kErrorNotLocked = 158; // ERROR_NOT_LOCKED

struct Handle {
    BYTE* data;
};

struct Table {
    // Guards the headers of the blocks in the table as well as the map, so lock counts and sizes
    // are read and changed only while it is held.
    std::mutex mutex;
    // handle -> data address, for every live block; a handle not in it is bad.
    std::unordered_map<HGLOBAL, BYTE*> blocks;
};

Table& table()
{
    static Table* t = new Table; // never destroyed: blocks may be freed during exit
    return *t;
}

Header* headerOf(BYTE* data) { return reinterpret_cast<Header*>(data - kDataOffset); }

BYTE* allocData(SIZE_T bytes, bool zero)
{
    // Keeps kDataOffset + bytes from wrapping round to a small allocation. A request for zero
    // bytes passes and still gets a header, so an empty block has a handle of its own.
    if (bytes > SIZE_MAX - kDataOffset - 16)
        return nullptr;
    void* raw = zero ? std::calloc(1, kDataOffset + bytes) : std::malloc(kDataOffset + bytes);
    if (!raw)
        return nullptr;
    return static_cast<BYTE*>(raw) + kDataOffset;
}

// Finds the data of a live handle; caller holds the mutex.
BYTE* findLocked(HGLOBAL h)
{
    auto& t = table();
    auto it = t.blocks.find(h);
    return it == t.blocks.end() ? nullptr : it->second;
}

} // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes)
{
    BYTE* data = allocData(dwBytes, (uFlags & GMEM_ZEROINIT) != 0);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Header* h = headerOf(data);
    h->size = dwBytes;
    // Only lasting properties are kept; GMEM_ZEROINIT, for one, has done its work in allocData.
    h->flags = uFlags & (GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_SHARE);
    h->locks = 0;
    HGLOBAL handle = data;
    if (uFlags & GMEM_MOVEABLE) {
        // The record's address becomes the handle and stays the same when the data moves. The
        // nothrow form gives null on failure, so the block just allocated can be released before
        // returning.
        auto* rec = new (std::nothrow) Handle{data};
        if (!rec) {
            std::free(h);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        handle = rec;
    }
    h->handle = handle;
    // The header was filled in without the mutex because no other thread can know the block until
    // it is in the table.
    auto& t = table();
    std::lock_guard lock(t.mutex);
    t.blocks[handle] = data;
    return handle;
}

LPVOID GlobalLock(HGLOBAL hMem)
{
    auto& t = table();
    std::lock_guard lock(t.mutex);
    BYTE* data = findLocked(hMem);
    if (!data) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    Header* h = headerOf(data);
    // Fixed blocks are not counted. The count stops at 255 (GMEM_LOCKCOUNT) so that it fits the
    // low byte GlobalFlags reports.
    if ((h->flags & GMEM_MOVEABLE) && h->locks < GMEM_LOCKCOUNT)
        ++h->locks;
    return data;
}

BOOL GlobalUnlock(HGLOBAL hMem)
{
    auto& t = table();
    std::lock_guard lock(t.mutex);
    BYTE* data = findLocked(hMem);
    if (!data) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Header* h = headerOf(data);
    if (!(h->flags & GMEM_MOVEABLE))
        return FALSE; // fixed blocks are never locked
    if (h->locks == 0) {
        SetLastError(kErrorNotLocked);
        return FALSE;
    }
    // After two locks, the first unlock leaves 1 and returns TRUE; the second reaches 0 and
    // returns FALSE with NO_ERROR, which tells it from the unlock of a block that was not locked.
    if (--h->locks == 0) {
        SetLastError(NO_ERROR);
        return FALSE;
    }
    return TRUE;
}

SIZE_T GlobalSize(HGLOBAL hMem)
{
    auto& t = table();
    std::lock_guard lock(t.mutex);
    BYTE* data = findLocked(hMem);
    if (!data) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return headerOf(data)->size;
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags)
{
    auto& t = table();
    std::lock_guard lock(t.mutex);
    BYTE* data = findLocked(hMem);
    if (!data) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    Header* h = headerOf(data);
    if (uFlags & GMEM_MODIFY) {
        h->flags = (h->flags & ~UINT(GMEM_DISCARDABLE)) | (uFlags & GMEM_DISCARDABLE);
        return hMem;
    }
    bool moveable = (h->flags & GMEM_MOVEABLE) != 0;
    // A fixed block's address is its handle, and growing may move it, so growth is refused unless
    // the caller passes GMEM_MOVEABLE and takes the returned handle in place of the old one.
    if (!moveable && dwBytes > h->size && !(uFlags & GMEM_MOVEABLE)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Read now because realloc may free the old header.
    SIZE_T oldSize = h->size;
    if (dwBytes > SIZE_MAX - kDataOffset - 16) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Works on the header's address, where the allocation starts, and so carries header and data
    // over together; on failure the old block stays as it was.
    void* raw = std::realloc(h, kDataOffset + dwBytes);
    if (!raw) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    h = static_cast<Header*>(raw);
    BYTE* newData = reinterpret_cast<BYTE*>(raw) + kDataOffset;
    h->size = dwBytes;
    // Only the added bytes are cleared: growing from 10 to 16 zeroes bytes 10 to 15.
    if ((uFlags & GMEM_ZEROINIT) && dwBytes > oldSize)
        std::memset(newData + oldSize, 0, dwBytes - oldSize);
    if (moveable) {
        static_cast<Handle*>(hMem)->data = newData;
        t.blocks[hMem] = newData;
        return hMem;
    }
    // A fixed block's handle is its address, so a moved block has a new handle.
    t.blocks.erase(hMem);
    h->handle = newData;
    t.blocks[newData] = newData;
    return newData;
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    if (!hMem)
        return nullptr;
    auto& t = table();
    std::lock_guard lock(t.mutex);
    BYTE* data = findLocked(hMem);
    if (!data) {
        SetLastError(ERROR_INVALID_HANDLE);
        return hMem;
    }
    Header* h = headerOf(data);
    t.blocks.erase(hMem);
    // The record came from new and the block from malloc, so each goes back its own way. The flags
    // must be read before the header is freed.
    if (h->flags & GMEM_MOVEABLE)
        delete static_cast<Handle*>(hMem);
    std::free(h);
    return nullptr;
}

HGLOBAL GlobalHandle(LPCVOID pMem)
{
    auto& t = table();
    std::lock_guard lock(t.mutex);
    // The address must be a live block's data; its header names the handle.
    BYTE* data = const_cast<BYTE*>(static_cast<const BYTE*>(pMem));
    // A fixed block is its own key, so this finds it directly. The comparison turns away a
    // moveable handle passed as an address, because its entry holds a different data pointer.
    auto it = t.blocks.find(data);
    if (it != t.blocks.end() && it->second == data)
        return data;
    // A moveable block is keyed by its record, so finding it by address takes a walk over the live
    // blocks.
    for (const auto& [handle, d] : t.blocks)
        if (d == data)
            return handle;
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

UINT GlobalFlags(HGLOBAL hMem)
{
    auto& t = table();
    std::lock_guard lock(t.mutex);
    BYTE* data = findLocked(hMem);
    if (!data)
        return GMEM_INVALID_HANDLE;
    Header* h = headerOf(data);
    return (h->flags & GMEM_DISCARDABLE) | (UINT(h->locks) & GMEM_LOCKCOUNT);
}

HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes)
{
    // Zeroing is the one flag passed on; the block is fixed either way, so the result can be used
    // as a pointer without locking.
    return GlobalAlloc((uFlags & LMEM_ZEROINIT) ? GPTR : GMEM_FIXED, uBytes);
}

HLOCAL LocalFree(HLOCAL hMem)
{
    return GlobalFree(hMem);
}
