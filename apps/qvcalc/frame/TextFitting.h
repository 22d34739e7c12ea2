// Putting cell text into a width: lines broken word-wise (character-wise for a word too long),
// the number of significant digits with which a number fits, a cell text's extent in its own
// font, a font's average character size, and device pixels against the sheet's 1/96-inch units
// at a zoom.
#pragma once

#include "platform/win/WinDef.h"

#include <string>
#include <vector>

class CSCharWidths;
class CSFormat;

// One token at the cursor: a line feed is passed and answers true (an explicit break). Else
// false: in word mode the run up to the next line feed, space or "-", outside it the run of
// spaces and "-" there (maybe empty). The cursor passes the token.
bool NextWrapToken(const char16_t*& cursor, std::u16string& token, bool wordMode);
// The text wrapped to the width, its lines joined by line feeds, at most 4095 characters; the
// count of lines. A width below 1 gives 0 and leaves the text; an empty text gives 0 and "".
// On a metafile DC, lines (when asked for) receive the lines.
int WrapTextToWidth(std::u16string& text, HDC dc, int width, std::vector<std::u16string>* lines = nullptr);
// "%.*G" of the value (precision 1 to 17) from its 15 significant digits, a tie rounded away
// from zero.
std::u16string FormatNumberDigits(double value, int precision);
// The text of the value with the most significant digits ("%.*G", 1 to 14) that fits the width,
// and its pixel width; -1 (the text empty) when none does. Measured with widths (the DC's
// selected font's) when given.
int FitNumberToWidth(std::u16string& out, HDC dc, int width, double value, CSCharWidths* widths = nullptr);
// The text's extent in the format's font at 100 %, in units; wrapped to the column when the
// format wraps and the text is wider. 0 x 0 when the font cannot be made. Without a DC the
// screen's.
SIZE* MeasureCellText(const std::u16string& text, const CSFormat& format, SIZE* size, int columnWidth, HDC dc = nullptr);
// The font's average character width and height on the screen; 0, 0 when unreadable.
void GetFontMetrics(HFONT font, SIZE& size);
bool IsMetafileDC(HDC dc);

int DeviceToUnitsY(HDC dc, int v);
int DeviceToUnitsX(HDC dc, int v, int zoom);
int UnitsToDeviceY(HDC dc, int v, int zoom);
int UnitsToDeviceX(HDC dc, int v, int zoom);
