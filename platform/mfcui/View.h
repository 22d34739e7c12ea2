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

class CPreviewView;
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

protected:
    // A view of SetViewAutoDelete deletes itself here.
    void PostNcDestroy() override;
    // WM_INITIALUPDATE (from the frame's first showing or a split): OnInitialUpdate.
    afx_msg LRESULT OnInitialUpdateMessage(WPARAM wParam, LPARAM lParam);
};

// The view that stands for the print view while a preview is shown.
class CPreviewView : public CView {
    DECLARE_DYNCREATE(CPreviewView)
public:
    CPreviewView();
    ~CPreviewView() override;
    CView* m_pPrintView = nullptr;
    CPrintPreviewState* m_pPreviewState = nullptr;
    UINT m_nIDResource = 0;
    afx_msg void OnPreviewClose();

protected:
    DECLARE_MESSAGE_MAP()
};

namespace qvmfc {
// Answers a file dialog headlessly from the test script (platform/user's HeadlessScript) by
// its title ("Open" or "Save As"): an OK answer's first value is the file name. Without a
// script entry the dialog is cancelled and one line is logged.
BOOL PromptFileNameHeadless(CString& fileName, BOOL bOpenFileDialog);
} // namespace qvmfc
