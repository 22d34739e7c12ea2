// CSPrintSetupDialog: the print set-up dialog with the scaling choice (a percentage or a
// number of pages wide and tall) and the chosen printer's print options.
#pragma once

#include "apps/qvcalc/frame/SpinEdit.h"
#include "platform/mfcui/Print.h"

class CSDoc;

enum : int {
    CSIDD_PRINT_SETUP = 11329,
    CSIDC_SETUP_SCALE = 1179, // first radio of the scaling choice; 1180 fits to pages
    CSIDC_SETUP_FIT = 1180,
    CSIDC_SETUP_PERCENT = 1241,
    CSIDC_SETUP_WIDE = 1167,
    CSIDC_SETUP_TALL = 1164,
    CSIDC_SETUP_OPTIONS = 1406,
    CSIDC_SETUP_PRINTER = 1136,
};

class CSPrintSetupDialog : public CPrintDialog {
    DECLARE_DYNAMIC(CSPrintSetupDialog)
public:
    explicit CSPrintSetupDialog(CWnd* parent = nullptr);
    ~CSPrintSetupDialog() override;

    int m_nScaling = 0; // 0 a percentage, 1 fit to pages
    int m_nPercent = 100;
    int m_nPagesWide = 1;
    int m_nPagesTall = 1;

    // The choice as the sheet holds it: its pages, its printed percentage (100 at actual size)
    // and 1 for a sheet fitted to pages, else 0.
    void LoadFrom(CSDoc& sheet);
    // Pages wide and tall and the percentage into the sheet; fit to pages (2) for choice 1,
    // else a percentage (1) unless it is 100 (actual size, 0). The sheet is repaginated later
    // and the workbook marked modified.
    void ApplyTo(CSDoc& sheet) const;

    // Runs template 11329 (caption "Print Setup"); a percentage outside 1-100 or a page count
    // below 1 keeps it open with the range message. On IDOK m_pd holds the printer (the
    // default one when none was given).
    INT_PTR DoModal() override;

    // The percentage (up to 100) and the page counts (up to 2147483647) are spin edits.
    CSSpinEdit& GetPercentEdit() { return m_percentEdit; }
    CSSpinEdit& GetWideEdit() { return m_wideEdit; }
    CSSpinEdit& GetTallEdit() { return m_tallEdit; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // A scroll message naming one of the spin edits steps it.
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    DECLARE_MESSAGE_MAP()

private:
    CSSpinEdit m_percentEdit;
    CSSpinEdit m_wideEdit;
    CSSpinEdit m_tallEdit;
};
