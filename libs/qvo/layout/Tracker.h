// The handle-carrying companion of one drawing object in one layout area.
#pragma once

#include "libs/qvo/layout/LayoutInterfaces.h"

namespace qvo {

class I_trackable;

// Never empty: the final construction always succeeds.
TPtr<I_tracker> create_tracker(ctx::c_ctx c, TPtr<I_trackable> trackable, TPtr<I_layout_area> area);

} // namespace qvo
