// The framework's classic open and save dialog (the common dialog route): it starts in the
// remembered or default folder of the open-and-save options, remembers the folder of the chosen
// file, jumps to the templates folder while the template file type is selected and puts the
// process's current folder back when cancelled. CQVFileDialogEx is the dialog for Windows 2000
// and later, BXFileDialog the places-bar dialog for older systems; CXAppUI::CreateFileDialog
// picks one.
#pragma once

#include "libs/qvcore/files/OpenSaveOptions.h"
#include "platform/mfcui/FileDialog.h"

class CQVFileDialog : public CFileDialog {
    DECLARE_DYNAMIC(CQVFileDialog)
public:
    CQVFileDialog(int bOpen, LPCWSTR defExt, LPCWSTR initialFile, DWORD flags, LPCWSTR filter, CWnd* parent);
    ~CQVFileDialog() override;

    // The dialog-control id of the frame's file-name box.
    virtual int GetFileNameCtrlId() = 0;

    void SetAdditionalPropsBtn(int bAdd) { m_bAdditionalPropsBtn = bAdd; }
    // Shows the folder (a trailing backslash is added): 0 when it does not exist.
    int SetDlgFolder(CString folder);
    int& GetTemplateFilterIndex() { return m_nTemplateFilterIndex; }
    CString& GetTemplatePath() { return m_strTemplatePath; }
    void SetFileDialogType(int bOpen) { m_bOpenFileDialog = bOpen ? TRUE : FALSE; }

    int m_bAdditionalPropsBtn = 0;
    int m_nTemplateFilterIndex = -1;
    CString m_strTemplatePath;
    CString m_strReturnFolder;
    CString m_strFilter;
    OptionsOpenAndSave m_options;
    WCHAR m_szSavedCurDir[MAX_PATH] = {};

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnFileNameOK() override;
    void OnInitDone() override;
    void OnTypeChange() override;

private:
    bool IsTemplateType() const { return m_nTemplateFilterIndex != -1 && int(m_ofn.nFilterIndex) == m_nTemplateFilterIndex; }
    CString m_strInitialDir; // keeps the initial folder named in m_ofn alive
};

class CQVFileDialogEx : public CQVFileDialog {
    DECLARE_DYNAMIC(CQVFileDialogEx)
public:
    using CQVFileDialog::CQVFileDialog;
    ~CQVFileDialogEx() override;
    int GetFileNameCtrlId() override { return 1148; }

protected:
    // Looks for the dialog's toolbar for the Properties button; without one nothing is added.
    void OnInitDone() override;
};

// The places-bar dialog: its child template 23133 with five place buttons (History, My
// Documents, Desktop, Favourites, Web Folders) that go to their special folders; the button of
// the folder shown is the selected one.
class BXFileDialog : public CQVFileDialog {
    DECLARE_DYNAMIC(BXFileDialog)
public:
    BXFileDialog(int bOpen, int bPreview, int bSizing, LPCWSTR defExt, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
                 CWnd* parent);
    ~BXFileDialog() override;
    int GetFileNameCtrlId() override { return 1152; }
    // The place button now selected (55153 to 55157), 0 for none.
    int GetSelectedPlace() const { return m_nSelectedPlace; }

    int m_bPreviewShown;
    int m_bPreviewChecked = 0;

protected:
    BOOL OnInitDialog() override;
    void OnInitDone() override;
    void OnFolderChange() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void GoToPlace(int id);
    int m_nSelectedPlace = 0;
};
