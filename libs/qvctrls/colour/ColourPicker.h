// The colour picker: an owner-drawn button showing a colour, with a drop-down arrow that opens
// the colour popup (40 named colours, an optional default box and an optional custom box that
// opens the colour dialog). 0xFF000000 is the default colour.
#pragma once

#include "platform/mfcui/StdControls.h"

// Between the popup and the button, and from the button to its parent (wParam the colour,
// lParam the button's control id; 0 from the popup).
#define CPN_SELCHANGE (WM_USER + 1001)
#define CPN_DROPDOWN (WM_USER + 1002)
#define CPN_CLOSEUP (WM_USER + 1003)
#define CPN_SELENDOK (WM_USER + 1004)
#define CPN_SELENDCANCEL (WM_USER + 1005)
#define CLR_QV_DEFAULT 0xFF000000u

namespace QVComCtrl {

class CColourPicker : public CButton {
    DECLARE_DYNCREATE(CColourPicker)
public:
    // The box texts come from string resources 10520 (default) and 10301 (custom), empty when
    // missing.
    CColourPicker();
    ~CColourPicker() override;

    // The text colour with selection mode 1, else the background colour.
    COLORREF GetColour() const;
    // Redraws at once when the button has a window.
    void SetColour(COLORREF crColour);
    COLORREF GetBkColour() const { return m_crColourBk; }
    void SetBkColour(COLORREF crColourBk);
    COLORREF GetTextColour() const { return m_crColourText; }
    void SetTextColour(COLORREF crColourText);
    // Null gives the empty text, which leaves that box out of the popup.
    void SetDefaultText(LPCTSTR szDefaultText);
    void SetCustomText(LPCTSTR szCustomText);
    const CString& GetDefaultText() const { return m_strDefaultText; }
    const CString& GetCustomText() const { return m_strCustomText; }
    void SetTrackSelection(BOOL bTracking) { m_bTrackSelection = bTracking; }
    BOOL GetTrackSelection() const { return m_bTrackSelection; }
    void SetSelectionMode(UINT nMode) { m_nSelectionMode = nMode; }
    UINT GetSelectionMode() const { return m_nSelectionMode; }
    BOOL IsActive() const { return m_bActive; }
    const CRect& GetArrowRect() const { return m_ArrowRect; }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    void PreSubclassWindow() override;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg BOOL OnClicked();
    afx_msg LRESULT OnSelEndOK(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSelEndCancel(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSelChange(WPARAM wParam, LPARAM lParam);
    void SetWindowSize();

protected:
    void Redraw();
    void NotifyParent(UINT message, COLORREF colour);

    BOOL m_bActive = FALSE;
    BOOL m_bTrackSelection = FALSE;
    COLORREF m_crColourBk;
    COLORREF m_crColourText;
    UINT m_nSelectionMode = 2;
    CRect m_ArrowRect;
    CString m_strDefaultText;
    CString m_strCustomText;

    DECLARE_MESSAGE_MAP()
};

} // namespace QVComCtrl
