// CPMinuteEdit's time text: seconds shown as "mm:ss" below an hour and "hh:mm:ss" from an hour,
// and read back from seconds, minutes:seconds or hours:minutes:seconds.
#pragma once

#include <string>
#include <string_view>

namespace CPMinuteEdit {

// Negative seconds show as 00:00.
std::u16string Format(long long seconds);
// Each part is a decimal number (0 without digits); more than two colons read the first three
// parts. Values too large for the time are capped.
long long Parse(std::u16string_view text);
// One second up, or down but not below 0.
long long Step(long long seconds, bool up);
// Whether the control accepts the character as typed: digits, ':' and backspace.
bool AcceptsChar(char16_t c);

} // namespace CPMinuteEdit
