/*
 * Converts embedded objects between live OLE objects, compound storages and OLE 1 streams, all
 * held in global memory, and handles their cached or rendered pictures. Both export functions
 * first save the object through SaveToStorage; one returns the storage's bytes, the other runs the
 * storage through the OLE 1 conversion. The import function goes the opposite way and hands the
 * caller an open storage. The conversions reach their stream through a small callback adapter.
 */
#include "servers/pptconv/escher/OleObjects.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleConvert.h"
#include "platform/com/OleIdl.h"
#include "platform/com/StgApi.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Clipboard.h"
#include "platform/win/GlobalMemory.h"
#include "servers/pptconv/com/ComObject.h"
#include "servers/pptconv/escher/BlipStore.h"

#include <cstring>

namespace pptconv::escher {

namespace {

// The OLE 1 stream callbacks over an IStream.
struct StreamOleStream : OLESTREAM {
    // Borrows the stream without adding a reference, so the stream must outlive the adapter. The
    // callback table is static because lpstbl only points to it.
    explicit StreamOleStream(IStream* s) : stream(s)
    {
        static OLESTREAMVTBL table = {&StreamOleStream::Get, &StreamOleStream::Put};
        lpstbl = &table;
    }
    // The conversion calls back with the base pointer, which the cast turns back into the adapter.
    // The result is the byte count actually moved, with 0 for failure.
    static DWORD CALLBACK Get(OLESTREAM* self, void* pv, DWORD cb)
    {
        IStream* s = static_cast<StreamOleStream*>(self)->stream;
        ULONG got = 0;
        return s && SUCCEEDED(s->Read(pv, cb, &got)) ? got : 0;
    }
    static DWORD CALLBACK Put(OLESTREAM* self, const void* pv, DWORD cb)
    {
        IStream* s = static_cast<StreamOleStream*>(self)->stream;
        ULONG written = 0;
        return s && SUCCEEDED(s->Write(pv, cb, &written)) ? written : 0;
    }
    IStream* stream;
};

// Leaves bytes and storage open for the caller, who reads the result from one or the other.
HRESULT SaveToStorage(IOleObject* object, Ref<ILockBytes>& bytes, Ref<IStorage>& storage)
{
    auto persist = QueryRef<IPersistStorage>(object);
    if (!persist)
        return E_NOINTERFACE;
    HRESULT hr = CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.Out());
    if (FAILED(hr))
        return hr;
    hr = StgCreateDocfileOnILockBytes(bytes.Get(), STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, storage.Out());
    if (FAILED(hr))
        hr = StgOpenStorageOnILockBytes(bytes.Get(), nullptr, STGM_SHARE_EXCLUSIVE | STGM_READWRITE, nullptr, 0,
                                        storage.Out());
    if (FAILED(hr))
        return hr;
    // FALSE tells the object that this is not the storage it was loaded from, so it has to write
    // itself out in full.
    hr = OleSave(persist.Get(), storage.Get(), FALSE);
    // Called even after a failed save, to let the object leave the state in which it may not write
    // to its storage. Null means that it keeps the storage it had.
    persist->SaveCompleted(nullptr);
    if (SUCCEEDED(hr))
        hr = storage->Commit(0);
    if (SUCCEEDED(hr))
        hr = bytes->Flush();
    return hr;
}

// The size is passed in because a global block can be larger than the data written to it. A failed
// lock gives an empty vector.
std::vector<BYTE> BytesOf(HGLOBAL h, size_t size)
{
    std::vector<BYTE> out;
    if (auto* p = static_cast<const BYTE*>(GlobalLock(h))) {
        out.assign(p, p + size);
        GlobalUnlock(h);
    }
    return out;
}

} // namespace

HRESULT ObjectToStorageBytes(IOleObject* object, std::vector<BYTE>& out)
{
    Ref<ILockBytes> bytes;
    Ref<IStorage> storage;
    HRESULT hr = SaveToStorage(object, bytes, storage);
    if (FAILED(hr))
        return hr;
    // Closes the compound file before its bytes are measured and copied.
    storage.Reset();
    STATSTG st{};
    HGLOBAL h = nullptr;
    // The handle still belongs to the lock bytes, which free it on their last release, so it is
    // copied from and not freed here.
    if (FAILED(hr = bytes->Stat(&st, STATFLAG_NONAME)) || FAILED(hr = GetHGlobalFromILockBytes(bytes.Get(), &h)))
        return hr;
    out = BytesOf(h, static_cast<size_t>(st.cbSize.QuadPart));
    return S_OK;
}

HRESULT ObjectToOleStream(IOleObject* object, std::vector<BYTE>& out)
{
    Ref<ILockBytes> bytes;
    Ref<IStorage> storage;
    HRESULT hr = SaveToStorage(object, bytes, storage);
    if (FAILED(hr))
        return hr;
    Ref<IStream> stream;
    if (FAILED(hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.Out())))
        return hr;
    StreamOleStream ole(stream.Get());
    // The storage has to stay open up to here, as the conversion reads from it.
    if (FAILED(hr = OleConvertIStorageToOLESTREAM(storage.Get(), &ole)))
        return hr;
    STATSTG st{};
    HGLOBAL h = nullptr;
    if (FAILED(hr = stream->Stat(&st, STATFLAG_NONAME)) || FAILED(hr = GetHGlobalFromStream(stream.Get(), &h)))
        return hr;
    out = BytesOf(h, static_cast<size_t>(st.cbSize.QuadPart));
    return S_OK;
}

// On success the caller owns one reference to the storage and must release it; on failure the
// pointer is null.
HRESULT OleStreamToStorage(std::span<const BYTE> bytes, IStorage** storage)
{
    if (!storage)
        return E_POINTER;
    *storage = nullptr;
    Ref<ILockBytes> lock;
    HRESULT hr = CreateILockBytesOnHGlobal(nullptr, TRUE, lock.Out());
    if (FAILED(hr))
        return hr;
    Ref<IStorage> stg;
    if (FAILED(hr = StgCreateDocfileOnILockBytes(lock.Get(), STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0,
                                                 stg.Out())))
        return hr;
    Ref<IStream> stream;
    if (FAILED(hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.Out())))
        return hr;
    ULONG written = 0;
    if (!bytes.empty() && FAILED(hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written)))
        return hr;
    // Writing left the position at the end, where the conversion would find nothing to read.
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    StreamOleStream ole(stream.Get());
    if (FAILED(hr = OleConvertOLESTREAMToIStorage(&ole, stg.Get(), nullptr)))
        return hr;
    *storage = stg.Detach();
    return S_OK;
}

// Removes at most one cache entry, the first metafile of either kind. An object without a cache is
// left as it is.
void DropCachedMetafile(IOleObject* object)
{
    auto cache = QueryRef<IOleCache>(object);
    if (!cache)
        return;
    IEnumSTATDATA* entries = nullptr;
    if (FAILED(cache->EnumCache(&entries)) || !entries)
        return;
    STATDATA entry{};
    ULONG got = 0;
    while (entries->Next(1, &entry, &got) == S_OK && got == 1) {
        // The enumerator hands over the sink reference and the target device block with each
        // entry, so both are given up before the next one overwrites them.
        if (entry.pAdvSink)
            entry.pAdvSink->Release();
        if (entry.formatetc.ptd)
            CoTaskMemFree(entry.formatetc.ptd);
        if (entry.formatetc.cfFormat == CF_METAFILEPICT || entry.formatetc.cfFormat == CF_ENHMETAFILE) {
            cache->Uncache(entry.dwConnection);
            break;
        }
    }
    entries->Release();
}

// Returns the index the store gave the picture, or -1 when the object offers no metafile for this
// aspect.
LONG AddPresentationPicture(IOleObject* object, DWORD aspect, BlipStore& store)
{
    auto data = QueryRef<IDataObject>(object);
    if (!data)
        return -1;
    FORMATETC fmt{CF_METAFILEPICT, nullptr, aspect, -1, TYMED_MFPICT};
    STGMEDIUM medium{};
    if (SUCCEEDED(data->GetData(&fmt, &medium))) {
        LONG index = -1;
        // The medium is released below whether or not it held a usable metafile.
        if (medium.tymed == TYMED_MFPICT && medium.hGlobal)
            index = store.AddMetafilePicture(medium.hGlobal);
        ReleaseStgMedium(&medium);
        return index;
    }
    FORMATETC bitmap{CF_BITMAP, nullptr, aspect, -1, TYMED_GDI};
    if (SUCCEEDED(data->GetData(&bitmap, &medium)))
        ReleaseStgMedium(&medium);
    return -1;
}

} // namespace pptconv::escher
