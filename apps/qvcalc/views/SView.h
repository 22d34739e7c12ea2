// CSView: the spreadsheet's document window. It hosts one sheet view through a connector (the
// grid for worksheets, kind 1; the chart connector, kind 2), forwards window messages, updates
// and printing to it, turns the wheel into scrolling or zoom, runs the print loop and the PDF
// export.
#pragma once

#include "apps/qvcalc/drawing/ObjectView.h"
#include "apps/qvcalc/views/ChartView.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "libs/qvcore/view/QVView.h"

#include <memory>
#include <utility>
#include <vector>

class CArchive;
class COleDropTarget;
class CSPrintInfo;
class CSPrintPreviewView;
class CSPrintingDialog;
struct CPrintPreviewState;
struct _DOCINFOW;
class CSWorkbook;
class CSView;

// Window messages other parts of the program send the sheet window.
enum : UINT {
    WM_S_INSERT_CHART = 2124,    // wParam the chart kind, lParam its variant
    WM_S_SET_ORIENTATION = 2125, // wParam 1 portrait, 2 landscape
    WM_S_SET_MARGINS = 2126,     // lParam: four 32-bit margins left, top, right, bottom (px)
    WM_S_RUN_COMMAND = 2127,     // lParam: a command id
    WM_S_APPLY_NUMBER_FORMAT = 203, // lParam: the number format (CCNumberFormat) for the selection
    WM_S_APPLY_FORMAT = 204,        // lParam: a display format (CSFormat) for the selection
};

class CSView : public CQVView {
    DECLARE_DYNCREATE(CSView)
public:
    class CSSpreadViewConnector : public CSQVObjectView {
    public:
        explicit CSSpreadViewConnector(CSView* host) : m_host(host) {}
        HWND GetHostWindow() const override;
        CView* GetHostView() const override;
        CSWorkbook* GetWorkbook() const override;
        CSDoc* GetActiveSheet() const override;
        int GetViewKind() const override { return 1; }

    private:
        CSView* m_host;
    };
    // The chart sheet's view.
    class CSOleViewConnector : public CSChartView {
    public:
        explicit CSOleViewConnector(CSView* host) : m_host(host) {}
        HWND GetHostWindow() const override;
        CView* GetHostView() const override;
        CSWorkbook* GetWorkbook() const override;
        CSDoc* GetActiveSheet() const override;
        int GetViewKind() const override { return 2; }

    private:
        CSView* m_host;
    };

    CSView();
    ~CSView() override;

    CSWorkbook* GetWorkbook() const;
    CSBaseView* GetInnerView() const { return m_inner; }
    CSSpreadView* GetSpreadView() { return m_inner == &m_spread ? &m_spread : nullptr; }
    CSChartView* GetChartView() { return m_inner == &m_ole ? &m_ole : nullptr; }
    // The inner view chosen for the workbook's active sheet (the chart view for a chart sheet
    // whose drawing layer holds its chart), then activated.
    void SyncWithActiveSheet();
    // The same after a command, when the active sheet now asks for the other view.
    void FollowActiveSheet();
    // The status bar and the splitter show the zoom of the sheet in this window.
    void ShowSheetZoom();

    // While the workbook opens a window for an object off the sheets, the object's sheet is made
    // active first; then the inner view follows the active sheet.
    void OnInitialUpdate() override;
    // The framework's activation, then the inner view's.
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    void OnDraw(CDC* pDC) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // Commands routed by the frame reach the inner view's handlers first.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // The inner view's kind (32 bits), then nothing more; a stored kind other than 1 or 2
    // selects nothing and reads nothing more.
    void Serialize(CArchive& ar) override;
    BOOL OnPreparePrinting(CPrintInfo*) override { return FALSE; }
    // Drops on the window go to the inner view; its drop target is registered once the
    // window exists (the first initial update) and revoked with the window.
    DROPEFFECT OnDragEnter(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    DROPEFFECT OnDragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    void OnDragLeave() override;
    BOOL OnDrop(COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
    DROPEFFECT OnDragScroll(DWORD dwKeyState, CPoint point) override;
    // The window class becomes "QVSpread Grid View", registered once from the framework's.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // Ctrl: zoom by delta / 12 within 25..400; else DoMouseWheel. TRUE when handled.
    BOOL OnMouseWheel(UINT flags, short delta, POINT pt);
    BOOL DoMouseWheel(UINT flags, short delta, POINT pt);
    // The wheel driver's registered message ("MSH_WHEELSUPPORT_MSG"): a WM_MOUSEWHEEL with the
    // delta and the Ctrl and Shift states goes to the focus window and its parents until one
    // answers (the host when nothing has the focus); the last answer.
    LRESULT OnWheelSupportMessage(short delta, POINT cursor);
    // The lines a wheel notch scrolls (-1: a page); read once from the system.
    static int WheelScrollLines();
    static void SetWheelScrollLinesForTesting(int lines);

    // ---- sheet commands ----
    // Insert (37162, 37169), delete after question 10075 (37163, 37167), rename (37164, 37170),
    // hide (37171), paper size 37602 + code; FALSE for other ids.
    BOOL OnSheetCommand(UINT id);
    // The update state of the window's own commands (these, printing, preview, PDF and HTML
    // export): 1 enabled, 0 disabled (37169, 37170 and 37171 while a cell is edited), -1 not
    // the window's.
    int OnSheetCommandState(UINT id);
    // The hidden sheet of that name (case ignored) shown again; nothing for a name no sheet has.
    BOOL ShowHiddenSheet(std::u16string_view name);

    // ---- printing ----
    // 0 selection, 1 the active sheet (the default), 2 the whole workbook.
    void SetPrintScope(int scope) { m_nPrintScope = scope; }
    int GetPrintScope() const { return m_nPrintScope; }
    // The print job (57607 and the direct 57608).
    void OnFilePrint(BOOL direct);
    // The page numbers a job prints: from first to last (counting down when last < first;
    // 65535 runs to the job's last page); each page `copies` times in a row, or the whole
    // list `copies` times when collated.
    static std::vector<UINT> PageOrder(UINT from, UINT to, UINT maxPage, int copies, bool collate);
    // A mail merge's order: the record (1 to records) of each page of the job. Collated, each
    // copy runs through every record's pages; not collated, each record prints its pages with
    // their copies in a row. No records: the plain order (record 0).
    static std::vector<std::pair<DWORD, UINT>> MergePageOrder(UINT from, UINT to, UINT maxPage, int copies,
                                                              bool collate, DWORD records);
    // The records a print job runs through: the workbook's data source's in mail-merge mode,
    // else 0.
    DWORD MergeRecordCount() const;
    // The pages the printing of the active sheet (1) or the workbook (2) counts (page | sheet
    // << 24); the active sheet is kept.
    std::vector<DWORD> PaginateJob(int scope);
    // Print jobs of all views that ended complete.
    static int s_nJobsPrinted;

    // ---- print preview ----
    // 57609: the preview in place of the window (message 61705 when it cannot start).
    void OnFilePrintPreview();
    // Makes the preview view from its class and starts it over this window; FALSE when there
    // is no frame or no preview view. A preview that cannot print closes again (TRUE).
    BOOL DoPrintPreview(UINT nIDResource, CView* pPrintView, CRuntimeClass* pPreviewViewClass,
                        CPrintPreviewState* pState);
    // The job information the print dialog's preview button left (null when none).
    std::unique_ptr<CSPrintInfo> TakePendingPrintInfo();
    CSPrintInfo* GetPendingPrintInfo() const { return m_pendingPrintInfo.get(); }
    // The preview's side of a job: the page list for the scope of the information's dialog
    // and the printer (FALSE when nothing prints), the job's start, each page's sheet and
    // paper on the printer (continue printing cleared past the last page), a page laid out on
    // the DC's attribute DC (the printer) and drawn on its output DC (the preview's screen,
    // through the preview DC's mapping), the job's end.
    BOOL OnSheetPreparePrinting(CSPrintInfo* info);
    void OnSheetBeginPrinting(HDC printer, CSPrintInfo* info);
    void OnSheetPrepareDC(HDC printer, CSPrintInfo* info);
    void OnSheetPrint(CDC* dc, CSPrintInfo* info);
    void OnSheetEndPrinting(CSPrintInfo* info);
    // The preview closes: the job ends, this window comes back, the preview window goes.
    void OnSheetEndPrintPreview(CSPrintPreviewView* preview);
    CSPrintPreviewView* GetPreviewView() const { return m_pPreview; }

    // ---- PDF export ----
    void OnCreatePdf(BOOL sendMail);
    // The export dialog's proposed name: the title cut to 31 characters, / \ : * ? " > < | .
    // each replaced by '_'.
    static CString ProposedPdfName(const CString& title);
    // How long the export waits for the driver's file.
    static DWORD s_nPdfWaitMs;

protected:
    DECLARE_MESSAGE_MAP()

private:
    // Prepares the DC for the page: the page's sheet becomes active and, for a workbook job,
    // its paper and orientation go to the printer.
    void PrepareSheetPage(CDC& printer, CSPrintJob& job, UINT page);
    // A mail merge's preview page: its record becomes the data source's current one and the
    // answer is its page within the record's pages (0 past the last record's). Without a merge
    // the page itself.
    UINT PreviewSheetPage(UINT page);
    BOOL PrintPages(CDC& printer, CSPrintJob& job, const std::vector<std::pair<DWORD, UINT>>& pages,
                    CSPrintingDialog* status);
    // The job's current page: a chart sheet's through the chart view, a worksheet's through the
    // grid.
    void PrintJobPage(CDC* dc, CSPrintJob& job);
    // The job with its status box (document, printer and port or file, page); the box's
    // Cancel stops it.
    BOOL RunJob(CDC& printer, CSPrintJob& job, const std::vector<std::pair<DWORD, UINT>>& pages, const _DOCINFOW& info,
                const CString& device = CString(), const CString& port = CString());
    // The job's pages for a scope (the selection's own pages for scope 0).
    void BuildJob(int scope, CSPrintJob& job, const RECT* range = nullptr); // range: printed in place of the selection
    // Says that a print found no page (an empty sheet or selection).
    void ReportNothingToPrint();
    // The main pane put aside for the preview back in the frame, shown.
    void RestorePreviewPane();

    CSSpreadViewConnector m_spread;
    CSOleViewConnector m_ole;
    CSBaseView* m_inner;
    const CSDoc* m_shownSheet = nullptr; // compared only: the sheet last shown
    std::unique_ptr<COleDropTarget> m_dropTarget;
    int m_nPrintScope = 1;
    int m_nLastPaper = -1;
    int m_nLastOrientation = -1;
    std::unique_ptr<CSPrintInfo> m_pendingPrintInfo;
    std::unique_ptr<CSPrintJob> m_previewJob;
    CSPrintPreviewView* m_pPreview = nullptr;
    // The frame's main pane (the splitter holding this window, or the window itself) while the
    // preview stands in its place.
    HWND m_hPreviewPaneSaved = nullptr;
    int m_nPreviewActiveSheet = 0;
    // Pages of one record in a mail merge's preview (0: no merge).
    UINT m_nPagesPerRecord = 0;
    // The workbook's session count before a mail merge's print or preview began its session;
    // -1 while none runs.
    int m_nMergeSession = -1;
    // A mail merge holds one session of the workbook over the whole job, so that its data
    // source stays open from record to record.
    void BeginMergeSession();
    void EndMergeSession();
};
