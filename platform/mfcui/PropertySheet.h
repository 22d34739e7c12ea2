// CPropertySheet and CPropertyPage: a tabbed dialog whose pages are child dialogs made from
// their templates when first shown, or a wizard stepping through them.
//
// The sheet talks to its pages as Windows does, with PSN_* notifications (WM_NOTIFY) that the
// page turns into its virtual operations; pages talk to the sheet with PSM_* messages. A
// modal sheet is answered headlessly by the test script entry named as its caption: its values
// fill controls of the pages by id (the active page first, then the others, making pages not
// yet shown) and its button (IDOK, IDCANCEL, ID_APPLY_NOW, ID_WIZBACK, ID_WIZNEXT,
// ID_WIZFINISH, IDHELP, or a button of a page) is pressed. Without an entry the default button is pressed (OK; Next
// or Finish in a wizard); while the sheet stays open a further entry answers it, else it is
// cancelled.
#pragma once

#include "platform/mfcui/Dialog.h"

#include <memory>
#include <vector>

// Page flags (PROPSHEETPAGE::dwFlags).
#define PSP_DEFAULT 0x00000000
#define PSP_DLGINDIRECT 0x00000001
#define PSP_USEHICON 0x00000002
#define PSP_USEICONID 0x00000004
#define PSP_USETITLE 0x00000008
#define PSP_RTLREADING 0x00000010
#define PSP_HASHELP 0x00000020
#define PSP_USEREFPARENT 0x00000040
#define PSP_USECALLBACK 0x00000080
#define PSP_PREMATURE 0x00000400
#define PSP_HIDEHEADER 0x00000800
#define PSP_USEHEADERTITLE 0x00001000
#define PSP_USEHEADERSUBTITLE 0x00002000

// Sheet flags (PROPSHEETHEADER::dwFlags).
#define PSH_DEFAULT 0x00000000
#define PSH_PROPTITLE 0x00000001
#define PSH_USEHICON 0x00000002
#define PSH_USEICONID 0x00000004
#define PSH_PROPSHEETPAGE 0x00000008
#define PSH_WIZARDHASFINISH 0x00000010
#define PSH_WIZARD 0x00000020
#define PSH_USEPSTARTPAGE 0x00000040
#define PSH_NOAPPLYNOW 0x00000080
#define PSH_USECALLBACK 0x00000100
#define PSH_HASHELP 0x00000200
#define PSH_MODELESS 0x00000400
#define PSH_RTLREADING 0x00000800
#define PSH_WIZARDCONTEXTHELP 0x00001000

// Notifications to pages; lParam of PSN_APPLY is TRUE when the sheet closes (OK).
#define PSN_FIRST (0U - 200U)
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_WIZBACK (PSN_FIRST - 6)
#define PSN_WIZNEXT (PSN_FIRST - 7)
#define PSN_WIZFINISH (PSN_FIRST - 8)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)

#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2
#define PSNRET_MESSAGEHANDLED 3

// Messages to the sheet.
#define PSM_SETCURSEL (WM_USER + 101)
#define PSM_REMOVEPAGE (WM_USER + 102)
#define PSM_ADDPAGE (WM_USER + 103)
#define PSM_CHANGED (WM_USER + 104)
#define PSM_CANCELTOCLOSE (WM_USER + 107)
#define PSM_QUERYSIBLINGS (WM_USER + 108)
#define PSM_UNCHANGED (WM_USER + 109)
#define PSM_APPLY (WM_USER + 110)
#define PSM_SETWIZBUTTONS (WM_USER + 112)
#define PSM_PRESSBUTTON (WM_USER + 113)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)
#define PSM_SETTITLEW (WM_USER + 120)
#define PSM_SETFINISHTEXTW (WM_USER + 121)
#define PSM_SETTITLE PSM_SETTITLEW
#define PSM_SETFINISHTEXT PSM_SETFINISHTEXTW

// PSM_SETWIZBUTTONS flags and PSM_PRESSBUTTON buttons.
#define PSWIZB_BACK 0x00000001
#define PSWIZB_NEXT 0x00000002
#define PSWIZB_FINISH 0x00000004
#define PSWIZB_DISABLEDFINISH 0x00000008
#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6

// Ids of the sheet's buttons.
#define ID_APPLY_NOW 0x3021
#define ID_WIZBACK 0x3023
#define ID_WIZNEXT 0x3024
#define ID_WIZFINISH 0x3025

typedef struct _PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam;
} PSHNOTIFY, *LPPSHNOTIFY;

// The fields of the page header that pages and sheets use here.
typedef struct _PROPSHEETPAGEW {
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance;
    LPCWSTR pszTemplate;
    HICON hIcon;
    LPCWSTR pszTitle;
    LPARAM lParam;
    LPCWSTR pszHeaderTitle;
    LPCWSTR pszHeaderSubTitle;
} PROPSHEETPAGEW, *LPPROPSHEETPAGEW;
typedef PROPSHEETPAGEW PROPSHEETPAGE;

typedef struct _PROPSHEETHEADERW {
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    HINSTANCE hInstance;
    HICON hIcon;
    LPCWSTR pszCaption;
    UINT nPages;
    UINT nStartPage;
} PROPSHEETHEADERW, *LPPROPSHEETHEADERW;
typedef PROPSHEETHEADERW PROPSHEETHEADER;

class CPropertySheet;
namespace qvmfc {
struct DialogManagerState;
}

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    CPropertyPage();
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0, DWORD dwSize = sizeof(PROPSHEETPAGEW));
    explicit CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption = 0, DWORD dwSize = sizeof(PROPSHEETPAGEW));
    ~CPropertyPage() override;
    void Construct(UINT nIDTemplate, UINT nIDCaption = 0);
    void Construct(LPCTSTR lpszTemplateName, UINT nIDCaption = 0);

    PROPSHEETPAGEW m_psp;
    PROPSHEETPAGEW& GetPSP() { return m_psp; }

    // Tells the sheet the page has unapplied changes (Apply becomes enabled) or has none.
    // Nothing happens before the page's window exists.
    void SetModified(BOOL bChanged = TRUE);
    void CancelToClose();
    // Sends PSM_QUERYSIBLINGS through the sheet: the first nonzero answer of a page.
    LRESULT QuerySiblings(WPARAM wParam, LPARAM lParam);

    // The first activation keeps the controls OnInitDialog filled; later ones refill them.
    // FALSE keeps the page from being shown.
    virtual BOOL OnSetActive();
    // Saves and checks the controls (UpdateData); FALSE keeps the page active.
    virtual BOOL OnKillActive();
    // PSN_APPLY: calls OnOK. FALSE keeps the sheet open on this page.
    virtual BOOL OnApply();
    // PSN_RESET: calls OnCancel.
    virtual void OnReset();
    void OnOK() override;     // the page's data is accepted; the default does nothing
    void OnCancel() override; // the page's changes are dropped; the default does nothing
    // FALSE keeps the sheet open when Cancel is pressed.
    virtual BOOL OnQueryCancel();
    // Wizard steps: 0 goes to the neighbouring page, -1 stays, else the id of the page to show.
    virtual LRESULT OnWizardBack();
    virtual LRESULT OnWizardNext();
    // FALSE keeps the wizard open.
    virtual BOOL OnWizardFinish();

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    CString m_strCaption; // the title from nIDCaption, else the template's caption
    BOOL m_bFirstSetActive;

private:
    CString m_strTemplate; // keeps a string template name alive
    BOOL m_bChanged = FALSE;
    friend class CPropertySheet;
};

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    CPropertySheet();
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;
    void Construct(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    void Construct(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

    PROPSHEETHEADERW m_psh;
    CWnd* m_pParentWnd;

    // Pages stay owned by the caller. Adding a page twice or a null page does nothing.
    void AddPage(CPropertyPage* pPage);
    // Destroys the page's window; the active page hands over to a neighbour. Bad indexes and
    // unknown pages are ignored.
    void RemovePage(CPropertyPage* pPage);
    void RemovePage(int nPage);
    int GetPageCount() const { return int(m_pages.size()); }
    // Null for a bad index.
    CPropertyPage* GetPage(int nPage) const;
    // -1 for a page not in the sheet.
    int GetPageIndex(CPropertyPage* pPage) const;
    // Before the sheet is shown: the start page.
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    // Shown: PSM_SETCURSEL (the active page may refuse to leave, the new one to be shown);
    // before: sets the start page. FALSE for a bad index or a refused change.
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage* pPage);
    void SetTitle(LPCTSTR lpszText, UINT nStyle = 0);

    void SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }
    BOOL IsWizard() const { return (m_psh.dwFlags & PSH_WIZARD) != 0; }
    void SetWizardButtons(DWORD dwFlags);
    void SetFinishText(LPCTSTR lpszText);
    // One of PSBTN_*; FALSE when the button does not exist or is disabled.
    BOOL PressButton(int nButton);

    // IDOK or IDCANCEL (ID_WIZFINISH or IDCANCEL for a wizard); -1 without pages or when a
    // window cannot be made.
    virtual INT_PTR DoModal();
    // Modeless: shows the sheet (unless dwStyle lacks WS_VISIBLE); OK and Cancel destroy it.
    virtual BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = (DWORD)-1, DWORD dwExStyle = 0);
    void EndDialog(int nEndID);
    virtual BOOL OnInitDialog();

    // The sheet's buttons and other children; those without an object of their own get one owned
    // by the sheet. Null when there is no such child.
    CWnd* GetDlgItem(int nID) const;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL DestroyWindow() override;
    // The sheet's own procedure: PSM_* messages, closing and the dialog manager's messages.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Ctrl+Tab and Ctrl+Page Down show the next page, with Shift or Page Up the previous one;
    // the dialog keys as a dialog's.
    BOOL PreTranslateMessage(MSG* pMsg) override;

private:
    using CWnd::Create;
    // The pages' tabs over them (none for a wizard), in the sheet's client coordinates.
    std::vector<RECT> TabRects(HDC dc) const;
    int TabRows(HDC dc) const;
    static CString TabTitle(const CPropertyPage& page);
    void PaintTabs();
    // The face under the tabs, the frame around the pages and the tabs, in client coordinates;
    // the current tab with a focus rectangle while the tab strip has the focus.
    void DrawFace(HDC dc);
    // The tab strip is the sheet's tab stop for its tabs: the arrow keys move between pages and
    // a tab's mnemonic shows its page. Null for a wizard.
    HWND TabStrip() const;
    static LRESULT CALLBACK TabStripProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Shows the page whose tab has c as its mnemonic; FALSE when none has it.
    BOOL TakeTabMnemonic(WCHAR c);
    CString m_strCaption;
    CString m_strFinishText;
    std::vector<CPropertyPage*> m_pages;
    int m_nCurPage = -1;
    BOOL m_bModeless = FALSE;
    BOOL m_bModalEnded = FALSE;
    int m_nModalResult = -1;
    DWORD m_dwWizButtons = PSWIZB_BACK | PSWIZB_NEXT;
    CRect m_rectPage;
    mutable std::vector<std::unique_ptr<CWnd>> m_items;
    std::unique_ptr<qvmfc::DialogManagerState> m_dialogState;

    BOOL CreateSheet(HWND hWndParent, DWORD dwStyle, DWORD dwExStyle);
    void DestroyPages();
    BOOL CreatePage(int nPage);
    BOOL ChangePage(int nPage);
    LRESULT Notify(CPropertyPage* pPage, UINT code, LPARAM lParam = 0);
    BOOL KillActive();
    BOOL ApplyAll(BOOL bClosing);
    void OnButton(int nID);
    void OnOKButton();
    void OnCancelButton();
    void WizardStep(bool forward);
    void UpdateApplyButton();
    void UpdateWizardButtons();
    BOOL AnswerFromScript(bool first);
    int DefaultButton() const;
    HWND FindPageControl(int nID);
};
