// The ribbon's galleries: functions by category, AutoSum, borders, chart types, freeze panes,
// margins, orientation and paper sizes. The command bars ask the main frame for a control by a placeholder
// id of the language library's menus; the table below names the builder of each.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinDef.h"

class CXTPCommandBars;
class CXTPControl;
class CXTPControlGallery;
class CXTPRibbonBar;
struct XTP_COMMANDBARS_CREATECONTROL;

namespace qvcalc::galleries {

// Builds the gallery of the placeholder id into the record (its control); TRUE when it did, or
// for the placeholder that stands for nothing (37600). FALSE for ids the table lacks and for
// builders that cannot build (the paper sizes without a default printer), so that creation
// goes on.
BOOL CreateGalleryForControl(UINT id, XTP_COMMANDBARS_CREATECONTROL* record, CXTPCommandBars* bars);

// Adds the names of the built-in functions of a category, in table order; their number.
int AddBuiltInFunctionItems(CXTPControlGallery* gallery, int category);

// The number formats' drop-down on control 37280 of group 37255; nothing when it is missing.
void AttachNumberFormatGallery(CXTPRibbonBar* ribbon, CXTPCommandBars* bars);

// The printer's forms become the stored form list (sizes by position, paper code - 1); a
// printer that cannot be opened leaves the list as it was. FALSE then.
BOOL LoadPrinterForms(const char16_t* deviceName);
// A paper's size as the paper gallery describes it (string 10601 with the width and height in
// centimetres or inches by the locale's measurement system); 0 by 0 for a code past the stored
// forms.
CString FormatPaperSizeText(int paperCode);
void ResetPrinterFormsForTesting();

} // namespace qvcalc::galleries
