// CXCDockBar and CXCDockContext: the bar framework's dock bar (rows in which bars share the
// length by their width fractions) and the docking state of its bars (floating and docking
// back where they were).
#pragma once

#include "platform/mfcui/DockBar.h"
#include "platform/mfcui/DockContext.h"

class CXCToolBarManager;

class CXCDockBar : public CDockBar {
    DECLARE_DYNCREATE(CXCDockBar)
public:
    CXCDockBar();
    ~CXCDockBar() override;

    int GetVisibleBarCount() const { return GetDockedVisibleCount(); }
    // Redraws the bars that moved in the last layout.
    void FlushRepaints();
    // Rescales the fractions from nFirst on so that the row's visible bars add up to 1, none
    // below the minimum fraction; returns the row's visible count.
    int NormalizeRow(INT_PTR nFirst, CControlBar* pFavoured);
    // 18 pixels of the dock bar's length (0.05 when it has none), within 0..1.
    void UpdateMinFraction();
    // Adds fAmount to the bar's fraction; a result below the minimum is raised to it and the
    // shortfall (negative) returned. A null bar returns fAmount.
    float AddToFraction(float fAmount, CControlBar* pBar);
    INT_PTR InsertAtIndex(INT_PTR nIndex, CControlBar* pBar);
    INT_PTR InsertAsNewRow(INT_PTR nIndex, CControlBar* pBar);
    INT_PTR InsertAsFirstRow(CControlBar* pBar);
    // Places pBar by a drop point (client coordinates): into a row, a new row or a new first
    // or last row.
    void InsertBarAt(CControlBar* pBar, const CRect& rect, CPoint point);

    void DockControlBar(CControlBar* pBar, LPCRECT lpRect = nullptr) override;
    // Always leaves a placeholder where the bar was.
    BOOL RemoveControlBar(CControlBar* pBar, INT_PTR nPosExclude = -1, int nAddPlaceHolder = 0) override;
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;

    CXCToolBarManager* m_pToolBarManager = nullptr;
    CPtrArray m_arrRepaint;
    CControlBar* m_pIncoming = nullptr;
    BOOL m_bRepaintPending = FALSE;
    float m_fMinFraction = 0.05F;

protected:
    bool IsHorz() const { return (m_dwStyle & CBRS_ORIENT_HORZ) != 0; }
    void QueueRepaint(CControlBar* pBar);
    DECLARE_MESSAGE_MAP()
};

class CXCDockContext : public CDockContext {
public:
    explicit CXCDockContext(CControlBar* pBar);
    ~CXCDockContext() override;
    // A docked bar keeps its fraction and floats at its last floating place (or where it
    // stands); a floating one that may dock goes back to its last dock bar and fraction.
    void ToggleDocking() override;
    // Drags the bar from the screen point: an outline follows the mouse (Escape, the right
    // button or an empty input queue cancel); on release the bar docks where a dock bar
    // takes it, else floats there. A floating bar moved 4 pixels or less stays floating.
    void StartDrag(CPoint pt) override;

    CRect m_rectLast;
    CPoint m_ptStart, m_ptLastFeedback;
    int m_nLastRow = -1;
    int m_nPrevFloating = 0;

protected:
    // The side under the drag rectangles (0: none) and its dock bar.
    DWORD CanDock(CDockBar** ppDockBar);
    void Move(CPoint pt);
    void EndDrag();
    BOOL Track();
    CDockBar* m_pOverDockBar = nullptr;
};
