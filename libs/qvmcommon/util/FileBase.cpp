/*
 * Wraps one Win32 file handle, with null meaning no open file, and turns failures into an
 * exception or FALSE. Opening, reading, seeking and sizing share one way out, Failure(), which
 * takes the reason from the thread's last error, so whatever runs before it must leave that error
 * in place. Close() and the destructor stay outside this path and do not throw. The path helpers
 * at the end are static and do not touch the handle.
 */
#include "libs/qvmcommon/util/FileBase.h"

#include "libs/qvmcommon/util/StringException.h"
#include "platform/win/File.h"
#include "platform/win/LastError.h"
#include "platform/win/WinError.h"

// A fixed English table, whatever the system's language; a code outside it is shown as a decimal
// number, so 1000 gives "System error 1000."
CString SystemMessage(DWORD code)
{
    switch (code) {
    case 0: return u"The operation completed successfully.";
    case 2: return u"The system cannot find the file specified.";
    case 3: return u"The system cannot find the path specified.";
    case 5: return u"Access is denied.";
    case 6: return u"The handle is invalid.";
    case 32: return u"The process cannot access the file because it is being used by another process.";
    case 38: return u"Reached the end of the file.";
    case 80: return u"The file exists.";
    case 87: return u"The parameter is incorrect.";
    case 112: return u"There is not enough space on the disk.";
    case 123: return u"The filename, directory name, or volume label syntax is incorrect.";
    case 183: return u"Cannot create a file when that file already exists.";
    default: {
        CString s;
        s.Format(u"System error %u.", unsigned(code));
        return s;
    }
    }
}

void ReportLastError(CString& out) { out = SystemMessage(GetLastError()); }

CQVFileBase::CQVFileBase(BOOL bThrowExceptions) : m_bThrow(bThrowExceptions) {}

CQVFileBase::~CQVFileBase() { Close(); }

CQVFileBase& CQVFileBase::operator=(const CQVFileBase& other)
{
    // Without this test, assigning an object to itself would close its own file.
    if (this != &other) {
        Close();
        m_strFileName = other.m_strFileName;
        m_bThrow = other.m_bThrow;
    }
    return *this;
}

BOOL CQVFileBase::Failure()
{
    // Read first, because building the message could change the thread's last error.
    DWORD code = GetLastError();
    if (m_bThrow)
        ThrowCStringException(int(code), SystemMessage(code).GetString());
    return FALSE;
}

BOOL CQVFileBase::Open(LPCTSTR lpszFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES lpSa,
                       DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE hTemplateFile)
{
    HANDLE h = CreateFileW(lpszFileName, dwDesiredAccess, dwShareMode, lpSa, dwCreationDisposition,
                           dwFlagsAndAttributes, hTemplateFile);
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, but the other methods test for null, so
    // a bad handle must not reach m_hFile.
    if (h == INVALID_HANDLE_VALUE || !h) {
        m_hFile = nullptr;
        return Failure();
    }
    Close();
    m_hFile = h;
    m_strFileName = lpszFileName;
    return TRUE;
}

BOOL CQVFileBase::Read(LPVOID lpBuffer, DWORD nBytes, LPDWORD lpBytesRead, LPVOID)
{
    DWORD done = 0;
    if (m_hFile && ReadFile(m_hFile, lpBuffer, nBytes, &done, nullptr)) {
        if (lpBytesRead)
            *lpBytesRead = done;
        return TRUE;
    }
    if (!m_hFile)
        SetLastError(ERROR_INVALID_HANDLE);
    // CloseHandle may overwrite the last error, so the code of the failed read is kept and put
    // back for Failure().
    DWORD code = GetLastError();
    if (m_hFile) {
        CloseHandle(m_hFile);
        m_hFile = nullptr;
    }
    SetLastError(code);
    return Failure();
}

BOOL CQVFileBase::Seek(LONG lDistance, PLONG lpDistanceHigh, DWORD dwMoveMethod, LPDWORD lpNewPosition)
{
    DWORD pos = m_hFile ? SetFilePointer(m_hFile, lDistance, lpDistanceHigh, dwMoveMethod) : 0xFFFFFFFFu;
    if (!m_hFile)
        SetLastError(ERROR_INVALID_HANDLE);
    if (pos == 0xFFFFFFFFu) {
        // A quiet object reports position 0 here, a throwing one leaves the caller's variable
        // alone. The file stays open, unlike after a failed Read.
        if (!m_bThrow && lpNewPosition)
            *lpNewPosition = 0;
        return Failure();
    }
    if (lpNewPosition)
        *lpNewPosition = pos;
    return TRUE;
}

BOOL CQVFileBase::Close()
{
    if (!m_hFile)
        return TRUE;
    BOOL ok = CloseHandle(m_hFile);
    m_hFile = nullptr;
    return ok;
}

BOOL CQVFileBase::GetFileSize(DWORD& low, LPDWORD lpHigh)
{
    low = m_hFile ? ::GetFileSize(m_hFile, lpHigh) : 0xFFFFFFFFu;
    if (!m_hFile)
        SetLastError(ERROR_INVALID_HANDLE);
    if (low == 0xFFFFFFFFu) {
        // A throwing object hands back 0, a quiet one leaves 0xFFFFFFFF in low beside the FALSE.
        if (m_bThrow)
            low = 0;
        return Failure();
    }
    return TRUE;
}

BOOL CQVFileBase::SetThrowExceptionsFlag(BOOL bThrow)
{
    BOOL old = m_bThrow;
    m_bThrow = bThrow;
    return old;
}

CString CQVFileBase::AppendWildcard(const CString& folder, const CString& name)
{
    // "C:\tmp" and "*.txt" give "C:\tmp\*.txt"; "C:\" gets no second backslash, and an empty
    // folder gives the bare name.
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] == u'\\')
        return folder + name;
    return folder + u"\\" + name;
}

BOOL CQVFileBase::IsReadOnlyFileSystem(const CString& folder)
{
    char16_t probe[MAX_PATH + 1] = {};
    // With 0 as the unique number the call creates the file as well as naming it, which is the
    // write test and the reason for the deletion below.
    if (!GetTempFileNameW(folder, u"qvt", 0, probe))
        return TRUE;
    return DeleteFileW(probe) ? FALSE : TRUE;
}

BOOL CQVFileBase::GetWritableTempDir(CString& folder)
{
    char16_t path[MAX_PATH + 10] = {};
    DWORD n = GetTempPathW(MAX_PATH + 10, path);
    // 0 means failure, and a result larger than the buffer is the size needed, with no usable path
    // written.
    if (n > 0 && n <= 268) {
        CString temp(path);
        if (!IsReadOnlyFileSystem(temp)) {
            folder = temp;
            return TRUE;
        }
    }
    folder.Empty();
    return FALSE;
}
