// CWIPFontNameCombo: the in-place frame's font name box. It lists each face of the program's
// font list once, shows the face at the active view's selection and applies a chosen face.
#pragma once

#include "apps/qvwrite/view/IPCombo.h"

#include <memory>

class CQVTipWnd;

// The list is drawn by the system, as the in-place frame makes it.
class CWIPFontNameCombo : public CWIPComboBox {
public:
    static constexpr UINT TipTimer = 2, TipDelayMs = 500, TipGap = 2;

    CWIPFontNameCombo();
    ~CWIPFontNameCombo() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The list's closing hides the tip.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // Empties the list and adds each face of the font list once (case ignored); nothing without
    // a font list.
    void FillList() override;
    // Selects the face at the active view's selection (none when it is not listed); nothing
    // while the focus is in the box. Without a view the selection is cleared.
    void OnUpdateControl() override;
    // The chosen face over the active view's selection; nothing when it is the face there.
    void OnSelChange() override;
    // The tip's text while it is shown; empty otherwise.
    CString GetTipText() const;

private:
    void ShowTip();

    std::unique_ptr<CQVTipWnd> m_pTip;
};
