#include "libs/qvcore/files/QVFileDialog.h"

#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/app/XAppUI.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/File.h"
#include "platform/win/ShlObj.h"
#include "platform/win/WString.h"
#include "platform/win/WinError.h"

IMPLEMENT_DYNAMIC(CQVFileDialog, CFileDialog)
IMPLEMENT_DYNAMIC(CQVFileDialogEx, CQVFileDialog)
IMPLEMENT_DYNAMIC(BXFileDialog, CQVFileDialog)

namespace {

// A type change that moves to another folder must not run the type change again.
bool g_inTypeChange = false;

CString WithBackslash(CString folder)
{
    if (folder.IsEmpty() || folder.Right(1) != u"\\")
        folder += u"\\";
    return folder;
}

CString CurrentFolder()
{
    WCHAR buf[MAX_PATH] = {};
    DWORD n = GetCurrentDirectoryW(MAX_PATH, buf);
    return n > 0 && n < MAX_PATH ? CString(buf) : CString();
}

} // namespace

// ---- CQVFileDialog ----

CQVFileDialog::CQVFileDialog(int bOpen, LPCWSTR defExt, LPCWSTR initialFile, DWORD flags, LPCWSTR filter,
                             CWnd* parent)
    : CFileDialog(bOpen, defExt, initialFile, flags | OFN_ENABLESIZING, filter, parent),
      m_strFilter(filter ? filter : u"")
{
    if (CQVApp* app = dynamic_cast<CQVApp*>(AfxGetApp()))
        m_strTemplatePath = app->GetTemplatePath();
    CSetNumRecentFilesAndDirsDlg::RegReadVarsFromRegistry(m_options);
}

CQVFileDialog::~CQVFileDialog() = default;

// Through the dialog's own command handling, where IDOK and IDCANCEL reach OnOK and OnCancel.
BOOL CQVFileDialog::OnCommand(WPARAM wParam, LPARAM lParam) { return CFileDialog::OnCommand(wParam, lParam); }

BOOL CQVFileDialog::OnInitDialog()
{
    GetCurrentDirectoryW(MAX_PATH, m_szSavedCurDir);
    const bool noInitialDir = !m_ofn.lpstrInitialDir || !*m_ofn.lpstrInitialDir;
    if (IsTemplateType() && noInitialDir) {
        m_strInitialDir = m_strTemplatePath;
        m_ofn.lpstrInitialDir = m_strInitialDir;
    } else if (noInitialDir) {
        m_strInitialDir = m_bOpenFileDialog ? m_options.strDefaultOpenDir : m_options.strDefaultSaveDir;
        m_ofn.lpstrInitialDir = m_strInitialDir;
        m_strReturnFolder = m_strInitialDir;
    }
    OnTypeChange();
    return CDialog::OnInitDialog();
}

void CQVFileDialog::OnTypeChange()
{
    if (g_inTypeChange)
        return;
    g_inTypeChange = true;
    if (IsTemplateType()) {
        CString current = WithBackslash(GetFolderPath());
        if (lstrcmpiW(current, WithBackslash(m_strTemplatePath)) != 0) {
            m_strReturnFolder = current;
            SetDlgFolder(m_strTemplatePath);
        }
    } else if (!m_strReturnFolder.IsEmpty()) {
        SetDlgFolder(m_strReturnFolder);
        m_strReturnFolder.Empty();
    }
    g_inTypeChange = false;
}

int CQVFileDialog::SetDlgFolder(CString folder)
{
    folder = WithBackslash(folder);
    CString saved = CurrentFolder();
    if (!SetCurrentDirectoryW(folder))
        return 0;
    SetCurrentDirectoryW(saved);
    HWND frame = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (!frame)
        return 0;
    HWND box = ::GetDlgItem(frame, GetFileNameCtrlId());
    if (!box)
        box = ::GetDlgItem(frame, cmb13);
    CString old;
    if (box) {
        int n = ::GetWindowTextLengthW(box);
        std::u16string text(size_t(n) + 1, u'\0');
        ::GetWindowTextW(box, text.data(), n + 1);
        old = text.c_str();
        ::SetWindowTextW(box, folder);
    }
    ::SendMessageW(frame, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(m_hWnd));
    if (box)
        ::SetWindowTextW(box, old);
    return 1;
}

BOOL CQVFileDialog::OnFileNameOK()
{
    CString path = GetPathName();
    if (!path.IsEmpty()) {
        WCHAR full[MAX_PATH] = {};
        LPWSTR filePart = nullptr;
        DWORD n = GetFullPathNameW(path, MAX_PATH, full, &filePart);
        if (n == 0 || n >= MAX_PATH || !filePart || !*filePart)
            return 1; // no file name: the dialog stays
        *filePart = u'\0';
        CString folder(full);
        (m_bOpenFileDialog ? m_options.strLastOpenDir : m_options.strLastSaveDir) = folder;
        if (!IsTemplateType()) {
            if (m_bOpenFileDialog && m_options.bRememberLastOpen)
                m_options.strDefaultOpenDir = folder;
            else if (!m_bOpenFileDialog && m_options.bRememberLastSave)
                m_options.strDefaultSaveDir = folder;
        }
    }
    CSetNumRecentFilesAndDirsDlg::RegSaveVarsToRegistry(m_options);
    return CFileDialog::OnFileNameOK();
}

void CQVFileDialog::OnOK() { CCommonDialog::OnOK(); }

void CQVFileDialog::OnCancel()
{
    SetCurrentDirectoryW(m_szSavedCurDir);
    CFileDialog::OnCancel();
}

void CQVFileDialog::OnInitDone() { CFileDialog::OnInitDone(); }

// ---- CQVFileDialogEx ----

CQVFileDialogEx::~CQVFileDialogEx() = default;

void CQVFileDialogEx::OnInitDone()
{
    if (m_bAdditionalPropsBtn) {
        HWND frame = ::GetParent(m_hWnd);
        CXAppUI ui;
        HWND toolbar = nullptr;
        for (HWND h = frame ? ::GetWindow(frame, GW_CHILD) : nullptr; h && !toolbar; h = ::GetWindow(h, GW_HWNDNEXT)) {
            WCHAR cls[64] = {};
            ::GetClassNameW(h, cls, 64);
            if (lstrcmpiW(cls, u"ToolbarWindow32") == 0 && (!ui.Is2K() || ::GetDlgCtrlID(h) == 1))
                toolbar = h;
        }
        // The headless common dialog has no toolbar, so the Properties button is never added.
        (void)toolbar;
    }
    CQVFileDialog::OnInitDone();
}

// ---- BXFileDialog ----

namespace {
struct Place {
    int id;
    int csidl;
};
constexpr Place kPlaces[] = {{55153, 0x0008}, {55154, 0x0005}, {55155, 0x0000}, {55156, 0x0006}, {55157, 0x0013}};

CString PlaceFolder(int csidl)
{
    WCHAR path[MAX_PATH] = {};
    HRESULT hr = SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return hr == S_OK ? CString(path) : CString();
}
} // namespace

BXFileDialog::BXFileDialog(int bOpen, int bPreview, int bSizing, LPCWSTR defExt, LPCWSTR fileName, DWORD flags,
                           LPCWSTR filter, CWnd* parent)
    : CQVFileDialog(bOpen, defExt, fileName, flags, filter, parent), m_bPreviewShown(bPreview)
{
    m_ofn.lpTemplateName = MAKEINTRESOURCEW(23133);
    m_ofn.hInstance = AfxGetResourceHandle();
    m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_HIDEREADONLY |
                  (bSizing ? OFN_ENABLESIZING : 0);
}

BXFileDialog::~BXFileDialog() = default;

BOOL BXFileDialog::OnInitDialog() { return CQVFileDialog::OnInitDialog(); }

void BXFileDialog::OnInitDone()
{
    m_nSelectedPlace = 55154; // "My Documents"
    OnTypeChange();
    CQVFileDialog::OnInitDone();
}

void BXFileDialog::OnFolderChange()
{
    CString folder = GetFolderPath();
    m_nSelectedPlace = 0;
    for (int csidl : {0x0008, 0x0006, 0x0005, 0x0000, 0x0013}) {
        CString place = PlaceFolder(csidl);
        if (!place.IsEmpty() && lstrcmpiW(WithBackslash(place), WithBackslash(folder)) == 0) {
            for (const Place& p : kPlaces)
                if (p.csidl == csidl)
                    m_nSelectedPlace = p.id;
            break;
        }
    }
    CQVFileDialog::OnFolderChange();
}

BOOL BXFileDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* n = reinterpret_cast<const OFNOTIFYW*>(lParam);
    if (n && n->hdr.code == CDN_TYPECHANGE) {
        OnTypeChange();
        *pResult = 0;
        return TRUE;
    }
    return CQVFileDialog::OnNotify(wParam, lParam, pResult);
}

void BXFileDialog::GoToPlace(int id)
{
    for (const Place& p : kPlaces)
        if (p.id == id) {
            CString folder = PlaceFolder(p.csidl);
            if (!folder.IsEmpty() && SetDlgFolder(folder))
                m_nSelectedPlace = id;
        }
}

BOOL BXFileDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (id >= 55153 && id <= 55157) {
        GoToPlace(id);
        return TRUE;
    }
    if (id == 3420) {
        m_bPreviewShown = !m_bPreviewShown;
        return TRUE;
    }
    if (id == 55158) {
        m_bPreviewChecked = IsDlgButtonChecked(55158);
        return TRUE;
    }
    if (id >= 34220 && id <= 34250) {
        if (HWND frame = ::GetParent(m_hWnd))
            ::PostMessageW(frame, WM_COMMAND, IDOK, 0);
        return TRUE;
    }
    return CQVFileDialog::OnCommand(wParam, lParam);
}

// ---- CXAppUI ----

CQVFileDialog* CXAppUI::CreateFileDialog(int bOpen, LPCWSTR defExt, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
                                         CWnd* parent)
{
    if (m_nWinVersion < 7)
        return new BXFileDialog(bOpen, 0, 1, defExt, fileName, flags, filter, parent);
    return new CQVFileDialogEx(bOpen, defExt, fileName, flags, filter, parent);
}
