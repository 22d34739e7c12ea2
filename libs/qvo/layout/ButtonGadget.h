// The button gadget: a shape in a turned rectangle with a plain or rich label that lights up
// under the pointer and executes a command when pressed.
#pragma once

#include "libs/qvo/objects/ObjectInterfaces.h"

namespace qvo::arg {
class I_buff;
}

namespace qvo::gadgets {

class I_button : public virtual I_entity {
public:
    virtual TPtr<I_shape> shape() = 0;
    // A copy of the string with its terminating zero; null removes the label.
    virtual void set_text(const WCHAR* text) = 0;
    // A new copy of the label with a count of 0 (the caller takes the first reference);
    // null without a label.
    virtual arg::I_buff* text() = 0;
    // A copy of the buffer; null removes the rich label.
    virtual void set_rich_text(const arg::I_buff* rtf) = 0;
    // As text.
    virtual arg::I_buff* rich_text() = 0;
};

// A button in rect (angle 0) executing command on a press, off any layer.
TPtr<I_button> button(ctx::c_ctx c, LONG command, const TDRect<double>& rect, TPtr<I_shape, TRACKRC, I_render> shape);
// The same with a copy of text as its plain label (null: none).
TPtr<I_button> button(ctx::c_ctx c, LONG command, const TDRect<double>& rect, TPtr<I_shape, TRACKRC, I_render> shape,
                      const arg::I_buff* text);

} // namespace qvo::gadgets
