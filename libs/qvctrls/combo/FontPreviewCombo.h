// Two owner-drawn combos: CFontPreviewCombo lists the TrueType faces with a preview in one of
// five layouts; CLSComboBox offers five compound line styles drawn in a colour.
#pragma once

#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/StdControls.h"

struct CCreateContext;

class CFontPreviewCombo : public CComboBox {
public:
    enum PreviewStyle { NAME_ONLY = 0, NAME_GUI_FONT, NAME_THEN_SAMPLE, SAMPLE_THEN_NAME, SAMPLE_ONLY };

    CFontPreviewCombo();
    ~CFontPreviewCombo() override;

    // A sorted, owner-drawn (variable) drop-down list with strings.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, CCreateContext* pContext);
    // Fills the list with the TrueType faces and selects the first; until then nothing is drawn.
    void Init();
    void SetPreviewStyle(PreviewStyle style) { m_style = style; }
    PreviewStyle GetPreviewStyle() const { return m_style; }
    int GetMaxNameWidth() const { return m_maxNameWidth; }
    int GetMaxSampleWidth() const { return m_maxSampleWidth; }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    afx_msg void OnDropdown();

    CString m_csSample;
    COLORREF m_clrSample = 60;
    int m_iFontHeight = 16;

protected:
    BOOL MakePreviewFont(CFont& font, const CString& face) const;

    BOOL m_bInitialised = FALSE;
    PreviewStyle m_style = NAME_THEN_SAMPLE;
    CImageList m_img;
    int m_maxNameWidth = 0;
    int m_maxSampleWidth = 0;

    using CWnd::Create;
    DECLARE_MESSAGE_MAP()
};

class CLSComboBox : public CComboBox {
public:
    CLSComboBox();
    ~CLSComboBox() override;

    // Adds CBS_OWNERDRAWFIXED; then the five items, the first selected.
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = nullptr) override;
    // The labels "0" to "4": the items' data where the combo keeps no strings.
    void InitItems();
    // Redraws at once.
    void SetColor(COLORREF colour);
    void ShowTexts(BOOL show) { m_showTexts = show; }
    // The rectangle the sample of an item takes, for the DC the item is drawn on.
    CRect SampleRect(CDC* pDC, const CRect& item) const;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);

protected:
    BOOL m_showTexts = TRUE;
    COLORREF m_colour = 0;

    using CComboBox::Create;
    DECLARE_MESSAGE_MAP()
};
