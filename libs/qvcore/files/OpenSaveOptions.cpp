#include "libs/qvcore/files/OpenSaveOptions.h"

#include "libs/qvcore/app/Formats.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/app/XAppUI.h"
#include "libs/qvcore/files/ChooseFormatDlg.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/PropertySheet.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/ShlObj.h"
#include "platform/win/WinError.h"
#include "support/qvshare/dialogs/CommonDialogs.h"
#include "support/qvshare/shell/Shell.h"

IMPLEMENT_DYNCREATE(CSetNumRecentFilesAndDirsDlg, CXHelpPropertyPage)

namespace {

constexpr UINT kTemplate = 23135;
constexpr int kRecent = 55233, kRecentSpin = 55234, kRememberOpen = 55216, kOpenDir = 55217, kBrowseOpen = 55218,
              kRememberSave = 55220, kSaveDir = 55222, kBrowseSave = 55223, kSaveAsToOriginal = 55221,
              kOpenFormat = 55224, kChangeOpen = 55225, kSaveFormat = 55226, kChangeSave = 55227, kAutoSave = 55228,
              kMinutes = 55229, kMinutesSpin = 55230, kAssociate = 55263, kCheckAssoc = 55264;

CQVApp* App() { return dynamic_cast<CQVApp*>(AfxGetApp()); }

CString FormatName(bool open, int index)
{
    CQVApp* app = App();
    if (!app)
        return CString();
    CQVDocFmtArr list;
    if (open)
        app->FillDocFmtArrOpen(list);
    else
        app->FillDocFmtArrSave(list, 0);
    CQVDocFmtItm* entry = list.GetPtr(index);
    return entry ? entry->GetFilterName() : CString();
}

void EnableItem(CWnd* page, int id, BOOL enable)
{
    if (HWND h = ::GetDlgItem(page->m_hWnd, id))
        ::EnableWindow(h, enable);
}

} // namespace

CSetNumRecentFilesAndDirsDlg::CSetNumRecentFilesAndDirsDlg(int bRegistry)
    : CXHelpPropertyPage(kTemplate), m_bRegistry(bRegistry)
{
    if (m_bRegistry)
        LoadVarsFromRegistry();
}

CSetNumRecentFilesAndDirsDlg::~CSetNumRecentFilesAndDirsDlg() = default;

CString CSetNumRecentFilesAndDirsDlg::DocumentsFolder()
{
    WCHAR path[MAX_PATH] = {};
    HRESULT hr = SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path);
    if ((hr != S_OK && hr != S_FALSE) || !path[0])
        return CString(u".\\");
    CString folder(path);
    if (folder.Right(1) != u"\\")
        folder += u"\\";
    return folder;
}

void CSetNumRecentFilesAndDirsDlg::RegReadVarsFromRegistry(OptionsOpenAndSave& o)
{
    CQVApp* app = App();
    const CString docs = DocumentsFolder();
    o = OptionsOpenAndSave{};
    o.strDefaultSaveDir = o.strDefaultOpenDir = o.strLastSaveDir = o.strLastOpenDir = docs;
    if (app) {
        o.nNumRecentFilesAndDirs = app->GetProfileInt(u"", u"NumRecentFilesAndDirs", 10);
        o.strDefaultSaveDir = app->GetProfileString(u"", u"DefaultSaveDir", docs);
        o.strDefaultOpenDir = app->GetProfileString(u"", u"DefaultOpenDir", docs);
        o.strLastSaveDir = app->GetProfileString(u"", u"LastSaveDir", docs);
        o.strLastOpenDir = app->GetProfileString(u"", u"LastOpenDir", docs);
        o.bRememberLastSave = int(app->GetProfileInt(u"", u"RememberLastSave", 1));
        o.bRememberLastOpen = int(app->GetProfileInt(u"", u"RememberLastOpen", 1));
        o.bSaveAsToOriginal = int(app->GetProfileInt(u"", u"SaveAsToOriginal", 1));
        o.nDefaultOpenFilterIdx = app->GetDefaultOpenFilterIdx();
        o.nDefaultSaveFilterIdx = app->GetDefaultSaveFilterIdx();
    }
    RegReadAutosaveSettings(o.bAutoSave, o.nAutoSaveMinutes);
    o.bSetAssociations = 0;
    int reserved = 0;
    RegReadMSOFTSettings(o.bCheckAssocOnRun, reserved);
}

void CSetNumRecentFilesAndDirsDlg::RegSaveVarsToRegistry(OptionsOpenAndSave o)
{
    if (CQVApp* app = App()) {
        app->WriteProfileInt(u"", u"NumRecentFilesAndDirs", int(o.nNumRecentFilesAndDirs));
        app->WriteProfileString(u"", u"DefaultSaveDir", o.strDefaultSaveDir);
        app->WriteProfileString(u"", u"DefaultOpenDir", o.strDefaultOpenDir);
        app->WriteProfileInt(u"", u"RememberLastSave", o.bRememberLastSave);
        app->WriteProfileInt(u"", u"SaveAsToOriginal", o.bSaveAsToOriginal);
        app->WriteProfileInt(u"", u"RememberLastOpen", o.bRememberLastOpen);
        RegSaveAutosaveSettings(o.bAutoSave, o.nAutoSaveMinutes);
        app->SetDefaultOpenFilterIdx(o.nDefaultOpenFilterIdx);
        app->SetDefaultSaveFilterIdx(o.nDefaultSaveFilterIdx);
        app->WriteProfileString(u"", u"LastSaveDir", o.strLastSaveDir);
        app->WriteProfileString(u"", u"LastOpenDir", o.strLastOpenDir);
    }
    RegSaveMSOFTSettings(o.bCheckAssocOnRun, o.bSetAssociations);
}

void CSetNumRecentFilesAndDirsDlg::RegReadAutosaveSettings(int& bAutoSave, int& nMinutes)
{
    bAutoSave = 0;
    nMinutes = 15;
    if (CWinApp* app = AfxGetApp()) {
        bAutoSave = int(app->GetProfileInt(u"AutoSave", u"AutoSave", 0));
        nMinutes = int(app->GetProfileInt(u"AutoSave", u"AutoSaveMinutes", 15));
    }
}

void CSetNumRecentFilesAndDirsDlg::RegSaveAutosaveSettings(int bAutoSave, int nMinutes)
{
    if (CWinApp* app = AfxGetApp()) {
        app->WriteProfileInt(u"AutoSave", u"AutoSaveMinutes", nMinutes);
        app->WriteProfileInt(u"AutoSave", u"AutoSave", bAutoSave);
    }
}

void CSetNumRecentFilesAndDirsDlg::LoadVarsFromRegistry()
{
    OptionsOpenAndSave o;
    RegReadVarsFromRegistry(o);
    OptionsOpenAndSave2Dlg(o);
}

void CSetNumRecentFilesAndDirsDlg::SaveVarsToRegistry() { RegSaveVarsToRegistry(Dlg2OptionsOpenAndSave()); }

void CSetNumRecentFilesAndDirsDlg::OptionsOpenAndSave2Dlg(OptionsOpenAndSave o)
{
    m_nNumRecentFilesAndDirs = int(o.nNumRecentFilesAndDirs);
    m_strDefaultSaveDir = o.strDefaultSaveDir;
    m_strDefaultOpenDir = o.strDefaultOpenDir;
    m_bRememberLastSave = o.bRememberLastSave;
    m_bRememberLastOpen = o.bRememberLastOpen;
    m_bSaveAsToOriginal = o.bSaveAsToOriginal;
    m_nDefaultOpenFilterIdx = o.nDefaultOpenFilterIdx;
    m_nDefaultSaveFilterIdx = o.nDefaultSaveFilterIdx;
    m_bAutoSave = o.bAutoSave;
    m_nAutoSaveMinutes = o.nAutoSaveMinutes;
    m_bCheckAssocOnRun = o.bCheckAssocOnRun;
    m_bSetAssociations = HasAnyMissingAssoc(WhoAmI()) ? 0 : 1;
    m_strOpenFormatName = FormatName(true, m_nDefaultOpenFilterIdx);
    m_strSaveFormatName = FormatName(false, m_nDefaultSaveFilterIdx);
}

OptionsOpenAndSave CSetNumRecentFilesAndDirsDlg::Dlg2OptionsOpenAndSave()
{
    OptionsOpenAndSave o;
    RegReadVarsFromRegistry(o);
    o.nNumRecentFilesAndDirs = UINT(m_nNumRecentFilesAndDirs);
    o.strDefaultSaveDir = m_strDefaultSaveDir;
    o.strDefaultOpenDir = m_strDefaultOpenDir;
    o.bRememberLastSave = m_bRememberLastSave;
    o.bRememberLastOpen = m_bRememberLastOpen;
    o.bSaveAsToOriginal = m_bSaveAsToOriginal;
    o.nDefaultOpenFilterIdx = m_nDefaultOpenFilterIdx;
    o.nDefaultSaveFilterIdx = m_nDefaultSaveFilterIdx;
    o.bAutoSave = m_bAutoSave;
    o.nAutoSaveMinutes = m_nAutoSaveMinutes;
    o.bSetAssociations = m_bSetAssociations;
    o.bCheckAssocOnRun = m_bCheckAssocOnRun;
    return o;
}

INT_PTR CSetNumRecentFilesAndDirsDlg::ExecuteDialog(OptionsOpenAndSave& options)
{
    OptionsOpenAndSave2Dlg(options);
    // A page shows modally inside a sheet of its own.
    CPropertySheet sheet(u"Options");
    sheet.AddPage(this);
    INT_PTR result = sheet.DoModal();
    sheet.RemovePage(this);
    if (result == IDOK)
        options = Dlg2OptionsOpenAndSave();
    return result;
}

INT_PTR CSetNumRecentFilesAndDirsDlg::DoModal()
{
    if (m_bRegistry)
        LoadVarsFromRegistry();
    OptionsOpenAndSave options = Dlg2OptionsOpenAndSave();
    INT_PTR result = ExecuteDialog(options);
    if (result == IDOK && m_bRegistry)
        SaveVarsToRegistry();
    return result;
}

BOOL CSetNumRecentFilesAndDirsDlg::OnInitDialog()
{
    RegReadAutosaveSettings(m_bAutoSave, m_nAutoSaveMinutes);
    EnableItem(this, kMinutes, m_bAutoSave);
    UpdateData(FALSE);
    CXHelpPropertyPage::OnInitDialog();
    if (m_bRegistry)
        LoadVarsFromRegistry();
    UpdateData(FALSE);
    EnableItem(this, kChangeOpen, !m_strOpenFormatName.IsEmpty());
    EnableItem(this, kChangeSave, !m_strSaveFormatName.IsEmpty());
    if (!m_bOwnButtons)
        for (int id : {IDOK, IDCANCEL})
            if (HWND h = ::GetDlgItem(m_hWnd, id))
                ::ShowWindow(h, SW_HIDE);
    if (HWND spin = ::GetDlgItem(m_hWnd, kRecentSpin)) {
        ::SendMessageW(spin, UDM_SETRANGE32, 1, 16);
        ::SendMessageW(spin, UDM_SETPOS32, 0, m_nNumRecentFilesAndDirs);
    }
    if (HWND spin = ::GetDlgItem(m_hWnd, kMinutesSpin)) {
        ::SendMessageW(spin, UDM_SETRANGE32, 1, 200);
        ::SendMessageW(spin, UDM_SETPOS32, 0, m_nAutoSaveMinutes);
    }
    return TRUE;
}

void CSetNumRecentFilesAndDirsDlg::ApplyEnabling()
{
    EnableItem(this, kOpenDir, !m_bRememberLastOpen);
    EnableItem(this, kBrowseOpen, !m_bRememberLastOpen);
    EnableItem(this, kSaveDir, !m_bRememberLastSave);
    EnableItem(this, kBrowseSave, !m_bRememberLastSave);
}

void CSetNumRecentFilesAndDirsDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, kRecent, m_nNumRecentFilesAndDirs);
    DDV_MinMaxInt(pDX, m_nNumRecentFilesAndDirs, 1, 16);
    DDX_Check(pDX, kRememberOpen, m_bRememberLastOpen);
    DDX_Check(pDX, kRememberSave, m_bRememberLastSave);
    DDX_Check(pDX, kSaveAsToOriginal, m_bSaveAsToOriginal);
    DDX_Check(pDX, kAutoSave, m_bAutoSave);
    DDX_Check(pDX, kAssociate, m_bSetAssociations);
    DDX_Check(pDX, kCheckAssoc, m_bCheckAssocOnRun);
    DDX_Text(pDX, kOpenDir, m_strDefaultOpenDir);
    DDX_Text(pDX, kSaveDir, m_strDefaultSaveDir);
    DDX_Text(pDX, kMinutes, m_nAutoSaveMinutes);
    DDV_MinMaxInt(pDX, m_nAutoSaveMinutes, 1, 200);
    DDX_Text(pDX, kOpenFormat, m_strOpenFormatName);
    DDX_Text(pDX, kSaveFormat, m_strSaveFormatName);
    ApplyEnabling();
}

void CSetNumRecentFilesAndDirsDlg::Browse(CString& folder)
{
    CString chosen = folder;
    if (QVBrowseFolder(chosen, m_hWnd)) {
        folder = chosen;
        UpdateData(FALSE);
    }
}

void CSetNumRecentFilesAndDirsDlg::ChangeFormat(bool open)
{
    if (!UpdateData(TRUE))
        return;
    CQVApp* app = App();
    if (!app)
        return;
    CQVDocFmtArr list;
    if (open)
        app->FillDocFmtArrOpen(list);
    else
        app->FillDocFmtArrSave(list, 0);
    CChooseFormatDlg dlg(&list, TRUE, open ? u"DefOpen" : u"DefSave", nullptr);
    if (dlg.DoModal() == IDOK) {
        int index = -1;
        CString ext, name;
        int flags = 0, asBody = 0;
        if (dlg.GetResult(&index, &ext, &name, &flags, &asBody, FALSE)) {
            (open ? m_nDefaultOpenFilterIdx : m_nDefaultSaveFilterIdx) = index;
            (open ? m_strOpenFormatName : m_strSaveFormatName) = name;
        }
    }
    UpdateData(FALSE);
}

BOOL CSetNumRecentFilesAndDirsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case kRememberOpen:
        case kRememberSave:
        case kAssociate:
        case kCheckAssoc:
            UpdateData(TRUE);
            return TRUE;
        case kAutoSave:
            UpdateData(TRUE);
            EnableItem(this, kMinutes, m_bAutoSave);
            return TRUE;
        case kBrowseOpen:
            Browse(m_strDefaultOpenDir);
            return TRUE;
        case kBrowseSave:
            Browse(m_strDefaultSaveDir);
            return TRUE;
        case kChangeOpen:
            ChangeFormat(true);
            return TRUE;
        case kChangeSave:
            ChangeFormat(false);
            return TRUE;
        default:
            break;
        }
    }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}

void CSetNumRecentFilesAndDirsDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_bRegistry)
        SaveVarsToRegistry();
    if (m_bSetAssociations) {
        CXAppUI ui;
        const int code = ui.GetOSCode();
        if (code == CXAppUI::kVista || code == CXAppUI::kWin7 || code == CXAppUI::kWin8)
            SetAllMSFTAssociationsVista();
        else
            SetAllMSFTAssociationsXP();
    }
    CXHelpPropertyPage::OnOK();
}
