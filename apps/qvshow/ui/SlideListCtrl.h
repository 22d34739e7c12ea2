// CPListCtrl: the slides as a list view in icon mode, one item a slide in order, each drawn as
// its cached thumbnail with its number (crossed out for a hidden slide). It follows the
// document, turns the list's selection into the document's, deletes slides with Delete and
// moves them by drag and drop.
#pragma once

#include "apps/qvshow/doc/SlideSite.h"
#include "apps/qvshow/ui/ThumbnailRenderer.h"
#include "platform/mfcui/AfxCmn.h"

#include <memory>

class CPDoc;
class CPSlide;

class CPListCtrl : public CListCtrl {
    DECLARE_DYNAMIC(CPListCtrl)
public:
    enum : UINT { kOpenMessage = 1281, kSelectAll = 57642, kSlidesMenu = 17106, kEmptyMenu = 17108, kOpenSlide = 40262 };

    CPListCtrl();
    ~CPListCtrl() override;

    // Creates the window and observes the document; FALSE when the window cannot be made.
    BOOL CreateList(DWORD style, const RECT& rect, CWnd* parent, UINT id, CPDoc* doc);
    // The image list at the item size, the spacing, the items; the thumbnails are drawn on the
    // list's first paint, on this thread.
    void InitThumbnails();
    // One item a slide, in order, the current slide's selected.
    void FillItems();
    virtual void OnDocumentNotify(UINT hint, LPARAM param);
    CPThumbnailRenderer& Renderer() { return m_renderer; }
    void SetPaneMode();
    bool IsPaneMode() const { return m_pane; }
    void SelectAll();
    // The image list and icon spacing after the item size changed (zoom, mode, page).
    void UpdateSpacing();

    // Where moved items go for a client point: insert before that item; -1 below the view.
    int DropPosition(POINT pt) const;
    // Moves the selected slides to insert before item `target` (-1: after the last).
    void MoveSelectedTo(int target);
    bool IsDragging() const { return m_dragging; }
    int HotItem() const { return m_hot; }
    // The item's rectangle of the item size (its position less the origin).
    RECT ItemBox(int item) const;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    // Through a memory DC filled with the toolkit's colour, into which the list view paints.
    afx_msg void OnPaint();
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    // The item under the pointer becomes the selection unless it is selected already; then the
    // slides' menu (17106) or the empty list's (17108) through the program's command bars.
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnBeginDrag(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnItemChanged(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnItemActivate(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnCustomDraw(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnSelectAllCommand() { SelectAll(); }
    DECLARE_MESSAGE_MAP()

private:
    class XSDocObserver final : public IPDocObserver {
    public:
        explicit XSDocObserver(CPListCtrl* owner) : m_owner(owner) {}
        void OnNotify(IPDocObserver* origin, UINT hint, LPARAM param) override;
        void SetSubject(IPSObserver* s) override { subject = s; }
        int* GetCookie() override { return &cookie; }
        int cookie = -1;
        IPSObserver* subject = nullptr;

    private:
        CPListCtrl* m_owner;
    };

    CPSlide* SlideOfItem(int item) const;
    int ItemOfSlide(int slideId) const;
    void InsertSlideItem(CPSlide* slide);
    void SortByPosition();
    void DrawItem(HDC dc, int item, UINT state);
    void DrawMarker(HDC dc);
    void ApplyImageList();

    CPDoc* m_doc = nullptr;
    XSDocObserver m_observer{this};
    CPThumbnailRenderer m_renderer;
    HIMAGELIST m_images = nullptr;
    bool m_pane = false;
    RECT m_client{};
    int m_hot = -1;
    int m_dragItem = -1, m_drop = -1;
    bool m_dragging = false;
    bool m_pendingReplace = false;
    bool m_tracking = false;
    bool m_guard = false;
};
