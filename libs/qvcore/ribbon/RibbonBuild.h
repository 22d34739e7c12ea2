// Building the toolkit's ribbon from a ribbon model and binding the icons of an icon model,
// and the font-name and font-size combo boxes with their gallery popups that the ribbon and
// the classic tool bars share.
#pragma once

#include "libs/qvcore/ribbon/RibbonDefs.h"

class CXTPRibbonBar;
class CXTPCommandBars;
class CXTPControl;

// Appends the model's tabs, groups and controls to the bar (what is there stays); nothing for
// a null bar.
void recreateRibbons(CXTPRibbonBar* pRibbonBar, Ribbons& ribbons);
// Binds the model's icons to their command ids in the command bars' image manager; nothing for
// null command bars.
void SetIcons(CXTPCommandBars* pCommandBars, Icons& icons);

namespace qvcore {
// A font-name combo (drop-down list, auto-completion, width 145) whose popup is a gallery of the
// fonts (id 42159); the caller owns it.
CXTPControl* CreateFontNameCombo(CXTPCommandBars* pCommandBars);
// A font-size combo (drop-down list, width 45) whose popup is a gallery of sizes (id 42160).
CXTPControl* CreateFontSizeCombo(CXTPCommandBars* pCommandBars);
} // namespace qvcore
