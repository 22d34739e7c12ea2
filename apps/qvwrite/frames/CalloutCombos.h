// CWCalloutLineStyleComboBox: the owner-drawn list of the callout page that shows the nine
// frame-line styles as samples. Items carry their style index as item data.
#pragma once

#include "platform/mfc/Geometry.h"
#include "platform/mfcui/StdControls.h"

class CWCalloutLineStyleComboBox : public CComboBox {
public:
    CWCalloutLineStyleComboBox();
    ~CWCalloutLineStyleComboBox() override;

    // {average character width, height} of the font in a DC of the desktop window.
    static CSize GetFontTextSize(HFONT font);
    int GetTextHeight() const { return m_nTextHeight; }

    // Items as wide as the window and at least a text line high.
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    // Item data compared; -1 when either item is -1.
    int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
    // Item i shows frame-line style i (nothing for other indexes) inset by a tenth of its width.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    BOOL PreTranslateMessage(MSG* pMsg) override;
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);

private:
    int m_nTextHeight = 0;
    DECLARE_MESSAGE_MAP()
};
