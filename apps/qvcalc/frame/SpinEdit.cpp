/*
 * Keeps a number and the text of its edit control in step: typed text is read back and corrected
 * to lie from 1 to the maximum, while scroll codes step the number and rewrite the text.
 */
#include "apps/qvcalc/frame/SpinEdit.h"

#include "platform/mfc/CString.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/user/WinUser.h"
#include "platform/win/WString.h"

#include <climits>

namespace {

// Set while a control rewrites its own text, so the change that causes is not taken as typing.
bool g_rewriting = false;

} // namespace

BEGIN_MESSAGE_MAP(CSSpinEdit, CEdit)
    ON_CONTROL_REFLECT(EN_CHANGE, &CSSpinEdit::OnChange)
    ON_CONTROL_REFLECT(EN_UPDATE, &CSSpinEdit::OnUpdate)
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

CSSpinEdit::CSSpinEdit() = default;
CSSpinEdit::~CSSpinEdit() = default;

void CSSpinEdit::ShowValue(int value)
{
    CString text;
    text.Format(u"%d", value);
    const bool was = g_rewriting;
    g_rewriting = true;
    SetWindowText(text);
    g_rewriting = was;
}

void CSSpinEdit::OnChange()
{
    if (g_rewriting)
        return;
    CString text;
    GetWindowText(text);
    int number = _wtoi(text.GetString());
    // With a maximum of 100, "-5" is 4294967291 when unsigned and becomes 100. With the default
    // 0xFFFFFFFF nothing is greater, so "-5" reaches the next branch and becomes 1, as empty text
    // does.
    if (DWORD(number) > m_maximum) {
        number = int(m_maximum);
        ShowValue(number);
    } else if (number <= 0) {
        number = 1;
        ShowValue(number);
    }
    m_value = number;
}

void CSSpinEdit::OnUpdate() {}

void CSSpinEdit::OnVScroll(UINT nSBCode, UINT, CScrollBar*)
{
    if (nSBCode == SB_LINEUP && DWORD(m_value) < m_maximum && m_value < INT_MAX)
        ++m_value;
    else if (nSBCode == SB_LINEDOWN && m_value > 1)
        --m_value;
    ShowValue(m_value);
}
