// Opens arbitrary bytes as a compound file and reads every stream of every storage.
#include "platform/com/ObjBase.h"
#include "platform/win/GlobalMemory.h"

#include <cstring>
#include <vector>

namespace {

void Walk(IStorage* stg, int depth)
{
    IEnumSTATSTG* e = nullptr;
    // The depth limit ends the walk for damaged files whose storages nest very deeply or lead back
    // to themselves; without it the recursion could exhaust the stack.
    if (depth > 64 || FAILED(stg->EnumElements(0, nullptr, 0, &e)))
        return;
    STATSTG st;
    std::vector<BYTE> buffer(65536);
    while (e->Next(1, &st, nullptr) == S_OK) {
        if (st.type == STGTY_STORAGE) {
            IStorage* sub = nullptr;
            if (SUCCEEDED(stg->OpenStorage(st.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &sub))) {
                Walk(sub, depth + 1);
                sub->Release();
            }
        } else {
            IStream* s = nullptr;
            if (SUCCEEDED(stg->OpenStream(st.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s))) {
                ULONG got = 0;
                // Reads to the end or to the first error. The bytes are thrown away, as the
                // reading itself is what is exercised.
                while (SUCCEEDED(s->Read(buffer.data(), ULONG(buffer.size()), &got)) && got > 0) {
                }
                s->Release();
            }
        }
        // Next allocates the name for the caller, so it is freed whether or not the element could
        // be opened.
        CoTaskMemFree(st.pwcsName);
    }
    e->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!h)
        return 0;
    if (size)
        std::memcpy(GlobalLock(h), data, size);
    GlobalUnlock(h);
    ILockBytes* lb = nullptr;
    // TRUE makes lb the owner of the memory, so releasing lb also frees h.
    if (FAILED(CreateILockBytesOnHGlobal(h, TRUE, &lb)))
        return 0;
    IStorage* root = nullptr;
    if (SUCCEEDED(StgOpenStorageOnILockBytes(lb, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &root))) {
        Walk(root, 0);
        root->Release();
    }
    lb->Release();
    return 0;
}
