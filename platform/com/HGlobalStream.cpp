// Streams and lock-bytes kept in a global memory block; the block's size is the data's size.
#include "platform/com/StgApi.h"

#include "platform/com/ComImpl.h"
#include "platform/com/ObjBase.h"
#include "platform/win/GlobalMemory.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The block shared by a stream and its clones.
struct Block {
    // Resize may replace the handle, so streams and lock-bytes read it from the block each time
    // and keep no copy.
    HGLOBAL handle = nullptr;
    bool deleteOnRelease = false;
    // Runs when the last stream, clone or lock-bytes object sharing the block is gone. Without
    // deleteOnRelease the memory stays with whoever holds the handle.
    ~Block()
    {
        if (deleteOnRelease)
            GlobalFree(handle);
    }
    ULONGLONG Size() const { return GlobalSize(handle); }
    // Sets the size exactly, growing or shrinking. On failure the old handle and its data remain
    // in use.
    HRESULT Resize(ULONGLONG size)
    {
        // Checked before the cast to SIZE_T below, so a large 64-bit size cannot be cut down to a
        // small one.
        if (size > SIZE_T(-1) / 2)
            return STG_E_MEDIUMFULL;
        ULONGLONG old = Size();
        if (size == old)
            return S_OK;
        HGLOBAL h = GlobalReAlloc(handle, SIZE_T(size), GMEM_MOVEABLE);
        if (!h)
            return E_OUTOFMEMORY;
        handle = h;
        // New bytes must read as zero: growing from 4 to 10 clears bytes 4 to 9.
        if (size > old) {
            auto* p = static_cast<BYTE*>(GlobalLock(handle));
            std::memset(p + old, 0, size_t(size - old));
            GlobalUnlock(handle);
        }
        return S_OK;
    }
    // A read past the end is no error. It returns S_OK with a short count, or 0.
    HRESULT ReadAt(ULONGLONG pos, void* pv, ULONG cb, ULONG* pcbRead)
    {
        ULONGLONG size = Size();
        // With size 10, pos 8 and cb 5 this gives 2. The test for pos >= size comes first because
        // the unsigned size - pos would wrap.
        ULONG n = pos >= size ? 0 : ULONG(std::min<ULONGLONG>(cb, size - pos));
        if (n) {
            auto* p = static_cast<const BYTE*>(GlobalLock(handle));
            std::memcpy(pv, p + pos, n);
            GlobalUnlock(handle);
        }
        if (pcbRead)
            *pcbRead = n;
        return S_OK;
    }
    HRESULT WriteAt(ULONGLONG pos, const void* pv, ULONG cb, ULONG* pcbWritten)
    {
        if (pcbWritten)
            *pcbWritten = 0;
        // An empty write does not grow the block, even when pos lies past the end.
        if (cb == 0)
            return S_OK;
        // Writing past the end grows the block first, and Resize clears the gap: 2 bytes at 10 in
        // a block of 4 give size 12, with bytes 4 to 9 zero.
        if (pos + cb > Size()) {
            HRESULT hr = Resize(pos + cb);
            if (FAILED(hr))
                return hr;
        }
        // Locked only after Resize, which may have moved the memory.
        auto* p = static_cast<BYTE*>(GlobalLock(handle));
        std::memcpy(p + pos, pv, cb);
        GlobalUnlock(handle);
        if (pcbWritten)
            *pcbWritten = cb;
        return S_OK;
    }
};

// An IStream with its own position over a shared Block. Reading, writing and sizing go to the
// block; this class adds the position, the pointer checks and the copying.
class HGlobalStream final : public qvcom::ComImpl<IStream, ISequentialStream> {
public:
    explicit HGlobalStream(std::shared_ptr<Block> block) : m_block(std::move(block)) {}
    HGLOBAL Handle() const { return m_block->handle; }

    STDMETHODIMP Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        ULONG n = 0;
        m_block->ReadAt(m_pos, pv, cb, &n);
        // Moves by the bytes really read, so at the end of the data the position stays where it
        // is.
        m_pos += n;
        if (pcbRead)
            *pcbRead = n;
        return S_OK;
    }
    STDMETHODIMP Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        ULONG n = 0;
        HRESULT hr = m_block->WriteAt(m_pos, pv, cb, &n);
        // A failed write reports 0 bytes, so the position does not move.
        m_pos += n;
        if (pcbWritten)
            *pcbWritten = n;
        return hr;
    }
    STDMETHODIMP Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPos) override
    {
        // An unknown origin gives -1 and is refused below. The end is taken from the block's
        // present size, which a clone may have changed.
        LONGLONG base = origin == STREAM_SEEK_SET   ? 0
                        : origin == STREAM_SEEK_CUR ? LONGLONG(m_pos)
                        : origin == STREAM_SEEK_END ? LONGLONG(m_block->Size())
                                                    : -1;
        if (base < 0)
            return STG_E_INVALIDFUNCTION;
        // A target before the start is refused and the position kept. A target past the end is
        // allowed; reads there give 0 bytes and a write fills the gap.
        LONGLONG target = base + move.QuadPart;
        if (target < 0)
            return STG_E_INVALIDFUNCTION;
        m_pos = ULONGLONG(target);
        if (newPos)
            newPos->QuadPart = m_pos;
        return S_OK;
    }
    // Leaves the position alone, so after shrinking it may lie past the end.
    STDMETHODIMP SetSize(ULARGE_INTEGER size) override { return m_block->Resize(size.QuadPart); }
    STDMETHODIMP CopyTo(IStream* dest, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override
    {
        if (!dest)
            return STG_E_INVALIDPOINTER;
        ULONGLONG size = m_block->Size();
        // The copy is limited to what lies between the position and the end, so a huge cb means
        // "the rest".
        ULONGLONG n = m_pos >= size ? 0 : std::min<ULONGLONG>(cb.QuadPart, size - m_pos);
        ULONGLONG written = 0;
        HRESULT hr = S_OK;
        // At most 1 MiB is held at a time: 2.5 MiB are copied in three rounds. With nothing to
        // copy the buffer is empty and the loop does not run.
        std::vector<BYTE> buffer(size_t(std::min<ULONGLONG>(n, 1 << 20)));
        while (written < n && SUCCEEDED(hr)) {
            ULONG chunk = ULONG(std::min<ULONGLONG>(n - written, buffer.size()));
            ULONG got = 0;
            m_block->ReadAt(m_pos + written, buffer.data(), chunk, &got);
            ULONG put = 0;
            hr = dest->Write(buffer.data(), got, &put);
            written += put;
            // A destination that takes less than it was given ends the copy, even if it reported
            // success.
            if (put < got)
                break;
        }
        // Only bytes the destination took count, both for the position and for the two totals.
        m_pos += written;
        if (pcbRead)
            pcbRead->QuadPart = written;
        if (pcbWritten)
            pcbWritten->QuadPart = written;
        return hr;
    }
    // Writes go straight to the block, so there is nothing to commit and nothing kept to go back
    // to.
    STDMETHODIMP Commit(DWORD) override { return S_OK; }
    STDMETHODIMP Revert() override { return S_OK; }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP Stat(STATSTG* st, DWORD) override
    {
        if (!st)
            return STG_E_INVALIDPOINTER;
        *st = STATSTG{};
        st->type = STGTY_STREAM;
        st->cbSize.QuadPart = m_block->Size();
        st->grfMode = STGM_READWRITE;
        return S_OK;
    }
    STDMETHODIMP Clone(IStream** ppstm) override
    {
        if (!ppstm)
            return STG_E_INVALIDPOINTER;
        // The clone shares the data and starts at the same position; after that the two positions
        // move apart. Writes through one are seen by the other.
        auto* s = new HGlobalStream(m_block);
        s->m_pos = m_pos;
        *ppstm = s;
        return S_OK;
    }

private:
    std::shared_ptr<Block> m_block;
    ULONGLONG m_pos = 0;
};

// The same block offered as ILockBytes: each call gives its own offset, so no position is kept.
class HGlobalLockBytes final : public qvcom::ComImpl<ILockBytes> {
public:
    explicit HGlobalLockBytes(std::shared_ptr<Block> block) : m_block(std::move(block)) {}
    HGLOBAL Handle() const { return m_block->handle; }

    STDMETHODIMP ReadAt(ULARGE_INTEGER off, void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        return m_block->ReadAt(off.QuadPart, pv, cb, pcbRead);
    }
    STDMETHODIMP WriteAt(ULARGE_INTEGER off, const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        return m_block->WriteAt(off.QuadPart, pv, cb, pcbWritten);
    }
    STDMETHODIMP Flush() override { return S_OK; }
    STDMETHODIMP SetSize(ULARGE_INTEGER cb) override { return m_block->Resize(cb.QuadPart); }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP Stat(STATSTG* st, DWORD) override
    {
        if (!st)
            return STG_E_INVALIDPOINTER;
        *st = STATSTG{};
        st->type = STGTY_LOCKBYTES;
        st->cbSize.QuadPart = m_block->Size();
        st->grfMode = STGM_READWRITE;
        return S_OK;
    }

private:
    std::shared_ptr<Block> m_block;
};

// Builds the shared block for both create functions. A null hGlobal means a new, empty, moveable
// block; a given handle must be valid, and its present contents become the data.
HRESULT MakeBlock(HGLOBAL hGlobal, BOOL fDeleteOnRelease, std::shared_ptr<Block>& out)
{
    auto block = std::make_shared<Block>();
    if (!hGlobal) {
        hGlobal = GlobalAlloc(GMEM_MOVEABLE, 0);
        if (!hGlobal)
            return E_OUTOFMEMORY;
    } else if (GlobalFlags(hGlobal) == GMEM_INVALID_HANDLE) {
        return E_INVALIDARG;
    }
    // The handle and the delete flag are set only once nothing can fail any more, so a failed call
    // never frees the caller's memory.
    block->handle = hGlobal;
    block->deleteOnRelease = fDeleteOnRelease != FALSE;
    out = std::move(block);
    return S_OK;
}

} // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm)
{
    if (!ppstm)
        return E_INVALIDARG;
    *ppstm = nullptr;
    std::shared_ptr<Block> block;
    HRESULT hr = MakeBlock(hGlobal, fDeleteOnRelease, block);
    if (FAILED(hr))
        return hr;
    *ppstm = new HGlobalStream(std::move(block));
    return S_OK;
}

HRESULT GetHGlobalFromStream(LPSTREAM pstm, HGLOBAL* phglobal)
{
    if (!phglobal)
        return E_INVALIDARG;
    *phglobal = nullptr;
    // Only streams made here have a block to give. The cast yields null for a null pointer or
    // another implementation, and both end as E_INVALIDARG.
    auto* s = dynamic_cast<HGlobalStream*>(pstm);
    if (!s)
        return E_INVALIDARG;
    *phglobal = s->Handle();
    return S_OK;
}

HRESULT CreateILockBytesOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPLOCKBYTES* pplkbyt)
{
    if (!pplkbyt)
        return E_INVALIDARG;
    *pplkbyt = nullptr;
    std::shared_ptr<Block> block;
    HRESULT hr = MakeBlock(hGlobal, fDeleteOnRelease, block);
    if (FAILED(hr))
        return hr;
    *pplkbyt = new HGlobalLockBytes(std::move(block));
    return S_OK;
}

HRESULT GetHGlobalFromILockBytes(LPLOCKBYTES plkbyt, HGLOBAL* phglobal)
{
    if (!phglobal)
        return E_INVALIDARG;
    *phglobal = nullptr;
    // Recognises only the lock-bytes of this implementation, as GetHGlobalFromStream does for
    // streams.
    auto* l = dynamic_cast<HGlobalLockBytes*>(plkbyt);
    if (!l)
        return E_INVALIDARG;
    *phglobal = l->Handle();
    return S_OK;
}
