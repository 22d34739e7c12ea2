#include "platform/mfc/InternetSession.h"

#include "platform/mfc/InternetConnection.h"
#include "platform/win/LastError.h"
#include "platform/win/Module.h"
#include "platform/win/WinError.h"

#include <algorithm>
#include <string>

IMPLEMENT_DYNAMIC(CInternetException, CException)
IMPLEMENT_DYNAMIC(CInternetSession, CObject)

namespace {

const char16_t* ErrorText(DWORD error)
{
    switch (error) {
    case ERROR_INTERNET_TIMEOUT: return u"The operation timed out.";
    case ERROR_INTERNET_INTERNAL_ERROR: return u"An internal error occurred.";
    case ERROR_INTERNET_INVALID_URL: return u"The URL is invalid.";
    case ERROR_INTERNET_UNRECOGNIZED_SCHEME: return u"The URL scheme could not be recognized or is not supported.";
    case ERROR_INTERNET_NAME_NOT_RESOLVED: return u"The server name or address could not be resolved.";
    case ERROR_INTERNET_INCORRECT_PASSWORD: return u"The password was not allowed.";
    case ERROR_INTERNET_LOGIN_FAILURE: return u"The login attempt failed.";
    case ERROR_INTERNET_OPERATION_CANCELLED: return u"The operation was canceled.";
    case ERROR_INTERNET_INCORRECT_HANDLE_TYPE: return u"The type of handle supplied is incorrect for this operation.";
    case ERROR_INTERNET_CANNOT_CONNECT: return u"A connection with the server could not be established.";
    case ERROR_INTERNET_CONNECTION_ABORTED: return u"The connection with the server was terminated abnormally.";
    case ERROR_INTERNET_CONNECTION_RESET: return u"The connection with the server was reset.";
    case ERROR_INTERNET_INVALID_CA: return u"The certificate authority is invalid or incorrect.";
    case ERROR_INTERNET_SECURITY_CHANNEL_ERROR: return u"A security error occurred.";
    case ERROR_FTP_TRANSFER_IN_PROGRESS: return u"There is already an FTP request in progress on this session.";
    case ERROR_HTTP_HEADER_NOT_FOUND: return u"The header could not be found.";
    case ERROR_HTTP_REDIRECT_FAILED: return u"The redirection failed.";
    default: return nullptr;
    }
}

std::u16string ProgramName()
{
    char16_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::u16string name(path);
    name.erase(0, name.find_last_of(u"\\/") + 1);
    const size_t dot = name.find_last_of(u'.');
    if (dot != std::u16string::npos && dot > 0)
        name.erase(dot);
    return name.empty() ? std::u16string(u"MFC") : name;
}

int DefaultPort(DWORD service)
{
    switch (service) {
    case AFX_INET_SERVICE_FTP: return INTERNET_DEFAULT_FTP_PORT;
    case AFX_INET_SERVICE_HTTP: return INTERNET_DEFAULT_HTTP_PORT;
    case AFX_INET_SERVICE_HTTPS: return INTERNET_DEFAULT_HTTPS_PORT;
    default: return INTERNET_INVALID_PORT_NUMBER;
    }
}

} // namespace

CInternetException::CInternetException(DWORD dwError) : m_dwError(dwError)
{
    if (dwError == ERROR_INTERNET_EXTENDED_ERROR) {
        DWORD code = 0, length = 0;
        InternetGetLastResponseInfoW(&code, nullptr, &length);
        std::u16string reply(length + 1, u'\0');
        if (length && InternetGetLastResponseInfoW(&code, reply.data(), &length)) {
            reply.resize(length);
            while (!reply.empty() && (reply.back() == u'\n' || reply.back() == u'\r'))
                reply.pop_back();
            m_strResponse = reply.c_str();
        }
    }
}

CInternetException::~CInternetException() = default;

BOOL CInternetException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    std::u16string text;
    if (m_dwError == ERROR_INTERNET_EXTENDED_ERROR)
        text = m_strResponse.GetString();
    else if (const char16_t* known = ErrorText(m_dwError))
        text = known;
    if (!lpszError || nMaxError == 0)
        return FALSE;
    lpszError[0] = 0;
    if (text.empty())
        return FALSE;
    const size_t n = std::min<size_t>(text.size(), nMaxError - 1);
    std::copy_n(text.begin(), n, lpszError);
    lpszError[n] = 0;
    return TRUE;
}

void AFXAPI AfxThrowInternetException(DWORD_PTR dwContext, DWORD dwError)
{
    auto* e = new CInternetException(dwError ? dwError : GetLastError());
    e->m_dwContext = dwContext;
    throw e;
}

BOOL AFXAPI AfxParseURL(LPCTSTR pstrURL, DWORD& dwServiceType, CString& strServer, CString& strObject,
                        INTERNET_PORT& nPort)
{
    dwServiceType = AFX_INET_SERVICE_UNK;
    strServer.Empty();
    strObject.Empty();
    nPort = INTERNET_INVALID_PORT_NUMBER;
    if (!pstrURL)
        return FALSE;
    std::u16string url(pstrURL);
    while (!url.empty() && (url.front() == u' ' || url.front() == u'\t'))
        url.erase(0, 1);
    const size_t colon = url.find(u':');
    if (colon == std::u16string::npos || colon == 0)
        return FALSE;
    std::u16string scheme = url.substr(0, colon);
    for (char16_t& c : scheme) {
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'))
            return FALSE;
    }
    if (url.compare(colon + 1, 2, u"//") != 0)
        return FALSE;
    std::u16string rest = url.substr(colon + 3);
    const size_t pathStart = rest.find_first_of(u"/?#");
    std::u16string authority = rest.substr(0, pathStart);
    std::u16string object = pathStart == std::u16string::npos ? std::u16string() : rest.substr(pathStart);
    const size_t fragment = object.find(u'#');
    if (fragment != std::u16string::npos)
        object.erase(fragment);
    if (object.empty() || object[0] != u'/')
        object = u"/" + object;
    const size_t at = authority.find_last_of(u'@');
    if (at != std::u16string::npos)
        authority.erase(0, at + 1);
    std::u16string host = authority;
    int port = -1;
    const size_t portColon = authority.find_last_of(u':');
    const size_t bracket = authority.find_last_of(u']');
    if (portColon != std::u16string::npos && (bracket == std::u16string::npos || portColon > bracket)) {
        host = authority.substr(0, portColon);
        const std::u16string digits = authority.substr(portColon + 1);
        if (digits.empty() || digits.size() > 5 ||
            !std::all_of(digits.begin(), digits.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
            return FALSE;
        port = 0;
        for (char16_t c : digits)
            port = port * 10 + (c - u'0');
        if (port > 65535)
            return FALSE;
    }
    if (scheme == u"ftp")
        dwServiceType = AFX_INET_SERVICE_FTP;
    else if (scheme == u"http")
        dwServiceType = AFX_INET_SERVICE_HTTP;
    else if (scheme == u"https")
        dwServiceType = AFX_INET_SERVICE_HTTPS;
    else if (scheme == u"file")
        dwServiceType = AFX_INET_SERVICE_FILE;
    if (host.empty() && dwServiceType != AFX_INET_SERVICE_FILE)
        return FALSE;
    strServer = host.c_str();
    strObject = object.c_str();
    nPort = INTERNET_PORT(port >= 0 ? port : DefaultPort(dwServiceType));
    return TRUE;
}

CInternetSession::CInternetSession(LPCTSTR pstrAgent, DWORD_PTR dwContext, DWORD dwAccessType, LPCTSTR pstrProxyName,
                                   LPCTSTR pstrProxyBypass, DWORD dwFlags)
    : m_dwContext(dwContext)
{
    const std::u16string agent = pstrAgent && *pstrAgent ? std::u16string(pstrAgent) : ProgramName();
    m_hSession = InternetOpenW(agent.c_str(), dwAccessType, pstrProxyName, pstrProxyBypass, dwFlags);
    if (!m_hSession)
        AfxThrowInternetException(m_dwContext);
}

CInternetSession::~CInternetSession()
{
    Close();
}

BOOL CInternetSession::SetOption(DWORD dwOption, DWORD dwValue, DWORD)
{
    return m_hSession && InternetSetOptionW(m_hSession, dwOption, &dwValue, sizeof dwValue);
}

void CInternetSession::Close()
{
    if (m_hSession)
        InternetCloseHandle(m_hSession);
    m_hSession = nullptr;
}

CFtpConnection* CInternetSession::GetFtpConnection(LPCTSTR pstrServer, LPCTSTR pstrUserName, LPCTSTR pstrPassword,
                                                   INTERNET_PORT nPort, BOOL bPassive)
{
    return new CFtpConnection(this, pstrServer, pstrUserName, pstrPassword, m_dwContext, nPort, bPassive);
}

CHttpConnection* CInternetSession::GetHttpConnection(LPCTSTR pstrServer, INTERNET_PORT nPort, LPCTSTR pstrUserName,
                                                     LPCTSTR pstrPassword)
{
    return new CHttpConnection(this, pstrServer, nPort, pstrUserName, pstrPassword, m_dwContext);
}
