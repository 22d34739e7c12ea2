// MFC's internet session and its exception, over the WinINet stand-in.
#pragma once

#include "platform/mfc/Exceptions.h"
#include "platform/wininet/WinInet.h"

class CFtpConnection;
class CHttpConnection;

#define AFX_INET_SERVICE_FTP INTERNET_SERVICE_FTP
#define AFX_INET_SERVICE_HTTP INTERNET_SERVICE_HTTP
#define AFX_INET_SERVICE_UNK 0x1000
#define AFX_INET_SERVICE_FILE (AFX_INET_SERVICE_UNK + 1)
#define AFX_INET_SERVICE_HTTPS (AFX_INET_SERVICE_UNK + 11)

#define PRE_CONFIG_INTERNET_ACCESS INTERNET_OPEN_TYPE_PRECONFIG

class CInternetException : public CException {
    DECLARE_DYNAMIC(CInternetException)
public:
    // Keeps the calling thread's last FTP reply for an ERROR_INTERNET_EXTENDED_ERROR.
    explicit CInternetException(DWORD dwError);
    ~CInternetException() override;
    // The error's description (for an FTP refusal the server's reply); FALSE when there is none.
    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

    DWORD_PTR m_dwContext = 0;
    DWORD m_dwError;

private:
    CString m_strResponse;
};

// dwError 0: the calling thread's last error.
[[noreturn]] void AFXAPI AfxThrowInternetException(DWORD_PTR dwContext, DWORD dwError = 0);

// "scheme://[user[:password]@]host[:port][/path][?query]" into service, server, object (the
// path with its query, "/" when empty) and port (the service's own when none is given); FALSE
// with AFX_INET_SERVICE_UNK for a text that is not such a URL.
BOOL AFXAPI AfxParseURL(LPCTSTR pstrURL, DWORD& dwServiceType, CString& strServer, CString& strObject,
                        INTERNET_PORT& nPort);

class CInternetSession : public CObject {
    DECLARE_DYNAMIC(CInternetSession)
public:
    // Throws CInternetException when the session cannot be opened. No agent: the program's name.
    explicit CInternetSession(LPCTSTR pstrAgent = nullptr, DWORD_PTR dwContext = 1,
                              DWORD dwAccessType = PRE_CONFIG_INTERNET_ACCESS, LPCTSTR pstrProxyName = nullptr,
                              LPCTSTR pstrProxyBypass = nullptr, DWORD dwFlags = 0);
    ~CInternetSession() override;
    // Closes the session and every connection made from it.
    virtual void Close();

    // Logs on at once; throws CInternetException on failure. The caller deletes the connection.
    CFtpConnection* GetFtpConnection(LPCTSTR pstrServer, LPCTSTR pstrUserName = nullptr,
                                     LPCTSTR pstrPassword = nullptr,
                                     INTERNET_PORT nPort = INTERNET_INVALID_PORT_NUMBER, BOOL bPassive = FALSE);
    CHttpConnection* GetHttpConnection(LPCTSTR pstrServer, INTERNET_PORT nPort = INTERNET_INVALID_PORT_NUMBER,
                                       LPCTSTR pstrUserName = nullptr, LPCTSTR pstrPassword = nullptr);

    // The session's time-outs (InternetSetOption); FALSE for another option.
    BOOL SetOption(DWORD dwOption, DWORD dwValue, DWORD dwFlags = 0);

    DWORD_PTR GetContext() const { return m_dwContext; }
    operator HINTERNET() const { return m_hSession; }

protected:
    DWORD_PTR m_dwContext;
    HINTERNET m_hSession = nullptr;
};
