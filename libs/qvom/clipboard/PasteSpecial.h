// The paste-special dialog of drawing objects over the platform's OLE paste-special dialog;
// the format names come from the application's strings.
#pragma once

#include "libs/qvo/objects/OleItem.h"

namespace qvo::clipboard {

// A dialog offering the entries (their name fields hold string ids).
TPtr<I_paste_special_dialog> create_paste_special_dialog(ctx::c_ctx ctx, const paste_entry* entries, int count);

} // namespace qvo::clipboard
