// Gadgets that a tracker makes: the hover hint and the mirage that follows a drag.
#pragma once

#include "libs/qvo/layout/LayoutInterfaces.h"

namespace qvo::gadgets {

// The hover highlight of the tracked object; empty when it cannot be made.
TPtr<I_entity> hint(ctx::c_ctx c, TPtr<I_tracker> tracker);
// The ghost of the tracked object, posed in the tracker's area coordinates.
TPtr<I_entity> mirage(ctx::c_ctx c, TPtr<I_tracker> tracker);

} // namespace qvo::gadgets
