// CWIPZoomCombo: the editable zoom box of the in-place frame's tool bar. It lists the zoom names
// of string 14703, shows the active view's zoom and applies a chosen or typed zoom to it.
#pragma once

#include "support/qvshare/ui/Windows.h"

class CWIPZoomCombo : public CFlatComboBox {
public:
    static constexpr UINT IdZoomNames = 14703;
    // Room for eight entries, the last of which ends the list.
    static constexpr int NameSlots = 8, MaxNameLength = 29;

    // Loads the names when it is the first living zoom box; a missing string keeps the
    // names there were and leaves this box uncounted.
    CWIPZoomCombo();
    ~CWIPZoomCombo() override;

    // Return moves the focus to the main window (whose taking of it applies the text); Escape
    // does the same without applying. Both are consumed.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    BOOL GetSkipNextApply() const { return m_bSkipNextApply; }
    // The shared names; empty past the end.
    static CString NameForTesting(int i);
    static int LivingCountForTesting();

protected:
    afx_msg void OnSelChange();
    afx_msg void OnKillFocus();
    void OnUpdateControl();

private:
    BOOL m_bSkipNextApply = FALSE;
    bool m_bCounted = false;
    DECLARE_MESSAGE_MAP()
};
