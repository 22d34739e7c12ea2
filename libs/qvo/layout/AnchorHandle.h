// Anchor track handles: the corner, edge and rotation marks of a selected object, which
// become the current tool while they are dragged.
#pragma once

#include "libs/qvo/layout/AnchorDrag.h"
#include "libs/qvo/layout/LayoutInterfaces.h"

namespace qvo {

// One handle of kind 0 to 8 for the tracker; empty for an empty tracker or another kind.
// flags bit 0: locked (the handle does not start a drag). actions: where a double click on
// a resize handle goes (the object's content handle), may be empty.
TPtr<I_track_handle> create_Anchor_Track_Handle(ctx::c_ctx c, LONG kind, LONG flags, TPtr<I_tracker> tracker,
                                                TPtr<I_actions> actions);

// Make the set's handles and register each on the site; always 0.
result32 create_anchor_track_8_handle_set(ctx::c_ctx c, LONG flags, TPtr<I_track_handle_site> site,
                                          TPtr<I_actions> actions);
result32 create_anchor_track_8_handle_set_and_rotation(ctx::c_ctx c, LONG flags, TPtr<I_track_handle_site> site,
                                                       TPtr<I_actions> actions);
result32 create_anchor_track_4_handle_set(ctx::c_ctx c, LONG flags, TPtr<I_track_handle_site> site,
                                          TPtr<I_actions> actions);
result32 create_anchor_track_4_handle_set_and_rotation(ctx::c_ctx c, LONG flags, TPtr<I_track_handle_site> site,
                                                       TPtr<I_actions> actions);

} // namespace qvo
