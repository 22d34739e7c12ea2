// MFC's files of an internet connection: a remote file read or written as a stream, and an
// HTTP request with its answer.
#pragma once

#include "platform/mfc/InternetConnection.h"
#include "platform/mfc/StdioFile.h"

class CInternetFile : public CStdioFile {
    DECLARE_DYNAMIC(CInternetFile)
public:
    CInternetFile(HINTERNET hFile, LPCTSTR pstrFileName, CInternetConnection* pConnection, DWORD_PTR dwContext);
    ~CInternetFile() override;

    // Throws CInternetException when the transfer fails; fewer bytes than asked only at the end.
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    // The bytes that can be read now.
    ULONGLONG GetLength() const override;
    // Internet files do not seek (CNotSupportedException).
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetPosition() const override;
    void Flush() override;
    void Close() override;
    void Abort() override;
    CFile* Duplicate() const override;

    operator HINTERNET() const { return m_hFile; }

protected:
    HINTERNET m_hFile;
    DWORD_PTR m_dwContext;
    CInternetConnection* m_pConnection;
    ULONGLONG m_position = 0;
};

class CHttpFile : public CInternetFile {
    DECLARE_DYNAMIC(CHttpFile)
public:
    CHttpFile(HINTERNET hFile, LPCTSTR pstrVerb, LPCTSTR pstrObject, CHttpConnection* pConnection, DWORD_PTR dwContext);
    ~CHttpFile() override;

    BOOL AddRequestHeaders(LPCTSTR pstrHeaders, DWORD dwFlags = HTTP_ADDREQ_FLAG_ADD_IF_NEW, int dwHeadersLen = -1);
    // Sends and waits for the answer's headers; throws CInternetException on failure.
    BOOL SendRequest(LPCTSTR pstrHeaders = nullptr, DWORD dwHeadersLen = 0, LPVOID lpOptional = nullptr,
                     DWORD dwOptionalLen = 0);
    BOOL QueryInfo(DWORD dwInfoLevel, LPVOID lpvBuffer, LPDWORD lpdwBufferLength, LPDWORD lpdwIndex = nullptr) const;
    BOOL QueryInfo(DWORD dwInfoLevel, CString& str, LPDWORD lpdwIndex = nullptr) const;
    BOOL QueryInfoStatusCode(DWORD& dwStatusCode) const;

    CString GetVerb() const { return m_strVerb; }
    CString GetObject() const { return m_strObject; }

private:
    CString m_strVerb;
    CString m_strObject;
};
