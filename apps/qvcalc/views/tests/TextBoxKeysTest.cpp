// The keys a text box of the frame's bars and panes keeps from the frame: its editing keys, and
// the shortcuts that would act on the sheet behind it; the workbook's own commands pass.
#include "apps/qvcalc/views/TextBoxKeys.h"

#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds key messages with chosen modifiers to two predicates and checks who gets each key. Edits
// marks keys the box uses for its own text, Stays marks sheet shortcuts kept from the frame, and
// Frame marks keys that neither predicate claims. The modifiers are not part of the message, so
// each case first presses them through the test input and pumps the queue.
enum Taken { Frame, Edits, Stays };

TEST(TextBoxKeys, EditingKeysAndSheetShortcutsStayInTheBox)
{
    // The modifiers decide as much as the key. Ctrl+B stays in the box with or without Shift, but
    // Ctrl+Alt+B and a plain B do not; F4 stays, while Ctrl+F4 passes.
    const struct {
        UINT key;
        bool ctrl, shift, alt;
        Taken taken;
    } cases[] = {
        {'C', true, false, false, Edits},     {'V', true, false, false, Edits},
        {'X', true, false, false, Edits},     {'Z', true, false, false, Edits},
        {'A', true, false, false, Edits},     {VK_INSERT, false, true, false, Edits},
        {VK_BACK, false, false, true, Edits}, {'B', true, false, false, Stays},
        {'I', true, false, false, Stays},     {'U', true, false, false, Stays},
        {'D', true, false, false, Stays},     {'R', true, false, false, Stays},
        {'1', true, false, false, Stays},     {'B', true, true, false, Stays},
        {VK_F4, false, false, false, Stays},  {'S', true, false, false, Frame},
        {'F', true, false, false, Frame},     {'H', true, false, false, Frame},
        {'G', true, false, false, Frame},     {'N', true, false, false, Frame},
        {'O', true, false, false, Frame},     {'P', true, false, false, Frame},
        {VK_F4, true, false, false, Frame},   {VK_F6, false, false, false, Frame},
        {VK_F7, false, false, false, Frame},  {'B', true, false, true, Frame},
        {'B', false, false, false, Frame},
    };
    // The keys' state reaches the thread with their messages, through a window with the focus.
    WNDCLASSW cls{};
    // The default procedure is enough, as the window only has to hold the focus.
    cls.lpfnWndProc = ::DefWindowProcW;
    cls.lpszClassName = u"QvcalcTextBoxKeysTest";
    ::RegisterClassW(&cls);
    HWND box = ::CreateWindowExW(0, cls.lpszClassName, u"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 20, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    ::SetFocus(box);
    for (const auto& c : cases) {
        // Releases what the case before held down; otherwise its Ctrl would also count for this
        // key.
        TestInputResetForTesting();
        if (c.ctrl)
            TestInputKey(VK_CONTROL, TRUE);
        if (c.shift)
            TestInputKey(VK_SHIFT, TRUE);
        if (c.alt)
            TestInputKey(VK_MENU, TRUE);
        // Until the queued key messages are taken out, the thread's key state still shows the
        // modifiers as up.
        TestPumpMessages();
        MSG msg{};
        // Windows reports a key pressed with Alt as WM_SYSKEYDOWN, so Alt+Backspace must be
        // recognised under that message too.
        msg.message = c.alt ? WM_SYSKEYDOWN : WM_KEYDOWN;
        msg.wParam = c.key;
        const std::string what = std::to_string(c.key) + (c.ctrl ? " ctrl" : "") + (c.shift ? " shift" : "") +
                                 (c.alt ? " alt" : "");
        // Both predicates are asked for each key, so a key claimed by the wrong one, or by both,
        // fails.
        EXPECT_EQ(qvcalc::IsTextBoxEditingKey(msg), c.taken == Edits) << what;
        EXPECT_EQ(qvcalc::IsSheetShortcutInTextBox(msg), c.taken == Stays) << what;
        // Only the message changes and the modifiers are still down: a release is never a
        // shortcut.
        msg.message = WM_KEYUP;
        EXPECT_FALSE(qvcalc::IsSheetShortcutInTextBox(msg)) << what << " released";
    }
    // Leaves no key pressed for the tests that run after this one.
    TestInputResetForTesting();
    ::DestroyWindow(box);
}

} // namespace
