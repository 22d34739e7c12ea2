// What the button and tooltip gadgets share: a shape drawn in a turned rectangle, a hot state
// while the pointer is over it, and a plain or rich label drawn by the view's text renderer.
#pragma once

#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/layout/GadgetBase.h"

namespace qvo::arg {
class I_buff;
}

namespace qvo::implementations {

class BASE_labelled_gadget : public O_entity_root,
                             public I_draw,
                             public I_actions,
                             public I_wraith,
                             public BASE_anchor_and_hit,
                             public BASE_layer_item {
public:
    ~BASE_labelled_gadget() override;

    // Within the turned rectangle: the shape, the hot style when hot, then the label (rich
    // first) in the normalised rectangle. Without a surface the drawing is untransformed;
    // without a shape only the label is drawn, without a renderer no label. Always ok.
    result32 draw(ctx::c_ctx c) override;

    // The ghost operations draw nothing without a shape.
    void draw_wraith(ctx::c_ctx c) override;
    void draw_wraith_at(ctx::c_ctx c, const DRect& target, float angle) override;
    // Nothing for an empty anchor.
    void draw_wraith_like(ctx::c_ctx c, TPtr<I_anchor> like) override;
    void draw_hint(ctx::c_ctx c) override;

    // The gadget itself when the point hits it, else an empty variant.
    c_variant hit_object(ctx::c_ctx c, const DPoint& p) override;

    bool hot() const { return m_hot; }

protected:
    BASE_labelled_gadget();
    // The rectangle as given, angle 0; a null text leaves no label.
    void init(const DRect& rect, TPtr<I_shape> shape, const arg::I_buff* text);
    // Enter and leave: set or clear hot and redraw the whole view; the answer is
    // "not handled" so that the tool's own handling still runs.
    result32 track_hover(const ctx::c_ctx& c, LONG action);

    TPtr<I_shape> label_shape() const { return m_shape; }
    // A copy of the string with its terminating zero; null removes the label.
    void put_text(const WCHAR* text);
    // A copy of the buffer; null removes the rich label.
    void put_rich_text(const arg::I_buff* rtf);
    // New copies with a count of 0 (the caller takes the first reference); null without one.
    arg::I_buff* copy_text() const;
    arg::I_buff* copy_rich_text() const;

private:
    void draw_ghost(const ctx::c_ctx& c, const DRect& target, float angle, LONG style);
    void draw_label(const ctx::c_ctx& c);

    TPtr<I_shape> m_shape;
    bool m_hot = false;
    smart_pointer<arg::I_buff> m_text;
    smart_pointer<arg::I_buff> m_rich_text;
};

} // namespace qvo::implementations
