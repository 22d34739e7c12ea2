// CWIPColorPicker: the colour button with a drop-down arrow on the in-place frame's toolbars
// (font, border and shading colours). A click on the main part applies the shown colour again;
// a click on the arrow opens the colour popup, which the button follows while it is open. It
// also fills the program's colour table names from the language library.
#pragma once

#include "platform/mfcui/StdControls.h"

class CWPickerTarget;

class CWIPColorPicker : public CButton {
    DECLARE_DYNAMIC(CWIPColorPicker)
public:
    static constexpr UINT IdColourNames = 14674, IdRGBLabels = 14676, IdAutomatic = 14695, IdMoreColours = 14992;

    explicit CWIPColorPicker(CWPickerTarget* pTarget = nullptr);
    ~CWIPColorPicker() override;

    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    // The default colour in place of automatic when bResolveAutomatic is set.
    virtual COLORREF GetColour(BOOL bResolveAutomatic = TRUE) const;
    virtual COLORREF GetColourValue() const { return m_colour; }
    // Repaints when the window exists.
    virtual void SetColour(COLORREF colour);
    virtual COLORREF GetDefaultColour() const { return m_defaultColour; }
    virtual void SetDefaultColour(COLORREF colour) { m_defaultColour = colour; }
    // Empty hides the popup's more-colours row.
    virtual void SetCustomText(LPCTSTR text) { m_customText = text ? text : u""; }
    virtual void SetDefaultText(LPCTSTR text);
    virtual void SetRegistrySection(LPCTSTR section) { m_section = section ? section : u""; }
    virtual void SetTrackSelection(BOOL bTrack) { m_bTrackSelection = bTrack; }
    virtual BOOL GetTrackSelection() const { return m_bTrackSelection; }
    virtual void SetComboLook(BOOL bCombo);
    virtual BOOL GetComboLook() const { return m_bComboLook; }
    // Padded with blanks to at least three characters: the red, green and blue labels.
    virtual void SetRGBText(LPCTSTR text);
    virtual void SetShowValueWithName(BOOL bShow);
    virtual BOOL GetShowValueWithName() const { return m_bShowValueWithName; }
    // Fills the colour table's names from string 14674 (40 names, commas between them). Fewer
    // names, or no string, leave the table as it is and give FALSE.
    virtual BOOL LoadColourNames();
    virtual void OnHotChanged(BOOL bHot);

    // The text the combo look shows for the current colour.
    CString GetLabelText() const;
    const CString& GetDefaultText() const { return m_defaultText; }
    const CString& GetCustomText() const { return m_customText; }
    BOOL IsPopupOpen() const { return m_bPopupOpen; }
    BOOL IsArrowPartHit() const { return m_bArrowHit; }
    BOOL IsHot() const { return m_bHot; }
    void SetIcon(HICON hIcon) { m_hIcon = hIcon; }
    // The client x beyond which a release hits the arrow part.
    int GetArrowBoundary() const;

    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    afx_msg BOOL OnClicked();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg LRESULT OnPopupSelChange(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPopupSelEndOK(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPopupSelEndCancel(WPARAM wParam, LPARAM lParam);

protected:
    DECLARE_MESSAGE_MAP()

private:
    void Repaint();
    void ToParent(UINT message, COLORREF colour);

    COLORREF m_colour;
    COLORREF m_defaultColour;
    CString m_defaultText, m_customText;
    BOOL m_bPopupOpen = FALSE;
    BOOL m_bTrackSelection = FALSE;
    BOOL m_bHot = FALSE;
    BOOL m_bFlatMenus = FALSE;
    BOOL m_bComboLook = FALSE;
    BOOL m_bShowValueWithName = FALSE;
    CString m_rgbLabels;
    HICON m_hIcon = nullptr;
    BOOL m_bArrowHit = FALSE;
    BOOL m_bPressed = FALSE;
    CWPickerTarget* m_pTarget;
    CString m_section;
};
