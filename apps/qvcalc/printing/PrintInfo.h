// The print job of the spreadsheet: CSPrintInfo carries the print dialog, the job flags, the
// current page and the list of pages to print, each naming the sheet it comes from; CSPrintDlg
// is the print dialog with the print scope, a preview button and the chosen printer's options.
#pragma once

#include "platform/mfcui/Print.h"
#include "support/qvshare/dialogs/CommonDialogs.h"

#include <vector>

enum : int {
    CSIDD_PRINT = 11337,
    CSIDC_PRINT_SELECTION = 1282,
    CSIDC_PRINT_ACTIVE_SHEETS = 1283,
    CSIDC_PRINT_WORKBOOK = 1284,
    CSIDC_PRINT_OPTIONS_BUTTON = 1285,
    CSIDC_PRINT_PREVIEW_BUTTON = 1286,
    CSIDC_PRINT_PRINTER = 1139,
    CSIDC_PRINT_COLLATE = 0x0411,
};

// After a print dialog's own window ended with OK: the default printer when none was given (a
// device mode of the caller's is kept), the copies and collation into the device mode, and with
// PD_RETURNDC or PD_RETURNIC a new printer DC. FALSE when no printer or DC can be had.
BOOL CSFinishPrinterChoice(CPrintDialog& dialog);

class CSPrintDlg : public CXPrintDialog {
    DECLARE_DYNAMIC(CSPrintDlg)
public:
    explicit CSPrintDlg(CWnd* parent = nullptr);
    ~CSPrintDlg() override;

    // 0 selection, 1 the active sheets (the default), 2 the whole workbook.
    BYTE m_nPrintScope = 1;
    // The chosen printer's option overrides, filled after its options button.
    DWORD m_dwOptionsMask = 0;
    DWORD m_dwOptionsValue = 0;
    // 0 closed normally; 3 closed by the preview button (the dialog still ends with IDOK).
    BYTE m_nClosingAction = 0;

    // Runs template 11337 (caption "Print"): the page range, copies, collation, print to file
    // and the scope come from its controls; on IDOK m_pd holds the printer (the default one
    // when none was given) and, with PD_RETURNDC, its DC. OK without a printer selected does
    // nothing.
    INT_PTR DoModal() override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // Reads the controls into m_pd and the scope; FALSE while no printer is selected.
    BOOL Accept();
};

class CSPrintInfo : public CPrintInfo {
public:
    // One page to print: the page within its sheet (low 24 bits, 1-based) and the sheet's index
    // in the workbook (high 8 bits).
    using SPageInfo = DWORD;

    // A CSPrintDlg with pages 1 to 0xFFFF (unknown), continue printing set, page 1 current.
    CSPrintInfo();
    ~CSPrintInfo();

    CSPrintDlg* GetPrintDlg() const { return static_cast<CSPrintDlg*>(m_pPD); }
    // The sheet index and page number of the current page's entry; a current page outside the
    // list throws CInvalidArgException.
    int GetCurrentSheet() const;
    int GetCurrentSheetPage() const;
    // Appends page & 0xFFFFFF | sheet << 24.
    void AddPage(UINT page, int sheet);
    void ClearPages() { m_pages.clear(); }
    std::vector<SPageInfo>& Pages() { return m_pages; }
    const std::vector<SPageInfo>& Pages() const { return m_pages; }

private:
    SPageInfo CurrentEntry() const;
    std::vector<SPageInfo> m_pages;
};
