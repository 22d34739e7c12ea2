// CPSlideDesignDlg's state and handlers: the slide pane's layout grid, which follows the
// document's current slide and gives a chosen layout to the selected slides. Its window
// (17217) comes with its template.
#pragma once

#include "apps/qvshow/doc/SlideSite.h"

class CPDoc;

class CPSlideDesignDlg {
public:
    CPSlideDesignDlg();
    ~CPSlideDesignDlg();
    CPSlideDesignDlg(const CPSlideDesignDlg&) = delete;
    CPSlideDesignDlg& operator=(const CPSlideDesignDlg&) = delete;

    // Registers with the document (the controls enabled, the check box from "ShowSlidePane");
    // Detach unregisters. A second Attach detaches first.
    void Attach(CPDoc* doc);
    void Detach();
    // A grid cell chosen: its layout goes to every selected slide as one step.
    void OnSelectCell(int cell);
    // Check box 55199.
    void OnShowPane(bool on);

    int m_row = 0;
    bool m_enabled = false;
    bool m_showPane = false;

private:
    void OnDocumentNotify(UINT hint, LPARAM param);
    class Observer final : public IPDocObserver {
    public:
        explicit Observer(CPSlideDesignDlg* owner) : m_owner(owner) {}
        void OnNotify(IPDocObserver* origin, UINT hint, LPARAM param) override;
        void SetSubject(IPSObserver* s) override { subject = s; }
        int* GetCookie() override { return &cookie; }
        IPSObserver* subject = nullptr;
        int cookie = -1;

    private:
        CPSlideDesignDlg* m_owner;
    };
    Observer m_observer{this};
    CPDoc* m_doc = nullptr;
};
