// The text face shared by the text and text-art kinds, and the rectangle helpers of the kinds.
#pragma once

#include "libs/qvo/core/Rotation.h"
#include "libs/qvo/ctx/Context.h"

namespace qvo::arg {
class I_buff;
}

namespace qvo::zoo::text {

class I_text_item : public virtual I_entity {
public:
    // The plain text followed by one zero character.
    virtual smart_pointer<arg::I_buff> get_plain_text(ctx::c_ctx ctx) = 0;
    // A null buffer empties the text.
    virtual result32 set_plain_text(ctx::c_ctx ctx, smart_pointer<arg::I_buff> text) = 0;
    // A copy of the rich text; null when there is none.
    virtual smart_pointer<arg::I_buff> get_rich_text(ctx::c_ctx ctx) = 0;
    // A null buffer drops the rich text (and, for text boxes, the plain text).
    virtual result32 set_rich_text(ctx::c_ctx ctx, smart_pointer<arg::I_buff> rtf) = 0;
    // 0 top, 1 middle, 2 bottom.
    virtual LONG get_valign(ctx::c_ctx ctx) = 0;
    virtual result32 set_valign(ctx::c_ctx ctx, LONG code) = 0;
};

// Context key of undo suppression: 1 makes recorded operations hold nothing.
inline constexpr LONG key_undo_suppressed = 0x702;

// A zero-terminated copy of the text.
smart_pointer<arg::I_buff> text_buffer(std::u16string_view text);
// The buffer's UTF-16 units up to its first zero; empty for a null buffer.
std::u16string buffer_text(const arg::I_buff* b);

} // namespace qvo::zoo::text

namespace qvo::zoo::rect {

// The second rectangle grows to hold both.
void union_into(const DRect& a, DRect& b);
// A point through a layout area's view transform.
DPoint map_point(const D_rotation& t, const DPoint& p);
// The centre goes through the transform; the size is scaled, so the result stays upright.
DRect map_rect(const D_rotation& t, const DRect& r);
DRect scale_about_center(const DRect& r, double sx, double sy);
// left <= right, top <= bottom.
DRect normalised(const DRect& r);

} // namespace qvo::zoo::rect
