// The in-place formatting bar's pickers: the font- and fill-colour buttons, which open the
// colour popup both programs share, and the border-preset button with its popup of preset
// icons. A choice goes into the frame data and onto the active grid's selection.
#pragma once

#include "apps/qvcalc/frame/UITable.h"
#include "support/qvshare/ui/IPColorPopup.h"
#include "platform/mfcui/StdControls.h"

#include <vector>

class CSFrameData;

// An icon of image `image` of a toolbar bitmap whose images are `size` each, its grey
// (192, 192, 192) background transparent; the caller frees it. Null for an image outside the
// bitmap or an empty size.
HICON CreateToolBarImageIcon(HBITMAP well, int image, SIZE size);

class CSIPColorPicker : public CButton {
    DECLARE_DYNCREATE(CSIPColorPicker)
public:
    static constexpr UINT IdFontColor = 40064, IdFillColor = 40208;
    static constexpr UINT IdFirstColorName = 10261, IdAutomatic = 10520;

    CSIPColorPicker();
    ~CSIPColorPicker() override;

    // The frame data a choice goes to (not owned); null: the choice stays in the picker.
    // Tests give a frame of their own; otherwise the in-place frame of the UI table.
    void SetFrameData(CSFrameData* data) { m_data = data; }
    CSFrameData* Data() const { return m_data ? m_data : CSUITable::InPlaceFrameData(); }

    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    // The default colour in place of automatic when bResolve is set.
    virtual COLORREF GetColor(BOOL bResolve = TRUE) const;
    virtual COLORREF GetStoredColor() const { return m_colour; }
    // Repaints when the window exists.
    virtual void SetColor(COLORREF colour);
    virtual COLORREF GetDefaultColor() const { return m_defaultColour; }
    virtual void SetDefaultColor(COLORREF colour) { m_defaultColour = colour; }
    // Empty: the popup has no custom-colour row.
    virtual void SetCustomText(LPCTSTR text) { m_customText = text ? text : u""; }
    virtual void SetDefaultText(LPCTSTR text);
    virtual void SetRegistrySection(LPCTSTR section) { m_section = section ? section : u""; }
    virtual void SetTrackSelection(BOOL track) { m_bTrackSelection = track; }
    virtual BOOL GetTrackSelection() const { return m_bTrackSelection; }
    // On: one text line high (plus 8), drawn as a swatch and the colour's text.
    virtual void SetComboStyle(BOOL combo);
    virtual BOOL GetComboStyle() const { return m_bComboStyle; }
    // Padded with blanks to three characters: the red, green and blue labels.
    virtual void SetRGBText(LPCTSTR text);
    virtual void SetShowColorName(BOOL show);
    virtual BOOL GetShowColorName() const { return m_bShowColorName; }
    virtual void OnHotChange(BOOL) {}

    // Entry i of the shared colour table takes string 10261 + i where the language library has
    // it; the others keep their names.
    static void LoadColorNames();

    // What the combo style shows for the current colour.
    CString GetFaceText() const;
    const CString& GetDefaultText() const { return m_defaultText; }
    const CString& GetCustomText() const { return m_customText; }
    BOOL IsPopupActive() const { return m_bPopupActive; }
    BOOL IsHot() const { return m_bHot; }
    void SetIcon(HICON icon) { m_hIcon = icon; }
    HICON GetIcon() const { return m_hIcon; }
    // The client x beyond which a release counts as on the drop-down arrow.
    int GetArrowBoundary() const;

    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    afx_msg BOOL OnClicked();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg LRESULT OnSelChange(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSelEndOK(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSelEndCancel(WPARAM wParam, LPARAM lParam);

protected:
    DECLARE_MESSAGE_MAP()

private:
    void Repaint();
    void ToParent(UINT message, COLORREF colour);
    void ApplyToFrame();

    COLORREF m_colour = PICKER_AUTOMATIC;
    COLORREF m_defaultColour;
    CString m_defaultText, m_customText;
    BOOL m_bPopupActive = FALSE;
    BOOL m_bTrackSelection = FALSE;
    BOOL m_bHot = FALSE;
    BOOL m_bComboStyle = FALSE;
    BOOL m_bShowColorName = FALSE;
    CString m_rgbLetters;
    HICON m_hIcon = nullptr;
    BOOL m_bArrowClicked = FALSE;
    BOOL m_bPressed = FALSE;
    CString m_section;
    CSFrameData* m_data = nullptr;
};

class CSIPBorderPicker : public CButton {
    DECLARE_DYNCREATE(CSIPBorderPicker)
public:
    static constexpr UINT IdBorders = 40160;

    CSIPBorderPicker();
    ~CSIPBorderPicker() override;

    // Tests give a frame of their own; otherwise the in-place frame of the UI table.
    void SetFrameData(CSFrameData* data) { m_data = data; }
    CSFrameData* Data() const { return m_data ? m_data : CSUITable::InPlaceFrameData(); }
    // One icon a preset, in preset order; the icons stay the owner's.
    std::vector<HICON>& Icons() { return m_icons; }

    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual int GetPreset() const { return m_preset; }
    // Repaints with erase.
    virtual void SetPreset(int preset);
    virtual void SetTrackSelection(BOOL track) { m_bTrackSelection = track; }
    virtual BOOL GetTrackSelection() const { return m_bTrackSelection; }
    virtual void OnHotChange(BOOL) {}

    BOOL IsPopupActive() const { return m_bPopupActive; }
    BOOL IsHot() const { return m_bHot; }
    int GetArrowBoundary() const;

    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    afx_msg BOOL OnClicked();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg LRESULT OnSelChange(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSelEndOK(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSelEndCancel(WPARAM wParam, LPARAM lParam);

protected:
    DECLARE_MESSAGE_MAP()

private:
    void ToParent(UINT message, int preset);

    std::vector<HICON> m_icons;
    int m_preset = -1;
    BOOL m_bPopupActive = FALSE;
    BOOL m_bTrackSelection = FALSE;
    BOOL m_bHot = FALSE;
    BOOL m_bArrowClicked = FALSE;
    BOOL m_bPressed = FALSE;
    CSFrameData* m_data = nullptr;
};

// A grid of at most 12 preset cells, 4 a row; tooltips from strings 10508 to 10519. It holds
// the mouse until one choice or cancel, then destroys itself (and deletes itself with its
// window; a window that cannot be made leaves the object to its maker).
class CSIPBorderPopup : public CWnd {
public:
    static constexpr int kColumns = 4, kMaxCells = 12;
    static constexpr UINT IdFirstPresetName = 10508;

    CSIPBorderPopup(CWnd* pOwner, int initial, const std::vector<HICON>* icons, CPoint p);
    ~CSIPBorderPopup() override;

    int GetCount() const { return m_count; }
    int GetRows() const { return (m_count + kColumns - 1) / kColumns; }
    int GetHotIndex() const { return m_current; }
    int GetChosenPreset() const { return m_chosenPreset; }
    // Client rectangle of cell i; empty beyond the cells.
    CRect GetCellRect(int index) const;
    CToolTipCtrl& GetToolTip() { return m_toolTip; }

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
    void Layout(CPoint p);
    void DrawCell(CDC* pDC, int index);
    void End(BOOL bOk);
    using CWnd::Create;

    CWnd* m_pOwner;
    // The presets shown: the picker's icons, at most 12.
    int m_count = 0;
    const std::vector<HICON>* m_icons;
    int m_cell = 23, m_margin = 3;
    int m_current = -1, m_chosenIndex = -1;
    int m_initialPreset, m_chosenPreset;
    BOOL m_bEnded = FALSE;
    CRect m_windowRect;
    CToolTipCtrl m_toolTip;
};
