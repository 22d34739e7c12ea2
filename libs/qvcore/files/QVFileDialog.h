// The framework's classic open and save dialog (the common dialog route): it starts in the
// remembered or default folder of the open-and-save options, remembers the folder of the chosen
// file, jumps to the templates folder while the template file type is selected and puts the
// process's current folder back when cancelled. CQVFileDialogEx is the dialog for Windows 2000
// and later, BXFileDialog the places-bar dialog for older systems; CXAppUI::CreateFileDialog
// picks one.
#pragma once

#include "libs/qvcore/files/OpenSaveOptions.h"
#include "libs/qvcore/files/PlacesBar.h"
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

// The places-bar dialog for systems before Windows 2000: its child template 23133 covers the
// dialog and re-lays out the common controls; a column of five place buttons (History, My
// Documents, Desktop, Favourites, Web Folders) goes to their special folders, the button of the
// folder shown being the selected one; an image push button opens or saves; an optional preview
// shows the picture of the selected file.
class BXFileDialog : public CQVFileDialog {
    DECLARE_DYNAMIC(BXFileDialog)
public:
    BXFileDialog(int bOpen, int bPreview, int bSizing, LPCWSTR defExt, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
                 CWnd* parent);
    ~BXFileDialog() override;
    int GetFileNameCtrlId() override { return 1152; }
    // The place button now selected (55153 to 55157), 0 for none.
    int GetSelectedPlace() const;
    BXSelBtn* GetPlaceButton(int id);

    // Where a picture of that size (logical units) is drawn in the area: at its own size when
    // it fits, else scaled by the smaller ratio; centred either way.
    static CRect PreviewPlacement(const CRect& area, CSize picture);

    BXCoolBtn m_btnOpenSave;
    BXSelBtn m_btnPlaces[5];
    CImageList m_imlPlaces;
    BXFileEdit m_editFileName;
    int m_nPlacesWidth = 0;
    int m_nPlaceHeight = 0;
    CString m_strPreviewPath;
    CButton m_chkPreview;
    CRect m_rcPreview;
    int m_nPreviewWidth = 0;
    int m_bPreviewChecked = 0;
    int m_bPreviewShown;
    int m_bFirstLayout = 1;

protected:
    BOOL OnInitDialog() override;
    void OnInitDone() override;
    void OnFileNameChange() override;
    void OnFolderChange() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnFileNameOK() override;
    virtual void OnOkButton();
    virtual void OnTypeChangeHook();

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg LRESULT OnHelpMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void FirstLayout();
    void ResizeLayout();
    void GoToPlace(int id);
    void SelectPlace(int id);
    void AttachFileNameBox();
    void DrawPreview(CDC& dc);
    bool m_bInitialised = false; // the first layout waits for OnInitDialog
    bool m_bEnding = false;
};
