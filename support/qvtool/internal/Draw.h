// Drawing and measuring helpers of the toolkit's painters.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/mfc/Geometry.h"
#include "platform/win/WinDef.h"

class CDC;

namespace qvtool {

// The text without "&" marks ("&&" stays one "&").
CString StripAmpersands(const CString& text);
// Extent of the text (marks stripped) in the font on a screen DC; a text of several lines is
// as wide as its widest.
CSize MeasureText(HFONT hFont, const CString& text);
int LineHeight(HFONT hFont);
void FillRect(CDC* pDC, const CRect& rc, COLORREF clr);
void FrameRect(CDC* pDC, const CRect& rc, COLORREF clr);
// Draws text (marks shown as underlines by DrawText) in the rectangle with the flags.
void DrawText(CDC* pDC, const CString& text, CRect rc, UINT nFormat, COLORREF clr, HFONT hFont);
// Splits a command's string "description\ncaption" (one text: caption and tooltip).
void SplitCommandString(const CString& text, CString& caption, CString& tooltip, CString& description);
// The caption on one line: its line breaks become spaces.
CString OneLine(CString caption);

// The room a large ribbon button's drop arrow takes after its caption's second line.
constexpr int kLargeArrowRoom = 10;
// A large ribbon button's caption on its two lines: a line break in it splits it there; with a
// drop arrow it splits at the space that makes the wider line (the arrow after the second)
// narrowest, one word standing alone on the first line with the arrow alone below it; without
// an arrow it stays on one line.
void SplitLargeCaption(HFONT hFont, const CString& caption, bool bArrow, CString& first, CString& second);
// The width of those lines, the arrow's room included.
int LargeCaptionWidth(HFONT hFont, const CString& caption, bool bArrow);
// A drop arrow (a small downward triangle) centred on the point.
void DrawDropArrow(CDC* pDC, CPoint center, COLORREF clr);

} // namespace qvtool
