// The in-place colour popup shared by the programs' colour pickers: a grid of the program's 40
// colours with an optional automatic row above and an optional more-colours row below; and
// CSMemDCImpl, the off-screen DC the pickers draw their faces in. The word processor's and the
// spreadsheet's in-place pickers both use it.
#pragma once

#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/GdiObject.h"

// Between popup and picker (lParam 0) and from picker to parent (lParam the control id);
// wParam carries a colour.
constexpr UINT PN_SELCHANGE = 2025, PN_DROPDOWN = 2026, PN_CLOSEUP = 2027, PN_SELENDOK = 2028,
               PN_SELENDCANCEL = 2029;
constexpr COLORREF PICKER_AUTOMATIC = 0xFF000000;

struct IPColorEntry {
    COLORREF colour;
    WCHAR name[256];
};
constexpr int kIPColorCount = 40;
// The program's one colour table, in grid order (8 a row); names start as the built-in ones
// until a program loads its own.
IPColorEntry* IPColorTable();
// The table's index of a colour; -1 when it is not there.
int FindIPColor(COLORREF colour);

// Draws into a bitmap of the target's clip box (filled with the target's background colour)
// and copies it to the target when destroyed. Printing DCs are drawn on directly.
class CSMemDCImpl : public CDC {
public:
    explicit CSMemDCImpl(CDC* pTarget);
    ~CSMemDCImpl() override;
    CSMemDCImpl(const CSMemDCImpl&) = delete;
    CSMemDCImpl& operator=(const CSMemDCImpl&) = delete;

private:
    CDC* m_pTarget;
    CBitmap m_bitmap;
    CBitmap* m_pOldBitmap = nullptr;
    CRect m_rect;
    BOOL m_bMemory = FALSE;
};

class CSIPColorPopup : public CWnd {
public:
    static constexpr int kAutomatic = -3, kMore = -2, kNone = -1;

    // Creates, shows and places the window with its top-left at p (kept on the work area), marks
    // the initial colour's entry and captures the mouse. Deletes itself when its window goes;
    // a window that cannot be made leaves the object to its maker.
    CSIPColorPopup(CPoint p, COLORREF initial, CWnd* pOwner, LPCTSTR defaultText, LPCTSTR customText,
                   LPCTSTR registrySection);
    ~CSIPColorPopup() override;

    int GetHotIndex() const { return m_nCurrent; }
    int GetChosenIndex() const { return m_nChosen; }
    COLORREF GetResultColour() const { return m_colour; }
    // Client rectangle of an entry; empty for a row that does not exist.
    CRect GetEntryRect(int index) const;
    CToolTipCtrl& GetToolTip() { return m_toolTip; }
    // Makes an entry hot (as the mouse or the arrow keys do) and tells the owner.
    void SetHot(int index);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg BOOL OnQueryNewPalette();
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd);

protected:
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    BOOL CreatePopup(CPoint p);
    void Layout(CPoint p);
    int EntryAt(CPoint point) const;
    int Next(UINT key) const;
    void DrawEntry(CDC* pDC, int index);
    void End(BOOL bOk);
    using CWnd::Create;

    CWnd* m_pOwner;
    COLORREF m_initial;
    COLORREF m_colour;
    CString m_defaultText, m_customText, m_section;
    int m_nBox = 18, m_nMargin = 2, m_nGridTop = 0;
    // The automatic and custom boxes (client coordinates); empty without their texts.
    CRect m_defaultRect, m_customRect;
    int m_nCurrent = kNone, m_nChosen = kNone;
    BOOL m_bDialogOpen = FALSE;
    BOOL m_bEnded = FALSE;
    CRect m_windowRect;
    CFont m_font;
    CToolTipCtrl m_toolTip;
};
