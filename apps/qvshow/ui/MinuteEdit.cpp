/*
 * Converts a duration between a count of seconds and the text of an edit box. Commit sends the
 * typed text through Parse into SetSeconds, then ShowDuration writes it back through Format, so
 * loose input comes out normalised. The time is kept split into hours, minutes and seconds, which
 * GetSeconds joins again for stepping and display.
 */
#include "apps/qvshow/ui/MinuteEdit.h"

#include <algorithm>
#include <cstdio>

#include "platform/mfc/CString.h"
#include "platform/user/WinUser.h"

namespace {
constexpr long long kCap = 1000000000; // keeps sums and products far from overflow

// Skips characters that are not digits instead of stopping at them, so "1a2" reads as 12 and "-5"
// as 5. The cap applies at each digit, so a long run of digits cannot overflow.
long long Number(std::u16string_view part)
{
    long long n = 0;
    for (char16_t c : part)
        if (c >= u'0' && c <= u'9')
            n = std::min(kCap, n * 10 + (c - u'0'));
    return n;
}
} // namespace

std::u16string CPMinuteEdit::Format(long long seconds)
{
    seconds = std::clamp(seconds, 0LL, kCap);
    char text[32];
    if (seconds < 3600)
        std::snprintf(text, sizeof text, "%.2lld:%.2lld", seconds / 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%.2lld:%.2lld:%.2lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

long long CPMinuteEdit::Parse(std::u16string_view text)
{
    const size_t first = text.find(u':');
    if (first == std::u16string_view::npos)
        return Number(text);
    // With one colon the minutes may exceed 59: "90:15" gives 90 * 60 + 15 = 5415.
    const size_t second = text.find(u':', first + 1);
    if (second == std::u16string_view::npos)
        return std::min(kCap, Number(text.substr(0, first)) * 60 + Number(text.substr(first + 1)));
    const size_t third = text.find(u':', second + 1);
    const std::u16string_view secondsPart =
        text.substr(second + 1, third == std::u16string_view::npos ? std::u16string_view::npos : third - second - 1);
    return std::min(kCap, Number(text.substr(0, first)) * 3600 + Number(text.substr(first + 1, second - first - 1)) * 60 +
                              Number(secondsPart));
}

long long CPMinuteEdit::Step(long long seconds, bool up)
{
    return up ? std::min(kCap, seconds + 1) : std::max(0LL, seconds - 1);
}

bool CPMinuteEdit::AcceptsChar(char16_t c) { return (c >= u'0' && c <= u'9') || c == u':' || c == u'\b'; }

CPMinuteEdit::CPMinuteEdit() = default;
CPMinuteEdit::~CPMinuteEdit() = default;

void CPMinuteEdit::SetSeconds(long long s)
{
    s = std::clamp(s, 0LL, kCap);
    // 3725 splits into 1 hour, 2 minutes and 5 seconds.
    m_hours = s < 3600 ? 0 : int(s / 3600);
    m_minutes = int(s % 3600 / 60);
    if (s < 3600)
        m_minutes = int(s / 60);
    m_seconds = int(s % 60);
}

void CPMinuteEdit::ShowDuration(bool show)
{
    if (m_hWnd)
        SetWindowText(show ? Format(GetSeconds()).c_str() : u"");
}

void CPMinuteEdit::StepUp()
{
    SetSeconds(Step(GetSeconds(), true));
    ShowDuration(true);
}

void CPMinuteEdit::StepDown()
{
    SetSeconds(Step(GetSeconds(), false));
    ShowDuration(true);
}

void CPMinuteEdit::Commit()
{
    // Without a window the text stays empty, which parses as 0.
    CString text;
    if (m_hWnd)
        GetWindowText(text);
    SetSeconds(Parse(std::u16string_view(text.GetString(), size_t(text.GetLength()))));
    ShowDuration(true);
}

LRESULT CPMinuteEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only WM_CHAR is filtered; text set through WM_PASTE gets past, so Parse has to cope with
    // other characters.
    if (message == WM_CHAR && !AcceptsChar(char16_t(wParam)))
        return 0;
    if (message == WM_KILLFOCUS)
        Commit();
    return CEdit::WindowProc(message, wParam, lParam);
}
