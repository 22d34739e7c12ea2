/*
 * Opens the bytes of a compound file as a storage in memory, and saves a live OLE object back to
 * such bytes. Both ways go through an ILockBytes over a global memory block, which owns that block
 * and frees it with its last reference. A small helper also forms shape ids from drawing ids.
 */
#include "apps/qvshow/pptx/SlideOle.h"

#include "apps/qvshow/doc/CntrItem.h"
#include "platform/com/OleIdl.h"
#include "platform/com/StgApi.h"
#include "platform/win/GlobalMemory.h"

#include <cstring>

namespace msoxie {

IStorage* StorageFromBytes(std::span<const BYTE> bytes)
{
    if (bytes.empty())
        return nullptr;
    // The bytes are copied, so the caller's span may go once this returns. The block must be
    // movable for CreateILockBytesOnHGlobal.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    void* at = block ? GlobalLock(block) : nullptr;
    if (!at) {
        if (block)
            GlobalFree(block);
        return nullptr;
    }
    std::memcpy(at, bytes.data(), bytes.size());
    GlobalUnlock(block);
    ILockBytes* lock = nullptr;
    // TRUE hands the block to the lock bytes, so it is freed by hand only if this call fails.
    if (FAILED(CreateILockBytesOnHGlobal(block, TRUE, &lock)) || !lock) {
        GlobalFree(block);
        return nullptr;
    }
    IStorage* storage = nullptr;
    if (FAILED(StgOpenStorageOnILockBytes(lock, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, nullptr,
                                          0, &storage)))
        storage = nullptr;
    // An opened storage keeps its own reference to the lock bytes; if opening failed, this release
    // frees the block.
    lock->Release();
    return storage;
}

bool ObjectBytes(CPCntrItem* item, std::vector<BYTE>& out)
{
    out.clear();
    IOleObject* object = item ? item->GetOleObject() : nullptr;
    IPersistStorage* persist = nullptr;
    if (!object || FAILED(object->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist))) || !persist)
        return false;
    ILockBytes* lock = nullptr;
    IStorage* storage = nullptr;
    bool ok = SUCCEEDED(CreateILockBytesOnHGlobal(nullptr, TRUE, &lock)) && lock &&
              SUCCEEDED(StgCreateDocfileOnILockBytes(lock, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0,
                                                     &storage)) &&
              storage;
    if (ok) {
        ok = SUCCEEDED(OleSave(persist, storage, FALSE));
        // OleSave leaves the object barred from writing to its storage until SaveCompleted, so
        // this is called even when the save failed.
        persist->SaveCompleted(nullptr);
        ok = ok && SUCCEEDED(storage->Commit(STGC_DEFAULT));
    }
    if (storage)
        storage->Release();
    HGLOBAL block = nullptr;
    if (ok && SUCCEEDED(GetHGlobalFromILockBytes(lock, &block)) && block) {
        const SIZE_T size = GlobalSize(block);
        if (const auto* at = static_cast<const BYTE*>(GlobalLock(block))) {
            out.assign(at, at + size);
            GlobalUnlock(block);
        }
    }
    // The block goes with the lock bytes, so this must follow the copy into `out`.
    if (lock)
        lock->Release();
    persist->Release();
    return !out.empty();
}

std::u16string ShapeIdOf(std::uint32_t drawingId)
{
    // Only the low 16 bits count: drawing ids 1 and 0x10001 both give _x0000_s1025.
    const std::string n = std::to_string((drawingId & 0xFFFFu) + 1024u);
    return u"_x0000_s" + std::u16string(n.begin(), n.end());
}

} // namespace msoxie
