// Text measurement for the control bars: on a screen DC, in the bar's font.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/mfc/Geometry.h"
#include "platform/win/WinDef.h"

namespace qvmfc {
// Size of text in hFont (null: DEFAULT_GUI_FONT).
CSize MeasureText(HFONT hFont, const CString& text);
// Height of a line of hFont (null: DEFAULT_GUI_FONT): its tmHeight.
int TextLineHeight(HFONT hFont);
} // namespace qvmfc
