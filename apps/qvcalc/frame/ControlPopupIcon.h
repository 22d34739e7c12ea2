// CXTPControlPopupIcon: the formatting bar's split button whose icon follows the item chosen
// last on its popup bar (the border presets).
#pragma once

#include "support/qvtool/commandbars/ControlButton.h"

class CXTPControlPopupIcon : public CXTPControlPopup {
    DECLARE_DYNCREATE(CXTPControlPopupIcon)
public:
    CXTPControlPopupIcon();
};
