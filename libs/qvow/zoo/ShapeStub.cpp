#include "libs/qvow/zoo/ShapeStub.h"

namespace qvo {

// The stubs are not built yet: callers take the empty answer as "no shape".
TPtr<I_shape, TRACKRC, I_render> shared_create_shape(ctx::c_ctx, LONG)
{
    return {};
}

} // namespace qvo
