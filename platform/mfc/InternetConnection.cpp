#include "platform/mfc/InternetConnection.h"

#include "platform/mfc/InternetFile.h"

#include <string>

IMPLEMENT_DYNAMIC(CInternetConnection, CObject)
IMPLEMENT_DYNAMIC(CFtpConnection, CInternetConnection)
IMPLEMENT_DYNAMIC(CHttpConnection, CInternetConnection)

CInternetConnection::CInternetConnection(CInternetSession* pSession, LPCTSTR pstrServer, INTERNET_PORT nPort,
                                         DWORD_PTR dwContext)
    : m_dwContext(dwContext), m_pSession(pSession), m_strServerName(pstrServer ? pstrServer : u""), m_nPort(nPort)
{
}

CInternetConnection::~CInternetConnection()
{
    Close();
}

void CInternetConnection::Close()
{
    // The session may have closed it already, with itself.
    if (m_hConnection)
        InternetCloseHandle(m_hConnection);
    m_hConnection = nullptr;
}

CFtpConnection::CFtpConnection(CInternetSession* pSession, LPCTSTR pstrServer, LPCTSTR pstrUserName,
                               LPCTSTR pstrPassword, DWORD_PTR dwContext, INTERNET_PORT nPort, BOOL bPassive)
    : CInternetConnection(pSession, pstrServer, nPort, dwContext)
{
    if (!pSession)
        AfxThrowInvalidArgException();
    m_hConnection = InternetConnectW(*pSession, pstrServer, nPort, pstrUserName, pstrPassword, INTERNET_SERVICE_FTP,
                                     bPassive ? INTERNET_FLAG_PASSIVE : 0, dwContext);
    if (!m_hConnection)
        AfxThrowInternetException(dwContext);
}

CFtpConnection::~CFtpConnection() = default;

BOOL CFtpConnection::GetCurrentDirectory(CString& strDirName) const
{
    DWORD length = 0;
    FtpGetCurrentDirectoryW(m_hConnection, nullptr, &length);
    if (length == 0)
        return FALSE;
    std::u16string dir(length, u'\0');
    if (!FtpGetCurrentDirectoryW(m_hConnection, dir.data(), &length))
        return FALSE;
    dir.resize(length);
    strDirName = dir.c_str();
    return TRUE;
}

CHttpConnection::CHttpConnection(CInternetSession* pSession, LPCTSTR pstrServer, INTERNET_PORT nPort,
                                 LPCTSTR pstrUserName, LPCTSTR pstrPassword, DWORD_PTR dwContext)
    : CInternetConnection(pSession, pstrServer, nPort, dwContext)
{
    if (!pSession)
        AfxThrowInvalidArgException();
    m_hConnection = InternetConnectW(*pSession, pstrServer, nPort, pstrUserName, pstrPassword,
                                     INTERNET_SERVICE_HTTP, 0, dwContext);
    if (!m_hConnection)
        AfxThrowInternetException(dwContext);
}

CHttpConnection::~CHttpConnection() = default;

CHttpFile* CHttpConnection::OpenRequest(LPCTSTR pstrVerb, LPCTSTR pstrObjectName, LPCTSTR pstrReferer,
                                        DWORD_PTR dwContext, LPCTSTR* ppstrAcceptTypes, LPCTSTR pstrVersion,
                                        DWORD dwFlags)
{
    HINTERNET h = HttpOpenRequestW(m_hConnection, pstrVerb, pstrObjectName, pstrVersion, pstrReferer,
                                   ppstrAcceptTypes, dwFlags, dwContext);
    if (!h)
        AfxThrowInternetException(dwContext);
    return new CHttpFile(h, pstrVerb, pstrObjectName, this, dwContext);
}

CHttpFile* CHttpConnection::OpenRequest(int nVerb, LPCTSTR pstrObjectName, LPCTSTR pstrReferer, DWORD_PTR dwContext,
                                        LPCTSTR* ppstrAcceptTypes, LPCTSTR pstrVersion, DWORD dwFlags)
{
    static const char16_t* verbs[] = {u"POST", u"GET", u"HEAD", u"PUT", u"LINK", u"DELETE", u"UNLINK"};
    if (nVerb < HTTP_VERB_MIN || nVerb > HTTP_VERB_MAX)
        AfxThrowInvalidArgException();
    return OpenRequest(verbs[nVerb], pstrObjectName, pstrReferer, dwContext, ppstrAcceptTypes, pstrVersion, dwFlags);
}
