/*
 * Implements a tooltip as a thin layer over BASE_labelled_gadget, which is set up with the frame
 * and the text; the interface methods forward to it. Presses on the tooltip are answered here as
 * done, and other actions go on to track_hover.
 */
#include "libs/qvo/layout/TooltipGadget.h"

#include "libs/qvo/layout/LabelledGadget.h"

namespace qvo::gadgets {

namespace {

class IMP_tooltip : public implementations::BASE_labelled_gadget, public I_tooltip {
public:
    result32 final_construct(ctx::c_ctx, const DRect& rect, TPtr<I_shape> shape, const arg::I_buff* text)
    {
        init(rect, shape, text);
        return ok;
    }

    // A press on the tooltip is swallowed; enter and leave only light it.
    result32 do_action(ctx::c_ctx c, LONG action) override
    {
        if (action == action_lbdown)
            return action_done;
        return track_hover(c, action);
    }

    TPtr<I_shape> shape() override { return label_shape(); }
    void set_text(const WCHAR* text) override { put_text(text); }
    arg::I_buff* text() override { return copy_text(); }
    void set_rich_text(const arg::I_buff* rtf) override { put_rich_text(rtf); }
    arg::I_buff* rich_text() override { return copy_rich_text(); }
};

} // namespace

TPtr<I_tooltip> tooltip(ctx::c_ctx c, const TDRect<double>& rect, TPtr<I_shape, TRACKRC, I_render> shape)
{
    return tooltip(c, rect, shape, nullptr);
}

TPtr<I_tooltip> tooltip(ctx::c_ctx c, const TDRect<double>& rect, TPtr<I_shape, TRACKRC, I_render> shape,
                        const arg::I_buff* text)
{
    // shape arrives under other TPtr policies, so its raw pointer is wrapped again in the plain
    // TPtr<I_shape> that final_construct takes.
    return create_entity<I_tooltip, IMP_tooltip>(c, rect, TPtr<I_shape>(shape.get()), text);
}

} // namespace qvo::gadgets
