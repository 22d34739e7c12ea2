// The font dialog on a display: the system's font families (as font enumeration gives them),
// the styles, the sizes with a field for any size, strikeout, underline and the text colour
// (with CF_EFFECTS), a sample in the chosen font, OK and Cancel. OK refuses a face that is
// not in the list and a size that is no number, saying so in a message box.
#pragma once

struct tagCHOOSEFONTW;

namespace qvmfc {

// IDOK with the font in *lpLogFont, iPointSize (tenths of a point) and rgbColors; IDCANCEL;
// -1 when the window cannot be made.
int RunFontDialogOnDisplay(tagCHOOSEFONTW& cf);

} // namespace qvmfc
