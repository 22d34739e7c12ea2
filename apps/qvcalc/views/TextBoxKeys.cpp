#include "apps/qvcalc/views/TextBoxKeys.h"

#include "platform/user/WinUser.h"

#include <initializer_list>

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

bool IsSheetShortcutInTextBox(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN || IsTextBoxEditingKey(msg))
        return false;
    const bool ctrl = ::GetKeyState(VK_CONTROL) < 0, alt = ::GetKeyState(VK_MENU) < 0;
    const UINT key = UINT(msg.wParam);
    if (alt)
        return false;
    // Repeat acts on the cells; a drop-down box opens its list with it.
    if (key == VK_F4)
        return !ctrl;
    if (!ctrl)
        return false;
    const bool letter = key >= 'A' && key <= 'Z', digit = key >= '0' && key <= '9';
    if (!letter && !digit)
        return false;
    // The workbook's own commands reach the frame from any box: new, open, save, print, find,
    // replace, go to.
    for (UINT workbookKey : {'N', 'O', 'S', 'P', 'F', 'H', 'G'})
        if (key == workbookKey)
            return false;
    return true;
}

BOOL DeliverTextBoxEditingKey(MSG* msg)
{
    if (!msg)
        return FALSE;
    if (IsTextBoxEditingKey(*msg)) {
        ::TranslateMessage(msg);
        ::DispatchMessageW(msg);
        return TRUE;
    }
    if (IsSheetShortcutInTextBox(*msg)) {
        // The key alone, untranslated: no control character reaches the text.
        ::DispatchMessageW(msg);
        return TRUE;
    }
    return FALSE;
}

} // namespace qvcalc
