// CQVFileBase: a thin class over a file handle whose failures throw CStringException with the
// system's message, or answer 0, by a per-object switch; and three path helpers.
#pragma once

#include "platform/mfc/Afx.h"
#include "platform/mfc/CString.h"
#include "platform/win/File.h"

// The system message of the calling thread's last error.
void ReportLastError(CString& out);
// The system message of an error code.
CString SystemMessage(DWORD code);

class CQVFileBase : public CObject {
public:
    explicit CQVFileBase(BOOL bThrowExceptions = TRUE);
    ~CQVFileBase() override;
    // Closes this object's file; copies the other's name and switch (never its handle).
    CQVFileBase& operator=(const CQVFileBase& other);

    BOOL Open(LPCTSTR lpszFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES lpSa,
              DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
    // A failed read closes the file.
    BOOL Read(LPVOID lpBuffer, DWORD nBytes, LPDWORD lpBytesRead, LPVOID lpOverlapped);
    BOOL Seek(LONG lDistance, PLONG lpDistanceHigh, DWORD dwMoveMethod, LPDWORD lpNewPosition);
    BOOL Close();
    BOOL GetFileSize(DWORD& low, LPDWORD lpHigh);
    const CString& GetFilleName() const { return m_strFileName; }
    BOOL SetThrowExceptionsFlag(BOOL bThrow);
    HANDLE GetHandle() const { return m_hFile; }

    static CString AppendWildcard(const CString& folder, const CString& name);
    // Read-only when a new, unique file cannot be made in the folder, or made but not deleted.
    // No existing file is touched.
    static BOOL IsReadOnlyFileSystem(const CString& folder);
    static BOOL GetWritableTempDir(CString& folder);

private:
    BOOL Failure();
    HANDLE m_hFile = nullptr;
    CString m_strFileName;
    BOOL m_bThrow;
};
