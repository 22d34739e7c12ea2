// Forward declarations of the drawing-object windows library's main types.
#pragma once

namespace qvo {
class I_attributes_wrapper;
namespace variant_impl {
class c_variant;
}
namespace ctx {
class c_ctx;
}
} // namespace qvo
