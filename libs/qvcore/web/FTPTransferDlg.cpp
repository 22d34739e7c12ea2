#include "libs/qvcore/web/FTPTransferDlg.h"

#include "platform/mfc/AfxResource.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/win/File.h"
#include "platform/win/LastError.h"
#include "platform/win/WinError.h"
#include "platform/win/Module.h"
#include "platform/win/Sync.h"
#include "platform/win/WString.h"
#include "platform/win/Time.h"
#include "platform/wininet/WinInet.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

namespace {

constexpr UINT WM_TRANSFER_DONE = WM_APP + 1;
constexpr UINT WM_ASK_OVERWRITE = WM_APP + 2;
constexpr DWORD kBlock = 1024;
// Downloaded blocks reach the local copy this many bytes at a time (a system call per block
// took most of a download's time).
// Uploads read the local file as many bytes at a time, for the same reason.
constexpr size_t kLocalBatch = 64 * 1024;
std::atomic<int> g_localWrites{0};
std::atomic<int> g_localReads{0};
constexpr DWORD kOpenFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;

CString LoadText(UINT nID)
{
    CString s;
    s.LoadString(nID);
    return s;
}

CString Format1(UINT nID, const CString& a)
{
    CString s;
    AfxFormatString1(s, nID, a);
    return s;
}

CString Format2(UINT nID, const CString& a, const CString& b)
{
    CString s;
    AfxFormatString2(s, nID, a, b);
    return s;
}

CString Printf(LPCTSTR format, double value)
{
    CString s;
    s.Format(format, value);
    return s;
}

CString Decimal(long long value)
{
    CString s;
    s.Format(u"%lld", value);
    return s;
}

// A name no other transfer uses: the destination's own name with a random suffix.
CString TemporaryName(const CString& path)
{
    static std::mt19937_64 rng{std::random_device{}()};
    static std::mutex lock;
    CString suffix;
    {
        std::lock_guard hold(lock);
        suffix.Format(u".%08x.part", unsigned(rng()));
    }
    return path + suffix;
}

struct ErrorText {
    DWORD code;
    const char16_t* text;
};

constexpr ErrorText kErrors[] = {
    {3, u"The system cannot find the path specified."},
    {32, u"The process cannot access the file because it is being used by another process."},
    {12001, u"No more handles could be generated at this time."},
    {12002, u"The request has timed out."},
    {12003, u"An extended error was returned from the server."},
    {12004, u"An internal error has occurred."},
    {12005, u"The URL is invalid."},
    {12006, u"The URL scheme could not be recognized, or is not supported."},
    {12007, u"The server name could not be resolved."},
    {12008, u"The requested protocol could not be located."},
    {12009, u"A request to InternetQueryOption or InternetSetOption specified an invalid option value."},
    {12010, u"The length of an option supplied to InternetQueryOption or InternetSetOption is incorrect for the type "
            u"of option specified."},
    {12011, u"The request option cannot be set, only queried."},
    {12012, u"The Win32 Internet function support is being shut down or unloaded."},
    {12013, u"The request to connect and log on to an FTP server could not be completed because the supplied user "
            u"name is incorrect."},
    {12014, u"The request to connect and log on to an FTP server could not be completed because the supplied "
            u"password is incorrect."},
    {12015, u"The request to connect to and log on to an FTP server failed."},
    {12016, u"The requested operation is invalid."},
    {12017, u"The operation was canceled, usually because the handle on which the request was operating was closed "
            u"before the operation completed."},
    {12018, u"The type of handle supplied is incorrect for this operation."},
    {12019, u"The requested operation cannot be carried out because the handle supplied is not in the correct "
            u"state."},
    {12020, u"The request cannot be made via a proxy."},
    {12021, u"A required registry value could not be located."},
    {12022, u"A required registry value was located but is an incorrect type or has an invalid value."},
    {12023, u"Direct network access cannot be made at this time."},
    {12024, u"An asynchronous request could not be made because a zero context value was supplied."},
    {12025, u"An asynchronous request could not be made because a callback function has not been set."},
    {12026, u"The required operation could not be completed because one or more requests are pending."},
    {12027, u"The format of the request is invalid."},
    {12028, u"The requested item could not be located."},
    {12029, u"The attempt to connect to the server failed."},
    {12030, u"The connection with the server has been terminated."},
    {12031, u"The connection with the server has been reset."},
    {12032, u"Calls for the Win32 Internet function to redo the request."},
    {12033, u"The request to the proxy was invalid."},
    {12036, u"The request failed because the handle already exists."},
    {12037, u"SSL certificate date that was received from the server is bad. The certificate is expired."},
    {12038, u"SSL certificate common name (host name field) is incorrect."},
    {12039, u"The application is moving from a non-SSL to an SSL connection because of a redirect."},
    {12040, u"The application is moving from an SSL to an non-SSL connection because of a redirect."},
    {12041, u"The content is not entirely secure. Some of the content being viewed may have come from unsecured "
            u"servers."},
    {12042, u"The application is posting and attempting to change multiple lines of text on a server that is not "
            u"secure."},
    {12043, u"The application is posting data to a server that is not secure."},
    {12110, u"The requested operation cannot be made on the FTP session handle because an operation is already in "
            u"progress."},
    {12111, u"The FTP operation was not completed because the session was aborted."},
    {12130, u"An error was detected while parsing data returned from the Gopher server."},
    {12131, u"The request must be made for a file locator."},
    {12132, u"An error was detected while receiving data from the Gopher server."},
    {12133, u"The end of the data has been reached."},
    {12134, u"The supplied locator is not valid."},
    {12135, u"The type of the locator is not correct for this operation."},
    {12136, u"The requested operation can be made only against a Gopher+ server, or with a locator that specifies a "
            u"Gopher+ operation."},
    {12137, u"The requested attribute could not be located."},
    {12138, u"The locator type is unknown."},
    {12150, u"The requested header could not be located."},
    {12151, u"The server did not return any headers."},
    {12152, u"The server response could not be parsed."},
    {12153, u"The supplied header is invalid."},
    {12154, u"The request made to HttpQueryInfo is invalid."},
    {12155, u"The header could not be added because it already exists."},
    {12156, u"The redirection failed because either the scheme changed or all attempts made to redirect failed."},
};

// The server's last reply on this thread; empty when there is none.
CString LastResponse()
{
    DWORD error = 0, length = 0;
    InternetGetLastResponseInfoW(&error, nullptr, &length);
    if (length == 0)
        return CString();
    std::u16string text(length + 1, u'\0');
    DWORD size = length + 1;
    if (!InternetGetLastResponseInfoW(&error, text.data(), &size))
        return CString();
    text.resize(size);
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == 0))
        text.pop_back();
    return CString(text.c_str());
}

void CloseInternet(HINTERNET& h)
{
    if (h != nullptr) {
        InternetCloseHandle(h);
        h = nullptr;
    }
}

} // namespace

IMPLEMENT_DYNAMIC(CFTPTransferDlg, CXHelpDialog)

BEGIN_MESSAGE_MAP(CFTPTransferDlg, CXHelpDialog)
    ON_MESSAGE(WM_TRANSFER_DONE, &CFTPTransferDlg::OnThreadFinished)
    ON_MESSAGE(WM_ASK_OVERWRITE, &CFTPTransferDlg::OnAskOverwrite)
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_BN_CLICKED(55243, &CFTPTransferDlg::OnSpeedLimitCheck)
    ON_CBN_SELCHANGE(55244, &CFTPTransferDlg::OnUnitChange)
END_MESSAGE_MAP()

CFTPTransferDlg::CFTPTransferDlg(LPCTSTR lpszUserName, LPCTSTR lpszPassword, LPCTSTR lpszLocalFile,
                                 LPCTSTR lpszRemoteFile, LPCTSTR lpszServer, WORD nPort, BOOL bDownload,
                                 BOOL /*bBinary*/, BOOL bUsePreconfig, BOOL bPassive, BOOL bUseProxy,
                                 LPCTSTR lpszProxy, BOOL bPromptOverwrite, double dLimit, CWnd* pParentWnd)
    : CXHelpDialog(IDD, pParentWnd), m_bDownload(bDownload), m_strServer(lpszServer), m_strRemoteFile(lpszRemoteFile),
      m_strLocalFile(lpszLocalFile), m_strUserName(lpszUserName), m_strPassword(lpszPassword), m_nPort(nPort),
      m_bBinary(TRUE), m_bPromptOverwrite(bPromptOverwrite), m_bPassive(bPassive), m_bUsePreconfig(bUsePreconfig),
      m_bUseProxy(bUseProxy), m_strProxy(lpszProxy), m_dLimit(dLimit), m_pParent(pParentWnd)
{
}

CFTPTransferDlg::~CFTPTransferDlg()
{
    // A worker still running (the window was never destroyed) is stopped before the members go.
    if (m_pThread != nullptr) {
        m_bAbort = 1;
        WaitForSingleObject(m_pThread->m_hThread, INFINITE);
        delete m_pThread;
    }
    CloseInternet(m_hFTPFile);
    CloseInternet(m_hFTPConnection);
    CloseInternet(m_hInternetSession);
    if (m_LocalFile.m_hFile != CFile::hFileNull)
        m_LocalFile.Abort();
    // The password does not outlive the dialog in memory.
    volatile WCHAR* p = m_strPassword.GetBuffer();
    for (int i = 0; i < m_strPassword.GetLength(); ++i)
        p[i] = 0;
    m_strPassword.ReleaseBuffer(0);
}

BOOL CFTPTransferDlg::Create() { return CXHelpDialog::Create(IDD, m_pParent); }

INT_PTR CFTPTransferDlg::DoModal()
{
    CWnd* parent = m_pParent != nullptr ? m_pParent : AfxGetMainWnd();
    m_bEnded = FALSE;
    m_nResult = IDCANCEL;
    if (!CXHelpDialog::Create(IDD, parent))
        return -1;
    ShowWindow(SW_SHOWNORMAL);
    // Headless: a script entry for the dialog sets its controls and presses its button once.
    CString caption;
    GetWindowText(caption);
    HeadlessAnswer answer;
    if (!m_bEnded && HeadlessScriptTake(u"#23126", caption.GetString(), &answer)) {
        for (const auto& [id, value] : answer.values)
            AfxSetControlValueForTesting(::GetDlgItem(m_hWnd, id), value);
        PostMessage(WM_COMMAND, MAKEWPARAM(answer.button, BN_CLICKED), 0);
    }
    // The worker's messages arrive as it works: wait for them rather than poll.
    while (!m_bEnded && m_hWnd != nullptr) {
        MSG msg;
        if (!::GetMessageW(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(int(msg.wParam));
            break;
        }
        if (!PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    if (m_hWnd != nullptr)
        DestroyWindow();
    return m_nResult;
}

void CFTPTransferDlg::EndDialog(int nResult)
{
    m_nResult = nResult;
    m_bEnded = TRUE;
    CXHelpDialog::EndDialog(nResult);
}

void CFTPTransferDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 55244, m_ctrlUnit);
    DDX_Control(pDX, 55241, m_ctrlSlider);
    DDX_Control(pDX, 55236, m_ctrlStatus);
    DDX_Control(pDX, 55240, m_ctrlRate);
    DDX_Control(pDX, 55239, m_ctrlTime);
    DDX_Control(pDX, 55238, m_ctrlProgress);
    DDX_Control(pDX, 55237, m_ctrlDescription);
    DDX_Control(pDX, 55235, m_ctrlAnimate);
    DDX_Text(pDX, 55245, m_nSliderMax);
    DDV_MinMaxInt(pDX, m_nSliderMax, 1, 100);
}

BOOL CFTPTransferDlg::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    if (m_pParent != nullptr && m_pParent->m_hWnd != nullptr)
        m_pParent->EnableWindow(TRUE); // the program stays usable meanwhile
    if (!m_bDownload)
        SetWindowText(LoadText(23532));

    m_ctrlProgress.SetRange(0, 100);
    const LPCWSTR clip = MAKEINTRESOURCEW(23184);
    if (HINSTANCE module = AfxFindResourceHandle(clip, u"AVI"))
        m_ctrlAnimate.SendMessage(ACM_OPENW, WPARAM(module), LPARAM(clip));

    m_ctrlSlider.SetRange(1, m_nSliderMax);
    m_ctrlSlider.SetTicFreq(10);
    m_ctrlSlider.SetPageSize(10);
    for (LPCTSTR unit : {u"B/s", u"KB/s", u"MB/s", u"GB/s"})
        m_ctrlUnit.AddString(unit);
    m_ctrlUnit.SetCurSel(1);
    ApplySpeedLimitCheck();
    ApplyUnit();
    m_ctrlSlider.SetPos(5);
    m_dLimit = 5 * m_dUnit;
    SetDlgItemText(55242, u"5");

    m_ctrlDescription.SetWindowText(
        Format2(m_bDownload ? 23516 : 23515, m_strRemoteFile, m_strServer));

    m_pThread = AfxBeginThread(&CFTPTransferDlg::TransferThread, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (m_pThread == nullptr) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_pThread->m_bAutoDelete = FALSE;
    m_bFinished = 0; // running from here on, so that a quick Cancel reaches the worker
    m_pThread->ResumeThread();
    return TRUE;
}

void CFTPTransferDlg::OnOK()
{
    // Enter does not end a transfer; the worker does.
}

void CFTPTransferDlg::OnCancel()
{
    if (m_bFinished) {
        EndDialog(IDCANCEL);
        return;
    }
    m_bAbort = 1;
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->EnableWindow(FALSE);
    SetStatus(23541);
}

void CFTPTransferDlg::OnClose()
{
    if (!m_bFinished)
        OnCancel();
    else
        CXHelpDialog::OnClose();
}

void CFTPTransferDlg::OnDestroy()
{
    if (m_pThread != nullptr) {
        // Stop the worker and wait, still answering what it sends (texts, the overwrite question).
        m_bAbort = 1;
        MSG msg;
        while (WaitForSingleObject(m_pThread->m_hThread, 10) == WAIT_TIMEOUT)
            ::PeekMessageW(&msg, nullptr, WM_NULL + 0x7FFF, WM_NULL + 0x7FFF, PM_NOREMOVE);
        delete m_pThread;
        m_pThread = nullptr;
    }
    CloseInternet(m_hFTPFile);
    CloseInternet(m_hInternetSession); // closes what was made from it
    m_hFTPConnection = nullptr;
    CXHelpDialog::OnDestroy();
}

LRESULT CFTPTransferDlg::OnThreadFinished(WPARAM wParam, LPARAM)
{
    m_ctrlAnimate.Stop();
    m_bFinished = 1;
    FinalCleanup(FALSE, TRUE, TRUE, TRUE, TRUE);
    if (wParam == 1 || m_bAbort) {
        if (!m_strError.IsEmpty())
            AfxMessageBox(m_strError, MB_OK);
        EndDialog(IDCANCEL);
    } else {
        EndDialog(IDOK);
    }
    return 0;
}

LRESULT CFTPTransferDlg::OnAskOverwrite(WPARAM, LPARAM)
{
    const int answer = AfxMessageBox(
        m_bDownload ? Format1(23530, m_strLocalFile) : Format1(23529, m_strRemoteFile), MB_YESNO);
    if (answer != IDYES)
        m_bAbort = 1;
    return answer;
}

void CFTPTransferDlg::ApplySpeedLimitCheck()
{
    m_bSpeedLimit = IsDlgButtonChecked(55243) ? 1 : 0;
    for (int id : {55242, 55241, 55244})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(m_bSpeedLimit);
}

void CFTPTransferDlg::ApplyUnit()
{
    const int index = m_ctrlUnit.GetCurSel();
    if (index < 0)
        return;
    m_dUnit = std::pow(1024.0, index);
    m_dLimit = m_ctrlSlider.GetPos() * m_dUnit;
}

void CFTPTransferDlg::OnSpeedLimitCheck() { ApplySpeedLimitCheck(); }
void CFTPTransferDlg::OnUnitChange() { ApplyUnit(); }

BOOL CFTPTransferDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr != nullptr && hdr->idFrom == 55241 && hdr->code == NM_RELEASEDCAPTURE) {
        const int pos = m_ctrlSlider.GetPos();
        m_ctrlSlider.SetPos(pos);
        m_dLimit = pos * m_dUnit;
        SetDlgItemText(55242, Decimal(pos));
        *pResult = 0;
        return TRUE;
    }
    if (hdr != nullptr && hdr->idFrom == 55247 && hdr->code == UDN_DELTAPOS) {
        const auto* spin = reinterpret_cast<const NMUPDOWN*>(lParam);
        if (UpdateData(TRUE)) {
            m_nSliderMax = std::clamp(m_nSliderMax - spin->iDelta, 1, 100);
            m_ctrlSlider.SetRange(1, m_nSliderMax, TRUE);
            m_ctrlSlider.ClearSel(TRUE);
            UpdateData(FALSE);
        }
        *pResult = 0;
        return TRUE;
    }
    return CXHelpDialog::OnNotify(wParam, lParam, pResult);
}

// ---- shown values ----

void CFTPTransferDlg::SetStatus(UINT nID, LPCTSTR lpszInsert)
{
    m_ctrlStatus.SetWindowText(lpszInsert ? Format1(nID, lpszInsert) : LoadText(nID));
}

void CFTPTransferDlg::SetPercentage(double dPercentage)
{
    m_ctrlProgress.SetPos(int(std::lround(dPercentage)));
    SetWindowText(Format2(23517, Printf(u"%0.2f", dPercentage), m_strRemoteFile));
}

void CFTPTransferDlg::SetTransferRate(double /*dAverage*/, double dCurrent)
{
    const long long r = std::llround(dCurrent);
    CString text;
    if (r < 1024) {
        text = Format1(23525, Decimal(r));
    } else {
        const double k = double(r) / 1024;
        text = Format1(23526, k < 10 ? Printf(u"%0.2f", k) : k < 100 ? Printf(u"%0.1f", k) : Decimal((long long)k));
    }
    m_ctrlRate.SetWindowText(text);
    const int selection = int(std::min<double>(std::llround(double(r) / m_dUnit), m_nSliderMax));
    m_ctrlSlider.SetSelection(0, selection);
    m_ctrlSlider.Invalidate();
}

namespace {
CString SizeText(ULONGLONG n)
{
    if (n < 1024)
        return Format1(23522, Decimal((long long)n));
    if (n <= 1048575)
        return Format1(23523, Printf(u"%0.1f", double(n) / 1024));
    return Format1(23524, Printf(u"%0.2f", double(n) / 1048576));
}
} // namespace

void CFTPTransferDlg::SetTimeLeft(DWORD dwSecondsLeft, ULONGLONG nDone, ULONGLONG nTotal)
{
    const CString sizes = Format2(23518, SizeText(nDone), SizeText(nTotal));
    CString time;
    if (dwSecondsLeft < 60)
        time = Format1(23519, Decimal(dwSecondsLeft));
    else if (dwSecondsLeft % 60 == 0)
        time = Format1(23520, Decimal(dwSecondsLeft / 60));
    else
        time = Format2(23521, Decimal(dwSecondsLeft / 60), Decimal(dwSecondsLeft % 60));
    m_ctrlTime.SetWindowText(Format2(23528, time, sizes));
}

// ---- worker ----

UINT CFTPTransferDlg::TransferThread(LPVOID pParam)
{
    static_cast<CFTPTransferDlg*>(pParam)->RunTransfer();
    return 0;
}

void CFTPTransferDlg::RunTransfer()
{
    m_bFinished = 0;
    if (!CreateInternetSessionHandle()) {
        HandleThreadErrorWithLastError(23543);
        return;
    }
    BOOL failed = FALSE;
    if (!m_bAbort) {
        if (!SetupMyStatusCallback()) {
            HandleThreadErrorWithLastError(23542);
            return;
        }
        if (!CreateFTPConnectionHandle()) {
            HandleThreadErrorWithLastError(23546);
            return;
        }
        if (!m_bAbort) {
            SetStatus(23538);
            BOOL known = FALSE;
            ULONGLONG size = 0;
            if (m_bDownload) {
                size = SourceSize(known);
                if (!CreateFTPFileHandle(m_strRemoteFile)) {
                    HandleThreadErrorWithLastError(23547);
                    return;
                }
            } else {
                if (!OpenLocalFile(TRUE, m_strLocalFile)) {
                    HandleThreadErrorWithLastError(23547);
                    return;
                }
                size = SourceSize(known);
            }
            if (!m_bAbort &&
                (!ExistsDestinationFile() || !m_bPromptOverwrite ||
                 SendMessage(WM_ASK_OVERWRITE, 0, 0) == IDYES)) {
                if (m_bDownload) {
                    m_strTempDestination = TemporaryName(m_strLocalFile);
                    if (!OpenLocalFile(TRUE, m_strTempDestination)) {
                        HandleThreadErrorWithLastError(23548);
                        return;
                    }
                } else {
                    m_strTempDestination = TemporaryName(m_strRemoteFile);
                    if (!CreateFTPFileHandle(m_strTempDestination)) {
                        HandleThreadErrorWithLastError(23547);
                        return;
                    }
                }
                m_bDestinationOpened = TRUE;
                m_ctrlAnimate.Play(0, UINT(-1), UINT(-1));
                SetStatus(23538);
                if (!m_bAbort) {
                    SetStatus(m_bDownload ? 23537 : 23539);
                    failed = !DoTransferFiles(known, size);
                    if (!failed && !m_bAbort)
                        failed = !CommitDestination();
                }
            }
        }
    }
    FinalCleanup(m_bDestinationOpened && (failed || m_bAbort), TRUE, TRUE, TRUE, TRUE);
    PostMessage(WM_TRANSFER_DONE, failed ? 1 : 0, 0);
}

BOOL CFTPTransferDlg::CreateInternetSessionHandle()
{
    if (m_hInternetSession != nullptr && !InternetCloseHandle(m_hInternetSession))
        return FALSE;
    m_hInternetSession = nullptr;
    CWinApp* app = AfxGetApp();
    const LPCWSTR agent = app && app->m_pszAppName ? app->m_pszAppName : u"";
    if (m_bUsePreconfig)
        m_hInternetSession = InternetOpenW(agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    else if (m_bUseProxy)
        m_hInternetSession = InternetOpenW(agent, INTERNET_OPEN_TYPE_PROXY, m_strProxy, nullptr, 0);
    else
        m_hInternetSession = InternetOpenW(agent, INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    return m_hInternetSession != nullptr;
}

BOOL CFTPTransferDlg::SetupMyStatusCallback()
{
    INTERNET_STATUS_CALLBACK old = InternetSetStatusCallbackW(m_hInternetSession, &CFTPTransferDlg::StatusCallback);
    if (old == INTERNET_INVALID_STATUS_CALLBACK)
        return FALSE;
    m_pOldCallback = reinterpret_cast<void*>(old);
    return TRUE;
}

void CFTPTransferDlg::SetupOldStatusCallback()
{
    if (m_pOldCallback != nullptr && m_hInternetSession != nullptr)
        InternetSetStatusCallbackW(m_hInternetSession, reinterpret_cast<INTERNET_STATUS_CALLBACK>(m_pOldCallback));
}

void CALLBACK CFTPTransferDlg::StatusCallback(HINTERNET, DWORD_PTR dwContext, DWORD dwStatus, LPVOID lpvInfo, DWORD)
{
    auto* self = reinterpret_cast<CFTPTransferDlg*>(dwContext);
    if (self == nullptr)
        return;
    const auto* info = static_cast<LPCWSTR>(lpvInfo);
    switch (dwStatus) {
    case INTERNET_STATUS_RESOLVING_NAME:
        self->SetStatus(23534, info ? info : u"");
        break;
    case INTERNET_STATUS_NAME_RESOLVED:
        self->SetStatus(23535, info ? info : u"");
        break;
    case INTERNET_STATUS_CONNECTING_TO_SERVER:
        self->SetStatus(23536, info ? info : u"");
        break;
    case INTERNET_STATUS_CONNECTED_TO_SERVER:
        self->SetStatus(23533, info ? info : u"");
        break;
    default:
        break;
    }
}

BOOL CFTPTransferDlg::CreateFTPConnectionHandle()
{
    CloseInternet(m_hFTPConnection);
    const bool anonymous = m_strUserName.IsEmpty();
    m_hFTPConnection = InternetConnectW(m_hInternetSession, m_strServer, m_nPort,
                                        anonymous ? nullptr : m_strUserName.GetString(),
                                        anonymous ? nullptr : m_strPassword.GetString(), INTERNET_SERVICE_FTP,
                                        m_bPassive ? INTERNET_FLAG_PASSIVE : 0, DWORD_PTR(this));
    return m_hFTPConnection != nullptr;
}

BOOL CFTPTransferDlg::CreateFTPFileHandle(LPCTSTR lpszRemote)
{
    CloseInternet(m_hFTPFile);
    m_hFTPFile = FtpOpenFileW(m_hFTPConnection, lpszRemote, m_bDownload ? GENERIC_READ : GENERIC_WRITE,
                              kOpenFlags | FTP_TRANSFER_TYPE_BINARY, DWORD_PTR(this));
    return m_hFTPFile != nullptr;
}

BOOL CFTPTransferDlg::OpenLocalFile(BOOL bQuiet, LPCTSTR lpszPath)
{
    CFileException error;
    const UINT flags = m_bDownload ? CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite
                                   : CFile::modeRead | CFile::shareDenyWrite;
    if (m_LocalFile.Open(lpszPath, flags | CFile::typeBinary, &error))
        return TRUE;
    SetLastError(DWORD(error.m_lOsError));
    if (!bQuiet) {
        AfxMessageBox(Format2(23531, lpszPath, Decimal(GetLastError())), MB_OK);
    }
    return FALSE;
}

BOOL CFTPTransferDlg::ExistsDestinationFile()
{
    if (m_bDownload)
        return GetFileAttributesW(m_strLocalFile) != INVALID_FILE_ATTRIBUTES;
    if (m_hInternetSession == nullptr || m_hFTPConnection == nullptr || m_hFTPFile != nullptr)
        return FALSE;
    WIN32_FIND_DATAW found{};
    HINTERNET find = FtpFindFirstFileW(m_hFTPConnection, m_strRemoteFile, &found, kOpenFlags, DWORD_PTR(this));
    if (find == nullptr)
        return FALSE;
    InternetCloseHandle(find);
    // The entry's bare name against the path: compare the shorter's length of trailing text.
    CString name = found.cFileName, path = m_strRemoteFile;
    const int n = std::min(name.GetLength(), path.GetLength());
    return name.Right(n) == path.Right(n);
}

ULONGLONG CFTPTransferDlg::SourceSize(BOOL& bKnown)
{
    bKnown = FALSE;
    if (!m_bDownload) {
        bKnown = TRUE;
        return m_LocalFile.GetLength();
    }
    WIN32_FIND_DATAW found{};
    HINTERNET find = FtpFindFirstFileW(m_hFTPConnection, m_strRemoteFile, &found, kOpenFlags, DWORD_PTR(this));
    if (find == nullptr)
        return 0;
    InternetCloseHandle(find);
    bKnown = TRUE;
    return (ULONGLONG(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
}

BOOL CFTPTransferDlg::DoTransferFiles(BOOL bShowPercentage, ULONGLONG nTotal)
{
    if (m_hInternetSession == nullptr || m_hFTPConnection == nullptr || m_hFTPFile == nullptr ||
        m_LocalFile.m_hFile == CFile::hFileNull)
        return FALSE;
    auto loopError = [this](UINT nID, DWORD code) {
        const DWORD error = code ? code : GetLastError();
        CString detail;
        if (error == ERROR_INTERNET_EXTENDED_ERROR) {
            detail = u"\n" + LastResponse();
        } else {
            detail = Decimal(error);
            const CString text = Err2Txt(error);
            if (!text.IsEmpty())
                detail += u"\n" + text;
        }
        m_strError = Format1(nID, detail);
        return FALSE;
    };
    const ULONGLONG start = GetTickCount64();
    ULONGLONG now = start, last = start;
    ULONGLONG done = 0, doneAtLast = 0;
    double lastPercentage = 0;
    BYTE buffer[kBlock];
    std::vector<BYTE> pending;
    // The received bytes not yet in the local copy go there; FALSE with the message set when they cannot.
    auto flush = [&]() {
        if (pending.empty())
            return TRUE;
        try {
            m_LocalFile.Write(pending.data(), UINT(pending.size()));
            ++g_localWrites;
        } catch (CFileException* e) {
            const DWORD code = DWORD(e->m_lOsError);
            e->Delete();
            return loopError(23545, code ? code : ERROR_WRITE_FAULT);
        }
        pending.clear();
        return TRUE;
    };
    // The local bytes read ahead for an upload, sent from [aheadAt, aheadEnd) a block at a time.
    std::unique_ptr<BYTE[]> ahead;
    size_t aheadAt = 0, aheadEnd = 0;
    if (m_bDownload)
        pending.reserve(kLocalBatch);
    else
        ahead = std::make_unique<BYTE[]>(kLocalBatch);
    for (;;) {
        DWORD count = 0;
        const BYTE* data = buffer;
        if (m_bDownload) {
            if (!InternetReadFile(m_hFTPFile, buffer, kBlock, &count))
                return loopError(23544, 0);
        } else {
            if (aheadAt == aheadEnd) {
                try {
                    aheadEnd = m_LocalFile.Read(ahead.get(), UINT(kLocalBatch));
                    aheadAt = 0;
                    ++g_localReads;
                } catch (CFileException* e) {
                    const DWORD code = DWORD(e->m_lOsError);
                    e->ReportError();
                    e->Delete();
                    return loopError(23544, code ? code : ERROR_READ_FAULT);
                }
            }
            data = ahead.get() + aheadAt;
            count = DWORD(std::min<size_t>(kBlock, aheadEnd - aheadAt));
            aheadAt += count;
        }
        if (count > 0 && !m_bAbort) {
            if (m_bDownload) {
                pending.insert(pending.end(), buffer, buffer + count);
                if (pending.size() >= kLocalBatch && !flush())
                    return FALSE;
            } else {
                DWORD written = 0;
                if (!InternetWriteFile(m_hFTPFile, data, count, &written))
                    return loopError(23545, 0);
                count = written;
            }
        }
        done += count;
        const ULONGLONG tick = GetTickCount64();
        const double current = tick > last ? double(done - doneAtLast) * 1000.0 / double(tick - last) : 0.0;
        const double average = tick > start ? double(done) * 1000.0 / double(tick - start) : 0.0;
        if (tick - last > 1000) {
            if (bShowPercentage && nTotal > 0) {
                const double percentage = double(done) * 100.0 / double(nTotal);
                if (percentage != lastPercentage) {
                    SetPercentage(percentage);
                    lastPercentage = percentage;
                }
            }
            SetTransferRate(average, current);
            doneAtLast = done;
            last = tick;
            if (bShowPercentage && done > 0 && average > 0) {
                const double left = double(nTotal > done ? nTotal - done : 0) / average;
                SetTimeLeft(DWORD(std::llround(left)), done, nTotal);
            }
        }
        const double limit = m_dLimit;
        if (m_bSpeedLimit && limit > 0 && limit < current) {
            // Below zero the average is still under the limit: no pause then.
            const double pause = double(done) * 1000.0 / limit - double(GetTickCount64() - start);
            if (pause > 0)
                Sleep(DWORD(std::min(pause, 1000.0)));
        }
        now = GetTickCount64();
        (void)now;
        if (count == 0 || m_bAbort)
            return flush();
    }
}

int CFTPTransferDlg::LocalReadsForTesting()
{
    return g_localReads.load();
}

int CFTPTransferDlg::LocalWritesForTesting()
{
    return g_localWrites.load();
}

BOOL CFTPTransferDlg::CommitDestination()
{
    if (m_bDownload) {
        try {
            m_LocalFile.Close();
        } catch (CFileException* e) {
            m_strError = Format1(23545, Decimal(e->m_lOsError));
            e->Delete();
            return FALSE;
        }
        if (!MoveFileExW(m_strTempDestination, m_strLocalFile, MOVEFILE_REPLACE_EXISTING)) {
            const DWORD error = GetLastError();
            CString detail = Decimal(error);
            if (!Err2Txt(error).IsEmpty())
                detail += u"\n" + Err2Txt(error);
            m_strError = Format1(23548, detail);
            return FALSE;
        }
        m_bDestinationOpened = FALSE; // nothing temporary is left
        return TRUE;
    }
    // Closing the remote file ends the upload; then the copy takes the destination's name.
    HINTERNET file = m_hFTPFile;
    m_hFTPFile = nullptr;
    if (!InternetCloseHandle(file) || !FtpRenameFileW(m_hFTPConnection, m_strTempDestination, m_strRemoteFile)) {
        const DWORD error = GetLastError();
        CString detail = error == ERROR_INTERNET_EXTENDED_ERROR ? u"\n" + LastResponse() : Decimal(error);
        m_strError = Format1(23545, detail);
        return FALSE;
    }
    m_bDestinationOpened = FALSE;
    return TRUE;
}

void CFTPTransferDlg::FinalCleanup(BOOL bDelete, BOOL bCloseFile, BOOL bRestoreCallback, BOOL bCloseConnection,
                                   BOOL bCloseSession)
{
    if (bDelete || bCloseFile)
        CloseInternet(m_hFTPFile);
    if (bDelete && m_bDestinationOpened) {
        if (m_bDownload) {
            if (m_LocalFile.m_hFile != CFile::hFileNull)
                m_LocalFile.Abort();
            DeleteFileW(m_strTempDestination);
        } else if (m_hFTPConnection != nullptr) {
            FtpDeleteFileW(m_hFTPConnection, m_strTempDestination);
        }
        m_bDestinationOpened = FALSE;
    }
    if (bRestoreCallback)
        SetupOldStatusCallback();
    if (bCloseConnection)
        CloseInternet(m_hFTPConnection);
    if (bCloseSession)
        CloseInternet(m_hInternetSession);
}

void CFTPTransferDlg::HandleThreadErrorWithLastError(UINT nID, DWORD dwError)
{
    const DWORD error = dwError ? dwError : GetLastError();
    const CString reply = LastResponse();
    CString detail;
    if (error == ERROR_INTERNET_EXTENDED_ERROR) {
        detail = u"\n" + reply;
    } else {
        detail = Decimal(error);
        const CString text = Err2Txt(error);
        if (!text.IsEmpty())
            detail += u"\n" + text;
    }
    m_strError = Format1(nID, detail);
    FinalCleanup(FALSE, TRUE, TRUE, TRUE, TRUE);
    PostMessage(WM_TRANSFER_DONE, 1, 0);
}

void CFTPTransferDlg::HandleThreadError(UINT nID)
{
    m_strError = LoadText(nID);
    FinalCleanup(FALSE, TRUE, TRUE, TRUE, TRUE);
    PostMessage(WM_TRANSFER_DONE, 1, 0);
}

BOOL CFTPTransferDlg::ResumeTransfer(CString& message)
{
    using FtpCommandProc = BOOL(WINAPI*)(HINTERNET, BOOL, DWORD, LPCWSTR, DWORD_PTR, HINTERNET*);
    static const FtpCommandProc command = [] {
        HMODULE module = GetModuleHandleW(u"wininet.dll");
        if (module == nullptr)
            module = LoadLibraryW(u"wininet.dll");
        return module ? reinterpret_cast<FtpCommandProc>(GetProcAddress(module, "FtpCommandW")) : nullptr;
    }();
    if (command == nullptr) {
        message = LoadText(23527);
        return FALSE;
    }
    CString rest;
    rest.Format(u"REST %d", m_nResumeOffset);
    if (!command(m_hFTPConnection, FALSE, FTP_TRANSFER_TYPE_BINARY, rest, 0, nullptr)) {
        message = Format1(23549, Decimal(GetLastError()));
        return FALSE;
    }
    const CString reply = LastResponse();
    if (_wtoi(reply) == 350)
        return TRUE;
    message = Format1(23550, reply);
    return FALSE;
}

CString CFTPTransferDlg::Err2Txt(DWORD dwError)
{
    for (const ErrorText& e : kErrors)
        if (e.code == dwError)
            return CString(e.text);
    return CString();
}
