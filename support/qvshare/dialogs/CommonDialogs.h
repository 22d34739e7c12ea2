// The shared library's small dialogs: about box, file associations, zoom, character map, find
// and replace, progress of a worker, folder and picture choosers, and the print dialog. Their
// templates are in the shared library's resource script (ids below).
#pragma once

#include "platform/mfc/Array.h"
#include "platform/mfcui/Print.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <atomic>

#define XS_IDD_ABOUT 32290
#define XS_IDC_ABOUT_NAME 32291
#define XS_IDC_ABOUT_VERSION 32292
#define XS_IDD_FILEASSOC 32280
#define XS_IDC_FILEASSOC_CHECK 32281
#define XS_IDD_ZOOM 32260
#define XS_IDC_ZOOM_OPTION0 32261 // five radio buttons: 32261 to 32265
#define XS_IDC_ZOOM_PERCENT 32266
#define XS_IDD_CHARMAP 32270
#define XS_IDC_CHARMAP_FONT 32271
#define XS_IDC_CHARMAP_CHARS 32272
#define XS_IDC_CHARMAP_INSERT 32273
#define XS_IDC_CHARMAP_GRID 32274
#define XS_IDD_FIND 1206
#define XS_IDD_REPLACE 1207
#define XS_IDC_FIND_TEXT 55179
#define XS_IDC_FIND_LOOKIN 55180
#define XS_IDC_FIND_OPTION1 55181
#define XS_IDC_FIND_OPTION2 55182
#define XS_IDC_FIND_DIRECTION 55183
#define XS_IDC_REPLACE_TEXT 55184
#define XS_IDC_FIND_NEXT 55185
#define XS_IDC_REPLACE_NEXT 55186
#define XS_IDC_REPLACE_ALL 55187
#define XS_IDD_PROGRESS 32300
#define XS_IDC_PROGRESS_BAR 32301
#define XS_IDD_BROWSEFOLDER 32310
#define XS_IDC_BROWSEFOLDER_PATH 32311
#define XS_IDD_IMAGENAME 32320
#define XS_IDC_IMAGENAME_PATH 32321
#define XS_IDS_NOT_A_FOLDER 32312
#define XS_IDS_NO_SUCH_PICTURE 32322

// The worker's progress message to CXProgressDLG: wParam the progress in thousandths;
// 1000 or more ends the dialog with IDOK.
#define WM_XPROGRESS 0x1401

class CXAboutDialog : public CXHelpDialog {
    DECLARE_DYNAMIC(CXAboutDialog)
public:
    // The program's name is the first line of string nIDResource.
    CXAboutDialog(CWnd* pParentWnd, UINT nIDResource);
    BOOL OnInitDialog() override;

private:
    UINT m_nIDResource;
};

class CXFileAssocDlg : public CXHelpDialog {
    DECLARE_DYNAMIC(CXFileAssocDlg)
public:
    explicit CXFileAssocDlg(CWnd* pParentWnd = nullptr);
    // Whether to check the associations again at start (the dialog's check box).
    BOOL m_bCheckAtStart = TRUE;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CXZoomDialog : public CXHelpDialog {
    DECLARE_DYNAMIC(CXZoomDialog)
public:
    explicit CXZoomDialog(CWnd* pParentWnd = nullptr);
    // The percentages of the five options (page width, whole page, two pages, printed page,
    // custom), the chosen option, options shown unavailable (bit n: option n) and the percent.
    int m_nValues[5] = {0, 0, 0, 0, 100};
    BYTE m_nZoomMode = 4;
    BYTE m_nDisabled = 0;
    int m_nZoomPercent = 100;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    // The percent must lie between 10 and 500.
    void DoDataExchange(CDataExchange* pDX) override;
};

class CXCharMapDialog : public CXHelpDialog {
    DECLARE_DYNAMIC(CXCharMapDialog)
public:
    explicit CXCharMapDialog(CWnd* pParentWnd = nullptr);
    // The face the characters are chosen in (shared by every character map).
    static CString m_strFont;
    // The chosen characters; the first is the character chosen.
    CString m_strResult;
    CString GetResultText() const { return m_strResult; }
    // The font chosen in, as a LOGFONTW of the face.
    LOGFONTW GetLogFont() const;
    // Called when the user inserts (Insert button); without one Insert ends the dialog with OK.
    typedef void (*InsertCallback)(CXCharMapDialog* pDlg, void* pContext);
    void SetInsertCallback(InsertCallback pfn, void* pContext)
    {
        m_pfnInsert = pfn;
        m_pInsertContext = pContext;
    }
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The characters the grid shows, in its order (row by row, 16 a row): the printable ones of
    // the first 256 code points.
    static CString GridCharacters();

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    InsertCallback m_pfnInsert = nullptr;
    void* m_pInsertContext = nullptr;
};

// Find (template 1206) and replace (1207): the search settings are members the caller fills
// before and reads after; the buttons call the caller's callbacks with the dialog, whose
// context is the caller's.
class CXFindDialog : public CXHelpDialog {
    DECLARE_DYNAMIC(CXFindDialog)
public:
    typedef LRESULT (*Callback)(CXFindDialog* pDlg);
    explicit CXFindDialog(CWnd* pParentWnd = nullptr, UINT nIDTemplate = XS_IDD_FIND);

    CString m_strFind;
    CStringArray m_findHistory;
    CStringArray m_lookIn;
    int m_nLookIn = 0;
    BYTE m_bOption1 = 0; // match case
    BYTE m_bOption2 = 0; // whole cells or words
    int m_nDirection = 0;
    BOOL m_bWholeSheet = FALSE;
    // Find next; a second step the callers leave empty; the history drop-down; one for the
    // caller's own use (the replace dialog: the active sheet).
    Callback m_pfnFindNext = nullptr;
    Callback m_pfnSecond = nullptr;
    Callback m_pfnDropDown = nullptr;
    Callback m_pfnFourth = nullptr;
    void* m_pContext = nullptr;

    // Fills the combo box with the find history (the drop-down callback's usual step).
    LRESULT DoDropdownListComboBox(UINT nID);
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    int m_nFindNextCount = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CXReplaceDialog : public CXFindDialog {
    DECLARE_DYNAMIC(CXReplaceDialog)
public:
    explicit CXReplaceDialog(CWnd* pParentWnd = nullptr);
    CString m_strReplace;
    CStringArray m_replaceHistory;
    Callback m_pfnReplaceNext = nullptr;
    Callback m_pfnReplaceAll = nullptr;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// A modal progress display for a worker thread: the worker posts WM_XPROGRESS; Cancel sets
// the cancel flag the worker reads.
class CXProgressDLG : public CXHelpDialog {
    DECLARE_DYNAMIC(CXProgressDLG)
public:
    explicit CXProgressDLG(CWnd* pParentWnd = nullptr, UINT nIDCaption = 0);
    // Runs until the worker reports 1000 (IDOK) or the user cancels (IDCANCEL); the headless
    // script may cancel it (an entry named "#32300" with IDCANCEL).
    INT_PTR DoModal() override;
    BOOL IsCancelled() const { return m_bCancelled.load(); }
    int GetPosition() const { return m_nPosition; }
    BOOL OnInitDialog() override;
    void OnCancel() override;
    afx_msg LRESULT OnProgress(WPARAM wParam, LPARAM lParam);

protected:
    DECLARE_MESSAGE_MAP()

private:
    UINT m_nIDCaption;
    std::atomic<bool> m_bCancelled{false};
    int m_nPosition = 0;
    int m_nResult = 0;
};

class CXPrintDialog : public CPrintDialog {
    DECLARE_DYNAMIC(CXPrintDialog)
public:
    CXPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd = nullptr);
};

// A folder picker starting at folder; nonzero when the user chose one (folder replaced).
int QVBrowseFolder(CString& folder, HWND hWndOwner);
// A picture-file picker; the path comes back non-empty when the user chose an existing file.
// The third and fourth arguments (a mode text, a filter) are accepted and change nothing.
BOOL OrvantaGetImageName(CString& path, CWnd* pParentWnd, LPCTSTR lpszMode = nullptr, LPCTSTR lpszFilter = nullptr);
