// CPSlideSorterView: the slides as thumbnails, a zoomable grid in the sorter tab or one fitted
// column in the child frame's sorter pane. The view holds the thumbnail list (a list view over
// the whole client area that draws, selects and moves the slides) and steps its zoom through
// a table.
#pragma once

#include "apps/qvshow/ui/PView.h"

#include <memory>

class CPThumbnailRenderer;
class CPListCtrl;

class CPSlideSorterView : public CPView {
    DECLARE_DYNCREATE(CPSlideSorterView)
public:
    enum : UINT { kOpenSlide = 40262, kOpenMessage = 1281, kZoomIn = 42005, kZoomOut = 42006, kStatusPosition = 17310 };

    CPSlideSorterView();
    ~CPSlideSorterView() override;

    // The zoom table's next step up or down from z (1.0 and 0.25 at the ends).
    static float ZoomInStep(float z);
    static float ZoomOutStep(float z);

    CString GetZoomList() override;
    void SetZoom(float zoom, bool fit) override;
    // -1 in pane mode.
    float GetZoom() override;
    void OnDocumentNotify(UINT hint, LPARAM param) override;
    void OnDraw(CDC* pDC) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void SetPaneMode();
    bool IsPaneMode() const { return m_pane; }
    CPThumbnailRenderer* Renderer() const;
    CPListCtrl* List() const { return m_list.get(); }
    // The item rectangle of slide index i in the client area.
    RECT ItemRect(int i) const;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnZoomIn();
    afx_msg void OnZoomOut();
    afx_msg void OnUpdateZoom(CCmdUI* pCmdUI);
    afx_msg void OnEditNothing() {}
    afx_msg void OnUpdateEditDisabled(CCmdUI* pCmdUI);
    afx_msg void OnOpenSlide();
    afx_msg LRESULT OnOpenMessage(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<CPListCtrl> m_list;
    bool m_pane = false;
};
