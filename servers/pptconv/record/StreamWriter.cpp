/*
 * Holds one counted reference to a storage through a sequence of Open, WriteStream for each
 * stream, then Commit. Open creates a compound file in transacted mode, so its streams reach the
 * file only when the storage itself is committed. After Commit no storage is held and WriteStream
 * returns false.
 */
#include "servers/pptconv/record/StreamWriter.h"

#include "platform/com/StgApi.h"
#include "servers/pptconv/public/Pptconv.h"

namespace pptconv {

StreamWriter::StreamWriter(IStorage* storage) : m_storage(storage)
{
    if (m_storage)
        m_storage->AddRef();
}

StreamWriter::StreamWriter(std::u16string fileName) : m_fileName(std::move(fileName)) {}

StreamWriter::~StreamWriter()
{
    if (m_storage)
        m_storage->Release();
}

bool StreamWriter::Open()
{
    if (!m_storage) {
        // With a null name StgCreateDocfile makes a temporary compound file under a unique name.
        const char16_t* name = m_fileName.empty() ? nullptr : m_fileName.c_str();
        if (FAILED(StgCreateDocfile(name, STGM_TRANSACTED | STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0,
                                    &m_storage)))
            m_storage = nullptr;
    }
    if (m_storage)
        m_storage->SetClass(CLSID_PowerPointShow);
    return m_storage != nullptr;
}

bool StreamWriter::WriteStream(const char16_t* name, std::span<const BYTE> bytes)
{
    if (!m_storage)
        return false;
    IStream* stream = nullptr;
    if (FAILED(m_storage->CreateStream(name, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0, &stream)) ||
        !stream)
        return false;
    ULONG written = 0;
    // For empty input written stays 0 and matches the size below; a failed or short write is
    // noticed by that same comparison.
    if (!bytes.empty())
        stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    HRESULT hr = stream->Commit(STGC_CONSOLIDATE);
    stream->Release();
    return SUCCEEDED(hr) && written == bytes.size();
}

HRESULT StreamWriter::Commit()
{
    if (!m_storage)
        return S_FALSE;
    HRESULT hr = m_storage->Commit(0);
    m_storage->Release();
    m_storage = nullptr;
    return hr;
}

} // namespace pptconv
