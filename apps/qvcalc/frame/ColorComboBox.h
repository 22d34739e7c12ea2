// The dialogs' colour box over the application palette: a swatch with a drop-down arrow that
// opens a popup grid of 40 colours (palette entries 16-55, 8 by 5) or 16 (entries 0-15, 4 by 4).
#pragma once

#include "platform/mfcui/Wnd.h"

// The popup grid: a click on a swatch chooses it and closes; closing tells the owner through
// WM_NOTIFY (idFrom the notify id, code 0).
class CSColorPopupWnd : public CWnd {
public:
    CSColorPopupWnd();
    ~CSColorPopupWnd() override;

    void SetFortyColours(bool forty);
    bool IsFortyColours() const { return m_forty; }
    // true: the colour palette; false: the grey one.
    void SetColourPalette(bool colour) { m_colourPalette = colour; }
    int GetCount() const { return m_count; }
    int GetColumns() const { return m_columns; }
    int GetWidth() const { return m_columns * 18 + 10; }
    int GetHeight() const { return m_rows * 18 + 26; }
    // Opens below the owner's bottom-left corner; FALSE without an owner window.
    BOOL Open(CWnd* owner, UINT notifyId);
    int GetSelected() const { return m_selected; }
    void SetSelected(int index) { m_selected = index; }
    int GetHot() const { return m_hot; }
    bool IsCapturing() const { return m_captured; }
    // The swatch under a client point; -1 beside the grid.
    int HitTest(POINT client) const;
    RECT SwatchRect(int index) const;
    COLORREF SwatchColour(int index) const;
    // Takes the mouse while open.
    void Capture();
    // A key while open: the arrows move the highlight over the grid, Enter chooses it and
    // closes, Escape (and Alt+Up/Down, F4) close with the old choice. FALSE for other keys.
    BOOL OnKey(UINT key, bool alt);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    enum class Look { normal, hot, chosen };
    void Paint(HDC dc);
    void DrawSwatch(HDC dc, int index, Look look);
    void Redraw(int index, Look look);
    void Close();

    UINT m_notifyId = 0;
    CWnd* m_owner = nullptr;
    int m_hot = -1, m_selected = -1;
    bool m_captured = false;
    int m_count = 40, m_rows = 5, m_columns = 8;
    bool m_forty = true;
    bool m_colourPalette = true;
};

class CSColorComboBox : public CWnd {
public:
    enum : UINT { kPopupNotifyId = 1010 };
    CSColorComboBox();
    ~CSColorComboBox() override;

    // A visible child of the dialog at the rectangle.
    BOOL Create(const RECT& rect, CWnd* parent, UINT id);
    // 16 colours in 4 by 4 (palette entries 0-15) instead of 40.
    void SetSixteenColours();
    // true: the colour palette; false: the grey one. Repaints the box and an open popup.
    void SetColourPalette(bool colour);
    // The palette index (minus 16 in the 40-colour mode); an index outside the mode's swatches
    // selects the first.
    void SelectPaletteIndex(int index);
    // The palette's entry nearest to the colour.
    void SelectColour(COLORREF colour);
    // The swatch chosen, 0 to the mode's count - 1.
    int GetSelected() const { return m_selected; }
    // The selection as a palette index (CB_GETCURSEL answers the same).
    int GetPaletteIndex() const;
    COLORREF SwatchColour(int index) const;
    bool IsDropped() const { return m_dropped; }
    CSColorPopupWnd& Popup() { return m_popup; }

protected:
    using CWnd::Create;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint(HDC dc);
    void OnLButtonDown();
    void OnPopupClosed();
    void OpenPopup();
    // Closed: the arrows, Home and End step through the swatches; Alt+Down or F4 opens.
    BOOL OnKey(UINT key, bool alt);

    CSColorPopupWnd m_popup;
    bool m_dropped = false;
    int m_selected = 0;
    bool m_forty = true;
    bool m_colourPalette = true;
};
