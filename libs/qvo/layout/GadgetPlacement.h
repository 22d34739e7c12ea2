// Putting a gadget on one of the fixed layers of the view's layers manager.
#pragma once

#include "libs/qvo/ctx/Context.h"

namespace qvo::gadgets {

// Adds the gadget to the window (front) layer; -1 without a layers manager or layer,
// otherwise the layer's answer (a gadget that is no layer item reaches it empty).
result32 set_window_gadget(ctx::c_ctx c, TPtr<I_entity> gadget);
// The same with the tracking (back) layer.
result32 set_view_gadget(ctx::c_ctx c, TPtr<I_entity> gadget);

} // namespace qvo::gadgets
