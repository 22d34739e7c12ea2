/*
 * Swaps spaces and paragraph breaks for visible marks in the control's text, and takes the marks
 * out again when the text is read.
 */
#include "libs/qvcore/autocorrect/RichEditCtrlEx.h"

namespace {
constexpr char16_t kDot = u'\u00B7';
constexpr char16_t kPilcrow = u'\u00B6';
} // namespace

CQVRichEditCtrlEx::CQVRichEditCtrlEx() = default;
CQVRichEditCtrlEx::~CQVRichEditCtrlEx() = default;

CString CQVRichEditCtrlEx::GetText() const
{
    CString text;
    GetWindowText(text);
    text.Remove(kPilcrow);
    text.Replace(kDot, u' ');
    return text;
}

void CQVRichEditCtrlEx::SetText(const CString& text)
{
    SetWindowText(text);
    ApplySpecialChars();
}

void CQVRichEditCtrlEx::ApplySpecialChars()
{
    if (!m_bSpecialChars || GetSafeHwnd() == nullptr)
        return;
    CString text;
    GetWindowText(text);
    LONG start = 0, end = 0;
    GetSel(start, end);
    CString shown;
    LONG newStart = start, newEnd = end;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        // Marks already present are dropped and set again before each carriage return, so a second
        // pass over marked text yields the same text and ends at the comparison below.
        if (c == kPilcrow)
            continue;
        if (c == u'\r') {
            shown += kPilcrow;
            if (i < start)
                ++newStart;
            if (i < end)
                ++newEnd;
        }
        shown += c == u' ' ? kDot : c;
    }
    if (shown == text)
        return;
    const DWORD mask = SetEventMask(0);
    SetWindowText(shown);
    SetSel(newStart, newEnd);
    SetEventMask(mask);
}
