// The in-place border toolbar's index pickers: CWIPBorderStylePicker (border kinds or line
// styles, shown as icons in a grid of 3 or 1 columns) and CWIPBorderShadePicker (the 19 shading
// presets, 4 columns), with their popups. They work as the colour picker does, with an entry
// index in place of the colour in the picker messages.
#pragma once

#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/StdControls.h"

#include <vector>

class CWPickerTarget;

// What both pickers share: the index, the two-part face, the mouse and the popup messages.
class CWIPIndexPicker : public CButton {
    DECLARE_DYNAMIC(CWIPIndexPicker)
public:
    CWIPIndexPicker(CWPickerTarget* pTarget, int nColumns);
    ~CWIPIndexPicker() override;

    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual int GetCurSel() const { return m_nCurSel; }
    // Stores the index and repaints.
    virtual void SetCurSel(int nIndex);
    virtual void SetTrackSelection(BOOL bTrack) { m_bTrackSelection = bTrack; }
    virtual BOOL GetTrackSelection() const { return m_bTrackSelection; }
    virtual void OnPickerSlot() {}

    // Comma-separated, one a popup entry.
    void SetToolTipNames(const CString& names) { m_names = names; }
    // The names from a string resource; FALSE when it is missing.
    BOOL LoadToolTipNames(UINT nID);
    const CString& GetToolTipNames() const { return m_names; }
    int GetColumns() const { return m_nColumns; }
    BOOL IsPopupOpen() const { return m_bPopupOpen; }
    int GetArrowBoundary() const;
    // How many entries the popup shows.
    virtual int GetEntryCount() const = 0;
    // Draws entry i's sample centred in the cell (the popup) or the content area (the face).
    virtual void DrawEntry(CDC* pDC, const CRect& area, int nIndex, BOOL bInPopup) const = 0;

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
protected:
    void ToParent(UINT message, int nIndex);

    int m_nColumns;
    int m_nCurSel = 0;
    BOOL m_bPopupOpen = FALSE;
    BOOL m_bTrackSelection = FALSE;
    BOOL m_bHot = FALSE;
    BOOL m_bFlatMenus = FALSE;
    BOOL m_bArrowHit = FALSE;
    BOOL m_bPressed = FALSE;
    CWPickerTarget* m_pTarget;
    CString m_names;
};

class CWIPBorderStylePicker : public CWIPIndexPicker {
    DECLARE_DYNAMIC(CWIPBorderStylePicker)
public:
    static constexpr UINT IdKindNames = 14653, IdStyleNames = 14767, IdKindImages = 14006, IdStyleImages = 14032;
    static constexpr int MaxEntries = 9;

    CWIPBorderStylePicker(CWPickerTarget* pTarget, int nColumns);
    ~CWIPBorderStylePicker() override;

    // The creator's icons, one an entry; the picker keeps the handles, not the icons.
    void AddIcon(HICON hIcon) { m_icons.push_back(hIcon); }
    int GetIconCount() const { return int(m_icons.size()); }
    // The icons, at most 9.
    int GetEntryCount() const override;
    // Icons carry no pixels here: an entry shows the border pattern (3 columns) or the line
    // sample (1 column) its toolbar image shows.
    void DrawEntry(CDC* pDC, const CRect& area, int nIndex, BOOL bInPopup) const override;

private:
    std::vector<HICON> m_icons;
};

class CWIPBorderShadePicker : public CWIPIndexPicker {
    DECLARE_DYNAMIC(CWIPBorderShadePicker)
public:
    static constexpr UINT IdShadeNames = 14879;

    explicit CWIPBorderShadePicker(CWPickerTarget* pTarget);
    ~CWIPBorderShadePicker() override;
    int GetEntryCount() const override;
    void DrawEntry(CDC* pDC, const CRect& area, int nIndex, BOOL bInPopup) const override;
};

// The grid popup of an index picker; it deletes itself when its window goes.
class CWIPBorderPopup : public CWnd {
public:
    // A popup whose window cannot be made stays without one and without the capture.
    CWIPBorderPopup(CPoint p, CWIPIndexPicker* pPicker);
    ~CWIPBorderPopup() override;

    int GetHotIndex() const { return m_nHot; }
    int GetResultIndex() const { return m_nResult; }
    int GetRows() const { return m_nRows; }
    int GetCellSize() const { return m_nCell; }
    int GetMargin() const { return m_nMargin; }
    int GetEntryCount() const { return m_nCount; }
    CRect GetCellRect(int nIndex) const;
    CToolTipCtrl& GetToolTip() { return m_toolTip; }
    // The blend of the menu and highlight colours a current cell is filled with.
    static COLORREF CurrentFill();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKillFocus(CWnd* pNewWnd);

protected:
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    void DrawCell(CDC* pDC, int nIndex);
    void End(BOOL bOk);
    using CWnd::Create;

    CWIPIndexPicker* m_pPicker;
    int m_nColumns, m_nCount, m_nRows = 0;
    int m_nCell = 23, m_nMargin = 3;
    int m_nHot = -1, m_nCurrent = -1, m_nInitial = 0, m_nResult = 0;
    CRect m_windowRect;
    CToolTipCtrl m_toolTip;
    BOOL m_bEnded = FALSE;
};

// The shade picker's popup: the same grid over the 19 presets.
class CWIPBorderShadePopup : public CWIPBorderPopup {
public:
    using CWIPBorderPopup::CWIPBorderPopup;
    ~CWIPBorderShadePopup() override;
};
