// The editing keys of the text boxes that live in the frame's bars and panes (the name box, the
// find and replace boxes). The frame's shortcuts use the same keys on the sheet (select all,
// copy, paste, undo), so such a box takes them before the frame sees them.
#pragma once

#include "platform/user/UserTypes.h"

namespace qvcalc {

// Whether the message is a key press the box edits with: Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+X,
// Ctrl+Z, Ctrl+Y, Ctrl+Insert, Shift+Insert, Shift+Delete, Alt+Backspace; false for any other
// message.
bool IsTextBoxEditingKey(const MSG& msg);

// Whether the key press is a frame shortcut that would act on the sheet behind the box (bold,
// italic, underline, fill down and right, format cells, repeat, any other Ctrl+letter or digit
// but the workbook's new, open, save, print, find, replace and go to); false for an editing
// key and any other message.
bool IsSheetShortcutInTextBox(const MSG& msg);

// For a box's pre-translation: an editing key goes straight to the box's window (translated, so
// the box sees its character too) and TRUE; a sheet shortcut goes to the box untranslated (the
// box uses it or ignores it) and TRUE; FALSE for every other message, left to the frame.
BOOL DeliverTextBoxEditingKey(MSG* msg);

} // namespace qvcalc
