// CView: a window showing a document; it routes a command to itself, its document and the
// document's template.
#pragma once

#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/Wnd.h"

class CDC;
class CDocument;
class CPrintInfo;
class COleDataObject;
typedef DWORD DROPEFFECT; // as the OLE headers have it

#define ID_FILE_PRINT_SETUP 0xE106
#define ID_FILE_PRINT 0xE107
#define ID_FILE_PRINT_DIRECT 0xE108
#define ID_FILE_PRINT_PREVIEW 0xE109
#define AFX_ID_PREVIEW_CLOSE 0xE300
#define AFX_ID_PREVIEW_NUMPAGE 0xE301
#define AFX_ID_PREVIEW_NEXT 0xE302
#define AFX_ID_PREVIEW_PREV 0xE303
#define AFX_ID_PREVIEW_PRINT 0xE304
#define AFX_ID_PREVIEW_ZOOMIN 0xE305
#define AFX_ID_PREVIEW_ZOOMOUT 0xE306
#define AFX_IDW_PREVIEW_BAR 0xE802
#define AFX_IDW_PANE_SAVE 0xEA21

class CPreviewView;
class CPreviewDC;
class CPreviewBar;
class CScrollBar;
class CFrameWnd;

// What the frame keeps while a print preview replaces its usual state.
struct CPrintPreviewState {
    UINT nIDMainPane = 0;
    HMENU hMenu = nullptr;
    DWORD dwStates = 0;
    HWND hWndFocus = nullptr;
    HACCEL hAccelTable = nullptr;
};

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    CFrameWnd* GetParentFrame() const;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // Without a class of its own a view gets one that erases to the window colour.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // A pane without its own bar (no WS_HSCROLL, WS_VSCROLL) uses its parent's shared scroll
    // bar of its column (SB_HORZ) or row (SB_VERT): a splitter's. Null for a bar of the view's
    // own, for a window that is no pane, or when the parent has no such bar.
    CScrollBar* GetScrollBarCtrl(int nBar) const override;

    // Whether the view shows the document item as selected; none is here.
    virtual BOOL IsSelected(const CObject* pDocItem) const;

    // Draws the document on screen (WM_PAINT) and, through OnPrint, on paper. Draws nothing here.
    virtual void OnDraw(CDC* pDC);
    // Sets up the DC before OnDraw/OnPrint. With pInfo, printing goes on past page 1 only
    // when the page count (SetMaxPage) is known.
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);

    // ---- drops on the view (its COleDropTarget asks these); nothing is accepted here ----
    virtual DROPEFFECT OnDragEnter(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual DROPEFFECT OnDragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual void OnDragLeave();
    virtual BOOL OnDrop(COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);
    // No automatic scrolling here: DROPEFFECT_NONE.
    virtual DROPEFFECT OnDragScroll(DWORD dwKeyState, CPoint point);

    // ---- printing: OnFilePrint calls OnPreparePrinting, OnBeginPrinting, then per page
    // OnPrepareDC, StartPage, OnPrepareDC, OnPrint, EndPage, and OnEndPrinting at the end ----
    // ID_FILE_PRINT shows the print dialog; ID_FILE_PRINT_DIRECT prints on the selected printer
    // (for /pt the one the command line names). A failed job is aborted (no file) and reported.
    afx_msg void OnFilePrint();
    // Starts a print preview (DoPrintPreview); headless nothing is drawn on a screen.
    afx_msg void OnFilePrintPreview();
    // The main frame enters preview mode and a preview view of the print view's document
    // stands in until AFX_ID_PREVIEW_CLOSE; pState is the caller's and comes back to
    // OnEndPrintPreview. FALSE when there is no main frame or the view cannot be made.
    BOOL DoPrintPreview(UINT nIDResource, CView* pPrintView, CRuntimeClass* pPreviewViewClass,
                        CPrintPreviewState* pState);
    // The preview ends: the main frame leaves preview mode, the preview view goes and the
    // state (from OnFilePrintPreview) is freed.
    virtual void OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CPreviewView* pView);

protected:
    // Returns TRUE here: override to set the page count and call DoPreparePrinting.
    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    // Draws the page: OnDraw.
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    // Gets the printer DC: from the application's printer without a dialog for direct and
    // preview jobs, else through the print dialog. FALSE when cancelled or no DC can be made.
    BOOL DoPreparePrinting(CPrintInfo* pInfo);
    // CPaintDC, OnPrepareDC, OnDraw.
    afx_msg void OnPaint();

    // The document changed (UpdateAllViews); the default repaints the view.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    virtual void OnInitialUpdate();
    // The frame's active view changes (SetActiveView with notification), its frame is shown first
    // or its MDI child is activated or deactivated (then both views are this one). Does nothing
    // here: the frame gives the focus itself.
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
    // A view created with a CCreateContext joins the context's document.
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);

    CDocument* m_pDocument;

    DECLARE_MESSAGE_MAP()

    friend struct FrameHostAccess;
    friend class CFrameWnd;
    friend class CMDIChildWnd;
    friend class CPreviewView; // runs the print view's printing hooks on screen

protected:
    // A view of SetViewAutoDelete deletes itself here.
    void PostNcDestroy() override;
    // WM_INITIALUPDATE (from the frame's first showing or a split): OnInitialUpdate.
    afx_msg LRESULT OnInitialUpdateMessage(WPARAM wParam, LPARAM lParam);
};

// The view that stands for the print view while a preview is shown: the print view's pages
// drawn through a preview DC on white sheets over the workspace colour, one or two side by side
// or one zoomed in, with a bar of the preview's commands (print, next, previous, one or two
// pages, zoom in, zoom out, close) above it.
class CPreviewView : public CView {
    DECLARE_DYNCREATE(CPreviewView)
public:
    enum { kMargin = 8, kShadow = 3, kMaxPages = 2 };
    enum { ZoomOut = 0, ZoomMiddle = 1, ZoomIn = 2 };

    CPreviewView();
    ~CPreviewView() override;
    CView* m_pPrintView = nullptr;
    CView* m_pOrigView = nullptr; // the frame's active view before the preview
    CPrintPreviewState* m_pPreviewState = nullptr;
    UINT m_nIDResource = 0;

    // Prepares the print view's job for the screen (its OnPreparePrinting and OnBeginPrinting
    // with the preview's DC); FALSE when it refuses or no printer DC is made.
    virtual BOOL SetPrintView(CView* pPrintView);
    // Clamped to the job's pages; with bClearRatios the pages' scales are worked out again.
    void SetCurrentPage(UINT nPage, BOOL bClearRatios);
    UINT GetCurrentPage() const { return m_nCurrentPage; }
    UINT GetPagesShown() const { return m_nPages; }
    int GetZoomState() const { return m_nZoomState; }
    CPrintInfo* GetPrintInfo() const { return m_pPreviewInfo; }
    // A shown page's rectangle in client pixels (after a paint); empty before or for no page.
    CRect PageRect(int nIndex) const;
    // Whether a preview command can run now.
    BOOL IsCommandEnabled(UINT nID) const;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void OnDraw(CDC* pDC) override;
    // Esc closes the preview before the frame's accelerators can take it for a command of the
    // view it stands in for.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    afx_msg void OnPreviewClose();

protected:
    struct PageInfo {
        CRect rectScreen;     // client pixels, shadow included
        CSize sizeUnscaled;   // the printer's page in screen pixels
        CSize sizeScaleRatio; // numerator, denominator; 0 until worked out
        CSize sizeZoomOutRatio;
    };

    void RunCommand(UINT nID);
    void SetZoomState(int nNewState, int nPage, CPoint point);
    void PositionPage(int nIndex);
    void ClearRatios();
    void SetPageScrollBar();
    // Zoomed in, the picture is larger than the window: scroll ranges and position.
    void SetPictureScroll(CSize sizePicture);
    void ScrollPictureTo(CPoint pt);
    void CreateToolBar();
    void UpdateToolBar();
    CString PageDescription() const;

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    CPrintInfo* m_pPreviewInfo = nullptr; // owned
    CPreviewDC* m_pPreviewDC = nullptr;   // owned
    HDC m_hPrinterDC = nullptr;           // the job's, freed with the job information
    CPreviewBar* m_pToolBar = nullptr;    // the frame's child; deletes itself
    PageInfo m_pageInfo[kMaxPages];
    int m_nZoomState = ZoomOut;
    UINT m_nPages = 1;
    UINT m_nZoomOutPages = 1;
    UINT m_nMaxPages = kMaxPages;
    UINT m_nCurrentPage = 1;
    int m_nSecondPageOffset = 0;
    CSize m_sizePrinterPPI{96, 96};
    CSize m_sizeScreenPPI{96, 96};
    CPoint m_ptScroll{0, 0};     // zoomed in: the picture's point at the client's corner
    CSize m_sizePicture{0, 0};   // zoomed in: the page with its margins
};

namespace qvmfc {
// Answers a file dialog headlessly from the test script (platform/user's HeadlessScript) by
// its title ("Open" or "Save As"): an OK answer's first value is the file name. Without a
// script entry the dialog is cancelled and one line is logged.
BOOL PromptFileNameHeadless(CString& fileName, BOOL bOpenFileDialog);
} // namespace qvmfc
