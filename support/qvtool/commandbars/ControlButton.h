// Plain controls: buttons, check boxes, labels and popups (a button that opens a popup bar,
// with or without an action of its own).
#pragma once

#include "support/qvtool/commandbars/Control.h"

class CXTPPopupBar;

class CXTPControlButton : public CXTPControl {
    DECLARE_DYNCREATE(CXTPControlButton)
public:
    CXTPControlButton();
};

class CXTPControlCheckBox : public CXTPControlButton {
    DECLARE_DYNCREATE(CXTPControlCheckBox)
public:
    CXTPControlCheckBox();
};

// A text that does nothing when clicked.
class CXTPControlLabel : public CXTPControl {
    DECLARE_DYNCREATE(CXTPControlLabel)
public:
    CXTPControlLabel();
    void OnExecute() override {}
    void OnClick(BOOL, CPoint) override {}
};

// xtpControlPopup opens its bar; xtpControlButtonPopup and xtpControlSplitButtonPopup also run
// their own command when clicked outside the arrow.
class CXTPControlPopup : public CXTPControl {
    DECLARE_DYNCREATE(CXTPControlPopup)
public:
    CXTPControlPopup();
    // A popup control of the type (xtpControlPopup, ButtonPopup or SplitButtonPopup).
    static CXTPControlPopup* PASCAL CreateControlPopup(XTPControlType controlType);
    void OnClick(BOOL bKeyboard, CPoint pt) override;
    // Shows the popup bar (headless: the test driver's choice runs); the chosen id or 0.
    virtual UINT OnOpenPopup();
    // The popup's bar, made on first use for a popup declared without one (see the .cpp);
    // null for a control without an id or with a bar that is no popup bar.
    CXTPPopupBar* ProvidePopupBar();
    CSize GetSize(CDC* pDC) override;
    void Draw(CDC* pDC) override;
};
