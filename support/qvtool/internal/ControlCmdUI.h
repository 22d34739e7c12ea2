// The CCmdUI that updates a control's state from the frame's update handlers.
#pragma once

#include "platform/mfc/CmdTarget.h"

class CXTPControl;

namespace qvtool {

class ControlCmdUI : public CCmdUI {
public:
    CXTPControl* m_pControl = nullptr;
    void Enable(BOOL bOn = TRUE) override;
    void SetCheck(int nCheck = 1) override;
    void SetRadio(BOOL bOn = TRUE) override;
    void SetText(LPCTSTR lpszText) override;
};

// Updates one control (and nothing when its update is manual) through pTarget's route.
void UpdateControl(CXTPControl* pControl, CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

} // namespace qvtool
