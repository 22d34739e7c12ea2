// CWIPComboBox: what the in-place frame's format boxes share. A box fills its list when it is
// made, shows the dialog font, follows the selection on the frame's update message and applies
// a choice when one is made.
#pragma once

#include "support/qvshare/ui/Windows.h"

class CWIPComboBox : public CFlatComboBox {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The reflected choice applies.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    virtual void FillList() = 0;
    virtual void OnUpdateControl() = 0;
    virtual void OnSelChange() = 0;

protected:
    // Whether the keyboard focus is in the box or its edit.
    bool FocusInside() const;
};
