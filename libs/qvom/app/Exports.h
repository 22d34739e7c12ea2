// The OLE item library's entry points: its late-bound creators and the resolver of the host
// application's resources.
#pragma once

#include "libs/qvo/ctx/Context.h"

namespace qvo::rsrc {
class I_resolve;
}
namespace qvo::zoo::ole {
class I_client_item;
}

namespace qvo {

// Registers the client-item creator and the paste-special creator in the context's function
// pool; failed (nothing registered) without a pool.
result32 qvom_setup_late_binded_exports(ctx::c_ctx ctx);

namespace zoo::ole {
// A new item of the hosting document (key 32851, a COleDocument*; none gives an item without
// document). The caller owns it: destroy, or the document, deletes it.
I_client_item* shared_create_client_item(ctx::c_ctx ctx);
} // namespace zoo::ole

namespace rsrc {
// A resolver finding strings (type 6) and other resources in MFC's resource modules; one
// reference for the caller.
I_resolve* create_mfc_app_resolve();
} // namespace rsrc

} // namespace qvo
