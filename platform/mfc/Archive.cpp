/*
 * Moves numbers, strings and object graphs between memory and a CFile through one buffer, in a
 * little-endian binary format. Every value goes through Read or Write, which check the archive's
 * direction and refill or flush the buffer. Objects and classes share one numbering kept in Maps,
 * so a repeated one is written as its index and found again by that index on loading. This works
 * only if loading meets items in the order in which storing numbered them. Damaged input is
 * reported by throwing archive exceptions, and Close must succeed for the last buffered bytes to
 * reach the file.
 */
#include "platform/mfc/Archive.h"

#include "platform/mfc/Exceptions.h"
#include "platform/mfc/File.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// Long strings are read in pieces so that a damaged length never allocates more than the
// data actually holds.
constexpr UINT kStringChunk = 1 << 16;

} // namespace

// What was written or read so far: index 0 is the null object.
struct CArchive::Maps {
    // Objects and classes share the index space, so isClass tells which type p may be cast back
    // to. schema is the number read from the file, not the program's own.
    struct Loaded {
        void* p;
        bool isClass;
        UINT schema;
    };
    // Used when storing: the address of an object or class and the index given to it.
    std::unordered_map<const void*, DWORD> stored;
    // Used when loading: the position in the vector is the index. The pointers are not owned here.
    std::vector<Loaded> loaded{{nullptr, false, 0}};
    // The next free index. When loading it equals loaded.size(), so both must change together.
    DWORD count = 1;
};

// Buffers below 128 bytes are raised to 128; the size and the allocation repeat the same
// expression and must agree. The file is used but not owned: closing the archive only lets go of
// the pointer.
CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void*)
    : m_pFile(pFile), m_nMode(nMode), m_nBufSize(UINT(std::max(nBufSize, 128))),
      m_buf(new BYTE[size_t(std::max(nBufSize, 128))]), m_maps(new Maps)
{
    if (!pFile)
        AfxThrowInvalidArgException();
    m_strFileName = pFile->GetFilePath();
}

CArchive::~CArchive()
{
    // An exception must not leave a destructor, so a failing last flush is swallowed here. Code
    // that needs to know about it calls Close itself. With bNoFlushOnDelete the buffered data is
    // dropped.
    try {
        if (m_pFile && !(m_nMode & bNoFlushOnDelete))
            Close();
    } catch (CException* e) {
        e->Delete();
    }
    Abort();
}

// Does not return. Callers rely on that and go straight on to use what they have just checked.
void CArchive::Fail(int cause) const { AfxThrowArchiveException(cause, m_strFileName); }

void CArchive::CheckLoading() const
{
    // A closed or aborted archive has no file and is refused before its direction is looked at.
    if (!m_pFile)
        Fail(CArchiveException::genericException);
    if (!IsLoading())
        Fail(CArchiveException::writeOnly);
}

void CArchive::CheckStoring() const
{
    if (!m_pFile)
        Fail(CArchiveException::genericException);
    if (IsLoading())
        Fail(CArchiveException::readOnly);
}

// Says only that the next read must go to the file, not that the file is at its end.
BOOL CArchive::IsBufferEmpty() const { return IsLoading() && m_nBufCur >= m_nBufMax; }

UINT CArchive::GetObjectSchema()
{
    // The number can be taken once: the next call gets UINT(-1). A Serialize that needs it twice
    // must keep it in a variable.
    UINT s = m_nObjectSchema;
    m_nObjectSchema = UINT(-1);
    return s;
}

void CArchive::FillBuffer()
{
    // m_nBufMax becomes the count actually read, and 0 tells Read that the file has ended.
    m_nBufCur = 0;
    m_nBufMax = m_pFile->Read(m_buf.get(), m_nBufSize);
}

void CArchive::FlushBuffer()
{
    if (m_nBufCur > 0) {
        UINT n = m_nBufCur;
        m_nBufCur = 0; // a failing write must not write the same bytes again on Close
        m_pFile->Write(m_buf.get(), n);
    }
}

UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    // Returns fewer bytes than asked only when the file runs out. EnsureRead turns that into an
    // endOfFile exception.
    CheckLoading();
    if (nMax == 0)
        return 0;
    if (!lpBuf)
        AfxThrowInvalidArgException();
    BYTE* out = static_cast<BYTE*>(lpBuf);
    UINT done = 0;
    while (done < nMax) {
        if (m_nBufCur >= m_nBufMax) {
            UINT left = nMax - done;
            if (left >= m_nBufSize) { // large reads go straight to the file
                UINT got = m_pFile->Read(out + done, left);
                done += got;
                if (got < left)
                    break;
                continue;
            }
            FillBuffer();
            if (m_nBufMax == 0)
                break;
        }
        // Takes what the buffer still holds, up to the rest of the request. With 10 bytes left and
        // 25 wanted, 10 are copied, the buffer is refilled and 15 more follow.
        UINT n = std::min(nMax - done, m_nBufMax - m_nBufCur);
        std::memcpy(out + done, m_buf.get() + m_nBufCur, n);
        m_nBufCur += n;
        done += n;
    }
    return done;
}

void CArchive::EnsureRead(void* lpBuf, UINT nCount)
{
    if (Read(lpBuf, nCount) != nCount)
        Fail(CArchiveException::endOfFile);
}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    CheckStoring();
    if (nMax == 0)
        return;
    if (!lpBuf)
        AfxThrowInvalidArgException();
    const BYTE* in = static_cast<const BYTE*>(lpBuf);
    // The buffer is flushed before anything else so that bytes reach the file in order. With 100
    // of 128 bytes used, a 50-byte write exceeds the 28 free, so the 100 go out and the 50 start
    // the buffer anew. A block as large as the buffer bypasses it.
    if (nMax > m_nBufSize - m_nBufCur) {
        FlushBuffer();
        if (nMax >= m_nBufSize) {
            m_pFile->Write(in, nMax);
            return;
        }
    }
    std::memcpy(m_buf.get() + m_nBufCur, in, nMax);
    m_nBufCur += nMax;
}

void CArchive::Flush()
{
    if (!m_pFile)
        return;
    if (IsStoring()) {
        FlushBuffer();
    } else if (m_nBufMax > m_nBufCur) {
        // Give the bytes read ahead back to the file.
        LONGLONG unread = LONGLONG(m_nBufMax - m_nBufCur);
        // The file stands ahead of what the caller has consumed. If 4096 bytes were read and 100
        // used, it is moved back by 3996, so that direct use of the file continues where the
        // archive stopped.
        m_nBufCur = m_nBufMax = 0;
        m_pFile->Seek(-unread, CFile::current);
    }
}

void CArchive::Close()
{
    if (!m_pFile)
        return;
    // If the flush throws, m_pFile stays set and the archive is not yet closed. After success a
    // second Close does nothing.
    Flush();
    m_pFile = nullptr;
}

void CArchive::Abort()
{
    m_pFile = nullptr;
    m_nBufCur = m_nBufMax = 0;
}

// ---- numbers ----

namespace {

// Shifts make the byte order independent of the machine: 0x1234 is stored as 34 12.
template <typename U>
void PutLE(BYTE* p, U v)
{
    for (size_t i = 0; i < sizeof(U); ++i)
        p[i] = BYTE(v >> (8 * i));
}

template <typename U>
U GetLE(const BYTE* p)
{
    U v = 0;
    for (size_t i = 0; i < sizeof(U); ++i)
        v = U(v | (U(p[i]) << (8 * i)));
    return v;
}

template <typename U>
void WriteLE(CArchive& ar, U v)
{
    BYTE b[sizeof(U)];
    PutLE(b, v);
    ar.Write(b, sizeof(U));
}

template <typename U>
U ReadLE(CArchive& ar)
{
    BYTE b[sizeof(U)];
    ar.EnsureRead(b, sizeof(U));
    return GetLE<U>(b);
}

} // namespace

// The operators fix the stored width by naming the unsigned type, and signed values keep their bit
// pattern. Each >> must read the same width as its <<.
CArchive& CArchive::operator<<(bool b)
{
    WriteLE<uint8_t>(*this, b ? 1 : 0);
    return *this;
}
CArchive& CArchive::operator<<(char ch)
{
    WriteLE<uint8_t>(*this, uint8_t(ch));
    return *this;
}
CArchive& CArchive::operator<<(signed char ch)
{
    WriteLE<uint8_t>(*this, uint8_t(ch));
    return *this;
}
CArchive& CArchive::operator<<(BYTE by)
{
    WriteLE<uint8_t>(*this, by);
    return *this;
}
CArchive& CArchive::operator<<(short w)
{
    WriteLE<uint16_t>(*this, uint16_t(w));
    return *this;
}
CArchive& CArchive::operator<<(WORD w)
{
    WriteLE<uint16_t>(*this, w);
    return *this;
}
CArchive& CArchive::operator<<(char16_t ch)
{
    WriteLE<uint16_t>(*this, uint16_t(ch));
    return *this;
}
CArchive& CArchive::operator<<(int i)
{
    WriteLE<uint32_t>(*this, uint32_t(i));
    return *this;
}
CArchive& CArchive::operator<<(UINT u)
{
    WriteLE<uint32_t>(*this, u);
    return *this;
}
CArchive& CArchive::operator<<(LONGLONG dwdw)
{
    WriteLE<uint64_t>(*this, uint64_t(dwdw));
    return *this;
}
CArchive& CArchive::operator<<(ULONGLONG dwdw)
{
    WriteLE<uint64_t>(*this, dwdw);
    return *this;
}
CArchive& CArchive::operator<<(float f)
{
    uint32_t u;
    // The bits are copied, not converted, so the value comes back exactly, NaN patterns included.
    std::memcpy(&u, &f, 4);
    WriteLE<uint32_t>(*this, u);
    return *this;
}
CArchive& CArchive::operator<<(double d)
{
    uint64_t u;
    std::memcpy(&u, &d, 8);
    WriteLE<uint64_t>(*this, u);
    return *this;
}

CArchive& CArchive::operator>>(bool& b)
{
    b = ReadLE<uint8_t>(*this) != 0;
    return *this;
}
CArchive& CArchive::operator>>(char& ch)
{
    ch = char(ReadLE<uint8_t>(*this));
    return *this;
}
CArchive& CArchive::operator>>(signed char& ch)
{
    ch = static_cast<signed char>(ReadLE<uint8_t>(*this));
    return *this;
}
CArchive& CArchive::operator>>(BYTE& by)
{
    by = ReadLE<uint8_t>(*this);
    return *this;
}
CArchive& CArchive::operator>>(short& w)
{
    w = short(ReadLE<uint16_t>(*this));
    return *this;
}
CArchive& CArchive::operator>>(WORD& w)
{
    w = ReadLE<uint16_t>(*this);
    return *this;
}
CArchive& CArchive::operator>>(char16_t& ch)
{
    ch = char16_t(ReadLE<uint16_t>(*this));
    return *this;
}
CArchive& CArchive::operator>>(int& i)
{
    i = int(ReadLE<uint32_t>(*this));
    return *this;
}
CArchive& CArchive::operator>>(UINT& u)
{
    u = ReadLE<uint32_t>(*this);
    return *this;
}
CArchive& CArchive::operator>>(LONGLONG& dwdw)
{
    dwdw = LONGLONG(ReadLE<uint64_t>(*this));
    return *this;
}
CArchive& CArchive::operator>>(ULONGLONG& dwdw)
{
    dwdw = ReadLE<uint64_t>(*this);
    return *this;
}
CArchive& CArchive::operator>>(float& f)
{
    uint32_t u = ReadLE<uint32_t>(*this);
    std::memcpy(&f, &u, 4);
    return *this;
}
CArchive& CArchive::operator>>(double& d)
{
    uint64_t u = ReadLE<uint64_t>(*this);
    std::memcpy(&d, &u, 8);
    return *this;
}

// ---- counts ----

DWORD_PTR CArchive::ReadCount()
{
    // The largest value of each width means that a wider field follows. The steps must mirror
    // WriteCount.
    WORD w = 0;
    *this >> w;
    if (w != 0xFFFF)
        return w;
    DWORD dw = 0;
    *this >> dw;
    if (dw != 0xFFFFFFFF)
        return dw;
    ULONGLONG qw = 0;
    *this >> qw;
    return DWORD_PTR(qw);
}

void CArchive::WriteCount(DWORD_PTR dwCount)
{
    // The comparisons are strict because the largest value is the escape. 70000 is written as FF
    // FF, then 70 11 01 00; 65535 itself also takes the longer form.
    if (dwCount < 0xFFFF) {
        *this << WORD(dwCount);
    } else if (dwCount < 0xFFFFFFFF) {
        *this << WORD(0xFFFF) << DWORD(dwCount);
    } else {
        *this << WORD(0xFFFF) << DWORD(0xFFFFFFFF) << ULONGLONG(dwCount);
    }
}

// ---- text lines ----

void CArchive::WriteString(LPCTSTR lpsz)
{
    // Neither a length nor a terminator is written, so the text must contain '\n' where ReadString
    // is to stop.
    if (!lpsz)
        AfxThrowInvalidArgException();
    for (; *lpsz; ++lpsz)
        *this << *lpsz;
}

BOOL CArchive::ReadString(CString& rString)
{
    rString.Empty();
    CheckLoading();
    std::u16string line;
    // Set by a newline too, which lets the result tell an empty line (TRUE) from the end of the
    // file (FALSE).
    bool any = false;
    for (;;) {
        BYTE b[2];
        UINT got = Read(b, 2);
        if (got < 2)
            break; // an odd last byte is dropped
        any = true;
        char16_t ch = char16_t(b[0] | (b[1] << 8));
        if (ch == u'\n')
            break;
        line.push_back(ch);
    }
    if (!line.empty() && line.back() == u'\r')
        line.pop_back();
    rString = CString(std::u16string_view(line));
    return any ? TRUE : FALSE;
}

LPTSTR CArchive::ReadString(LPTSTR lpsz, UINT nMax)
{
    if (!lpsz || nMax == 0)
        AfxThrowInvalidArgException();
    CheckLoading();
    UINT n = 0;
    bool any = false;
    // One place is kept for the terminator, so at most nMax - 1 characters are stored. What
    // remains of a longer line is left for the next call.
    while (n + 1 < nMax) {
        BYTE b[2];
        if (Read(b, 2) < 2)
            break;
        any = true;
        char16_t ch = char16_t(b[0] | (b[1] << 8));
        if (ch == u'\n')
            break;
        lpsz[n++] = ch;
    }
    if (n > 0 && lpsz[n - 1] == u'\r')
        --n;
    lpsz[n] = 0;
    return any ? lpsz : nullptr;
}

// ---- objects ----

void CArchive::MapObject(const CObject* pOb)
{
    // Lets code give an object an index without writing it through WriteObject. Loading must map
    // the matching object at the same point, or later indexes shift.
    if (IsStoring()) {
        if (pOb && !m_maps->stored.count(pOb)) {
            if (m_maps->count >= nMaxMapCount)
                Fail(CArchiveException::badIndex);
            m_maps->stored[pOb] = m_maps->count++;
        }
    } else {
        if (m_maps->count >= nMaxMapCount)
            Fail(CArchiveException::badIndex);
        m_maps->loaded.push_back({const_cast<CObject*>(pOb), false, 0});
        ++m_maps->count;
    }
}

void CArchive::SetStoreParams(UINT nHashSize, UINT)
{
    m_maps->stored.reserve(nHashSize);
}

void CArchive::SetLoadParams(UINT nGrowBy)
{
    // The argument is only a hint, so the space reserved in advance is capped; the vector still
    // grows past it.
    m_maps->loaded.reserve(std::min<UINT>(nGrowBy, 1 << 16));
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef)
{
    CheckStoring();
    // A schema of 0xFFFF marks a class that cannot be serialized.
    if (!pClassRef || pClassRef->m_wSchema == 0xFFFF)
        Fail(CArchiveException::badClass);
    auto it = m_maps->stored.find(pClassRef);
    if (it != m_maps->stored.end()) {
        DWORD index = it->second;
        // Small indexes share one word with the class bit. Larger ones are announced by
        // wBigObjectTag and follow as a DWORD.
        if (index < wBigObjectTag)
            *this << WORD(wClassTag | index);
        else
            *this << wBigObjectTag << DWORD(dwBigClassTag | index);
        return;
    }
    *this << wNewClassTag;
    pClassRef->Store(*this);
    if (m_maps->count >= nMaxMapCount)
        Fail(CArchiveException::badIndex);
    m_maps->stored[pClassRef] = m_maps->count++;
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag)
{
    CheckLoading();
    if (pClassRefRequested && pClassRefRequested->m_wSchema == 0xFFFF)
        Fail(CArchiveException::badClass);
    WORD wTag = 0;
    *this >> wTag;
    DWORD obTag;
    // Both forms end up as a DWORD with the class flag in the top bit. In MFC's format, where
    // wClassTag is 0x8000, the word 0x8005 becomes 0x80000005: class number 5.
    if (wTag == wBigObjectTag)
        *this >> obTag;
    else
        obTag = (DWORD(wTag & wClassTag) << 16) | DWORD(wTag & ~wClassTag);

    if (!(obTag & dwBigClassTag)) { // a reference to an object
        // Only a caller that passes pObTag, as ReadObject does, can take an object reference here;
        // for others it is an error.
        if (!pObTag)
            Fail(CArchiveException::badIndex);
        *pObTag = obTag;
        return nullptr;
    }

    CRuntimeClass* pClassRef = nullptr;
    UINT nSchema = 0;
    if (wTag == wNewClassTag) {
        pClassRef = CRuntimeClass::Load(*this, &nSchema);
        if (!pClassRef)
            Fail(CArchiveException::badClass);
        // Differing schema numbers are accepted only when the class is flagged VERSIONABLE_SCHEMA.
        // The number from the file is passed on so that Serialize can tell which layout it is
        // reading.
        if ((pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA) != nSchema) {
            if (!(pClassRef->m_wSchema & VERSIONABLE_SCHEMA))
                Fail(CArchiveException::badSchema);
        }
        if (m_maps->count >= nMaxMapCount)
            Fail(CArchiveException::badIndex);
        m_maps->loaded.push_back({pClassRef, true, nSchema});
        ++m_maps->count;
    } else {
        DWORD index = obTag & ~dwBigClassTag;
        // The index comes from the file, so it must be in range and name a class before the
        // pointer is cast.
        if (index == 0 || index >= m_maps->loaded.size() || !m_maps->loaded[index].isClass)
            Fail(CArchiveException::badIndex);
        pClassRef = static_cast<CRuntimeClass*>(m_maps->loaded[index].p);
        nSchema = m_maps->loaded[index].schema;
    }
    if (pClassRefRequested && !pClassRef->IsDerivedFrom(pClassRefRequested))
        Fail(CArchiveException::badClass);
    // A caller that takes the schema itself leaves m_nObjectSchema alone; otherwise it is kept for
    // GetObjectSchema.
    if (pSchema)
        *pSchema = nSchema;
    else
        m_nObjectSchema = nSchema;
    return pClassRef;
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef)
{
    if (IsStoring())
        WriteClass(pClassRef);
    else
        ReadClass(pClassRef);
}

void CArchive::WriteObject(const CObject* pOb)
{
    CheckStoring();
    if (!pOb) {
        *this << wNullTag;
        return;
    }
    auto it = m_maps->stored.find(pOb);
    if (it != m_maps->stored.end()) {
        DWORD index = it->second;
        if (index < wBigObjectTag)
            *this << WORD(index);
        else
            *this << wBigObjectTag << DWORD(index);
        return;
    }
    // The class takes its number before the object. The first object of a new class gives the
    // class 1 and itself 2; the next object of that class becomes 3 and refers back to class 1.
    WriteClass(pOb->GetRuntimeClass());
    if (m_maps->count >= nMaxMapCount)
        Fail(CArchiveException::badIndex);
    // The index is assigned before Serialize runs, so an object that reaches itself through its
    // members is written as a reference instead of recursing without end.
    m_maps->stored[pOb] = m_maps->count++;
    const_cast<CObject*>(pOb)->Serialize(*this);
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested)
{
    UINT nSchema = 0;
    DWORD obTag = 0;
    CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);
    if (!pClassRef) {
        // The reference must be in range and must not name a class. Index 0 passes and returns
        // null.
        if (obTag >= m_maps->loaded.size() || m_maps->loaded[obTag].isClass)
            Fail(CArchiveException::badIndex);
        CObject* pOb = static_cast<CObject*>(m_maps->loaded[obTag].p);
        if (pOb && pClassRefRequested && !pOb->IsKindOf(pClassRefRequested))
            Fail(CArchiveException::badClass);
        return pOb;
    }
    CObject* pOb = pClassRef->CreateObject();
    if (!pOb)
        Fail(CArchiveException::badClass);
    // The class is already registered by now, so cutting back to this size after a failure keeps
    // it and drops the object.
    size_t slot = m_maps->loaded.size();
    if (m_maps->count >= nMaxMapCount) {
        delete pOb;
        Fail(CArchiveException::badIndex);
    }
    // Registered before its contents are read, matching WriteObject, so references back to it from
    // inside resolve to this pointer.
    m_maps->loaded.push_back({pOb, false, nSchema});
    ++m_maps->count;
    // Serialize may read nested objects that set their own schema, so the outer value is put back
    // afterwards on both paths.
    UINT nSchemaSave = m_nObjectSchema;
    m_nObjectSchema = nSchema;
    try {
        pOb->Serialize(*this);
    } catch (...) {
        // The half-read object and whatever was registered after it are gone; later
        // references to them are bad indexes rather than dangling pointers.
        m_maps->loaded.resize(slot);
        m_maps->count = DWORD(slot);
        m_nObjectSchema = nSchemaSave;
        delete pOb;
        throw;
    }
    m_nObjectSchema = nSchemaSave;
    return pOb;
}

// ---- strings ----

UINT AFXAPI AfxReadStringLength(CArchive& ar, int& nCharSize)
{
    // Reads the prefix made by AfxWriteStringLength. FF FE FF 02 is a UTF-16 string of 2
    // characters: FF leads to a word, 0xFFFE sets the character size to 2, and the length then
    // starts afresh with 02.
    nCharSize = 1;
    BYTE bLen = 0;
    ar >> bLen;
    if (bLen < 0xFF)
        return bLen;
    WORD wLen = 0;
    ar >> wLen;
    if (wLen == 0xFFFE) {
        nCharSize = 2;
        ar >> bLen;
        if (bLen < 0xFF)
            return bLen;
        ar >> wLen;
    }
    if (wLen < 0xFFFF)
        return wLen;
    DWORD dwLen = 0;
    ar >> dwLen;
    if (dwLen < 0xFFFFFFFF) {
        // Longer lengths are refused because CString counts in int.
        if (dwLen > 0x7FFFFFFF)
            AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
        return dwLen;
    }
    ULONGLONG qwLen = 0;
    ar >> qwLen;
    if (qwLen > 0x7FFFFFFF)
        AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    return UINT(qwLen);
}

void AFXAPI AfxWriteStringLength(CArchive& ar, UINT_PTR nLength, BOOL bUnicode)
{
    if (bUnicode)
        ar << BYTE(0xFF) << WORD(0xFFFE);
    // 300 is written as FF 2C 01. The word form stops below 0xFFFE, since that value already marks
    // UTF-16, so a length of 65534 takes the DWORD form.
    if (nLength < 0xFF) {
        ar << BYTE(nLength);
    } else if (nLength < 0xFFFE) {
        ar << BYTE(0xFF) << WORD(nLength);
    } else if (nLength < 0xFFFFFFFF) {
        ar << BYTE(0xFF) << WORD(0xFFFF) << DWORD(nLength);
    } else {
        ar << BYTE(0xFF) << WORD(0xFFFF) << DWORD(0xFFFFFFFF) << ULONGLONG(nLength);
    }
}

namespace {

// Reads the characters of a string whose prefix was read: UTF-16 or ANSI.
void ReadChars(CArchive& ar, UINT nLen, int nCharSize, std::u16string* wide, std::string* narrow)
{
    std::vector<BYTE> chunk;
    UINT left = nLen;
    while (left > 0) {
        // n counts characters, so a UTF-16 piece takes twice as many bytes. If the data ends
        // early, EnsureRead throws before more memory is asked for.
        UINT n = std::min(left, kStringChunk);
        chunk.resize(size_t(n) * UINT(nCharSize));
        ar.EnsureRead(chunk.data(), UINT(chunk.size()));
        if (nCharSize == 2) {
            for (UINT i = 0; i < n; ++i)
                wide->push_back(char16_t(chunk[2 * i] | (chunk[2 * i + 1] << 8)));
        } else {
            narrow->append(reinterpret_cast<const char*>(chunk.data()), n);
        }
        left -= n;
    }
}

} // namespace

CArchive& AFXAPI operator<<(CArchive& ar, const CStringW& str)
{
    // The length counts characters, not bytes. An empty string writes only the prefix, as Write
    // returns at once for 0 bytes.
    AfxWriteStringLength(ar, UINT_PTR(str.GetLength()), TRUE);
    std::vector<BYTE> bytes(size_t(str.GetLength()) * 2);
    for (int i = 0; i < str.GetLength(); ++i) {
        char16_t c = str.GetString()[i];
        bytes[2 * size_t(i)] = BYTE(c);
        bytes[2 * size_t(i) + 1] = BYTE(c >> 8);
    }
    ar.Write(bytes.data(), UINT(bytes.size()));
    return ar;
}

CArchive& AFXAPI operator<<(CArchive& ar, const CStringA& str)
{
    AfxWriteStringLength(ar, UINT_PTR(str.GetLength()), FALSE);
    ar.Write(str.GetString(), UINT(str.GetLength()));
    return ar;
}

CArchive& AFXAPI operator>>(CArchive& ar, CStringW& str)
{
    int nCharSize = 1;
    UINT nLen = AfxReadStringLength(ar, nCharSize);
    std::u16string wide;
    std::string narrow;
    // Either stored form is accepted, and an ANSI string is widened. str is assigned last, so it
    // keeps its old value if reading throws.
    ReadChars(ar, nLen, nCharSize, &wide, &narrow);
    if (nCharSize == 2)
        str = CStringW(std::u16string_view(wide));
    else
        str = CStringW(std::u16string_view(qvmfc::AnsiToWide(narrow)));
    return ar;
}

CArchive& AFXAPI operator>>(CArchive& ar, CStringA& str)
{
    int nCharSize = 1;
    UINT nLen = AfxReadStringLength(ar, nCharSize);
    std::u16string wide;
    std::string narrow;
    ReadChars(ar, nLen, nCharSize, &wide, &narrow);
    if (nCharSize == 2)
        str = CStringA(std::string_view(qvmfc::WideToAnsi(wide)));
    else
        str = CStringA(std::string_view(narrow));
    return ar;
}

// ---- geometry ----

CArchive& AFXAPI operator<<(CArchive& ar, const POINT& pt) { return ar << pt.x << pt.y; }
CArchive& AFXAPI operator<<(CArchive& ar, const SIZE& size) { return ar << size.cx << size.cy; }
// The order of the fields is the stored layout, and the matching >> must follow it.
CArchive& AFXAPI operator<<(CArchive& ar, const RECT& rect)
{
    return ar << rect.left << rect.top << rect.right << rect.bottom;
}
CArchive& AFXAPI operator>>(CArchive& ar, POINT& pt) { return ar >> pt.x >> pt.y; }
CArchive& AFXAPI operator>>(CArchive& ar, SIZE& size) { return ar >> size.cx >> size.cy; }
CArchive& AFXAPI operator>>(CArchive& ar, RECT& rect)
{
    return ar >> rect.left >> rect.top >> rect.right >> rect.bottom;
}
