// CTreeView: a view that is a tree control. GetTreeCtrl reaches the control's operations on
// the view's own window.
#pragma once

#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/View.h"

class CTreeView : public CView {
    DECLARE_DYNCREATE(CTreeView)
public:
    CTreeView();
    ~CTreeView() override;
    // Valid while the view has its window.
    CTreeCtrl& GetTreeCtrl() const;

protected:
    // The tree control's window class; the default tree styles are the caller's to add.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The control paints itself.
    void OnDraw(CDC* pDC) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnPaint();
    afx_msg void OnNcDestroy();
    DECLARE_MESSAGE_MAP()

private:
    mutable CTreeCtrl m_tree; // the control's operations over this view's window
};
