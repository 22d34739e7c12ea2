// The tooltip gadget: a framed text panel that lights up under the pointer and swallows
// presses on itself.
#pragma once

#include "libs/qvo/objects/ObjectInterfaces.h"

namespace qvo::arg {
class I_buff;
}

namespace qvo::gadgets {

class I_tooltip : public virtual I_entity {
public:
    // The frame shape.
    virtual TPtr<I_shape> shape() = 0;
    // A copy of the string with its terminating zero; null clears the text.
    virtual void set_text(const WCHAR* text) = 0;
    // A new copy of the text with a count of 0 (the caller takes the first reference); null
    // without a text.
    virtual arg::I_buff* text() = 0;
    // A copy of the buffer, drawn instead of the text; null clears it.
    virtual void set_rich_text(const arg::I_buff* rtf) = 0;
    // As text.
    virtual arg::I_buff* rich_text() = 0;
};

// A tooltip framed by shape in rect (angle 0), off any layer.
TPtr<I_tooltip> tooltip(ctx::c_ctx c, const TDRect<double>& rect, TPtr<I_shape, TRACKRC, I_render> shape);
// The same with a copy of text (null: none).
TPtr<I_tooltip> tooltip(ctx::c_ctx c, const TDRect<double>& rect, TPtr<I_shape, TRACKRC, I_render> shape,
                        const arg::I_buff* text);

} // namespace qvo::gadgets
