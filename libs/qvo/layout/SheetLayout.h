// The layout of a view with a single area over the whole drawing surface (spreadsheet,
// the windows library's own host, the chart server).
#pragma once

#include "libs/qvo/layout/Layout.h"

namespace qvo {

// Stores the new layout under key 257 at level 6; its area is made by the first placement.
TPtr<I_layout> create_SheetLayout(ctx::c_ctx c, TPtr<I_document_layout> document_layout);

} // namespace qvo
