// CQVRichEditCtrlEx: a Rich Edit control that can show special characters: spaces as "·" and
// each paragraph break as "¶" before its carriage return. The text it gives out is the text
// without them.
#pragma once

#include "platform/mfcui/RichEditCtrl.h"

class CQVRichEditCtrlEx : public CRichEditCtrl {
public:
    CQVRichEditCtrlEx();
    ~CQVRichEditCtrlEx() override;

    void ShowSpecialChars(BOOL bShow) { m_bSpecialChars = bShow != FALSE; }
    BOOL IsShowingSpecialChars() const { return m_bSpecialChars; }
    // The window text with every "¶" removed and every "·" back to a space.
    CString GetText() const;
    // Sets the window text, then the special-character display.
    void SetText(const CString& text);
    // Replaces spaces and marks paragraph breaks when the display is on (change events are off
    // meanwhile); the selection widens by the marks inserted inside it. Nothing when it is off.
    void ApplySpecialChars();

private:
    bool m_bSpecialChars = false;
};
