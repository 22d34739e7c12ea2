// The content handle of a canvas: gives the canvas its own layout area with layers in the
// view, keeps it over the canvas, answers hits and actions, and serves as drag callback.
#pragma once

#include "libs/qvo/objects/ObjectInterfaces.h"

namespace qvo {

// Empty without a layout site (key 257), without an area, or for an empty site or master.
TPtr<I_content_handle> create_canvas_content(ctx::c_ctx ctx, TPtr<I_track_handle_site> site, TPtr<I_entity> master);

} // namespace qvo
