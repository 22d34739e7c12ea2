// The colour grid: 56 swatches (7 rows of 8) below a "No Color" button; a click selects and
// tells the parent with WM_COMMAND (wParam 0, lParam the control's window).
#pragma once

#include "platform/mfcui/Wnd.h"

#define CLR_QV_NOCOLOR 0xFFFFFFFFu

class CSColorCtrl : public CWnd {
public:
    CSColorCtrl();
    ~CSColorCtrl() override;

    // The selected swatch's colour; 0xFFFFFFFF for "No Color".
    COLORREF GetColor() const;
    // 0xFFFFFFFF selects "No Color"; any other value the nearest swatch.
    void SetColor(COLORREF cr);
    // The nearest of the first 48 swatches (sum of channel differences; the first of equals).
    int GetColorIndex(COLORREF cr) const;
    int GetSelectedIndex() const { return m_nSelected; }

    static COLORREF Colors[56];
    static COLORREF SysColors[16];

    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnPaint();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);

private:
    CRect SwatchRect(int index) const;
    void Notify();

    int m_nSelected = -1;
    int m_nCellWidth = 12;
    int m_nCellHeight = 12;
    int m_nNoColorWidth = 138;
    int m_nNoColorHeight = 30;
    int m_nColumnPitch = 18;
    int m_nRowPitch = 18;
    CString m_strNoColor;

    DECLARE_MESSAGE_MAP()
};
