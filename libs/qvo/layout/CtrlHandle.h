// The control track handle: a square on one control (adjustment) point of a tracked object;
// pressing it hands the drag to the control-point tool.
#pragma once

#include "libs/qvo/layout/LayoutInterfaces.h"

namespace qvo {

// The handle of control point index for the tracker's object; empty only when it cannot be
// allocated. A tracker that is no handle site, or an object that is no drawing-object shell,
// gives a handle that stays where it is.
TPtr<I_track_handle> create_ctrl_handle(ctx::c_ctx c, TPtr<I_tracker> tracker, UINT32 index);

} // namespace qvo
