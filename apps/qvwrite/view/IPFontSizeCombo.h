// CSIPFontSizeComboBox: the in-place frame's font size box. It lists the standard sizes in
// points and exchanges sizes with the active view in half points.
#pragma once

#include "apps/qvwrite/view/IPCombo.h"

class CSIPFontSizeComboBox : public CWIPComboBox {
public:
    CSIPFontSizeComboBox();
    ~CSIPFontSizeComboBox() override;

    // The standard TrueType sizes, "%d" each; the list stays empty without a font list.
    void FillList() override;
    // The selection's size: an odd half-point value shows its half with the decimal separator
    // ("10" sep "5"); an unset size shows nothing. Nothing while the focus is in the box.
    void OnUpdateControl() override;
    // The chosen item's (else the typed) number of points, in half points rounded half up, over
    // the active view's selection; text that is no number counts as 0.
    void OnSelChange() override;
    // The text of a half-point value as the box shows it.
    static CString SizeText(int halfPoints);
    // Half points of a text read as a number of points (0 when it is none).
    static int HalfPointsOf(const CString& text);
};
