// Finding text in a story, as EM_FINDTEXT and ITextRange::FindText do.
#pragma once

#include "platform/win/WinDef.h"

#include <string_view>

namespace qvre {

// The start of the first match inside [from, to) searching forward, or of the last match
// inside it searching backward; -1 when there is none or `what` is empty. A match never
// extends past the range.
LONG FindInText(std::u16string_view text, std::u16string_view what, LONG from, LONG to, bool forward,
                bool matchCase, bool wholeWord);

} // namespace qvre
