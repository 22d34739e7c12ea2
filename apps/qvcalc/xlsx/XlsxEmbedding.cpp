#include "apps/qvcalc/xlsx/XlsxEmbedding.h"

#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/com/ObjBase.h"
#include "platform/com/StgApi.h"

namespace xlsxembed {

std::vector<std::uint8_t> LockBytes(ILockBytes* lock)
{
    std::vector<std::uint8_t> bytes;
    STATSTG stat{};
    if (!lock || FAILED(lock->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart == 0 ||
        stat.cbSize.QuadPart >= (512ull << 20))
        return bytes;
    bytes.resize(size_t(stat.cbSize.QuadPart));
    ULONG read = 0;
    if (FAILED(lock->ReadAt(ULARGE_INTEGER{}, bytes.data(), ULONG(bytes.size()), &read)) || read != bytes.size())
        bytes.clear();
    return bytes;
}

std::vector<std::uint8_t> EmbeddingBytes(CQVOleRectItem& item)
{
    if (item.GetOleObject() && !item.SaveObjectToItemStorage())
        return {};
    IStorage* source = item.GetItemStorage();
    if (!source)
        return {};
    std::vector<std::uint8_t> bytes;
    ILockBytes* lock = nullptr;
    IStorage* copy = nullptr;
    if (SUCCEEDED(CreateILockBytesOnHGlobal(nullptr, TRUE, &lock)) &&
        SUCCEEDED(StgCreateDocfileOnILockBytes(lock, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &copy)) &&
        SUCCEEDED(source->CopyTo(0, nullptr, nullptr, copy)) && SUCCEEDED(copy->Commit(0)))
        bytes = LockBytes(lock);
    if (copy)
        copy->Release();
    if (lock)
        lock->Release();
    return bytes;
}

std::string ProgIdOf(const CLSID& clsid)
{
    LPOLESTR text = nullptr;
    if (FAILED(ProgIDFromCLSID(clsid, &text)) || !text)
        return {};
    std::string out;
    for (const char16_t* p = text; *p; ++p)
        out += *p < 0x80 ? char(*p) : '_';
    CoTaskMemFree(text);
    return out;
}

std::string ProgIdOf(IStorage* storage)
{
    CLSID clsid{};
    if (!storage || FAILED(ReadClassStg(storage, &clsid)))
        return {};
    return ProgIdOf(clsid);
}

} // namespace xlsxembed
