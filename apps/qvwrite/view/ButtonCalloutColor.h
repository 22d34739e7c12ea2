// CWButtonCalloutColorControl: the colour swatch of the callout page, a rectangle of its colour
// with a raised edge. It starts with the line colour of the frame around the active view's
// caret text (black without a view or frame).
#pragma once

#include "platform/mfcui/Wnd.h"

class CWButtonCalloutColorControl : public CWnd {
public:
    CWButtonCalloutColorControl();
    ~CWButtonCalloutColorControl() override;

    // The window class of the swatch buttons, registered once per process; null when the
    // registration failed.
    static LPCWSTR RegisterWindowClass();

    COLORREF GetColour() const { return m_colour; }
    // Repaints the swatch when the window exists.
    void SetColour(COLORREF colour);
    // The swatch into a client rectangle.
    void Paint(HDC dc, const RECT& client) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    COLORREF m_colour = 0;
};
