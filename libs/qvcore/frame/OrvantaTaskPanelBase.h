// COrvantaTaskPanelBase: the base of the programs' task panels; it keeps a brush for them
// (none until a program makes one), destroyed with the panel.
#pragma once

#include "platform/mfcui/GdiObject.h"
#include "support/qvtool/taskpanel/TaskPanel.h"

class COrvantaTaskPanelBase : public CXTPTaskPanel {
    DECLARE_DYNAMIC(COrvantaTaskPanelBase)
public:
    COrvantaTaskPanelBase();
    ~COrvantaTaskPanelBase() override;

    CBrush m_brush;
};
