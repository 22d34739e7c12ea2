// Commands that format the whole text of every selected object with text: character and
// paragraph format, vertical alignment and change of case (0xA0007, 0xA0008, 0xA002C,
// 0xA002F). The state queries answer from the first selected text object.
#pragma once

#include "libs/qvo/ctx/Context.h"

namespace qvo::rsrc {
class I_str;
}

namespace qvo {

inline constexpr LONG cmd_text_char_format = 0xA0007;
inline constexpr LONG cmd_text_para_format = 0xA0008;
inline constexpr LONG cmd_text_valign = 0xA002C;
inline constexpr LONG cmd_text_change_case = 0xA002F;

// -1 without a command manager. The handler listens on the view's bus (key 0x54) to
// refresh its state when the selection or the document changes.
result32 setup_cmd_format_text(ctx::c_ctx ctx, rsrc::I_str* name);

} // namespace qvo
