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

// For a box's pre-translation: such a key goes straight to the box's window (translated, so the
// box sees its character too) and TRUE; FALSE for every other message, left to the frame.
BOOL DeliverTextBoxEditingKey(MSG* msg);

} // namespace qvcalc
