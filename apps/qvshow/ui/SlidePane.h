// The task pane of slide layouts: hosts the slide-design dialog for the active presentation,
// the dialog's window filling the pane.
#pragma once

#include "apps/qvshow/ui/SlideDesignDlg.h"
#include "libs/qvcore/panes/PaneBase.h"

#include <memory>

class CPDoc;

class CPSlidePane : public COrvantaPaneBase {
public:
    enum : UINT { kCaption = 17479 };
    CPSlidePane();
    ~CPSlidePane() override;

    // 1 when the pane window was made (caption string 17479, id 0, the frame as parent), else 0.
    int Create(DWORD dwStyle, const RECT& rect, CWnd* mainFrame, void* unused = nullptr);
    // Nothing without the dialog.
    void AttachDocument(CPDoc* doc);
    void DetachDocument();
    CPSlideDesignDlg* Dialog() const { return m_dialog.get(); }

    void notify(CXTPMDIFrameWnd*, int, void*) override {}
    void onActivate() override {}
    void onDeactivate() override {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::unique_ptr<CPSlideDesignDlg> m_dialog;
};
