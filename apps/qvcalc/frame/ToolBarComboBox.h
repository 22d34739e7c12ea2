// CSToolBarComboBox: the combo-box window under the program's classic toolbar boxes: the
// default GUI font, the keys of a toolbar box (Enter applies and returns to the sheet, Escape
// returns, Tab moves on, Up and Down open the list) and a chosen item applied at once.
#pragma once

#include "platform/mfcui/StdControls.h"

class CSFrameData;

class CSToolBarComboBox : public CComboBox {
public:
    CSToolBarComboBox();
    ~CSToolBarComboBox() override;

    // The box with the default GUI font.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;
    // What the box applies; nothing in the base.
    virtual void Apply() {}

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A chosen item (CBN_SELENDOK, reflected) applies, then the focus goes back to the sheet.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // The frame data whose sheet the box works on (an in-place box's own frame); null: the main
    // frame's.
    virtual CSFrameData* GetOwnFrameData() const { return nullptr; }

private:
    // The cell being edited, else the frame.
    void ReturnFocus();
};
