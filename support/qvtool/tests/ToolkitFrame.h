// A frame of the toolkit's tests: an MDI frame with command bars that records the commands,
// notifications and toolkit requests it gets, and offers update handlers to drive.
#pragma once

#include "platform/mfc/AppProfile.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/user/TestInput.h"
#include "platform/win/tests/RegistryTestDir.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/FrameWnd.h"

#include <functional>
#include <string>
#include <vector>

namespace qvtooltest {

inline std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

class CToolkitFrame : public CXTPMDIFrameWnd {
    DECLARE_DYNCREATE(CToolkitFrame)
public:
    CToolkitFrame();
    ~CToolkitFrame() override;

    // What the frame answers the toolkit when it asks for a control or a bar.
    std::function<CXTPControl*(XTP_COMMANDBARS_CREATECONTROL*)> createControl;
    std::function<CXTPCommandBar*(XTP_COMMANDBARS_CREATEBAR*)> createBar;
    BOOL saveDisabled = TRUE;
    BOOL boldChecked = TRUE;
    // The values the frame owns for the customise options (style is a byte).
    int theme = 5;
    BYTE style = 1;
    int skin = 2;
    // The item of the last task-panel click.
    void* lastTaskItem = nullptr;

    afx_msg void OnNew() { Events().push_back("command 57600"); }
    afx_msg void OnCut() { Events().push_back("command 57635"); }
    afx_msg void OnPaste() { Events().push_back("command 57637"); }
    afx_msg void OnBold() { Events().push_back("command 40020"); }
    afx_msg void OnForward() { Events().push_back("command 40030"); }
    afx_msg void OnUpdateSave(CCmdUI* pCmdUI) { pCmdUI->Enable(!saveDisabled); }
    afx_msg void OnUpdateBold(CCmdUI* pCmdUI) { pCmdUI->SetCheck(boldChecked); }
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
    afx_msg void OnGalleryExecute(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnComboExecute(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSetTheme(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnGetTheme(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSetStyle(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnGetStyle(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSetSkin(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnGetSkin(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTabChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSliderScroll(NMHDR* pNMHDR, LRESULT* pResult);
    // Fields 40080 and 40081: "edit <id> entered <text>" and "edit <id> spin <step>".
    afx_msg void OnEditNotify(UINT nId, NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnTaskPanelNotify(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDockingPaneNotify(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPropertyGridNotify(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCreateControl(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCreateCommandBar(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnInitCommandsPopup(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

// A test's registry in a temporary folder, with the application profile pointing at it.
class ProfileScope {
public:
    ProfileScope();
    ~ProfileScope();
    qvmfc::AppProfile& profile() { return m_profile; }

private:
    TempConfigDir m_dir;
    qvmfc::AppProfile m_profile;
    qvmfc::AppProfile* m_old;
};

// Runs the queue (sent, posted, paint) until it is empty, through the frame's pre-translation.
void Pump(CWnd* pFrame);
// The window's pixel at a client point, after what is pending has painted.
COLORREF PixelAt(HWND hWnd, int x, int y);

} // namespace qvtooltest
