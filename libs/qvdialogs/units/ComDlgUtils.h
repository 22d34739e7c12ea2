// Numbers with units for the dialogs and the programs' own dialogs: lengths are points.
#pragma once

#include "platform/win/WinDef.h"

class CWnd;

namespace QVComDlgUtils {

// The text's value in points ("2.54 cm" → 72), or the plain number for "%", "°" and no
// unit; a text that ends after the number takes defaultUnit (null: none). 0.0 for a unit it
// does not know. The number uses the user's decimal separator; blanks after the unit are
// ignored.
double ParseNumber(LPCWSTR text, LPCWSTR defaultUnit);
// Writes the value with two decimals (none for a whole number), a blank and the unit; "%%"
// in the unit gives "%". The text is cut to fit the buffer; nothing for a null buffer or size 0.
void FormatOutput(LPWSTR buffer, int size, double value, LPCWSTR unit);
// As above with the unit text of a string id (empty when the language library lacks it).
void FormatOutput(LPWSTR buffer, int size, double value, UINT unitId);
// 1 when a and b are equal after rounding to hundredths, else 0.
int IsEqual(float a, float b);

} // namespace QVComDlgUtils

namespace qvdialogs {

// The value in points as the window's text ("12 pt").
void SetPointsText(double value, CWnd* window);
void SetUnitText(LPCWSTR unit, double value, CWnd* window);
// 16.16 fixed point.
float FixedToFloat(INT v);
// For non-negative values (transparencies); the fraction's bits are ORed into the low word.
INT FloatToFixed(float x);
// One step of a scroll bar control (WM_HSCROLL code and thumb position): lines by 1, pages by
// the bar's page, home and end to the ends, the thumb where it is; clamped and set. The new
// position; other codes change nothing.
int ScrollStep(HWND bar, UINT code, UINT thumb);

} // namespace qvdialogs
