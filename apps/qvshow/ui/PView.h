// CPView: the base of the presentation's document views. It registers a document observer
// while its window lives and answers the zoom requests (control 1001, codes 201 set and 202
// query) that the frame's commands route to the active view.
#pragma once

#include "apps/qvshow/doc/SlideSite.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/View.h"

class CPDoc;
struct tagNMHDR;

// The record of the zoom requests: the notify header, the factor, the fit byte and (query) the
// zoom list.
struct PZoomNotify {
    NMHDR hdr;
    float zoom = 0;
    BYTE fit = 0;
    CString list;
};

class CPView : public CView {
    DECLARE_DYNAMIC(CPView)
public:
    enum : UINT { kZoomControl = 1001, kSetZoom = 201, kQueryZoom = 202 };

    CPView();
    ~CPView() override;

    virtual CString GetZoomList();
    virtual void SetZoom(float, bool) {}
    virtual float GetZoom() { return -1.0f; }
    virtual float GetFitZoom() { return -1.0f; }
    virtual void OnDocumentNotify(UINT, LPARAM) {}

    void OnDraw(CDC*) override {}
    CPDoc* GetPDoc() const;
    // The observer's registration number; -1 while not registered.
    int ObserverCookie() const { return m_observer.cookie; }

protected:
    // Tells every other observer (this view is skipped).
    void NotifyDocument(UINT hint, LPARAM param);

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg void OnZoomSet(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnZoomQuery(NMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    class XSDocObserver final : public IPDocObserver {
    public:
        explicit XSDocObserver(CPView* owner) : m_owner(owner) {}
        void OnNotify(IPDocObserver* origin, UINT hint, LPARAM param) override;
        void SetSubject(IPSObserver* s) override { subject = s; }
        int* GetCookie() override { return &cookie; }
        int cookie = -1;
        IPSObserver* subject = nullptr;

    private:
        CPView* m_owner;
    };
    XSDocObserver m_observer{this};
};
