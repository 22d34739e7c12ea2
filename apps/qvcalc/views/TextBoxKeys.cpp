#include "apps/qvcalc/views/TextBoxKeys.h"

#include "platform/user/WinUser.h"

namespace qvcalc {

bool IsTextBoxEditingKey(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)
        return false;
    const bool ctrl = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0,
               alt = ::GetKeyState(VK_MENU) < 0;
    const UINT key = UINT(msg.wParam);
    if (alt)
        return key == VK_BACK && !ctrl && !shift;
    if (ctrl && !shift)
        return key == 'A' || key == 'C' || key == 'V' || key == 'X' || key == 'Z' || key == 'Y' || key == VK_INSERT;
    if (shift && !ctrl)
        return key == VK_INSERT || key == VK_DELETE;
    return false;
}

BOOL DeliverTextBoxEditingKey(MSG* msg)
{
    if (!msg || !IsTextBoxEditingKey(*msg))
        return FALSE;
    ::TranslateMessage(msg);
    ::DispatchMessageW(msg);
    return TRUE;
}

} // namespace qvcalc
