#include "platform/mfc/InternetFile.h"

#include "platform/win/LastError.h"
#include "platform/win/WinError.h"

#include <string>

IMPLEMENT_DYNAMIC(CInternetFile, CStdioFile)
IMPLEMENT_DYNAMIC(CHttpFile, CInternetFile)

CInternetFile::CInternetFile(HINTERNET hFile, LPCTSTR pstrFileName, CInternetConnection* pConnection,
                             DWORD_PTR dwContext)
    : m_hFile(hFile), m_dwContext(dwContext), m_pConnection(pConnection)
{
    m_strFileName = pstrFileName ? pstrFileName : u"";
}

CInternetFile::~CInternetFile()
{
    Abort();
}

UINT CInternetFile::Read(void* lpBuf, UINT nCount)
{
    DWORD got = 0;
    if (!InternetReadFile(m_hFile, lpBuf, nCount, &got))
        AfxThrowInternetException(m_dwContext);
    m_position += got;
    return got;
}

void CInternetFile::Write(const void* lpBuf, UINT nCount)
{
    DWORD written = 0;
    if (!InternetWriteFile(m_hFile, lpBuf, nCount, &written) || written != nCount)
        AfxThrowInternetException(m_dwContext);
    m_position += written;
}

ULONGLONG CInternetFile::GetLength() const
{
    DWORD available = 0;
    if (!InternetQueryDataAvailable(m_hFile, &available, 0, 0))
        AfxThrowInternetException(m_dwContext);
    return available;
}

ULONGLONG CInternetFile::Seek(LONGLONG, UINT)
{
    AfxThrowNotSupportedException();
}

ULONGLONG CInternetFile::GetPosition() const
{
    return m_position;
}

void CInternetFile::Flush() {}

void CInternetFile::Close()
{
    if (!m_hFile)
        return;
    HINTERNET h = m_hFile;
    m_hFile = nullptr;
    // Closing ends an upload; the server's refusal comes out here.
    if (!InternetCloseHandle(h) && GetLastError() != ERROR_INVALID_HANDLE)
        AfxThrowInternetException(m_dwContext);
}

void CInternetFile::Abort()
{
    if (m_hFile)
        InternetCloseHandle(m_hFile);
    m_hFile = nullptr;
}

CFile* CInternetFile::Duplicate() const
{
    AfxThrowNotSupportedException();
}

CHttpFile::CHttpFile(HINTERNET hFile, LPCTSTR pstrVerb, LPCTSTR pstrObject, CHttpConnection* pConnection,
                     DWORD_PTR dwContext)
    : CInternetFile(hFile, pstrObject, pConnection, dwContext), m_strVerb(pstrVerb ? pstrVerb : u"GET"),
      m_strObject(pstrObject ? pstrObject : u"")
{
}

CHttpFile::~CHttpFile() = default;

BOOL CHttpFile::AddRequestHeaders(LPCTSTR pstrHeaders, DWORD dwFlags, int dwHeadersLen)
{
    return HttpAddRequestHeadersW(m_hFile, pstrHeaders, DWORD(dwHeadersLen), dwFlags);
}

BOOL CHttpFile::SendRequest(LPCTSTR pstrHeaders, DWORD dwHeadersLen, LPVOID lpOptional, DWORD dwOptionalLen)
{
    if (pstrHeaders && dwHeadersLen == 0)
        dwHeadersLen = DWORD(-1);
    if (!HttpSendRequestW(m_hFile, pstrHeaders, dwHeadersLen, lpOptional, dwOptionalLen))
        AfxThrowInternetException(m_dwContext);
    return TRUE;
}

BOOL CHttpFile::QueryInfo(DWORD dwInfoLevel, LPVOID lpvBuffer, LPDWORD lpdwBufferLength, LPDWORD lpdwIndex) const
{
    return HttpQueryInfoW(m_hFile, dwInfoLevel, lpvBuffer, lpdwBufferLength, lpdwIndex);
}

BOOL CHttpFile::QueryInfo(DWORD dwInfoLevel, CString& str, LPDWORD lpdwIndex) const
{
    DWORD bytes = 0;
    std::u16string buffer;
    if (!HttpQueryInfoW(m_hFile, dwInfoLevel & ~DWORD(HTTP_QUERY_FLAG_NUMBER), nullptr, &bytes, lpdwIndex) &&
        GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return FALSE;
    buffer.assign(bytes / sizeof(char16_t) + 1, u'\0');
    if (!HttpQueryInfoW(m_hFile, dwInfoLevel & ~DWORD(HTTP_QUERY_FLAG_NUMBER), buffer.data(), &bytes, lpdwIndex))
        return FALSE;
    buffer.resize(bytes / sizeof(char16_t));
    str = buffer.c_str();
    return TRUE;
}

BOOL CHttpFile::QueryInfoStatusCode(DWORD& dwStatusCode) const
{
    DWORD length = sizeof dwStatusCode;
    return HttpQueryInfoW(m_hFile, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &dwStatusCode, &length, nullptr);
}
