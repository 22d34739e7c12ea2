#include "platform/mfc/File.h"

#include "platform/mfc/Exceptions.h"
#include "platform/win/File.h"
#include "platform/win/Handle.h"
#include "platform/win/LastError.h"
#include "platform/win/WinError.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

[[noreturn]] void ThrowLast(const CString& name)
{
    DWORD err = GetLastError();
    CFileException::ThrowOsError(err ? LONG(err) : LONG(ERROR_INVALID_HANDLE), name);
}

CString FullPath(LPCTSTR name)
{
    DWORD n = GetFullPathNameW(name, 0, nullptr, nullptr);
    if (n == 0)
        return CString(name);
    CString full;
    DWORD got = GetFullPathNameW(name, n, full.GetBuffer(int(n)), nullptr);
    full.ReleaseBuffer(got < n ? int(got) : -1);
    return full;
}

CTime TimeOf(const FILETIME& ft) { return CTime::IsValidFILETIME(ft) ? CTime(ft) : CTime(); }

int NameStart(const CString& path)
{
    int slash = std::max(path.ReverseFind(u'\\'), path.ReverseFind(u'/'));
    int colon = path.ReverseFind(u':');
    return std::max(slash, colon) + 1;
}

} // namespace

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

CFile::CFile(HANDLE hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE) {}

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) : m_hFile(hFileNull), m_bCloseOnDelete(FALSE)
{
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e))
        AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CFile::~CFile()
{
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        Abort();
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    if (pError) {
        pError->m_cause = CFileException::none;
        pError->m_lOsError = 0;
        pError->m_strFileName = lpszFileName;
    }
    if (!lpszFileName || !*lpszFileName) {
        if (pError) {
            pError->m_cause = CFileException::badPath;
            pError->m_lOsError = ERROR_INVALID_NAME;
        }
        return FALSE;
    }
    if (m_hFile != hFileNull)
        Abort();
    nOpenFlags &= ~UINT(typeBinary);
    DWORD access = 0;
    switch (nOpenFlags & 3) {
    case modeRead:
        access = GENERIC_READ;
        break;
    case modeWrite:
        access = GENERIC_WRITE;
        break;
    case modeReadWrite:
        access = GENERIC_READ | GENERIC_WRITE;
        break;
    default:
        if (pError)
            pError->m_cause = CFileException::genericException;
        return FALSE;
    }
    DWORD share = 0;
    switch (nOpenFlags & 0x70) {
    case shareDenyWrite:
        share = FILE_SHARE_READ;
        break;
    case shareDenyRead:
        share = FILE_SHARE_WRITE;
        break;
    case shareDenyNone:
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        break;
    default:
        share = 0;
        break;
    }
    DWORD disposition = OPEN_EXISTING;
    if (nOpenFlags & modeCreate)
        disposition = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    if (nOpenFlags & osWriteThrough)
        flags |= FILE_FLAG_WRITE_THROUGH;
    HANDLE h = CreateFileW(lpszFileName, access, share, nullptr, disposition, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (pError) {
            DWORD err = GetLastError();
            pError->m_lOsError = LONG(err);
            pError->m_cause = CFileException::OsErrorToException(LONG(err));
        }
        return FALSE;
    }
    m_hFile = h;
    m_bCloseOnDelete = TRUE;
    m_strFileName = FullPath(lpszFileName);
    return TRUE;
}

ULONGLONG CFile::GetPosition() const
{
    LARGE_INTEGER zero{}, pos{};
    if (!SetFilePointerEx(m_hFile, zero, &pos, FILE_CURRENT))
        ThrowLast(m_strFileName);
    return ULONGLONG(pos.QuadPart);
}

BOOL CFile::GetStatus(CFileStatus& rStatus) const
{
    rStatus = CFileStatus();
    if (m_hFile == hFileNull)
        return FALSE;
    int n = std::min(m_strFileName.GetLength(), MAX_PATH - 1);
    for (int i = 0; i < n; ++i)
        rStatus.m_szFullName[i] = m_strFileName[i];
    FILETIME c{}, a{}, w{};
    if (!GetFileTime(m_hFile, &c, &a, &w))
        return FALSE;
    rStatus.m_ctime = TimeOf(c);
    rStatus.m_atime = TimeOf(a);
    rStatus.m_mtime = TimeOf(w);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(m_hFile, &size))
        return FALSE;
    rStatus.m_size = ULONGLONG(size.QuadPart);
    DWORD attr = m_strFileName.IsEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(m_strFileName);
    rStatus.m_attribute = attr == INVALID_FILE_ATTRIBUTES ? 0 : BYTE(attr);
    return TRUE;
}

CString CFile::GetFileName() const { return m_strFileName.Mid(NameStart(m_strFileName)); }

CString CFile::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind(u'.');
    return dot > 0 ? name.Left(dot) : name;
}

CString CFile::GetFilePath() const { return m_strFileName; }

void CFile::SetFilePath(LPCTSTR lpszNewName) { m_strFileName = lpszNewName; }

void PASCAL CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName)
{
    if (!MoveFileW(lpszOldName, lpszNewName))
        ThrowLast(CString(lpszOldName));
}

void PASCAL CFile::Remove(LPCTSTR lpszFileName)
{
    if (!DeleteFileW(lpszFileName))
        ThrowLast(CString(lpszFileName));
}

BOOL PASCAL CFile::GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus)
{
    rStatus = CFileStatus();
    if (!lpszFileName)
        return FALSE;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(lpszFileName, GetFileExInfoStandard, &data))
        return FALSE;
    CString full = FullPath(lpszFileName);
    int n = std::min(full.GetLength(), MAX_PATH - 1);
    for (int i = 0; i < n; ++i)
        rStatus.m_szFullName[i] = full[i];
    rStatus.m_attribute = BYTE(data.dwFileAttributes);
    rStatus.m_size = (ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    rStatus.m_ctime = TimeOf(data.ftCreationTime);
    rStatus.m_atime = TimeOf(data.ftLastAccessTime);
    rStatus.m_mtime = TimeOf(data.ftLastWriteTime);
    return TRUE;
}

void PASCAL CFile::SetStatus(LPCTSTR lpszFileName, const CFileStatus& status)
{
    if (!SetFileAttributesW(lpszFileName, status.m_attribute))
        ThrowLast(CString(lpszFileName));
    if (status.m_mtime.GetTime() != 0) {
        HANDLE h = CreateFileW(lpszFileName, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            ThrowLast(CString(lpszFileName));
        ULONGLONG v = ULONGLONG(status.m_mtime.GetTime() + 11644473600LL) * 10000000ULL;
        FILETIME ft{DWORD(v), DWORD(v >> 32)};
        BOOL ok = SetFileTime(h, nullptr, nullptr, &ft);
        DWORD err = GetLastError();
        CloseHandle(h);
        if (!ok)
            CFileException::ThrowOsError(LONG(err), lpszFileName);
    }
}

CFile* CFile::Duplicate() const
{
    if (m_hFile == hFileNull)
        AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName);
    HANDLE h = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), m_hFile, GetCurrentProcess(), &h, 0, FALSE, DUPLICATE_SAME_ACCESS))
        ThrowLast(m_strFileName);
    CFile* f = new CFile(h);
    f->m_bCloseOnDelete = TRUE;
    f->m_strFileName = m_strFileName;
    return f;
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    if (nFrom > end)
        AfxThrowInvalidArgException();
    LARGE_INTEGER dist{}, pos{};
    dist.QuadPart = lOff;
    if (!SetFilePointerEx(m_hFile, dist, &pos, nFrom)) {
        DWORD err = GetLastError();
        AfxThrowFileException(CFileException::badSeek, LONG(err), m_strFileName);
    }
    return ULONGLONG(pos.QuadPart);
}

void CFile::SetLength(ULONGLONG dwNewLen)
{
    ULONGLONG pos = GetPosition();
    Seek(LONGLONG(dwNewLen), begin);
    if (!SetEndOfFile(m_hFile))
        ThrowLast(m_strFileName);
    if (pos < dwNewLen)
        Seek(LONGLONG(pos), begin);
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(m_hFile, &size))
        ThrowLast(m_strFileName);
    return ULONGLONG(size.QuadPart);
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    if (!lpBuf)
        AfxThrowInvalidArgException();
    DWORD got = 0;
    if (!ReadFile(m_hFile, lpBuf, nCount, &got, nullptr))
        ThrowLast(m_strFileName);
    return got;
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    if (!lpBuf)
        AfxThrowInvalidArgException();
    DWORD written = 0;
    if (!WriteFile(m_hFile, lpBuf, nCount, &written, nullptr))
        ThrowLast(m_strFileName);
    if (written != nCount)
        AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

void CFile::LockRange(ULONGLONG, ULONGLONG) { AfxThrowNotSupportedException(); }

void CFile::UnlockRange(ULONGLONG, ULONGLONG) { AfxThrowNotSupportedException(); }

void CFile::Abort()
{
    if (m_hFile != hFileNull) {
        CloseHandle(m_hFile);
        m_hFile = hFileNull;
    }
    m_strFileName.Empty();
}

void CFile::Flush()
{
    if (m_hFile == hFileNull)
        return;
    if (!FlushFileBuffers(m_hFile))
        ThrowLast(m_strFileName);
}

void CFile::Close()
{
    BOOL ok = TRUE;
    if (m_hFile != hFileNull)
        ok = CloseHandle(m_hFile);
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    CString name = m_strFileName;
    m_strFileName.Empty();
    if (!ok)
        ThrowLast(name);
}

UINT CFile::GetBufferPtr(UINT nCommand, UINT, void** ppBufStart, void** ppBufMax)
{
    if (ppBufStart)
        *ppBufStart = nullptr;
    if (ppBufMax)
        *ppBufMax = nullptr;
    return nCommand == bufferCheck ? 0 : 0;
}
