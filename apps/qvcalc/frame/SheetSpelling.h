// The sheet's spelling command: the spelling task pane's session over a range of the active
// sheet, started from the active cell, on the application's speller.
#pragma once

#include "platform/win/WinDef.h"

class CSDoc;
class CSSpreadView;

// A running session ends; otherwise the spelling pane (string 10725) opens and a session starts
// over the range from the active cell, the cell editor showing the active cell in spelling
// mode. Nothing without the application's speller or the view's frame data.
void RunSheetSpelling(CSSpreadView& view, POINT active, const RECT& range);
// A running session over the sheet ends (the sheet's window is going).
void EndSheetSpelling(const CSDoc* sheet);
// The sheet a running session checks; null without one.
const CSDoc* GetSheetSpellingSheet();
