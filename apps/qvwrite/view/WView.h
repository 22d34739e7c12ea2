// CWView: the word processor's document window. The pages are stacked one below another on
// the screen; on a printer each printed page gets its section's paper and is drawn by the
// document.
#pragma once

#include "libs/qvcore/view/QVScrollView.h"

#include <vector>

class CWDocument;
struct PageFormat;
struct _devicemodeW;

class CWView : public CQVScrollView {
    DECLARE_DYNCREATE(CWView)
public:
    CWView();
    ~CWView() override;

    CWDocument* GetWDocument() const;
    // Pages of the main text as last laid out.
    int GetPageCount() const { return m_nPageCount; }
    // Nesting count of the print jobs of this view.
    int GetPrintingCount() const { return m_nPrinting; }

    void OnDraw(CDC* pDC) override;
    // A printer DC takes the paper of the section of the page being printed.
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

    // The printed page's paper into the printer's device mode, then ResetDC; nothing without
    // a device mode, or when the DC already has that paper.
    void SetPrinterPageFormat(int page, CPrintInfo* pInfo, CDC* pDC);
    // The page format of the section that holds the page (0-based).
    static const PageFormat& PageFormatOfPage(CWDocument& doc, int page);

    // The print job (ID_FILE_PRINT and ID_FILE_PRINT_DIRECT).
    afx_msg void OnFilePrint();
    // The PDF export (45080) and "send as PDF" (45182): the document printed through the
    // framework's PDF driver into the file the export dialog names.
    afx_msg void OnExportPdf();
    afx_msg void OnSendAsPdf();
    void ExportPdf(BOOL sendMail);
    // The export dialog's proposed name: the title cut to 31 characters, / \ : * ? " > < | .
    // each replaced by '_'.
    static CString ProposedPdfName(const CString& title);
    // Waits at most timeoutMs for the file to hold a complete PDF written at or after `since`
    // (seconds since the epoch); FALSE when none came.
    static BOOL WaitForPdf(const CString& path, long long since, DWORD timeoutMs);
    // How long the export waits for the driver's file.
    static DWORD s_nPdfWaitMs;

    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;

    // Copies and collation made by the program for the current job (not by the printer).
    static int s_nProgramCopies;
    static BOOL s_bProgramCollates;
    // Print jobs of all views that ended complete.
    static int s_nJobsPrinted;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    void RefreshPages();
    // Prints the pages in order, each with its own paper; FALSE when a page failed or the job
    // was aborted. copies: each page that often in a row; runs: the whole list that often.
    BOOL PrintPageList(CDC& printer, CPrintInfo& info, const std::vector<UINT>& pages, int runs, int copies);
    // The pages from the dialog's from-page to its to-page (counting down when it is smaller).
    static std::vector<UINT> PageRange(CPrintInfo& info);

    CWDocument* m_pDoc = nullptr;
    int m_nPageCount = 0;
    int m_nPrinting = 0;
    int m_nPageGap = 30;
    int m_nDpiX = 96;
    int m_nDpiY = 96;
    BOOL m_bScreenLayout = TRUE;
    BOOL m_bPrintingPage = FALSE;
    // The paper last handed to the printer DC of the running job (width, height), so that the
    // second preparation of a page does not reset the DC inside the page.
    INT m_lastPaperWidth = 0;
    INT m_lastPaperHeight = 0;
    // The paper of a job whose print dialog holds no device mode (the PDF export).
    _devicemodeW* m_pOwnMode = nullptr;
};

// The view of the active child frame, else the view last activated; null when there is none.
CWView* GetActiveWView();
