// The content handle of a group: the inside of the group's tracker.
#pragma once

#include "libs/qvo/objects/ObjectInterfaces.h"

namespace qvo {

// Empty when the site or the master is empty.
TPtr<I_content_handle> create_group_content(ctx::c_ctx ctx, TPtr<I_track_handle_site> site, TPtr<I_entity> master);

} // namespace qvo
