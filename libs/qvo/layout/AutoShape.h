// The decorator of auto shapes and its content handle.
#pragma once

#include "libs/qvo/objects/ObjectInterfaces.h"

namespace qvo {

// A new, unattached decorator; a locked auto shape starts no drag, resize or rotation.
TPtr<I_decorator> create_autoshape_object(ctx::c_ctx c, bool locked);
// Bound to the site and the master; empty when either is empty.
TPtr<I_content_handle> create_autoshape_content(ctx::c_ctx c, TPtr<I_track_handle_site> site, TPtr<I_entity> master,
                                                bool locked);

} // namespace qvo
