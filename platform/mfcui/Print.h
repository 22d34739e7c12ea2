// Printing: the print dialog's data (PRINTDLG, DEVNAMES), CPrintDialog answered headlessly,
// and CPrintInfo, which carries a print job through CView's printing hooks.
//
// The one printer is the GDI stand-in's PDF printer; a job's pages go to the file named by
// DOCINFO's lpszOutput, else to "<document name>.pdf" in the current folder.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/mfcui/Dialog.h"

typedef UINT_PTR(CALLBACK* LPPRINTHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR(CALLBACK* LPSETUPHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagPDW {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;  // a DEVMODEW
    HGLOBAL hDevNames; // a DEVNAMES
    HDC hDC;
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    LPPRINTHOOKPROC lpfnPrintHook;
    LPSETUPHOOKPROC lpfnSetupHook;
    LPCWSTR lpPrintTemplateName;
    LPCWSTR lpSetupTemplateName;
    HGLOBAL hPrintTemplate;
    HGLOBAL hSetupTemplate;
} PRINTDLGW, *LPPRINTDLGW;
typedef PRINTDLGW PRINTDLG;
typedef LPPRINTDLGW LPPRINTDLG;

// Offsets count WCHARs from the start of the block.
typedef struct tagDEVNAMES {
    WORD wDriverOffset;
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
} DEVNAMES, *LPDEVNAMES;
#define DN_DEFAULTPRN 0x0001

#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_COLLATE 0x00000010
#define PD_PRINTTOFILE 0x00000020
#define PD_PRINTSETUP 0x00000040
#define PD_NOWARNING 0x00000080
#define PD_RETURNDC 0x00000100
#define PD_RETURNIC 0x00000200
#define PD_RETURNDEFAULT 0x00000400
#define PD_SHOWHELP 0x00000800
#define PD_ENABLEPRINTHOOK 0x00001000
#define PD_ENABLESETUPHOOK 0x00002000
#define PD_ENABLEPRINTTEMPLATE 0x00004000
#define PD_ENABLESETUPTEMPLATE 0x00008000
#define PD_ENABLEPRINTTEMPLATEHANDLE 0x00010000
#define PD_ENABLESETUPTEMPLATEHANDLE 0x00020000
#define PD_USEDEVMODECOPIES 0x00040000
#define PD_USEDEVMODECOPIESANDCOLLATE 0x00040000
#define PD_DISABLEPRINTTOFILE 0x00080000
#define PD_HIDEPRINTTOFILE 0x00100000
#define PD_NONETWORKBUTTON 0x00200000
#define PD_CURRENTPAGE 0x00400000
#define PD_NOCURRENTPAGE 0x00800000

// Controls of the print dialog that a headless answer may fill (id → text).
#define QV_PD_FROMPAGE 0x0480 // edt1: from page (sets PD_PAGENUMS)
#define QV_PD_TOPAGE 0x0481   // edt2: to page
#define QV_PD_COPIES 0x0482   // edt3: copies
#define QV_PD_TOFILE 0x0410   // chx1: "1" prints to file
// Of the print-setup dialog, into its DEVMODE: portrait or landscape ("1"), the paper's code.
#define QV_PD_PORTRAIT 0x0420  // rad1
#define QV_PD_LANDSCAPE 0x0421 // rad2
#define QV_PD_PAPER 0x0471     // cmb2: a DMPAPER_ code
// Of a print dialog on the program's template: the printer list (one entry, the PDF printer).
#define QV_PD_PRINTER 0x0473 // cmb4

// Messages of MFC's printing (string resources of the program).
#define AFX_IDP_FAILED_TO_START_PRINT 0xF106

// The PDF printer's names in DEVNAMES.
#define QV_PRINTER_DRIVER u"winspool"
#define QV_PRINTER_DEVICE u"PDF Printer"
#define QV_PRINTER_PORT u"FILE:"

class CPrintDialog : public CDialog {
    DECLARE_DYNAMIC(CPrintDialog)
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly,
                          DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                          PD_NOSELECTION,
                          CWnd* pParentWnd = nullptr);
    // m_pd's handles stay with whoever took them (the application frees its printer's).
    ~CPrintDialog() override;

    PRINTDLG m_pd;

    // Headless: the test script answers a dialog named "Print" (or "Print Setup") with IDOK,
    // IDCANCEL and the QV_PD_* values; without an entry the default printer is taken (one line
    // logged). On IDOK m_pd holds the printer's DEVMODE and DEVNAMES and, with PD_RETURNDC,
    // a new DC (the previous one is deleted).
    //
    // With PD_ENABLEPRINTTEMPLATE and lpPrintTemplateName (not for print setup) the dialog is the
    // program's template, run as a dialog: the printer list QV_PD_PRINTER, copies QV_PD_COPIES
    // and print-to-file QV_PD_TOFILE are the common dialog's, any other control the program's.
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    // The default printer into m_pd without showing anything (hDevMode and hDevNames must be
    // null: they are allocated here); with PD_RETURNDC also its DC. FALSE when there is none.
    BOOL GetDefaults();
    // A new DC (in m_pd.hDC) from m_pd's device names and mode; null when they are missing.
    HDC CreatePrinterDC();
    HDC GetPrinterDC() const;

    int GetCopies() const;
    BOOL PrintCollate() const;
    BOOL PrintSelection() const;
    BOOL PrintAll() const;
    BOOL PrintRange() const;
    int GetFromPage() const;
    int GetToPage() const;
    // Locked pointer into m_pd.hDevMode; null when there is none.
    DEVMODEW* GetDevMode() const;
    CString GetDriverName() const;
    CString GetDeviceName() const;
    CString GetPortName() const;
};

// Tells a CView's printing hooks which page to draw and where.
class CPrintInfo {
public:
    CPrintInfo();
    // Deletes the printer DC left in m_pPD and the dialog.
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    CPrintDialog* m_pPD; // owned; may be replaced by a derived dialog (delete the old one)
    BOOL m_bDocObject;
    DWORD m_dwFlags;
    int m_nOffsetPage;
    BOOL m_bDirect;  // no dialog
    BOOL m_bPreview;
    BOOL m_bContinuePrinting; // OnPrepareDC clears it to end the job
    UINT m_nCurPage;          // 1-based
    UINT m_nNumPreviewPages;
    CString m_strPageDesc;
    LPVOID m_lpUserData;
    CRect m_rectDraw; // the page in logical units
    int m_nJobNumber;

    void SetMinPage(UINT nMinPage);
    // The page count, kept whole: the dialog's 16-bit field holds at most 65,535 of it, and a
    // range that runs to the dialog's last page runs to the document's (GetToPage).
    void SetMaxPage(UINT nMaxPage);
    UINT GetMinPage() const;
    UINT GetMaxPage() const;
    UINT GetFromPage() const;
    UINT GetToPage() const;
    UINT GetOffsetPage() const { return UINT(m_nOffsetPage); }

private:
    UINT m_nMaxPage = 0xFFFF;
};

namespace qvmfc {
// A printer DC from DEVNAMES and DEVMODE blocks; null when hDevNames is null or bad.
HDC CreatePrinterDCFromHandles(HGLOBAL hDevNames, HGLOBAL hDevMode);
// Test set-up: the paper code and orientation the default printer's settings start with (paper 0:
// Letter or A4 by the user's locale, portrait).
void SetDefaultPrinterPaperForTesting(short paper, short orientation);
} // namespace qvmfc
