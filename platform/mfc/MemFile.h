// CMemFile, a file in a growable block of memory, and CSharedFile, one whose block is a global
// memory handle (HGLOBAL) that can be handed to the clipboard or an OLE stream.
#pragma once

#include "platform/mfc/File.h"

class CMemFile : public CFile {
    DECLARE_DYNAMIC(CMemFile)
public:
    // Grows by nGrowBytes at a time.
    explicit CMemFile(UINT nGrowBytes = 1024);
    // Over the caller's buffer; it grows (through Realloc) only when nGrowBytes is not 0.
    CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    ~CMemFile() override;

    void Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    // Gives up the block (the caller frees it) and empties the file.
    BYTE* Detach();

    ULONGLONG GetPosition() const override;
    BOOL GetStatus(CFileStatus& rStatus) const override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    void SetLength(ULONGLONG dwNewLen) override;
    ULONGLONG GetLength() const override;
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    void Abort() override;
    void Flush() override;
    void Close() override;
    // Throws CNotSupportedException.
    void LockRange(ULONGLONG dwPos, ULONGLONG dwCount) override;
    void UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount) override;
    CFile* Duplicate() const override;
    UINT GetBufferPtr(UINT nCommand, UINT nCount = 0, void** ppBufStart = nullptr, void** ppBufMax = nullptr) override;

protected:
    // Allocation steps a derived file can replace; they answer null when out of memory.
    virtual BYTE* Alloc(SIZE_T nBytes);
    virtual BYTE* Realloc(BYTE* lpMem, SIZE_T nBytes);
    virtual BYTE* Memcpy(BYTE* lpMemTarget, const BYTE* lpMemSource, SIZE_T nBytes);
    virtual void Free(BYTE* lpMem);
    // Makes the block at least dwNewLen bytes; throws CMemoryException when it cannot.
    virtual void GrowFile(SIZE_T dwNewLen);

    UINT m_nGrowBytes;
    SIZE_T m_nPosition;
    SIZE_T m_nBufferSize;
    SIZE_T m_nFileSize;
    BYTE* m_lpBuffer;
    BOOL m_bAutoDelete;
};

class CSharedFile : public CMemFile {
    DECLARE_DYNAMIC(CSharedFile)
public:
    explicit CSharedFile(UINT nAllocFlags = 0x2002 /* GMEM_DDESHARE | GMEM_MOVEABLE */, UINT nGrowBytes = 4096);
    ~CSharedFile() override;

    // The handle of the block, unlocked; the caller owns it and the file is empty afterwards.
    HGLOBAL Detach();
    // Reads and writes the block of hGlobalMemory (owned by the file from then on).
    void SetHandle(HGLOBAL hGlobalMemory, BOOL bAllowGrow = TRUE);

protected:
    BYTE* Alloc(SIZE_T nBytes) override;
    BYTE* Realloc(BYTE* lpMem, SIZE_T nBytes) override;
    void Free(BYTE* lpMem) override;

    UINT m_nAllocFlags;
    HGLOBAL m_hGlobalMemory;
    BOOL m_bAllowGrow;
};
