// CPSlideDesignDlg (template 17217): the slide pane's layout grid, which follows the document's
// current slide and gives a chosen layout to the selected slides. The window is a resizable
// child of the pane; without it (no template) the state and handlers still work.
#pragma once

#include "apps/qvshow/doc/SlideSite.h"
#include "apps/qvshow/ui/SlideLayouts.h"
#include "support/qvtool/misc/ResizeDialog.h"

class CPDoc;

class CPSlideDesignDlg : public CXTPResizeDialog {
public:
    enum : UINT { IDD = 17217 };
    CPSlideDesignDlg();
    ~CPSlideDesignDlg() override;
    CPSlideDesignDlg(const CPSlideDesignDlg&) = delete;
    CPSlideDesignDlg& operator=(const CPSlideDesignDlg&) = delete;

    // Registers with the document (the controls enabled, the check box from "ShowSlidePane");
    // Detach unregisters. A second Attach detaches first; a null document only detaches.
    void Attach(CPDoc* doc);
    void Detach();
    // A grid cell chosen: its name shows and its layout goes to every selected slide as one
    // step. Cells outside the layouts are ignored.
    void OnSelectCell(int cell);
    // Check box 55199.
    void OnShowPane(bool on);
    CPSlidesGrid& GetGrid() { return m_grid; }

    int m_row = 0;
    bool m_enabled = false;
    bool m_showPane = false;

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // A pane's dialog does not end: Enter and Escape change nothing.
    void OnOK() override {}
    void OnCancel() override {}

private:
    void OnDocumentNotify(UINT hint, LPARAM param);
    void EnableControls(bool on);
    // The row's name in 55200 and its cell selected and redrawn.
    void ShowRow();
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
    CPSlidesGrid m_grid;
};
