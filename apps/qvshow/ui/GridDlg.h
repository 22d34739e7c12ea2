// CPGridDlg's spacing check: the spacing typed in the box is refused below 3 (the box then shows
// 3.00 and the dialog stays open).
#pragma once

#include <string>
#include <string_view>

class CPDoc;

namespace CPGridDlg {

// True when the text (a number in the unit; 0 when it does not parse) may end the dialog;
// otherwise `shown` is what the box shows now.
bool CheckSpacing(std::u16string_view text, double& spacing, std::u16string& shown);
// The spacing as the box shows it, "%.2f".
std::u16string FormatSpacing(double spacing);

// Headless: the dialog's answers from the script under its caption (check boxes 55151 snap to
// grid, 55152 grid, 55156 guides, 55158 snap to the slide's sides with "1" or "0"; box 55154 the
// spacing); a spacing below 3 keeps it open for the next answer. On OK the values go to the
// document and the settings; false when cancelled (nothing changes).
bool Run(CPDoc* doc);

} // namespace CPGridDlg
