// CSRowHeightDialog and CSColumnWidthDialog: one size between 0 and 16384, a use-standard box,
// a spin control that steps the number and a button that asks for the standard size.
#pragma once

#include "support/qvshare/dialogs/HelpDialogs.h"

enum : int {
    CSIDD_ROW_HEIGHT = 11312,
    CSIDD_COLUMN_WIDTH = 11303,
    CSIDC_SIZE_VALUE = 1086,
    CSIDC_SIZE_SPIN = 1087,
    CSIDC_SIZE_STANDARD = 1089,
    CSIDC_SIZE_USE_STANDARD = 1090,
};

class CSSizeDialog : public CXHelpDialog {
public:
    // The number in the box, empty at construction.
    CString text;
    WORD standard = 0;

    void OnValueChange();
    void OnUseStandard();
    // A spin step: the new number, or a beep when it would leave 0..16384.
    void OnSpin(int delta);
    // The number in the box (non-numbers read as 0).
    int Number() const;

protected:
    CSSizeDialog(UINT templateId, UINT rangeMessage, WORD standardSize, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    UINT m_rangeMessage;
};

class CSRowHeightDialog : public CSSizeDialog {
public:
    explicit CSRowHeightDialog(CWnd* parent = nullptr);
};

class CSColumnWidthDialog : public CSSizeDialog {
public:
    explicit CSColumnWidthDialog(CWnd* parent = nullptr);
};
