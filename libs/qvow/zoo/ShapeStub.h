// Shape stubs: the object layer's shapes over drawings of the drawing-shapes server. A stub
// keeps the object's rectangle and angle, keeps the drawing's box in step, styles the drawing,
// draws it through the view's old graphics and passes hit tests to the server.
#pragma once

#include "libs/qvo/objects/ObjectInterfaces.h"

struct IAttributeSet;
struct IDrawing;

namespace qvo {

// The stub's operations beyond the object core's shape interface.
class I_drawing_stub : public virtual I_old_shape {
public:
    virtual DRect get_rect(ctx::c_ctx ctx) = 0;
    // Draws with the style's set in place of the drawing's own; ok without a manager or for a
    // style it does not hold (nothing drawn); failed for an entry that is not a set.
    virtual result32 render_with_style(ctx::c_ctx ctx, LONG style) = 0;
    // Combines the wrapper's set into the drawing's own with the operation.
    virtual void apply_attributes(smart_pointer<I_attributes_wrapper> attrs, LONG operation) = 0;
    // The same, then the drawing takes its attributes up again.
    virtual void apply_attributes_and_refresh(smart_pointer<I_attributes_wrapper> attrs, LONG operation) = 0;
    virtual smart_pointer<I_attributes_wrapper> effective_attributes() = 0;
    virtual bool is_straight_line() = 0;
    virtual bool is_multi_segment() = 0;
    // 1 when the style now holds the drawing's attributes (undoable while recording); 2 when
    // the style entry is not a set; 0 (no change) without a manager or an unknown style.
    virtual result32 save_as_style_default(ctx::c_ctx ctx) = 0;
    virtual float get_angle() = 0;
    // The style whose attributes were applied; 0 when none was found.
    virtual LONG style_id() = 0;
};

// Each factory answers empty when the drawing cannot be made or is not a drawing. A style of
// 0 takes the factory's default; the caller's attributes go over the style's.
TPtr<I_shape> create_drwngs_stub(ctx::c_ctx ctx, LONG kind, TComPtr<IAttributeSet> attributes, LONG style);
// Adopts an existing drawing: its box becomes the rectangle, its rotation the angle (negated).
TPtr<I_shape> create_drwngs_stub(ctx::c_ctx ctx, TComPtr<IDrawing> drawing);
// Wraps an existing drawing as it stands, only resetting its box.
TPtr<I_shape> create_stub_from(ctx::c_ctx ctx, TComPtr<IDrawing> drawing, LONG style);
// A null text stores "...".
TPtr<I_shape> create_text_art_stub(ctx::c_ctx ctx, LONG kind, TComPtr<IAttributeSet> attributes, LONG style,
                                   const WCHAR* text);
TPtr<I_shape> create_curve_stub(ctx::c_ctx ctx, TComPtr<IAttributeSet> attributes, LONG style);
// A curve holding one straight segment across the initial box.
TPtr<I_shape> create_segment_stub(ctx::c_ctx ctx, TComPtr<IAttributeSet> attributes, LONG style);
// The shape's own clone; empty for an empty shape.
TPtr<I_shape> clone_shape(ctx::c_ctx ctx, TPtr<I_shape> shape);
// The form reached by late binding.
TPtr<I_shape, TRACKRC, I_render> shared_create_shape(ctx::c_ctx ctx, LONG kind);
// A drawing without a fill rule gets the even-odd rule, so that a filled shape is hit inside
// as well as on its outline (no file format carries the rule); a group's members one by one.
void give_interior_hit(const ctx::c_ctx& ctx, const TPtr<I_base_object>& object);

} // namespace qvo
