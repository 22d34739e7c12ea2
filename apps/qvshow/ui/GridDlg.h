// CPGridDlg's spacing check: the spacing typed in the box is refused below 3 (the box then shows
// 3.00 and the dialog stays open).
#pragma once

#include <string>
#include <string_view>

namespace CPGridDlg {

// True when the text (a number in the unit; 0 when it does not parse) may end the dialog;
// otherwise `shown` is what the box shows now.
bool CheckSpacing(std::u16string_view text, double& spacing, std::u16string& shown);
// The spacing as the box shows it, "%.2f".
std::u16string FormatSpacing(double spacing);

} // namespace CPGridDlg
