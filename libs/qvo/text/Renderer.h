// The text renderer of a view (context key 260), as the core uses it. The drawing windows
// library implements it.
#pragma once

#include "libs/qvo/ctx/Context.h"

namespace qvo::arg {
class I_buff;
}

namespace qvo::gfx {
class I_old_gfx;
}

namespace qvo::text {

// Vertical alignment of the text in its rectangle; any other value puts it at the top.
inline constexpr LONG align_middle = 1;
inline constexpr LONG align_bottom = 2;

class I_renderer : public virtual I_entity {
public:
    // Draws a zero-terminated UTF-16 text into rect on the surface (which may be empty); a
    // null text draws the text loaded last.
    virtual void render_text(ctx::c_ctx ctx, TPtr<gfx::I_old_gfx> gfx, const DRect* rect, LONG alignment,
                             const arg::I_buff* text) = 0;
    // The same with a rich text (RTF).
    virtual void render_rtf(ctx::c_ctx ctx, TPtr<gfx::I_old_gfx> gfx, const DRect* rect, LONG alignment,
                            const arg::I_buff* rtf) = 0;
};

} // namespace qvo::text
