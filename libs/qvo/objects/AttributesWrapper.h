// Attribute-set wrappers made through the late-bound factory of the drawing kinds library.
#pragma once

#include "libs/qvo/objects/ObjectInterfaces.h"

namespace qvo {

// The exported signature behind "qvo::shared_create_attributes_wrapper".
using create_attributes_wrapper_fn = smart_pointer<I_attributes_wrapper>(TComPtr<IUnknown>);

// Empty when nothing is registered under the name (callers go on without a wrapper).
smart_pointer<I_attributes_wrapper> create_attributes_wrapper(ctx::c_ctx ctx);
smart_pointer<I_attributes_wrapper> create_attributes_wrapper(ctx::c_ctx ctx, TComPtr<IUnknown> source);

} // namespace qvo
