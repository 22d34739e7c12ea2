// One rectangular region of a view that shows and edits the objects of one root group.
#pragma once

#include "libs/qvo/layout/Layout.h"
#include "libs/qvo/layout/LayoutInterfaces.h"

namespace qvo {

// Empty without a layout site. shared: the content layer belongs to someone else and is not
// put into the layers manager by install.
TPtr<I_layout_area_site> create_layout_area(ctx::c_ctx c, TPtr<I_layout_site> layout, bool shared);

} // namespace qvo
