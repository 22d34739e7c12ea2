// The colour popup of the colour picker: made on the heap by the button, it deletes itself
// when its window goes. Internal to the library.
#pragma once

#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/GdiObject.h"

namespace QVComCtrl {

class CColourPicker;

// The popup's cell values beside the colour cells 0 to 39.
constexpr int kCustomBox = -2;
constexpr int kDefaultBox = -3;
constexpr int kNoCell = -1;

struct ColourTableEntry {
    COLORREF colour;
    const char16_t* name;
};
// The 40 named colours in display order (row = index / 8).
extern const ColourTableEntry kColourTable[40];

class CColourPopup : public CWnd {
public:
    // Creates the window at the screen point p (moved to fit the screen), captures the mouse.
    // A popup whose window cannot be made stays without one.
    CColourPopup(CPoint p, COLORREF crColour, CWnd* pParentWnd, LPCTSTR szDefaultText, LPCTSTR szCustomText);
    ~CColourPopup() override;

    int GetCurrentSel() const { return m_nCurrentSel; }
    int GetChosenColourSel() const { return m_nChosenColourSel; }
    // The cell's rectangle (client coordinates); empty for a box that does not exist.
    CRect GetCellRect(int nIndex) const;
    const CRect& GetWindowRectScreen() const { return m_WindowRect; }
    int GetBoxSize() const { return m_nBoxSize; }
    int GetMargin() const { return m_nMargin; }
    CToolTipCtrl& GetToolTip() { return m_ToolTip; }

    BOOL PreTranslateMessage(MSG* pMsg) override;
    afx_msg void OnNcDestroy();
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg BOOL OnQueryNewPalette();
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);

protected:
    void PostNcDestroy() override;

private:
    void Initialise();
    BOOL Create(CPoint p, COLORREF crColour, CWnd* pParentWnd, LPCTSTR szDefaultText, LPCTSTR szCustomText);
    void SetWindowSize();
    void CreateToolTips();
    void FindCellFromColour(COLORREF crColour);
    void ChangeSelection(int nIndex);
    void EndSelection(UINT nMessage);
    void DrawCell(CDC* pDC, int nIndex);
    void Cancel();
    int CellAt(int row, int column) const;
    using CWnd::Create;

    int m_nNumColours = 40;
    int m_nNumColumns = 0;
    int m_nNumRows = 0;
    int m_nBoxSize = 18;
    int m_nMargin = 0;
    int m_nCurrentSel = kNoCell;
    int m_nChosenColourSel = kNoCell;
    CString m_strDefaultText;
    CString m_strCustomText;
    CRect m_CustomTextRect;
    CRect m_DefaultTextRect;
    CRect m_WindowRect;
    CFont m_Font;
    CPalette m_Palette;
    COLORREF m_crInitialColour = 0;
    COLORREF m_crColour = 0;
    CToolTipCtrl m_ToolTip;
    CWnd* m_pParent = nullptr;
    BOOL m_bChildWindowVisible = FALSE;

    DECLARE_MESSAGE_MAP()
};

} // namespace QVComCtrl
