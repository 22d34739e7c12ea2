// The pattern fill page: one of 48 two-colour 8 x 8 patterns with its foreground and background
// colours and the fill transparencies, in a drawing-server attribute set.
#pragma once

#include "libs/qvctrls/colour/ColourPicker.h"
#include "libs/qvctrls/grid/PictureGrid.h"
#include "libs/qvdialogs/format/FillPage.h"

namespace QVComDlg {

// Cells painted with the pattern of their index in the two colours.
class CPatternGrid : public CPictureGrid {
public:
    CPatternGrid();
    ~CPatternGrid() override;

    COLORREF m_setColour = RGB(255, 255, 255); // the pattern's 1 bits
    COLORREF m_clearColour = RGB(0, 0, 0);     // its 0 bits

protected:
    void DrawTheImage(CDC* pDC, int index, const CRect& rect) override;
};

class CPatternsDlg : public CFillPage {
public:
    enum { IDD = 16210 };
    CPatternsDlg(IAttributeSet* set, CWnd* parent);
    ~CPatternsDlg() override;

    // Loads the page from the set; 1, also without one.
    int ReinitDialog();
    BOOL OnInitDialog() override;
    CPatternGrid& Grid() { return m_grid; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnColorChanged(COLORREF colour, int control);
    void OnPatternChanged(int index);
    void RedrawGrid();

    QVComCtrl::CColourPicker m_foreground, m_background;
    CPatternGrid m_grid;
};

} // namespace QVComDlg
