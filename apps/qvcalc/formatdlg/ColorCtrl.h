// The spreadsheet's 56-colour palette grid with its no-colour box, subclassing a dialog
// control. (The shared control library has an unrelated class of the same name: this one
// lives in the spreadsheet's namespace.)
#pragma once

#include "platform/mfcui/Wnd.h"

namespace qvcalc {

class CSColorCtrl : public CWnd {
public:
    // Palette index 0-55, or -1 for no colour.
    int selection = -1;

    // Over entries 0-55 by the sum of channel differences; an exact match at once, else the
    // first of the nearest.
    static int NearestColorIndex(COLORREF rgb);
    // 0xFFFFFF for no colour.
    COLORREF GetSelectedColor() const;
    void SelectPaletteIndex(int index);
    int GetNormalizedSelection() const;
    // The selection a click at (x, y) gives: -1 in the no-colour box, the cell's entry, or
    // `unchanged` beside the cells.
    static int HitTest(int x, int y, int unchanged);
    // The selection a key gives from `selection`: the arrows move over the grid (Up from its first
    // row and Left from its first cell to no colour), Home and End to its first and last cells;
    // -2 for other keys.
    static int KeyTarget(int selection, UINT key);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint(HDC dc);
    // Selects and tells the parent, as a click does.
    void Choose(int index);
};

} // namespace qvcalc
