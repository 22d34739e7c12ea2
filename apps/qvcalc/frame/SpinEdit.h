// CSSpinEdit: an edit control holding a positive whole number up to a limit, stepped up and down
// by scroll messages (the print dialogs' copies and page numbers).
#pragma once

#include "platform/mfcui/StdControls.h"

class CSSpinEdit : public CEdit {
public:
    CSSpinEdit();
    ~CSSpinEdit() override;

    int GetValue() const { return m_value; }
    // 0xFFFFFFFF: no practical limit.
    void SetMaximum(DWORD maximum) { m_maximum = maximum; }
    DWORD GetMaximum() const { return m_maximum; }

protected:
    // Typed text above the limit (compared unsigned, so negatives too) becomes the limit; 0 or
    // less becomes 1.
    afx_msg void OnChange();
    afx_msg void OnUpdate();
    // SB_LINEUP steps up below the limit, SB_LINEDOWN down above 1; every code rewrites the text.
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    DECLARE_MESSAGE_MAP()

private:
    void ShowValue(int value);

    int m_value = 0;
    DWORD m_maximum = 0xFFFFFFFF;
};
