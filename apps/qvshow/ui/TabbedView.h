// CPTabbedView: the view filling a presentation's child frame, a tab strip whose tabs show the
// slide view (slides, then the same window for masters), the slide sorter, and a fourth tab
// that starts the slide show instead of showing a page.
#pragma once

#include "platform/mfcui/View.h"
#include "support/qvtool/tabs/TabControl.h"

class CPTabbedView : public CView {
    DECLARE_DYNCREATE(CPTabbedView)
public:
    enum : int { kNormal = 2, kMaster = 3, kSorter = 4, kShow = 5 };
    enum : UINT { kTabControlId = 18060 };

    CPTabbedView();
    ~CPTabbedView() override;

    void SelectNormalTab() { SelectTab(kNormal); }
    void SelectMasterTab() { SelectTab(kMaster); }
    void SelectSorterTab() { SelectTab(kSorter); }
    // The selected tab's data; 0 without tabs.
    int GetSelectedTab() const;
    // The first tab with that data, or null.
    CXTPTabManagerItem* FindTab(int data) const;
    void StartShowFromTab();
    void OnDraw(CDC*) override {}
    // The selected page sees a command first (the document's first view gets commands such as
    // printing from the command line), then the view's own routing.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // The selected page's view, or null.
    CView* SelectedPage() const;
    CXTPTabControl& Tabs() { return m_tabs; }

    class CPTabControl final : public CXTPTabControl {
    public:
        explicit CPTabControl(CPTabbedView* owner) : m_owner(owner) {}
        ~CPTabControl() override;
        // The show tab starts the show and is never selected.
        void OnItemClick(CXTPTabManagerItem* pItem) override;

    private:
        CPTabbedView* m_owner;
    };

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnTabChanged(NMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void SelectTab(int data);
    // Makes the document show slides (2, 4) or masters (3).
    void ShowCollectionFor(int data);

    CPTabControl m_tabs{this};
};
