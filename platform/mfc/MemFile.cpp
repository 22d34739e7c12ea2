/*
 * Keeps a file's contents in one contiguous block of memory, tracked by a position, a used length
 * and a capacity. Write and SetLength ask GrowFile for room when the capacity is too small, and
 * GrowFile gets it through the virtual Alloc and Realloc, so a derived class can change where the
 * block lives without touching the read and write logic. CSharedFile does so with a global handle
 * that stays locked while the file uses it. m_bAutoDelete records whether Close and Attach may
 * free the block.
 */
#include "platform/mfc/MemFile.h"

#include "platform/mfc/Exceptions.h"
#include "platform/win/GlobalMemory.h"

#include <cstdlib>
#include <cstring>
#include <limits>

IMPLEMENT_DYNAMIC(CMemFile, CFile)
IMPLEMENT_DYNAMIC(CSharedFile, CMemFile)

CMemFile::CMemFile(UINT nGrowBytes)
    : m_nGrowBytes(nGrowBytes), m_nPosition(0), m_nBufferSize(0), m_nFileSize(0), m_lpBuffer(nullptr),
      m_bAutoDelete(TRUE)
{
}

// The delegated constructor nulls m_lpBuffer first, because Attach tests it before storing the new
// buffer.
CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) : CMemFile(nGrowBytes)
{
    Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile()
{
    // A virtual call in a destructor runs this class's version, so Close here reaches
    // CMemFile::Free. CSharedFile therefore closes in its own destructor, which leaves m_lpBuffer
    // null by this point.
    if (m_lpBuffer)
        Close();
}

void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
{
    if (m_lpBuffer && m_bAutoDelete)
        Free(m_lpBuffer);
    m_nGrowBytes = nGrowBytes;
    m_nPosition = 0;
    m_nBufferSize = nBufferSize;
    // A fixed buffer is a file of its whole size; a growable one starts empty.
    m_nFileSize = nGrowBytes == 0 ? nBufferSize : 0;
    m_lpBuffer = lpBuffer;
    // Tells Close to leave the caller's buffer alone. With a nonzero nGrowBytes a plain CMemFile
    // hands the buffer to std::realloc, so it must come from malloc, and the caller has to collect
    // the possibly moved block with Detach.
    m_bAutoDelete = FALSE;
}

BYTE* CMemFile::Detach()
{
    BYTE* p = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_nFileSize = m_nBufferSize = m_nPosition = 0;
    return p;
}

// A request for 0 bytes becomes 1, so a null result can only mean that the allocation failed.
BYTE* CMemFile::Alloc(SIZE_T nBytes) { return static_cast<BYTE*>(std::malloc(nBytes ? nBytes : 1)); }

BYTE* CMemFile::Realloc(BYTE* lpMem, SIZE_T nBytes)
{
    return static_cast<BYTE*>(std::realloc(lpMem, nBytes ? nBytes : 1));
}

BYTE* CMemFile::Memcpy(BYTE* lpMemTarget, const BYTE* lpMemSource, SIZE_T nBytes)
{
    if (nBytes)
        std::memmove(lpMemTarget, lpMemSource, nBytes);
    return lpMemTarget;
}

void CMemFile::Free(BYTE* lpMem) { std::free(lpMem); }

// Raises the capacity in whole steps from its current size: from 0 with a step of 1024, a need of
// 1500 gives 2048. The file's length and position stay as they are, and the capacity is updated
// only once the new block exists.
void CMemFile::GrowFile(SIZE_T dwNewLen)
{
    if (dwNewLen <= m_nBufferSize)
        return;
    // A step of 0 marks a fixed buffer; the loop below would never end with it.
    if (m_nGrowBytes == 0)
        AfxThrowMemoryException();
    SIZE_T newSize = m_nBufferSize;
    while (newSize < dwNewLen) {
        if (newSize > std::numeric_limits<SIZE_T>::max() - m_nGrowBytes)
            AfxThrowMemoryException();
        newSize += m_nGrowBytes;
    }
    BYTE* p = m_lpBuffer ? Realloc(m_lpBuffer, newSize) : Alloc(newSize);
    if (!p)
        AfxThrowMemoryException();
    m_lpBuffer = p;
    m_nBufferSize = newSize;
}

ULONGLONG CMemFile::GetPosition() const { return m_nPosition; }

BOOL CMemFile::GetStatus(CFileStatus& rStatus) const
{
    rStatus = CFileStatus();
    rStatus.m_size = m_nFileSize;
    return TRUE;
}

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LONGLONG base = nFrom == begin ? 0 : nFrom == current ? LONGLONG(m_nPosition) : LONGLONG(m_nFileSize);
    if (nFrom > end)
        AfxThrowInvalidArgException();
    // A position past the end is allowed, a negative or overflowing one is not: offset -5 from
    // position 3 would give -2 and throws.
    if ((lOff < 0 && base + lOff < 0) || (lOff > 0 && base > std::numeric_limits<LONGLONG>::max() - lOff))
        AfxThrowFileException(CFileException::badSeek, -1, m_strFileName);
    m_nPosition = SIZE_T(base + lOff);
    return m_nPosition;
}

void CMemFile::SetLength(ULONGLONG dwNewLen)
{
    if (dwNewLen > m_nBufferSize)
        GrowFile(SIZE_T(dwNewLen));
    // The bytes past the old end may be uninitialised or left over from longer contents, so they
    // are cleared.
    if (dwNewLen > m_nFileSize)
        std::memset(m_lpBuffer + m_nFileSize, 0, SIZE_T(dwNewLen) - m_nFileSize);
    if (dwNewLen < m_nPosition)
        m_nPosition = SIZE_T(dwNewLen);
    m_nFileSize = SIZE_T(dwNewLen);
}

ULONGLONG CMemFile::GetLength() const { return m_nFileSize; }

UINT CMemFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0 || m_nPosition >= m_nFileSize)
        return 0;
    if (!lpBuf)
        AfxThrowInvalidArgException();
    SIZE_T n = std::min<SIZE_T>(nCount, m_nFileSize - m_nPosition);
    Memcpy(static_cast<BYTE*>(lpBuf), m_lpBuffer + m_nPosition, n);
    m_nPosition += n;
    return UINT(n);
}

void CMemFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    if (!lpBuf)
        AfxThrowInvalidArgException();
    if (m_nPosition > std::numeric_limits<SIZE_T>::max() - nCount)
        AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
    SIZE_T endPos = m_nPosition + nCount;
    // Growing comes before any address is computed, since it may move the block.
    if (endPos > m_nBufferSize)
        GrowFile(endPos);
    if (m_nPosition > m_nFileSize) // a gap after a seek past the end reads as zeros
        std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
    Memcpy(m_lpBuffer + m_nPosition, static_cast<const BYTE*>(lpBuf), nCount);
    m_nPosition = endPos;
    if (m_nPosition > m_nFileSize)
        m_nFileSize = m_nPosition;
}

void CMemFile::Abort() { Close(); }

void CMemFile::Flush() {}

void CMemFile::Close()
{
    if (m_lpBuffer && m_bAutoDelete)
        Free(m_lpBuffer);
    m_lpBuffer = nullptr;
    m_nPosition = m_nBufferSize = m_nFileSize = 0;
    m_bAutoDelete = TRUE;
}

void CMemFile::LockRange(ULONGLONG, ULONGLONG) { AfxThrowNotSupportedException(); }

void CMemFile::UnlockRange(ULONGLONG, ULONGLONG) { AfxThrowNotSupportedException(); }

CFile* CMemFile::Duplicate() const { AfxThrowNotSupportedException(); }

// Gives direct access to the block. bufferRead advances the position at once; bufferWrite makes
// room but leaves the position until bufferCommit adds the count really written, which must not
// exceed the room handed out. The pointers hold until the block moves or is freed.
UINT CMemFile::GetBufferPtr(UINT nCommand, UINT nCount, void** ppBufStart, void** ppBufMax)
{
    if (nCommand == bufferCheck)
        return bufferDirect;
    if (nCommand == bufferCommit) {
        m_nPosition += nCount;
        if (m_nPosition > m_nFileSize)
            m_nFileSize = m_nPosition;
        return 0;
    }
    if (nCommand == bufferWrite && m_nPosition + nCount > m_nBufferSize)
        GrowFile(m_nPosition + nCount);
    // At position 10 with length 30 and capacity 1024, a request for 100 bytes yields 20 for
    // reading but 100 for writing.
    SIZE_T limit = nCommand == bufferRead ? m_nFileSize : m_nBufferSize;
    SIZE_T avail = m_nPosition < limit ? limit - m_nPosition : 0;
    SIZE_T n = std::min<SIZE_T>(nCount, avail);
    if (ppBufStart)
        *ppBufStart = m_lpBuffer + m_nPosition;
    if (ppBufMax)
        *ppBufMax = m_lpBuffer + m_nPosition + n;
    if (nCommand == bufferRead)
        m_nPosition += n;
    return UINT(n);
}

// ---- CSharedFile ----

CSharedFile::CSharedFile(UINT nAllocFlags, UINT nGrowBytes)
    : CMemFile(nGrowBytes), m_nAllocFlags(nAllocFlags), m_hGlobalMemory(nullptr), m_bAllowGrow(TRUE)
{
}

CSharedFile::~CSharedFile()
{
    if (m_lpBuffer)
        Close();
}

BYTE* CSharedFile::Alloc(SIZE_T nBytes)
{
    HGLOBAL h = GlobalAlloc(m_nAllocFlags, nBytes);
    if (!h)
        return nullptr;
    BYTE* p = static_cast<BYTE*>(GlobalLock(h));
    if (!p) {
        GlobalFree(h);
        return nullptr;
    }
    m_hGlobalMemory = h;
    return p;
}

BYTE* CSharedFile::Realloc(BYTE*, SIZE_T nBytes)
{
    if (!m_bAllowGrow)
        return nullptr;
    // The pointer argument is ignored because the handle identifies the block. Its lock is dropped
    // first so that the block is free to move.
    GlobalUnlock(m_hGlobalMemory);
    HGLOBAL h = GlobalReAlloc(m_hGlobalMemory, nBytes, m_nAllocFlags);
    if (!h) {
        // The old block stays intact; lock it again so the file keeps working.
        m_lpBuffer = static_cast<BYTE*>(GlobalLock(m_hGlobalMemory));
        return nullptr;
    }
    m_hGlobalMemory = h;
    return static_cast<BYTE*>(GlobalLock(h));
}

void CSharedFile::Free(BYTE*)
{
    if (m_hGlobalMemory) {
        GlobalUnlock(m_hGlobalMemory);
        GlobalFree(m_hGlobalMemory);
        m_hGlobalMemory = nullptr;
    }
}

// Hides the non-virtual CMemFile::Detach, so it must be called on a CSharedFile to get the handle.
HGLOBAL CSharedFile::Detach()
{
    HGLOBAL h = m_hGlobalMemory;
    if (h)
        GlobalUnlock(h);
    m_hGlobalMemory = nullptr;
    m_lpBuffer = nullptr;
    m_nFileSize = m_nBufferSize = m_nPosition = 0;
    return h;
}

void CSharedFile::SetHandle(HGLOBAL hGlobalMemory, BOOL bAllowGrow)
{
    // Close frees the block already held, so the handle passed in must be a different one. If
    // locking it fails, the file stays empty and does not take the handle.
    if (m_lpBuffer)
        Close();
    BYTE* p = static_cast<BYTE*>(GlobalLock(hGlobalMemory));
    if (!p)
        AfxThrowMemoryException();
    m_hGlobalMemory = hGlobalMemory;
    m_lpBuffer = p;
    // The length is the size of the global block, which can be larger than what was once
    // requested.
    m_nBufferSize = m_nFileSize = GlobalSize(hGlobalMemory);
    m_nPosition = 0;
    m_bAllowGrow = bAllowGrow;
    m_bAutoDelete = TRUE;
}
