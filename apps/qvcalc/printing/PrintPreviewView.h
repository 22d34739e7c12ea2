// CSPrintPreviewView: the printed pages of the sheet window on screen, in place of the window,
// one or two side by side or one page zoomed in. It takes over the print job information the
// print dialog's preview button left with the sheet window, so preview and print share one page
// list, and lets the window print each shown page into it.
#pragma once

#include "platform/mfcui/ScrollView.h"

#include <memory>

class CSPrintInfo;
class CToolBar;
class CSView;
struct CPrintPreviewState;

// The preview's commands.
enum : UINT {
    CSID_PREVIEW_CLOSE = 58112,
    CSID_PREVIEW_NUMPAGE = 58113,
    CSID_PREVIEW_NEXT = 58114,
    CSID_PREVIEW_PREV = 58115,
    CSID_PREVIEW_PRINT = 58116,
    CSID_PREVIEW_ZOOMIN = 58117,
    CSID_PREVIEW_ZOOMOUT = 58118,
    CSID_PREVIEW_BAR = 0xE805,     // the tool bar's window id in the frame
    CSSTR_PREVIEW_PAGEDESC = 61215, // "page\npages from-to"
};

class CSPrintPreviewView : public CScrollView {
    DECLARE_DYNCREATE(CSPrintPreviewView)
public:
    enum { kMargin = 8, kShadow = 3, kMaxPages = 2 };
    enum ZoomState { ZoomOut = 0, ZoomMiddle = 1, ZoomIn = 2 };

    CSPrintPreviewView();
    ~CSPrintPreviewView() override;

    // Starts the preview of the sheet window: its pending job information or a new one, marked
    // as a preview; FALSE when the window's print preparation fails (nothing to print).
    BOOL SetPrintView(CSView* view);
    // Clamped to the job's pages; the page ratios are worked out again on the next paint.
    void SetCurrentPage(UINT page, BOOL clearRatios);
    UINT GetCurrentPage() const { return m_nCurrentPage; }
    UINT GetPagesShown() const { return m_nPages; }
    int GetZoomState() const { return m_nZoomState; }
    CSPrintInfo* GetPrintInfo() const { return m_pInfo.get(); }
    CSView* GetPrintView() const { return m_pPrintView; }
    CPrintPreviewState* m_pPreviewState = nullptr; // the host's; freed when the preview ends
    CView* m_pOldActiveView = nullptr;

    // Whether a preview command can run now; the one/two pages button's text (61506 offering
    // two pages while one is shown, else 61505).
    BOOL IsCommandEnabled(UINT id) const;
    UINT NumPageTextId() const { return m_nPages == 1 ? 61506 : 61505; }
    // Runs a preview command (FALSE for another id or a disabled one).
    BOOL RunCommand(UINT id);
    // A click at a client point: on a page it advances the zoom (out, middle, in, out again).
    void ClickAt(CPoint point);
    // Which shown page lies under the client point; -1 for none.
    int PageAt(CPoint point) const;
    // A shown page's screen rectangle (after a paint); empty before.
    CRect PageRect(int index) const;

    // The ratio that fits a page of `page` screen pixels into `area` (numerator, denominator).
    static CSize FitRatio(CSize area, CSize page);
    // The scale of a zoom state from the fit ratio.
    static CSize ScaleRatio(int zoomState, CSize fit);

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void OnDraw(CDC* pDC) override;
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;

    // Ends the preview: the sheet window comes back; the job information goes with the view.
    afx_msg void OnPreviewClose();

    // The preview's tool bar in the frame (print, next, previous, one or two pages, zoom in,
    // zoom out, close), made by SetPrintView and gone with the preview; null without a frame.
    CToolBar* GetToolBar() const { return m_pToolBar; }
    // What the status bar shows after a paint: the current page, or the two pages shown, from
    // the job's page description; empty when the job has none.
    CString GetPageDescription() const;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnDestroy();
    // Escape closes the preview; Page Down and Up, the arrows, Home and End step the pages (or
    // scroll the picture zoomed in), as the scroll bar does.
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    DECLARE_MESSAGE_MAP()

private:
    struct PageInfo {
        CRect rectScreen;
        CSize sizeUnscaled;
        CSize sizeScaleRatio; // 0/0: not known yet
        CSize sizeZoomOutRatio;
    };
    // The page's ratios and screen rectangle from its unscaled size and the client size.
    void PositionPage(int index);
    void SetZoomState(int state, int page, CPoint point);
    void SetPageScrollBar();
    void ClearRatios();
    // Prints page `page` of the job into the screen rectangle.
    BOOL PrintPageInto(HDC dc, int index);
    void CreateToolBar();
    // The one/two pages button's text follows the pages shown.
    void UpdateToolBar();

    CSView* m_pPrintView = nullptr;
    std::unique_ptr<CSPrintInfo> m_pInfo;
    PageInfo m_pageInfo[kMaxPages];
    int m_nZoomState = ZoomOut;
    UINT m_nZoomOutPages = 1;
    UINT m_nMaxPages = kMaxPages;
    UINT m_nPages = 1;
    UINT m_nCurrentPage = 1;
    int m_nSecondPageOffset = 0;
    CSize m_sizePageArea;
    CSize m_screenDpi{96, 96};
    CSize m_printerDpi{96, 96};
    HCURSOR m_hMagnifyCursor = nullptr;
    CToolBar* m_pToolBar = nullptr; // deletes itself with its window
    friend class CSView;
};
