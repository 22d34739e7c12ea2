// Edit controls that show a length as a number with the unit suffix, read a typed number with
// an optional unit word, cooperate with a spin control and hand the value over in 0.1 mm.
#pragma once

#include "platform/mfcui/StdControls.h"

#include <string>

class CDataExchange;

class CMsrEdit : public CEdit {
public:
    CMsrEdit();
    ~CMsrEdit() override;

    // The stored value while nothing was typed; else the text read, rounded and clamped (text
    // that is no number, or starts with '-', keeps the stored value).
    INT GetValue();
    // The stored value while nothing was typed; else the text read unrounded and unclamped
    // ('-' allowed); text that is no number gives the stored integer.
    float GetValueFloat();
    // Shows the value; the text is replaced only when it differs.
    void SetValue(INT internal);
    void SetValueFloat(float internal);
    // A text as the user would type it (at most 99 characters): read, then shown as given.
    void SetTextValue(const std::u16string& text);
    // The attached spin's range in steps of the last shown decimal; nothing without a spin.
    void SetSpinRange();
    // The next window in z-order when it is a spin control whose buddy is this edit.
    HWND FindBuddySpin() const;
    // The control's own text, not the spin position the edit answers to text queries.
    std::u16string GetEditText() const;

    float m_value = 0.0f;
    INT m_intValue = 0;
    BYTE m_bEdited = 0;
    std::u16string m_lastText;
    INT m_minimum = 0;
    INT m_maximum = 0;
    std::u16string m_unitSuffix;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Text set from outside (the spin writes its position): converts and shows the value.
    virtual void OnOutsideText(const char16_t* text);
    virtual void OnLeave();
    // Replaces the shown text without the outside-text handling.
    void ShowText(const std::u16string& text);
    // Reads the edit's text; false when it is no number.
    bool ReadText(bool allowMinus, float* internal) const;
};

// Also records its value as the shared border distance when the spin sets it.
class COffsetMsrEdit : public CMsrEdit {
public:
    ~COffsetMsrEdit() override;

protected:
    void OnOutsideText(const char16_t* text) override;
};

// An empty box stands for one value (usually "not set").
class CBlankMsrEdit : public CMsrEdit {
public:
    CBlankMsrEdit();
    ~CBlankMsrEdit() override;
    // The blank value empties the box; any other is shown as usual.
    void SetValueOrBlank(INT internal);
    INT m_blankValue = 0;

protected:
    void OnOutsideText(const char16_t* text) override;
    void OnLeave() override;
};

// Subclasses the control, exchanges the value (re-reading or re-formatting the text), sets the
// limits and the spin range, and corrects an out-of-range value silently; never fails.
void DDX_Measure(CDataExchange* pDX, int nIDC, CMsrEdit& edit, INT minimum, INT maximum);
