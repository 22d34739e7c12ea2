// The text kind: a decorator that gives a frame a block of rich text, draws it inset in the
// frame, edits it in place and records each change for undo.
#pragma once

#include "libs/qvo/objects/ObjectInterfaces.h"

#include <string>

namespace qvo::zoo::text {

// The decorator starts with the text; its set-up records nothing that undo could take back.
TPtr<I_decorator> create_object(ctx::c_ctx ctx, const std::u16string& text);

// The frame's rectangle, normalised, inset by 4 × the view scale (key 0x55) on every side,
// then turned back to the frame's orientation.
DRect text_rect(ctx::c_ctx ctx, TPtr<I_the_object> object);

} // namespace qvo::zoo::text
