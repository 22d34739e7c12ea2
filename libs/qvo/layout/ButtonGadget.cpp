/*
 * Builds buttons on the shared labelled gadget base, which is given the rectangle, shape and
 * label, while the class here adds the command and decides what a pointer action does. The text
 * methods pass straight through to the base. Both factories end in the same construction, the
 * shorter one with null as its text.
 */
#include "libs/qvo/layout/ButtonGadget.h"

#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/layout/LabelledGadget.h"

namespace qvo::gadgets {

namespace {

class IMP_button : public implementations::BASE_labelled_gadget, public I_button {
public:
    result32 final_construct(ctx::c_ctx, LONG command, const DRect& rect, TPtr<I_shape> shape, const arg::I_buff* text)
    {
        init(rect, shape, text);
        m_command = command;
        return ok;
    }

    // A press executes the command, hot or not; enter and leave only light the button.
    result32 do_action(ctx::c_ctx c, LONG action) override
    {
        if (action == action_lbdown) {
            // The press is reported as done without looking at the outcome of the command.
            cmd::fire(c, cmd::kind_execute, m_command, nullptr);
            return action_done;
        }
        // Anything but a press ends up here, a double click included, and the base decides the
        // result.
        return track_hover(c, action);
    }

    TPtr<I_shape> shape() override { return label_shape(); }
    void set_text(const WCHAR* text) override { put_text(text); }
    arg::I_buff* text() override { return copy_text(); }
    void set_rich_text(const arg::I_buff* rtf) override { put_rich_text(rtf); }
    arg::I_buff* rich_text() override { return copy_rich_text(); }

private:
    LONG m_command = 0;
};

} // namespace

TPtr<I_button> button(ctx::c_ctx c, LONG command, const TDRect<double>& rect, TPtr<I_shape, TRACKRC, I_render> shape)
{
    return button(c, command, rect, shape, nullptr);
}

TPtr<I_button> button(ctx::c_ctx c, LONG command, const TDRect<double>& rect, TPtr<I_shape, TRACKRC, I_render> shape,
                      const arg::I_buff* text)
{
    // The parameter's smart pointer type differs from the one final_construct takes, so a new one
    // is made from the raw pointer.
    return create_entity<I_button, IMP_button>(c, command, rect, TPtr<I_shape>(shape.get()), text);
}

} // namespace qvo::gadgets
