/*
 * Adapts a COM IStream to the CFile interface, so that a CArchive can read and write it; stream
 * failures in reads, writes and seeks become CFileException. It also hands out the identities of
 * documents and modules.
 */
#include "libs/qvmcommon/internal/StreamFile.h"

#include "libs/qvmcommon/internal/Ids.h"
#include "platform/mfc/Exceptions.h"

#include <atomic>

namespace qvmacro {

LONG NextIdentity()
{
    static std::atomic<LONG> next{0x100};
    // Incrementing before reading makes the first identity 0x101, and the atomic step keeps two
    // threads from getting the same one.
    return ++next;
}

StreamFile::StreamFile(IStream* pStream) : m_pStream(pStream) { m_pStream->AddRef(); }

StreamFile::~StreamFile()
{
    if (m_pStream)
        m_pStream->Release();
}

UINT StreamFile::Read(void* lpBuf, UINT nCount)
{
    ULONG done = 0;
    HRESULT hr = m_pStream->Read(lpBuf, nCount, &done);
    if (FAILED(hr))
        AfxThrowFileException(CFileException::genericException, LONG(hr));
    return UINT(done);
}

void StreamFile::Write(const void* lpBuf, UINT nCount)
{
    ULONG done = 0;
    HRESULT hr = m_pStream->Write(lpBuf, nCount, &done);
    // Write returns nothing, so a short write can only be reported by throwing, even when the
    // stream itself calls it a success.
    if (FAILED(hr) || done != nCount)
        AfxThrowFileException(CFileException::diskFull, LONG(hr));
}

ULONGLONG StreamFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LARGE_INTEGER move;
    move.QuadPart = lOff;
    ULARGE_INTEGER pos{};
    HRESULT hr = m_pStream->Seek(move, nFrom, &pos);
    if (FAILED(hr))
        AfxThrowFileException(CFileException::badSeek, LONG(hr));
    return pos.QuadPart;
}

ULONGLONG StreamFile::GetPosition() const
{
    LARGE_INTEGER zero{};
    ULARGE_INTEGER pos{};
    m_pStream->Seek(zero, STREAM_SEEK_CUR, &pos);
    return pos.QuadPart;
}

ULONGLONG StreamFile::GetLength() const
{
    STATSTG st{};
    // STATFLAG_NONAME keeps Stat from allocating a name string that would have to be freed here.
    if (FAILED(m_pStream->Stat(&st, STATFLAG_NONAME)))
        return 0;
    return st.cbSize.QuadPart;
}

void StreamFile::SetLength(ULONGLONG dwNewLen)
{
    ULARGE_INTEGER size;
    size.QuadPart = dwNewLen;
    if (FAILED(m_pStream->SetSize(size)))
        AfxThrowFileException(CFileException::diskFull);
}

void StreamFile::Flush() {}
void StreamFile::Close() {}
void StreamFile::Abort() {}

} // namespace qvmacro
