// The chart's parts as objects of the drawing-object layer: the shape over one part's drawing
// (geometry asked of the drawing every time, plain and styled rendering, hit testing,
// attributes, property pages) and the object of one part, with a text decorator when the part
// carries a text.
#pragma once

#include "libs/qvo/objects/ObjectInterfaces.h"

struct IDrawing;
struct ISpecifyPropertyPages;
struct IUnknown;

namespace qvchart {

// Names a chart part while its object is built: a chain from the part to the enclosing ones.
struct chart_part_path {
    const chart_part_path* parent = nullptr;
    const char16_t* name = u"";
};

// The chart shape's own operations beside the layer's shape interface.
class I_chart_drawing : public virtual qvo::I_old_shape {
public:
    // The centre of the drawing's box.
    virtual qvo::DPoint get_center(qvo::ctx::c_ctx ctx) = 0;
    // Moves the box so that its top-left corner lands on the point.
    virtual void move_to(qvo::ctx::c_ctx ctx, const qvo::DPoint& p) = 0;
    virtual qvo::DRect get_box(qvo::ctx::c_ctx ctx) = 0;
    virtual void set_box(qvo::ctx::c_ctx ctx, const qvo::DRect& box) = 0;
    // 0 when the drawing leaves the angle unset.
    virtual float get_rotation(qvo::ctx::c_ctx ctx) = 0;
    virtual void set_rotation(qvo::ctx::c_ctx ctx, float angle) = 0;
    // The upright bounds of the box turned about its centre.
    virtual qvo::DRect get_outer_box(qvo::ctx::c_ctx ctx) = 0;
    // Draws with the style's attribute set in place of the drawing's own: the lookup's status
    // for an unknown style, failed for an entry that is not a set.
    virtual qvo::result32 render_styled(qvo::ctx::c_ctx ctx, LONG style) = 0;
    // The part's property pages as an IUnknown variant (empty when they could not be made).
    virtual qvo::c_variant property_pages() = 0;
};

// The part's shape over the drawing; empty for a null drawing. A part under a node named
// "root group" (the chart background) offers five property pages, every other part seven.
qvo::TPtr<qvo::I_old_shape> create_chart_drawing(qvo::ctx::c_ctx ctx, const chart_part_path* path, IDrawing* drawing);
// The object of one part: the shape, the auto-shape decorator, a text decorator when the
// drawing's own set holds attribute 128, and the drawing's box. Empty for a null drawing or
// when a step fails.
qvo::TPtr<qvo::I_the_object> create_chart_object(qvo::ctx::c_ctx ctx, IUnknown* drawing, const chart_part_path* path);

// A property-pages object of one part with the fixed page order; `background` leaves out the
// two pages the chart background does not offer. E_POINTER for a null out pointer.
HRESULT CreateChartPropertyPages(bool background, ISpecifyPropertyPages** out);

} // namespace qvchart
