// CMFSyntaxEditFrame: the macro editor's MDI child: the modules tree left, the text right.
#pragma once

#include "platform/mfcui/MdiChildWnd.h"
#include "platform/mfcui/Splitter.h"

class CMFModulesTreeView;
class CMFSyntaxEditView;
class CStatusBar;

class CMFSyntaxEditFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CMFSyntaxEditFrame)
public:
    CMFSyntaxEditFrame();
    ~CMFSyntaxEditFrame() override;

    // Null until the splitter exists, as is GetTextView, so callers must check.
    CMFModulesTreeView* GetTreeView() const;
    CMFSyntaxEditView* GetTextView() const;
    // 0 the tree, 1 the text.
    void SetActivePane(int pane);
    // One answer for all frames, taken from the last activation message handled.
    static bool IsMacroEditorActive();
    // Null until a frame has been created while the main window existed.
    static CStatusBar* GetSharedStatusBar();
    void ActivateFrame(int nCmdShow = -1) override;

protected:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd) override;
    afx_msg void OnClassBrowser();
    DECLARE_MESSAGE_MAP()

private:
    // Column 0 holds the tree and column 1 the text; SetActivePane takes these column numbers.
    CSplitterWnd m_splitter;
};
