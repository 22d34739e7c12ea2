// CArchive: MFC's binary serialisation over a CFile, with its byte formats.
//
// Numbers are little-endian with their Windows widths. Strings carry a length prefix (a byte;
// 0xFF escapes to a WORD, 0xFFFF to a DWORD, 0xFFFFFFFF to a QWORD) and UTF-16 text is marked
// by 0xFF 0xFFFE before it; both forms are read into either string type. Objects are written
// with their class (a new-class tag with schema and name, or the index of a class already
// written) and an object already written is written as its index, so that it is read back as
// one object. Bad or short data throws CArchiveException, never reads out of bounds.
#pragma once

#include "platform/mfc/Afx.h"
#include "platform/mfc/CString.h"

#include <memory>
#include <type_traits>

class CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

    // pFile is borrowed and must outlive the archive. lpBuf is not used (the archive keeps
    // its own buffer of nBufSize bytes).
    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    // Closes (flushes) unless bNoFlushOnDelete; errors at that point are swallowed.
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    BOOL IsByteSwapping() const { return FALSE; }
    // TRUE when a loading archive has no bytes left in its buffer.
    BOOL IsBufferEmpty() const;
    CFile* GetFile() const { return m_pFile; }

    // The stored schema of the object being read (once; later calls answer (UINT)-1).
    UINT GetObjectSchema();
    void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

    // Fewer bytes than asked at the end of the data; never throws for that.
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);
    // Writes the buffer out (storing) or gives unread bytes back to the file (loading).
    void Flush();
    void Close();
    void Abort();

    // Lines of text in UTF-16 units, without length or terminator.
    void WriteString(LPCTSTR lpsz);
    // Up to a '\n' (which, with a preceding '\r', is dropped); FALSE when no data was left.
    BOOL ReadString(CString& rString);
    // Up to nMax - 1 units; null when no data was left.
    LPTSTR ReadString(LPTSTR lpsz, UINT nMax);

    CObject* ReadObject(const CRuntimeClass* pClass);
    void WriteObject(const CObject* pOb);
    // With pObTag given, an object reference answers null and puts the index there.
    CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr, UINT* pSchema = nullptr,
                             DWORD* pObTag = nullptr);
    void WriteClass(const CRuntimeClass* pClassRef);
    void SerializeClass(const CRuntimeClass* pClassRef);
    // Registers an object as if it had been written or read (references to it become indexes).
    void MapObject(const CObject* pOb);
    void SetStoreParams(UINT nHashSize = 2053, UINT nBlockSize = 128);
    void SetLoadParams(UINT nGrowBy = 1024);

    // Element counts as MFC stores them: a WORD, 0xFFFF escaping to a DWORD (and a QWORD).
    DWORD_PTR ReadCount();
    void WriteCount(DWORD_PTR dwCount);

    // Reads exactly nCount bytes; a short read throws CArchiveException::endOfFile.
    void EnsureRead(void* lpBuf, UINT nCount);

    CArchive& operator<<(bool b);
    CArchive& operator<<(char ch);
    CArchive& operator<<(signed char ch);
    CArchive& operator<<(BYTE by);
    CArchive& operator<<(short w);
    CArchive& operator<<(WORD w);
    CArchive& operator<<(char16_t ch);
    CArchive& operator<<(int i);
    CArchive& operator<<(UINT u);
    CArchive& operator<<(LONGLONG dwdw);
    CArchive& operator<<(ULONGLONG dwdw);
    CArchive& operator<<(float f);
    CArchive& operator<<(double d);

    CArchive& operator>>(bool& b);
    CArchive& operator>>(char& ch);
    CArchive& operator>>(signed char& ch);
    CArchive& operator>>(BYTE& by);
    CArchive& operator>>(short& w);
    CArchive& operator>>(WORD& w);
    CArchive& operator>>(char16_t& ch);
    CArchive& operator>>(int& i);
    CArchive& operator>>(UINT& u);
    CArchive& operator>>(LONGLONG& dwdw);
    CArchive& operator>>(ULONGLONG& dwdw);
    CArchive& operator>>(float& f);
    CArchive& operator>>(double& d);

    // Pointers other than objects and text have no archive form (instead of turning into bool).
    template <typename T>
        requires(!std::is_base_of_v<CObject, T> && !std::is_same_v<std::remove_cv_t<T>, char16_t> &&
                 !std::is_same_v<std::remove_cv_t<T>, char>)
    CArchive& operator<<(const T*) = delete;

    friend CArchive& operator<<(CArchive& ar, const CObject* pOb)
    {
        ar.WriteObject(pOb);
        return ar;
    }
    friend CArchive& operator>>(CArchive& ar, CObject*& pOb)
    {
        pOb = ar.ReadObject(nullptr);
        return ar;
    }
    friend CArchive& operator>>(CArchive& ar, const CObject*& pOb)
    {
        pOb = ar.ReadObject(nullptr);
        return ar;
    }

    CDocument* m_pDocument = nullptr;
    BOOL m_bForceFlat = TRUE;
    CString m_strFileName;

    // Tags of the object format.
    static constexpr WORD wNullTag = 0;
    static constexpr WORD wNewClassTag = 0xFFFF;
    static constexpr WORD wClassTag = 0x8000;
    static constexpr DWORD dwBigClassTag = 0x80000000;
    static constexpr WORD wBigObjectTag = 0x7FFF;
    static constexpr DWORD nMaxMapCount = 0x3FFFFFFE;

private:
    void CheckLoading() const;
    void CheckStoring() const;
    void FillBuffer();
    void FlushBuffer();
    [[noreturn]] void Fail(int cause) const;

    struct Maps;
    CFile* m_pFile;
    UINT m_nMode;
    UINT m_nBufSize;
    std::unique_ptr<BYTE[]> m_buf;
    UINT m_nBufCur = 0; // next byte to read or write
    UINT m_nBufMax = 0; // end of the valid bytes (loading)
    UINT m_nObjectSchema = UINT(-1);
    std::unique_ptr<Maps> m_maps;
};

// Strings: CString is written in the UTF-16 form, CStringA in the ANSI form.
CArchive& AFXAPI operator<<(CArchive& ar, const CStringW& str);
CArchive& AFXAPI operator<<(CArchive& ar, const CStringA& str);
CArchive& AFXAPI operator>>(CArchive& ar, CStringW& str);
CArchive& AFXAPI operator>>(CArchive& ar, CStringA& str);
// Literal text is written as the string it is, not as a pointer.
inline CArchive& AFXAPI operator<<(CArchive& ar, const char16_t* psz) { return ar << CStringW(psz); }
inline CArchive& AFXAPI operator<<(CArchive& ar, const char* psz) { return ar << CStringA(psz); }

// Geometry structures as their fields in order.
CArchive& AFXAPI operator<<(CArchive& ar, const POINT& pt);
CArchive& AFXAPI operator<<(CArchive& ar, const SIZE& size);
CArchive& AFXAPI operator<<(CArchive& ar, const RECT& rect);
CArchive& AFXAPI operator>>(CArchive& ar, POINT& pt);
CArchive& AFXAPI operator>>(CArchive& ar, SIZE& size);
CArchive& AFXAPI operator>>(CArchive& ar, RECT& rect);

// The string length prefix; *pnCharSize becomes 1 (ANSI) or 2 (UTF-16).
UINT AFXAPI AfxReadStringLength(CArchive& ar, int& nCharSize);
void AFXAPI AfxWriteStringLength(CArchive& ar, UINT_PTR nLength, BOOL bUnicode);
