#include "libs/qvcore/web/FTPOptDlg.h"

#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/web/FTPBrowseDlg.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/UserResource.h"
#include "platform/win/DpApi.h"
#include "platform/win/File.h"
#include "platform/win/GlobalMemory.h"
#include "support/qvshare/dialogs/CommonDialogs.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr LPCTSTR kDownload = u"FTPDLGVarsDownload";
constexpr LPCTSTR kUpload = u"FTPDLGVarsUpload";
// An anonymous log-on's password, shaped as an e-mail address.
constexpr LPCTSTR kAnonymousPassword = u"guest@orvanta.local";
constexpr BYTE kProtectedMagic[4] = {'Q', 'V', 'D', 'P'};

// The password protected for the current user; empty when it cannot be.
std::vector<BYTE> ProtectPassword(const CString& password)
{
    std::vector<BYTE> plain;
    for (int i = 0; i < password.GetLength(); ++i) {
        plain.push_back(BYTE(password[i]));
        plain.push_back(BYTE(password[i] >> 8));
    }
    DATA_BLOB in{DWORD(plain.size()), plain.data()};
    DATA_BLOB out{};
    std::vector<BYTE> blob;
    if (CryptProtectData(&in, u"FTP", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        blob.assign(out.pbData, out.pbData + out.cbData);
        LocalFree(out.pbData);
    }
    std::fill(plain.begin(), plain.end(), BYTE(0));
    return blob;
}

// The stored password: the protected form, or a plain string stored by an older version.
CString ReadPassword(CWinApp* app, LPCTSTR section)
{
    BYTE* data = nullptr;
    UINT size = 0;
    if (app->GetProfileBinary(section, u"Password", &data, &size)) {
        std::unique_ptr<BYTE[]> hold(data);
        const bool ours = size >= 4 && std::memcmp(data, kProtectedMagic, 4) == 0;
        DATA_BLOB in{size, data};
        DATA_BLOB out{};
        if (ours && CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
            CString password;
            for (DWORD i = 0; i + 1 < out.cbData; i += 2)
                password += WCHAR(out.pbData[i] | out.pbData[i + 1] << 8);
            std::memset(out.pbData, 0, out.cbData);
            LocalFree(out.pbData);
            return password;
        }
        if (ours)
            return CString(); // another user's or a damaged value: never shown as text
    }
    return app->GetProfileString(section, u"Password", kAnonymousPassword);
}

// The file-name part of a path's full form; empty when there is none or it needs more than
// `limit` characters.
bool FileNamePart(const CString& path, DWORD limit, CString& name, CString* folder = nullptr)
{
    std::u16string buffer(limit, u'\0');
    LPWSTR filePart = nullptr;
    const DWORD n = GetFullPathNameW(path, limit, buffer.data(), &filePart);
    if (n == 0 || n >= limit)
        return false;
    name = filePart ? CString(filePart) : CString();
    if (folder)
        *folder = CString(buffer.c_str(), filePart ? int(filePart - buffer.data()) : int(n));
    return true;
}

} // namespace

IMPLEMENT_DYNAMIC(CFTPOptDlg, CXHelpDialog)

BEGIN_MESSAGE_MAP(CFTPOptDlg, CXHelpDialog)
    ON_BN_CLICKED(55141, &CFTPOptDlg::OnUpload)
    ON_BN_CLICKED(55142, &CFTPOptDlg::OnDownload)
    ON_BN_CLICKED(55133, &CFTPOptDlg::OnUseProxy)
    ON_BN_CLICKED(55145, &CFTPOptDlg::OnBrowseServer)
    ON_BN_CLICKED(55144, &CFTPOptDlg::OnBrowseLocal)
END_MESSAGE_MAP()

BOOL CFTPOptDlg::ReadVarsFromRegistry(BOOL bDownload, CString& strUserName, CString& strPassword,
                                      CString& strLocalFile, CString& strRemoteFile, CString& strServer,
                                      unsigned int& nPort, int& bBinary, int& bUsePreconfig, int& bPasv,
                                      int& bUseProxy, CString& strProxy, unsigned int& nPortProxy,
                                      int& bPromptOverwrite, int& nLimit)
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return FALSE;
    const LPCTSTR s = bDownload ? kDownload : kUpload;
    strUserName = app->GetProfileString(s, u"UserName", u"anonymous");
    strPassword = ReadPassword(app, s);
    strLocalFile = app->GetProfileString(s, u"LocalFile", u"");
    strRemoteFile = app->GetProfileString(s, u"RemoteFile", u"");
    strServer = app->GetProfileString(s, u"Server", u"");
    nPort = app->GetProfileInt(s, u"Port", 21);
    bBinary = int(app->GetProfileInt(s, u"Binary", 1));
    bUsePreconfig = int(app->GetProfileInt(s, u"bUsePreconfig", 1));
    bPasv = int(app->GetProfileInt(s, u"Pasv", 1));
    bUseProxy = int(app->GetProfileInt(s, u"UseProxy", 0));
    strProxy = app->GetProfileString(s, u"Proxy", u"");
    nPortProxy = app->GetProfileInt(s, u"PortProxy", 21);
    bPromptOverwrite = int(app->GetProfileInt(s, u"PromptOverwrite", 1));
    nLimit = int(app->GetProfileInt(s, u"Limit", 0));
    return TRUE;
}

BOOL CFTPOptDlg::WriteVarsToRegistry(BOOL bDownload, const CString& strUserName, const CString& strPassword,
                                     const CString& strLocalFile, const CString& strRemoteFile,
                                     const CString& strServer, unsigned int nPort, int bBinary, int bUsePreconfig,
                                     int bPasv, int bUseProxy, const CString& strProxy, unsigned int nPortProxy,
                                     int bPromptOverwrite, int nLimit)
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return FALSE;
    const LPCTSTR s = bDownload ? kDownload : kUpload;
    BOOL ok = app->WriteProfileString(s, u"UserName", strUserName);
    // Never in clear: when the password cannot be protected nothing is stored for it.
    std::vector<BYTE> blob = ProtectPassword(strPassword);
    if (blob.empty()) {
        app->WriteProfileString(s, u"Password", nullptr);
        ok = FALSE;
    } else {
        ok &= app->WriteProfileBinary(s, u"Password", blob.data(), UINT(blob.size()));
    }
    ok &= app->WriteProfileString(s, u"LocalFile", strLocalFile);
    ok &= app->WriteProfileString(s, u"RemoteFile", strRemoteFile);
    ok &= app->WriteProfileString(s, u"Server", strServer);
    ok &= app->WriteProfileInt(s, u"Port", int(nPort));
    ok &= app->WriteProfileInt(s, u"Binary", bBinary);
    ok &= app->WriteProfileInt(s, u"bUsePreconfig", bUsePreconfig);
    ok &= app->WriteProfileInt(s, u"Pasv", bPasv);
    ok &= app->WriteProfileInt(s, u"UseProxy", bUseProxy);
    ok &= app->WriteProfileString(s, u"Proxy", strProxy);
    ok &= app->WriteProfileInt(s, u"PortProxy", int(nPortProxy));
    ok &= app->WriteProfileInt(s, u"PromptOverwrite", bPromptOverwrite);
    ok &= app->WriteProfileInt(s, u"Limit", nLimit);
    return ok;
}

BOOL CFTPOptDlg::ReadVarsFromRegistry()
{
    return ReadVarsFromRegistry(m_bDownload, m_strUserName, m_strPassword, m_strLocalFile, m_strRemoteFile,
                                m_strServer, m_nPort, m_bBinary, m_bUsePreconfig, m_bPasv, m_bUseProxy, m_strProxy,
                                m_nPortProxy, m_bPromptOverwrite, m_nLimit);
}

BOOL CFTPOptDlg::WriteVarsToRegistry()
{
    return WriteVarsToRegistry(m_bDownload, m_strUserName, m_strPassword, m_strLocalFile, m_strRemoteFile,
                               m_strServer, m_nPort, m_bBinary, m_bUsePreconfig, m_bPasv, m_bUseProxy, m_strProxy,
                               m_nPortProxy, m_bPromptOverwrite, m_nLimit);
}

CFTPOptDlg::CFTPOptDlg(LPCTSTR lpszLocalFile, BOOL bDownload, CWnd* pParentWnd)
    : CXHelpDialog(IDD, pParentWnd), m_bDownload(bDownload)
{
    ReadVarsFromRegistry();
    if (!m_bDownload) {
        m_strLocalFile = lpszLocalFile ? lpszLocalFile : u"";
        CString name;
        if (FileNamePart(m_strLocalFile, 520, name) && !name.IsEmpty())
            m_strRemoteFile = name;
    }
    m_hIcon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(CQVMDIFrame::GetMainFrameID()));
}

CFTPOptDlg::~CFTPOptDlg()
{
    volatile WCHAR* p = m_strPassword.GetBuffer();
    for (int i = 0; i < m_strPassword.GetLength(); ++i)
        p[i] = 0;
    m_strPassword.ReleaseBuffer(0);
}

BOOL CFTPOptDlg::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    if (m_bDownload) {
        if (CWnd* w = GetDlgItem(55141))
            w->EnableWindow(FALSE);
    } else {
        for (int id : {55142, 55137, 55144})
            if (CWnd* w = GetDlgItem(id))
                w->EnableWindow(FALSE);
    }
    if (m_hIcon) {
        SendMessage(0x0080 /* WM_SETICON */, 1 /* ICON_BIG */, LPARAM(m_hIcon));
        SendMessage(0x0080, 0 /* ICON_SMALL */, LPARAM(m_hIcon));
    }
    return TRUE;
}

void CFTPOptDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 55127, m_strUserName);
    DDX_Text(pDX, 55128, m_strPassword);
    DDX_Text(pDX, 55129, m_strServer);
    DDX_Text(pDX, 55130, m_nLimit);
    DDV_MinMaxInt(pDX, m_nLimit, 0, 200000000);
    DDX_Check(pDX, 55131, m_bUsePreconfig);
    DDX_Check(pDX, 55132, m_bPasv);
    DDX_Check(pDX, 55133, m_bUseProxy);
    DDX_Text(pDX, 55134, m_strProxy);
    DDX_Check(pDX, 55136, m_bPromptOverwrite);
    DDX_Text(pDX, 55137, m_strLocalFile);
    DDX_Text(pDX, 55138, m_strRemoteFile);
    int portProxy = int(m_nPortProxy), port = int(m_nPort);
    DDX_Text(pDX, 55139, portProxy);
    DDX_Text(pDX, 55140, port);
    if (pDX->m_bSaveAndValidate) {
        DDV_MinMaxInt(pDX, portProxy, 0, 65535);
        DDV_MinMaxInt(pDX, port, 0, 65535);
        m_nPortProxy = unsigned(portProxy);
        m_nPort = unsigned(port);
        auto require = [&](const CString& value, UINT message, int control) {
            if (!value.IsEmpty())
                return;
            CString text;
            if (text.LoadString(message))
                AfxMessageBox(text, MB_OK);
            pDX->PrepareEditCtrl(control);
            if (CWnd* w = GetDlgItem(control))
                w->SetFocus();
            pDX->Fail();
        };
        require(m_strServer, 23557, 55129);
        if (m_bCheckFiles) {
            require(m_strRemoteFile, 23558, 55138);
            require(m_strLocalFile, 23559, 55137);
        }
    }
    for (int id : {55134, 55139})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(m_bUseProxy);
}

BOOL CFTPOptDlg::UpdateDataDontCheckFiles()
{
    m_bCheckFiles = FALSE;
    const BOOL ok = UpdateData(TRUE);
    m_bCheckFiles = TRUE;
    return ok;
}

void CFTPOptDlg::Transfer()
{
    if (!UpdateData(TRUE))
        return;
    WriteVarsToRegistry();
    EndDialog(IDOK);
}

void CFTPOptDlg::OnUpload() { Transfer(); }
void CFTPOptDlg::OnDownload() { Transfer(); }

void CFTPOptDlg::OnUseProxy() { UpdateData(TRUE); }

void CFTPOptDlg::OnBrowseServer()
{
    if (!UpdateDataDontCheckFiles())
        return;
    CString remote;
    GetDlgItemText(55138, remote);
    CString name;
    if (!FileNamePart(remote, 522, name) && !remote.IsEmpty())
        return;
    CFTPBrowseDlg browse(m_strServer, remote, m_strUserName, m_strPassword, WORD(m_nPort), m_bPasv, this);
    if (browse.DoModal() != IDOK)
        return;
    remote = browse.m_strResult;
    if (!FileNamePart(remote, 522, name))
        return;
    SetDlgItemText(55138, remote);
    CString local, localName, folder;
    GetDlgItemText(55137, local);
    if (!FileNamePart(local, 522, localName, &folder))
        folder = CString();
    if (folder.GetLength() > 1 && folder.Right(1) != u"/" && folder.Right(1) != u"\\")
        folder += u"\\";
    SetDlgItemText(55137, folder + name);
}

void CFTPOptDlg::OnBrowseLocal()
{
    if (!UpdateDataDontCheckFiles())
        return;
    CString local, name, folder;
    GetDlgItemText(55137, local);
    if (!FileNamePart(local, 260, name, &folder))
        return;
    QVBrowseFolder(folder, m_hWnd);
    if (!folder.IsEmpty() && folder.Right(1) != u"/" && folder.Right(1) != u"\\")
        folder += u"\\";
    SetDlgItemText(55137, folder + name);
}
