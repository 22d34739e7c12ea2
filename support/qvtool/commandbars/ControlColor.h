// Colour controls: a popup whose icon shows its colour (CXTPControlPopupColor), a button that
// carries a colour (CXTPControlButtonColor) and the grid of the standard colours
// (CXTPControlColorSelector), which reports the colour chosen by CBN_XTP_EXECUTE.
#pragma once

#include "support/qvtool/commandbars/ControlButton.h"

#include <vector>

class CXTPControlPopupColor : public CXTPControlPopup {
    DECLARE_DYNCREATE(CXTPControlPopupColor)
public:
    CXTPControlPopupColor();
    COLORREF GetColor() const { return m_clr; }
    void SetColor(COLORREF clr);
    void Copy(CXTPControl* pControl, BOOL bRecursive = FALSE) override;
    void Draw(CDC* pDC) override;

private:
    COLORREF m_clr = 0;
};

class CXTPControlButtonColor : public CXTPControlButton {
    DECLARE_DYNCREATE(CXTPControlButtonColor)
public:
    CXTPControlButtonColor();
    COLORREF GetColor() const { return m_clr; }
    void SetColor(COLORREF clr) { m_clr = clr; }
    void Copy(CXTPControl* pControl, BOOL bRecursive = FALSE) override;

private:
    COLORREF m_clr = COLORREF(-1);
};

class CXTPControlColorSelector : public CXTPControl {
    DECLARE_DYNCREATE(CXTPControlColorSelector)
public:
    CXTPControlColorSelector();
    // The chosen (checked) colour; -1 when none.
    COLORREF GetColor() const { return m_clr; }
    void SetColor(COLORREF clr) { m_clr = clr; }
    // The colour under the mouse; -1 when none.
    COLORREF GetSelectedColor() const;
    int GetSelectedIndex() const { return m_nHover; }
    int GetColorCount() const { return int(m_colors.size()); }
    COLORREF GetColorAt(int nIndex) const;
    // The swatch at a point of the bar; -1 when none.
    int HitTestColor(CPoint pt) const;
    // Swatch nIndex's rectangle on the bar.
    CRect GetSwatchRect(int nIndex) const { return SwatchRect(nIndex); }
    // The name of swatch nIndex (its tip); empty for a bad index or a missing string.
    CString GetColorName(int nIndex) const;
    // The user picks swatch nIndex: it becomes the colour and the control executes; a bad
    // index does nothing.
    void SelectAndExecute(int nIndex);

    void OnMouseMove(CPoint point) override;
    void OnSetSelected(int bSelected) override;
    void OnClick(BOOL bKeyboard, CPoint pt) override;
    void Copy(CXTPControl* pControl, BOOL bRecursive = FALSE) override;
    CSize GetSize(CDC* pDC) override;
    void Draw(CDC* pDC) override;

protected:
    BOOL IsValueControl() const override { return TRUE; }
    CRect SwatchRect(int nIndex) const;

private:
    std::vector<COLORREF> m_colors;
    COLORREF m_clr = COLORREF(-1);
    int m_nHover = -1;
};
