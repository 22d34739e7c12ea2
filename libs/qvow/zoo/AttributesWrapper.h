// The attribute sets of the drawing-shapes server behind the library's own counted wrapper,
// for code that does not speak COM.
#pragma once

#include "libs/qvo/objects/ObjectInterfaces.h"

namespace qvo {

// Wraps com's attribute set (shared, not copied); a fresh empty set when com is not one.
// Empty only when no set can be created either.
smart_pointer<I_attributes_wrapper> shared_create_attributes_wrapper(TComPtr<IUnknown> com);

} // namespace qvo
