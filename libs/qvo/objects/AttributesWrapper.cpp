/*
 * Looks the wrapper factory up by name on each call and hands it the source, which is an empty
 * pointer when the caller gives none.
 */
#include "libs/qvo/objects/AttributesWrapper.h"

#include "libs/qvo/ctx/LateBinding.h"

namespace qvo {

smart_pointer<I_attributes_wrapper> create_attributes_wrapper(ctx::c_ctx ctx)
{
    return create_attributes_wrapper(ctx, TComPtr<IUnknown>());
}

smart_pointer<I_attributes_wrapper> create_attributes_wrapper(ctx::c_ctx ctx, TComPtr<IUnknown> source)
{
    auto* fn = late_bind_as<create_attributes_wrapper_fn>(ctx, names::shared_create_attributes_wrapper);
    if (!fn)
        return {};
    return fn(source);
}

} // namespace qvo
