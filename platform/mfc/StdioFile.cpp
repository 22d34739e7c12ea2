/*
 * Adds line and text handling to CFile through a read-ahead buffer. NextByte refills the buffer in
 * blocks, NextUnit builds one text unit from one or two bytes, and both ReadString overloads
 * collect units up to a line end. The base file can therefore stand ahead of the position the
 * caller sees, by m_readAhead.size() - m_readPos bytes. Read, Write, Seek and GetPosition each
 * account for that distance, and WriteString encodes its text and passes it to Write.
 */
#include "platform/mfc/StdioFile.h"

#include "platform/mfc/Exceptions.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

namespace {
constexpr UINT kReadAhead = 4096;
}

CStdioFile::CStdioFile() = default;

CStdioFile::CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags)
{
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e))
        AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CStdioFile::~CStdioFile()
{
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        Abort();
}

BOOL CStdioFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // Bytes buffered from an earlier file must not be read as part of the new one.
    DropReadAhead();
    m_bUnicode = (nOpenFlags & typeUnicode) != 0;
    m_bText = (nOpenFlags & typeBinary) == 0;
    // The text flags are handled in this class and are not passed to the base.
    UINT flags = nOpenFlags & ~UINT(typeText | typeUnicode);
    if (!CFile::Open(lpszFileName, flags, pError))
        return FALSE;
    if (m_bUnicode) {
        ULONGLONG length = CFile::GetLength();
        // The low two bits of the flags hold the access mode; only an empty file that can be
        // written gets the mark.
        if (length == 0 && (nOpenFlags & 3) != modeRead) {
            static const BYTE bom[2] = {0xFF, 0xFE};
            CFile::Write(bom, 2);
        } else if (length >= 2) {
            BYTE head[2] = {};
            if (CFile::Read(head, 2) != 2 || head[0] != 0xFF || head[1] != 0xFE)
                CFile::Seek(0, begin);
            else if (nOpenFlags & modeNoTruncate)
                CFile::Seek(0, end);
        }
    }
    if (!m_bUnicode && (nOpenFlags & modeNoTruncate) && (nOpenFlags & 3) != modeRead)
        CFile::Seek(0, end);
    return TRUE;
}

// Both fields are reset together because other methods subtract them as unsigned values, which
// needs m_readPos <= m_readAhead.size().
void CStdioFile::DropReadAhead()
{
    m_readAhead.clear();
    m_readPos = 0;
}

bool CStdioFile::NextByte(BYTE& b)
{
    if (m_readPos >= m_readAhead.size()) {
        m_readAhead.resize(kReadAhead);
        UINT got = CFile::Read(m_readAhead.data(), kReadAhead);
        // A short read shrinks the buffer to the bytes received; at the end of the file it becomes
        // empty.
        m_readAhead.resize(got);
        m_readPos = 0;
        if (got == 0)
            return false;
    }
    b = BYTE(m_readAhead[m_readPos++]);
    return true;
}

bool CStdioFile::NextUnit(char16_t& unit)
{
    BYTE lo = 0, hi = 0;
    if (!NextByte(lo))
        return false;
    // An ANSI byte is passed on undecoded; the callers convert the whole line at once.
    if (!m_bUnicode) {
        unit = lo;
        return true;
    }
    if (!NextByte(hi))
        return false; // an odd last byte is not a character
    // The low byte comes first: AC 20 gives U+20AC.
    unit = char16_t(lo | (hi << 8));
    return true;
}

BOOL CStdioFile::ReadString(CString& rString)
{
    rString.Empty();
    if (m_hFile == hFileNull)
        AfxThrowFileException(CFileException::invalidFile);
    std::u16string line;
    std::string bytes;
    bool any = false;
    char16_t u = 0;
    while (NextUnit(u)) {
        any = true;
        if (u == u'\n')
            break;
        if (m_bUnicode)
            line.push_back(u);
        else
            bytes.push_back(char(u));
    }
    if (!m_bUnicode)
        line = qvmfc::AnsiToWide(bytes);
    if (!line.empty() && line.back() == u'\r')
        line.pop_back();
    rString = CString(std::u16string_view(line));
    // An empty line still returns TRUE, since its '\n' set any; FALSE means that no unit was left.
    return any ? TRUE : FALSE;
}

LPTSTR CStdioFile::ReadString(LPTSTR lpsz, UINT nMax)
{
    if (!lpsz || nMax == 0)
        AfxThrowInvalidArgException();
    if (m_hFile == hFileNull)
        AfxThrowFileException(CFileException::invalidFile);
    std::u16string line;
    std::string bytes;
    bool any = false;
    char16_t u = 0;
    // The + 1 reserves room for the terminator: nMax = 4 allows 3 units. The size is tested before
    // NextUnit, so no unit is consumed that could not be stored.
    while ((m_bUnicode ? line.size() : bytes.size()) + 1 < nMax && NextUnit(u)) {
        any = true;
        if (m_bText && u == u'\n') {
            if (m_bUnicode) {
                // The '\r' is already stored by now and is taken back: "ab\r\n" yields "ab\n".
                if (!line.empty() && line.back() == u'\r')
                    line.pop_back();
                line.push_back(u'\n');
            } else {
                if (!bytes.empty() && bytes.back() == '\r')
                    bytes.pop_back();
                bytes.push_back('\n');
            }
            break;
        }
        if (m_bUnicode)
            line.push_back(u);
        else
            bytes.push_back(char(u));
        if (u == u'\n')
            break;
    }
    if (!any)
        return nullptr;
    if (!m_bUnicode)
        line = qvmfc::AnsiToWide(bytes);
    // The limit is applied again after decoding, so that the text and its terminator fit in nMax
    // units.
    size_t n = std::min<size_t>(line.size(), nMax - 1);
    std::copy(line.begin(), line.begin() + ptrdiff_t(n), lpsz);
    lpsz[n] = 0;
    return lpsz;
}

void CStdioFile::WriteString(LPCTSTR lpsz)
{
    if (!lpsz)
        AfxThrowInvalidArgException();
    std::u16string text;
    for (const char16_t* p = lpsz; *p; ++p) {
        // Lines should end in '\n' alone, as "a\r\n" would be stored as "a\r\r\n". No line end is
        // added to the text.
        if (m_bText && *p == u'\n')
            text.push_back(u'\r');
        text.push_back(*p);
    }
    if (m_bUnicode) {
        std::string bytes;
        bytes.reserve(text.size() * 2);
        for (char16_t c : text) {
            bytes.push_back(char(c & 0xFF));
            bytes.push_back(char(c >> 8));
        }
        Write(bytes.data(), UINT(bytes.size()));
    } else {
        std::string bytes = qvmfc::WideToAnsi(text);
        Write(bytes.data(), UINT(bytes.size()));
    }
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    if (!lpBuf)
        AfxThrowInvalidArgException();
    BYTE* out = static_cast<BYTE*>(lpBuf);
    UINT done = 0;
    // Buffered bytes come first and the base file supplies the rest: with 10 buffered and 25
    // requested, 15 are read below.
    size_t buffered = m_readAhead.size() - m_readPos;
    if (buffered) {
        UINT n = UINT(std::min<size_t>(buffered, nCount));
        std::copy(m_readAhead.begin() + ptrdiff_t(m_readPos), m_readAhead.begin() + ptrdiff_t(m_readPos + n), out);
        m_readPos += n;
        done = n;
    }
    if (done < nCount)
        done += CFile::Read(out + done, nCount - done);
    return done;
}

void CStdioFile::Write(const void* lpBuf, UINT nCount)
{
    // Moves the base file back over the unread bytes so that the data lands where the caller
    // stopped reading. This must precede DropReadAhead, which erases the distance.
    if (m_readPos < m_readAhead.size())
        CFile::Seek(-LONGLONG(m_readAhead.size() - m_readPos), current);
    DropReadAhead();
    CFile::Write(lpBuf, nCount);
}

ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom)
{
    // A relative offset counts from the caller's position. With 4096 bytes buffered from offset 0
    // and 100 used, moving by 10 becomes 10 - 3996 = -3986, which ends at 110.
    if (nFrom == current)
        lOff -= LONGLONG(m_readAhead.size() - m_readPos);
    DropReadAhead();
    return CFile::Seek(lOff, nFrom);
}

ULONGLONG CStdioFile::GetPosition() const { return CFile::GetPosition() - (m_readAhead.size() - m_readPos); }

void CStdioFile::Flush() { CFile::Flush(); }

void CStdioFile::Close()
{
    DropReadAhead();
    CFile::Close();
}

void CStdioFile::Abort()
{
    DropReadAhead();
    CFile::Abort();
}

CFile* CStdioFile::Duplicate() const { AfxThrowNotSupportedException(); }
