// Gadgets that a tracker makes: the hover hint and the mirage that follows a drag.
#pragma once

#include "libs/qvo/objects/ObjectInterfaces.h"

namespace qvo::gadgets {

// The hover highlight of the tracked object; empty when it cannot be made.
TPtr<I_entity> hint(ctx::c_ctx c, TPtr<I_tracker> tracker);
// The ghost of the tracked object, posed in the tracker's area coordinates.
TPtr<I_entity> mirage(ctx::c_ctx c, TPtr<I_tracker> tracker);
// The tracked object's own shape, drawn at the gadget's pose; offered as an I_shape so
// that its control points can be edited through the gadget.
TPtr<I_entity> shape(ctx::c_ctx c, TPtr<I_tracker> tracker);
// The shape being created, drawn at the rectangle dragged so far; the rectangle set through
// its anchor is passed on to the shape.
TPtr<I_entity> preview(ctx::c_ctx c, TPtr<I_layout_area> area, TPtr<I_shape, TRACKRC, I_render> shape);

} // namespace qvo::gadgets
