/*
 * Converts text between UTF-16 strings and byte buffers and does the rectangle arithmetic of the
 * drawing kinds; the functions keep no state.
 */
#include "libs/qvow/zoo/TextItem.h"

#include "libs/qvo/commands/ArgBuff.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace qvo::zoo::text {

smart_pointer<arg::I_buff> text_buffer(std::u16string_view text)
{
    // Sizes are in bytes: "ab" takes 6, of which 4 are copied and the last 2 stay zero as the
    // terminator.
    const UINT32 n = static_cast<UINT32>((text.size() + 1) * sizeof(char16_t));
    smart_pointer<arg::I_buff> b(arg::create_zeroed_buff(n));
    if (!text.empty())
        std::memcpy(b->data(), text.data(), text.size() * sizeof(char16_t));
    return b;
}

std::u16string buffer_text(const arg::I_buff* b)
{
    if (!b || !b->data())
        return {};
    // An odd last byte is dropped, so 7 bytes give 3 units; no terminator is needed.
    std::u16string s(b->size() / sizeof(char16_t), u'\0');
    std::memcpy(s.data(), b->data(), s.size() * sizeof(char16_t));
    if (const size_t end = s.find(u'\0'); end != std::u16string::npos)
        s.resize(end);
    return s;
}

} // namespace qvo::zoo::text

namespace qvo::zoo::rect {

void union_into(const DRect& a, DRect& b)
{
    b = {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

DPoint map_point(const D_rotation& t, const DPoint& p)
{
    return t.apply(p);
}

DRect map_rect(const D_rotation& t, const DRect& r)
{
    const DPoint c = map_point(t, {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2});
    // With sx 2 and sy 1, {0, 0, 10, 20} gets half sizes 10 and 10 around the mapped centre.
    const double hw = (r.x1 - r.x0) / 2 * t.sx, hh = (r.y1 - r.y0) / 2 * t.sy;
    return {c.x - hw, c.y - hh, c.x + hw, c.y + hh};
}

DRect scale_about_center(const DRect& r, double sx, double sy)
{
    // For example, {0, 0, 10, 20} scaled by 2 and 0.5 becomes {-5, 5, 15, 15}.
    const double cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
    return {cx + (r.x0 - cx) * sx, cy + (r.y0 - cy) * sy, cx + (r.x1 - cx) * sx, cy + (r.y1 - cy) * sy};
}

DRect normalised(const DRect& r)
{
    return {std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1), std::max(r.y0, r.y1)};
}

} // namespace qvo::zoo::rect
