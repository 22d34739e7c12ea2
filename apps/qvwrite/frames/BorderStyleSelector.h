// CWBorderStyleControlSelector: the grid inside the border-style popup of the command bars. Its
// nine rows show the standard frame-line styles in the active view's border colour; a click makes
// the row the view's border style and sends the control's command.
#pragma once

#include "support/qvtool/commandbars/Control.h"

class CWBorderStyleControlSelector : public CXTPControl {
    DECLARE_DYNCREATE(CWBorderStyleControlSelector)
public:
    static constexpr int RowCount = 9, CellSize = 23, Margin = 8;

    CWBorderStyleControlSelector();
    ~CWBorderStyleControlSelector() override;

    // The row under a point in bar coordinates; -1 outside the control or between rows.
    int HitTest(CPoint point) const;
    // The cell of row i in bar coordinates.
    CRect GetRowRect(int i) const;
    int GetHotRow() const { return m_nHotRow; }

    // The clicked row becomes the active view's style index and pen style; then the command.
    void OnExecute() override;
    CSize GetSize(CDC* pDC) override;
    void Draw(CDC* pDC) override;
    // A click on a row while enabled; nothing on a miss.
    void OnClick(BOOL bKeyboard = FALSE, CPoint pt = CPoint(0, 0)) override;
    void OnMouseMove(CPoint point) override;
    // Losing the selection forgets the hovered row.
    void OnSetSelected(int bSelected) override;

    // Paints the sample of row i (0..8) into rc: a band for the solid rows, a pen line for the
    // others; nothing for other rows. The sample is inset by inset pixels at both ends.
    static void DrawLineSample(CDC* pDC, const CRect& rc, int row, COLORREF colour, int inset);

private:
    int m_nHotRow = -1;
    int m_nClickedRow = -1;
};
