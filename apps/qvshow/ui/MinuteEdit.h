// CPMinuteEdit: the duration box of the transition and timing dialogs. Seconds show as "mm:ss"
// below an hour and "hh:mm:ss" from an hour, and are read back from seconds, minutes:seconds
// or hours:minutes:seconds; only digits, ':' and backspace can be typed.
#pragma once

#include "platform/mfcui/StdControls.h"

#include <string>
#include <string_view>

class CPMinuteEdit : public CEdit {
public:
    CPMinuteEdit();
    ~CPMinuteEdit() override;

    // Negative seconds show as 00:00.
    static std::u16string Format(long long seconds);
    // Each part is a decimal number (0 without digits); more than two colons read the first
    // three parts. Values too large for the time are capped.
    static long long Parse(std::u16string_view text);
    // One second up, or down but not below 0.
    static long long Step(long long seconds, bool up);
    // Whether the control accepts the character as typed: digits, ':' and backspace.
    static bool AcceptsChar(char16_t c);

    long long GetSeconds() const { return m_hours * 3600LL + m_minutes * 60LL + m_seconds; }
    void SetSeconds(long long seconds);
    // False empties the text.
    void ShowDuration(bool show);
    void StepUp();
    void StepDown();
    // Reads the text, keeps its time and shows it again.
    void Commit();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int m_minutes = 0, m_seconds = 0, m_hours = 0;
};
