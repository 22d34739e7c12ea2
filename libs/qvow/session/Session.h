// Sessions of the drawing-object windows library: its share of COM, its hold on the image
// pool and the end of GDI+, and the factories it hands to a context's function pool.
#pragma once

#include "libs/qvo/core/Result.h"
#include "libs/qvo/core/Variant.h"
#include "libs/qvo/ctx/Context.h"

namespace qvo {

// A new session; the variant holds its number as a LONG (never reused within the process).
variant_impl::c_variant qvow_startup();
// ok when the session was open and is now closed; failed for any other number (no change).
result32 qvow_shutdown(LONG session);
// Hands the five factories to the context's function pool; failed when it reaches none.
result32 qvow_setup_late_binded_exports(ctx::c_ctx ctx);

namespace session {
// The GDI+ token the old graphics started GDI+ with; 0 while GDI+ is not started. The last
// session's end shuts GDI+ down and clears it.
ULONG_PTR& gdiplus_token();
// Number of open sessions.
size_t open_count();
} // namespace session

} // namespace qvo
