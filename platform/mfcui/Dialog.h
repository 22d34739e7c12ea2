// CDialog: a dialog box built from a DLGTEMPLATEEX resource, its controls as child windows,
// and dialog data exchange (DDX/DDV) between controls and member variables.
//
// The template's layout is in dialog units of its font (DS_SETFONT; else the GUI font the
// controls take): the dialog's client area gets the template's size, its frame goes around
// it, and every control gets the font. The dialog manager serves the dialog
// (platform/mfcui/internal/DialogManager.h): the first tab stop takes the focus when
// WM_INITDIALOG answers TRUE, the focus comes back after activation, DM_GETDEFID/DM_SETDEFID
// keep the default button, and the dialog keys work in modal and modeless dialogs alike.
//
// Headless, a modal dialog is answered from the test script when its loop starts: the entry
// named as the template ("#<id>" for a numeric one) or matching its caption fills controls (also
// those of child dialogs it holds as pages) and presses a button. Without an entry the default button is pressed and one line is logged.
// When the dialog is still open with nothing left to do (say a value was rejected), a further
// script entry answers it, else it is cancelled. Shown on a display, a modal dialog is the
// user's: placed over its owner, it waits for input and the script is not asked.
#pragma once

#include "platform/mfcui/Wnd.h"

#include <memory>
#include <vector>

class CDialog;
namespace qvmfc {
struct DialogManagerState;
}

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate; // TRUE: controls to members
    CWnd* m_pDlgWnd;

    // The control's window; a missing control is a programming fault (CInvalidArgException).
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Ends the exchange: UpdateData returns FALSE.
    [[noreturn]] void Fail();

    int m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;
};

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Runs the dialog until EndDialog; its result, or -1 when the template is missing or
    // damaged or the window cannot be made.
    virtual INT_PTR DoModal();
    // Modeless: makes and shows the dialog; DestroyWindow ends it.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // Controls without an object of their own get one owned by the dialog.
    CWnd* GetDlgItem(int nID) const;
    void SetDlgItemText(int nID, LPCTSTR lpszString);
    int GetDlgItemText(int nID, CString& rString) const;
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    // Dialog units to pixels with the base units of the dialog's font; nothing before the
    // dialog has its window.
    void MapDialogRect(LPRECT lpRect) const;

    // The module the template is loaded from (null: the main program).
    HINSTANCE m_hResourceModule = nullptr;
    LPCTSTR m_lpszTemplateName;
    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The dialog procedure's part: the dialog manager's messages.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL DestroyWindow() override;
    // The dialog keys of a dialog that is no control of another (IsDialogMessage).
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);

    // The lParam of WM_INITDIALOG when made from a template (a common dialog's hook child gets
    // its OPENFILENAME there).
    LPARAM m_lInitParam = 0;

private:
    using CWnd::Create; // a dialog is made from its template only
    BOOL CreateFromTemplate(HWND hWndParent);
    // Lets go of the wrapper GetDlgItem made for hWnd, if any.
    void ReleaseItem(HWND hWnd);
    friend void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
    // Applies the next script entry; FALSE when none matches.
    BOOL AnswerFromScript(bool first);
    void ReleaseItems();

    // Lets go of the dialog's font and its place with the dialog manager.
    void ReleaseDialogFont();

    CString m_strTemplateName; // keeps a string name alive
    CString m_strCaption;
    std::unique_ptr<qvmfc::DialogManagerState> m_dialogState;
    HFONT m_hDialogFont = nullptr; // the template's font, the dialog's to delete
    SIZE m_baseUnits{6, 13};
    int m_nModalResult = -1;
    BOOL m_bModalEnded = FALSE;
    mutable std::vector<std::unique_ptr<CWnd>> m_items;
};

// ---- dialog data exchange ----
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// Saving reads a decimal integer (optional sign, spaces around); anything else is reported
// and fails the exchange.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// nIDC is the first radio button of its group; value is the index of the checked one, -1 none.
void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
// Attaches rControl to the control (subclassing it) the first time; nothing when it already has
// a window. A control attached to another object is a programming fault
// (CNotSupportedException).
void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// A trackbar's position; loading clamps it into the trackbar's range.
void AFXAPI DDX_Slider(CDataExchange* pDX, int nIDC, int& value);
// Checks only while saving; an out-of-range value is reported and fails the exchange.
void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
