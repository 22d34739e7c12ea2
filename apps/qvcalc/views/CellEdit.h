// CSCellEdit: the editor laid over the edited cell: the cell's font, colours and alignment at the
// view's zoom, a window that grows with the text (sideways, then downwards when wrapping),
// Alt+Enter for a line break with wrapping, following the cell when the view scrolls, and a
// taller row after a wrapped entry.
#pragma once

#include "apps/qvcalc/views/Edit.h"

class CSFormat;

// The edit control's vertical-scroll notification (the plain control's headers lack it).
#ifndef EN_VSCROLL
#define EN_VSCROLL 0x0602
#endif

class CSCellEdit : public CSEdit {
    DECLARE_DYNAMIC(CSCellEdit)
public:
    CSCellEdit();
    ~CSCellEdit() override;

    BOOL CommitEdit() override;
    void CancelEdit() override;
    void SetEditText(std::u16string_view text) override;
    void ReplaceSelection(std::u16string_view text) override;

    // Where the editor sits: the edited cell (a merged span included), its pane and its view.
    void SetCell(const RECT& range, WORD pane, CSSpreadView* view);
    RECT GetCellRange() const { return m_range; }
    WORD GetPane() const { return m_pane; }
    // Font, colours, alignment and wrap from the cell's display format, then a resize.
    void InitFromFormat(const CSFormat& format);
    // The font and text colour rebuilt from what a format command sets, then a resize.
    void ApplyFontFormat(const CSFormat& format);
    void SetBackgroundColor(COLORREF rgb);
    // After the view scrolled: shown with the formula bar's text while the cell shows, else hidden.
    void UpdatePosition();
    // Grows the window for the text (the control's own without one); flags go to SetWindowPos.
    void AutoSize(const std::u16string* text, UINT flags);
    // The client rectangle at the cell's origin + (1, 1); right-aligned it ends at the cell's right.
    RECT GetEditRect() const;
    bool IsWrapping() const { return m_wrap; }
    bool IsClipped() const { return m_clipped; }
    int GetLineCount() const { return m_lineCount; }
    int GetHAlign() const { return m_hAlign; }
    HFONT GetCellFont() const { return m_font; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL KeepsEditingOnFocusTo(HWND next) const override;
    // The control's vertical scroll, reflected by the parent, resizes the window for the text.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    // The cell's rectangle in the view's window (the merged span included).
    RECT CellClientRect() const;
    // Lines of the text broken to the width.
    int CountLines(const std::u16string& text, int width) const;
    void Paint();
    void AltEnter();
    // The row grows so that the wrapped text fits; it never shrinks here.
    void GrowRowForText();
    void ReleaseFont();
    // The window goes; the grid takes the focus when the editor had it.
    void Dismiss();

    RECT m_range{0, 0, 0, 0};
    WORD m_pane = 0;
    HFONT m_font = nullptr;
    COLORREF m_textColor = 0;
    bool m_wrap = false;
    int m_hAlign = 0;
    int m_vAlign = 0;
    int m_lineCount = 1;
    bool m_clipped = false;
    HBRUSH m_background = nullptr;
    COLORREF m_backColor = 0xFFFFFF;
    RECT m_format{0, 0, 0, 0}; // the formatting rectangle (client coordinates)
    static bool s_exactFit;
};
