// The drop-down list of a font-name combo box: while the mouse moves over it, the selected
// font's name shows beside the list in a tip drawn in that very font; a letter key selects the
// first font starting with it.
#pragma once

#include "libs/qvcore/controls/TipWnd.h"
#include "support/qvtool/commandbars/PopupBar.h"

class CQVXTPControlFontComboBoxList : public CXTPControlComboBoxList {
    DECLARE_DYNCREATE(CQVXTPControlFontComboBoxList)
public:
    CQVXTPControlFontComboBoxList();
    ~CQVXTPControlFontComboBoxList() override;
    CQVTipWnd& GetTip() { return m_tip; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowTip();
    CQVTipWnd m_tip;
};
