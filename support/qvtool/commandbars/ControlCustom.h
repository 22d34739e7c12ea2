// CXTPControlCustom: a window of the caller's placed on a bar as a control.
#pragma once

#include "support/qvtool/commandbars/Control.h"

class CXTPControlCustom : public CXTPControl {
    DECLARE_DYNCREATE(CXTPControlCustom)
public:
    CXTPControlCustom();
    // The window is not owned; it is moved with the control.
    void SetControl(CWnd* pWnd);
    CWnd* GetControl() const { return m_pWnd; }
    void SetBorders(int cxRight, int cyTop, int cxLeft, int cyBottom);
    CRect GetBorders() const { return m_rcBorders; }
    void SetSize(CSize size) { m_size = size; }
    void Copy(CXTPControl* pControl, BOOL bRecursive = FALSE) override;
    CSize GetSize(CDC* pDC) override;
    void Draw(CDC* pDC) override;
    // Moves the window to the control's place on its bar (the bar calls it after a layout).
    void PlaceWindow();
    void OnClick(BOOL, CPoint) override {}

private:
    CWnd* m_pWnd = nullptr;
    CRect m_rcBorders{0, 0, 0, 0};
    CSize m_size{0, 0};
};
