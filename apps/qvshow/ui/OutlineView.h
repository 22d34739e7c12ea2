// CPOutlineView: the slides of the current collection by name in a tree, one root item per
// slide; picking an item makes its slide current, dragging an item moves its slide, and the
// keyboard navigates, deletes and duplicates slides.
#pragma once

#include "apps/qvshow/ui/PView.h"
#include "platform/mfcui/AfxCmn.h"

class CPSlide;

class CPOutlineView : public CPView {
    DECLARE_DYNCREATE(CPOutlineView)
public:
    enum : UINT {
        kTreeId = 18063, kItemBitmap = 17006, kSelectedBitmap = 17007, kAccelerators = 17115,
        kDuplicate = 40200, kPrevious = 40249, kNext = 40250, kFirst = 40251, kLast = 40252, kDelete = 57632
    };

    CPOutlineView();
    ~CPOutlineView() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnInitialUpdate() override;
    void OnDocumentNotify(UINT hint, LPARAM param) override;
    void RebuildTree();
    CTreeCtrl& Tree() { return m_tree; }
    // The drag of an item's slide begins (nothing when the item has no slide).
    void BeginDrag(HTREEITEM item, POINT start);
    // The button is released at a point of the tree's client area.
    void EndDrag(POINT pt);
    bool IsDragging() const { return m_dragging; }
    CImageList* DragImage() const { return m_dragImage; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnSelChanged(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnBeginDrag(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnDelete();
    afx_msg void OnUpdateDelete(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
    afx_msg void OnDuplicate();
    afx_msg void OnPrevious();
    afx_msg void OnNext();
    afx_msg void OnFirst();
    afx_msg void OnLast();
    DECLARE_MESSAGE_MAP()

private:
    HTREEITEM AppendItem(CPSlide* slide);
    HTREEITEM FindItem(int id) const;
    void DrawInsertionLine(const RECT& line);
    // Ends the image-list drag and deletes the drag image; nothing without one.
    void ForgetDragImage();

    CTreeCtrl m_tree;
    CImageList m_images;
    HACCEL m_accel = nullptr;
    bool m_updating = false;
    CPSlide* m_dragged = nullptr; // one reference while dragging
    CImageList* m_dragImage = nullptr; // the dragged item's picture, owned while dragging
    POINT m_dragStart{};
    RECT m_line{-1, -1, -1, -1};
    bool m_dragging = false;
};
