// The common open and save dialog: OPENFILENAME with its hook and child template, MFC's
// CCommonDialog and CFileDialog.
//
// The dialog is an Explorer-style frame (internal/FileDialogFrame.h: look-in box 1137, "Up one
// level", the folder's list 1120, file-name box 1148, file-type box 1136, OK 1, Cancel 2, and
// "Open as read-only" chx1 unless OFN_HIDEREADONLY) holding a child dialog: the CFileDialog
// itself, made from m_ofn.lpTemplateName when OFN_ENABLETEMPLATE is set, else empty and of no
// size. The child gets WM_INITDIALOG and the CDN_* notifications; an OFNHOOKPROC in lpfnHook
// sees them first. The frame answers the CDM_* messages and navigates when OK is pressed on a
// folder name, so changing folders also changes the process's current folder, as on Windows.
// A name without an extension gets lpstrDefExt; OFN_NOTESTFILECREATE leaves out the check that
// a save's folder can be written.
//
// Shown on a display, the dialog is the user's to answer. Headless, the test script answers it
// by its title ("Open" or "Save As" unless lpstrTitle says otherwise): its values act in order:
// 1137 goes to a folder, 1136 selects a file type (the 1-based index as text), 1148 or 1152
// types a file name (relative to the shown folder, or absolute); then its button is pressed
// (IDOK or IDCANCEL; another id is sent to the child). A dialog still open afterwards takes the
// next entry of the same title, else it is cancelled with one logged line.
#pragma once

#include "platform/mfcui/Dialog.h"
#include "platform/user/UserTypes.h"

#include <string>

typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagOFNW {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCWSTR lpstrFilter; // pairs of NUL-terminated name and pattern, ending with an empty one
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex; // 1-based
    LPWSTR lpstrFile;
    DWORD nMaxFile;
    LPWSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCWSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
} OPENFILENAMEW, *LPOPENFILENAMEW;
typedef OPENFILENAMEW OPENFILENAME;

typedef struct _OFNOTIFYW {
    NMHDR hdr;
    LPOPENFILENAMEW lpOFN;
    LPWSTR pszFile;
} OFNOTIFYW, *LPOFNOTIFYW;
typedef OFNOTIFYW OFNOTIFY;

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_SHAREAWARE 0x00004000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_NOTESTFILECREATE 0x00010000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_LONGNAMES 0x00200000
#define OFN_ENABLESIZING 0x00800000

#define CDN_FIRST (0U - 601U)
#define CDN_INITDONE (CDN_FIRST - 0x0000)
#define CDN_SELCHANGE (CDN_FIRST - 0x0001)
#define CDN_FOLDERCHANGE (CDN_FIRST - 0x0002)
#define CDN_SHAREVIOLATION (CDN_FIRST - 0x0003)
#define CDN_HELP (CDN_FIRST - 0x0004)
#define CDN_FILEOK (CDN_FIRST - 0x0005)
#define CDN_TYPECHANGE (CDN_FIRST - 0x0006)

#define CDM_FIRST (WM_USER + 100)
#define CDM_GETSPEC (CDM_FIRST + 0x0000)
#define CDM_GETFILEPATH (CDM_FIRST + 0x0001)
#define CDM_GETFOLDERPATH (CDM_FIRST + 0x0002)
#define CDM_SETCONTROLTEXT (CDM_FIRST + 0x0004)
#define CDM_HIDECONTROL (CDM_FIRST + 0x0005)
#define CDM_SETDEFEXT (CDM_FIRST + 0x0006)

// Controls of the frame.
#define chx1 0x0410
#define stc1 0x0440
#define stc2 0x0441
#define stc3 0x0442
#define stc4 0x0443
#define lst1 0x0460
#define lst2 0x0461
#define cmb1 0x0470
#define cmb2 0x0471
#define cmb13 0x047c
#define edt1 0x0480

// Common-dialog error codes (CommDlgExtendedError).
#define CDERR_DIALOGFAILURE 0xFFFF
#define FNERR_BUFFERTOOSMALL 0x3003

// FALSE when cancelled or failed; CommDlgExtendedError says which (0: cancelled). A buffer too
// small for the chosen path gets the needed length in its first WCHAR.
BOOL GetOpenFileNameW(LPOPENFILENAMEW lpofn);
BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn);
DWORD CommDlgExtendedError();
#define GetOpenFileName GetOpenFileNameW
#define GetSaveFileName GetSaveFileNameW

class CCommonDialog : public CDialog {
    DECLARE_DYNAMIC(CCommonDialog)
public:
    explicit CCommonDialog(CWnd* pParentWnd);
    ~CCommonDialog() override;

protected:
    // A common dialog ends through its frame: these only exchange the data.
    void OnOK() override;
    void OnCancel() override;
};

class CFileDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    // lpszFilter is "name|pattern|...||"; dwSize and bVistaStyle are accepted and ignored (the
    // headless dialog always has the Explorer form with a child dialog).
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);
    ~CFileDialog() override;

    // IDOK with m_ofn filled, IDCANCEL, or 0 when the dialog could not be made.
    INT_PTR DoModal() override;

    // While the dialog is open they ask the frame; afterwards they read m_ofn.
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    // The folder shown; empty when the dialog is not open.
    CString GetFolderPath() const;
    BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }
    void SetControlText(int nID, LPCTSTR lpsz);
    void HideControl(int nID);
    void SetDefExt(LPCTSTR lpsz);
    OPENFILENAME& GetOFN() { return m_ofn; }

    OPENFILENAME m_ofn;
    BOOL m_bOpenFileDialog;

protected:
    // Nonzero keeps the dialog open (the name is refused).
    virtual BOOL OnFileNameOK();
    virtual void OnInitDone();
    virtual void OnFileNameChange();
    virtual void OnFolderChange();
    virtual void OnTypeChange();

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    WCHAR m_szFileName[MAX_PATH];
    WCHAR m_szFileTitle[64];

private:
    std::u16string m_filterBuffer; // the filter with NULs in place of '|'
};

class CDocTemplate;

namespace qvmfc {
// The file name the framework asks for when it opens or saves a document, in the file dialog
// (the application's document kinds, or pTemplate's, then all files); FALSE when cancelled.
BOOL PromptFileNameWithDialog(CString& fileName, BOOL bOpenFileDialog, CDocTemplate* pTemplate);
} // namespace qvmfc
