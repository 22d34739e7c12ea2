// The open-and-save options: one record that travels between the registry (the program's
// profile), the options page and the file dialogs; the page that edits it; and the Office
// file associations, kept as static members of the same page class.
#pragma once

#include "platform/mfc/CString.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

struct OptionsOpenAndSave {
    UINT nNumRecentFilesAndDirs = 10;
    CString strDefaultSaveDir;
    CString strDefaultOpenDir;
    CString strLastSaveDir;
    CString strLastOpenDir;
    int bRememberLastSave = 1;
    int bRememberLastOpen = 1;
    int bSaveAsToOriginal = 1;
    int nDefaultOpenFilterIdx = 0;
    int nDefaultSaveFilterIdx = 0;
    int bAutoSave = 0;
    int nAutoSaveMinutes = 15;
    int bSetAssociations = 0; // the page's "associate now" box; never stored
    int bCheckAssocOnRun = 0;
};

class CSetNumRecentFilesAndDirsDlg : public CXHelpPropertyPage {
    DECLARE_DYNCREATE(CSetNumRecentFilesAndDirsDlg)
public:
    // With bRegistry the stored values are loaded at once (and again when the page starts).
    explicit CSetNumRecentFilesAndDirsDlg(int bRegistry = 1);
    ~CSetNumRecentFilesAndDirsDlg() override;

    // ---- the record in the program's profile ----
    // Members 1 to 12 and 14 from the profile (defaults where absent: 10, the documents folder
    // or ".\", 1, 1, 1, 0, 0, 0, 15); member 13 is 0.
    static void RegReadVarsFromRegistry(OptionsOpenAndSave& options);
    static void RegSaveVarsToRegistry(OptionsOpenAndSave options);
    // "AutoSave" (0) and "AutoSaveMinutes" (15) of section "AutoSave"; 0 and 15 without an
    // application.
    static void RegReadAutosaveSettings(int& bAutoSave, int& nMinutes);
    static void RegSaveAutosaveSettings(int bAutoSave, int nMinutes);
    // The documents folder (not created) with a trailing backslash; ".\" when there is none.
    static CString DocumentsFolder();

    // ---- Office file associations ----
    static int IsAssocXP(LPCWSTR extension, CString& executable);
    static int HasAnyMissingAssoc(unsigned identity);
    static int SetAllMSFTAssociationsXP();
    static int SetAllMSFTAssociationsVista();
    // The check-at-start flag; with nothing stored anywhere, 0 now and 1 stored for next time.
    static void RegReadMSOFTSettings(int& bCheck, int& reserved);
    static void RegSaveMSOFTSettings(int bCheck, int ignored);

    void LoadVarsFromRegistry();
    void SaveVarsToRegistry();
    void OptionsOpenAndSave2Dlg(OptionsOpenAndSave options);
    // The stored record with the page's values over members 1 to 3 and 6 to 14.
    OptionsOpenAndSave Dlg2OptionsOpenAndSave();
    virtual INT_PTR ExecuteDialog(OptionsOpenAndSave& options);
    INT_PTR DoModal() override;

    // The page's values (member numbers of the record).
    int m_nNumRecentFilesAndDirs = 10;
    CString m_strDefaultSaveDir;
    CString m_strDefaultOpenDir;
    int m_bRememberLastSave = 0;
    int m_bRememberLastOpen = 0;
    int m_bSaveAsToOriginal = 0;
    int m_nDefaultOpenFilterIdx = 0;
    int m_nDefaultSaveFilterIdx = 0;
    int m_bAutoSave = 0;
    int m_nAutoSaveMinutes = 15;
    int m_bSetAssociations = 0;
    int m_bCheckAssocOnRun = 0;
    CString m_strOpenFormatName;
    CString m_strSaveFormatName;
    int m_bRegistry;
    int m_bOwnButtons = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    void ApplyEnabling();
    void ChangeFormat(bool open);
    void Browse(CString& folder);
};
